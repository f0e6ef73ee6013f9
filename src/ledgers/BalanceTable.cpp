/*
 * Turns a ledger request into one grouped SQL statement over the general-ledger lines, runs it and
 * writes tab-separated grid rows. Two reports share this path: a two-level balance table with
 * subtotals and a grand total, and a three-column balance that runs on by period. Table and column
 * names are checked first, then the source of the lines is chosen, with opening rows added when
 * the ledger does not hold them, then the filter and the statement are built, and a Fill step runs
 * and formats it. On SQLite the statement reads the temporary table TmpQc, which must therefore
 * exist until Fill has finished.
 */
#include "ledgers/BalanceTable.h"
#include "ledgers/LedgerSql.h"

#include "ledgers/LedgerKinds.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/ForwardReader.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/suite/ItemClass.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"

#include <QStringList>
#include <array>

namespace arap {

namespace ledgersql {

// The one error number behind refuse(), whichever name or bound was rejected; the message text
// tells them apart.
constexpr int kBalanceError = 50800;
// The progress caption changes once per this many written rows, so a long table does not spend its
// time on captions.
constexpr int kCaptionEvery = 100;

// Written without quotes in the statements, so PostgreSQL stores the name in lower case; a catalog
// lookup has to lower it too.
const QString kTmpQc = QStringLiteral("TmpQc");
// Holds the balance table's rows between the grouped statement and the grid, so that the range
// filter and the grand total can work on finished rows.
const QString kBalanceWork = QStringLiteral("arap_XBalance01");
const QString kThreeColumnWork = QStringLiteral("arap_XBalance02");

// The order is a contract: openingRowsSelect lists its values by position in this same order, and
// the inserts into TmpQc name these columns. A column added here needs its value at the same place
// there. The two class columns, when wanted, come after the last one.
const QString kLineColumns = QStringLiteral(
    "iperiod,iflag,ccode,cexch_name,md,mc,md_f,mc_f,nd_s,nc_s,cdept_id,cperson_id,ccus_id,csup_id,citem_id,"
    "citem_class,cname");

// Only the left side is trimmed, so b has to be a Latin-1 literal without outer blanks.
bool same(const QString& a, const char* b) { return a.trimmed().compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

// Being [[noreturn]], it lets lineColumn and checkedMaster end on a refusal without a return
// value.
[[noreturn]] void refuse(const QString& what, const QString& name)
{
    throw Error(kBalanceError, QStringLiteral("BalanceTable"), QStringLiteral("非法的%1[%2]。").arg(what, name));
}

// A request's column in voucher-line terms.
QString mapColumn(const QString& c, Side side)
{
    // The partner code of a request is one column, but voucher lines keep customers and suppliers
    // in two, so the side decides which is meant.
    if (same(c, "cDwCode")) return side == Side::AP ? QStringLiteral("csup_id") : QStringLiteral("ccus_id");
    // Persons are matched by name, not by code. This is why composeFilter turns a person's code
    // into the name, and why the first level joins Person by its name column.
    if (same(c, "cPerson")) return QStringLiteral("cName");
    if (same(c, "cDeptCode")) return QStringLiteral("cdept_id");
    if (same(c, "cItemCode")) return QStringLiteral("citem_id");
    // Other names pass through trimmed, among them the results of this function, so mapping a
    // request's column twice gives the same column. Whether the name is allowed is lineColumn's
    // decision.
    return c.trimmed();
}

// Only the voucher-line columns a dimension may name reach a statement.
QString lineColumn(const QString& c)
{
    // Column names cannot be bound as values and are put into the SQL text, so what goes out is
    // the spelling from this list and not the caller's. A new dimension column has to be added
    // here before a request can use it.
    static const char* const names[] = {"ccus_id", "csup_id",  "cName",    "cdept_id", "citem_id",
                                        "cCode",   "cDwCCode", "cDwDCode", "cperson_id"};
    for (const char* n : names)
        if (same(c, n)) return QString::fromLatin1(n);
    refuse(QStringLiteral("列名"), c);
}

// These two columns belong to the partner's master record and not to GL_accvouch, so a request
// that uses one needs a source that supplies them.
bool isClassColumn(const QString& c) { return same(c, "cDwCCode") || same(c, "cDwDCode"); }

// A master table of the kind table, with its columns; throws otherwise.
DimensionMaster checkedMaster(const QString& table, const QString& code, const QString& name)
{
    // Table, code column and name column must match together; a known table with another column is
    // refused as well.
    auto matches = [&](const DimensionMaster& m) {
        return sameText(table, m.table) && sameText(code, m.code) && sameText(name, m.name);
    };
    using D = LedgerDimension;
    // Both sides are tried whichever side asks, and the master's own spelling is returned instead
    // of the request's text.
    for (Side side : {Side::AR, Side::AP})
        for (D d : {D::Account, D::Partner, D::Department, D::Person, D::PartnerClass, D::DistrictClass}) {
            const DimensionMaster m = DimensionMasterOf(d, side);
            if (matches(m)) return m;
        }
    const DimensionMaster inventory{QStringLiteral("inventory"), QStringLiteral("cInvCode"), QStringLiteral("cInvName")};
    if (matches(inventory)) return inventory;
    // Item class tables have names made from the class, so they cannot be listed. The name must
    // start with the seven letters "fitemss", be a plain identifier, and end in a valid item
    // class: for "fitemss03" the class checked is "03". Here the request's own text goes on into
    // the SQL, which is why the identifier check is needed.
    const QString t = table.trimmed();
    if (t.startsWith(QLatin1String("fitemss"), Qt::CaseInsensitive) && Db::isPlainIdentifier(t)
        && isValidItemClass(t.mid(7)) && same(code, "citemcode") && same(name, "citemname"))
        return DimensionMaster{t, QStringLiteral("citemcode"), QStringLiteral("citemname")};
    refuse(QStringLiteral("表名"), table);
}

bool isAccountTable(const DimensionMaster& m) { return same(m.table, "Code"); }
// True where the level shows a partner's short name; levelNames then prefers the full name, and
// groupedNames groups by both columns.
bool isPartnerByAbbreviation(const DimensionMaster& m)
{
    return (same(m.table, "Customer") && same(m.name, "cCusAbbName")) || (same(m.table, "Vendor") && same(m.name, "cVenAbbName"));
}
// Gives the full name, or the short one when the full name is empty. A NULL full name also yields
// the short one, because NULL <> '' is not true and the CASE falls to its ELSE.
QString partnerName(const DimensionMaster& m, const QString& alias)
{
    const bool ap = same(m.table, "Vendor");
    const QString full = alias + (ap ? QStringLiteral(".cVenName") : QStringLiteral(".cCusName"));
    const QString abbr = alias + (ap ? QStringLiteral(".cVenAbbName") : QStringLiteral(".cCusAbbName"));
    return QStringLiteral("CASE WHEN %1 <> '' THEN %1 ELSE %2 END").arg(full, abbr);
}
// The name columns a level groups by: its name, and a partner shown by
// its short name its full name too. The code is the table's key, so the
// groups stay the code's and the name shown is a grouped column, never an
// aggregate compared row by row.
QString groupedNames(const DimensionMaster& m, const QString& alias)
{
    QString cols = alias + QLatin1Char('.') + m.name;
    if (isPartnerByAbbreviation(m))
        cols += QStringLiteral(", ") + alias + (same(m.table, "Vendor") ? QStringLiteral(".cVenName") : QStringLiteral(".cCusName"));
    return cols;
}

// Builds a LIKE pattern for "starts with code". Wildcards inside the code are escaped with "!", so
// "1_2" becomes "1!_2%" and the underscore matches only itself. The statement must say ESCAPE '!',
// or the marks would be read as ordinary characters.
QString prefixPattern(const QString& code)
{
    QString p;
    for (QChar ch : code) {
        if (ch == QLatin1Char('!') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) p += QLatin1Char('!');
        p += ch;
    }
    return p + QLatin1Char('%');
}

// Drops a work table that may or may not exist and swallows every standard exception, so it can be
// called before creating a table and after using it. A caller cannot learn from it whether the
// drop worked; a CREATE that follows reports the clash instead.
void dropQuietly(Db& db, const QString& table)
{
    try {
        // On PostgreSQL the three-column balance leaves "#TmpQc" as a view
        // of the lines; DROP TABLE refuses a view.
        if (!db.isSqlite() && table == kTmpQc
            && db.scalar(QStringLiteral("SELECT c.relkind FROM pg_class c WHERE c.relnamespace = pg_my_temp_schema() "
                                        "AND c.relname = lower(?)"),
                         {table})
                       .toString()
                   == QLatin1String("v")) {
            // No IF EXISTS is needed, as the catalog has just shown that the view is there.
            db.exec(QStringLiteral("DROP VIEW ") + table);
            return;
        }
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    } catch (const std::exception&) {
    }
}

void say(const LedgerRun& run, const QString& text)
{
    if (run.caption) run.caption(text);
}

// The fifteen sums over the source `g` (code joined as `code`); without
// the year's six when the caller reads none of them.
QString aggregates(int S, bool withYear = true)
{
    struct Term {
        const char* alias;
        int kind;  // 0 plain, 1 foreign, 2 quantity
        QString cond;
        const char* expr;
    };
    // S goes into the text as a number, not as a bound value, so the sums add nothing to the
    // statement's parameter order.
    const QString before = QStringLiteral("g.iPeriod < %1").arg(S);
    const QString within = QStringLiteral("g.iPeriod >= %1").arg(S);
    const QString year = QStringLiteral("g.iPeriod > 0");
    const Term terms[] = {
        {"mbb", 0, before, "g.md - g.mc"},          {"mdd", 0, within, "g.md"},
        {"mcc", 0, within, "g.mc"},                 {"Sumd", 0, year, "g.md"},
        {"Sumc", 0, year, "g.mc"},                  {"mbb_f", 1, before, "g.md_f - g.mc_f"},
        {"mdd_f", 1, within, "g.md_f"},             {"mcc_f", 1, within, "g.mc_f"},
        {"Sumd_f", 1, year, "g.md_f"},              {"Sumc_f", 1, year, "g.mc_f"},
        {"nbb_s", 2, before, "g.nd_s - g.nc_s"},    {"ndd_s", 2, within, "g.nd_s"},
        {"ncc_s", 2, within, "g.nc_s"},             {"Sumd_s", 2, year, "g.nd_s"},
        {"Sumc_s", 2, year, "g.nc_s"},
    };
    QStringList out;
    for (const Term& t : terms) {
        if (!withYear && t.cond == year) continue;
        // A CASE takes its first true branch, so the guard wins over the period test: a line
        // without a foreign currency adds 0 to the foreign sums, and an account without a unit of
        // measure adds 0 to the quantity sums.
        const QString guard = t.kind == 1 ? QStringLiteral("WHEN g.cexch_name IS NULL THEN 0 ")
                              : t.kind == 2 ? QStringLiteral("WHEN code.cmeasure IS NULL THEN 0 ")
                                            : QString();
        out << QStringLiteral("SUM(CASE %1WHEN %2 THEN %3 ELSE 0 END) AS %4")
                   .arg(guard, t.cond, QString::fromLatin1(t.expr), QString::fromLatin1(t.alias));
    }
    return out.join(QStringLiteral(", "));
}

// The sums of aggregates() as columns of the grouped rows `alias`.
QString summedColumns(const QString& alias, bool withYear = true)
{
    static const char* const names[] = {"mbb",   "mdd",    "mcc",    "Sumd",  "Sumc",  "mbb_f",  "mdd_f", "mcc_f",
                                        "Sumd_f", "Sumc_f", "nbb_s", "ndd_s", "ncc_s", "Sumd_s", "Sumc_s"};
    QStringList out;
    for (const char* n : names)
        if (withYear || !QByteArray(n).startsWith("Sum")) out << QStringLiteral("%1.%2 AS %2").arg(alias, QString::fromLatin1(n));
    return out.join(QStringLiteral(", "));
}

namespace {

// The partner's class and district, joined by the line's partner column.
QString partnerClassJoin(bool ap, const QString& column)
{
    return (ap ? QStringLiteral(" LEFT JOIN Vendor pc ON pc.cVenCode = %1") : QStringLiteral(" LEFT JOIN Customer pc ON pc.cCusCode = %1"))
        .arg(column);
}
// Reads the alias pc, so it only works in a statement that also has partnerClassJoin. The leading
// comma lets it follow a column list directly.
QString partnerClassValues(bool ap)
{
    return ap ? QStringLiteral(", pc.cVCCode AS cDwCCode, pc.cDCCode AS cDwDCode")
              : QStringLiteral(", pc.cCCCode AS cDwCCode, pc.cDCCode AS cDwDCode");
}

// The side's opening rows (with an account) as period-0 lines, in the
// columns of kLineColumns (and the class columns when asked); bound
// values the local currency and the side.
QString openingRowsSelect(bool ap, bool classColumns)
{
    return QStringLiteral("SELECT 0, NULL, d.cCode, CASE WHEN d.cExch_Name = ? THEN NULL ELSE d.cExch_Name END, d.iDAmount, "
                          "d.iCAmount, d.iDAmount_f, d.iCAmount_f, CASE WHEN k.cmeasure IS NULL THEN 0 ELSE d.iDAmount_s END, "
                          "CASE WHEN k.cmeasure IS NULL THEN 0 ELSE d.iCAmount_s END, d.cDeptCode, d.cPerson, %1, "
                          "d.cItemCode, d.cItem_Class, p.cPersonName%2 FROM Ap_Detail d "
                          "LEFT JOIN code k ON k.ccode = d.cCode LEFT JOIN Person p ON p.cPersonCode = d.cPerson%3 "
                          "WHERE d.cFlag = ? AND d.iPeriod = 0 AND d.cCode IS NOT NULL")
        .arg(ap ? QStringLiteral("NULL, d.cDwCode") : QStringLiteral("d.cDwCode, NULL"),
             classColumns ? partnerClassValues(ap) : QString(),
             classColumns ? partnerClassJoin(ap, QStringLiteral("d.cDwCode")) : QString());
}

// The general-ledger lines of periods F..E (bound values), partner lines
// only when asked, in the same columns.
QString ledgerLinesSelect(bool ap, bool partnerLinesOnly, bool classColumns)
{
    QStringList lineCols;
    for (const QString& c : kLineColumns.split(QLatin1Char(','))) lineCols << QStringLiteral("g.") + c;
    QString sql = QStringLiteral("SELECT %1%2 FROM GL_accvouch g%3 WHERE g.iPeriod >= ? AND g.iPeriod <= ?")
                      .arg(lineCols.join(QLatin1Char(',')), classColumns ? partnerClassValues(ap) : QString(),
                           classColumns ? partnerClassJoin(ap, ap ? QStringLiteral("g.csup_id") : QStringLiteral("g.ccus_id"))
                                        : QString());
    // Drops lines without a partner on the request's own side; a line that carries only the other
    // side's partner goes too.
    if (partnerLinesOnly) sql += ap ? QStringLiteral(" AND g.csup_id IS NOT NULL") : QStringLiteral(" AND g.ccus_id IS NOT NULL");
    return sql;
}

// The lines "#TmpQc" would hold as a table of the statement itself, its
// bound values appended: PostgreSQL never reads a temporary table with
// parallel workers, and the copy is a pass over the lines of its own.
QString linesWithOpenings(const LedgerRun& run, int E, bool partnerLinesOnly, bool classColumns, SqlParams& params)
{
    const bool ap = run.s.isAp();
    params.emplace_back(run.book.firstPeriod);
    params.emplace_back(E);
    params.emplace_back(run.s.localCurrency);
    params.emplace_back(run.s.sysId());
    return QStringLiteral("(") + ledgerLinesSelect(ap, partnerLinesOnly, classColumns) + QStringLiteral(" UNION ALL ")
           + openingRowsSelect(ap, classColumns) + QStringLiteral(")");
}

// "#TmpQc" kept for the next run as a view of the lines given with their
// bound values: no copy is made. A view takes no bound values, so the
// server quotes them into its text.
void keepLinesAsTmpQcView(Db& db, const QString& lines, const SqlParams& params)
{
    QString text = QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2 q").arg(kTmpQc, lines);
    // Percent signs are doubled first so that format() reads them as plain characters. Done after
    // the next step, this would also double the % of each %L and no value would be put in.
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    text.replace(QLatin1Char('?'), QStringLiteral("%L"));
    QString format = QStringLiteral("SELECT format(?::text");
    SqlParams formatParams{text};
    for (const SqlValue& p : params) {
        // One argument for each %L, in the order of params; the cast gives the server a type for
        // the otherwise untyped value.
        format += QStringLiteral(", ?::text");
        formatParams.push_back(p);
    }
    // Two round trips: the scalar returns the finished CREATE statement as text, and exec then
    // runs it without bound values.
    db.exec(db.scalar(format + QLatin1Char(')'), formatParams).toString());
}

}  // namespace

// "#TmpQc" with the side's opening rows (with an account) and the
// general-ledger lines of periods F..E, partner lines only when asked.
void buildTmpQc(const LedgerRun& run, int E, bool partnerLinesOnly, bool classColumns)
{
    Db& db = *run.s.db;
    const bool ap = run.s.isAp();
    dropQuietly(db, kTmpQc);
    // For the class kinds the partner's class and district come with each
    // row, read in the same pass.
    const QString classCols = classColumns ? QStringLiteral(", cDwCCode, cDwDCode") : QString();
    // A SELECT that matches no row makes an empty table with the ledger's own columns. The class
    // columns do not exist in GL_accvouch, so they are given a type through a cast NULL.
    db.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2%3 FROM GL_accvouch WHERE 1 = 0")
                .arg(kTmpQc, kLineColumns,
                     classColumns ? QStringLiteral(", CAST(NULL AS TEXT) AS cDwCCode, CAST(NULL AS TEXT) AS cDwDCode") : QString()));
    // The bound values follow the text: the currency in the SELECT list, then the side in the
    // WHERE clause.
    db.exec(QStringLiteral("INSERT INTO %1 (%2%3) ").arg(kTmpQc, kLineColumns, classCols) + openingRowsSelect(ap, classColumns),
            {run.s.localCurrency, run.s.sysId()});
    db.exec(QStringLiteral("INSERT INTO %1 (%2%3) ").arg(kTmpQc, kLineColumns, classCols)
                + ledgerLinesSelect(ap, partnerLinesOnly, classColumns),
            {run.book.firstPeriod, E});
    // PostgreSQL never gathers statistics of a temporary table by itself:
    // without them the statements over it are planned for an empty table.
    // Only the columns the statements filter and join on are worth them,
    // and a small sample of the rows gives their sizes and spread well
    // enough: the usual one took longer than the statements over it.
    if (!db.isSqlite()) {
        db.exec(QStringLiteral("SET default_statistics_target = 10"));
        try {
            db.exec(QStringLiteral("ANALYZE %1 (iperiod, iflag, ccode, cdept_id, cperson_id, ccus_id, csup_id, citem_id, "
                                   "citem_class, cname%2)")
                        .arg(kTmpQc, classCols));
        } catch (const std::exception&) {
            // In a failed transaction the reset fails too, and the rollback
            // undoes the setting: the ANALYZE's error is the one passed on.
            try {
                db.exec(QStringLiteral("RESET default_statistics_target"));
            } catch (const std::exception&) {
            }
            throw;
        }
        db.exec(QStringLiteral("RESET default_statistics_target"));
    }
}

// The filter shared by every statement (LedgerSql.h).
Filter composeFilter(const LedgerRun& run, const LedgerRequest& r, QString& itemValue, const QString& account,
                     const QString& cx, bool withSelection)
{
    const Session& s = run.s;
    Filter f;
    // Keeps the accounts that are assigned to the request's side, even when no account or account
    // condition is given.
    f.sql = QStringLiteral(" AND code.cOther = ?");
    f.params.emplace_back(s.sysId());
    const QString accountCondition = AccountConditionSql(r.strcode, QStringLiteral("code"));
    if (!accountCondition.isEmpty()) f.sql += QStringLiteral(" AND ") + accountCondition;
    // Without the service object no rights condition is added. Its text carries no bound values
    // here, and the parentheses keep an OR inside it from loosening the other conditions.
    if (s.pub) {
        const QString rights = s.pub->GlAuthCondition(s.isAp() ? QStringLiteral("g.csup_id") : QStringLiteral("g.ccus_id"),
                                                      QStringLiteral("g.cdept_id"));
        if (!rights.trimmed().isEmpty()) f.sql += QStringLiteral(" AND (") + rights + QLatin1Char(')');
    }
    // From here on cx must name a column, because it is written straight after "g.". The caller
    // passes it through lineColumn first.
    if (!itemValue.trimmed().isEmpty()) {
        // Voucher lines carry the person's name, so the code is looked up. The name is written
        // back into itemValue for the caller; a second call with the same variable would take that
        // name for a code, so it has to start from the code again.
        if (same(cx, "cName"))
            itemValue = s.db->scalar(QStringLiteral("SELECT cPersonName FROM Person WHERE cPersonCode = ?"),
                                     {itemValue.trimmed()})
                            .toString();
        // Class, district and department codes are matched by prefix, so a higher code takes in
        // those below it: "01" also finds "0102". Other dimensions need the exact value.
        if (isClassColumn(cx) || same(cx, "cdept_id")) {
            f.sql += QStringLiteral(" AND g.%1 LIKE ? ESCAPE '!'").arg(cx);
            f.params.emplace_back(prefixPattern(itemValue.trimmed()));
        } else {
            f.sql += QStringLiteral(" AND g.%1 = ?").arg(cx);
            f.params.emplace_back(itemValue.trimmed());
        }
    }
    const QString code = account.trimmed();
    if (!code.isEmpty()) {
        // Besides the condition, the account's properties give the leaf and direction flags that
        // the three-column balance needs for its labels and signs. With a blank account both keep
        // the defaults of Filter.
        const KmProperties p = GlAccounts(*s.db).properties(code);
        f.leaf = p.found && p.bEnd;
        f.directionFlag = p.found && p.bProperty ? 1 : 0;
        // A leaf account is matched exactly. Any other code, including one that was not found, is
        // matched as a prefix, so a parent account sums its sub-accounts.
        if (f.leaf) {
            f.sql += QStringLiteral(" AND g.ccode = ?");
            f.params.emplace_back(code);
        } else {
            // The range lets the account index narrow the lines; the
            // pattern keeps the prefix exact whatever the collation.
            QString after = code;
            // The upper end of the range is the code with its last character raised by one: "1122"
            // gives "1123", so "1122", "112201" and "112299" lie inside and "1123" does not. The
            // code is not empty here, so there is a last character.
            after[after.size() - 1] = QChar(after.at(after.size() - 1).unicode() + 1);
            f.sql += QStringLiteral(" AND g.ccode >= ? AND g.ccode < ? AND g.ccode LIKE ? ESCAPE '!'");
            f.params.emplace_back(code);
            f.params.emplace_back(after);
            f.params.emplace_back(prefixPattern(code));
        }
    }
    // The balance table asks for the request's item selection, the three-column balance does not.
    // Its values come last in the text and are therefore pushed last.
    if (withSelection && !r.StrIn.isEmpty()) {
        const SqlCondition t = r.StrIn.term(QStringLiteral("g.citem_class"), QStringLiteral("g.citem_id"), QStringLiteral("g.ccode"));
        f.sql += QStringLiteral(" AND (") + t.where + QLatin1Char(')');
        for (const SqlValue& v : t.params) f.params.push_back(v);
    }
    return f;
}

// A dimension table joined under its alias; the account table is always
// "code".
QString aliasOf(const DimensionMaster& m, const char* alias)
{
    return isAccountTable(m) ? QStringLiteral("code") : QString::fromLatin1(alias);
}

// The lines `g` of the source with the account table and both level
// tables joined (aliases aliasOf gives).
QString levelFrom(const QString& src, const DimensionMaster& fl, const DimensionMaster& mx, const QString& flxm,
                  const QString& mxxm)
{
    const QString fa = aliasOf(fl, "fl");
    const QString ma = aliasOf(mx, "mx");
    // The person class is keyed by name: the lines carry the person's name.
    const QString flKey = same(fl.table, "Person") ? fl.name : fl.code;
    QString from = src + QStringLiteral(" g");
    if (!isAccountTable(fl) && !isAccountTable(mx)) from += QStringLiteral(" INNER JOIN code ON code.ccode = g.ccode");
    from += QStringLiteral(" INNER JOIN %1 %2 ON %2.%3 = g.%4").arg(fl.table, fa, flKey, flxm);
    from += QStringLiteral(" INNER JOIN %1 %2 ON %2.%3 = g.%4").arg(mx.table, ma, mx.code, mxxm);
    return from;
}

// Gives the name expressions to select. The columns they read must also be in the GROUP BY, which
// groupedNames sees to by adding a partner's full name beside the short one.
std::pair<QString, QString> levelNames(const DimensionMaster& fl, const DimensionMaster& mx)
{
    const QString fa = aliasOf(fl, "fl");
    const QString ma = aliasOf(mx, "mx");
    QString name1 = fa + QLatin1Char('.') + fl.name;
    QString name2 = ma + QLatin1Char('.') + mx.name;
    if (isPartnerByAbbreviation(fl)) name1 = partnerName(fl, fa);
    else if (isPartnerByAbbreviation(mx)) name2 = partnerName(mx, ma);
    return {name1, name2};
}

// Codes and names of both levels, under the same aliases as levelFrom and levelNames; the three
// are meant for one statement and must change together.
QString levelGroupBy(const DimensionMaster& fl, const DimensionMaster& mx)
{
    const QString fa = aliasOf(fl, "fl");
    const QString ma = aliasOf(mx, "mx");
    return QStringLiteral("%1.%2, %3, %4.%5, %6").arg(fa, fl.code, groupedNames(fl, fa), ma, mx.code, groupedNames(mx, ma));
}

// A zero quantity shows as an empty cell, as AmountCell does for amounts.
QString quantityCell(double v, const QString& pattern) { return v == 0 ? QString() : FormatNumber(v, pattern); }

// The same rule as GetBalanceDir, in SQL. A NULL makes both comparisons fail and gives "平".
QString directionSql(const QString& v)
{
    return QStringLiteral("CASE WHEN %1 > 0 THEN '借' WHEN %1 < 0 THEN '贷' ELSE '平' END").arg(v);
}
// The sign follows the balance and not v itself. With a balance of -100, a foreign value of -15
// becomes 15, while +15 becomes -15, which shows that it runs against the direction word.
QString signedBySql(const QString& balance, const QString& v)
{
    return QStringLiteral("CASE WHEN %1 < 0 THEN -(%2) ELSE %2 END").arg(balance, v);
}

// A balance bound of the request: its number, as an amount.
Money boundOf(const QString& text)
{
    const QString t = text.trimmed();
    if (const std::optional<Money> m = Money::parse(t)) return *m;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok) refuse(QStringLiteral("余额"), text);
    // Rounding and not truncating matters, as a scaled double may lie just under the whole unit it
    // stands for.
    return Money::fromUnits(qint64(std::llround(d * double(Money::kScale))));
}

}  // namespace ledgersql

