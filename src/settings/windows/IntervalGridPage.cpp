/*
 * Runs an interval list through a grid whose cells are the list's only copy between events. Each
 * handler builds an IntervalList from the cells, lets it take one step, and hands the outcome to
 * apply, which rewrites the lines, saves, sets the buttons and moves the cursor. Only the rate
 * error is kept outside the cells, in m_rateError. m_busy holds back the cell, row and selection
 * checks while the page itself changes the grid, and m_locked turns editing off.
 */
#include "settings/windows/IntervalGridPage.h"

#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/windows/SuperGrid.h"

namespace arap {

namespace {

struct Column {
    const char* heading;
    int twips;
    int maxLength;
};

// Number, text (derived, not typed), end, and the name or rate.
const Column kAging[] = {{"序号", 900, 0}, {"起止天数", 2100, 15}, {"总天数", 1500, 4}};
const Column kAlarm[] = {{"序号", 900, 0}, {"起止比率", 2100, 15}, {"总比率(%)", 1500, 4}, {"级别名称", 1800, 10}};
const Column kBadDebt[] = {{"序号", 900, 0}, {"起止天数", 1800, 10}, {"总天数", 1500, 4}, {"计提比率(%)", 1700, 8}};

int ask(const QString& prompt, int flags) { return SysMsgBox(prompt, flags); }

}  // namespace

IntervalGridPage::IntervalGridPage(IntervalKind kind, SuperGrid& grid, QObject* parent)
    : QObject(parent), m_kind(kind), m_grid(grid)
{
    // This slot and the next answer through references (cancel, col), so they must run before the
    // signal returns.
    connect(&m_grid, &SuperGrid::validateCell, this, &IntervalGridPage::onValidateCell, Qt::DirectConnection);
    connect(&m_grid, &SuperGrid::validateRow, this, &IntervalGridPage::onValidateRow, Qt::DirectConnection);
    connect(&m_grid, &SuperGrid::selectionChanged, this, &IntervalGridPage::onSelectionChanged);
    connect(&m_grid, &SuperGrid::editStateChanged, this, &IntervalGridPage::onEditState);
}

void IntervalGridPage::defineColumns()
{
    const Column* cols = m_kind == IntervalKind::Aging ? kAging : m_kind == IntervalKind::Alarm ? kAlarm : kBadDebt;
    // Aging has no fourth column; lines() then gives an empty extra.
    const int n = m_kind == IntervalKind::Aging ? 3 : 4;
    m_grid.setCols(n);
    // The headings below need row 0 to exist.
    if (m_grid.Rows() < 1) m_grid.setRows(1);
    for (int c = 0; c < n; ++c) {
        m_grid.setTextMatrix(0, c, QString::fromUtf8(cols[c].heading));
        m_grid.setColwidth(c, cols[c].twips);
        m_grid.setColMaxLength(c, cols[c].maxLength);
        m_grid.sheet().setColAlignment(c, 4);
    }
}

// Makes the grid one row longer than the list, for the heading, and sets the read-only state of
// each cell again along with its text.
void IntervalGridPage::writeLines(const IntervalLines& lines)
{
    const bool was = m_busy;
    m_busy = true;
    const int cols = m_grid.Cols();
    m_grid.setRows(int(lines.size()) + 1);
    for (int k = 1; k <= lines.size(); ++k) {
        const IntervalLine& l = lines.at(k - 1);
        const QString cells[] = {l.num, l.text, l.end, l.extra};
        for (int c = 0; c < cols && c < 4; ++c) {
            m_grid.setTextMatrix(k, c, cells[c]);
            // The number and the text follow from the ends.
            m_grid.setReadOnly(k, c, m_locked || c < 2);
        }
    }
    m_busy = was;
}

void IntervalGridPage::Show(const IntervalLines& lines)
{
    m_busy = true;
    m_grid.CancelEdit();
    defineColumns();
    writeLines(lines);
    m_grid.setCurrentCell(1, 2);
    m_busy = false;
}

bool IntervalGridPage::Load()
{
    // A fresh read replaces the lines that the noted rate error belonged to.
    m_rateError = false;
    Show(LoadIntervalLines(CurrentSession(), m_kind));
    return true;
}

IntervalLines IntervalGridPage::lines() const
{
    IntervalLines out;
    for (int r = 1; r < m_grid.Rows(); ++r)
        out.append({m_grid.TextMatrix(r, 0), m_grid.TextMatrix(r, 1), m_grid.TextMatrix(r, 2),
                    m_grid.Cols() > 3 ? m_grid.TextMatrix(r, 3) : QString()});
    return out;
}

// The cells cannot hold the rate error, so it is handed over here and taken back after the step.
IntervalList IntervalGridPage::list() const
{
    IntervalList l(m_kind, lines());
    l.rateError = m_rateError;
    return l;
}

void IntervalGridPage::setLocked(bool locked)
{
    m_locked = locked;
    // Writing the lines back over themselves changes no text; it is done for the read-only states,
    // which depend on m_locked.
    writeLines(lines());
}

// A negative column keeps the current one.
void IntervalGridPage::moveTo(int row, int col)
{
    const bool was = m_busy;
    m_busy = true;
    m_grid.setCurrentCell(row, col >= 0 ? col : m_grid.Col());
    m_busy = was;
}

void IntervalGridPage::save(const IntervalList& list)
{
    try {
        SaveIntervalGrid(CurrentSession(), IntervalList::Code(m_kind), list.lines());
    } catch (const std::exception& e) {
        // Nothing was written: the page shows what the table holds.
        ShowException(QStringLiteral("保存设置"), e, mb::Critical);
        const bool was = m_busy;
        m_busy = true;
        writeLines(LoadIntervalLines(CurrentSession(), m_kind));
        // The table may hold fewer lines than the grid showed, so the cursor is brought back
        // inside.
        if (m_grid.Row() >= m_grid.Rows()) m_grid.setCurrentCell(m_grid.Rows() - 1, 2);
        m_busy = was;
    }
}

// The order matters: lines are written before the save, so that a failed save can replace them
// with the stored ones, and the cursor is checked against the final row count. With two lines
// left, Rows() is 3 and a target row of 3 is ignored. An outcome without valid or addDelete leaves
// that state as it was.
void IntervalGridPage::apply(IntervalList& list, const IntervalOutcome& o, bool moveCursor)
{
    m_rateError = list.rateError;
    if (o.changed) writeLines(list.lines());
    if (o.valid && pendingEditValid) *pendingEditValid = *o.valid;
    if (o.addDelete && setAddDelete && !m_locked) setAddDelete(*o.addDelete);
    if (o.save) save(list);
    if (moveCursor && o.row > 0 && o.row < m_grid.Rows()) moveTo(o.row, o.col);
    if (o.startEdit) {
        const bool was = m_busy;
        // Starting the edit must not set off another selection check. onEditState does not look at
        // m_busy, so it can still turn add and delete off.
        m_busy = true;
        m_grid.SetFocus();
        m_grid.StartEdit();
        m_busy = was;
    }
    if (refreshBar) refreshBar();
}

void IntervalGridPage::onValidateCell(const QString& text, bool& cancel, int row, int col)
{
    if (m_busy || m_locked) return;
    IntervalList l = list();
    const IntervalOutcome o = l.CellCheck(row, col, text, ask);
    // A refused text stays in the editor and the lines are not rewritten; only the rate error and
    // the pending flag are taken over.
    if (o.cancel) {
        cancel = true;
        m_rateError = l.rateError;
        if (o.valid && pendingEditValid) *pendingEditValid = *o.valid;
        return;
    }
    // The page takes the commit: the check may have moved lines, and the
    // grid must not write the typed text over what now stands there.
    m_grid.CancelEdit();
    apply(l, o, true);
}

void IntervalGridPage::onValidateRow(bool& cancel, int row, int& col)
{
    if (m_busy || m_locked) return;
    IntervalList l = list();
    const int before = l.count();
    const IntervalOutcome o = l.RowCheck(row, col, ask);
    if (o.cancel) {
        cancel = true;
        // The grid reads col back, so this names the cell to return to; apply therefore leaves the
        // cursor alone.
        if (o.col >= 0) col = o.col;
        apply(l, o, false);
        return;
    }
    // A removed line moves the lines below it: the cursor goes where the
    // check says, not to the line clicked.
    const bool removed = l.count() < before;
    apply(l, o, removed);
    if (removed) {
        // Cancelled although the check passed: the grid's own move to the clicked line would undo
        // the one apply made.
        cancel = true;
        col = m_grid.Col();
    }
}

void IntervalGridPage::onSelectionChanged()
{
    if (m_busy || m_locked) return;
    IntervalList l = list();
    const IntervalOutcome o = l.SelectionChange(m_grid.Row(), ask);
    apply(l, o, true);
}

void IntervalGridPage::onEditState(bool editing)
{
    if (m_locked || !setAddDelete) return;
    if (editing) setAddDelete(false);
    else if (m_kind == IntervalKind::Aging || !pendingEditValid || *pendingEditValid) setAddDelete(true);
    if (refreshBar) refreshBar();
}

void IntervalGridPage::Add()
{
    // EndEdit runs the cell check, which may change the lines, so the list is built only
    // afterwards.
    if (m_locked || !m_grid.EndEdit()) return;
    IntervalList l = list();
    // 0 tells the list that the cursor stands on no line.
    const int current = m_grid.Row() >= 1 && m_grid.Row() < m_grid.Rows() ? m_grid.Row() : 0;
    const IntervalOutcome o = l.Add(current);
    apply(l, o, true);
}

void IntervalGridPage::Delete()
{
    if (m_locked || !m_grid.EndEdit()) return;
    IntervalList l = list();
    const IntervalOutcome o = l.Delete(m_grid.Row(), ask);
    apply(l, o, true);
    if (o.save) m_grid.SetFocus();
}

}  // namespace arap
