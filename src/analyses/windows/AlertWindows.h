#pragma once
// The due-date and discount alerts ("报警查询条件" frmAlertTJ, the list
// "报警单" frmAlert) and the credit alerts ("信用预警条件" frmAlertXyTJ, the
// list "信用报警单" frmAlertXy). Each dialog stays loaded while its list
// lives; the claim system id + "060105" (due dates) or "060106" (credit)
// is held from a confirmation until the list closes.
#include "analyses/AlertQuery.h"
#include "analyses/CreditAlert.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace arap {

class BigButtonBar;
class LedgerSheet;
class WindowRegistry;
class ZorvGridSP;
namespace print {
class PrintControl;
}

class frmAlertTJ : public QDialog {
    Q_OBJECT
public:
    explicit frmAlertTJ(QWidget* parent = nullptr);
    static frmAlertTJ* instance();
    static frmAlertTJ* openInstance();

    QRadioButton *optXy, *opyZk;
    QSpinBox* UpDown1;
    QLineEdit *txtAlertDays, *txtDwCode1, *txtDwCode2, *txtVouchID1, *txtVouchID2, *txtVouchDate1, *txtVouchDate2,
        *txtRegDate1, *txtRegDate2, *txtJE1, *txtJE2, *txtYE1, *txtYE2, *txtDep, *txtPsn, *txtCode, *txtItem;
    QToolButton *cmdDw1, *cmdDw2, *cmdVDate1, *cmdVDate2, *cmdRDate1, *cmdRDate2, *cmdDep, *cmdPsn, *cmdKm, *cmdXm;
    QComboBox *CboVouchName, *cboVouchType, *cboExchName;
    QCheckBox *chkChecked, *chkNoCheck, *chkYZD, *chkWZD;
    QLabel* Label3;
    QPushButton *cmdOK, *cmdCancel;

    void CboVouchNameClick();
    // The account box left: the item box only for an account with an item class.
    void txtCodeLostFocus();
    // Checks, translations, the record, the claim and the list; false when
    // a check or the claim refused.
    bool cmdOKClick();
    void cmdCancelClick();
    // The record of the last confirmation's checks (also when the claim
    // was refused).
    const std::optional<AlertCondition>& lastCondition() const { return m_last; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void statusClicked(QCheckBox* box);
    QString itemClass() const;
    QString m_sysId;
    std::optional<AlertCondition> m_last;
    bool m_coupling = false;
};

class frmAlert : public QWidget {
    Q_OBJECT
public:
    explicit frmAlert(QWidget* parent = nullptr);
    ~frmAlert() override;
    static frmAlert* instance();
    static frmAlert* openInstance();

    std::optional<AlertCondition> oAlert;
    bool bReQuery = false;
    // Loads the list of the current condition and shows the window (the
    // record's ShowMe); false when the query failed or there was nothing
    // to show, the claim then released.
    bool ShowMe(bool bShowNull);
    void CombItemClick();
    // Opens the document of the row (the current one for -1).
    void OpenDocument(int row = -1);
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    QString headerXml() const;
    bool loading() const;

    QLabel *LblCaption, *lblTitle, *LblItem, *LblExch, *txtexch, *LblRQ, *txtjzrq;
    QComboBox* CombItem;
    ZorvGridSP* ZorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitAlertColumns();
    print::PrintControl& PrintControl1();
    void printGrid(int mode);
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<print::PrintControl> m_print;
    QString m_sysId;
};

class frmAlertXyTJ : public QDialog {
    Q_OBJECT
public:
    explicit frmAlertXyTJ(QWidget* parent = nullptr);
    static frmAlertXyTJ* instance();
    static frmAlertXyTJ* openInstance();

    QLineEdit *txtCreditRate, *txtDwCode1, *txtDwCode2, *txtDate;
    QCheckBox *chkZeroCredit, *chkUnAudited, *chkYZD, *chkWZD;
    QComboBox* CboExchName;
    QToolButton *cmdDw1, *cmdDw2, *cmdDate;
    QLabel* lblDwName;
    QPushButton *cmdOk, *cmdCancel;

    bool cmdOkClick();
    const std::optional<CreditAlertCondition>& lastCondition() const { return m_last; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_sysId;
    std::optional<CreditAlertCondition> m_last;
};

class frmAlertXy : public QWidget {
    Q_OBJECT
public:
    explicit frmAlertXy(QWidget* parent = nullptr);
    ~frmAlertXy() override;
    static frmAlertXy* instance();
    static frmAlertXy* openInstance();

    std::optional<CreditAlertCondition> oAlert;
    bool ShowMe(bool bShowNull);
    // Headers and widths in tenths of the grid's width, alignment 0.
    void InitColWidth();
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    QString headerXml() const;

    QLabel *LblCaption, *lblTitle, *LblExch, *txtexch, *LblRQ, *txtjzrq;
    ZorvGridSP* ZorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    print::PrintControl& PrintControl1();
    void printGrid(int mode);
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<print::PrintControl> m_print;
    QString m_sysId;
};

// "frmAlertTJ" and "frmAlertXyTJ", modal.
void RegisterAlertWindows(WindowRegistry& registry);

}  // namespace arap