using namespace ledgersql;

// Without system information the book keeps the defaults of LedgerBook. An invalid start date
// gives the year 0.
LedgerBook LedgerBookOf(const Session& s)
{
    LedgerBook b;
    if (s.sysInfo) {
        b.firstPeriod = s.sysInfo->FirstPeriod();
        b.loginYear = s.sysInfo->Year();
        const QDate start = s.sysInfo->StartDate();
        b.startYear = start.isValid() ? start.year() : 0;
        b.priceDecimals = s.sysInfo->PriceDecimals();
        const QString flag = s.sysInfo->AccountOption(s.isAp() ? QStringLiteral("bGLHoldsAPOpening")
                                                                : QStringLiteral("bGLHoldsAROpening"));
        // A blank option leaves the default as it is. "0" and "false", in either letter case, mean
        // no; other text means yes.
        if (!flag.trimmed().isEmpty())
            b.glHoldsOpenings = !(same(flag, "0") || same(flag, "false"));
    }
    return b;
}

QString BalanceSourceTable() { return kTmpQc; }

// ---- Balance table ----

LedgerStatement ComposeBalanceStatement(const LedgerRun& run, LedgerRequest& r, QString& itemValue, const QString& account)
{
    const Session& s = run.s;
    // Names are checked before a table is dropped or built, so a refused request leaves the
    // database as it was.
    const DimensionMaster fl = checkedMaster(r.FLTable, r.FLCode, r.FLName);
    const DimensionMaster mx = checkedMaster(r.MXTable, r.MXCode, r.MXName);
    r.StrMXXM = mapColumn(r.StrMXXM, s.side);
    r.StrCXXM = mapColumn(r.StrCXXM, s.side);
    r.StrFLXM = mapColumn(r.StrFLXM, s.side);
    const QString flxm = lineColumn(r.StrFLXM);
    const QString mxxm = lineColumn(r.StrMXXM);
    const QString cxxm = r.StrCXXM.trimmed().isEmpty() ? QString() : lineColumn(r.StrCXXM);
    const int S = r.IntMonth1;
    const int E = r.IntMonth2;

    // The class columns come from the side's Ap_GlDetail source when the first level is a class or
    // district; the plain voucher lines do not have them.
    const bool byClass = isClassColumn(flxm);
    QString src = byClass ? (s.isAp() ? QStringLiteral("Ap_GlDetailVend") : QStringLiteral("Ap_GlDetailCust"))
                          : QStringLiteral("GL_accvouch");
    // A view or table left by an earlier run is removed even when this statement will not use one.
    dropQuietly(*s.db, kTmpQc);
    SqlParams sourceParams;
    // When the ledger lacks the openings, they are joined to its lines as period-0 rows. SQLite
    // gets a filled table and sourceParams stays empty; PostgreSQL gets the lines as a subquery,
    // whose values go into sourceParams.
    if (!run.book.glHoldsOpenings) {
        if (s.db->isSqlite()) {
            buildTmpQc(run, E, true, byClass);
            src = kTmpQc;
        } else {
            src = linesWithOpenings(run, E, true, byClass, sourceParams);
        }
    }

    const Filter f = composeFilter(run, r, itemValue, account, cxxm, true);
    const QString fa = aliasOf(fl, "fl");
    const QString ma = aliasOf(mx, "mx");
    const auto [name1, name2] = levelNames(fl, mx);
    // The lines are summed by their two codes first and the level tables
    // joined to the sums: each line is read once with only the account
    // table, and the names come with the few grouped rows. The person
    // class is keyed by name: the lines carry the person's name.
    const QString flKey = same(fl.table, "Person") ? fl.name : fl.code;

    LedgerStatement st;
    // Each arg() call belongs to the literal directly before it. The filter is joined with + and
    // not passed through arg(), so a "%" followed by a digit in its text is not mistaken for a
    // placeholder. Where .arg(E) is followed by .arg(flxm, mxxm), the number takes %1 and the
    // names take %2 and %3.
    st.sql = QStringLiteral("SELECT %1.%2 AS NaCo1, %3 AS Name1, %4.%5 AS NaCo2, %6 AS Name2, ")
                 .arg(fa, fl.code, name1, ma, mx.code, name2)
             + summedColumns(QStringLiteral("a")) + QStringLiteral(" FROM (SELECT g.%1 AS k1, g.%2 AS k2, ").arg(flxm, mxxm)
             + aggregates(S) + QStringLiteral(" FROM ") + src + QStringLiteral(" g INNER JOIN code ON code.ccode = g.ccode")
             + QStringLiteral(" WHERE g.iPeriod <= %1 AND (g.iflag IS NULL OR g.iflag = 2) AND g.%2 IS NOT NULL AND g.%3 IS NOT NULL")
                   .arg(E)
                   .arg(flxm, mxxm)
             + f.sql + QStringLiteral(" GROUP BY g.%1, g.%2) a").arg(flxm, mxxm)
             + QStringLiteral(" INNER JOIN %1 %2 ON %2.%3 = a.k1").arg(fl.table, fa, flKey)
             + QStringLiteral(" INNER JOIN %1 %2 ON %2.%3 = a.k2").arg(mx.table, ma, mx.code);
    // The source's values go first because its subquery stands in the FROM clause, ahead of the
    // filter in the WHERE clause.
    st.params = sourceParams;
    st.params.insert(st.params.end(), f.params.begin(), f.params.end());
    return st;
}

