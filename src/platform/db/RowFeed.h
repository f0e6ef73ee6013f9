#pragma once
// The rows of one list condition read on demand: a window of rows at a
// time in the list's order, and the count and sums of the same condition
// in one aggregate, so a list shows its first screen without reading
// every row. The statement text is the list's own (built from fixed names
// and its condition's bound values); the feed only wraps it.
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"

#include <QString>
#include <QStringList>
#include <utility>

namespace arap {

class Db;

class RowFeed {
public:
    // select: "SELECT … FROM … WHERE …" without ORDER BY; order: the ORDER
    // BY list, ending in columns that make the order total so windows never
    // overlap.
    RowFeed(Db& db, QString select, QString order, SqlParams params);
    // The same from the column list and the "FROM … WHERE …" part apart:
    // the totals then read only the summed columns of the condition.
    RowFeed(Db& db, const QString& columns, QString from, QString order, SqlParams params);

    // Rows offset … offset + limit − 1 of the order.
    RecordSet window(qint64 offset, int limit) const;
    // Every row, in the order.
    RecordSet all() const;
    // One row: the count as "iListCount", each money column's sum as an
    // exact BIGINT and each number column's as DOUBLE PRECISION under its
    // own name. Names that are no plain column names are left out. With a
    // spanned column, also its least and greatest value ("cSpanLeast",
    // "cSpanMost", NULL read as empty): whether the rows share one value.
    RecordSet totals(const QStringList& moneyColumns, const QStringList& numberColumns,
                     const QString& spanned = QString()) const;
    // The same rows ordered by a column first (then the feed's own order);
    // the feed unchanged for a name that is no plain column name.
    RowFeed sortedBy(const QString& column, bool descending) const;
    // The same rows in the same order with only these columns read (a
    // list view's other columns cost lookups on every row the order
    // passes); the feed unchanged when its FROM part is not known apart.
    RowFeed reading(const QString& columns) const;
    // The same feed whose totals may read from `from` instead ("FROM …
    // WHERE …" over the same rows, with the same placeholders: a view of
    // the summed and filtered columns alone): the first such part given
    // whose `columns` hold every column the totals read, else the feed's
    // own FROM part.
    RowFeed summingFrom(QString from, QStringList columns) const;

    // The statements, for plan checks.
    QString windowSql() const;
    QString totalsSql(const QStringList& moneyColumns, const QStringList& numberColumns,
                      const QString& spanned = QString()) const;
    const SqlParams& params() const { return m_params; }
    QString order() const { return m_order; }

private:
    Db* m_db;
    QString m_select;
    QString m_from;
    QString m_order;
    SqlParams m_params;
    QList<std::pair<QString, QStringList>> m_sums;
};

}  // namespace arap
