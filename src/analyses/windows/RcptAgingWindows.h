#pragma once
// The receipts (payments) aging: the condition dialog FrmYSSKFX1 and the
// result window FrmYSSKFX2. The dialog stays loaded, hidden, while the
// window lives: every run reads its dates and options. The claim system
// id + "060302" is held from a confirmation until the window closes, or
// until the dialog closes when no window was shown.
#include "analyses/RcptAging.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QWidget>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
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

class FrmYSSKFX1 : public QDialog {
    Q_OBJECT
public:
    explicit FrmYSSKFX1(QWidget* parent = nullptr);
    static FrmYSSKFX1* instance();
    static FrmYSSKFX1* openInstance();

    // The result window the dialog fills and shows.
    QString SCXform = QStringLiteral("FrmYSSKFX2");

    QComboBox *CombItem, *CombItem1, *CombExch;
    QLineEdit *TxtItem, *TxtItem1, *Txtstart, *TxtEnd, *TxtJZRQ, *TxtFXYS;
    QToolButton *Command1_0, *Command1_1, *ComdCZ1, *ComdCZ2, *ComdCZ3;
    QCheckBox* ChkRange1;
    QSpinBox* UpDown1;
    QLabel* LabFXYS;
    QRadioButton *OptTJ1, *OptTJ2, *OptQJ1, *OptQJ2, *OptQJ3, *OptFX1, *OptFX2, *OptFX3;
    QTableWidget* grdQJ;
    QPushButton *ComdQR, *ComdQX, *ComdZL;

    // The objects the lists offer (inventory only with verification by line).
    int objectCount() const { return int(m_objects.size()); }
    AgingObject object() const;
    AgingDetail detail() const;
    // The layout chosen: "账龄", "月份" or "单据".
    QString layoutText() const;

    void ChkRange1Click();
    void OptQJClick();
    void Command1Click(int index);
    void ComdCZClick(int index);
    void UpDown1Change();
    void ComdZLClick();
    // The checks, the claim and the hand-over; false when one stopped it.
    bool ComdQRClick();
    void ComdQXClick();

    // Shows the dialog modally; afterwards it stays loaded, hidden, while
    // the result window is open.
    static int ShowDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool dateBox(QLineEdit* box, bool required, const QString& missing, const QString& invalid);
    bool question(const QString& text, QLineEdit* box, const QString& objectText);
    void settingsWindow();
    void unload();
    QString m_sysId;
    std::vector<AgingObject> m_objects;
    std::vector<AgingDetail> m_details;
    bool m_unloading = false;
};

class FrmYSSKFX2 : public QWidget {
    Q_OBJECT
public:
    explicit FrmYSSKFX2(QWidget* parent = nullptr);
    ~FrmYSSKFX2() override;
    static FrmYSSKFX2* instance();
    static FrmYSSKFX2* openInstance();

    QString StrCXXM, strCXName, strCXAbbName, StrMXXM, strMXName, strMXAbbName, strCX;
    bool bFirst = true;
    bool bMX = true;
    int iCols = 0;
    bool BBflag = false;
    std::vector<AgingBucket> buckets;

    void initToolbar();
    void TBReDraw();
    void Form_Resize();
    void InitAgeHead();
    void PrnSet(int iPrnType, LedgerSheet* grid = nullptr, const QString& title = QString());
    void CombItemClick();
    // One run of the analysis into the grid.
    void RunAging();
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    void ColumnQuery(int col, bool& shown) const;
    int dataRows() const;

    QComboBox *CombOut, *CombItem;
    QLabel *LabSum, *LblItem, *LabExch, *LblExch, *LabPeriod, *LblPeriod;
    ZorvGridSP* ZorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QWidget* Picture1 = nullptr;
    print::ReportPrinter* RTPrn1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AgingRequest request() const;
    int templateNum() const;
    void currentRowChanged();
    QHash<QString, QAction*> m_buttons;
    QString m_sysId;
    bool m_closing = false;
};

// "FrmYSSKFX1" (modal) and "FrmYSSKFX2" (brought forward when open).
void RegisterRcptAgingWindows(WindowRegistry& registry);

}  // namespace arap
