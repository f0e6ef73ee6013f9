/*
 * Carries the grid work shared by pages that keep accounts per item; a derived page supplies mode,
 * columns, reading, checking and storing. Load lays out the page's own columns, then adds one name
 * column per account column at the end and orders it beside its account. A typed account passes
 * validateCell, which checks it and shows its name, and cellCommitted then stores the whole line.
 * The page columns run from 0 to m_pageCols - 1, so store and stored can count them without regard
 * to the names.
 */
#include "settings/windows/ItemAccountGrid.h"

#include "platform/gl/accounts/GlAccounts.h"
#include "settings/windows/frmKmset.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/SuperGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>

namespace arap {

// Two blanks on either side keep the heading off the cell's edges; an empty heading stays empty.
QString GridHeader(const QString& text) { return text.isEmpty() ? text : QStringLiteral("  ") + text + QStringLiteral("  "); }

namespace {

// Twips.
constexpr int kNameWidth = 1800;
// The upper bound that fitName keeps to.
constexpr int kNameWidthMost = 4500;

// A blank code or a session without a database gives an empty name and no query.
QString accountName(const Session& s, const QString& code)
{
    return code.trimmed().isEmpty() || !s.db ? QString() : GlAccounts(*s.db).fullName(code);
}

}  // namespace

// Without globals the answer is false, so captions fall back to the receivables side.
bool ItemAccountGrid::payables() { return hasGlobals() && globals().sysId == QLatin1String("AP"); }

// The window's page under this key and its grid must exist already, since the reference to the
// grid is taken here.
ItemAccountGrid::ItemAccountGrid(frmKmset& window, const QString& key)
    : QObject(&window), m_window(window), m_grid(window.page(key)->grid->grid())
{
    window.page(key)->load = [this] { return Load(); };
    connect(&m_grid, &SuperGrid::currentCellChanged, this, [this](int, int col) { currentCellChanged(col); });
    // validateCell and referButton answer through references (cancel, text), so they must run
    // before the signal returns.
    connect(&m_grid, &SuperGrid::validateCell, this, &ItemAccountGrid::validateCell, Qt::DirectConnection);
    connect(&m_grid, &SuperGrid::cellCommitted, this, &ItemAccountGrid::cellCommitted);
    connect(&m_grid, &SuperGrid::referButton, this, &ItemAccountGrid::referButton, Qt::DirectConnection);
}

bool ItemAccountGrid::Load()
{
    const int m = mode();
    const ItemAccountPage page = read(CurrentSession(), m);
    // A refusal ends the load before the grid is touched, so it keeps what it showed.
    if (!page.refusal.isEmpty()) {
        SysMsgBox(page.refusal, page.flags);
        return false;
    }
    const QStringList heads = headers(m);
    const QList<int> w = widths();
    const QList<int> accounts = accountColumns();
    // nameColumn counts from this, so it must be set before the loop. With six headings and
    // accounts in 2 and 4, the names are columns 6 and 7 and the shown order is 0, 1, 2, 6, 3, 4,
    // 7, 5.
    m_pageCols = int(heads.size());
    m_grid.CancelEdit();
    m_grid.setRedraw(false);
    m_grid.setCols(m_pageCols + int(accounts.size()));
    m_grid.setRows(1 + int(page.lines.size()));
    QList<int> order;
    for (int c = 0; c < heads.size(); ++c) {
        m_grid.setTextMatrix(0, c, GridHeader(heads.at(c)));
        m_grid.setColwidth(c, w.value(c, 1500));
        m_grid.setColKind(c, accounts.contains(c) ? SuperGrid::ColKind::Reference : SuperGrid::ColKind::Plain);
        order << c;
        if (const int n = nameColumn(c); n >= 0) {
            m_grid.setTextMatrix(0, n, GridHeader(QStringLiteral("科目名称")));
            // A hidden account column hides its name too.
            m_grid.setColwidth(n, w.value(c, 1500) == 0 ? 0 : kNameWidth);
            m_grid.setColKind(n, SuperGrid::ColKind::Shown);
            order << n;
        }
    }
    m_grid.setColOrder(order);
    // Most items share a few accounts: each name is read once.
    const Session s = CurrentSession();
    QHash<QString, QString> names;
    const auto nameOf = [&](const QString& code) {
        const auto it = names.constFind(code);
        return it != names.cend() ? *it : *names.insert(code, accountName(s, code));
    };
    for (int r = 0; r < page.lines.size(); ++r) {
        const ItemAccountLine& line = page.lines.at(r);
        m_grid.setTextMatrix(r + 1, 0, line.code);
        m_grid.setTextMatrix(r + 1, 1, line.name);
        // Cells start at column 2, after code and name; cells beyond the headings are dropped.
        for (int c = 0; c < line.cells.size() && c + 2 < heads.size(); ++c) m_grid.setTextMatrix(r + 1, c + 2, line.cells.at(c));
        for (int c : accounts) m_grid.setTextMatrix(r + 1, nameColumn(c), nameOf(m_grid.TextMatrix(r + 1, c).trimmed()));
    }
    // Each name column as wide as the longest name it shows (within bounds).
    for (int c : accounts) {
        const int n = nameColumn(c);
        if (m_grid.colwidth(n) == 0) continue;
        m_grid.setColwidth(n, kNameWidth);
        // Row 0 is measured too, so the heading also fits.
        for (int r = 0; r < m_grid.Rows(); ++r) fitName(n, m_grid.TextMatrix(r, n));
    }
    m_grid.setRedraw(true);
    m_grid.setCurrentCell(1, 0);
    // Called by hand, so the read-only state is right even if the cursor was already on this cell.
    currentCellChanged(m_grid.Col());
    return true;
}

int ItemAccountGrid::nameColumn(int col) const
{
    const qsizetype at = accountColumns().indexOf(col);
    // Name columns follow the page's columns in the order of accountColumns(); any other column
    // gives -1.
    return at < 0 ? -1 : m_pageCols + int(at);
}

void ItemAccountGrid::fitName(int col, const QString& name)
{
    const int width = m_grid.colwidth(col);
    if (width == 0) return;
    // Pixels become twips at 15 each, with 16 pixels to spare: a name 150 wide needs 2490, one 400
    // wide would need 6240 and is held to 4500. The column only grows, and a hidden one stays
    // hidden.
    const int needs = qMin((QFontMetrics(QApplication::font()).horizontalAdvance(name) + 16) * 15, kNameWidthMost);
    if (needs > width) m_grid.setColwidth(col, needs);
}

void ItemAccountGrid::showName(int row, int col, const QString& code)
{
    const int n = nameColumn(col);
    if (n < 0) return;
    const QString name = accountName(CurrentSession(), code);
    m_grid.setTextMatrix(row, n, name);
    fitName(n, name);
}

// The read-only state belongs to the current cell, so it is set anew at each move: only account
// columns can be typed in.
void ItemAccountGrid::currentCellChanged(int col) { m_grid.setCellReadOnly(!accountColumns().contains(col)); }

void ItemAccountGrid::validateCell(const QString& text, bool& cancel, int row, int col)
{
    if (!accountColumns().contains(col)) return;
    const ItemAccountCheck c = check(CurrentSession(), text);
    if (!c.refusal.isEmpty()) {
        SysMsgBox(c.refusal, mb::Exclamation);
        cancel = true;
        m_grid.SetFocus();
        // The window's flag marks the open edit as refused until an accepted text sets it again.
        m_window.pendingEditValid = false;
        return;
    }
    // Runs before the commit, so whatever the page adds beside the account is in the line when
    // store reads it.
    accepted(row, col, c);
    showName(row, col, c.code);
    m_window.pendingEditValid = true;
    // An account typed by its name is kept by its code.
    if (!c.code.isEmpty() && c.code != text.trimmed()) m_grid.setEditText(c.code);
}

void ItemAccountGrid::cellCommitted(int row, int col)
{
    if (!accountColumns().contains(col)) return;
    const Session s = CurrentSession();
    try {
        // store takes its values from the grid, so it can run only once the new text stands in the
        // cell.
        store(s, row);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("保存设置"), e, mb::Critical);
        // The line shows what is stored, not what failed to be.
        Guarded(QStringLiteral("读取") + m_window.title(), [&] {
            const QStringList now = stored(s, row);
            for (int c = 0; c < now.size(); ++c) m_grid.setTextMatrix(row, c + 2, now.at(c));
            // validateCell already showed the new account's name, so the names are read again for
            // the restored codes.
            for (int c : accountColumns()) showName(row, c, m_grid.TextMatrix(row, c));
        });
    }
}

void ItemAccountGrid::referButton(QString& text, int row, int col)
{
    Q_UNUSED(row);
    Q_UNUSED(col);
    Refer(3, text);
    // The chosen account is taken at once: committed, and the next cell on.
    m_grid.setEditText(text);
    // Return sends the chosen account through the same check and store as a typed one.
    m_grid.keyAction(Qt::Key_Return);
}

}  // namespace arap
