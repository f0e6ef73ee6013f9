#include "platform/gl/accounts/GlAccounts.h"

#include "platform/db/Db.h"

namespace arap {

QString GlAccounts::check(const QString& text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString();
    // The account of the code comes first; without it, a second row means
    // the name is shared.
    const RecordSet rs = m_db.query(QStringLiteral("SELECT ccode FROM code WHERE ccode = ? OR ccode_name = ? "
                                                   "ORDER BY CASE WHEN ccode = ? THEN 0 ELSE 1 END, ccode LIMIT 2"),
                                    {t, t, t});
    if (rs.isEmpty()) return QString();
    const QString first = rs.field(0).toString();
    if (first == t || rs.recordCount() == 1) return first;
    return QString();
}

KmProperties GlAccounts::properties(const QString& code) const
{
    KmProperties p;
    const QString c = code.trimmed();
    if (c.isEmpty()) return p;
    const RecordSet rs = m_db.query(
        QStringLiteral("SELECT ccode, ccode_name, igrade, bend, cother, bcus, bsup, bdept, bperson, cexch_name, "
                       "cass_item FROM code WHERE ccode = ?"),
        {c});
    if (rs.isEmpty()) return p;
    p.found = true;
    p.ccode = rs[QStringLiteral("ccode")].toString();
    p.ccode_name = rs[QStringLiteral("ccode_name")].toString();
    p.igrade = rs[QStringLiteral("igrade")].toInt();
    p.bEnd = rs[QStringLiteral("bend")].toBool();
    p.cOther = rs[QStringLiteral("cother")].toString().trimmed();
    p.AssCustomer = rs[QStringLiteral("bcus")].toBool();
    p.AssVendor = rs[QStringLiteral("bsup")].toBool();
    p.AssDept = rs[QStringLiteral("bdept")].toBool();
    p.AssPerson = rs[QStringLiteral("bperson")].toBool();
    p.cExch_Name = rs[QStringLiteral("cexch_name")].toString().trimmed();
    p.cAss_Item = rs[QStringLiteral("cass_item")].toString().trimmed();
    return p;
}

}  // namespace arap
