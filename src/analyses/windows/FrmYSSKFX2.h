/*
 * Declares the window that runs an aging analysis into a grid. The public query fields feed
 * request(), InitAgeHead() sets the buckets and columns, and RunAging() fills the rows, so the
 * header has to come before a run.
 */
#pragma once
// The receipts (payments) aging's result window; the claim system id +
// "060302" is held from a confirmation until it closes.
#include "analyses/RcptAging.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace arap {

class BigButtonBar;
class LedgerSheet;
class ZorvGridSP;
namespace print {
class ReportPrinter;
}

class FrmYSSKFX2 : public QWidget {
    Q_OBJECT
public:
    explicit FrmYSSKFX2(QWidget* parent = nullptr);
    ~FrmYSSKFX2() override;
    static FrmYSSKFX2* instance();
    static FrmYSSKFX2* openInstance();

    QString StrCXXM, strCXName, strCXAbbName, StrMXXM, strMXName, strMXAbbName, strCX;
    // True until the first CombItemClick(), which keeps the strCX set beforehand.
    bool bFirst = true;
    // Detail flag, switched by 详细 and copied into each request.
    bool bMX = true;
    // Number of buckets; RunAging() does nothing while it is below 1.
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
    // Gives null for an unknown key. The stored keys must be lower case, since the argument is
    // lowered.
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
    // Set by the first close event, so the clean-up is not repeated.
    bool m_closing = false;
};

}  // namespace arap
