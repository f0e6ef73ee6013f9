#include "settings/windows/ItemAccountGrid.h"

#include "settings/windows/frmKmset.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Refer.h"
#include "shell/windows/SuperGrid.h"

namespace arap {

QString GridHeader(const QString& text) { return text.isEmpty() ? text : QStringLiteral("  ") + text + QStringLiteral("  "); }

bool ItemAccountGrid::payables() { return hasGlobals() && globals().sysId == QLatin1String("AP"); }

ItemAccountGrid::ItemAccountGrid(frmKmset& window, const QString& key)
    : QObject(&window), m_window(window), m_grid(window.page(key)->grid->grid())
{
    window.page(key)->load = [this] { return Load(); };
    connect(&m_grid, &SuperGrid::currentCellChanged, this, [this](int, int col) { currentCellChanged(col); });
    connect(&m_grid, &SuperGrid::validateCell, this, &ItemAccountGrid::validateCell, Qt::DirectConnection);
    connect(&m_grid, &SuperGrid::cellCommitted, this, &ItemAccountGrid::cellCommitted);
    connect(&m_grid, &SuperGrid::referButton, this, &ItemAccountGrid::referButton, Qt::DirectConnection);
}

bool ItemAccountGrid::Load()
{
    const int m = mode();
    const ItemAccountPage page = read(CurrentSession(), m);
    if (!page.refusal.isEmpty()) {
        SysMsgBox(page.refusal, page.flags);
        return false;
    }
    const QStringList heads = headers(m);
    const QList<int> w = widths();
    m_grid.CancelEdit();
    m_grid.setRedraw(false);
    m_grid.setCols(int(heads.size()));
    m_grid.setRows(1 + int(page.lines.size()));
    for (int c = 0; c < heads.size(); ++c) {
        m_grid.setTextMatrix(0, c, GridHeader(heads.at(c)));
        m_grid.setColwidth(c, w.value(c, 1500));
        m_grid.setColKind(c, accountColumns().contains(c) ? SuperGrid::ColKind::Reference : SuperGrid::ColKind::Plain);
    }
    for (int r = 0; r < page.lines.size(); ++r) {
        const ItemAccountLine& line = page.lines.at(r);
        m_grid.setTextMatrix(r + 1, 0, line.code);
        m_grid.setTextMatrix(r + 1, 1, line.name);
        for (int c = 0; c < line.cells.size() && c + 2 < heads.size(); ++c) m_grid.setTextMatrix(r + 1, c + 2, line.cells.at(c));
    }
    m_grid.setRedraw(true);
    m_grid.setCurrentCell(1, 0);
    currentCellChanged(m_grid.Col());
    return true;
}

void ItemAccountGrid::currentCellChanged(int col) { m_grid.setCellReadOnly(!accountColumns().contains(col)); }

void ItemAccountGrid::validateCell(const QString& text, bool& cancel, int row, int col)
{
    if (!accountColumns().contains(col)) return;
    const ItemAccountCheck c = check(CurrentSession(), text);
    if (!c.refusal.isEmpty()) {
        SysMsgBox(c.refusal, mb::Exclamation);
        cancel = true;
        m_grid.SetFocus();
        m_window.pendingEditValid = false;
        return;
    }
    accepted(row, col, c);
    m_window.pendingEditValid = true;
    // An account typed by its name is kept by its code.
    if (!c.code.isEmpty() && c.code != text.trimmed()) m_grid.setEditText(c.code);
}

void ItemAccountGrid::cellCommitted(int row, int col)
{
    if (!accountColumns().contains(col)) return;
    const Session s = CurrentSession();
    try {
        store(s, row);
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("保存设置"), e, mb::Critical);
        // The line shows what is stored, not what failed to be.
        Guarded(QStringLiteral("读取") + m_window.title(), [&] {
            const QStringList now = stored(s, row);
            for (int c = 0; c < now.size(); ++c) m_grid.setTextMatrix(row, c + 2, now.at(c));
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
    m_grid.keyAction(Qt::Key_Return);
}

}  // namespace arap
