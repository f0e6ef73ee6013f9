/*
 * Runs the page that gives an account to each pair of settlement style and currency, by hooking
 * itself into the window's page record and the grid's events. Load fills the grid from the stored
 * lines; after that validateCell checks an account as it is typed, and validateRow stores, removes
 * or holds a line when it is left. Column 0, hidden, carries the id of the stored record, and a
 * line without one is new. The window's pendingEditValid is shared state: it decides whether add
 * and delete come back when an edit ends.
 */
#include "settings/windows/SettleStyleAccountsPage.h"

#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/PubSvc.h"
#include "settings/SettleStyleAccounts.h"
#include "settings/windows/frmKmset.h"
#include "platform/ui/BigButtonBar.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/SuperGrid.h"

namespace arap {

namespace {

const QString kKey = QStringLiteral("jsfskm");
constexpr int kId = 0;
constexpr int kStyle = 1;
constexpr int kCurrency = 2;
constexpr int kAccount = 3;
// The account's name path, shown only.
constexpr int kName = 4;
constexpr int kCols = 5;

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// Gives an empty name for a blank code or a session without a database, so callers can set the
// name cell without testing first.
QString accountName(const Session& s, const QString& code)
{
    return code.trimmed().isEmpty() || !s.db ? QString() : GlAccounts(*s.db).fullName(code);
}

}  // namespace

SettleStyleAccountsPage::SettleStyleAccountsPage(frmKmset& window)
    : QObject(&window), m_window(window), m_grid(window.page(kKey)->grid->grid())
{
    frmKmset::Page* p = window.page(kKey);
    p->guard = [this] { return Guard(); };
    p->load = [this] { return Load(); };
    p->add = [this] { Add(); };
    p->del = [this] { Delete(); };
    // These four signals pass references the handler fills in (list, text, cancel, col), so it has
    // to run before the emitting call goes on; a queued call would answer too late.
    connect(&m_grid, &SuperGrid::listRequest, this, &SettleStyleAccountsPage::listRequest, Qt::DirectConnection);
    connect(&m_grid, &SuperGrid::referButton, this, &SettleStyleAccountsPage::referButton, Qt::DirectConnection);
    connect(&m_grid, &SuperGrid::validateCell, this, &SettleStyleAccountsPage::validateCell, Qt::DirectConnection);
    connect(&m_grid, &SuperGrid::validateRow, this, &SettleStyleAccountsPage::validateRow, Qt::DirectConnection);
    connect(&m_grid, &SuperGrid::editStateChanged, this, &SettleStyleAccountsPage::editStateChanged);
}

bool SettleStyleAccountsPage::Guard()
{
    if (HasSettleStyles(CurrentSession())) return true;
    SysMsgBox(QStringLiteral("请您先设置结算方式"), mb::Exclamation);
    return false;
}

bool SettleStyleAccountsPage::Load()
{
    const Session s = CurrentSession();
    const QList<SettleStyleAccountLine> lines = LoadSettleStyleAccounts(s);
    // An edit still open belongs to a line that is about to be overwritten, so it is dropped
    // before the cells change.
    m_grid.CancelEdit();
    m_grid.setRedraw(false);
    m_grid.setCols(kCols);
    // One row for the headings and one for the spare line: three stored lines give five rows, with
    // the lines in rows 1 to 3 and the spare in row 4.
    m_grid.setRows(int(lines.size()) + 2);
    const QStringList heads{QStringLiteral("自动编号"), QStringLiteral("  结算方式  "), QStringLiteral("  币    种  "),
                            QStringLiteral("  科    目  "), QStringLiteral("  科目名称  ")};
    // The width 0 hides the id column, which the code still reads and writes.
    const int widths[] = {0, 2400, 1800, 2400, 3200};
    for (int c = 0; c < kCols; ++c) {
        m_grid.setTextMatrix(0, c, heads.at(c));
        m_grid.setColwidth(c, widths[c]);
    }
    m_grid.setColKind(kStyle, SuperGrid::ColKind::List);
    m_grid.setColKind(kCurrency, SuperGrid::ColKind::List);
    m_grid.setColKind(kAccount, SuperGrid::ColKind::Reference);
    m_grid.setColKind(kName, SuperGrid::ColKind::Shown);
    m_grid.setColMaxLength(kStyle, 12);
    m_grid.setColMaxLength(kCurrency, 15);
    m_grid.setColMaxLength(kAccount, 15);
    for (int r = 0; r < lines.size(); ++r) {
        const SettleStyleAccountLine& l = lines.at(r);
        m_grid.setTextMatrix(r + 1, kId, QString::number(l.id));
        m_grid.setTextMatrix(r + 1, kStyle, l.style);
        m_grid.setTextMatrix(r + 1, kCurrency, l.currency);
        m_grid.setTextMatrix(r + 1, kAccount, l.account);
        m_grid.setTextMatrix(r + 1, kName, accountName(s, l.account));
    }
    // The spare line (the grid may have held more before).
    for (int c = 0; c < kCols; ++c) m_grid.setTextMatrix(int(lines.size()) + 1, c, QString());
    m_grid.setRedraw(true);
    // The lines just read are not being left.
    m_loading = true;
    m_grid.setCurrentCell(1, kStyle);
    m_loading = false;
    setCommands(true);
    return true;
}

void SettleStyleAccountsPage::setCommands(bool on)
{
    m_window.setAddDelete(on);
    m_window.CTBCtrl1->Redraw();
}

void SettleStyleAccountsPage::listRequest(int row, int col, QStringList& list)
{
    // Opening a list on the last row starts a new entry there, so another row is added below to
    // serve as the spare line.
    if (row == m_grid.Rows() - 1) m_grid.setRows(m_grid.Rows() + 1);
    // Cleared first, so that the early returns below offer an empty list and not what the caller
    // passed in.
    list.clear();
    const Session s = CurrentSession();
    if (col == kStyle) {
        const QStringList names = LeafSettleStyleNames(s);
        if (names.isEmpty()) {
            SysMsgBox(QStringLiteral("请先输入结算方式表"), mb::Exclamation);
            return;
        }
        list = names;
    } else if (col == kCurrency) {
        if (!HasCurrencyTable(s)) {
            SysMsgBox(QStringLiteral("请先输入币种表"), mb::Information);
            return;
        }
        // The local currency first, then the foreign ones in use.
        if (globals().gPubSvc) list = globals().gPubSvc->CurrencyNames();
        // Without the service the list is the local currency alone; when the service already names
        // it, it is not added twice.
        if (!list.contains(s.localCurrency)) list.prepend(s.localCurrency);
    }
}

void SettleStyleAccountsPage::referButton(QString& text, int row, int col)
{
    Q_UNUSED(col);
    Refer(3, text);
    m_grid.setEditText(text);
    // When the edit cannot be ended the cursor stays on the account; the steps below are meant for
    // an accepted one.
    if (!m_grid.EndEdit()) return;
    // On to what the line still lacks, or commit it.
    if (blank(m_grid.TextMatrix(row, kStyle))) {
        // Two steps left lead from the account (column 3) to the style (column 1); the branch
        // below needs one step to reach the currency (column 2).
        m_grid.keyAction(Qt::Key_Left);
        m_grid.keyAction(Qt::Key_Left);
    } else if (blank(m_grid.TextMatrix(row, kCurrency))) {
        m_grid.keyAction(Qt::Key_Left);
    } else if (!blank(m_grid.TextMatrix(row, kAccount))) {
        m_grid.keyAction(Qt::Key_Return);
    }
}

void SettleStyleAccountsPage::validateCell(const QString& text, bool& cancel, int row, int col)
{
    // Style and currency are not checked cell by cell; validateRow checks them together with the
    // account when the line is left.
    if (col != kAccount) return;
    const Session s = CurrentSession();
    const QString refusal = CheckSettleStyleAccount(s, text);
    if (refusal.isEmpty()) {
        // The chart's own code names it; a text the chart reads otherwise
        // is named once the line is stored by its code.
        m_grid.setTextMatrix(row, kName, accountName(s, text));
        m_window.pendingEditValid = true;
        return;
    }
    SysMsgBox(refusal, mb::Exclamation);
    cancel = true;
    m_grid.SetFocus();
    // While this is false, editStateChanged does not switch add and delete back on, even when the
    // edit ends.
    m_window.pendingEditValid = false;
}

void SettleStyleAccountsPage::validateRow(bool& cancel, int row, int& col)
{
    // Load moves the current cell itself and sets m_loading for that moment; row 0 holds the
    // headings and is never a line to store.
    if (m_loading || row < 1 || row >= m_grid.Rows()) return;
    const auto cell = [this, row](int c) { return m_grid.TextMatrix(row, c).trimmed(); };
    // An empty id cell converts to 0, which stands for a line not stored yet throughout this
    // method.
    const qint64 id = cell(kId).toLongLong();
    // An untouched new line is no line to check.
    if (id == 0 && cell(kStyle).isEmpty() && cell(kCurrency).isEmpty() && cell(kAccount).isEmpty()) return;

    if (cell(kStyle).isEmpty() || cell(kCurrency).isEmpty() || cell(kAccount).isEmpty()) {
        const QString question = cell(kStyle).isEmpty()      ? QStringLiteral("结算方式不能为空，删除当前行吗")
                                 : cell(kCurrency).isEmpty() ? QStringLiteral("币种不能为空，删除当前行吗")
                                                             : QStringLiteral("科目不能为空，删除当前行吗");
        if (SysMsgBox(question, mb::YesNo | mb::Question) != mb::IdYes) {
            // Sends the cursor to the first gap from the left, matching the question just asked:
            // with the style given and the currency empty, col becomes 2.
            col = cell(kStyle).isEmpty() ? kStyle : cell(kCurrency).isEmpty() ? kCurrency : kAccount;
            cancel = true;
            m_window.pendingEditValid = false;
            return;
        }
        m_window.pendingEditValid = true;
        if (id != 0) {
            try {
                if (DeleteSettleStyleAccount(CurrentSession(), id) == 0) {
                    SysMsgBox(QStringLiteral("数据库中无此记录"), mb::Exclamation);
                    return;
                }
            } catch (const std::exception& e) {
                ShowException(QStringLiteral("保存设置"), e, mb::Critical);
                cancel = true;
                return;
            }
        }
        // The grid stands on the line that took the removed one's place.
        removeLine(row);
        cancel = true;
        return;
    }

    const Session s = CurrentSession();
    QString code;
    // The check also hands back the account's code for the typed text; that code, not the text, is
    // stored and then shown in the cell.
    const QString refusal = CheckSettleStyleLine(s, id, cell(kStyle), cell(kCurrency), cell(kAccount), code);
    if (!refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Exclamation);
        // The duplicate is recognised by the exact wording of the refusal, so this text and the
        // one CheckSettleStyleLine returns must be changed together. For other refusals col stays
        // as the grid passed it.
        if (refusal == QStringLiteral("结算方式+币种重复")) col = kStyle;
        cancel = true;
        m_window.pendingEditValid = false;
        return;
    }
    try {
        const qint64 storedId = StoreSettleStyleAccount(s, id, cell(kStyle), cell(kCurrency), code);
        // Keeping the returned id in the hidden column makes a later check of this line, and
        // Delete, address the stored record instead of taking the line for a new one.
        if (storedId == 0) SysMsgBox(QStringLiteral("数据库中无相关记录"), mb::Exclamation);
        else m_grid.setTextMatrix(row, kId, QString::number(storedId));
        m_grid.setTextMatrix(row, kAccount, code);
        m_grid.setTextMatrix(row, kName, accountName(s, code));
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("保存设置"), e, mb::Critical);
        // A failed new line is held so the typing is not lost. A line that already has a record is
        // filled from it again and may be left, since cancel stays unset.
        if (id == 0) {
            // Nothing is stored: the line stays as typed, to be corrected.
            cancel = true;
            m_window.pendingEditValid = false;
            return;
        }
        // The line shows what is stored.
        Guarded(QStringLiteral("读取结算方式科目"), [&] {
            for (const SettleStyleAccountLine& l : LoadSettleStyleAccounts(s))
                if (l.id == id) {
                    m_grid.setTextMatrix(row, kStyle, l.style);
                    m_grid.setTextMatrix(row, kCurrency, l.currency);
                    m_grid.setTextMatrix(row, kAccount, l.account);
                    m_grid.setTextMatrix(row, kName, accountName(s, l.account));
                }
        });
    }
    // If the line just stored was the last row, there is no spare line any more.
    keepSpareLine();
    m_window.pendingEditValid = true;
    setCommands(true);
}

