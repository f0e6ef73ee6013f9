#include "platform/refer/ReferFilter.h"

namespace arap {

namespace {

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

QString conditionText(const ReferCondition& c)
{
    QStringList parts;
    for (const QString& column : c.columns) {
        switch (c.op) {
        case ReferCondition::Op::In:
            for (const QString& v : c.value.toStringList()) parts << column + QLatin1Char('=') + valueText(QVariant(v));
            if (c.value.toStringList().isEmpty()) parts << QStringLiteral("1=0");
            break;
        case ReferCondition::Op::Like:
            parts << column + QStringLiteral(" Like ") + valueText(QVariant(c.value.toString()));
            break;
        case ReferCondition::Op::AtMost:
            parts << column + QStringLiteral("<=") + valueText(c.value);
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

ReferFilter& ReferFilter::andFilter(const ReferFilter& other)
{
    m_conditions.append(other.m_conditions);
    return *this;
}

QString ReferFilter::toText() const
{
    QStringList parts;
    for (const ReferCondition& c : m_conditions) parts << conditionText(c);
    return parts.join(QStringLiteral(" and "));
}

bool operator==(const ReferCondition& a, const ReferCondition& b)
{
    return a.columns == b.columns && a.op == b.op && a.value == b.value;
}

bool ReferFilter::operator==(const ReferFilter& other) const { return m_conditions == other.m_conditions; }

}  // namespace arap
