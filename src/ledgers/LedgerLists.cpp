/*
 * Turns a voucher-line column name, an item class or a set of account entries into code and name
 * lists read through the session. A column is looked up in a fixed set of statements, then
 * narrowed by the user's rights and, if asked, by a code range, and read in code order. Item
 * classes use the same range clause but take their table from the kind table. Months come from the
 * session's calendar, accounts and their parents from the chart of accounts. Codes travel as bound
 * values, while column and table names become part of the statement text.
 */
#include "ledgers/LedgerLists.h"

#include "ledgers/LedgerKinds.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/GlLedger.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/ByteText.h"

#include <QLoggingCategory>
#include <optional>

Q_LOGGING_CATEGORY(lcLedgerLists, "arap.ledgers")

namespace arap {

namespace {

// The rights a list has to respect; rightsOf turns the value into an SQL term.
enum class Rights { None, Partner, Department };

// One row of the object table: the query by column.
struct ItemQuery {
    // Ends after the FROM clause, so WHERE and ORDER BY can be appended. The code must stay the
    // first column and the name the second, because the reader takes them by position.
    QString select;
    QString rangeColumn;
    Rights rights = Rights::None;
    QString order;
};

bool oneOf(const QString& column, std::initializer_list<const char*> names)
{
    // Case is ignored, so "cdwcode" and "cDwCode" lead to the same list.
    for (const char* n : names)
        if (column.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Only partners and partner classes depend on the side; the other lists are the same for both. A
// new column name has to be added to one of these groups, otherwise the result is nullopt and the
// caller shows an empty list.
std::optional<ItemQuery> itemQuery(const QString& column, bool ap)
{
    const QString c = column.trimmed();
    if (oneOf(c, {"cDwCode", "csup_id", "ccus_id", "cHDwCode"})) {
        // The short name stands in when the full name is empty, and also when it is NULL, because
        // NULL <> '' is not true and the CASE falls to ELSE.
        if (ap)
            return ItemQuery{QStringLiteral("SELECT cVenCode AS sCode, CASE WHEN cVenName <> '' THEN cVenName ELSE "
                                            "cVenAbbName END AS sName FROM Vendor"),
                             QStringLiteral("cVenCode"), Rights::Partner, QStringLiteral("cVenCode")};
        return ItemQuery{QStringLiteral("SELECT cCusCode AS sCode, CASE WHEN cCusName <> '' THEN cCusName ELSE "
                                        "cCusAbbName END AS sName FROM Customer"),
                         QStringLiteral("cCusCode"), Rights::Partner, QStringLiteral("cCusCode")};
    }
    if (oneOf(c, {"cDwCCode"})) {
        if (ap)
            return ItemQuery{QStringLiteral("SELECT cVCCode AS sCode, cVCName AS sName FROM VendorClass"),
                             QStringLiteral("cVCCode"), Rights::None, QStringLiteral("cVCCode")};
        return ItemQuery{QStringLiteral("SELECT cCCCode AS sCode, cCCName AS sName FROM CustomerClass"),
                         QStringLiteral("cCCCode"), Rights::None, QStringLiteral("cCCCode")};
    }
    if (oneOf(c, {"cDwDCode"}))
        return ItemQuery{QStringLiteral("SELECT cDCCode AS sCode, cDCName AS sName FROM DistrictClass"),
                         QStringLiteral("cDCCode"), Rights::None, QStringLiteral("cDCCode")};
    if (oneOf(c, {"cDeptCode", "cdept_id", "cHDptCode"}))
        return ItemQuery{QStringLiteral("SELECT cDepCode AS sCode, cDepName AS sName FROM Department"),
                         QStringLiteral("cDepCode"), Rights::Department, QStringLiteral("cDepCode")};
    if (oneOf(c, {"cPerson", "cName", "cHPsnCode"}))
        return ItemQuery{QStringLiteral("SELECT cPersonCode AS sCode, cPersonName AS sName FROM Person"),
                         QStringLiteral("cPersonCode"), Rights::None, QStringLiteral("cPersonCode")};
    if (oneOf(c, {"cInvCCode"}))
        return ItemQuery{QStringLiteral("SELECT cInvCCode AS sCode, cInvCName AS sName FROM InventoryClass"),
                         QStringLiteral("cInvCCode"), Rights::None, QStringLiteral("cInvCCode")};
    if (oneOf(c, {"cInvCode"}))
        return ItemQuery{QStringLiteral("SELECT cInvCode AS sCode, cInvName AS sName FROM Inventory"),
                         QStringLiteral("cInvCode"), Rights::None, QStringLiteral("cInvCode")};
    return std::nullopt;
}

QString rightsOf(const Session& s, Rights rights)
{
    // An empty text means no restriction, so a session without the rights service lists every row.
    if (!s.pub || rights == Rights::None) return QString();
    const QString archive = s.isAp() ? QStringLiteral("Vendor") : QStringLiteral("Customer");
    // Both cases ask for the rights of the side's partner archive. The argument that is filled
    // decides whether the term restricts the partner id or the department code.
    if (rights == Rights::Partner) return s.pub->AuthCondition(archive, QStringLiteral("iid"), QString());
    return s.pub->AuthCondition(archive, QString(), QStringLiteral("cDepCode"));
}

}  // namespace

SqlCondition CodeRangeClause(const QString& column, const QString& firstCode, const QString& secondCode)
{
    const QString col = column.trimmed();
    // A column name cannot be bound as a parameter and goes into the statement as text, so
    // anything but a plain identifier is refused before the clause is built.
    if (!Db::isPlainIdentifier(col))
        throw Error(kDbErrorNumber, QStringLiteral("CodeRangeClause"), QStringLiteral("非法的列名[%1]。").arg(column));
    SqlCondition c;
    QStringList terms;
    // Each term is added together with its value, which keeps placeholders and parameters in step.
    // The bounds "01" and "03" on cDepCode give "cDepCode >= ? AND cDepCode <= ?"; the comparison
    // is by text, so "0301" sorts after "03" and falls outside.
    if (!firstCode.isEmpty()) {
        terms << col + QStringLiteral(" >= ?");
        c.params.emplace_back(firstCode);
    }
    if (!secondCode.isEmpty()) {
        terms << col + QStringLiteral(" <= ?");
        c.params.emplace_back(secondCode);
    }
    c.where = terms.join(QStringLiteral(" AND "));
    return c;
}

QList<ListEntry> ReadClassItems(const Session& s, const QString& itemClass, const QString& firstCode,
                                const QString& secondCode)
{
    QList<ListEntry> out;
    if (itemClass.isEmpty() || !s.db) return out;
    const std::optional<DimensionMaster> items = ItemMaster(*s.db, itemClass);
    if (!items) return out;
    const SqlCondition range = CodeRangeClause(items->code, firstCode, secondCode);
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(items->code, items->name, items->table);
    // Without bounds the clause is empty, and the WHERE has to be left out with it.
    if (!range.where.isEmpty()) sql += QStringLiteral(" WHERE ") + range.where;
    sql += QStringLiteral(" ORDER BY ") + items->code;
    const RecordSet rs = s.db->query(sql, range.params);
    for (int r = 0; r < rs.recordCount(); ++r)
        out.append({rs.at(r, 0).toString().trimmed(), rs.at(r, 1).toString().trimmed()});
    return out;
}

ItemEntries ReadItemEntries(const Session& s, const QString& column, const QString& firstCode,
                            const QString& secondCode, bool range)
{
    ItemEntries out;
    const std::optional<ItemQuery> q = itemQuery(column, s.isAp());
    if (!q || !s.db) return out;
    // A database error or a refused column is logged and answered with a fresh empty result, so
    // rows read before the failure are not handed out either. ReadClassItems lets its errors pass
    // to the caller instead.
    try {
        QStringList where;
        SqlParams params;
        // The rights term is plain text without placeholders, so the range's parameters are the
        // only ones of the statement.
        const QString rights = rightsOf(s, q->rights);
        if (!rights.isEmpty()) where << rights;
        if (range && (!firstCode.isEmpty() || !secondCode.isEmpty())) {
            const SqlCondition r = CodeRangeClause(q->rangeColumn, firstCode, secondCode);
            where << r.where;
            params = r.params;
        }
        QString sql = q->select;
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        sql += QStringLiteral(" ORDER BY ") + q->order;
        const RecordSet rs = s.db->query(sql, params);
        for (int r = 0; r < rs.recordCount(); ++r) {
            const ListEntry e{rs.at(r, 0).toString(), rs.at(r, 1).toString()};
            out.entries.append(e);
            // The entry has just been appended, so its index is the size less one: a match on the
            // second row selects 1. The search goes on, and a later match replaces an earlier one.
            if (!range && !firstCode.isEmpty() && (e.code == firstCode || e.name == firstCode))
                out.selected = int(out.entries.size()) - 1;
        }
    } catch (const Error& e) {
        qCWarning(lcLedgerLists) << "object list" << column << e.description();
        return ItemEntries();
    }
    return out;
}

QStringList MonthEntries(const Session& s)
{
    // Without a calendar the list falls back to twelve months of the login date's year.
    const int count = s.calendar.isEmpty() ? 12 : s.calendar.periodCount();
    const int year = s.calendar.isEmpty() ? s.loginDate.year() : s.calendar.year();
    return AccMonthTexts(year, count);
}

// Periods count from 1 and list entries from 0, so a login in period 3 gives index 2.
int LoginMonthIndex(const Session& s) { return s.calendar.periodOf(s.loginDate) - 1; }

QList<ListEntry> ReadSideAccounts(const Session& s, bool leafOnly)
{
    QList<ListEntry> out;
    // The database is used without a test here and in ReadParentAccounts, so the session must have
    // one.
    for (const KmEntry& e : GlAccounts(*s.db).controlledAccounts(s.sysId(), leafOnly)) out.append({e.code, e.name});
    return out;
}

QList<ListEntry> ReadParentAccounts(const Session& s, const QStringList& sourceEntries)
{
    GlAccounts chart(*s.db);
    QStringList codes;
    // The codes keep the order of the entries, because the properties are matched to them by index
    // below.
    for (const QString& entry : sourceEntries) codes << GetCodePart(entry);
    const std::vector<KmProperties> accounts = chart.properties(codes);
    const QList<int> lengths = chart.gradeLengths();
    QStringList parents;
    for (size_t i = 0; i < accounts.size(); ++i) {
        const int grade = accounts[i].igrade;
        // A top account has no parent; an unknown one no grade.
        if (grade <= 1 || grade - 2 >= lengths.size()) continue;
        // The grade lengths count from the start of the code. With lengths 3, 5 and 7 an account
        // of grade 3 takes element 1, so "1130201" is cut to "11302".
        const QString parent = codes.at(qsizetype(i)).left(lengths.at(grade - 2));
        // Comparing with the last parent alone is enough to drop repeats, because accounts under
        // one parent follow each other in code order.
        if (parents.isEmpty() || parent > parents.last()) parents << parent;
    }
    QList<ListEntry> out;
    const std::vector<KmProperties> named = chart.properties(parents);
    for (qsizetype i = 0; i < parents.size(); ++i) out.append({parents.at(i), named[size_t(i)].ccode_name});
    return out;
}

}  // namespace arap
