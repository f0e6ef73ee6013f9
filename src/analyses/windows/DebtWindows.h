#pragma once
// The debt analysis (欠款分析): the condition dialog FrmYSQKFX1 and the
// result window Frmysqkfx2. The dialog stays loaded, hidden, while the
// window lives: every run reads its settings. The claim system id +
// "060303" is held from a confirmation until the window closes.
#include "analyses/DebtAnalysis.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>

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

class FrmYSQKFX1 : public QDialog {
    Q_OBJECT
public:
    explicit FrmYSQKFX1(QWidget* parent = nullptr);
    static FrmYSQKFX1* instance();
    static FrmYSQKFX1* openInstance();

    QComboBox *CombItem, *CombExch;
    QLineEdit *txtfxdx, *txtjzrq, *txtYe1, *txtYe2, *txtdxgs;
    QToolButton *Command1, *Command2;
    QSpinBox* VScroll1;
    QRadioButton *Optshx, *OptJx, *Optqb, *Optcy, *Optwce;
    QCheckBox *Chkbhwsd, *Chkxsbfb, *Chkxsxy, *Chkxsbj, *Chkxsyw, *Chkxszz, *chkHk, *chkYsk, *ChkSkd;
    QPushButton *Commqr, *ComdQX;

    // The settings a run reads.
    DebtSettings settings() const;

    void CombItemClick();
    void ChkxsxyClick();
    void ChkxsbjClick();
    void Command1Click();
    void Command2Click();
    // The end date box losing the focus; false when it refused.
    bool txtjzrqLostFocus();
    void VScroll1Change();
    void txtdxgsChange();
    // The checks, the claim, the request and the result window; false
    // when a check, the claim or the lookup stopped it.
    bool CommqrClick();
    void ComdQXClick();

    // True when the side has alarm bands.
    static bool HasAlarmSet();
    // Shows the dialog modally; afterwards it stays loaded, hidden, while
    // the result window is open (unless it unloaded itself).
    static int ShowDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void unload();
    QString m_sysId;
    bool m_syncing = false;
    bool m_unloading = false;
};

class Frmysqkfx2 : public QWidget {
    Q_OBJECT
public:
    explicit Frmysqkfx2(QWidget* parent = nullptr);
    ~Frmysqkfx2() override;
    static Frmysqkfx2* instance();
    static Frmysqkfx2* openInstance();

    // The analysis request.
    QString FLTable, MXTable, FLCode, FLName, FLAbbName, CXXM, CXAbbXM;
    bool QH = false;
    bool mx = false;

    void HeadRedraw();
    void TBReDraw();
    void Form_Resize();
    void PrnSet(int prntype);
    // The item list's click: the selected item and the detail columns, and
    // a run of the engine.
    void CombItemClick();
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    // The column query's answer for a column; the grid's own for others.
    void ColumnQuery(int col, bool& shown) const;
    // Result rows below the two header rows.
    int dataRows() const;

    QLabel *Label5, *LblItem, *LblExch, *txtexch, *LblRQ, *txtjzrq;
    QComboBox* CombItem;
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
    DebtRequest request() const;
    static QString chkText(bool ap, int part);
    void fill(const DebtSettings& o, const DebtColumns& detail);
    QHash<QString, QAction*> m_buttons;
    QString m_sysId;
    bool m_closing = false;
};

// "FrmYSQKFX1" (modal) and "Frmysqkfx2" (brought forward when open).
void RegisterDebtWindows(WindowRegistry& registry);

}  // namespace arap
