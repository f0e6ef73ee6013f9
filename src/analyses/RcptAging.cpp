/*
 * Ages the receivable or payable amounts settled in a period and hands them out row by row as text
 * cells. RunAging builds an AgingRun, which checks the column names, fills a temporary table with
 * the period's receipt lines, joins it to the ledger and writes the requested layout. The interval
 * and month layouts sum per object and detail object, in SQL where possible and otherwise row by
 * row; the document layout lists documents under their interval. Both ways of ageing must agree,
 * so IntervalBucket and the SQL of bucketColumns have to change together. The work table must be
 * filled before a statement reads it.
 */
#include "analyses/RcptAging.h"

#include "analyses/DebtAnalysis.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/ForwardReader.h"
#include "platform/db/SqlValue.h"
#include "platform/docsvc/DueDateSvc.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/ByteText.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <array>
#include <optional>

namespace arap {

namespace {

// The condition dialog's order over the debt analysis's object table.
constexpr std::array<int, kAgingObjectCount> kOrder{kDebtPartner,     kDebtPartnerClass,    kDebtHeadPartner,
                                                    kDebtDepartment,  kDebtPerson,          kDebtDistrict,
                                                    kDebtHeadDepartment, kDebtHeadPerson,   kDebtInventory,
                                                    kDebtInventoryClass};

const QString W = QString::fromLatin1(kAgingWorkTable);

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Every column a statement names comes from the two object tables.
void checkColumn(const QString& column)
{
    // A column name cannot be a bound parameter, so the request's names are joined into the SQL
    // text as they stand. A name found in neither table throws here, in the constructor, before a
    // statement is built.
    for (int i = 0; i < kAgingObjectCount; ++i) {
        const AgingObject o = AgingObjectOf(Side::AR, i);
        if (same(column, o.code) || same(column, o.name)) return;
    }
    for (const AgingDetail& d : AgingDetailsOf(Side::AR, true))
        if (same(column, d.code) || same(column, d.name) || same(column, d.abbreviation)) return;
    throw Error(54950, QStringLiteral("RunAging"), QStringLiteral("账龄分析：未知的分析列 ") + column);
}

// Classes, districts and departments take their sub-codes too.
bool byPrefix(const QString& column)
{
    // A sub-code begins with its parent's code, so a filter on "01" also has to find "0101".
    // Columns not in this list are matched by equality in objectFilter.
    for (const char* c : {"cDwCCode", "cDwDCode", "cInvCCode", "cDeptCode", "cHDptCode"})
        if (same(column, QLatin1String(c))) return true;
    return false;
}

// The pattern belongs with ESCAPE '!' in objectFilter: the wildcards and the escape sign itself
// get a '!' in front. The code "A_1" becomes "A!_1%", which finds "A_1" and "A_12" but not "AB1".
QString likePrefix(const QString& code)
{
    QString out;
    for (const QChar c : code) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('!');
        out += c;
    }
    return out + QLatin1Char('%');
}

// A date column's text: "yyyy-MM-dd..." read directly, anything else as
// the database layer reads it.
QDate dateOf(const Field& f)
{
    // A text such as "2024-03-05 00:00:00" is read from its first ten characters. A part that is
    // not all digits gives -1 and leaves the text to toDate. "2024-02-30" passes the digit test
    // and comes back as an invalid QDate, which days() turns into an error.
    const QString t = f.toString();
    if (t.size() >= 10 && t[4] == u'-' && t[7] == u'-') {
        const auto digits = [&](int from, int n) {
            int v = 0;
            for (int i = from; i < from + n; ++i) {
                if (!t[i].isDigit()) return -1;
                v = v * 10 + t[i].digitValue();
            }
            return v;
        };
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0) return QDate(y, m, d);
    }
    return f.toDate();
}

// "t.a, t.b" of the columns.
QString prefixed(const QString& table, const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns) out << table + c;
    return out.join(QStringLiteral(", "));
}

QString amountText(Money m) { return m.isZero() ? QString() : m.toGroupedString(2); }

// part ÷ whole × 100 to four decimals; 0 when the whole is 0.
Money share(Money part, Money whole)
{
    return whole.isZero() ? Money() : Money::fromWhole(100).mulDiv(part, whole, 4);
}

QString bucketShare(Money part, Money whole)
{
    // One part in a whole of 3 gives 33.3333 from share and shows as 33.33. A zero part leaves the
    // cell empty, as amountText does for amounts.
    return part.isZero() || whole.isZero() ? QString() : share(part, whole).toString(2);
}

// The figures of one detail object, one analysis object or the whole run.
struct Figures {
    // One sum per bucket of the request, in the same order. add() indexes the other object's
    // buckets by this one's size, so figures that are added together must be built with the same
    // count.
    std::vector<Money> buckets;
    // The total stays zero while rows are being read; endDetail in intervals() forms it from the
    // buckets and the advance, and add() carries it upwards from there.
    Money advance, total;
    explicit Figures(size_t n = 0) : buckets(n) {}
    void add(const Figures& o)
    {
        for (size_t k = 0; k < buckets.size(); ++k) buckets[k] += o.buckets[k];
        advance += o.advance;
        total += o.total;
    }
};

// Six leading cells (code, name, abbreviation, total, advance, advance in percent) and then two
// per bucket, amount and percent of the total. Four buckets make 6 + 8 = 14 cells. The count row
// at the end of intervals() is built by hand and must keep the same shape.
QStringList figureRow(const QString& c0, const QString& c1, const QString& c2, const Figures& f)
{
    QStringList cells{c0, c1, c2, amountText(f.total), amountText(f.advance), amountText(share(f.advance, f.total))};
    for (const Money& m : f.buckets) cells << amountText(m) << bucketShare(m, f.total);
    return cells;
}

// One row of the settled amounts.
struct Settled {
    // dueText stays text because an empty one has a meaning of its own: dueDate() then falls back
    // on the document date.
    QString object, detail, vType, vId, objectName, detailName, detailAbb, typeName, dueText;
    // read() leaves receiptDate and settleDate invalid unless the run's reference date needs them,
    // and leaves all three invalid for an advance, which is not aged.
    QDate documentDate, receiptDate, settleDate;
    Money amount;
    bool advance = false;
};

