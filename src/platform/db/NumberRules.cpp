/*
 * Reads numbering rules from arap_NumberRule and turns serials into document numbers. Both readers
 * select the same columns and map rows through ruleOf, so the column list and ruleOf must change
 * together. DocTypeMemo queries a type on first use and answers from its hashes afterwards.
 */
#include "platform/db/NumberRules.h"

#include "platform/db/Db.h"

namespace arap {

QString NumberRule::format(qint64 serial) const
{
    // The width pads but does not cut: with prefix AR and length 4, serial 42 gives AR0042 and
    // 12345 gives AR12345. A length of 0 or less counts as 1.
    return prefix + QString::number(serial).rightJustified(qMax(serialLen, 1), QLatin1Char('0'));
}

namespace {

NumberRule ruleOf(const RecordSet& rs)
{
    NumberRule rule;
    rule.type = rs[QStringLiteral("CardNumber")].toString();
    rule.name = rs[QStringLiteral("CardName")].toString();
    rule.manual = rs[QStringLiteral("bManual")].toBool();
    rule.retake = rs[QStringLiteral("bRetake")].toBool();
    rule.prefix = rs[QStringLiteral("cPrefix")].toString();
    rule.serialLen = rs[QStringLiteral("iSerialLen")].isNull() ? 8 : rs[QStringLiteral("iSerialLen")].toInt();
    return rule;
}

const QString kRuleColumns = QStringLiteral("SELECT CardNumber, CardName, bManual, bRetake, cPrefix, iSerialLen FROM arap_NumberRule");

}  // namespace

NumberRule readNumberRule(Db& db, const QString& type)
{
    const RecordSet rs = db.query(kRuleColumns + QStringLiteral(" WHERE CardNumber = ?"), {type});
    if (rs.isEmpty()) {
        NumberRule rule;
        rule.type = type;
        return rule;
    }
    return ruleOf(rs);
}

// The reference points into m_rules, so forgetRules() or a later insert for another type may
// invalidate it; copy the rule to keep it longer.
const NumberRule& DocTypeMemo::rule(Db& db, const QString& type)
{
    const auto it = m_rules.constFind(type);
    if (it != m_rules.constEnd()) return *it;
    return *m_rules.insert(type, readNumberRule(db, type));
}

QString DocTypeMemo::typeClass(Db& db, const QString& type)
{
    const auto it = m_typeClasses.constFind(type);
    if (it != m_typeClasses.constEnd()) return *it;
    const QVariant v = db.scalar(QStringLiteral("SELECT cTypeClass FROM Ap_VouchType WHERE cTypeCode = ?"), {type});
    return *m_typeClasses.insert(type, v.isNull() ? QString() : v.toString());
}

QList<NumberRule> readNumberRules(Db& db)
{
    QList<NumberRule> out;
    for (RecordSet rs = db.query(kRuleColumns + QStringLiteral(" ORDER BY CardNumber")); !rs.eof(); rs.moveNext())
        out << ruleOf(rs);
    return out;
}

}  // namespace arap
