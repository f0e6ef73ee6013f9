#pragma once
// The reconciliation with the general ledger: the condition dialog
// "对账条件" (frmDZTJ), the result window "对账结果" (frmDZ) and the detail
// window "对账明细" (frmDzDetail). The figures come from the public
// service's reconciliation queries (platform/suite/Reconciliation.h); the
// dialog stays loaded while the result window lives, and the claim
// system id + "060205" is held from a confirmation until the result
// window closes.
#include "platform/db/Money.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolBar;
class QToolButton;

namespace arap {

class BigButtonBar;
class LedgerSheet;
class WindowRegistry;
class ZorvGridSP;
struct DzGridLayout;
namespace print {
class PrintControl;
}

// The reconciliation totals: for each group a quantity, a foreign and a
// local amount, in the order BA, DA, CA, qc, jf, df, EA, qm.
struct DzTotals {
    double s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    Money f[8];
    Money l[8];
    enum { BA, DA, CA, qc, jf, df, EA, qm };
};
void ClearDzTotals(DzTotals& t);

// The back colours of the grids (0xRRGGBB).
inline constexpr std::uint32_t kDzBalanced = 0xFFFFFF;    // 16777215
inline constexpr std::uint32_t kDzUnbalanced = 0xEEEED6;  // 14085870
inline constexpr std::uint32_t kDzRunBreak = 0x73EDB6;    // RGB 115, 237, 182

class frmDZTJ : public QDialog {
    Q_OBJECT
public:
    explicit frmDZTJ(QWidget* parent = nullptr);
    // The loaded dialog, or a new one.
    static frmDZTJ* instance();
    static frmDZTJ* openInstance();

    QRadioButton *optStyle1, *optStyle2, *optMon, *optRq;
    QComboBox *cboMon1, *cboMon2, *cboKm, *cboExch;
    QLineEdit *txtDate1, *txtDate2, *txtDwCode1, *txtDwCode2;
    QToolButton *cmdDate1, *cmdDate2, *cmdDw1, *cmdDw2;
    QLabel *Lblkm, *lblDw;
    QCheckBox *chkWzd, *chkSum, *chkNoBalance;
    QPushButton *cmdOK, *cmdCancel;

    // The period of a month-list entry.
    int periodOf(int index) const { return m_firstMonth + index; }
    int firstMonth() const { return m_firstMonth; }

    void cboMon1Click();
    void cboMon2Click();
    void optMonClick();
    void optRqClick();
    void optStyle1Click();
    void optStyle2Click();
    void cboKmClick();
    void cboExchClick();
    // The checks, the claim, the request and the result window; false
    // when a check or the claim refused (the dialog stays open).
    bool cmdOKClick();
    void cmdCancelClick();
    // The request of the last confirmation.
    QString request() const { return m_request; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool refuse(const QString& text, QWidget* focus);
    QString m_sysId;
    int m_firstMonth = 1;
    QString m_request;
};

class frmDZ : public QWidget {
    Q_OBJECT
public:
    explicit frmDZ(QWidget* parent = nullptr);
    ~frmDZ() override;
    static frmDZ* instance();
    static frmDZ* openInstance();

    QString sXml;
    // Runs the reconciliation and shows the window; always false.
    bool Run();
    void CombItem_Click();
    void CombOut_Click();
    void TBReDraw();
    void Form_Resize();
    // Whether the user may change a column's width.
    bool ColWidthAllowed(int col) const;
    // The drill on a row (the current one for -1).
    void Drill(int row = -1);
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    bool openingMode() const { return m_opening; }
    // The state of a record, subtotal or total row by the run's checks:
    // debits, credits (outside opening mode) and closing figures that
    // differ; the openings never count.
    bool unbalanced(const DzTotals& t, bool byAccount) const;

    QLabel *LabSum, *LblCaption, *LabItem, *lblColor, *lblSign, *LabPeriod, *LblPeriod;
    QComboBox *CombItem, *CombOut;
    ZorvGridSP* ZorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    print::PrintControl& PrintControl1();
    void printGrid(int mode);
    QString rowText(const QStringList& leading, const DzTotals& t) const;
    bool isHiddenInOpening(int col) const;
    // The format's answer for a value column: shown, hidden, or no answer
    // (an unknown format).
    int formatShows(int col) const;

    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<print::PrintControl> m_print;
    QString m_sysId;
    int m_style = 0;
    int m_lead = 3;
    bool m_foreign = false;
    bool m_quantity = false;
    bool m_dept = false;
    bool m_item = false;
    bool m_opening = false;
    bool m_closing = false;
};

class frmDzDetail : public QDialog {
    Q_OBJECT
public:
    explicit frmDzDetail(QWidget* parent = nullptr);
    ~frmDzDetail() override;

    QString sXml;
    // Fills the grid; always false.
    bool Run();
    void CombOut_Click();
    void TBReDraw();
    bool ColWidthAllowed(int col, bool gridAnswer) const;
    // The drill text of a row as the detail writes it.
    QString drillText(int row) const;
    void VoucherDrill(int row = -1);
    void DocumentDrill(int row = -1);
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    // Data rows below the two header rows.
    int dataRows() const;

    QLabel *LabSum, *lblWL, *lblFz, *Lblkm, *LblCaption;
    QComboBox* CombOut;
    ZorvGridSP* ZorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;

private:
    print::PrintControl& PrintControl1();
    void printGrid(int mode);
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<print::PrintControl> m_print;
    QString m_sysId;
    int m_style = 0;
};

// Lays a grid out as the public service's layout says: columns, the two
// header rows with their joins, widths and alignments; no data rows.
void ApplyDzLayout(LedgerSheet& sheet, const DzGridLayout& layout);

// "frmDZTJ" (modal) and "frmDZ" (the opening reconciliation's road: the
// request in the member "sXml", the account entries in "CombItem").
void RegisterReconciliationWindows(WindowRegistry& registry);

}  // namespace arap
