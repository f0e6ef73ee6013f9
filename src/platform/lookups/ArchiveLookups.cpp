/*
 * Answers look-ups by code or name from a table of archive definitions, so that one set of
 * functions serves every archive. Each function fetches the definition, builds its statement from
 * the table and column names in it, and binds the caller's text as a value. Partner records,
 * payment conditions and settlement accounts have statements of their own. Apart from
 * findArchiveCode, and personDepartment through it, the functions compare the given text
 * untrimmed.
 */
#include "platform/lookups/ArchiveLookups.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"

#include <QStringList>

namespace arap {

namespace {

// The name column is what archiveName returns and archiveCodeByName searches; the names list
// serves findArchiveCode alone. They can differ: a currency's name is its code column, while its
// further match is cexch_code.
struct ArchiveDef {
    Archive archive;
    const char* table;
    const char* code;
    const char* name;
    // Matched after the code, in this order.
    const char* names[2];
};

// These texts are put into SQL unbound, so they must stay constants. A new enumerator needs a row
// here, or def() answers with the customer archive. An archive with one further column fills the
// second place with nullptr.
const ArchiveDef kArchives[] = {
    {Archive::Customer, "Customer", "cCusCode", "cCusName", {"cCusName", "cCusAbbName"}},
    {Archive::Vendor, "Vendor", "cVenCode", "cVenName", {"cVenName", "cVenAbbName"}},
    {Archive::Department, "Department", "cDepCode", "cDepName", {"cDepName", nullptr}},
    {Archive::Person, "Person", "cPersonCode", "cPersonName", {"cPersonName", nullptr}},
    {Archive::Currency, "foreigncurrency", "cexch_name", "cexch_name", {"cexch_code", nullptr}},
    {Archive::PayCondition, "PayCondition", "cPayCode", "cPayName", {"cPayName", nullptr}},
    {Archive::AccountPeriod, "AccountPeriod", "cAccountPID", "cAccountPName", {"cAccountPName", nullptr}},
    {Archive::Account, "code", "ccode", "ccode_name", {"ccode_name", nullptr}},
    {Archive::SettleStyle, "SettleStyle", "cSSCode", "cSSName", {"cSSName", nullptr}},
    {Archive::ContractType, "cm_type", "cTypeCode", "cTypeName", {"cTypeName", nullptr}},
};

const ArchiveDef& def(Archive a)
{
    for (const ArchiveDef& d : kArchives)
        if (d.archive == a) return d;
    return kArchives[0];  // every enumerator is listed above
}

// Turns a Null, or a value that was never found, into "".
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

// The values fill PartnerColumns by position: table, code, name, abbr, depart, person, payCond.
// All are QString, so a swapped pair would still compile.
PartnerColumns partnerColumns(bool ap)
{
    if (ap)
        return {QStringLiteral("Vendor"),      QStringLiteral("cVenCode"),   QStringLiteral("cVenName"),
                QStringLiteral("cVenAbbName"), QStringLiteral("cVenDepart"), QStringLiteral("cVenPPerson"),
                QStringLiteral("cVenPayCond")};
    return {QStringLiteral("Customer"),    QStringLiteral("cCusCode"),   QStringLiteral("cCusName"),
            QStringLiteral("cCusAbbName"), QStringLiteral("cCusDepart"), QStringLiteral("cCusPPerson"),
            QStringLiteral("cCusPayCond")};
}

QString findArchiveCode(Db& db, Archive archive, const QString& text_)
{
    const ArchiveDef& d = def(archive);
    const QString code = QLatin1String(d.code);
    const QString t = text_.trimmed();
    // The code column goes first, so a code match beats a name match: if "01" is one department's
    // code and another's name, the first is returned.
    QStringList columns{code};
    for (const char* n : d.names)
        if (n) columns << QLatin1String(n);
    // One query per column, ending at the first that gives a code. Ordering by code makes the
    // result the same each time when several entries share a name.
    for (const QString& column : columns) {
        const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1")
                                         .arg(code, QLatin1String(d.table), column),
                                     {t});
        // A Null code does not end the search; the next column is tried. The code is returned as
        // stored, not trimmed.
        if (v.isValid() && !v.isNull()) return v.toString();
    }
    return QString();
}

// Selects a constant, so the answer depends on a row being there and not on what its columns hold.
bool archiveHas(Db& db, Archive archive, const QString& code)
{
    const ArchiveDef& d = def(archive);
    return db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(QLatin1String(d.table), QLatin1String(d.code)), {code})
        .isValid();
}

// Resolves the text to a person code first, so the second query needs only the code; an unknown
// person ends before it.
QString personDepartment(Db& db, const QString& text_)
{
    const QString person = findArchiveCode(db, Archive::Person, text_);
    if (person.isEmpty()) return QString();
    return text(db.scalar(QStringLiteral("SELECT cDepCode FROM Person WHERE cPersonCode = ?"), {person})).trimmed();
}

QString archiveName(Db& db, Archive archive, const QString& code)
{
    const ArchiveDef& d = def(archive);
    return text(db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                              .arg(QLatin1String(d.name), QLatin1String(d.table), QLatin1String(d.code)),
                          {code}));
}

QString archiveCodeByName(Db& db, Archive archive, const QString& name)
{
    const ArchiveDef& d = def(archive);
    // Has no LIMIT because the count must show a second entry of the same name. Two departments
    // called "Sales" give "", so a caller never gets an arbitrary one of them.
    const RecordSet rs = db.query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(QLatin1String(d.code), QLatin1String(d.table), QLatin1String(d.name)),
        {name});
    return rs.recordCount() == 1 ? rs.at(0, 0).toString().trimmed() : QString();
}

std::optional<PartnerRecord> readPartner(Db& db, bool ap, const QString& code)
{
    const PartnerColumns p = partnerColumns(ap);
    const RecordSet rs = db.query(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? LIMIT 1")
                                      .arg(p.name, p.abbr, p.depart, p.person, p.payCond, p.table, p.code),
                                  {code});
    if (rs.isEmpty()) return std::nullopt;
    // Fields are read back by the same column names that built the SELECT, so their order there
    // does not matter. The order here must follow PartnerRecord.
    return PartnerRecord{rs[p.name].toString(), rs[p.abbr].toString(), rs[p.depart].toString(), rs[p.person].toString(),
                         rs[p.payCond].toString()};
}

std::optional<PayConditionRecord> readPayCondition(Db& db, const QString& code)
{
    const RecordSet pc =
        db.query(QStringLiteral("SELECT cPayCode, cPayName, cAccountPID FROM PayCondition WHERE cPayCode = ? LIMIT 1"), {code});
    // No row gives nullopt, while a Null column in a row that was found becomes "".
    if (pc.isEmpty()) return std::nullopt;
    return PayConditionRecord{pc[QStringLiteral("cPayCode")].toString(), pc[QStringLiteral("cPayName")].toString(),
                              pc[QStringLiteral("cAccountPID")].toString()};
}

// Style, currency and side must all match; no other currency's account is tried in their place.
QString settleStyleAccount(Db& db, const QString& sideId, const QString& style, const QString& currency)
{
    return text(db.scalar(QStringLiteral("SELECT cCode FROM Ap_SStyleCode WHERE cSettleStyle = ? AND cExch_Name = ? "
                                         "AND cFlag = ? LIMIT 1"),
                          {style, currency, sideId}));
}

}  // namespace arap
