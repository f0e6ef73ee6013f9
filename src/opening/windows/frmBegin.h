#pragma once
// "期初余额": the opening documents of the side, one row per document of
// the period-0 ledger rows under the filter's conditions and the user's
// data rights, with the local total of the listed rows. From here the
// user adds opening documents (the type chooser in opening mode), opens
// the selected one in its card, filters, refreshes and prints. One
// modeless, maximised instance; it holds the claim system id + "36" the
// filter took until it closes.
#include "opening/OpeningList.h"
#include "shell/GridSheet.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QToolBar;

namespace arap {

class BigButtonBar;
class WindowRegistry;

namespace print {
class PrintControl;
}

// The columns of the list's grid.
namespace BeginCol {
enum : int {
    TypeName = 0,
    Number = 1,
    Date = 2,
    UnitCode = 3,
    Unit = 4,
    ContractType = 5,
    ContractId = 6,
    Contract = 7,
    OrderNo = 8,
    Account = 9,
    Currency = 10,
    Digest = 11,
    Direction = 12,
    Foreign = 13,
    Local = 14,
    DeptCode = 15,
    Dept = 16,
    ItemClass = 17,
    ItemCode = 18,
    Item = 19,
    PersonCode = 20,
    Person = 21,
    Count = 22
};
}

class frmBegin : public QWidget {
    Q_OBJECT
public:
    explicit frmBegin(QWidget* parent = nullptr);
    ~frmBegin() override;

    // The filter's conditions, empty by default and emptied on unload.
    SqlCondition cVouchWhere;
    SqlCondition cVouchFilter;

    // The window's load: tool bar, grid, rows, button states.
    void Start();
    // Reloads the rows and the total; a failing query shows its reason and
    // leaves the header alone.
    void LoadVData();
    // The local total of the visible rows.
    void SetHJ();
    void SetToolbarState();
    void TBReDraw();
    void Form_Resize();

    // A tool bar button by its key (any case), as clicked.
    void ButtonClick(const QString& key);
    // The selected row in its opening card.
    void OpenVouch();
    // "增加": the type chooser in opening mode.
    void ShowTypeSel();
    // "删除": the selected opening document after the period, processing
    // and origin tests and the user's yes, in one write under the claim
    // system id + "0306"; its rows then hidden in place. True when deleted.
    bool DeleteOpeningVouch();
    // "引入": the contract settlements from before this system's start
    // month as opening documents, each in its own write.
    void ImportContractBalance();
    // "定位": the locate dialog, modal.
    void ShowLocate();

    GridSheet& sheet() { return m_sheet; }
    int dataRows() const { return m_sheet.rows() - 1; }
    // The current data row; 0 when none.
    int currentRow() const;
    void setCurrentRow(int row);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    print::PrintControl& PrintControl1();
    // The header fields of the print: the total under its caption.
    QString GetPrintHeader() const;

    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QFrame* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblNatSum = nullptr;
    QLineEdit* txtNatSum = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTableView* Grid = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void printRows(int mode);
    void compare();
    bool closeCards();
    QString rowText(const RecordSet& rs, int r) const;

    GridSheet m_sheet;
    QHash<QString, QAction*> m_buttons;
    // Names of the side's accounts and of the contract types, by code.
    QHash<QString, QString> m_accountNames;
    QHash<QString, QString> m_contractTypeNames;
    std::unique_ptr<print::PrintControl> m_print;
    QString m_sysId;
    bool m_started = false;
};

// Whether opening balances may no longer change (the first month of the
// year is closed); with bMsg the refusal is shown.
bool CheckQcEditable(bool bMsg);

// The list open in the module, or none.
frmBegin* OpeningList();
// The filter's "确认": the open list takes the conditions and reloads;
// else the list opens with them.
void ShowOpeningList(const SqlCondition& where, const SqlCondition& filter);
// "frmBegin" of the registry (the filter opens it itself).
void RegisterOpeningListWindow(WindowRegistry& registry);

}  // namespace arap