// One run for one request. It keeps references to the session, its database and the request, so
// these must outlive it. The constructor settles the choices that hold for the whole run: currency
// column, filter, due date rule and data rights.
class AgingRun {
public:
    AgingRun(const Session& s, const AgingRequest& r) : s(s), db(*s.db), r(r), ap(s.isAp()), due(*s.db)
    {
        for (const QString& c : {r.cxCode, r.cxName, r.mxCode, r.mxName, r.mxAbbName}) checkColumn(c);
        foreign = AgingForeign(s, r.currency);
        filter = AgingFilterOf(r.strCX, r.range);
        // The partner's payment terms can be looked up only when the analysis object's code is
        // itself a partner code, because dueDate() uses that code as the key. For other objects
        // the request's dueByPartner has no effect.
        partnerDue = r.dueByPartner && (same(r.cxCode, QStringLiteral("cDwCode")) || same(r.cxCode, QStringLiteral("cHDwCode")));
        // The condition is built on the column names cAuthID and cDeptCode, so the source has to
        // offer both: source() selects p.iid as cAuthID, and ledgerKeys() adds the department as
        // soon as this text is not empty. Without a pub service no rights condition is added.
        if (s.pub)
            rights = s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"), QStringLiteral("cAuthID"),
                                          QStringLiteral("cDeptCode"));
    }

    void run(const std::function<void(const QStringList&)>& sink, const Progress& progress)
    {
        // Two set-based stages: the period's receipt lines, then their ages.
        ProgressSteps steps(progress, 2);
        steps.next(QStringLiteral("正在读取本期收付款"));
        // The statements of both layouts join the work table, so it has to be complete before
        // either is started.
        buildWorkTable();
        steps.next(QStringLiteral("正在计算账龄"));
        if (r.layout == AgingLayout::Document)
            documents(sink);
        else
            intervals(sink);
        steps.finish();
    }