void LoadBalanceTable(const LedgerRun& run, LedgerRequest& r, QString& itemValue, const QString& account, bool bMX)
{
    guarded(run, {kTmpQc}, [&] {
        // Composing comes before the grid is reset, so a request refused for its names does not
        // reach the reset.
        const LedgerStatement st = ComposeBalanceStatement(run, r, itemValue, account);
        run.grid.reset(2, 2, 2);
        FillBalanceTable(run, st, r.StrYE1, r.StrYE2, r.IntDir, r.IntInclude, bMX);
        // The statement has been read to its end by now. Earlier, on SQLite, this would take away
        // the table it reads from.
        dropQuietly(*run.s.db, kTmpQc);
    });
}

// Also sets the two words, so a fresh sum reads as balanced before a row is added.
void ResetBalanceTotals(BalanceTotals& t)
{
    t = BalanceTotals();
    t.beginDir = QStringLiteral("平");
    t.endDir = QStringLiteral("平");
}

namespace {

// Makes twenty tab-separated cells: the opening word and three values, twelve movements, the
// closing word and three values. A stored row has its foreign and quantity balances turned
// already. A subtotal holds signed sums, so signedSum turns them here for a credit: -100 local
// with -15 foreign shows as "贷", 15 and 100.
QString formatCells(const BalanceTotals& t, const QString& qp, bool signedSum)
{
    const bool beginCredit = signedSum && t.beginDir == QStringLiteral("贷");
    const bool endCredit = signedSum && t.endDir == QStringLiteral("贷");
    auto absMoney = [](Money m) { return m < Money() ? -m : m; };
    // One text built in place: a table may have tens of thousands of rows.
    QString c;
    c.reserve(192);
    c += t.beginDir;
    for (const QString& text :
         {quantityCell(beginCredit ? -t.beginQuantity : t.beginQuantity, qp),
          AmountCell(beginCredit ? -t.beginForeign : t.beginForeign), AmountCell(absMoney(t.beginLocal)),
          quantityCell(t.debitQuantity, qp), AmountCell(t.debitForeign), AmountCell(t.debitLocal),
          quantityCell(t.creditQuantity, qp), AmountCell(t.creditForeign), AmountCell(t.creditLocal),
          quantityCell(t.ytdDebitQuantity, qp), AmountCell(t.ytdDebitForeign), AmountCell(t.ytdDebitLocal),
          quantityCell(t.ytdCreditQuantity, qp), AmountCell(t.ytdCreditForeign), AmountCell(t.ytdCreditLocal), t.endDir,
          quantityCell(endCredit ? -t.endQuantity : t.endQuantity, qp),
          AmountCell(endCredit ? -t.endForeign : t.endForeign), AmountCell(absMoney(t.endLocal))}) {
        c += QLatin1Char('\t');
        c += text;
    }
    return c;
}

// The work table's columns in the order totalsOf reads them.
const char* const kTotalsColumns[] = {"cbegind_c", "nbb_s", "mbb_f", "mbb",    "ndd_s",  "mdd_f",  "mdd",
                                      "ncc_s",     "mcc_f", "mcc",   "Sumd_s", "Sumd_f", "Sumd",   "Sumc_s",
                                      "Sumc_f",    "Sumc",  "cendd_c", "mend_s", "mend_f", "Mend"};
constexpr int kTotalsCount = int(sizeof(kTotalsColumns) / sizeof(kTotalsColumns[0]));

// Where each of those columns is in the rows read, found once.
std::array<int, kTotalsCount> totalsIndexes(const ForwardReader& rs)
{
    std::array<int, kTotalsCount> at{};
    for (int k = 0; k < kTotalsCount; ++k) at[k] = rs.fieldIndex(QString::fromLatin1(kTotalsColumns[k]));
    return at;
}

BalanceTotals totalsOf(const ForwardReader& rs, const std::array<int, kTotalsCount>& at)
{
    // Each read moves k on by one, so the statements below must keep the order of kTotalsColumns;
    // they cannot be sorted or skipped.
    int k = 0;
    auto text = [&] { return rs.value(at[k++]).toString(); };
    auto money = [&] { return rs.value(at[k++]).toMoney(); };
    auto number = [&] { return rs.value(at[k++]).toDouble(); };
    BalanceTotals t;
    t.beginDir = text();
    t.beginQuantity = number();
    t.beginForeign = money();
    t.beginLocal = money();
    t.debitQuantity = number();
    t.debitForeign = money();
    t.debitLocal = money();
    t.creditQuantity = number();
    t.creditForeign = money();
    t.creditLocal = money();
    t.ytdDebitQuantity = number();
    t.ytdDebitForeign = money();
    t.ytdDebitLocal = money();
    t.ytdCreditQuantity = number();
    t.ytdCreditForeign = money();
    t.ytdCreditLocal = money();
    t.endDir = text();
    t.endQuantity = number();
    t.endForeign = money();
    t.endLocal = money();
    return t;
}

// The year's sums count as well. A line debited and credited 100 in period 1 has no balance and no
// movement in a report from period 4, yet it stays because its year sums are 100.
bool allZero(const BalanceTotals& t)
{
    return t.beginLocal.isZero() && t.beginForeign.isZero() && t.beginQuantity == 0 && t.debitForeign.isZero()
           && t.debitLocal.isZero() && t.debitQuantity == 0 && t.creditQuantity == 0 && t.creditForeign.isZero()
           && t.creditLocal.isZero() && t.ytdDebitQuantity == 0 && t.ytdDebitForeign.isZero() && t.ytdDebitLocal.isZero()
           && t.ytdCreditQuantity == 0 && t.ytdCreditForeign.isZero() && t.ytdCreditLocal.isZero() && t.endQuantity == 0
           && t.endForeign.isZero() && t.endLocal.isZero();
}

// Adds a stored row to the signed running sum of its group.
void addToSum(BalanceTotals& sum, const BalanceTotals& row)
{
    // Undoes the turning done by signedBySql: a row stored as "贷" 100 enters the sum as -100. "平"
    // rows count with a plus, since their foreign and quantity balances were stored unturned.
    const int b = row.beginDir == QStringLiteral("贷") ? -1 : 1;
    const int e = row.endDir == QStringLiteral("贷") ? -1 : 1;
    auto sm = [](Money m, int sign) { return sign < 0 ? -m : m; };
    sum.beginQuantity += b * row.beginQuantity;
    sum.beginForeign += sm(row.beginForeign, b);
    sum.beginLocal += sm(row.beginLocal, b);
    sum.debitQuantity += row.debitQuantity;
    sum.debitForeign += row.debitForeign;
    sum.debitLocal += row.debitLocal;
    sum.creditQuantity += row.creditQuantity;
    sum.creditForeign += row.creditForeign;
    sum.creditLocal += row.creditLocal;
    sum.ytdDebitQuantity += row.ytdDebitQuantity;
    sum.ytdDebitForeign += row.ytdDebitForeign;
    sum.ytdDebitLocal += row.ytdDebitLocal;
    sum.ytdCreditQuantity += row.ytdCreditQuantity;
    sum.ytdCreditForeign += row.ytdCreditForeign;
    sum.ytdCreditLocal += row.ytdCreditLocal;
    sum.endQuantity += e * row.endQuantity;
    sum.endForeign += sm(row.endForeign, e);
    sum.endLocal += sm(row.endLocal, e);
}

// Movements need no direction and add up as they are. The order has to be that of the column list
// in the INSERT of the grand total, which is filled by position.
const char* const kWorkAmounts[] = {"ndd_s", "mdd_f", "mdd", "ncc_s", "mcc_f", "mcc", "Sumd_s", "Sumd_f", "Sumd",
                                    "Sumc_s", "Sumc_f", "Sumc"};

}  // namespace

