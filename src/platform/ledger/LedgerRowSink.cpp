/*
 * Keeps a ledger's rows and header layout in memory, so that what an engine wrote can be read back
 * without a grid. reset lays out blank rows, addRow appends below them, and setCellText changes
 * rows that already exist. Rows may differ in length; reading outside them gives an empty text.
 */
#include "platform/ledger/LedgerRowSink.h"

namespace arap {

void LedgerRows::reset(int rows, int fixedRows, int fixedCols)
{
    // Only the rows and fixed counts start afresh; column layout, joins, fonts and current row
    // survive a reset.
    m_rows.clear();
    for (int r = 0; r < rows; ++r) m_rows.append(Row{});
    m_fixedRows = fixedRows;
    m_fixedCols = fixedCols;
}

void LedgerRows::addRow(const QString& cells, std::optional<std::uint32_t> backColour)
{
    m_rows.append(Row{cells.split(QLatin1Char('\t')), backColour});
}

QString LedgerRows::cellText(int row, int col) const
{
    if (row < 0 || row >= m_rows.size()) return QString();
    const QStringList& cells = m_rows.at(row).cells;
    return col >= 0 && col < cells.size() ? cells.at(col) : QString();
}

void LedgerRows::setCellText(int row, int col, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || col < 0) return;
    // Short rows are padded with empty cells: writing column 3 of a one-cell row leaves four
    // cells. Rows are not added.
    QStringList& cells = m_rows[row].cells;
    while (cells.size() <= col) cells.append(QString());
    cells[col] = text;
}

void LedgerRows::joinHeaderCells(int row1, int col1, int row2, int col2, bool join)
{
    const QString key = QStringLiteral("%1,%2,%3,%4").arg(row1).arg(col1).arg(row2).arg(col2);
    if (join) {
        if (!m_joins.contains(key)) m_joins << key;
        return;
    }
    // A split drops every join inside the block.
    m_joins.removeIf([&](const QString& j) {
        // The key's parts are row1, col1, row2, col2. Splitting 0,0 to 1,5 drops "0,2,0,3" but
        // keeps "0,4,0,6", which reaches past column 5.
        const QStringList p = j.split(QLatin1Char(','));
        return p.at(0).toInt() >= row1 && p.at(2).toInt() <= row2 && p.at(1).toInt() >= col1 && p.at(3).toInt() <= col2;
    });
}

void LedgerRows::setGridFonts(const QString& headName, double headSize, const QString& rowName, double rowSize,
                              int rowHeightTwips)
{
    m_headFont = QStringLiteral("%1 %2").arg(headName).arg(headSize);
    m_rowFont = QStringLiteral("%1 %2 %3").arg(rowName).arg(rowSize).arg(rowHeightTwips);
}

QStringList LedgerRows::bodyTexts() const
{
    QStringList out;
    for (int r = m_fixedRows; r < m_rows.size(); ++r) out << m_rows.at(r).cells.join(QLatin1Char('\t'));
    return out;
}

}  // namespace arap
