/*
 * Keeps the full record set and, beside it, a list of the record numbers now shown. A change of
 * the search text or the class prefix rebuilds that list through refilter, which asks matches
 * about each record. The view's row numbers are positions in the list, so reading a cell or
 * collecting rows goes through it to reach the record.
 */
#include "platform/refer/ReferModel.h"

namespace arap {

ReferModel::ReferModel(QObject* parent) : QAbstractTableModel(parent) {}

// Searched columns the record set lacks are skipped. If none remains, a search text that is not
// blank hides every row.
void ReferModel::reset(const QList<ReferColumn>& columns, const QStringList& searchColumns, RecordSet rows)
{
    beginResetModel();
    m_columns = columns;
    m_rows = std::move(rows);
    m_searchIndexes.clear();
    for (const QString& c : searchColumns) {
        const int i = m_rows.fieldIndex(c);
        if (i >= 0) m_searchIndexes << i;
    }
    m_search.clear();
    m_prefixIndex = -1;
    m_prefix.clear();
    m_visible.clear();
    for (int r = 0; r < m_rows.recordCount(); ++r) m_visible << r;
    endResetModel();
}

void ReferModel::setSearchText(const QString& text)
{
    if (text == m_search) return;
    m_search = text;
    refilter();
}

// A column the record set does not have also lifts the narrowing, since its index is negative.
void ReferModel::setPrefixFilter(const QString& column, const QString& prefix)
{
    m_prefixIndex = column.isEmpty() || prefix.isEmpty() ? -1 : m_rows.fieldIndex(column);
    m_prefix = m_prefixIndex >= 0 ? prefix : QString();
    refilter();
}

// Both narrowings must hold. The prefix is compared with case: "01" keeps "01" and "0102" but not
// "02" or "101". The search text is trimmed first, so blanks alone hide nothing.
bool ReferModel::matches(int sourceRow) const
{
    if (m_prefixIndex >= 0 && !m_rows.at(sourceRow, m_prefixIndex).toString().startsWith(m_prefix))
        return false;
    const QString needle = m_search.trimmed();
    if (needle.isEmpty()) return true;
    for (int i : m_searchIndexes)
        if (m_rows.at(sourceRow, i).toString().contains(needle, Qt::CaseInsensitive)) return true;
    return false;
}

void ReferModel::refilter()
{
    beginResetModel();
    m_visible.clear();
    for (int r = 0; r < m_rows.recordCount(); ++r)
        if (matches(r)) m_visible << r;
    endResetModel();
}

int ReferModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_visible.size()); }

int ReferModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

// The column is looked up by name because the record set may hold its fields in another order than
// the columns shown.
QVariant ReferModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size() || index.column() >= m_columns.size()) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const int i = m_rows.fieldIndex(m_columns.at(index.column()).name);
    if (i < 0) return {};
    return m_rows.at(m_visible.at(index.row()), i).toString();
}

QVariant ReferModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size()) return {};
        return m_columns.at(section).caption;
    }
    return section + 1;
}

Qt::ItemFlags ReferModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// The row is a shown row: with records 2 and 5 visible, row 1 reads record 5. A bad row or unknown
// column gives an empty text.
QString ReferModel::text(int row, const QString& column) const
{
    if (row < 0 || row >= m_visible.size()) return QString();
    const int i = m_rows.fieldIndex(column);
    return i < 0 ? QString() : m_rows.at(m_visible.at(row), i).toString();
}

// The row numbers are only good for the present narrowing, since refilter renumbers the shown
// rows.
RecordSet ReferModel::rowsAt(const QList<int>& rows) const
{
    QList<QVariantList> out;
    for (int r : rows) {
        if (r < 0 || r >= m_visible.size()) continue;
        out << m_rows.rows().at(m_visible.at(r));
    }
    return RecordSet(m_rows.fieldNames(), out);
}

}  // namespace arap