private:
    const Session& s;
    Db& db;
    const AgingRequest& r;
    bool ap;
    DueDateSvc due;
    bool foreign = false;
    bool partnerDue = false;
    AgingFilter filter;
    QString rights;
    QHash<QString, std::pair<QString, QString>> terms;  // partner: payment name, terms id


    void buildWorkTable()
    {
        // The table is temporary and belongs to the connection, and a run does not remove it at
        // its end. One left by an earlier run would make the CREATE below fail.
        try {
            db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + W);
        } catch (const std::exception&) {
        }
        db.exec(QStringLiteral("CREATE TEMP TABLE %1 (ID BIGINT NOT NULL, dSDate TEXT)").arg(W));
        // Takes the lines whose receipt header is dated within the period, both ends included,
        // with the header's date as dSDate. The ID is what Ap_Detail.iClosesID points to.
        db.exec(QStringLiteral("INSERT INTO %1 (ID, dSDate) SELECT Ap_CloseBills.ID, Ap_CloseBill.dVouchDate "
                               "FROM Ap_CloseBills INNER JOIN Ap_CloseBill ON Ap_CloseBills.iID = Ap_CloseBill.iID "
                               "WHERE Ap_CloseBill.cFlag = ? AND Ap_CloseBill.dVouchDate >= ? AND Ap_CloseBill.dVouchDate <= ?")
                    .arg(W),
                {s.sysId(), r.start, r.end});
        // The index serves the join and also keeps a line from standing twice: a second row with
        // the same ID would double that line's ledger amounts.
        db.exec(QStringLiteral("CREATE UNIQUE INDEX ix_%1_ID ON %1 (ID)").arg(W));
        // Without statistics of the work table the databases take it for a
        // large one and read the whole ledger instead of the period's few
        // receipt lines.
        db.exec(QStringLiteral("ANALYZE ") + (db.isSqlite() ? QStringLiteral("temp.") + W : W));
    }

    // The ledger rows of the period's receipt lines, summed by the ledger's
    // own keys first, with only the partner attributes the run names: the
    // detail view joins every archive to every ledger row.
    // The ledger's keys: the partner, and the department (when named or read
    // by the data rights), the person and the inventory when named.
    QStringList ledgerKeys() const
    {
        // All five names of the request count, not just the codes: a run that shows only a
        // department's name still needs the department code in the groups to join its archive.
        const QStringList named{r.cxCode, r.cxName, r.mxCode, r.mxName, r.mxAbbName};
        const auto names = [&](const QStringList& cs) {
            for (const QString& c : cs)
                if (named.contains(c, Qt::CaseInsensitive)) return true;
            return false;
        };
        // The partner is a key in every run because source() joins the partner archive on
        // g.cDwCode.
        QStringList keys{QStringLiteral("cDwCode")};
        if (!rights.isEmpty() || names({QStringLiteral("cDeptCode"), QStringLiteral("cDepName")})) keys << QStringLiteral("cDeptCode");
        if (names({QStringLiteral("cPerson"), QStringLiteral("cPersonName")})) keys << QStringLiteral("cPerson");
        // The inventory class is not read from the ledger but reached through the inventory
        // archive, so a class code or class name also needs cInvCode as a key.
        if (names({QStringLiteral("cInvCode"), QStringLiteral("cInvName"), QStringLiteral("cInvCCode"), QStringLiteral("cInvCName")}))
            keys << QStringLiteral("cInvCode");
        return keys;
    }
    // Keys finer than the two objects: the groups are summed again by them.
    bool regroups() const
    {
        // Customer by department has the keys cDwCode and cDeptCode, both of them objects of the
        // run, so the groups are final. Customer class by department also groups by cDwCode, which
        // is neither object; several customers of one class then have to be summed again.
        for (const QString& k : ledgerKeys())
            if (!same(k, r.cxCode) && !same(k, r.mxCode)) return true;
        return false;
    }

    // The summed rows of `rows` aged and summed again per key in one pass:
    // the advance, one sum per bucket and the highest counter document whose
    // dates are no dates (Null when all are), with their values in order.
    QString bucketColumns(const QString& rows, const QStringList& keys, SqlParams& params) const
    {
        // The ledger row's own due date comes first. An empty text counts as missing, like Null,
        // and the document date takes its place, the same rule as in dueDate().
        const QString due = QStringLiteral("COALESCE(NULLIF(x.cAccountPDate, ''), x.dVDate)");
        QString ref = QStringLiteral("x.dSDate");
        if (r.reference == AgingReference::Settlement) ref = QStringLiteral("x.dRegDate");
        SqlParams refs;
        if (r.reference == AgingReference::CutOff) {
            // The cut-off date is a bound value, unlike the two column references. It is put in
            // twice at first, because the guarded form below names the reference twice.
            ref = QStringLiteral("CAST(? AS TEXT)");
            refs = {dateText(r.cutOff), dateText(r.cutOff)};
        }
        // A text that is no date gives Null (SQLite's own answer; PostgreSQL
        // would refuse the statement).
        QString days = db.dialect().daysBetween(due, ref);
        // The CASE text holds the reference once in its LIKE test and once in the day count, which
        // makes two placeholders for a cut-off date. SQLite uses the plain day count with one
        // placeholder, so one of the two values is dropped; otherwise the later parameters would
        // be shifted by one.
        if (!db.isSqlite())
            days = QStringLiteral("CASE WHEN %1 LIKE '____-__-__%' AND %2 LIKE '____-__-__%' THEN %3 END").arg(due, ref, days);
        else
            if (!refs.empty()) refs.pop_back();
        // A bucket takes the days up to its bound that no earlier bucket
        // took: above the highest earlier bound, as IntervalBucket reads them.
        QStringList sums{QStringLiteral("SUM(CASE WHEN y.adv = 1 THEN y.amount END) AS adv")};
        // The highest bound met so far, not just the previous one, so that bounds out of order
        // still give the first matching bucket. With the bounds 0, 30, 60 and a last bucket the
        // tests are days <= 0, 0 < days <= 30, 30 < days <= 60 and days > 60.
        std::optional<int> earlier;
        for (size_t i = 0; i < r.buckets.size(); ++i) {
            QString test;
            // The last bucket has no upper test, and its own bound is not read. The values are
            // pushed in the order of their question marks: upper bound first, then the earlier
            // one.
            if (i + 1 < r.buckets.size()) {
                test = QStringLiteral(" AND y.days <= ?");
                params.push_back(r.buckets[i].bound);
            }
            if (earlier) {
                test += QStringLiteral(" AND y.days > ?");
                params.push_back(*earlier);
            }
            // Reached when there is a single bucket, which takes every row with a readable day
            // count. Rows without one go to the "bad" column instead.
            if (test.isEmpty()) test = QStringLiteral(" AND y.days IS NOT NULL");
            sums << QStringLiteral("SUM(CASE WHEN y.adv = 0%1 THEN y.amount END) AS b%2").arg(test).arg(i);
            if (i + 1 < r.buckets.size()) earlier = std::max(earlier.value_or(r.buckets[i].bound), r.buckets[i].bound);
        }
        // One document number is enough here: intervals() stops the run with it, so an unreadable
        // date cannot silently drop an amount from the buckets.
        sums << QStringLiteral("MAX(CASE WHEN y.adv = 0 AND y.days IS NULL THEN y.cCoVouchID END) AS bad");
        // Parameters follow their place in the SQL text: the bucket bounds stand in the outer
        // select list, the reference date in the inner one, and the parameters of `rows` come last
        // and are added by the caller.
        params.insert(params.end(), refs.begin(), refs.end());
        // The limit keeps the days a column of their own, worked out once
        // per row, not once per bucket tested.
        return QStringLiteral("SELECT %1, %2 FROM (SELECT %3, CASE WHEN x.cCoVouchType LIKE '4%' THEN 1 ELSE 0 END AS adv, "
                              "x.cCoVouchID, x.FMoney AS amount, %4 AS days FROM (%5) x%6) y GROUP BY %1")
            .arg(prefixed(QStringLiteral("y."), keys), sums.join(QStringLiteral(", ")), prefixed(QStringLiteral("x."), keys), days, rows,
                 db.isSqlite() ? QStringLiteral(" LIMIT -1") : QStringLiteral(" OFFSET 0"));
    }

    // Returns a bracketed subselect with the alias v. params is overwritten, not extended, so this
    // must run before objectFilter() adds its values. regroup tells the caller whether the rows
    // still have to be summed per object; with bucketed the ageing is already done inside.
    QString source(SqlParams& params, bool& regroup, bool bucketed = false) const
    {
        const QString partner = ap ? QStringLiteral("Vendor") : QStringLiteral("Customer");
        const QString key = ap ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode");
        const QString pre = ap ? QStringLiteral("Ven") : QStringLiteral("Cus");
        const QString cls = ap ? QStringLiteral("cVCCode") : QStringLiteral("cCCCode");
        struct Attr {
            const char* column;
            QString expr, join;
        };
        // Each entry gives a request column, the expression that supplies it and the joins it
        // needs. In the expressions g is the grouped ledger and p the partner; the other aliases
        // are made by the entry's own join. Only entries named in the request are used.
        const Attr attrs[] = {
            {"cDwName", QStringLiteral("p.c%1Name").arg(pre), {}},
            {"cDwAbbName", QStringLiteral("p.c%1AbbName").arg(pre), {}},
            {"cDwCCode", QStringLiteral("p.") + cls, {}},
            {"cDwCName", ap ? QStringLiteral("pc.cVCName") : QStringLiteral("pc.cCCName"),
             QStringLiteral(" LEFT JOIN %1Class pc ON pc.%2 = p.%2").arg(partner, cls)},
            {"cHDwCode", QStringLiteral("p.c%1HeadCode").arg(pre), {}},
            {"cHDwName", QStringLiteral("hp.c%1Name").arg(pre),
             QStringLiteral(" LEFT JOIN %1 hp ON hp.%2 = p.c%3HeadCode").arg(partner, key, pre)},
            {"cDwDCode", QStringLiteral("p.cDCCode"), {}},
            {"cDCName", QStringLiteral("dc.cDCName"), QStringLiteral(" LEFT JOIN DistrictClass dc ON dc.cDCCode = p.cDCCode")},
            {"cDepName", QStringLiteral("dp.cDepName"), QStringLiteral(" LEFT JOIN Department dp ON dp.cDepCode = g.cDeptCode")},
            {"cHDptCode", QStringLiteral("p.c%1Depart").arg(pre), {}},
            {"cHDepName", QStringLiteral("hdp.cDepName"),
             QStringLiteral(" LEFT JOIN Department hdp ON hdp.cDepCode = p.c%1Depart").arg(pre)},
            {"cPersonName", QStringLiteral("ps.cPersonName"), QStringLiteral(" LEFT JOIN Person ps ON ps.cPersonCode = g.cPerson")},
            {"cHPsnCode", QStringLiteral("p.c%1PPerson").arg(pre), {}},
            {"cHPersonName", QStringLiteral("hps.cPersonName"),
             QStringLiteral(" LEFT JOIN Person hps ON hps.cPersonCode = p.c%1PPerson").arg(pre)},
            {"cInvName", QStringLiteral("iv.cInvName"), QStringLiteral(" LEFT JOIN Inventory iv ON iv.cInvCode = g.cInvCode")},
            {"cInvCCode", QStringLiteral("iv.cInvCCode"), QStringLiteral(" LEFT JOIN Inventory iv ON iv.cInvCode = g.cInvCode")},
            {"cInvCName", QStringLiteral("ivc.cInvCName"),
             QStringLiteral(" LEFT JOIN Inventory iv ON iv.cInvCode = g.cInvCode LEFT JOIN InventoryClass ivc ON ivc.cInvCCode = "
                            "iv.cInvCCode")},
        };
        const QStringList named{r.cxCode, r.cxName, r.mxCode, r.mxName, r.mxAbbName};
        const QStringList keys = ledgerKeys();
        // The settling side of the ledger: the debit amount for payables, the credit amount for
        // receivables. With "_f" added it names the foreign currency column.
        const QString credit = ap ? QStringLiteral("iDAmount") : QStringLiteral("iCAmount");
        // The period's receipt lines lead: SQLite's sampled statistics take
        // the ledger's side index for a selective one and would read the
        // whole ledger, probing the work table for each row.
        const QString join = db.isSqlite() ? QStringLiteral("%1 z CROSS JOIN Ap_Detail d WHERE d.iClosesID = z.ID AND ").arg(W)
                                           : QStringLiteral("%1 z INNER JOIN Ap_Detail d ON d.iClosesID = z.ID WHERE ").arg(W);
        // Aged in the database, the groups carry only what the ageing reads:
        // each column more makes every sorted row longer.
        QString sums = QStringLiteral("MAX(d.dVouchDate) AS dVDate, MAX(d.cAccountPDate) AS cAccountPDate");
        // Aged in the database, the receipt date is left out unless it is the reference date;
        // bucketColumns reads x.dSDate in that case alone.
        if (!bucketed || r.reference == AgingReference::Receipt) sums += QStringLiteral(", MAX(z.dSDate) AS dSDate");
        if (!bucketed)
            sums += QStringLiteral(", SUM(d.%1) AS FMoney, SUM(d.%1_f) AS FMoney_f, SUM(d.iDAmount - d.iCAmount) AS net").arg(credit);
        else
            sums += QStringLiteral(", SUM(d.%1%2) AS FMoney").arg(credit, foreign ? QStringLiteral("_f") : QString());
        // Two period tests work together: the work table limits the receipt's own date, and
        // dRegDate limits the ledger row's. Grouping by dRegDate as well keeps settlements of one
        // document on different days apart, which the settlement reference needs.
        QString inner = QStringLiteral(
                            "SELECT d.%1, d.cCoVouchType, d.cCoVouchID, d.dRegDate, %2 FROM %3"
                            "d.dRegDate >= ? AND d.dRegDate <= ? AND d.cVouchType LIKE '4%' "
                            "AND d.cProcStyle NOT IN ('9K', '9L') AND d.iFlag < 3 AND d.cFlag = ? ")
                            .arg(keys.join(QStringLiteral(", d.")), sums, join);
        params = {r.start, r.end, s.sysId()};
        const QString cur = r.currency.trimmed();
        // A blank currency or "所有币种" takes the rows of every currency. Naming the local currency
        // still filters the rows, although AgingForeign then keeps the local amounts.
        if (!cur.isEmpty() && cur != QStringLiteral("所有币种")) {
            inner += QStringLiteral("AND d.cExch_name = ? ");
            params.push_back(cur);
        }
        inner += QStringLiteral("GROUP BY d.%1, d.cCoVouchType, d.cCoVouchID, d.dRegDate").arg(keys.join(QStringLiteral(", d.")));
        // Keys no finer than the two objects: the groups are the run's own.
        regroup = regroups();
        // Groups whose debits and credits cancel out are dropped, but only once the groups are
        // final. If they are to be summed again, the test waits for statement(): two customers of
        // one class with +100 and -100 would each pass here and still cancel in the class.
        if (!regroup) inner += QStringLiteral(" HAVING SUM(d.iDAmount - d.iCAmount) <> 0");
        QStringList cols;
        for (const QString& k : keys) cols << QStringLiteral("g.") + k;
        if (bucketed) {
            // Aged and summed per key and bucket before any archive is joined.
            SqlParams front;
            // The bucket query wraps the ledger query, and its own placeholders stand before the
            // wrapped text. Its values therefore go in front of those collected so far.
            inner = bucketColumns(inner, keys, front);
            front.insert(front.end(), params.begin(), params.end());
            params = front;
            cols << QStringLiteral("g.bad, g.adv");
            for (size_t i = 0; i < r.buckets.size(); ++i) cols << QStringLiteral("g.b%1").arg(i);
            cols << QStringLiteral("p.iid AS cAuthID");
        } else {
            cols << QStringLiteral("g.cCoVouchType, g.cCoVouchID, g.dRegDate, g.dVDate, g.dSDate, g.FMoney, g.FMoney_f, "
                                   "g.cAccountPDate, g.net, ct.cTypeName AS cCoTypeName, p.iid AS cAuthID");
        }
        QString joins;
        for (const Attr& a : attrs) {
            if (!named.contains(QLatin1String(a.column), Qt::CaseInsensitive)) continue;
            cols << a.expr + QStringLiteral(" AS ") + QLatin1String(a.column);
            // An inventory join named twice (name and class) is made once.
            for (const QString& part : a.join.split(QStringLiteral(" LEFT JOIN "), Qt::SkipEmptyParts)) {
                // Splitting takes the join words away, so they are put back before the comparison.
                // With cInvName and cInvCName both named, the first adds iv, and the second finds
                // iv present and adds just ivc. iv has to stand before ivc, whose condition reads
                // it.
                const QString j = QStringLiteral(" LEFT JOIN ") + part;
                if (!joins.contains(j)) joins += j;
            }
        }
        // The type names only where the rows show them.
        if (r.layout == AgingLayout::Document)
            joins += QStringLiteral(" LEFT JOIN Ap_VouchType ct ON ct.cTypeCode = g.cCoVouchType AND ct.cFlag LIKE '%%1%'")
                         .arg(s.letter());
        else if (!bucketed)
            cols.replaceInStrings(QStringLiteral("ct.cTypeName AS cCoTypeName"), QStringLiteral("NULL AS cCoTypeName"));
        // The partner is joined with LEFT JOIN, so ledger rows whose partner is missing from the
        // archive stay in with Null attributes. All texts go into one arg call, which does not
        // search inserted SQL for further place markers.
        return QStringLiteral("(SELECT %1 FROM (%2) g LEFT JOIN %3 p ON p.%4 = g.cDwCode%5) v")
            .arg(cols.join(QStringLiteral(", ")), inner, partner, key, joins);
    }

    // The object filter (a code, a class with its sub-classes, or a range)
    // and the data rights, on the source's rows.
    QString objectFilter(SqlParams& params) const
    {
        QString sql;
        // Both ends give a range, a lone start gives a class with its sub-codes or an exact match,
        // and a lone end gives an upper limit. The values are added in the order of the text,
        // after those of the source.
        if (!filter.from.isEmpty()) {
            if (!filter.to.isEmpty()) {
                sql += QStringLiteral("AND v.%1 >= ? ").arg(r.cxCode);
                params.push_back(filter.from);
            } else if (byPrefix(r.cxCode)) {
                sql += QStringLiteral("AND v.%1 LIKE ? ESCAPE '!' ").arg(r.cxCode);
                params.push_back(likePrefix(filter.from));
            } else {
                sql += QStringLiteral("AND v.%1 = ? ").arg(r.cxCode);
                params.push_back(filter.from);
            }
        }
        if (!filter.to.isEmpty()) {
            sql += QStringLiteral("AND v.%1 <= ? ").arg(r.cxCode);
            params.push_back(filter.to);
        }
        if (!rights.isEmpty()) sql += QStringLiteral("AND ") + rights + QLatin1Char(' ');
        return sql;
    }

    // The settled amounts: one row per analysis object, detail object,
    // counter document and settlement date.
    QString statement(SqlParams& params) const
    {
        bool regroup = true;
        const QString from = source(params, regroup);
        // Both forms must list the same fourteen columns in the same order, because read() takes
        // them by position: 7 is the local amount, 8 the foreign one, 10 to 13 the names. A new
        // column belongs at the end of both.
        QString sql = regroup ? QStringLiteral(
                                    "SELECT MAX(v.%1) AS iXM_id, MAX(v.%2) AS ienter_id, v.cCoVouchType AS cVType, "
                                    "v.cCoVouchID AS cVID, MAX(v.dVDate) AS dVDate, MAX(v.dSDate) AS dSDate, v.dRegDate AS dRDate, "
                                    "SUM(v.FMoney) AS FMoney, SUM(v.FMoney_f) AS FMoney_f, MAX(v.cAccountPDate) AS cAccountPDate, "
                                    "MAX(v.%3) AS iXM_name, MAX(v.%4) AS ienter_name, MAX(v.%5) AS ienter_abbname, "
                                    "MAX(v.cCoTypeName) AS cVTypeName FROM %6 WHERE 1 = 1 ")
                              : QStringLiteral(
                                    "SELECT v.%1 AS iXM_id, v.%2 AS ienter_id, v.cCoVouchType AS cVType, v.cCoVouchID AS cVID, "
                                    "v.dVDate, v.dSDate, v.dRegDate AS dRDate, v.FMoney, v.FMoney_f, v.cAccountPDate, "
                                    "v.%3 AS iXM_name, v.%4 AS ienter_name, v.%5 AS ienter_abbname, v.cCoTypeName AS cVTypeName "
                                    "FROM %6 WHERE 1 = 1 ");
        sql = sql.arg(r.cxCode, r.mxCode, r.cxName, r.mxName, r.mxAbbName, from);
        // The filter's placeholders follow the source in the text, and so do its values in params.
        sql += objectFilter(params);
        if (regroup)
            sql += QStringLiteral("GROUP BY v.%1, v.%2, v.cCoVouchType, v.cCoVouchID, v.dRegDate HAVING SUM(v.net) <> 0 ")
                       .arg(r.cxCode, r.mxCode);
        // A receipt's rows come together in the document layout.
        if (r.layout == AgingLayout::Document)
            sql += QStringLiteral("ORDER BY v.%1, v.cCoVouchType, v.cCoVouchID, v.dRegDate").arg(r.cxCode);
        else
            sql += QStringLiteral("ORDER BY v.%1, v.%2").arg(r.cxCode, r.mxCode);
        // The order is a condition for the readers, which detect a new group by comparing a row
        // with the one before: documents() by receipt, intervals() by object and then detail
        // object.
        return sql;
    }

    // The interval layout with the documents' own due dates and keys no
    // finer than the two objects: the database ages each settled amount and
    // answers one row per object and detail object with the advance, the
    // bucket sums and a document whose dates it cannot read.
    bool agedInDatabase() const { return r.layout == AgingLayout::Interval && !partnerDue && !regroups(); }

    // The column positions are fixed by the reader in intervals(): 0 and 1 the codes, 2 the
    // unreadable document, 3 to 5 the names, 6 the advance and 7 onwards the buckets. Rows with a
    // Null object are left out here, as the row by row path skips them.
    QString bucketed(SqlParams& params) const
    {
        bool regroup = false;
        const QString from = source(params, regroup, true);
        QStringList sums{QStringLiteral("v.adv")};
        for (size_t i = 0; i < r.buckets.size(); ++i) sums << QStringLiteral("v.b%1").arg(i);
        QString sql = QStringLiteral("SELECT v.%1, v.%2, v.bad, v.%3, v.%4, v.%5, %6 FROM %7 "
                                     "WHERE v.%1 IS NOT NULL AND v.%2 IS NOT NULL ")
                          .arg(r.cxCode, r.mxCode, r.cxName, r.mxName, r.mxAbbName, sums.join(QStringLiteral(", ")), from);
        sql += objectFilter(params);
        return sql + QStringLiteral("ORDER BY v.%1, v.%2").arg(r.cxCode, r.mxCode);
    }

    // A row of the settled amounts; the names only when asked, the dates
    // only those the run's reference needs.
    Settled read(const ForwardReader& c, bool names) const
    {
        Settled x;
        x.object = c.value(0).toString();
        x.detail = c.value(1).toString();
        x.vType = c.value(2).toString();
        x.vId = c.value(3).toString();
        x.advance = x.vType.startsWith(QLatin1Char('4'));
        // The foreign column is used when the run is for one currency other than the local one;
        // sums over mixed currencies stay in local money.
        x.amount = (foreign ? c.value(8) : c.value(7)).toMoney();
        if (!x.advance) {
            // The document date is read for every reference, since it is the fallback due date,
            // the base of the payment terms and the key of the month layout.
            x.documentDate = dateOf(c.value(4));
            if (r.reference == AgingReference::Receipt) x.receiptDate = dateOf(c.value(5));
            if (r.reference == AgingReference::Settlement) x.settleDate = dateOf(c.value(6));
            x.dueText = c.value(9).toString();
        }
        if (names) {
            x.objectName = c.value(10).toString();
            x.detailName = c.value(11).toString();
            x.detailAbb = c.value(12).toString();
            x.typeName = c.value(13).toString();
        }
        return x;
    }

    QDate dueDate(const Settled& x)
    {
        const QDate own = x.dueText.trimmed().isEmpty() ? x.documentDate : dateOf(Field(x.dueText));
        // Under partner terms the document's own due date is put aside, even when it is filled,
        // unless the partner is not found.
        if (!partnerDue) return own;
        // The terms are queried once per partner and then kept for the run, as a partner usually
        // comes back with many documents.
        auto it = terms.find(x.object);
        if (it == terms.end()) {
            const QString sql =
                ap ? QStringLiteral("SELECT PayCondition.cPayName, cAccountPID FROM Vendor LEFT JOIN PayCondition "
                                    "ON PayCondition.cPayCode = Vendor.cVenPayCond WHERE cVenCode = ?")
                   : QStringLiteral("SELECT PayCondition.cPayName, cAccountPID FROM Customer LEFT JOIN PayCondition "
                                    "ON PayCondition.cPayCode = Customer.cCusPayCond WHERE cCusCode = ?");
            const RecordSet rs = db.query(sql, {x.object});
            // No such partner: the document's own due date.
            std::pair<QString, QString> t{QStringLiteral("\x01"), QString()};
            if (!rs.isEmpty()) t = {rs.at(0, 0).toString(), rs.at(0, 1).toString()};
            it = terms.insert(x.object, t);
        }
        // The sign \x01 in place of a payment name marks a partner that was looked up and not
        // found. It is cached too, so the query is not repeated, and it stays distinct from a
        // partner with an empty payment name.
        if (it->first == QLatin1String("\x01")) return own;
        return due.DueDate(it->second, x.documentDate, it->first);
    }

    qint64 days(const Settled& x)
    {
        QDate reference = x.receiptDate;
        if (r.reference == AgingReference::Settlement) reference = x.settleDate;
        if (r.reference == AgingReference::CutOff) reference = r.cutOff;
        // Counted from the due date to the reference date: due on 2024-03-01 with the reference
        // 2024-03-31 gives 30, and a reference before the due date gives a negative number. The
        // validity test must come first, because QDate::daysTo returns 0 for an invalid date and
        // the amount would pass as just due.
        const QDate d = dueDate(x);
        if (!reference.isValid() || !d.isValid())
            throw Error(54951, QStringLiteral("RunAging"), QStringLiteral("单据 %1 的日期无法转换").arg(x.vId));
        const qint64 n = d.daysTo(reference);
        if (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min())
            throw Error(54952, QStringLiteral("RunAging"), QStringLiteral("单据 %1 的天数超出范围").arg(x.vId));
        return n;
    }

    int bucketOf(const Settled& x)
    {
        // The month layout goes by the document's own month and needs neither a due date nor a
        // reference date, so days() and its errors are not involved.
        if (r.layout == AgingLayout::Month) return MonthBucket(r.buckets, x.documentDate);
        const qint64 n = days(x);
        return r.layout == AgingLayout::Document ? DocumentBucket(r.buckets, n) : IntervalBucket(r.buckets, n);
    }

    void intervals(const std::function<void(const QStringList&)>& sink)
    {
        const size_t n = r.buckets.size();
        // When object and detail object are the same column, the detail rows already say
        // everything: they are printed even without bMX, and the object rows are left out.
        const bool sameColumn = same(r.cxCode, r.mxCode);
        Figures grand(n), object(n), detail(n);
        std::vector<int> counts(n, 0);
        QString curObject, curObjectName, curDetail, curDetailName, curDetailAbb;
        bool inObject = false, inDetail = false;
        // Closes the running detail object: form its total, print it if wanted, add it to the
        // object, then clear it. The total has to be formed before the row is printed and before
        // add(), which copies it upwards. A second call does nothing.
        const auto endDetail = [&] {
            if (!inDetail) return;
            for (const Money& m : detail.buckets) detail.total += m;
            detail.total += detail.advance;
            if (r.bMX || sameColumn) sink(figureRow(curDetail, curDetailName, curDetailAbb, detail));
            object.add(detail);
            detail = Figures(n);
            inDetail = false;
        };
        const auto endObject = [&] {
            // The open detail object must be added first, or its figures would be missing from the
            // object's row and from the grand total.
            endDetail();
            if (!inObject) return;
            if (!sameColumn) {
                if (r.bMX)
                    sink(figureRow(QStringLiteral("小计： ") + curObject, curObjectName, QString(), object));
                else
                    sink(figureRow(curObject, curObjectName, QString(), object));
            }
            // The count row counts the analysis objects with an amount in a bucket.
            for (size_t k = 0; k < n; ++k)
                if (!object.buckets[k].isZero()) ++counts[k];
            grand.add(object);
            object = Figures(n);
            inObject = false;
        };
        const auto enter = [&](const ForwardReader& c, const QString& obj, const QString& det, int name) {
            // The flag is needed beside the comparison: curObject starts empty, so a first object
            // with an empty code would otherwise look like no change.
            if (!inObject || obj != curObject) {
                endObject();
                inObject = true;
                curObject = obj;
                curObjectName = c.value(name).toString();
            }
            // endObject has cleared inDetail by now, so a detail code that goes on under a new
            // object starts afresh. Department 01 under customers A and B gives two detail rows.
            if (!inDetail || det != curDetail) {
                endDetail();
                inDetail = true;
                curDetail = det;
                curDetailName = c.value(name + 1).toString();
                curDetailAbb = c.value(name + 2).toString();
            }
        };
        SqlParams params;
        if (agedInDatabase()) {
            ForwardReader c(db, bucketed(params), params);
            while (c.next()) {
                enter(c, c.value(0).toString(), c.value(1).toString(), 3);
                // A non-Null value is the number of a document whose dates could not be read. The
                // run ends with the same error that days() raises on the other path.
                if (!c.value(2).isNull())
                    throw Error(54951, QStringLiteral("RunAging"), QStringLiteral("单据 %1 的日期无法转换").arg(c.value(2).toString()));
                detail.advance += c.value(6).toMoney();
                for (size_t k = 0; k < n; ++k) detail.buckets[k] += c.value(7 + int(k)).toMoney();
            }
        }
        else {
            ForwardReader c(db, statement(params), params);
            while (c.next()) {
                if (c.value(0).isNull() || c.value(1).isNull()) continue;
                const Settled x = read(c, false);
                enter(c, x.object, x.detail, 10);
                if (x.advance) {
                    detail.advance += x.amount;
                } else {
                    const int k = bucketOf(x);
                    if (k >= 0) detail.buckets[size_t(k)] += x.amount;
                }
            }
        }
        // Noted before endObject clears the flag. A run without rows writes no total rows at all.
        const bool any = inObject;
        endObject();
        if (!any) return;
        int countTotal = 0;
        // An object with amounts in two buckets counts twice, so this sum can exceed the number of
        // objects. With counts of 3 and 1 the total is 4, and the shares are 75 and 25 percent.
        for (int k : counts) countTotal += k;
        QStringList count{QStringLiteral("合计： "), QStringLiteral("数量"), QString(), QString::number(countTotal), QString(),
                          QString()};
        for (int k : counts)
            count << (k == 0 ? QString() : QString::number(k))
                  << bucketShare(Money::fromWhole(k), Money::fromWhole(countTotal));
        sink(count);
        sink(figureRow(QStringLiteral("合计： "), QStringLiteral("金额"), QString(), grand));
    }

    void documents(const std::function<void(const QStringList&)>& sink)
    {
        const size_t n = r.buckets.size();
        // The rows arrive by object and document but are written by interval, so they are held
        // here per bucket until the reader is done.
        std::vector<std::vector<QStringList>> rows(n);
        std::vector<Money> sums(n);
        std::vector<QStringList> advances;
        Money advanceSum;
        // The receipt whose advance rows are being summed.
        std::optional<Settled> receipt;
        Money receiptSum;
        const auto endReceipt = [&] {
            // An advance can come in several rows with different settlement dates; they are shown
            // as one line. A receipt whose rows add up to zero is left out. The names are those of
            // its first row.
            if (!receipt || receiptSum.isZero()) return;
            advances.push_back({receipt->object, receipt->detailName, receipt->detailAbb, receipt->typeName, receipt->vId,
                                receiptSum.toGroupedString(2), QStringLiteral("0")});
            advanceSum += receiptSum;
        };
        SqlParams params;
        const QString sql = statement(params);
        ForwardReader c(db, sql, params);
        bool any = false;
        while (c.next()) {
            any = true;
            const Settled x = read(c, true);
            if (x.advance) {
                if (!receipt || receipt->object != x.object || receipt->vType != x.vType || receipt->vId != x.vId) {
                    // The previous receipt is written before receipt and receiptSum are replaced,
                    // as endReceipt reads both.
                    endReceipt();
                    receipt = x;
                    receiptSum = Money();
                }
                receiptSum += x.amount;
                continue;
            }
            const qint64 d = days(x);
            const int k = DocumentBucket(r.buckets, d);
            if (k < 0) continue;
            rows[size_t(k)].push_back(
                {x.object, x.detailName, x.detailAbb, x.typeName, x.vId, amountText(x.amount), QString::number(d)});
            sums[size_t(k)] += x.amount;
        }
        // No further row follows to trigger it, so the last receipt is closed here, before the
        // advances are written.
        endReceipt();
        if (!any) return;
        const QString total = QStringLiteral("本区间合计:");
        sink({QStringLiteral("区间0"), ap ? QStringLiteral("预付款") : QStringLiteral("预收款"), QString(), QString(), QString(),
              QString()});
        for (const QStringList& a : advances) sink(a);
        sink({total, QString(), QString(), QString(), QString(), amountText(advanceSum), QString()});
        // Every interval gets its heading and total line, even one without rows, whose total cell
        // stays empty. The heading "区间0" appears twice: above for the advances and here for the
        // amounts not yet due.
        for (size_t k = 0; k < n; ++k) {
            if (k == 0)
                sink({QStringLiteral("区间0"), QStringLiteral("账期内"), QString(), QString(), QString(), QString()});
            else
                sink({QStringLiteral("区间%1").arg(k), QStringLiteral("天数范围：") + r.buckets[k].label, QString(), QString(),
                      QString(), QString()});
            for (const QStringList& row : rows[k]) sink(row);
            sink({total, QString(), QString(), QString(), QString(), amountText(sums[k]), QString()});
        }
    }
};

}  // namespace