QString FormatBalanceRow(const BalanceTotals& row, const QString& qp) { return formatCells(row, qp, false); }
QString FormatSubtotalRow(const BalanceTotals& sum, const QString& qp) { return formatCells(sum, qp, true); }

void WriteBalanceRows(const LedgerRun& run, const LedgerStatement& statement)
{
    // Every result row in key order, its balances as word and unsigned
    // amount, the foreign and quantity balances turned with them.
    const QString B = QStringLiteral("COALESCE(q.mbb, 0)");
    // Closing balance = opening + debit - credit, in signed form: -100 + 30 - 50 gives -120, which
    // is stored as "贷" and 120.
    const QString C = QStringLiteral("(COALESCE(q.mbb, 0) + COALESCE(q.mdd, 0) - COALESCE(q.mcc, 0))");
    const QString bq = QStringLiteral("COALESCE(q.nbb_s, 0)");
    const QString bf = QStringLiteral("COALESCE(q.mbb_f, 0)");
    const QString cq = QStringLiteral("(COALESCE(q.nbb_s, 0) + COALESCE(q.ndd_s, 0) - COALESCE(q.ncc_s, 0))");
    const QString cf = QStringLiteral("(COALESCE(q.mbb_f, 0) + COALESCE(q.mdd_f, 0) - COALESCE(q.mcc_f, 0))");
    // The work table is made by the statement that fills it: PostgreSQL
    // runs the grouped statement of a CREATE … AS in parallel, never that
    // of an INSERT … SELECT. Each column keeps its type (amounts BIGINT
    // units, quantities DOUBLE), the row number the key order.
    const auto typed = [](const QString& expr, const QString& column) {
        const QString type = column.endsWith(QLatin1String("_s"), Qt::CaseInsensitive) ? QStringLiteral("DOUBLE PRECISION")
                             : column.startsWith(QLatin1Char('c')) || column.startsWith(QLatin1String("Na"))
                                 ? QStringLiteral("TEXT")
                                 : QStringLiteral("BIGINT");
        return QStringLiteral("CAST(%1 AS %2) AS %3").arg(expr, type, column);
    };
    // The row number fixes the order by first and then second code. The grid is read by it, so
    // rows of one group stay together and the subtotals come out once per group.
    QStringList cols{QStringLiteral("CAST(ROW_NUMBER() OVER (ORDER BY q.NaCo1, q.NaCo2) AS BIGINT) AS iRow"),
                     QStringLiteral("CAST(0 AS INTEGER) AS bTotal"), typed(QStringLiteral("q.NaCo1"), QStringLiteral("Naco1")),
                     typed(QStringLiteral("q.Name1"), QStringLiteral("Name1")), typed(QStringLiteral("q.NaCo2"), QStringLiteral("Naco2")),
                     typed(QStringLiteral("q.Name2"), QStringLiteral("Name2")), typed(directionSql(B), QStringLiteral("cbegind_c")),
                     typed(signedBySql(B, bq), QStringLiteral("nbb_s")), typed(signedBySql(B, bf), QStringLiteral("mbb_f")),
                     typed(QStringLiteral("ABS(%1)").arg(B), QStringLiteral("mbb"))};
    for (const char* a : kWorkAmounts)
        cols << typed(QStringLiteral("COALESCE(q.%1, 0)").arg(QString::fromLatin1(a)), QString::fromLatin1(a));
    cols << typed(directionSql(C), QStringLiteral("cendd_c")) << typed(signedBySql(C, cq), QStringLiteral("mend_s"))
         << typed(signedBySql(C, cf), QStringLiteral("mend_f")) << typed(QStringLiteral("ABS(%1)").arg(C), QStringLiteral("Mend"));
    // The columns placed in front contain no placeholders, so the statement's own parameters fit
    // unchanged.
    run.s.db->exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT %2 FROM (").arg(kBalanceWork, cols.join(QStringLiteral(", ")))
                       + statement.sql + QStringLiteral(") q"),
                   statement.params);
}

