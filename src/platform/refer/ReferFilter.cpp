/*
 * Collects the conditions a reference is listed under and renders them in two ways. The methods
 * that add a condition append to one list and return the same filter, so calls can be chained, and
 * the static starters begin such a chain from an empty filter. ReferFilterSql walks the list
 * twice, first resolving the column names and then writing placeholders while the values go to
 * params. toText walks it through conditionText and valueText instead, with the values written
 * inline for reading.
 */
#include "platform/refer/ReferFilter.h"

#include "platform/db/Dialect.h"
#include "platform/db/Error.h"

namespace arap {

namespace {

// Numbers stay bare and a Bool becomes 1 or 0, so a true flag reads bDepEnd=1. Other types are
// quoted as text with inner apostrophes doubled: O'Neil reads 'O''Neil'.
QString valueText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: {
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

// Each column adds its own part and the parts are joined by "or". An In condition is spelled out
// as equalities, so column cCode with the values 1 and 2 reads (cCode='1' or cCode='2').
QString conditionText(const ReferCondition& c)
{
    QStringList parts;
    for (const QString& column : c.columns) {
        switch (c.op) {
        case ReferCondition::Op::In:
            for (const QString& v : c.value.toStringList()) parts << column + QLatin1Char('=') + valueText(QVariant(v));
            // Without this part an empty value list would read as no condition, although it lets
            // no row through.
            if (c.value.toStringList().isEmpty()) parts << QStringLiteral("1=0");
            break;
        case ReferCondition::Op::NotIn: {
            QStringList values;
            for (const QString& v : c.value.toStringList()) values << valueText(QVariant(v));
            if (!values.isEmpty()) parts << column + QStringLiteral(" not in (") + values.join(QStringLiteral(",")) + u')';
            break;
        }
        case ReferCondition::Op::Like:
            parts << column + QStringLiteral(" Like ") + valueText(QVariant(c.value.toString()));
            break;
        case ReferCondition::Op::AtMost:
            parts << column + QStringLiteral("<=") + valueText(c.value);
            break;
        case ReferCondition::Op::AtLeast:
            parts << column + QStringLiteral(">=") + valueText(c.value);
            break;
        case ReferCondition::Op::EqualOrNull:
            parts << QLatin1Char('(') + column + QStringLiteral(" is Null or ") + column + QLatin1Char('=') + valueText(c.value)
                         + QLatin1Char(')');
            break;
        case ReferCondition::Op::Equal:
            parts << column + QLatin1Char('=') + valueText(c.value);
            break;
        }
    }
    // A single part needs no brackets; several do, because toText joins the conditions with "and",
    // which binds tighter than "or".
    if (parts.size() == 1) return parts.first();
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

}  // namespace

ReferFilter ReferFilter::equal(const QString& column, const QVariant& value)
{
    return ReferFilter().andEqual(column, value);
}

ReferFilter ReferFilter::like(const QStringList& columns, const QString& pattern)
{
    return ReferFilter().andLike(columns, pattern);
}

ReferFilter& ReferFilter::andEqual(const QString& column, const QVariant& value)
{
    return andEqualAny({column}, value);
}

// The value is stored once beside the whole column list; ReferFilterSql later binds it once for
// each column.
ReferFilter& ReferFilter::andEqualAny(const QStringList& columns, const QVariant& value)
{
    m_conditions.append({columns, ReferCondition::Op::Equal, value});
    return *this;
}

ReferFilter& ReferFilter::andLike(const QStringList& columns, const QString& pattern)
{
    // A null text binds as an empty one, as the pattern reads.
    m_conditions.append({columns, ReferCondition::Op::Like, QVariant(pattern.isNull() ? QString(QLatin1String("")) : pattern)});
    return *this;
}

ReferFilter& ReferFilter::andAtMost(const QString& column, const QVariant& value)
{
    m_conditions.append({{column}, ReferCondition::Op::AtMost, value});
    return *this;
}

ReferFilter& ReferFilter::andAtLeast(const QString& column, const QVariant& value)
{
    m_conditions.append({{column}, ReferCondition::Op::AtLeast, value});
    return *this;
}

ReferFilter& ReferFilter::andEqualOrNull(const QString& column, const QVariant& value)
{
    m_conditions.append({{column}, ReferCondition::Op::EqualOrNull, value});
    return *this;
}

ReferFilter& ReferFilter::andIn(const QString& column, const QStringList& values)
{
    m_conditions.append({{column}, ReferCondition::Op::In, QVariant(values)});
    return *this;
}

ReferFilter& ReferFilter::andNotIn(const QString& column, const QStringList& values)
{
    m_conditions.append({{column}, ReferCondition::Op::NotIn, QVariant(values)});
    return *this;
}

// The other filter's conditions go behind the present ones and are joined by AND like them. A
// column named in both keeps both conditions; nothing is merged or replaced.
ReferFilter& ReferFilter::andFilter(const ReferFilter& other)
{
    m_conditions.append(other.m_conditions);
    return *this;
}

// The operator stays as it was, so the new value must suit it: a pattern for Like, a QStringList
// for In and NotIn. Conditions over several columns are passed over. Names are compared whole, so
// "cDepCode" does not reach a condition written as "Person.cDepCode".
bool ReferFilter::setValue(const QString& column, const QVariant& value)
{
    bool found = false;
    for (ReferCondition& c : m_conditions) {
        if (c.columns.size() != 1 || c.columns.first().compare(column.trimmed(), Qt::CaseInsensitive) != 0) continue;
        c.value = value;
        found = true;
    }
    return found;
}

QString ReferFilter::toText() const
{
    QStringList parts;
    for (const ReferCondition& c : m_conditions) parts << conditionText(c);
    return parts.join(QStringLiteral(" and "));
}

// Column names count with their case and order here, unlike in setValue.
bool operator==(const ReferCondition& a, const ReferCondition& b)
{
    return a.columns == b.columns && a.op == b.op && a.value == b.value;
}

// The order of the conditions matters: two filters holding the same conditions added in a
// different order are not equal.
bool ReferFilter::operator==(const ReferFilter& other) const { return m_conditions == other.m_conditions; }

// Placeholders are positional, so each branch must append its values to params in the order its
// marks appear in the text. Values are added behind what params already holds, so the returned
// text has to stand after the SQL those earlier values belong to.
QString ReferFilterSql(const ReferFilter& filter, const ReferColumnResolver& resolve, const Dialect& dialect,
                       SqlParams& params, const QString& owner)
{
    // Every name first: an unknown one leaves params as they were.
    QList<QStringList> resolved;
    for (const ReferCondition& c : filter.conditions()) {
        QStringList columns;
        for (const QString& name : c.columns) {
            const QString column = resolve(name);
            if (column.isEmpty())
                throw Error(kReferError, QStringLiteral("ReferFilter"), QStringLiteral("%1没有列[%2]").arg(owner, name));
            columns << column;
        }
        resolved << columns;
    }
    QStringList where;
    // resolved runs parallel to the conditions: entry i holds the query's columns for condition i.
    for (qsizetype i = 0; i < filter.conditions().size(); ++i) {
        const ReferCondition& c = filter.conditions().at(i);
        QStringList any;
        // The value is bound anew for each column. A Like with %01% over cPersonCode and
        // cPersonName gives two terms joined by OR and puts %01% into params twice.
        for (const QString& column : resolved.at(i)) {
            switch (c.op) {
            case ReferCondition::Op::In: {
                const QStringList values = c.value.toStringList();
                if (values.isEmpty()) {
                    // An empty IN () is not valid standard SQL; a condition that is never true
                    // lists no row and binds nothing.
                    any << QStringLiteral("1 = 0");
                    break;
                }
                QStringList marks;
                for (const QString& v : values) {
                    marks << QStringLiteral("?");
                    params.emplace_back(v);
                }
                any << column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
                break;
            }
            case ReferCondition::Op::NotIn: {
                const QStringList values = c.value.toStringList();
                // With no values there is nothing to exclude, so the column adds no term; the
                // check after the switch then drops the condition.
                if (values.isEmpty()) break;
                QStringList marks;
                for (const QString& v : values) {
                    marks << QStringLiteral("?");
                    params.emplace_back(v);
                }
                any << column + QStringLiteral(" NOT IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
                break;
            }
            case ReferCondition::Op::Like:
                any << dialect.likeNoCase(column);
                params.emplace_back(c.value.toString());
                break;
            case ReferCondition::Op::AtMost:
                any << column + QStringLiteral(" <= ?");
                params.emplace_back(c.value);
                break;
            case ReferCondition::Op::AtLeast:
                any << column + QStringLiteral(" >= ?");
                params.emplace_back(c.value);
                break;
            case ReferCondition::Op::EqualOrNull:
                // Only the comparison takes a value, so one is bound although the column appears
                // twice. The brackets keep the OR together when the term is joined by AND.
                any << QLatin1Char('(') + column + QStringLiteral(" IS NULL OR ") + column + QStringLiteral(" = ?)");
                params.emplace_back(c.value);
                break;
            case ReferCondition::Op::Equal:
                any << column + QStringLiteral(" = ?");
                params.emplace_back(c.value);
                break;
            }
        }
        // A condition without terms must be left out, otherwise an empty pair of brackets would
        // end up between the ANDs.
        if (any.isEmpty()) continue;
        where << (any.size() == 1 ? any.first() : QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    return where.join(QStringLiteral(" AND "));
}

}  // namespace arap
