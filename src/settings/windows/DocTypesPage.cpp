/*
 * Keeps the grid of document types in step with the stored ones. Each line holds code, kind and
 * name, and only the name of a line that is not fixed can be typed. A typed name goes through
 * onValidateCell to checkRow, which adds, renames or deletes at once and then writes the cell
 * itself. An empty code marks a spare line, which has nothing stored yet. While m_busy is set, the
 * page ignores the events that its own changes to the grid raise.
 */
#include "settings/windows/DocTypesPage.h"

#include "settings/DocumentTypes.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/windows/SuperGrid.h"

namespace arap {

namespace {

constexpr int kQuestion = mb::YesNo | mb::Question;

}  // namespace

DocTypesPage::DocTypesPage(SuperGrid& grid, QObject* parent) : QObject(parent), m_grid(grid)
{
    // The slot answers through the cancel reference, so it must run before the signal returns.
    connect(&m_grid, &SuperGrid::validateCell, this, &DocTypesPage::onValidateCell, Qt::DirectConnection);
    connect(&m_grid, &SuperGrid::selectionChanged, this, &DocTypesPage::onSelectionChanged);
    connect(&m_grid, &SuperGrid::editStateChanged, this, &DocTypesPage::onEditState);
}

DocTypeLine DocTypesPage::line(int row) const
{
    return {m_grid.TextMatrix(row, 0), m_grid.TextMatrix(row, 1), m_grid.TextMatrix(row, 2)};
}

bool DocTypesPage::fixed(int row) const
{
    // The heading and rows outside the grid count as fixed, so no caller edits or deletes them.
    if (row < 1 || row >= m_grid.Rows()) return true;
    return IsFixedDocType(CurrentSession(), line(row));
}

void DocTypesPage::setLine(int row, const DocTypeLine& l)
{
    m_grid.setTextMatrix(row, 0, l.code);
    m_grid.setTextMatrix(row, 1, l.kind);
    m_grid.setTextMatrix(row, 2, l.name);
    m_grid.setReadOnly(row, 0, true);
    m_grid.setReadOnly(row, 1, true);
    m_grid.setReadOnly(row, 2, IsFixedDocType(CurrentSession(), l));
}

void DocTypesPage::show(const QList<DocTypeLine>& lines)
{
    // The old value is put back rather than false: Load calls this while busy and must stay so
    // afterwards.
    const bool was = m_busy;
    m_busy = true;
    m_grid.CancelEdit();
    m_grid.setRows(int(lines.size()) + 1);
    for (int r = 1; r <= lines.size(); ++r) setLine(r, lines.at(r - 1));
    m_busy = was;
}

bool DocTypesPage::Load()
{
    m_busy = true;
    m_grid.setCols(3);
    m_grid.setRows(1);
    const char* headings[] = {"单据编号", "单据类型", "单据名称"};
    const int widths[] = {0, 1800, 3000};
    for (int c = 0; c < 3; ++c) {
        m_grid.setTextMatrix(0, c, QString::fromUtf8(headings[c]));
        m_grid.setColwidth(c, widths[c]);
        m_grid.sheet().setColAlignment(c, 4);
    }
    m_grid.setColMaxLength(2, 20);
    show(LoadDocTypeLines(CurrentSession()));
    // Column 0 has width 0, so the code is hidden; the cursor starts on the name of the last line.
    m_grid.setCurrentCell(m_grid.Rows() - 1, 2);
    m_busy = false;
    // The cursor moves above were ignored while busy, so the buttons are set here by hand.
    onSelectionChanged();
    return true;
}

// Row 0 is the heading and is not visited, so the default for except leaves no line out.
int DocTypesPage::ownTypes(int except) const
{
    QList<DocTypeLine> lines;
    for (int r = 1; r < m_grid.Rows(); ++r)
        if (r != except) lines << line(r);
    return CountOwnDocTypes(lines);
}

void DocTypesPage::setValid(bool valid)
{
    if (pendingEditValid) *pendingEditValid = valid;
}

void DocTypesPage::removeLine(int row)
{
    QList<DocTypeLine> lines;
    for (int r = 1; r < m_grid.Rows(); ++r)
        if (r != row) lines << line(r);
    show(lines);
    const bool was = m_busy;
    m_busy = true;
    // The cursor goes to the line that moved up, or to the new last one: with five lines, removing
    // row 5 leaves Rows() at 5 and the cursor on row 4.
    if (m_grid.Rows() > 1) m_grid.setCurrentCell(qMin(row, m_grid.Rows() - 1), 2);
    m_busy = was;
}

void DocTypesPage::appendSpare()
{
    m_grid.setRows(m_grid.Rows() + 1);
    setLine(m_grid.Rows() - 1, {});
}

// The stored type goes first and the line after it, so a delete that throws leaves the line
// standing. A refusal is shown and changes nothing.
bool DocTypesPage::deleteStored(int row)
{
    const Session s = CurrentSession();
    const DocTypeLine l = line(row);
    const QString refusal = DocTypeDeleteRefusal(s, l.code);
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Exclamation);
        return false;
    }
    DeleteOwnDocType(s, l.code, l.name);
    removeLine(row);
    return true;
}

