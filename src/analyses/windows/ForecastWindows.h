#pragma once
// The collection (收款预测) and payment forecast (付款预测): the condition
// dialog frmSkyc and the result window FrmYsSkYc2. The dialog stays
// loaded, hidden, while the window lives, so "查询" shows the last choice
// again. The claim system id + "060305" is held from a confirmation until
// the window closes.
#include "analyses/Forecast.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QWidget>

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
class ReportPrinter;
}

class frmSkyc : public QDialog {
    Q_OBJECT
public:
    explicit frmSkyc(QWidget* parent = nullptr);
    static frmSkyc* instance();
    static frmSkyc* openInstance();
    static int ShowDialog();

    QComboBox *cboFL, *cboLevel1, *cboLevel2, *cboMX, *cboExch, *cboQueryType, *cboSort;
    QLineEdit *txtFL1, *txtFL2, *txtMX1, *txtMX2, *txtDate1, *txtDate2, *txtDays, *txtNum;
    QToolButton *cmdCX0, *cmdCX1, *cmdMX0, *cmdMX1, *cmdDate1, *cmdDate2;
    QCheckBox *chkRange1, *chkRange2, *chkHk, *chkYsk, *chkPre, *chkIncludeZangu, *chkInc, *chkPast;
    QSpinBox *UpDown1, *UpDown2;
    QRadioButton *Optshx, *OptJx;
    QLabel *lblLevel, *lblDays, *lblNum;
    QPushButton *ComdQR, *ComdQX;

    void cboFLClick();
    void cboMXClick();
    void cboLevelClick(int which);  // 1 or 2
    void cboSortClick();
    void chkRangeClick(int which);  // 1 or 2
    void chkPastClick();
    // A click on one of the three kinds of amounts.
    void kindClick(QCheckBox* clicked);
    // Leaving the count or days box; false when it refused the value.
    bool txtNumLostFocus();
    bool txtDaysLostFocus();
    void cmdCXClick(int i);
    void cmdMXClick(int i);
    void cmdDateClick(int i);
    // The checks, the claim and the hand-over; false when one stopped it.
    bool ComdQRClick();
    void ComdQXClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshDetailRange();
    void refreshSort();
    QString m_sysId;
    bool m_syncing = false;
    bool m_unloading = false;
};

class FrmYsSkYc2 : public QWidget {
    Q_OBJECT
public:
    explicit FrmYsSkYc2(QWidget* parent = nullptr);
    ~FrmYsSkYc2() override;
    static FrmYsSkYc2* instance();
    static FrmYsSkYc2* openInstance();

    // The forecast condition; detail and document mode are read from the
    // toggles at each load.
    ForecastCondition condition;

    void LoadData();
    void HeadRedraw();
    void CombOutClick();
    void CombItemClick();
    void RefreshForecastButtons();
    void PrnSet(int prntype);
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    int dataRows() const;
    // The column query's answer in its own numbering (no abbreviation and
    // no period columns).
    void ColumnQuery(int col, bool& shown) const;

    QLabel *Label5, *LblItem, *LblExch, *txtexch, *LblRQ, *txtjzrq, *LblCaption;
    QComboBox *CombItem, *CombOut;
    ZorvGridSP* zorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QWidget* Picture1 = nullptr;
    print::ReportPrinter* RTPrn1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillForecastGrid();
    QHash<QString, QAction*> m_buttons;
    QString m_sysId;
    bool m_closing = false;
};

// "frmSkyc" (modal) and "FrmYsSkYc2" (brought forward when open).
void RegisterForecastWindows(WindowRegistry& registry);

}  // namespace arap
