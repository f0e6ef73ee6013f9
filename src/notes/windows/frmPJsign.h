#pragma once
// The note register "票据管理": the notes a query selected, one row per
// note and processing, with the count of notes and the totals of face
// amount and balance; print, preview and output with the operator's
// format, a new query, refresh, and the entry and operation windows for
// the selected note, whose buttons follow the note's processing state.
// One modeless, maximised instance; it holds the query's claim (system id
// + "2401") until it closes.
#include "notes/NoteQuery.h"
#include "notes/NoteState.h"
#include "notes/windows/NoteRegister.h"
#include "shell/clsTask.h"

#include <QHash>
#include <QWidget>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QToolBar;
class QTableView;

namespace arap {

class BigButtonBar;
class WindowRegistry;

namespace print {
class PrintControl;
}

inline const QString kNoteQueryClaim = QStringLiteral("2401");
inline const QString kNoteOperationClaim = QStringLiteral("2402");
inline const QString kNoteEditClaim = QStringLiteral("0504");

class frmPJsign : public QWidget {
    Q_OBJECT
public:
    explicit frmPJsign(QWidget* parent = nullptr);
    ~frmPJsign() override;

    // The rows of the statement: the grid refilled, a note counted once
    // per run of rows of one key. keepDialog false hides the query dialog
    // (the caller) when rows come back.
    void FillNoteGrid(const QString& status, const NoteStatement& statement, bool keepDialog);
    // The statement of the rows shown; run again by refresh and delete.
    NoteStatement StrFind;
    // The status of the last query (kept for the record).
    QString cTypePj;
    // The captions of the buttons as built ("背书" on the endorse button).
    void TBReDraw();
    void Form_Resize();

    // A tool bar button by its key, as clicked.
    void ButtonClick(const QString& key);
    // The write rights of the selected row; reason says why not.
    bool CheckNoteRights(QString& reason);
    // Deletes the note of the selected row with its bill: true after the
    // deletion and after the user declined it (the caller then queries
    // again), false after a refusal.
    bool DeleteNote();
    // The operation window of the word for the selected row.
    void OpenNoteOperation(const QString& word);

    // The claim the query's OK took, held until the window closes.
    void holdClaim(TaskClaim claim);
    TaskClaim& claim() { return m_claim; }

    NoteRegister& Register() { return *m_register; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QToolBar* toolBar() const { return Toolbar1; }
    BigButtonBar* bigButtonBar() const { return CTBCtrl1; }
    print::PrintControl& printControl();
    // The state the row rule last found for the current row.
    const NoteButtons& rowState() const { return m_state; }

    QLabel* lblTitle = nullptr;
    QLabel* lblNum = nullptr;
    QLabel* lblTotal1 = nullptr;
    QLabel* lblTotal2 = nullptr;
    // Why the buttons greyed for the current row are off.
    QLabel* lblWhy = nullptr;
    // The number of the row the row rule last handled.
    QLabel* Label3 = nullptr;
    QTableView* SuperGrid1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void opening();
    void showWhy(const QString& why);
    void rowRule(int row, bool again);
    void setButtons(bool on);
    void sortByColumn(int col);
    void printRows(int mode);
    void showTotals();
    void runOperation(const QString& word);
    void endorseOrReturn();
    void addNote();
    void changeNote();
    void deleteNote();
    // A row's cells from a row of the view.
    void fillRow(int row, const RecordSet& rs, int r);

    NoteRegister* m_register = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QFrame* m_panel = nullptr;
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<print::PrintControl> m_print;
    TaskClaim m_claim;
    NoteButtons m_state;
    QString m_sysId;
    bool m_opened = false;
    bool m_monthClosed = false;
};

// The register open in the module, or none.
frmPJsign* OpenNoteRegister();

// "frmPjFind" (the commands system id + "10204"): the query dialog,
// modally, without a claim.
void RegisterNoteRegisterWindows(WindowRegistry& registry);

}  // namespace arap