// Add and delete are off during an edit. They return only if the last check passed; after a
// refusal the bar is merely redrawn and they stay off.
void SettleStyleAccountsPage::editStateChanged(bool editing)
{
    if (editing) setCommands(false);
    else if (m_window.pendingEditValid) setCommands(true);
    else m_window.CTBCtrl1->Redraw();
}

// Copies every following line one row up and drops the last row. With rows 0 to 4 and row 2
// removed, 3 goes to 2 and 4 to 3, leaving rows 0 to 3. The hidden id is copied too, so each line
// keeps its own record.
void SettleStyleAccountsPage::removeLine(int row)
{
    for (int r = row; r + 1 < m_grid.Rows(); ++r)
        for (int c = 0; c < m_grid.Cols(); ++c) m_grid.setTextMatrix(r, c, m_grid.TextMatrix(r + 1, c));
    m_grid.setRows(m_grid.Rows() - 1);
    keepSpareLine();
}

// Adds a row unless the last one is blank in all columns, the hidden id and the name included. The
// heading row does not count as a spare line, so a grid with nothing but headings gets one.
void SettleStyleAccountsPage::keepSpareLine()
{
    const int last = m_grid.Rows() - 1;
    bool empty = last >= 1;
    for (int c = 0; c < m_grid.Cols() && empty; ++c) empty = blank(m_grid.TextMatrix(last, c));
    if (!empty) m_grid.setRows(m_grid.Rows() + 1);
}

