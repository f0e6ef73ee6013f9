/*
 * Resolves a class or inventory text to its code or name through one shared query, codeOrName.
 * Each public function only supplies its table and columns, and GetDwClass picks the customer or
 * vendor one by the session's side.
 */
#include "platform/lookups/ClassLookups.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"

namespace arap {

namespace {

// Tables and columns come from the fixed calls below only.
QString codeOrName(Db& db, const QString& table, const QString& code, const QString& name, const QString& alsoName,
                   const QString& text, int flag)
{
    // Flag 0 returns the name; 1, or any other number, returns the code.
    const QString column = flag == 0 ? name : code;
    QString where = QStringLiteral("%1 = ? OR %2 = ?").arg(code, name);
    SqlParams params{text, text};
    // Each question mark needs its own copy of the text: two for code and name, one more for an
    // additional code, and the last for the ORDER BY. So an inventory binds four and a class
    // three, and the last must be added after the optional one.
    if (!alsoName.isEmpty()) {
        where += QStringLiteral(" OR %1 = ?").arg(alsoName);
        params.push_back(text);
    }
    params.push_back(text);
    // The CASE ranks a code match 0 and other matches 1, so with "A1" as the code of one entry and
    // the name of another, the first is returned.
    const RecordSet rs = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY CASE WHEN %4 = ? THEN 0 ELSE 1 END, %4 "
                                                 "LIMIT 1")
                                      .arg(column, table, where, code),
                                  params);
    // The end of the set is tested first, since without a row there is no field to read.
    if (rs.eof() || rs.field(0).isNull()) return QString();
    return rs.field(0).toString();
}

}  // namespace

QString GetCusClass(Db& db, const QString& text, int flag)
{
    return codeOrName(db, QStringLiteral("CustomerClass"), QStringLiteral("cCCCode"), QStringLiteral("cCCName"), QString(),
                      text, flag);
}

QString GetVenClass(Db& db, const QString& text, int flag)
{
    return codeOrName(db, QStringLiteral("VendorClass"), QStringLiteral("cVCCode"), QStringLiteral("cVCName"), QString(),
                      text, flag);
}

// The session's db pointer is dereferenced, so it must be set.
QString GetDwClass(const Session& s, const QString& text, int flag)
{
    return s.side == Side::AP ? GetVenClass(*s.db, text, flag) : GetCusClass(*s.db, text, flag);
}

QString GetDistrictClass(Db& db, const QString& text, int flag)
{
    return codeOrName(db, QStringLiteral("DistrictClass"), QStringLiteral("cDCCode"), QStringLiteral("cDCName"), QString(),
                      text, flag);
}

QString GetInvClass(Db& db, const QString& text, int flag)
{
    return codeOrName(db, QStringLiteral("InventoryClass"), QStringLiteral("cInvCCode"), QStringLiteral("cInvCName"),
                      QString(), text, flag);
}

QString GetInvCodeName(Db& db, const QString& text, int flag)
{
    return codeOrName(db, QStringLiteral("Inventory"), QStringLiteral("cInvCode"), QStringLiteral("cInvName"),
                      QStringLiteral("cInvAddCode"), text, flag);
}

}  // namespace arap