AgingObject AgingObjectOf(Side side, int index)
{
    // An index out of range falls back to the first object instead of reading past kOrder. The
    // index counts in the dialog's order; kOrder turns it into the debt analysis's own number, so
    // 2 leads to kDebtHeadPartner.
    if (index < 0 || index >= kAgingObjectCount) index = 0;
    const DebtObjectInfo d = DebtObjectOf(side, kOrder[size_t(index)]);
    return {d.text, d.referKind, d.code, d.name};
}

std::vector<AgingDetail> AgingDetailsOf(Side side, bool byLine)
{
    std::vector<AgingDetail> out;
    out.push_back({side == Side::AP ? QStringLiteral("供应商") : QStringLiteral("客户"), QStringLiteral("cDwCode"),
                   QStringLiteral("cDwName"), QStringLiteral("cDwAbbName")});
    // The inventory exists as a detail object only by line. checkColumn asks for this longer list
    // so that its columns are accepted too. Objects without an abbreviation repeat their name,
    // which keeps the four fields filled.
    if (byLine)
        out.push_back({QStringLiteral("存货"), QStringLiteral("cInvCode"), QStringLiteral("cInvName"), QStringLiteral("cInvName")});
    out.push_back({QStringLiteral("部门"), QStringLiteral("cDeptCode"), QStringLiteral("cDepName"), QStringLiteral("cDepName")});
    out.push_back(
        {QStringLiteral("业务员"), QStringLiteral("cPerson"), QStringLiteral("cPersonName"), QStringLiteral("cPersonName")});
    return out;
}