// Works in stages on the work table: fill it, delete the rows outside the range, add the grand
// total over what is left, then read it once into the grid. The total has to come after the
// delete, or it would include rows that are not shown.
void FillBalanceTable(const LedgerRun& run, const LedgerStatement& statement, const QString& StrYE1,
                      const QString& StrYE2, int IntDir, int IntInclude, bool bMX)
{
    Db& db = *run.s.db;
    guarded(run, {kBalanceWork}, [&] {
        say(run, QStringLiteral("正在组织数据，请稍侯..."));
        dropQuietly(db, kBalanceWork);
        WriteBalanceRows(run, statement);

        // The range and the direction: rows outside go.
        QStringList keep;
        SqlParams keepParams;
        if (!StrYE1.trimmed().isEmpty()) {
            // Mend is stored unsigned, so a lower bound of 100 keeps a debit of 150 and a credit
            // of 150 alike. The bound is passed in units because the column holds units.
            keep << QStringLiteral("Mend >= ?");
            keepParams.emplace_back(boundOf(StrYE1).units());
        }
        if (!StrYE2.trimmed().isEmpty()) {
            keep << QStringLiteral("Mend <= ?");
            keepParams.emplace_back(boundOf(StrYE2).units());
        }
        if (IntDir != 0) {
            keep << QStringLiteral("cendd_c = ?");
            // 1 asks for debit balances and another non-zero value for credit balances; rows with
            // "平" go in both cases.
            keepParams.emplace_back(IntDir == 1 ? QStringLiteral("借") : QStringLiteral("贷"));
        }
        // The conditions to keep are negated as a whole. Neither column can be NULL, as both are
        // built from COALESCE, so NOT gives a definite answer for each row.
        if (!keep.isEmpty())
            db.exec(QStringLiteral("DELETE FROM %1 WHERE NOT (%2)").arg(kBalanceWork, keep.join(QStringLiteral(" AND "))),
                    keepParams);

        // The grand total: the remaining rows summed signed again; none
        // when no row remains.
        auto signedSum = [](const QString& dir, const QString& col) {
            return QStringLiteral("SUM(CASE WHEN %1 <> '贷' THEN %2 ELSE -%2 END)").arg(dir, col);
        };
        // An aggregate without GROUP BY returns a row even for an empty table, so the count n is
        // needed to suppress the total. r is the highest remaining row number; the total takes r +
        // 1 and thereby sorts last, whatever gaps the delete has left.
        QStringList sums{QStringLiteral("COUNT(*) AS n"), QStringLiteral("MAX(iRow) AS r"), signedSum(QStringLiteral("cbegind_c"), QStringLiteral("nbb_s")) + QStringLiteral(" AS bq"),
                         signedSum(QStringLiteral("cbegind_c"), QStringLiteral("mbb_f")) + QStringLiteral(" AS bf"),
                         signedSum(QStringLiteral("cbegind_c"), QStringLiteral("mbb")) + QStringLiteral(" AS b")};
        QStringList totalMoves;
        for (const char* a : kWorkAmounts) {
            const QString n = QString::fromLatin1(a);
            sums << QStringLiteral("SUM(%1) AS t_%1").arg(n);
            totalMoves << QStringLiteral("t.t_%1").arg(n);
        }
        sums << signedSum(QStringLiteral("cendd_c"), QStringLiteral("mend_s")) + QStringLiteral(" AS eq")
             << signedSum(QStringLiteral("cendd_c"), QStringLiteral("mend_f")) + QStringLiteral(" AS ef")
             << signedSum(QStringLiteral("cendd_c"), QStringLiteral("Mend")) + QStringLiteral(" AS e");
        // The list is filled by position: row number, total flag, four blank keys and names, the
        // opening word and balances, the twelve movements, the closing word and balances.
        db.exec(QStringLiteral("INSERT INTO %1 (iRow, bTotal, Naco1, Name1, Naco2, Name2, cbegind_c, nbb_s, mbb_f, mbb, "
                               "ndd_s, mdd_f, mdd, ncc_s, mcc_f, mcc, Sumd_s, Sumd_f, Sumd, Sumc_s, Sumc_f, Sumc, "
                               "cendd_c, mend_s, mend_f, Mend) SELECT t.r + 1, 1, '', '', '', '', ")
                    .arg(kBalanceWork)
                + QStringList{directionSql(QStringLiteral("t.b")), signedBySql(QStringLiteral("t.b"), QStringLiteral("t.bq")),
                              signedBySql(QStringLiteral("t.b"), QStringLiteral("t.bf")), QStringLiteral("ABS(t.b)")}
                      .join(QStringLiteral(", "))
                + QStringLiteral(", ") + totalMoves.join(QStringLiteral(", ")) + QStringLiteral(", ")
                + QStringList{directionSql(QStringLiteral("t.e")), signedBySql(QStringLiteral("t.e"), QStringLiteral("t.eq")),
                              signedBySql(QStringLiteral("t.e"), QStringLiteral("t.ef")), QStringLiteral("ABS(t.e)")}
                      .join(QStringLiteral(", "))
                + QStringLiteral(" FROM (SELECT ") + sums.join(QStringLiteral(", "))
                + QStringLiteral(" FROM %1 WHERE bTotal = 0) t WHERE t.n > 0").arg(kBalanceWork));

        // The grid, a page at a time in key order, the total last.
        const QString qp = GetNumFormat(run.s.quantityDecimals, true);
        // From 2 upwards the partner's credit line is read as well. It is joined on the second
        // code, so it has a value where that level is the partner; the LEFT JOIN keeps the other
        // rows.
        const bool credit = IntInclude >= 2;
        const QString creditJoin =
            credit ? (run.s.isAp() ? QStringLiteral(" LEFT JOIN Vendor p ON p.cVenCode = w.Naco2")
                                   : QStringLiteral(" LEFT JOIN Customer p ON p.cCusCode = w.Naco2"))
                   : QString();
        const QString creditColumn =
            credit ? (run.s.isAp() ? QStringLiteral("p.iVenCreLine") : QStringLiteral("p.iCusCreLine")) : QStringLiteral("0");
        run.grid.setRedraw(false);
        BalanceTotals sum;
        ResetBalanceTotals(sum);
        // An empty prev means that no group is open, so no subtotal is written before the first
        // row.
        QString prev, prevName;
        qint64 written = 0;
        {
            // Read forward once in key order, the total last.
            ForwardReader rs(db, QStringLiteral("SELECT w.*, %1 AS nCreLine FROM %2 w%3 ORDER BY w.iRow")
                                     .arg(creditColumn, kBalanceWork, creditJoin));
            const std::array<int, kTotalsCount> at = totalsIndexes(rs);
            const int iTotal = rs.fieldIndex(QStringLiteral("bTotal"));
            const int iNaco1 = rs.fieldIndex(QStringLiteral("Naco1")), iName1 = rs.fieldIndex(QStringLiteral("Name1"));
            const int iNaco2 = rs.fieldIndex(QStringLiteral("Naco2")), iName2 = rs.fieldIndex(QStringLiteral("Name2"));
            const int iCredit = rs.fieldIndex(QStringLiteral("nCreLine"));
            while (rs.next()) {
                const bool total = rs.value(iTotal).toInt() != 0;
                const QString naco1 = rs.value(iNaco1).toString();
                const BalanceTotals row = totalsOf(rs, at);
                // Zero rows are passed over before they can open a group or count for the caption.
                // The total is exempt and is written even when it is zero.
                if (!total && allZero(row)) continue;
                if (total || written % kCaptionEvery == 0)
                    say(run, total ? QStringLiteral("正在处理(合计)的数据")
                                   : QStringLiteral("正在处理(%1,%2)的数据")
                                         .arg(rs.value(iName1).toString(), rs.value(iName2).toString()));
                ++written;
                // A group closes when the first code changes or the total arrives. The last group
                // has no following row, so it depends on the total being there and being read
                // last.
                if (!prev.isEmpty() && (total || naco1 != prev)) {
                    sum.beginDir = GetBalanceDir(sum.beginLocal);
                    sum.endDir = GetBalanceDir(sum.endLocal);
                    // With detail rows the subtotal is labelled as such; without them it is the
                    // group's own line and carries its code and name. Both labels, with the tabs
                    // added next, fill four cells, so the direction word stands in the fifth
                    // column as on detail rows.
                    const QString label = bMX ? QStringLiteral("小计：\t") : prev + QLatin1Char('\t') + prevName;
                    run.grid.addRow(label + QStringLiteral("\t\t\t") + FormatSubtotalRow(sum, qp));
                    ResetBalanceTotals(sum);
                }
                if (total) {
                    run.grid.addRow(QStringLiteral("合计：\t\t\t\t") + FormatBalanceRow(row, qp));
                    prev.clear();
                    continue;
                }
                prev = naco1;
                prevName = rs.value(iName1).toString();
                // Added whether or not detail rows are shown, since the group's line is made from
                // this sum.
                addToSum(sum, row);
                // A detail row has four key cells, the twenty balance cells and one for the credit
                // line, which stays empty when none was asked for.
                if (bMX) {
                    const Money line = credit ? rs.value(iCredit).toMoney() : Money();
                    QString text = naco1;
                    text.reserve(256);
                    for (const QString& c : {prevName, rs.value(iNaco2).toString(), rs.value(iName2).toString(),
                                             FormatBalanceRow(row, qp), AmountCell(line)}) {
                        text += QLatin1Char('\t');
                        text += c;
                    }
                    run.grid.addRow(text);
                }
            }
        }
        run.grid.setRedraw(true);
        // The reader has left its scope by now, so the table is no longer being read when it is
        // dropped.
        dropQuietly(db, kBalanceWork);
    });
}

