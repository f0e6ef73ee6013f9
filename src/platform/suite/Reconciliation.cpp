/*
 * Compares the receivables or payables rows in Ap_Detail with the general ledger lines in
 * GL_accvouch, per partner over a date range. The request travels as attributes of one XML root
 * element. DzQuery parses it, sums both sources in one statement and writes what it resolved back
 * into the request; DzLayout and DzDetailQuery build on that updated text. DzDetailQuery then
 * lists, for one partner, the rows that can explain a difference. Both queries use positional
 * placeholders, so the parameter list has to grow in the same order as the SQL text. They return a
 * message on failure and an empty text on success.
 */
#include "platform/suite/Reconciliation.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/ItemClass.h"

#include <QDomDocument>
#include <QDomElement>

namespace arap {

namespace {

const QString kRoot = QStringLiteral("root");

// The caller supplies the document because the element is a handle into it: SetDzAttributes
// changes the element and then serialises the same document. Text that does not parse, or whose
// top element has another name, gives a null element.
QDomElement rootOf(QDomDocument& doc, const QString& xml)
{
    if (!doc.setContent(xml)) return QDomElement();
    QDomElement e = doc.documentElement();
    return e.tagName() == kRoot ? e : QDomElement();
}

QDate dateOf(const QString& text)
{
    const QString t = text.trimmed();
    // Only the first ten characters count, so a time after the date is dropped: 2024-03-05
    // 08:30:00 reads as 5 March 2024. Text matching neither form stays an invalid date, which
    // ParseDzRequest turns into a refusal.
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(t.left(10), QStringLiteral("yyyy/MM/dd"));
    return d;
}

QString iso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The figures in the order of the record set: for each group a quantity,
// a foreign and a local amount.
const char* const kGroups[] = {"BA", "DA", "CA", "qc", "jf", "df", "EA", "qm"};

struct Account {
    QString currency, measure;
    bool dept = false, item = false;
    QString itemClass;
};

Account accountOf(Db& db, const QString& code)
{
    Account a;
    const RecordSet rs = db.query(
        QStringLiteral("SELECT cexch_name, cmeasure, bdept, bitem, cass_item FROM code WHERE ccode = ?"), {code});
    if (rs.isEmpty()) return a;
    a.currency = rs[QStringLiteral("cexch_name")].toString().trimmed();
    a.measure = rs[QStringLiteral("cmeasure")].toString().trimmed();
    a.dept = rs[QStringLiteral("bdept")].toInt() != 0;
    a.item = rs[QStringLiteral("bitem")].toInt() != 0;
    a.itemClass = rs[QStringLiteral("cass_item")].toString().trimmed();
    return a;
}

// The terms of both sources: the accounts, the partner range and the
// currency, with their values. `p` names the partner column, `a` the
// account column, `x` the currency column of the source.
struct Terms {
    QString sql;
    // One value per placeholder in sql, in the same order, so text and values must be appended
    // together.
    SqlParams params;
};

Terms commonTerms(const Session& s, const DzRequest& r, const QString& p, const QString& x)
{
    Terms t;
    // Style 1 reconciles the one account of the request. Otherwise the accounts are those whose
    // cOther in the code table equals the system id, which is why both queries join that table as
    // k.
    if (r.style == 1) {
        t.sql += QStringLiteral(" AND k.ccode = ?");
        t.params.emplace_back(r.ccode);
    } else {
        t.sql += QStringLiteral(" AND k.cOther = ?");
        t.params.emplace_back(s.sysId());
    }
    // An exact partner takes precedence over the range, whose ends are then ignored. In a range
    // both ends are included and either may be left open.
    if (!r.cwlcode.isEmpty()) {
        t.sql += QStringLiteral(" AND %1 = ?").arg(p);
        t.params.emplace_back(r.cwlcode);
    } else {
        if (!r.cdwcode1.isEmpty()) {
            t.sql += QStringLiteral(" AND %1 >= ?").arg(p);
            t.params.emplace_back(r.cdwcode1);
        }
        if (!r.cdwcode2.isEmpty()) {
            t.sql += QStringLiteral(" AND %1 <= ?").arg(p);
            t.params.emplace_back(r.cdwcode2);
        }
    }
    if (!r.cexch_name.isEmpty()) {
        // A row with a blank currency counts as local, so a request for the local currency finds
        // rows stored either way. The term needs two values: the replacement for a blank first,
        // then the currency wanted.
        t.sql += QStringLiteral(" AND COALESCE(NULLIF(%1, ''), ?) = ?").arg(x);
        t.params.emplace_back(s.localCurrency);
        t.params.emplace_back(r.cexch_name);
    }
    return t;
}

void append(SqlParams& to, const SqlParams& from) { to.insert(to.end(), from.begin(), from.end()); }

// A figure of a source: the value when the condition holds, else 0.
QString when(const QString& condition, const QString& value) { return QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(condition, value); }

// The three values (quantity, foreign, local) of debit or credit of a
// source: quantities only on accounts kept in a unit, foreign equal to
// local for the local currency.
struct Columns {
    // The first letter is the value (q quantity, f foreign, l local), the second the side (d
    // debit, c credit). fd and fc hold two placeholders each, both for the local currency; the
    // others hold none.
    QString qd, qc, fd, fc, ld, lc;
};

Columns sideColumns()
{
    // With the local currency in both placeholders this is true for a blank currency as well as
    // for the local one. Such a row shows its local amount as the foreign amount, whatever
    // iDAmount_f or iCAmount_f contains.
    const QString local = QStringLiteral("COALESCE(NULLIF(d.cExch_Name, ''), ?) = ?");
    return Columns{QStringLiteral("CASE WHEN k.cmeasure IS NULL OR k.cmeasure = '' THEN 0 ELSE COALESCE(d.iDAmount_s, 0) END"),
                   QStringLiteral("CASE WHEN k.cmeasure IS NULL OR k.cmeasure = '' THEN 0 ELSE COALESCE(d.iCAmount_s, 0) END"),
                   QStringLiteral("CASE WHEN %1 THEN COALESCE(d.iDAmount, 0) ELSE COALESCE(d.iDAmount_f, 0) END").arg(local),
                   QStringLiteral("CASE WHEN %1 THEN COALESCE(d.iCAmount, 0) ELSE COALESCE(d.iCAmount_f, 0) END").arg(local),
                   QStringLiteral("COALESCE(d.iDAmount, 0)"), QStringLiteral("COALESCE(d.iCAmount, 0)")};
}

Columns glColumns()
{
    const QString local = QStringLiteral("COALESCE(NULLIF(g.cexch_name, ''), ?) = ?");
    return Columns{QStringLiteral("CASE WHEN k.cmeasure IS NULL OR k.cmeasure = '' THEN 0 ELSE COALESCE(g.nd_s, 0) END"),
                   QStringLiteral("CASE WHEN k.cmeasure IS NULL OR k.cmeasure = '' THEN 0 ELSE COALESCE(g.nc_s, 0) END"),
                   QStringLiteral("CASE WHEN %1 THEN COALESCE(g.md, 0) ELSE COALESCE(g.md_f, 0) END").arg(local),
                   QStringLiteral("CASE WHEN %1 THEN COALESCE(g.mc, 0) ELSE COALESCE(g.mc_f, 0) END").arg(local),
                   QStringLiteral("COALESCE(g.md, 0)"), QStringLiteral("COALESCE(g.mc, 0)")};
}

}  // namespace

// Without a usable root, r stays untouched. With one, all fields are filled even if a date is bad,
// and the layout functions rely on that when they ignore the result and read only the style.
bool ParseDzRequest(const QString& xml, DzRequest& r)
{
    QDomDocument doc;
    const QDomElement e = rootOf(doc, xml);
    if (e.isNull()) return false;
    r.style = e.attribute(QStringLiteral("style")).trimmed() == QLatin1String("1") ? 1 : 0;
    r.ccode = e.attribute(QStringLiteral("ccode")).trimmed();
    r.cexch_name = e.attribute(QStringLiteral("cexch_name")).trimmed();
    r.startdate = dateOf(e.attribute(QStringLiteral("startdate")));
    r.enddate = dateOf(e.attribute(QStringLiteral("enddate")));
    r.cdwcode1 = e.attribute(QStringLiteral("cdwcode1")).trimmed();
    r.cdwcode2 = e.attribute(QStringLiteral("cdwcode2")).trimmed();
    r.bnobal = e.attribute(QStringLiteral("bnobal")).trimmed() == QLatin1String("1");
    r.binc = e.attribute(QStringLiteral("binc")).trimmed() == QLatin1String("1");
    r.bfirst = e.attribute(QStringLiteral("bfirst")).trimmed() == QLatin1String("1");
    r.cwlcode = e.attribute(QStringLiteral("cwlcode")).trimmed();
    r.cwlname = e.attribute(QStringLiteral("cwlname"));
    return r.startdate.isValid() && r.enddate.isValid();
}

// Existing attributes of the same name are overwritten and all others kept, so the caller's own
// entries survive the round trip through DzQuery. Unusable XML is replaced by a fresh root rather
// than refused.
QString SetDzAttributes(const QString& xml, const QList<std::pair<QString, QString>>& values)
{
    QDomDocument doc;
    QDomElement e = rootOf(doc, xml);
    if (e.isNull()) {
        doc = QDomDocument();
        e = doc.createElement(kRoot);
        doc.appendChild(e);
    }
    for (const auto& [name, value] : values) e.setAttribute(name, value);
    return doc.toString(-1).trimmed();
}

QString DzAttribute(const QString& xml, const QString& name)
{
    QDomDocument doc;
    const QDomElement e = rootOf(doc, xml);
    return e.isNull() ? QString() : e.attribute(name);
}

// Case and outer blanks do not matter, and an empty id means the general ledger. An id outside the
// list comes back trimmed, in its own spelling.
QString DzSystemName(const QString& sysId)
{
    const QString id = sysId.trimmed().toUpper();
    if (id == QLatin1String("AR")) return QStringLiteral("应收");
    if (id == QLatin1String("AP")) return QStringLiteral("应付");
    if (id.isEmpty() || id == QLatin1String("GL")) return QStringLiteral("总账");
    return sysId.trimmed();
}

// Each source is one SELECT yielding nine figures of its own and nine zeros for the other. UNION
// ALL stacks them and the outer GROUP BY adds them up by partner, department or item, and
// currency, so a partner found in one source alone still gets a row, with zeros opposite. On an
// Error, request and records keep their old values, because both are assigned only after the query
// has succeeded.
QString DzQuery(const Session& s, QString& request, RecordSet& records)
{
    DzRequest r;
    if (!ParseDzRequest(request, r)) return QStringLiteral("对账条件不正确。");
    if (r.style == 1 && r.ccode.isEmpty()) return QStringLiteral("请选择对账科目。");
    try {
        Db& db = *s.db;
        const bool ap = s.isAp();
        Account acc;
        if (r.style == 1) acc = accountOf(db, r.ccode);
        // An account kept both by department and by item is broken down by department only. Style
        // 0 can span several accounts and gets no breakdown.
        const bool byDept = r.style == 1 && acc.dept;
        const bool byItem = r.style == 1 && !acc.dept && acc.item;
        // One account needs one currency: the request's, else the account's, else the local one.
        // Style 0 without a currency instead keeps currencies apart through the ex column.
        if (r.style == 1 && r.cexch_name.isEmpty())
            r.cexch_name = acc.currency.isEmpty() ? s.localCurrency : acc.currency;
        const QString start = iso(r.startdate);
        // The end is exclusive and one day later, so entries with a time on the last day still
        // count: an end of 2024-03-31 becomes a limit below 2024-04-01.
        const QString endExcl = iso(r.enddate.addDays(1));
        const QString cur = s.localCurrency;

        // The side: its control accounts' rows up to the end date, the
        // openings being period 0 and the rows before the start; rows
        // without voucher only when asked; no copies of voucher lines.
        const Columns sc = sideColumns();
        // Opening and movement exclude each other: with a start of 2024-03-01, a period 2 row
        // dated 29 February is opening and a period 3 row dated 1 March is movement. Period 0 is
        // opening whatever its date.
        const QString sOpen = QStringLiteral("(d.iPeriod = 0 OR d.dRegDate < ?)");
        const QString sMoved = QStringLiteral("(d.iPeriod > 0 AND d.dRegDate >= ?)");
        const QString sFz = byDept ? QStringLiteral("COALESCE(d.cDeptCode, '')")
                                   : byItem ? QStringLiteral("COALESCE(d.cItemCode, '')") : QStringLiteral("CAST('' AS TEXT)");
        const QString gFz = byDept ? QStringLiteral("COALESCE(g.cdept_id, '')")
                                   : byItem ? QStringLiteral("COALESCE(g.citem_id, '')") : QStringLiteral("''");
        const QString gp = ap ? QStringLiteral("g.csup_id") : QStringLiteral("g.ccus_id");

        // Each figure's columns bind their values in order: an opening's
        // date, the foreign test's currency twice, a movement's date.
        auto figureSql = [&](const Columns& c, const QString& open, const QString& moved, SqlParams& params) {
            // Balances are positive in the side's normal direction: debit less credit for
            // receivables, credit less debit for payables. A payable with debit 30 and credit 100
            // opens at 70.
            auto sgn = [ap](const QString& d, const QString& cr) {
                return ap ? QStringLiteral("(%1) - (%2)").arg(cr, d) : QStringLiteral("(%1) - (%2)").arg(d, cr);
            };
            QStringList cols;
            // Adds one column and its values together. The condition's date comes first in the
            // text, then two currency values for each foreign amount. A signed opening holds two
            // foreign amounts, hence 2; a movement holds one. The nine columns bind 9 dates and 8
            // currencies, 17 values in all.
            auto add = [&](const QString& cond, const QString& value, const SqlParams& condValues, int currencyTests) {
                cols << when(cond, value);
                append(params, condValues);
                for (int i = 0; i < currencyTests; ++i) {
                    params.emplace_back(cur);
                    params.emplace_back(cur);
                }
            };
            // This order fixes the figure numbers: 0 to 2 opening, 3 to 5 debit, 6 to 8 credit,
            // each as quantity, foreign, local. The ledger's figures are shifted by 9, and the
            // names and closing balances below count on both.
            add(open, sgn(c.qd, c.qc), {start}, 0);
            add(open, sgn(c.fd, c.fc), {start}, 2);
            add(open, sgn(c.ld, c.lc), {start}, 0);
            add(moved, c.qd, {start}, 0);
            add(moved, c.fd, {start}, 1);
            add(moved, c.ld, {start}, 0);
            add(moved, c.qc, {start}, 0);
            add(moved, c.fc, {start}, 1);
            add(moved, c.lc, {start}, 0);
            return cols;
        };
        QStringList zeros;
        for (int i = 0; i < 9; ++i) zeros << QStringLiteral("0");
        auto aliased = [](QStringList cols, int first) {
            for (int i = 0; i < cols.size(); ++i) cols[i] += QStringLiteral(" AS v%1").arg(first + i);
            return cols.join(QStringLiteral(", "));
        };

        SqlParams params;
        QString side = QStringLiteral("SELECT d.cDwCode AS wl, %1 AS fz, COALESCE(NULLIF(d.cExch_Name, ''), ?) AS ex, ").arg(sFz);
        // Bound before figureSql runs, since the placeholder of the ex column stands ahead of the
        // figures and figureSql appends its values as it is called.
        params.emplace_back(cur);
        side += aliased(figureSql(sc, sOpen, sMoved, params), 0) + QStringLiteral(", ") + aliased(zeros, 9);
        side += QStringLiteral(" FROM Ap_Detail d JOIN code k ON k.ccode = d.cCode"
                               " WHERE d.cFlag = ? AND (d.iPeriod = 0 OR d.dRegDate < ?) AND COALESCE(d.iFlag, 0) <> 3"
                               " AND d.cDwCode IS NOT NULL AND d.cDwCode <> ''");
        params.emplace_back(s.sysId());
        params.emplace_back(endExcl);
        // Period 0 rows stay in even without a voucher id; any other row must carry one unless
        // binc is set.
        if (!r.binc) side += QStringLiteral(" AND (d.iPeriod = 0 OR COALESCE(d.cPZID, '') <> '')");
        const Terms st = commonTerms(s, r, QStringLiteral("d.cDwCode"), QStringLiteral("d.cExch_Name"));
        side += st.sql;
        append(params, st.params);

        // The general ledger: valid lines (booked or not) naming a partner
        // on the same accounts; its openings are period 0 and the lines
        // before the start.
        const Columns gc = glColumns();
        const QString gOpen = QStringLiteral("(g.iPeriod = 0 OR g.dbill_date < ?)");
        const QString gMoved = QStringLiteral("(g.iPeriod > 0 AND g.dbill_date >= ?)");
        QString gl = QStringLiteral("SELECT %1 AS wl, %2 AS fz, COALESCE(NULLIF(g.cexch_name, ''), ?) AS ex, ").arg(gp, gFz);
        params.emplace_back(cur);
        gl += aliased(zeros, 0) + QStringLiteral(", ") + aliased(figureSql(gc, gOpen, gMoved, params), 9);
        gl += QStringLiteral(" FROM GL_accvouch g JOIN code k ON k.ccode = g.ccode"
                             " WHERE (g.iPeriod = 0 OR g.dbill_date < ?) AND (g.iflag IS NULL OR g.iflag = 2)"
                             " AND %1 IS NOT NULL AND %1 <> ''")
                  .arg(gp);
        params.emplace_back(endExcl);
        const Terms gt = commonTerms(s, r, gp, QStringLiteral("g.cexch_name"));
        gl += gt.sql;
        append(params, gt.params);

        QStringList names;
        for (const char* g : kGroups) {
            // The closing groups are skipped because they are computed below. The other six give
            // 18 names, so index i names the column v with that number: v4 is DA_f and v11 is qc.
            if (QByteArray(g) == "EA" || QByteArray(g) == "qm") continue;
            names << QStringLiteral("%1_s").arg(QLatin1String(g)) << QStringLiteral("%1_f").arg(QLatin1String(g))
                  << QLatin1String(g);
        }
        QStringList sums;
        auto sumOf = [](int i, bool quantity) {
            return quantity ? QStringLiteral("CAST(SUM(u.v%1) AS DOUBLE PRECISION)").arg(i)
                            : QStringLiteral("CAST(SUM(u.v%1) AS BIGINT)").arg(i);
        };
        for (int i = 0; i < 18; ++i) sums << sumOf(i, i % 3 == 0) + QStringLiteral(" AS ") + names.at(i);
        // Closing balances: opening plus the increase less the decrease.
        for (int side2 = 0; side2 < 2; ++side2) {
            // b is the first figure of the source, 0 or 9. The ledger's local closing (k = 2) is
            // v11 + v14 - v17 for receivables. For payables v14 and v17 change places, so an
            // opening of 70 with debit 30 and credit 50 closes at 90.
            const int b = side2 * 9;
            const QString prefix = side2 == 0 ? QStringLiteral("EA") : QStringLiteral("qm");
            for (int k = 0; k < 3; ++k) {
                const QString up = QStringLiteral("u.v%1").arg(b + 3 + k);
                const QString down = QStringLiteral("u.v%1").arg(b + 6 + k);
                const QString expr = QStringLiteral("SUM(u.v%1) + SUM(%2) - SUM(%3)").arg(b + k).arg(ap ? down : up, ap ? up : down);
                sums << QStringLiteral("CAST(%1 AS %2) AS %3")
                            .arg(expr, k == 0 ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("BIGINT"),
                                 prefix + (k == 0 ? QStringLiteral("_s") : k == 1 ? QStringLiteral("_f") : QString()));
            }
        }
        // A left join keeps a partner whose code the archive lacks, with null names. The names go
        // through MAX because the rows are grouped by code, not by name.
        const QString partner = ap ? QStringLiteral("LEFT JOIN Vendor p ON p.cVenCode = u.wl")
                                   : QStringLiteral("LEFT JOIN Customer p ON p.cCusCode = u.wl");
        const QString pName = ap ? QStringLiteral("p.cVenName") : QStringLiteral("p.cCusName");
        const QString pAbbr = ap ? QStringLiteral("p.cVenAbbName") : QStringLiteral("p.cCusAbbName");
        QString fzJoin, fzName = QStringLiteral("CAST('' AS TEXT)");
        if (byDept) {
            fzJoin = QStringLiteral(" LEFT JOIN Department dp ON dp.cDepCode = u.fz");
            fzName = QStringLiteral("dp.cDepName");
        } else if (byItem) {
            const QString items = ItemRowsSql(db, acc.itemClass);
            if (!items.isEmpty()) {
                fzJoin = QStringLiteral(" LEFT JOIN (%1) it ON it.citemcode = u.fz").arg(items);
                fzName = QStringLiteral("it.citemname");
            }
        }
        // All texts go in through a single arg call, which does not search inserted text for
        // further place markers. side must precede gl here, as their values do in params.
        const QString sql =
            QStringLiteral("SELECT u.wl AS WLCode, MAX(%1) AS WLName, MAX(%2) AS WLAbbName, u.fz AS FZcode, MAX(%3) AS FZName, "
                           "u.ex AS cExch_Name, %4 FROM (%5 UNION ALL %6) u %7%8 GROUP BY u.wl, u.fz, u.ex "
                           "ORDER BY u.wl, u.fz, u.ex")
                .arg(pName, pAbbr, fzName, sums.join(QStringLiteral(", ")), side, gl, partner, fzJoin);
        records = db.query(sql, params);
        // The resolved currency, unit and breakdown go back into the request: DzLayout reads bdept
        // and bitem to add its columns, and DzDetailQuery takes the currency as given.
        request = SetDzAttributes(request, {{QStringLiteral("cexch_name"), r.cexch_name},
                                            {QStringLiteral("cmeasure"), r.style == 1 ? acc.measure : QString()},
                                            {QStringLiteral("bdept"), byDept ? QStringLiteral("1") : QStringLiteral("0")},
                                            {QStringLiteral("bitem"), byItem ? QStringLiteral("1") : QStringLiteral("0")}});
        return QString();
    } catch (const Error& e) {
        return e.description();
    }
}

// Expects the request as DzQuery returned it, with cwlcode set to one partner: no default currency
// is worked out here, so a blank one lists every currency. Openings are left out; only rows dated
// within the range appear.
QString DzDetailQuery(const Session& s, const QString& request, RecordSet& records)
{
    DzRequest r;
    if (!ParseDzRequest(request, r)) return QStringLiteral("对账条件不正确。");
    if (r.cwlcode.isEmpty()) return QStringLiteral("对账条件不正确。");
    try {
        Db& db = *s.db;
        const bool ap = s.isAp();
        const QString cur = s.localCurrency;
        const QString start = iso(r.startdate);
        const QString endExcl = iso(r.enddate.addDays(1));
        const QString gp = ap ? QStringLiteral("g.csup_id") : QStringLiteral("g.ccus_id");
        const QString valid = QStringLiteral("(%1.iflag IS NULL OR %1.iflag = 2)");
        SqlParams params;
        QStringList parts;
        // Debit values come first, then credit. The two foreign amounts hold four placeholders in
        // total, which currencyTests fills.
        auto values = [](const Columns& c) {
            return QStringLiteral("%1 AS nd_s, %2 AS md_f, %3 AS md, %4 AS nc_s, %5 AS mc_f, %6 AS mc")
                .arg(c.qd, c.fd, c.ld, c.qc, c.fc, c.lc);
        };
        auto currencyTests = [&](SqlParams& p) {
            for (int i = 0; i < 4; ++i) p.emplace_back(cur);
        };
        // Both SELECTs need the same columns in the same order for the UNION ALL, so columns that
        // only the ledger has are filled here with 0 or empty text.
        if (r.binc) {
            // The side's rows in the dates that no voucher carries yet.
            QString side = QStringLiteral(
                               "SELECT 0 AS kind, d.dRegDate AS dbill_date, "
                               "(SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = d.cVouchType) AS coutbillsign, "
                               "d.cVouchID AS coutid, 0 AS ino_id, '' AS cSign, d.cCode AS cCode, d.cDigest AS cDigest, %1, "
                               "'' AS coutsysname, 0 AS ibook, '' AS coutsign, '' AS coutno_id, 0 AS iPeriod, 0 AS inid, "
                               "d.Auto_ID AS ord FROM Ap_Detail d JOIN code k ON k.ccode = d.cCode "
                               "WHERE d.cFlag = ? AND d.iPeriod > 0 AND d.dRegDate >= ? AND d.dRegDate < ? "
                               "AND COALESCE(d.cPZID, '') = '' AND COALESCE(d.iFlag, 0) <> 3")
                               .arg(values(sideColumns()));
            currencyTests(params);
            params.emplace_back(s.sysId());
            params.emplace_back(start);
            params.emplace_back(endExcl);
            const Terms t = commonTerms(s, r, QStringLiteral("d.cDwCode"), QStringLiteral("d.cExch_Name"));
            side += t.sql;
            append(params, t.params);
            parts << side;
        }
        // The general ledger's lines in the dates that the side's rows do
        // not stand behind: made by another system or by hand, or on a
        // voucher of this side whose debit or credit on the partner and
        // account differs from the side's rows linked to it.
        const QString glSum = QStringLiteral("(SELECT COALESCE(SUM(g2.%1), 0) FROM GL_accvouch g2 WHERE g2.coutno_id = g.coutno_id "
                                             "AND g2.ccode = g.ccode AND g2.%2 = %3 AND %4)");
        // The sums cover the whole voucher for the partner and account, not one line: ledger
        // debits of 60 and 40 match a single side row of 100 and stay hidden, while a side row of
        // 90 brings up both lines. COALESCE turns a missing counterpart into 0; a null would make
        // the comparison unknown and could drop the line.
        const QString sideSum = QStringLiteral("(SELECT COALESCE(SUM(d2.%1), 0) FROM Ap_Detail d2 WHERE d2.cPZID = g.coutno_id "
                                               "AND d2.cFlag = ? AND d2.cCode = g.ccode AND d2.cDwCode = %2 AND COALESCE(d2.iFlag, 0) <> 3)");
        const QString pcol = ap ? QStringLiteral("csup_id") : QStringLiteral("ccus_id");
        QString gl = QStringLiteral(
                         "SELECT 1 AS kind, g.dbill_date AS dbill_date, "
                         "COALESCE((SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = g.coutbillsign), g.coutbillsign) AS coutbillsign, "
                         "g.coutid AS coutid, g.ino_id AS ino_id, g.csign AS cSign, g.ccode AS cCode, g.cdigest AS cDigest, %1, "
                         "COALESCE(g.coutsysname, '') AS coutsysname, COALESCE(g.ibook, 0) AS ibook, COALESCE(g.coutsign, '') AS coutsign, "
                         "COALESCE(g.coutno_id, '') AS coutno_id, g.iPeriod AS iPeriod, g.inid AS inid, g.i_id AS ord "
                         "FROM GL_accvouch g JOIN code k ON k.ccode = g.ccode "
                         "WHERE g.iPeriod > 0 AND g.dbill_date >= ? AND g.dbill_date < ? AND %2 "
                         "AND (COALESCE(g.coutsysname, '') <> ? OR %3 <> %4 OR %5 <> %6)")
                         .arg(values(glColumns()), valid.arg(QStringLiteral("g")),
                              glSum.arg(QStringLiteral("md"), pcol, gp, valid.arg(QStringLiteral("g2"))),
                              sideSum.arg(QStringLiteral("iDAmount"), gp),
                              glSum.arg(QStringLiteral("mc"), pcol, gp, valid.arg(QStringLiteral("g2"))),
                              sideSum.arg(QStringLiteral("iCAmount"), gp));
        // Values in text order: four currencies, the two dates, then the system id three times,
        // for the coutsysname test and for cFlag in the debit and the credit subquery.
        currencyTests(params);
        params.emplace_back(start);
        params.emplace_back(endExcl);
        params.emplace_back(s.sysId());
        params.emplace_back(s.sysId());
        params.emplace_back(s.sysId());
        const Terms t = commonTerms(s, r, gp, QStringLiteral("g.cexch_name"));
        gl += t.sql;
        append(params, t.params);
        parts << gl;
        // kind sorts first, so the side's rows without a voucher stand above the ledger's lines.
        records = db.query(QStringLiteral("SELECT * FROM (%1) x ORDER BY kind, dbill_date, iPeriod, cSign, ino_id, inid, ord")
                               .arg(parts.join(QStringLiteral(" UNION ALL "))),
                           params);
        return QString();
    } catch (const Error& e) {
        return e.description();
    }
}

namespace {

// Alignment codes of the ledger grid.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kCentre = 2;

void head(DzGridLayout& l, int r1, int c1, int r2, int c2, const QString& text) { l.heads.push_back({r1, c1, r2, c2, text}); }

const QStringList& triple()
{
    static const QStringList t{QStringLiteral("数量"), QStringLiteral("外币"), QStringLiteral("本币")};
    return t;
}

}  // namespace

DzGridLayout DzLayout(const Session& s, const QString& request)
{
    DzRequest r;
    ParseDzRequest(request, r);
    const QString word = s.isAp() ? QStringLiteral("供应商") : QStringLiteral("客户");
    const bool dept = DzAttribute(request, QStringLiteral("bdept")) == QLatin1String("1");
    const bool item = DzAttribute(request, QStringLiteral("bitem")) == QLatin1String("1");
    DzGridLayout l;
    // Narrow leading columns (codes open whole, names are cut with "…"):
    // the closing balances of both sides and the differences beside them
    // fit a screen 1280 wide.
    QStringList leading{word + QStringLiteral("编码"), word + QStringLiteral("名称"), word + QStringLiteral("简称")};
    QList<int> widths{900, 1400, 1000};
    if (dept || item) {
        const QString w = dept ? QStringLiteral("部门") : QStringLiteral("项目");
        leading << w + QStringLiteral("编码") << w + QStringLiteral("名称");
        widths << 900 << 1400;
    }
    if (r.style == 0) {
        leading << QStringLiteral("币种");
        widths << 600;
    }
    const int lead = int(leading.size());
    // 36 is 3 systems by 4 figures by 3 values. One account kept by department has 5 leading
    // columns and 41 in all; style 0 without a breakdown has 4 and 40.
    l.cols = lead + 36;
    l.fixedCols = lead;
    for (int c = 0; c < lead; ++c) {
        head(l, 0, c, 1, c, leading.at(c));
        l.widths << widths.at(c);
        l.aligns << kLeft;
    }
    const QString systems[] = {s.isAp() ? QStringLiteral("应付系统") : QStringLiteral("应收系统"), QStringLiteral("总账系统"),
                               QStringLiteral("差额")};
    const QString figures[] = {QStringLiteral("期初余额"), QStringLiteral("借方发生"), QStringLiteral("贷方发生"),
                               QStringLiteral("期末余额")};
    int c = lead;
    // The figures stand as opening, debit, credit, closing, whereas DzQuery returns both closings
    // after all other figures and no differences at all. Its columns therefore have to be placed
    // by name, not by position.
    for (const QString& sys : systems)
        for (const QString& f : figures) {
            head(l, 0, c, 0, c + 2, sys + f);
            for (int i = 0; i < 3; ++i) {
                head(l, 1, c + i, 1, c + i, triple().at(i));
                l.widths << 1200;
                l.aligns << kRight;
            }
            c += 3;
        }
    return l;
}

DzGridLayout DzDetailLayout(const Session& s, const QString& request)
{
    Q_UNUSED(s);
    DzRequest r;
    ParseDzRequest(request, r);
    DzGridLayout l;
    QStringList leading{QStringLiteral("日期"), QStringLiteral("单据类型"), QStringLiteral("单据号"), QStringLiteral("凭证号")};
    QList<int> widths{1100, 1400, 1400, 1000};
    if (r.style == 0) {
        leading << QStringLiteral("科目");
        widths << 1200;
    }
    leading << QStringLiteral("摘要");
    widths << 2400;
    // c runs on through all blocks and ends as the column count: 5 leading columns, 6 values and 2
    // final ones make 13 in style 1, and the account column makes it 14 in style 0.
    int c = 0;
    for (int i = 0; i < leading.size(); ++i, ++c) {
        head(l, 0, c, 1, c, leading.at(i));
        l.widths << widths.at(i);
        l.aligns << (i == 0 ? kCentre : kLeft);
    }
    l.fixedCols = 1;
    for (const QString& side : {QStringLiteral("借方"), QStringLiteral("贷方")}) {
        head(l, 0, c, 0, c + 2, side);
        for (int i = 0; i < 3; ++i) {
            head(l, 1, c + i, 1, c + i, triple().at(i));
            l.widths << 1600;
            l.aligns << kRight;
        }
        c += 3;
    }
    head(l, 0, c, 1, c, QStringLiteral("来源"));
    l.widths << 2200;
    l.aligns << kLeft;
    ++c;
    head(l, 0, c, 1, c, QStringLiteral("联查"));
    // A width of 0 keeps the column in the grid without giving it room on screen.
    l.widths << 0;
    l.aligns << kLeft;
    ++c;
    l.cols = c;
    return l;
}

}  // namespace arap