bool DocTypesPage::checkRow(int row, const QString& typed)
{
    const Session s = CurrentSession();
    const DocTypeLine l = line(row);
    // The trimmed name is both checked and stored, so a name of blanks counts as empty.
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        if (SysMsgBox(QStringLiteral("类别名称不能为空，删除此行吗"), kQuestion) != mb::IdYes) {
            setValid(false);
            return false;
        }
        // The edit is dropped before the line goes, so the empty text is not written into a line
        // that moved up. If the delete is refused, the line stays with its old name.
        m_grid.CancelEdit();
        if (l.code.trimmed().isEmpty()) removeLine(row);
        else deleteStored(row);
        setValid(true);
        return true;
    }
    if (const QString why = DocTypeNameRefusal(name); !why.isEmpty()) {
        SysMsgBox(why, mb::Information);
        setValid(false);
        return false;
    }
    if (DocTypeNameTaken(s, name, l.code)) {
        SysMsgBox(QStringLiteral("单据类型名称重复"), mb::Exclamation);
        setValid(false);
        return false;
    }
    // From here the page writes the cell itself; the editor must not commit the untrimmed text
    // over it.
    m_grid.CancelEdit();
    // The line itself is left out of the count, so one type of a full set can still be renamed.
    if (ownTypes(row) >= kMaxOwnDocTypes) {
        SysMsgBox(QStringLiteral("至多设置9种类型"), mb::Exclamation);
        m_grid.setTextMatrix(m_grid.Rows() - 1, 2, QString());
        setValid(true);
        return true;
    }
    if (l.code.trimmed().isEmpty()) {
        const QString code = AddOwnDocType(s, name);
        setLine(row, {code, OwnKindText(s), name});
        // A new spare line follows only when the last line was filled and its code is not the
        // side's letter with 9, the last code there is room for.
        if (code != s.letter() + QLatin1Char('9') && row == m_grid.Rows() - 1) appendSpare();
    } else {
        RenameOwnDocType(s, l.code, name);
        setLine(row, {l.code, l.kind, name});
    }
    setValid(true);
    return true;
}

void DocTypesPage::onValidateCell(const QString& text, bool& cancel, int row, int col)
{
    if (m_busy || col != 2 || fixed(row)) return;
    // checkRow moves lines and shows messages; the flag keeps events raised meanwhile from
    // starting a second check. Both the normal path and the catch reach the line that clears it.
    m_busy = true;
    try {
        cancel = !checkRow(row, text);
    } catch (const std::exception& e) {
        // Nothing of the change was written: the page shows what is stored.
        m_grid.CancelEdit();
        ShowException(QStringLiteral("保存设置"), e, mb::Critical);
        show(LoadDocTypeLines(CurrentSession()));
        // The stored list may be shorter than the grid was, so the cursor is brought back inside
        // it.
        if (m_grid.Row() >= m_grid.Rows()) m_grid.setCurrentCell(m_grid.Rows() - 1, 2);
        setValid(true);
    }
    m_busy = false;
    if (!cancel) onSelectionChanged();
}

void DocTypesPage::onSelectionChanged()
{
    if (m_busy) return;
    const int row = m_grid.Row();
    // A fixed line turns off delete alone and leaves add as it is; any other row turns on both.
    if (row >= 1 && row < m_grid.Rows() && fixed(row)) {
        if (setDelete) setDelete(false);
    } else if (setAddDelete) {
        setAddDelete(true);
    }
    if (refreshBar) refreshBar();
}

void DocTypesPage::onEditState(bool editing)
{
    if (m_busy) return;
    if (setAddDelete) setAddDelete(!editing);
    // Once no edit is open, none can be pending as invalid.
    if (!editing) setValid(true);
    if (refreshBar) refreshBar();
}

void DocTypesPage::Add()
{
    // An open edit is committed first, through onValidateCell; if it is refused, the user stays in
    // it.
    if (!m_grid.EndEdit()) return;
    if (ownTypes() >= kMaxOwnDocTypes) {
        SysMsgBox(QStringLiteral("至多设置9种类型"), mb::Exclamation);
        return;
    }
    if (setAddDelete) setAddDelete(false);
    const int row = m_grid.Row();
    // A spare line already at the end is used again, so repeated adds do not pile up empty lines.
    const bool spareAtEnd = m_grid.Rows() > 1 && line(m_grid.Rows() - 1).code.isEmpty();
    if (row >= 1 && row < m_grid.Rows() && !line(row).code.isEmpty() && !spareAtEnd) appendSpare();
    m_grid.setCurrentCell(m_grid.Rows() - 1, 2);
    m_grid.SetFocus();
    m_grid.StartEdit();
    if (refreshBar) refreshBar();
}

void DocTypesPage::Delete()
{
    if (!m_grid.EndEdit() || m_grid.Rows() <= 1) return;
    // The row is read only after EndEdit, whose check may have removed or added lines.
    const int row = m_grid.Row();
    if (row < 1 || row >= m_grid.Rows() || fixed(row)) return;
    const DocTypeLine l = line(row);
    if (l.code.trimmed().isEmpty()) {
        // A line without a code was never stored, so its text is cleared without a question.
        m_grid.setTextMatrix(row, 2, QString());
        return;
    }
    const Session s = CurrentSession();
    const QString refusal = DocTypeDeleteRefusal(s, l.code);
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Exclamation);
        return;
    }
    if (SysMsgBox(QStringLiteral("确定删除当前记录吗"), kQuestion) != mb::IdYes) return;
    try {
        DeleteOwnDocType(s, l.code, l.name);
        removeLine(row);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("保存设置"), e, mb::Critical);
        show(LoadDocTypeLines(s));
    }
    onSelectionChanged();
}

}  // namespace arap
