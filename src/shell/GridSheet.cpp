/*
 * Adds layout to the text grid: sizes, alignment codes, hidden columns and joined cells, each in a
 * list of its own beside the texts. The size and alignment lists grow only when a value is set,
 * and reading past their end gives the default, so they need not match the grid's dimensions.
 * Joins are stored as inclusive row and column ranges that never overlap, and joinedCell() is the
 * lookup that joinedRange() and headText() build on. Layout setters send no model signals.
 */
#include "shell/GridSheet.h"


namespace arap {

GridSheet::GridSheet(QObject* parent) : GridModel(parent) {}

bool GridSheet::isZorvGrid() const { return m_typeName.toLower().startsWith(QLatin1String("zorvgrid")); }

QVariant GridSheet::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(displayAlignment(index.column()) | Qt::AlignVCenter);
    return GridModel::data(index, role);
}

// Hiding by the view and the set width are kept apart, so showing the column again brings its old
// width back.
int GridSheet::colWidth(int col) const { return isColShown(col) ? setWidth(col) : 0; }

void GridSheet::setColShown(int col, bool shown)
{
    if (shown) m_colsHidden.removeAll(col);
    else if (!m_colsHidden.contains(col)) m_colsHidden.append(col);
}

void GridSheet::setColWidth(int col, int twips)
{
    if (col < 0) return;
    while (m_colWidths.size() <= col) m_colWidths.append(-1);
    m_colWidths[col] = twips;
}

int GridSheet::colAlignment(int col) const { return col >= 0 && col < m_colAligns.size() ? m_colAligns.at(col) : 0; }

void GridSheet::setColAlignment(int col, int code)
{
    if (col < 0) return;
    while (m_colAligns.size() <= col) m_colAligns.append(0);
    m_colAligns[col] = code;
}

int GridSheet::rowHeight(int row) const { return row >= 0 && row < m_rowHeights.size() ? m_rowHeights.at(row) : -1; }

void GridSheet::setRowHeight(int row, int twips)
{
    if (row < 0) return;
    while (m_rowHeights.size() <= row) m_rowHeights.append(-1);
    m_rowHeights[row] = twips;
}

void GridSheet::setFont(const QString& name, double size, bool bold)
{
    m_fontName = name;
    m_fontSize = size;
    m_fontBold = bold;
}

void GridSheet::joinCells(int row, int firstCol, int lastCol) { joinCells(row, firstCol, row, lastCol, true); }

// The corners may come in any order. Every join that touches the range is removed first, even one
// only partly inside it, so a cell belongs to one join at most. A range of a single cell is not
// stored.
void GridSheet::joinCells(int row1, int col1, int row2, int col2, bool join)
{
    if (row2 < row1) std::swap(row1, row2);
    if (col2 < col1) std::swap(col1, col2);
    m_joins.removeIf([&](const Join& j) {
        return j.lastRow >= row1 && j.row <= row2 && j.last >= col1 && j.first <= col2;
    });
    // The values follow the member order of Join: row, first, last, lastRow.
    if (join && (row2 > row1 || col2 > col1)) m_joins.append({row1, col1, col2, row2});
}

QPair<int, int> GridSheet::joinedRange(int row, int col) const
{
    const QRect cell = joinedCell(row, col);
    return {cell.left(), cell.right()};
}

QRect GridSheet::joinedCell(int row, int col) const
{
    for (const Join& j : m_joins)
        if (row >= j.row && row <= j.lastRow && col >= j.first && col <= j.last)
            return QRect(QPoint(j.first, j.row), QPoint(j.last, j.lastRow));
    return QRect(col, row, 1, 1);
}

QString GridSheet::headText(int row, int col) const
{
    const QString own = text(row, col);
    if (!own.isEmpty()) return own;
    const QRect cell = joinedCell(row, col);
    return cell.size() != QSize(1, 1) ? text(cell.top(), cell.left()) : own;
}

void GridSheet::keepJoinsAbove(int n)
{
    // A join that starts above row n but reaches it is dropped whole, not shortened.
    m_joins.removeIf([n](const Join& j) { return j.lastRow >= n; });
}

void GridSheet::addItem(const QString& tabRow)
{
    const int r = rows();
    setRows(r + 1);
    const QStringList cells = tabRow.split(QLatin1Char('\t'));
    // Surplus cells are ignored, and columns without a cell keep the empty text of the new row.
    for (int c = 0; c < cells.size() && c < cols(); ++c) setText(r, c, cells.at(c));
}

void GridSheet::clearRows()
{
    // Row heights and joins are stored by row number, so they are cleared with the rows; otherwise
    // rows added later would inherit them.
    setRows(0);
    m_rowHeights.clear();
    m_joins.clear();
}

Qt::Alignment GridSheet::displayAlignment(int col) const
{
    const QString w = AlignmentWord(m_typeName, colAlignment(col));
    if (w == QStringLiteral("左")) return Qt::AlignLeft;
    if (w == QStringLiteral("右")) return Qt::AlignRight;
    return Qt::AlignHCenter;
}

QString AlignmentWord(const QString& gridType, int code)
{
    // The same code differs by kind: 1 means right for type names starting with "zorvgrid" in any
    // case, but left for the others.
    if (gridType.toLower().startsWith(QLatin1String("zorvgrid"))) {
        if (code == 0) return QStringLiteral("左");
        if (code == 1) return QStringLiteral("右");
        return QStringLiteral("中");
    }
    if (code == 1) return QStringLiteral("左");
    if (code == 7) return QStringLiteral("右");
    return QStringLiteral("中");
}

}  // namespace arap
