#include "platform/gl/accounts/GlAccounts.h"

#include "platform/db/Db.h"

#include <QHash>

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

namespace {

const QString kColumns = QStringLiteral(
    "SELECT ccode, ccode_name, igrade, bend, cother, bcus, bsup, bdept, bperson, cexch_name, cass_item FROM code ");

KmProperties propertiesAt(const RecordSet& rs, int r)
{
    KmProperties p;
    p.found = true;
    p.ccode = rs.at(r, 0).toString();
    p.ccode_name = rs.at(r, 1).toString();
    p.igrade = rs.at(r, 2).toInt();
    p.bEnd = rs.at(r, 3).toBool();
    p.cOther = rs.at(r, 4).toString().trimmed();
    p.AssCustomer = rs.at(r, 5).toBool();
    p.AssVendor = rs.at(r, 6).toBool();
    p.AssDept = rs.at(r, 7).toBool();
    p.AssPerson = rs.at(r, 8).toBool();
    p.cExch_Name = rs.at(r, 9).toString().trimmed();
    p.cAss_Item = rs.at(r, 10).toString().trimmed();
    return p;
}

}  // namespace

KmProperties GlAccounts::properties(const QString& code) const
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return {};
    const RecordSet rs = m_db.query(kColumns + QStringLiteral("WHERE ccode = ?"), {c});
    if (rs.isEmpty()) return {};
    return propertiesAt(rs, 0);
}

std::vector<KmProperties> GlAccounts::properties(const QStringList& codes) const
{
    // Each account once, in one statement.
    QStringList distinct;
    for (const QString& code : codes) {
        const QString c = code.trimmed();
        if (!c.isEmpty() && !distinct.contains(c)) distinct << c;
    }
    QHash<QString, KmProperties> known;
    if (!distinct.isEmpty()) {
        SqlParams params(distinct.cbegin(), distinct.cend());
        const RecordSet rs = m_db.query(
            kColumns + QStringLiteral("WHERE ccode IN (%1)").arg(QStringList(distinct.size(), QStringLiteral("?")).join(',')),
            params);
        for (int r = 0; r < rs.recordCount(); ++r) {
            KmProperties p = propertiesAt(rs, r);
            known.insert(p.ccode.trimmed(), std::move(p));
        }
    }
    std::vector<KmProperties> out;
    out.reserve(size_t(codes.size()));
    for (const QString& code : codes) out.push_back(known.value(code.trimmed()));
    return out;
}

}  // namespace arap
