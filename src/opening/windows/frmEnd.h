#pragma once
// Month-end closing ("月末处理"): page 1 shows the months with their closing
// state, where only the next month to close can be marked; 下一步 runs the
// checklist and shows page 2, from whose rows the documents behind them
// open in the detail list ("月末处理详细", frmEndMX); 确定 closes the month.
// The command's claim (system id + "0509") is held until the window
// unloads.
#include "opening/MonthEnd.h"
#include "opening/windows/frmEndMX.h"
#include "shell/clsTask.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

namespace arap {

class MonthGrid;
class WindowRegistry;

class frmEnd : public QDialog {
    Q_OBJECT
public:
    explicit frmEnd(QWidget* parent = nullptr);

    void adoptClaim(const QString& claim) { m_claim = TaskClaim::adopt(claim); }
    // The month grid, the month to close and the checklist's captions.
    void Start();
    // A double-click on month row r (1-12): the marking rules.
    void MarkMonth(int r);
    void NextClick();
    void BackClick();
    void OkClick();
    void CancelClick() { reject(); }
    // A double-click on checklist row r (1-based): its list.
    void ChecklistDoubleClick(int r);

    int month() const;
    // Column 0 and 1 of checklist row r (1-based); row 0 the header.
    QString checklistText(int r, int col) const;
    int checklistRows() const;

    MonthGrid* SuperGrid1 = nullptr;
    QFrame* Picture1 = nullptr;
    QTableWidget* SuperGrid2 = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNextTip = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* Label4 = nullptr;  // hidden: the month to close

protected:
    void done(int r) override;

private:
    void showChecklist(const MonthEndChecklist& c);
    TaskClaim m_claim;
};

// Registers "frmEnd" (the command's window; its claim in the request) and
// "frmEndMX" (members Label4: the month, entry: the entry to choose).
void RegisterMonthEndWindows(WindowRegistry& registry);

}  // namespace arap
