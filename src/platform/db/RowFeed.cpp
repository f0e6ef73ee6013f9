/*
 * Builds the statements of a list from one condition and runs them through the Db it points to,
 * which must outlive the feed. Windows and full reads append the order to the select, while totals
 * wrap the same condition as a subquery q. The methods that vary a feed return a changed copy and
 * leave the original as it was.
 */
#include "platform/db/RowFeed.h"

#include "platform/db/Db.h"

#include <algorithm>

namespace arap {

RowFeed::RowFeed(Db& db, QString select, QString order, SqlParams params)
    : m_db(&db), m_select(std::move(select)), m_order(std::move(order)), m_params(std::move(params))
{
}

// m_select copies from before m_from moves it away; this relies on m_select being declared first
// in the class.
RowFeed::RowFeed(Db& db, const QString& columns, QString from, QString order, SqlParams params)
    : m_db(&db),
      m_select(QStringLiteral("SELECT ") + columns + QLatin1Char(' ') + from),
      m_from(std::move(from)),
      m_order(std::move(order)),
      m_params(std::move(params))
{
}

QString RowFeed::windowSql() const
{
    return m_select + QStringLiteral(" ORDER BY ") + m_order + QStringLiteral(" LIMIT ? OFFSET ?");
}

RecordSet RowFeed::window(qint64 offset, int limit) const
{
    SqlParams p = m_params;
    // Limit and offset are bound last, in this order, because their placeholders end the
    // statement. Negative arguments become 0: window(-5, 20) reads the first twenty rows.
    p.emplace_back(qint64(std::max(0, limit)));
    p.emplace_back(std::max<qint64>(0, offset));
    return m_db->query(windowSql(), p);
}

RecordSet RowFeed::all() const
{
    // Every row: planned with the condition's values each time, whatever
    // their range (a kept plan would guess it).
    return m_db->query(m_select + QStringLiteral(" ORDER BY ") + m_order, m_params, Planning::WithValues);
}

QString RowFeed::totalsSql(const QStringList& moneyColumns, const QStringList& numberColumns, const QString& spanned) const
{
    QString sql = QStringLiteral("SELECT count(*) AS iListCount");
    // Only the summed columns are read when the FROM part is known: the
    // other columns of a list view cost lookups on every row.
    QStringList read;
    for (const QString& c : moneyColumns)
        if (Db::isPlainIdentifier(c)) {
            // SUM over no rows is NULL, so COALESCE makes an empty list total 0.
            sql += QStringLiteral(", CAST(COALESCE(SUM(q.%1), 0) AS BIGINT) AS %1").arg(c);
            read << c;
        }
    for (const QString& c : numberColumns)
        if (Db::isPlainIdentifier(c)) {
            sql += QStringLiteral(", CAST(COALESCE(SUM(q.%1), 0) AS DOUBLE PRECISION) AS %1").arg(c);
            read << c;
        }
    if (Db::isPlainIdentifier(spanned)) {
        sql += QStringLiteral(", MIN(COALESCE(q.%1, '')) AS cSpanLeast, MAX(COALESCE(q.%1, '')) AS cSpanMost").arg(spanned);
        // A spanned column that is also summed is listed once; twice in the subquery would make
        // q's column ambiguous.
        if (!read.contains(spanned, Qt::CaseInsensitive)) read << spanned;
    }
    QString from = m_from;
    for (const auto& [sumsFrom, columns] : m_sums) {
        // With no columns to read this holds at once, so a bare count uses the first part given.
        if (std::all_of(read.begin(), read.end(), [&](const QString& c) { return columns.contains(c, Qt::CaseInsensitive); })) {
            from = sumsFrom;
            break;
        }
    }
    // The constant column keeps one row per match for count(*) when nothing is summed.
    const QString inner = from.isEmpty() ? m_select
                                         : QStringLiteral("SELECT ") + (read.isEmpty() ? QStringLiteral("1 AS iOne") : read.join(QStringLiteral(", "))) +
                                               QLatin1Char(' ') + from;
    return sql + QStringLiteral(" FROM (") + inner + QStringLiteral(") q");
}

RecordSet RowFeed::totals(const QStringList& moneyColumns, const QStringList& numberColumns, const QString& spanned) const
{
    return m_db->query(totalsSql(moneyColumns, numberColumns, spanned), m_params);
}

RowFeed RowFeed::sortedBy(const QString& column, bool descending) const
{
    if (!Db::isPlainIdentifier(column)) return *this;
    RowFeed sorted = *this;
    // The old order stays behind as the tie-breaker: "cCode, iID" sorted by dDate descending
    // becomes "dDate DESC, cCode, iID".
    sorted.m_order = column + (descending ? QStringLiteral(" DESC, ") : QStringLiteral(" ASC, ")) + m_order;
    return sorted;
}

RowFeed RowFeed::summingFrom(QString from, QStringList columns) const
{
    RowFeed summed = *this;
    summed.m_sums.append({std::move(from), std::move(columns)});
    return summed;
}

RowFeed RowFeed::reading(const QString& columns) const
{
    if (m_from.isEmpty()) return *this;
    // The new feed starts without the parts given to summingFrom, so add those after this call.
    return RowFeed(*m_db, columns, m_from, m_order, m_params);
}

}  // namespace arap
