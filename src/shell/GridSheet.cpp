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

int GridSheet::colWidth(int col) const { return col >= 0 && col < m_colWidths.size() ? m_colWidths.at(col) : -1; }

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

void GridSheet::joinCells(int row, int firstCol, int lastCol)
{
    if (lastCol < firstCol) std::swap(firstCol, lastCol);
    m_joins.removeIf([&](const Join& j) { return j.row == row && j.last >= firstCol && j.first <= lastCol; });
    if (lastCol > firstCol) m_joins.append({row, firstCol, lastCol});
}

QPair<int, int> GridSheet::joinedRange(int row, int col) const
{
    for (const Join& j : m_joins)
        if (j.row == row && col >= j.first && col <= j.last) return {j.first, j.last};
    return {col, col};
}

void GridSheet::addItem(const QString& tabRow)
{
    const int r = rows();
    setRows(r + 1);
    const QStringList cells = tabRow.split(QLatin1Char('\t'));
    for (int c = 0; c < cells.size() && c < cols(); ++c) setText(r, c, cells.at(c));
}

void GridSheet::clearRows()
{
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
