#pragma once
// Look-ups of the archives a document names (partners, departments,
// persons, currencies, payment conditions, account periods, accounts) on
// an account connection. Tables and columns come from the fixed list
// below; values are always bound. A Null value counts as not found.
// Database failures pass to the caller.
#include <QString>
#include <optional>

namespace arap {

class Db;
struct Session;

enum class Archive {
    Customer,
    Vendor,
    Department,
    Person,
    Currency,
    PayCondition,
    AccountPeriod,
    Account,
    SettleStyle,
    ContractType
};

// The partner archive of a side: vendors on payables, customers on
// receivables.
inline Archive partnerArchive(bool ap) { return ap ? Archive::Vendor : Archive::Customer; }

// The columns of the partner archive of a side.
struct PartnerColumns {
    QString table, code, name, abbr, depart, person, payCond;
};
PartnerColumns partnerColumns(bool ap);

// The code of the entry whose code, else (in the archive's order) name or
// short name, equals the trimmed text; the lowest such code; "" when none.
QString findArchiveCode(Db& db, Archive archive, const QString& text);
// Whether the code names an entry.
bool archiveHas(Db& db, Archive archive, const QString& code);
// The name of the code; "" when there is none.
QString archiveName(Db& db, Archive archive, const QString& code);
// The code of the only entry with this name; "" when none or when two
// entries share it.
QString archiveCodeByName(Db& db, Archive archive, const QString& name);

// The department of the person whose code, else name, is the text; ""
// when none.
QString personDepartment(Db& db, const QString& text);

// What a document takes over from its partner.
struct PartnerRecord {
    QString name;
    QString abbr;
    QString department;
    QString person;
    QString payCondition;
};
// nullopt when the side has no partner of the code.
std::optional<PartnerRecord> readPartner(Db& db, bool ap, const QString& code);

// A payment condition and its account period.
struct PayConditionRecord {
    QString code;
    QString name;
    QString accountPeriod;  // cAccountPID, "" when it names none
};
std::optional<PayConditionRecord> readPayCondition(Db& db, const QString& code);
// The account of a settlement style in a currency on the side (sideId
// "AR"/"AP", Ap_SStyleCode); "" when none is set.
QString settleStyleAccount(Db& db, const QString& sideId, const QString& style, const QString& currency);

}  // namespace arap