// ---- Three-column balance ----

QString GetMonthTotalText(int period, int lastClosedPeriod)
{
    const int c = lastClosedPeriod == 13 ? 0 : lastClosedPeriod;
    return period > c || period == 0 ? QStringLiteral("当前合计") : QStringLiteral("本月合计");
}

// Open periods and period 0 read "当前累计". Among closed ones a single period gets "本年累计": the end
// period for a leaf account, the last closed period otherwise. With 6 closed and a non-leaf
// account, 5 reads "累    计", 6 "本年累计" and 7 "当前累计".
QString GetCumTotalText(int period, int endPeriod, bool leaf, int lastClosedPeriod)
{
    const int c = lastClosedPeriod == 13 ? 0 : lastClosedPeriod;
    if (c >= period && period != 0) {
        const bool year = leaf ? period == endPeriod : period == c;
        return year ? QStringLiteral("本年累计") : QStringLiteral("累    计");
    }
    return QStringLiteral("当前累计");
}

// Groups by period and one dimension, so the first key of the result is the period number and
// sorts as a number. The request's column names are rewritten as in the balance table, and the
// account's leaf and direction flags are passed on for the fill.
ThreeColumnStatement ComposeThreeColumnStatement(const LedgerRun& run, LedgerRequest& r, QString& dimensionCode,
                                                 const QString& account)
{
    const Session& s = run.s;
    const DimensionMaster mx = checkedMaster(r.MXTable, r.MXCode, r.MXName);
    r.StrMXXM = mapColumn(r.StrMXXM, s.side);
    r.StrFLXM = mapColumn(r.StrFLXM, s.side);
    r.StrCXXM = mapColumn(r.StrCXXM, s.side);
    const QString mxxm = lineColumn(r.StrMXXM);
    const QString cxxm = r.StrCXXM.trimmed().isEmpty() ? QString() : lineColumn(r.StrCXXM);
    const int S = r.IntMonth1;
    const int E = r.IntMonth2;

    QString src = QStringLiteral("GL_accvouch");
    dropQuietly(*s.db, kTmpQc);
    SqlParams sourceParams;
    // Unlike the balance table, this takes lines without a partner too, and the class columns
    // depend on the filter column, as no class is grouped by here.
    if (!run.book.glHoldsOpenings) {
        // The partner's class and district are not columns of the lines.
        if (s.db->isSqlite()) {
            buildTmpQc(run, E, false, isClassColumn(cxxm));
            src = kTmpQc;
        } else {
            // Read in the statement itself (in parallel, no copy); "#TmpQc"
            // stays for the next run as a view of the same lines.
            src = linesWithOpenings(run, E, false, isClassColumn(cxxm), sourceParams);
            // The same values serve twice: quoted into the view's text here and bound to the
            // statement below.
            keepLinesAsTmpQcView(*s.db, src, sourceParams);
        }
    } else if (isClassColumn(cxxm)) {
        src = s.isAp() ? QStringLiteral("Ap_GlDetailVend") : QStringLiteral("Ap_GlDetailCust");
    }

    // The filter is composed without the request's item selection. It also yields the two account
    // flags.
    const Filter f = composeFilter(run, r, dimensionCode, account, cxxm, false);
    const QString ma = aliasOf(mx, "mx");

    ThreeColumnStatement t;
    t.leaf = f.leaf;
    t.directionFlag = f.directionFlag;
    // Summed by period and code first, the dimension's names joined to the
    // sums (as the balance table does); the year's sums are never read.
    t.statement.sql = QStringLiteral("SELECT a.k1 AS Naco1, a.k1 AS Name1, %1.%2 AS NaCo2, %1.%3 AS Name2, ")
                          .arg(ma, mx.code, mx.name)
                      + summedColumns(QStringLiteral("a"), false)
                      + QStringLiteral(" FROM (SELECT g.iPeriod AS k1, g.%1 AS k2, ").arg(mxxm) + aggregates(S, false)
                      + QStringLiteral(" FROM ") + src + QStringLiteral(" g INNER JOIN code ON code.ccode = g.ccode")
                      + QStringLiteral(" WHERE (g.iflag IS NULL OR g.iflag = 2) AND g.iPeriod <= %1 AND g.%2 IS NOT NULL "
                                       "AND g.ccode IS NOT NULL")
                            .arg(E)
                            .arg(mxxm)
                      + f.sql + QStringLiteral(" GROUP BY g.iPeriod, g.%1) a").arg(mxxm)
                      + QStringLiteral(" INNER JOIN %1 %2 ON %2.%3 = a.k2").arg(mx.table, ma, mx.code);
    t.statement.params = sourceParams;
    // Source values before filter values, following their places in the text.
    t.statement.params.insert(t.statement.params.end(), f.params.begin(), f.params.end());
    return t;
}