std::vector<AgingBucket> LoadBillAge(const Session& s)
{
    const RecordSet rs =
        s.db->query(QStringLiteral("SELECT cNum, iCount, cDays FROM Ap_BillAge WHERE cFlag = ? ORDER BY cNum"), {s.sysId()});
    std::vector<AgingBucket> out;
    if (rs.isEmpty()) return out;
    // The bucket for amounts not yet due is put in front, with the bound 0. Without configured
    // rows the list stays empty, and RunAging then returns without output. Configured days of 30,
    // 60 and 90 give the bounds 0, 30, 60 and 90, where the last bucket takes everything above 60.
    out.push_back({QStringLiteral("0"), 0, QStringLiteral("账期内")});
    for (int i = 0; i < rs.recordCount(); ++i)
        out.push_back({rs.at(i, 0).toString(), rs.at(i, 1).toInt(), rs.at(i, 2).toString()});
    return out;
}

std::vector<AgingBucket> MonthBuckets(const QDate& cutOff, int count)
{
    std::vector<AgingBucket> out;
    if (!cutOff.isValid()) return out;
    for (int k = 0; k < count; ++k) {
        // Newest month first: a cut-off of 2024-03-31 and a count of 3 give the keys 202403,
        // 202402 and 202401. The last label gets "以前" because MonthBucket puts older months there
        // as well. The bound is not used for months.
        const QDate m = QDate(cutOff.year(), cutOff.month(), 1).addMonths(-k);
        QString label = QStringLiteral("%1年%2月").arg(m.year()).arg(m.month());
        if (k == count - 1) label += QStringLiteral("以前");
        out.push_back({m.toString(QStringLiteral("yyyyMM")), 0, label});
    }
    return out;
}

