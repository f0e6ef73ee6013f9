/*
 * Edits a short list of day intervals in a three-column grid on behalf of an AgingEditor, which
 * does the numbering, checking and writing. Grid signals are handed to the editor, and display
 * then redraws the grid from the editor's lines, so the grid holds no data of its own. Start has
 * to succeed first, because it creates the editor that the signal handlers use without testing for
 * it. m_busy silences those handlers while the window itself changes the grid, and m_closed
 * silences them for good once finish has run. Closing by button, frame or key ends in finish,
 * which cleans up once and gives the claim back.
 */
#include "settings/windows/frmAge.h"

#include "platform/db/Error.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/windows/Forms.h"
#include "shell/windows/SuperGrid.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// These keys have to stay the names that setAddDelete and Toolbar1_ButtonClick look for.
const ToolBarButton kButtons[] = {{"tlbAdd", "增加"}, {"tlbDel", "删除"}, {"", ""}, {"tlbExit", "退出"}};

struct Column {
    const char* heading;
    int twips;
    int maxLength;
};
// The third number limits the typed text: three characters let the end day go up to 999.
const Column kColumns[] = {{"序号", 900, 4}, {"起止天数", 2100, 15}, {"总天数", 1500, 3}};

// The keys the editor takes: digits, Backspace, Tab, line feed and Enter.
bool typedKeyAllowed(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b') || c == QLatin1Char('\t') ||
           c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

}  // namespace

