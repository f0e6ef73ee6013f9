#pragma once
// "单位往来科目余额表": the one balance-table window. The ledger conditions
// write its request and fill its two selectors; selecting an entry runs the
// refresh of the kind's grid (the balance table, or the three-column
// balance for kind 2). From here the user changes account, dimension value
// or format, toggles the detail and cumulative columns, drills into the
// detail ledger, prints, or goes back to the conditions.
#include "ledgers/LedgerRequest.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace arap {

class BigButtonBar;
class WindowRegistry;
class ZorvGridSP;
namespace print {
class ReportPrinter;
}

// Selects the entry and runs the list's click handlers, as choosing it
// does (also when the entry was selected already); -1 selects none.
void ClickEntry(QComboBox* list, int index);
// The same for the entry of that text; none when no entry has it.
void ClickEntryText(QComboBox* list, const QString& text);

class FrmYEKMCX : public QWidget {
    Q_OBJECT
public:
    explicit FrmYEKMCX(QWidget* parent = nullptr);
    ~FrmYEKMCX() override;

    // The open window, or a new one (deleted when it closes).
    static FrmYEKMCX* instance();
    static FrmYEKMCX* openInstance();

    // The request the conditions (or a drill back) wrote.
    LedgerRequest request;
    // Columns 2-3 (the detail dimension) and 14-19 (cumulative) shown.
    bool bMX = true;
    bool bLJ = false;

    // Shows the window maximised and in front.
    void ShowWindow();
    void TBReDraw();
    void Form_Resize();
    // 1 print, 2 preview, 3 output of the visible grid.
    void PrnSet(int prntype);
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }

    // The handlers of the selectors and the format list.
    void CombItemClick();
    void CombItem1Click();
    void ApplyOutFormat();
    // The refresh events of the two grids.
    void RefreshBalance();
    void RefreshThreeColumn();
    // The column queries: whether a column shows.
    void BalanceColumnQuery(int col, bool& shown) const;
    void ThreeColumnQuery(int col, bool& shown) const;
    // "明细" and the double clicks.
    void DrillBalance();
    void DrillThreeColumn();
    // True between the start and the end of a refresh.
    bool busy() const { return m_busy; }

    QLabel *LblCaption, *LabSum, *LabPeriod, *LblPeriod, *LabItem, *LabItem1;
    QComboBox *CombItem, *CombItem1, *CombOut;
    ZorvGridSP *zorvGrid1, *ZorvGrid2;
    QWidget* Picture1 = nullptr;
    QWidget* Picture2 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    print::ReportPrinter* RTPrn1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutGrids();
    void setBusy(bool on);
    void setHeadPair(int col, const QString& text);
    void setTextsByColumn(int firstCol, const QString& column);
    // The drill: the detail window takes the request and the selectors,
    // whose selection runs its query.
    void openDetail(bool fromThreeColumn);
    QString partnerWord() const;
    QString sysId() const { return m_sysId; }

    QHash<QString, QAction*> m_buttons;
    QString m_sysId;
    bool m_busy = false;
    bool m_closing = false;
};

// "FrmYEKMCX" and "FrmYEKMMXZ" (the open window brought to the front) and
// "FrmYETJKH".
void RegisterLedgerWindows(WindowRegistry& registry);

}  // namespace arap