bool AgingForeign(const Session& s, const QString& currency)
{
    const QString c = currency.trimmed();
    // False means that the local amounts are read: for a blank currency, for "所有币种" and for the
    // local currency itself.
    return !c.isEmpty() && c != QStringLiteral("所有币种") && c != s.localCurrency;
}

AgingFilter AgingFilterOf(const QString& strCX, bool range)
{
    AgingFilter f;
    const int blank = InStrByte(1, strCX, QStringLiteral(" "));
    // The range "001 005" has its blank at position 4, which gives "001" and "005". Positions
    // count bytes, so the search and both cuts have to use the byte functions. A range without a
    // blank is taken as a single code.
    if (range && blank > 0) {
        f.from = LeftByte(strCX, blank - 1);
        f.to = MidByte(strCX, blank + 1).trimmed();
    } else {
        QString t = strCX;
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
        f.from = t;
    }
    return f;
}

int IntervalBucket(const std::vector<AgingBucket>& b, qint64 days)
{
    const int n = int(b.size());
    if (n == 0) return -1;
    // The last bucket's bound is not tested; it takes what is left. With the bounds 0, 30, 60 and
    // 90, day 30 falls in bucket 1, day 31 in bucket 2, and days 61 and 200 in bucket 3.
    for (int k = 0; k + 1 < n; ++k)
        if (b[size_t(k)].bound >= days) return k;
    return n - 1;
}

