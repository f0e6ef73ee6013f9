/*
 * Keeps the rows of a ledger in memory as lists of cell texts, split at tabs when a row is added
 * and joined again when the body is read back.
 */
#include "ledgers/LedgerRowSink.h"

namespace arap {

void LedgerRows::reset(int rows, int fixedRows, int fixedCols)
{
    m_rows.clear();
    // The new rows have no cells yet; cellText answers an empty text for them.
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

QStringList LedgerRows::bodyTexts() const
{
    QStringList out;
    // Starts below the fixed rows, so headings are left out.
    for (int r = m_fixedRows; r < m_rows.size(); ++r) out << m_rows.at(r).cells.join(QLatin1Char('\t'));
    return out;
}

}  // namespace arap