frmAge::frmAge(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAge"));
    setWindowTitle(QStringLiteral("设置账龄区间"));
    // Neither minimized nor maximized.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    beep = [] { QApplication::beep(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    layout->addWidget(Toolbar1);
    sGrid = new SuperGridView(this);
    sGrid->setObjectName(QStringLiteral("sGrid"));
    layout->addWidget(sGrid, 1);
    defineGrid();
    resize(360, 280);

    SuperGrid& g = grid();
    connect(&g, &SuperGrid::editStateChanged, this, &frmAge::onEditState);
    // The handler answers through the reference cancel, so it has to run before the signal
    // returns; a queued call would come too late to stop the cell.
    connect(&g, &SuperGrid::validateCell, this, &frmAge::onValidateCell, Qt::DirectConnection);
    connect(&g, &SuperGrid::cellCommitted, this, &frmAge::onCommitted);
    connect(&g, &SuperGrid::selectionChanged, this, &frmAge::onSelectionChanged);

    // Every key typed anywhere in the window passes the filter first.
    installEventFilter(this);
    // findChildren sees just the widgets that exist now, so this loop comes after the toolbar and
    // the grid are built.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

frmAge::~frmAge() = default;

SuperGrid& frmAge::grid() { return sGrid->grid(); }

void frmAge::defineGrid()
{
    SuperGrid& g = grid();
    g.setCols(3);
    g.setRows(1);
    for (int c = 0; c < 3; ++c) {
        g.setTextMatrix(0, c, QString::fromUtf8(kColumns[c].heading));
        g.setColwidth(c, kColumns[c].twips);
        g.setColMaxLength(c, kColumns[c].maxLength);
        g.sheet().setColAlignment(c, 4);
    }
}

bool frmAge::Start()
{
    // Cleared before the claim is tried, so a refused run does not leave the answer of an earlier
    // one.
    strResult.clear();
    Session s = CurrentSession();
    m_claim = TaskClaim::take(s.isAp() ? QStringLiteral("AP0405") : QStringLiteral("AR0403"));
    if (!m_claim.held()) {
        // Marked closed although nothing was opened: the handlers and finish then return at once
        // and never reach the missing editor.
        m_closed = true;
        return false;
    }
    // A connection placed by the opener wins; otherwise the session's own is kept in mconn. The
    // session is moved into the editor below, so its db has to be set before that.
    if (!mconn) mconn = s.db;
    s.db = mconn;
    m_editor.emplace(std::move(s));
    try {
        m_editor->Load();
    } catch (const std::exception& e) {
        const auto* err = dynamic_cast<const Error*>(&e);
        SysMsgBox(err ? err->description() : QString::fromUtf8(e.what()), mb::Critical);
    }
    display(1);
    setAddDelete(true);
    return true;
}

int frmAge::Run()
{
    if (!Start()) return QDialog::Rejected;
    const int result = ShowModal(this);
    // However it ended, nothing is left pending and the claim goes back.
    finish();
    return result;
}

void frmAge::display(int current)
{
    const bool was = m_busy;
    m_busy = true;
    SuperGrid& g = grid();
    g.CancelEdit();
    const IntervalLines& lines = m_editor->lines();
    g.setRows(int(lines.size()) + 1);
    for (int k = 1; k <= lines.size(); ++k) {
        const IntervalLine& l = lines.at(k - 1);
        const QString cells[] = {l.num, l.text, l.end};
        for (int c = 0; c < 3; ++c) {
            g.setTextMatrix(k, c, cells[c]);
            // Only the end is typed.
            g.setReadOnly(k, c, c < 2);
        }
    }
    if (!lines.isEmpty()) g.setCurrentCell(std::clamp(current, 1, int(lines.size())), 2);
    m_busy = was;
}

void frmAge::setAddDelete(bool on)
{
    // Nothing is added or deleted while an added line waits for its end.
    const bool enable = on && m_editor && !m_editor->additionPending() && !m_closed;
    for (const char* key : {"tlbAdd", "tlbDel"})
        if (QAction* a = Toolbar1->findChild<QAction*>(QLatin1String(key))) a->setEnabled(enable);
}

void frmAge::Toolbar1_ButtonClick(const QString& key)
{
    if (m_closed) return;
    QAction* button = nullptr;
    for (QAction* a : Toolbar1->actions())
        if (a->objectName().compare(key, Qt::CaseInsensitive) == 0) button = a;
    // The slot can be invoked by name without a click, so the disabled state is tested here too.
    if (!button || !button->isEnabled()) return;
    const QString k = button->objectName();
    if (k == QLatin1String("tlbAdd")) add();
    else if (k == QLatin1String("tlbDel")) del();
    else if (k == QLatin1String("tlbExit")) close();
}

// Runs one editor action. An AgingWriteError goes to failed, which closes the window; another
// exception is just shown and the window stays open.
template <typename F>
void frmAge::writing(F&& f)
{
    try {
        f();
    } catch (const AgingWriteError& e) {
        failed(e);
    } catch (const std::exception& e) {
        const auto* err = dynamic_cast<const Error*>(&e);
        PlainMsgBox(err ? err->description() : QString::fromUtf8(e.what()));
    }
}

void frmAge::failed(const AgingWriteError& e)
{
    // Rolled back: the grid shows the rows as they stand.
    display(grid().Row());
    switch (e.step()) {
    case AgingWriteError::Step::Insert:
        SysMsgBox(e.description(), mb::Critical);
        SysMsgBox(QStringLiteral("写数据库错误！"), mb::Critical);
        break;
    case AgingWriteError::Step::Store:
        PlainMsgBox(e.description());
        SysMsgBox(QStringLiteral("写数据库错误！"), mb::Critical);
        break;
    case AgingWriteError::Step::Delete:
        PlainMsgBox(e.description());
        SysMsgBox(QStringLiteral("删数据失败！"), mb::Critical);
        break;
    }
    // Leads through closeEvent to finish. Callers that go on to setAddDelete(true) find m_closed
    // set, so the buttons stay off.
    close();
}

void frmAge::add()
{
    SuperGrid& g = grid();
    // An open cell has to be accepted first. The row is read after that, since a commit may redraw
    // the grid and move the cursor.
    if (!g.EndEdit()) return;
    // A cursor outside the data rows, as in an empty grid, counts as row 1.
    const int r = g.Row() >= 1 && g.Row() < g.Rows() ? g.Row() : 1;
    writing([&] {
        if (!m_editor->Add(r)) return;
        display(r);
        setAddDelete(false);
        g.SetFocus();
    });
}

void frmAge::del()
{
    SuperGrid& g = grid();
    if (!g.EndEdit()) return;
    const int r = g.Row();
    writing([&] {
        const QString refusal = m_editor->Delete(r);
        if (!refusal.isEmpty()) {
            SysMsgBox(refusal, mb::Exclamation);
            return;
        }
        display(r);
    });
}

void frmAge::onEditState(bool editing)
{
    if (m_busy || m_closed) return;
    if (editing) m_editor->EditStarted(grid().Row());
    // Turned off both when editing starts and when it ends; onCommitted or onSelectionChanged
    // turns the buttons on again.
    setAddDelete(false);
}

void frmAge::onValidateCell(const QString& text, bool& cancel, int row, int col)
{
    if (m_busy || m_closed || col != 2) return;
    const QString refusal = m_editor->CellCheck(row, text);
    if (refusal.isEmpty()) return;
    SysMsgBox(refusal, mb::Exclamation);
    cancel = true;
}

void frmAge::onCommitted(int row, int col)
{
    if (m_busy || m_closed || col != 2) return;
    writing([&] {
        const int next = m_editor->RowCommit(row, grid().TextMatrix(row, col));
        // A positive result is the line to move to; otherwise the cursor stays on the committed
        // row.
        display(next > 0 ? next : row);
    });
    setAddDelete(true);
}

void frmAge::onSelectionChanged()
{
    if (m_busy || m_closed) return;
    writing([&] {
        // Leaving a line can change the list, and a positive answer asks for a redraw with the
        // cursor there. The redraw moves the selection itself, which m_busy keeps from coming back
        // here.
        const int current = m_editor->SelectionChange(grid().Row());
        if (current > 0) display(current);
    });
    setAddDelete(true);
}

// Run, closeEvent and reject all call this, and m_closed, set before anything else, lets the first
// call alone do the work. The result is read after Close has removed the placeholders, so they do
// not count. The claim goes back last, which keeps others off the rows until the clean-up is done.
void frmAge::finish()
{
    if (m_closed) return;
    m_closed = true;
    const bool was = m_busy;
    m_busy = true;
    grid().CancelEdit();
    m_busy = was;
    if (m_editor) {
        try {
            m_editor->Close();
        } catch (const AgingWriteError& e) {
            PlainMsgBox(e.description());
            SysMsgBox(QStringLiteral("删数据失败！"), mb::Critical);
        }
        strResult = m_editor->Result();
    }
    m_claim.release();
}

void frmAge::closeEvent(QCloseEvent* event)
{
    finish();
    QDialog::closeEvent(event);
}

void frmAge::reject()
{
    finish();
    QDialog::reject();
}

// Returning true stops the key from reaching the watched widget. A letter beeps and is lost, a
// digit goes on, and an arrow key passes because its text is empty.
bool frmAge::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Keys that type nothing (arrows, function keys, Delete) pass.
        if (!k->text().isEmpty() && k->key() != Qt::Key_Delete && !typedKeyAllowed(k->text().at(0))) {
            if (beep) beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace arap