int DocumentBucket(const std::vector<AgingBucket>& b, qint64 days)
{
    const int n = int(b.size());
    if (n == 0) return -1;
    if (n == 1) return 0;
    if (days <= b[0].bound) return 0;
    // The lower limit is open and the upper one closed, so a day on a bound belongs to the earlier
    // bucket: with 0, 30 and 60, day 30 goes to bucket 1 and day 31 to bucket 2.
    for (int k = 1; k + 1 < n; ++k)
        if (days > b[size_t(k - 1)].bound && days <= b[size_t(k)].bound) return k;
    if (days > b[size_t(n - 2)].bound) return n - 1;
    return -1;
}

int MonthBucket(const std::vector<AgingBucket>& b, const QDate& documentDate)
{
    const int n = int(b.size());
    if (n == 0) return -1;
    // Keys in the form yyyyMM sort as text in date order, which the comparison below relies on. An
    // invalid date gives an empty key, matches no month and ends in the last bucket.
    const QString key = documentDate.toString(QStringLiteral("yyyyMM"));
    // After the cut-off month: the cut-off month's bucket.
    if (key > b[0].key) return 0;
    for (int k = 0; k + 1 < n; ++k)
        if (b[size_t(k)].key == key) return k;
    return n - 1;
}

QString RunAging(const Session& s, const AgingRequest& r, const std::function<void(const QStringList&)>& row,
                 const Progress& progress)
{
    // An empty bucket list is no error: nothing is written and the result is empty, as after a
    // successful run.
    if (r.buckets.empty()) return QString();
    try {
        // The constructor is inside the try as well, so a rejected column name also comes back as
        // text. Rows handed out before an error are not taken back; the caller has to check the
        // result before using them.
        AgingRun(s, r).run(row, progress);
    } catch (const Error& e) {
        return kAgingErrorText + e.description();
    } catch (const std::exception& e) {
        return kAgingErrorText + QString::fromUtf8(e.what());
    }
    return QString();
}

}  // namespace arap
