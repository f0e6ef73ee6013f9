#pragma once
// Conditions a reference lists its rows under. A condition names columns
// of the reference's archive (checked against that archive's fixed column
// list before any SQL is built) and carries its value, which is always
// bound: a typed text never becomes SQL text, so an apostrophe is a
// character like any other. In a Like condition '%' and '_' of the value
// are wildcards, as the users expect from the search patterns.
//
// The SQL of a filter comes from ReferFilterSql, for a reference's archive
// and for any other query whose conditions are filters (write-off, payment
// selection, undo): a resolver turns the filter's logical column names
// into the query's own columns.
#include "platform/db/SqlValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace arap {

class Dialect;

struct ReferCondition {
    // AtMost: column <= value; AtLeast: column >= value; EqualOrNull:
    // column = value or empty (NULL); In: column equal to one of the texts
    // of the value (a QStringList); NotIn: equal to none of them.
    enum class Op { Equal, Like, AtMost, AtLeast, EqualOrNull, In, NotIn };
    // Any of the columns may match (they are joined by OR); a column may be
    // written with its table in front ("Person.cDepCode").
    QStringList columns;
    Op op = Op::Equal;
    QVariant value;
};

// Conditions that must all hold (joined by AND), in the order added.
class ReferFilter {
public:
    ReferFilter() = default;

    static ReferFilter equal(const QString& column, const QVariant& value);
    static ReferFilter like(const QStringList& columns, const QString& pattern);

    ReferFilter& andEqual(const QString& column, const QVariant& value);
    // Any of the columns equal to the value.
    ReferFilter& andEqualAny(const QStringList& columns, const QVariant& value);
    // Any of the columns matching the pattern (ignoring case).
    ReferFilter& andLike(const QStringList& columns, const QString& pattern);
    ReferFilter& andAtMost(const QString& column, const QVariant& value);
    ReferFilter& andAtLeast(const QString& column, const QVariant& value);
    ReferFilter& andEqualOrNull(const QString& column, const QVariant& value);
    // The column equal to one of the values; no value lists no row.
    ReferFilter& andIn(const QString& column, const QStringList& values);
    // The column equal to none of the values; no value keeps every row.
    ReferFilter& andNotIn(const QString& column, const QStringList& values);
    ReferFilter& andFilter(const ReferFilter& other);

    // Gives every condition on the column alone (compared without case) the
    // value: a chooser changing its partner changes the filter's. False
    // when no condition names the column alone.
    bool setValue(const QString& column, const QVariant& value);

    bool isEmpty() const { return m_conditions.isEmpty(); }
    const QList<ReferCondition>& conditions() const { return m_conditions; }

    // How the conditions read, values shown inline: "(cPersonCode Like
    // '%01%' or cPersonName Like '%01%') and bDepEnd=1". For logs and
    // tests only; SQL is built from the conditions themselves.
    QString toText() const;

    bool operator==(const ReferFilter& other) const;

private:
    QList<ReferCondition> m_conditions;
};

bool operator==(const ReferCondition& a, const ReferCondition& b);

// The query's own column (or column expression, never outside text) for a
// logical name of a filter; empty when the query has no such column.
using ReferColumnResolver = std::function<QString(const QString& name)>;

// The conditions of the filter as SQL joined by " AND " (empty for an
// empty filter), each value bound: params receives them in order. Every
// name is resolved before any SQL is built; one the resolver does not know
// raises Error (kReferError) "<owner>没有列[<name>]".
QString ReferFilterSql(const ReferFilter& filter, const ReferColumnResolver& resolve, const Dialect& dialect,
                       SqlParams& params, const QString& owner);

inline constexpr int kReferError = 50115;

}  // namespace arap