void SettleStyleAccountsPage::Add()
{
    // Relies on the last row being the spare line, which Load and keepSpareLine see to.
    m_grid.setCurrentCell(m_grid.Rows() - 1, kStyle);
    m_grid.SetFocus();
    m_grid.StartEdit();
}

void SettleStyleAccountsPage::Delete()
{
    if (m_grid.Rows() <= 1) return;
    const int row = m_grid.Row();
    // The last row is the spare line for new entries and has to stay.
    if (row == m_grid.Rows() - 1) {
        SysMsgBox(QStringLiteral("此行不能删除"), mb::Exclamation);
        return;
    }
    if (SysMsgBox(QStringLiteral("确定删除当前记录吗"), mb::YesNo | mb::Question) != mb::IdYes) return;
    // The edit is dropped before the lines move up, or it would stand over a different line
    // afterwards.
    m_grid.CancelEdit();
    const qint64 id = m_grid.TextMatrix(row, kId).trimmed().toLongLong();
    // A line never stored has nothing to delete: it only leaves the grid.
    if (id != 0) {
        try {
            DeleteSettleStyleAccount(CurrentSession(), id);
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("保存设置"), e, mb::Critical);
            // The record could not be deleted, so its line stays in the grid.
            return;
        }
    }
    removeLine(row);
    // A refusal still pending went away with the line, so it must no longer hold back add and
    // delete.
    m_window.pendingEditValid = true;
}

}  // namespace arap
