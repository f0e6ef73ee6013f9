#pragma once
// "设置账龄区间": the small modal editor of the side's aging intervals that
// an aging filter of the reports offers. Only the end day is typed; the
// editor numbers the lines, derives their texts and writes each accepted
// change at once (settings/AgingEditor.h). It holds the aging page's claim
// while open, so the settings page and a second user keep off the rows;
// refused, it is not shown. A change that cannot be written is told and
// the editor closes, the rows as they were before that change.
//
// The opener may place a connection in mconn, runs it with Run() and reads
// strResult afterwards: "账龄区间已设置" with two intervals or more.
#include "settings/AgingEditor.h"
#include "shell/clsTask.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QToolBar;

namespace arap {

class Db;
class SuperGrid;
class SuperGridView;

class frmAge : public QDialog {
    Q_OBJECT
public:
    explicit frmAge(QWidget* parent = nullptr);
    ~frmAge() override;

    // The account database the editor works on; the session's when empty.
    std::shared_ptr<Db> mconn;
    QString strResult;

    // Takes the claim and loads; false when the claim was refused (the
    // login's refusal was shown).
    bool Start();
    // Start, then shown modally until it closes; the dialog's result.
    int Run();

    // "tlbAdd", "tlbDel", "tlbExit", in any case; a disabled button does
    // nothing.
    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);
    bool closed() const { return m_closed; }

    SuperGrid& grid();
    SuperGridView* sGrid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    // How a swallowed key is told.
    std::function<void()> beep;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void defineGrid();
    // The editor's lines in the grid; the cursor on line `current`, column 2.
    void display(int current);
    void setAddDelete(bool on);
    void add();
    void del();
    // Closing: the placeholders removed, the result set, the claim given
    // back; once.
    void finish();
    // A change that could not be written: told, then the editor closes.
    void failed(const AgingWriteError& e);
    template <typename F>
    void writing(F&& f);
    void onEditState(bool editing);
    void onValidateCell(const QString& text, bool& cancel, int row, int col);
    void onCommitted(int row, int col);
    void onSelectionChanged();

    std::optional<AgingEditor> m_editor;
    TaskClaim m_claim;
    bool m_busy = false;
    bool m_closed = false;
};

}  // namespace arap