void LoadThreeColumnBalance(const LedgerRun& run, LedgerRequest& r, QString& dimensionCode, const QString& account)
{
    guarded(run, {kTmpQc}, [&] {
        const ThreeColumnStatement t = ComposeThreeColumnStatement(run, r, dimensionCode, account);
        run.grid.reset(2, 2, 2);
        FillThreeColumnBalance(run, t.statement, r.IntMonth2, t.directionFlag, t.leaf);
        // "#TmpQc" stays for the next run, which drops it first.
    });
}

// Reads the grouped rows once and keeps two things running: the opening, summed from rows before
// the start period, and the movements since. It writes one opening line, then two lines per row
// with a movement, so a period with two dimension values gives two pairs.
void FillThreeColumnBalance(const LedgerRun& run, const LedgerStatement& statement, int endPeriod, int directionFlag,
                            bool leaf)
{
    Db& db = *run.s.db;
    guarded(run, {kThreeColumnWork}, [&] {
        const QString qp = GetNumFormat(run.s.quantityDecimals, true);
        // A direction flag other than 1 turns the foreign and quantity balances of a "平" line,
        // where the local balance gives no direction.
        const bool flip = directionFlag != 1;
        const auto line = [](std::initializer_list<QString> cells) {
            QString row;
            row.reserve(160);
            bool firstCell = true;
            for (const QString& c : cells) {
                if (!firstCell) row += QLatin1Char('\t');
                row += c;
                firstCell = false;
            }
            return row;
        };
        // A balance's word, and its foreign and quantity balances turned
        // with it; a "平" line is negated when the direction flag asks.
        const auto balanceCells = [&](Money b, Money f, double q, bool isOpening) {
            const QString dir = GetBalanceDir(b);
            const bool credit = b < Money();
            const bool neg = dir == QStringLiteral("平") && flip;
            const Money fs = credit ? -f : f;
            const double qs = credit ? -q : q;
            const Money abs = credit ? -b : b;
            return std::array<QString, 4>{dir, quantityCell(neg ? -qs : qs, qp), AmountCell(neg ? -fs : fs),
                                          AmountCell(neg && !isOpening ? -abs : abs)};
        };
        run.grid.setRedraw(false);

        // The result read forward by period and dimension value. Its rows
        // are grouped by period: the balance before the start comes only
        // from periods before it, all read before the first row with a
        // movement. The opening sums every such row (every period, every
        // value of the dimension) and is the first line; each row with a
        // movement then gives its period line with the running balance
        // and its cumulative line.
        Money ob, of;
        double oq = 0;
        bool openingWritten = false;
        const auto writeOpening = [&] {
            const auto o = balanceCells(ob, of, oq, true);
            // Ten cells stand before the balance, as on the period lines, so that the four balance
            // cells fall in the same columns.
            run.grid.addRow(line({QString(), QString(), QString(), QStringLiteral("期初余额"), QString(), QString(), QString(),
                                  QString(), QString(), QString(), o[0], o[1], o[2], o[3]}));
            openingWritten = true;
        };
        // The rows are read by position, 0 for the period up to 9 for ncc_s, so the order here is
        // binding for the reads below and for the second SELECT over the work table.
        const QString cells = QStringLiteral(
            "q.Naco1, COALESCE(q.mbb, 0) AS mbb, COALESCE(q.mbb_f, 0) AS mbb_f, COALESCE(q.nbb_s, 0) AS nbb_s, "
            "COALESCE(q.mdd, 0) AS mdd, COALESCE(q.mcc, 0) AS mcc, COALESCE(q.mdd_f, 0) AS mdd_f, COALESCE(q.mcc_f, 0) AS mcc_f, "
            "COALESCE(q.ndd_s, 0) AS ndd_s, COALESCE(q.ncc_s, 0) AS ncc_s");
        QString reading = QStringLiteral("SELECT ") + cells + QStringLiteral(" FROM (") + statement.sql
                          + QStringLiteral(") q ORDER BY q.Naco1, q.NaCo2");
        SqlParams readingParams = statement.params;
        if (!db.isSqlite()) {
            // PostgreSQL plans a cursor's statement for one process; the
            // grouped rows are made by a CREATE … AS, which it runs with
            // parallel workers, and the cursor reads them in order.
            dropQuietly(db, kThreeColumnWork);
            // NaCo2 is added to the table because the later ORDER BY needs it; it is not among the
            // values read.
            db.exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT ").arg(kThreeColumnWork) + cells
                        + QStringLiteral(", q.NaCo2 FROM (") + statement.sql + QStringLiteral(") q"),
                    statement.params);
            reading = QStringLiteral("SELECT q.Naco1, q.mbb, q.mbb_f, q.nbb_s, q.mdd, q.mcc, q.mdd_f, q.mcc_f, q.ndd_s, q.ncc_s "
                                     "FROM %1 q ORDER BY q.Naco1, q.NaCo2")
                          .arg(kThreeColumnWork);
            // The values were used up in filling the work table, and the new SELECT has no
            // placeholders.
            readingParams.clear();
        }
        {
            ForwardReader rs(db, reading, readingParams);
            Money bal, fbal, cd, cc, cdf, ccf;
            double qbal = 0, cdq = 0, ccq = 0;
            while (rs.next()) {
                // The opening must be added before the test for movements: rows of earlier periods
                // have no movement of their own and are skipped by it.
                ob += rs.value(1).toMoney();
                of += rs.value(2).toMoney();
                oq += rs.value(3).toDouble();
                const Money mdd = rs.value(4).toMoney(), mcc = rs.value(5).toMoney();
                const Money mddF = rs.value(6).toMoney(), mccF = rs.value(7).toMoney();
                const double nddS = rs.value(8).toDouble(), nccS = rs.value(9).toDouble();
                if (mdd.isZero() && mcc.isZero() && mddF.isZero() && mccF.isZero() && nddS == 0 && nccS == 0) continue;
                // Rows come by period, so at the first movement the opening is complete. With an
                // opening of 100, a debit of 50 and then a credit of 30, the lines that follow
                // show 150 and 120.
                if (!openingWritten) writeOpening();
                const int period = rs.value(0).toInt();
                bal += mdd - mcc;
                fbal += mddF - mccF;
                qbal += nddS - nccS;
                cd += mdd;
                cc += mcc;
                cdf += mddF;
                ccf += mccF;
                cdq += nddS;
                ccq += nccS;
                const QString p2 = QStringLiteral("%1").arg(period, 2, 10, QLatin1Char('0'));
                const QString p = QString::number(period);
                // The running balance is the opening plus the movements so far; the opening itself
                // stays unchanged, so it is not counted twice.
                const auto b = balanceCells(ob + bal, of + fbal, oq + qbal, false);
                run.grid.addRow(line({p2, QString(), QString(), GetMonthTotalText(period, run.s.lastClosedPeriod),
                                      quantityCell(nddS, qp), AmountCell(mddF), AmountCell(mdd), quantityCell(nccS, qp),
                                      AmountCell(mccF), AmountCell(mcc), b[0], b[1], b[2], b[3], p}));
                // The cumulative line repeats the period and leaves its balance cells empty. Its
                // sums begin with the first movement row read.
                run.grid.addRow(line({p2, QString(), QString(),
                                      GetCumTotalText(period, endPeriod, leaf, run.s.lastClosedPeriod),
                                      quantityCell(cdq, qp), AmountCell(cdf), AmountCell(cd), quantityCell(ccq, qp),
                                      AmountCell(ccf), AmountCell(cc), QString(), QString(), QString(), QString(), p}));
            }
        }
        // With no movement at all the opening line is still written, even when there were no rows
        // and it shows "平".
        if (!openingWritten) writeOpening();
        if (!db.isSqlite()) dropQuietly(db, kThreeColumnWork);
        run.grid.setRedraw(true);
    });
}

}  // namespace arap
