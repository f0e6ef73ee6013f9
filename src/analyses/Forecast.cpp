/*
 * Forecasts receivables or payables by due date: open amounts are split into goods, other and
 * advance parts and spread over five weekly or monthly buckets. A condition first becomes object
 * descriptions and bucket bounds, then one SQL statement per source, and every such statement
 * returns the same columns in the same order. When only the ledger is wanted, its statement is
 * itself the result and streams straight to the sink. Otherwise each source is inserted into a
 * temporary table, and a closing selection merges, orders and limits the rows. Parameters are
 * positional, so each helper must append them in the order in which its question marks appear in
 * the finished text.
 */
#include "analyses/Forecast.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/ForwardReader.h"
#include "platform/suite/PubSvc.h"
#include "platform/text/ChineseNumber.h"

namespace arap {

namespace {

// One analysis object: its list text per side, the columns its source rows carry, and for class
// kinds the class table behind it. The texts are also the lookup keys of a condition, so changing
// one changes which stored conditions are recognised.
struct ObjectDef {
    const char* ar;
    const char* ap;
    // Column names as the row sources deliver them. Objects without a short name repeat the name
    // column, so that three columns can be selected for every object.
    const char *code, *name, *abbreviation;
    // Set together or all null: toObject tests the table alone before it copies the other four.
    const char *table, *grade, *end, *classCode, *className;  // class kinds
    // byPrefix makes a single code match everything below it; inventory marks objects that need
    // rows with an inventory code, which keeps the unaudited sources out of the run.
    bool byPrefix, inventory;
};

// The forecast objects in list order; the class kinds carry their class set.
const ObjectDef kObjects[] = {
    {"客户", "供应商", "cDwCode", "cDwName", "cDwAbbName", nullptr, nullptr, nullptr, nullptr, nullptr, false, false},
    {"客户分类", "供应商分类", "cDwCCode", "cDwCName", "cDwCName", "CustomerClass", "iCCGrade", "bCCEnd", "cCCCode", "cCCName",
     true, false},
    {"客户总公司", "供应商总公司", "cHDwCode", "cHDwName", "cHDwName", nullptr, nullptr, nullptr, nullptr, nullptr, false, false},
    {"地区分类", "地区分类", "cDwDCode", "cDCName", "cDCName", "DistrictClass", "iDCGrade", "bDCEnd", "cDCCode", "cDCName", true,
     false},
    {"部门", "部门", "cDeptCode", "cDepName", "cDepName", "Department", "iDepGrade", "bDepEnd", "cDepCode", "cDepName", true, false},
    {"主管部门", "主管部门", "cHDptCode", "cHDepName", "cHDepName", "Department", "iDepGrade", "bDepEnd", "cDepCode", "cDepName",
     true, false},
    {"业务员", "业务员", "cPerson", "cPersonName", "cPersonName", nullptr, nullptr, nullptr, nullptr, nullptr, false, false},
    {"主管业务员", "主管业务员", "cHPsnCode", "cHPersonName", "cHPersonName", nullptr, nullptr, nullptr, nullptr, nullptr, false,
     false},
    {"存货", "存货", "cInvCode", "cInvName", "cInvName", nullptr, nullptr, nullptr, nullptr, nullptr, false, true},
    {"存货分类", "存货分类", "cInvCCode", "cInvCName", "cInvCName", "InventoryClass", "iInvCGrade", "bInvCEnd", "cInvCCode",
     "cInvCName", true, true},
};
// The detail objects: indexes into kObjects.
const int kDetails[] = {0, 2, 4, 5, 6, 7, 8};

// Turns a table entry into the form the statements use. As a detail, an object keeps only its
// three columns and no class table, even a department, because levels are worked out for the
// forecast object alone.
ForecastObject toObject(const ObjectDef& d, bool asDetail)
{
    ForecastObject o;
    o.code = QLatin1String(d.code);
    o.name = QLatin1String(d.name);
    o.abbreviation = QLatin1String(d.abbreviation);
    o.inventory = d.inventory;
    if (asDetail) {
        // Only departments are matched as prefixes among the details.
        o.byPrefix = o.code == QLatin1String("cDeptCode") || o.code == QLatin1String("cHDptCode");
        // Returning here leaves the class fields empty, so a detail object never takes part in the
        // class join.
        return o;
    }
    o.byPrefix = d.byPrefix;
    if (d.table) {
        o.table = QLatin1String(d.table);
        o.grade = QLatin1String(d.grade);
        o.end = QLatin1String(d.end);
        o.classCode = QLatin1String(d.classCode);
        o.className = QLatin1String(d.className);
    }
    return o;
}

// The texts are stored as UTF-8 bytes, hence fromUtf8 here, while the ASCII column names go
// through QLatin1String.
QString sideText(Side side, const ObjectDef& d) { return QString::fromUtf8(side == Side::AP ? d.ap : d.ar); }

// Builds the LIKE pattern for "begins with this code". Wildcards inside the code are escaped with
// '!', and so is '!' itself: A_1 becomes A!_1%, which finds A_10 but not AB1. The pattern needs
// the ESCAPE '!' clause that codeFilter writes. An empty code would match everything, so the
// caller tests for that first.
QString likePrefix(const QString& code)
{
    QString out;
    for (const QChar c : code) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('!');
        out += c;
    }
    return out + QLatin1Char('%');
}

// The sources a load reads; each yields the same per-row contributions.
enum class Source { Ledger, Invoices, Documents, Advances, Goods };

// Amounts are summed as integers, and some databases widen such a sum to another type; the cast
// brings it back to a whole number that read can take as money.
QString money(const QString& e) { return QStringLiteral("CAST(SUM(%1) AS BIGINT)").arg(e); }
QString quantity(const QString& e) { return QStringLiteral("CAST(SUM(%1) AS DOUBLE PRECISION)").arg(e); }

// The column order is a contract between four places: statement selects in it, insert names it,
// finalSelection cuts the list at position 11, and read fetches by position. A column added in one
// must be added in all, and in the CREATE statement too.
const char* const kTableColumns =
    "FLCode, FLName, FLAbbName, iGrd, MXCode, MXName, MXAbbName, cVouchType, cVouchID, dVouchDate, dExpireDate, "
    "iAmount_f, iAmount, iAmount_s, Total_f, Total, Total_s, Hk_f, Hk, Hk_s, Ys_f, Ys, Ys_s, Pre_f, Pre, "
    "Hk1, Ys1, Pre1, Hk2, Ys2, Pre2, Hk3, Ys3, Pre3, Hk4, Ys4, Pre4, Hk5, Ys5, Pre5";

// Holds the state of one forecast. The constructor checks the condition and resolves its objects;
// run may then be called once, because finalParams is only ever appended to.
class ForecastRun {
public:
    // The members are initialised in declaration order. Both object texts are looked up even when
    // no detail is asked for, so cMxObject must name a known detail object in every condition,
    // otherwise the lookup throws before any statement runs.
    ForecastRun(const Session& s, const ForecastCondition& c)
        : s(s), db(*s.db), c(c), ap(s.isAp()), fl(ForecastObjectOf(s.side, c.cYcObject)), mx(ForecastDetailOf(s.side, c.cMxObject)),
          bounds(ForecastBounds(c.dYcDate1, c.cQueryType)), classForm(c.iLvl1 != 0 || c.iLvl2 != 0)
    {
        // The direction is pasted into ORDER BY as text, since a keyword can't be a bound
        // parameter; only these two words are let through.
        if (c.cSort.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0
            && c.cSort.compare(QLatin1String("DESC"), Qt::CaseInsensitive) != 0)
            throw Error(55000, QStringLiteral("QueryForecast"), QStringLiteral("预测：排序方向不合法"));
        if (!c.dYcDate1.isValid() || !c.dYcDate2.isValid())
            throw Error(55001, QStringLiteral("QueryForecast"), QStringLiteral("预测：预测日期不合法"));
        // A level range needs a class table with grades. Without this check statement would build
        // a join on an empty table name.
        if (classForm && !fl.isClass())
            throw Error(55002, QStringLiteral("QueryForecast"), QStringLiteral("预测：该预测对象没有级次"));
        dir = c.cSort.toUpper();
        // The condition names cAuthID and cDeptCode without an alias, so every row source has to
        // expose columns of these names; ledgerSource adds them explicitly. Without s.pub, rights
        // stays empty and statement adds nothing.
        if (s.pub)
            rights = s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"), QStringLiteral("cAuthID"),
                                          QStringLiteral("cDeptCode"));
    }

    // Chooses between the direct ledger statement and the work table, and delivers the rows to the
    // sink in result order. Errors of the database or of the sink pass through to the caller.
    void run(const std::function<void(const ForecastRow&)>& sink, const Progress& progress)
    {
        // With one source there is nothing to merge, so the ledger statement gets its own order
        // and limit and the table is never created.
        if (!c.bInc && !c.bIncludeZangu) {
            ProgressSteps steps(progress, 1);
            steps.next(QStringLiteral("正在读取账款"));
            SqlParams p;
            QString sql = statement(Source::Ledger, p);
            sql += ledgerOrder();
            // A count of zero or less means every row. The limit counts result rows, not objects,
            // so with details or documents the last object may appear with only some of its rows.
            if (c.iNum > 0) {
                sql += QStringLiteral(" LIMIT ?");
                p.push_back(c.iNum);
            }
            read(sql, p, sink);
            steps.finish();
            return;
        }
        const QString table = QLatin1String(kForecastTable);
        try {
            // A table left on this connection by an earlier run would make the CREATE fail. An
            // error of the drop itself is ignored; if the table is really in the way, the CREATE
            // reports it.
            db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        } catch (const std::exception&) {
        }
        QString create = QStringLiteral("CREATE TEMP TABLE %1 (FLCode TEXT, FLName TEXT, FLAbbName TEXT, iGrd INTEGER, MXCode TEXT, "
                                        "MXName TEXT, MXAbbName TEXT, cVouchType TEXT, cVouchID TEXT, dVouchDate TEXT, "
                                        "dExpireDate TEXT, iAmount_f BIGINT, iAmount BIGINT, iAmount_s DOUBLE PRECISION, "
                                        "Total_f BIGINT, Total BIGINT, Total_s DOUBLE PRECISION, Hk_f BIGINT, Hk BIGINT, "
                                        "Hk_s DOUBLE PRECISION, Ys_f BIGINT, Ys BIGINT, Ys_s DOUBLE PRECISION, Pre_f BIGINT, "
                                        "Pre BIGINT")
                             .arg(table);
        for (int k = 1; k <= 5; ++k) create += QStringLiteral(", Hk%1 BIGINT, Ys%1 BIGINT, Pre%1 BIGINT").arg(k);
        db.exec(create + QLatin1Char(')'));
        // Documents and bills name no inventory: inventory objects skip them.
        const bool inventory = fl.inventory || mx.inventory;
        // The detail object counts here even outside detail mode, because its code filter is
        // applied in every mode and would need an inventory column.
        const bool unaudited = c.bInc && !inventory;
        // Each statement sums its source at once: the stages are counted.
        ProgressSteps steps(progress, 2 + (unaudited ? int(c.bHk) + int(c.bYsk) + int(c.bPre) : 0) + int(c.bIncludeZangu));
        steps.next(QStringLiteral("正在读取账款"));
        insert(Source::Ledger);
        if (unaudited) {
            if (c.bHk) {
                steps.next(QStringLiteral("正在读取未审核发票"));
                insert(Source::Invoices);
            }
            if (c.bYsk) {
                steps.next(QStringLiteral("正在读取未审核单据"));
                insert(Source::Documents);
            }
            if (c.bPre) {
                steps.next(QStringLiteral("正在读取未审核收付款单"));
                insert(Source::Advances);
            }
        }
        if (c.bIncludeZangu) {
            steps.next(QStringLiteral("正在读取暂估"));
            insert(Source::Goods);
        }
        steps.next(QStringLiteral("正在列出预测"));
        // read takes finalParams by reference, so it sees the limit that finalSelection appends,
        // whichever argument is evaluated first.
        read(finalSelection(), finalParams, sink);
        steps.finish();
    }

private:
    // Adds one source to the work table. No limit or order is applied at this stage, since a
    // group's place is known only after all the sources have been added up.
    void insert(Source src)
    {
        SqlParams p;
        const QString sql = statement(src, p);
        db.exec(QStringLiteral("INSERT INTO %1 (%2) ").arg(QLatin1String(kForecastTable), QLatin1String(kTableColumns)) + sql, p);
    }

    // Names the view a source is read from on each side. ledgerSource doesn't use the ledger
    // entry: it reads the ledger table and makes only the joins it needs.
    QString view(Source src) const
    {
        switch (src) {
        case Source::Ledger: return ap ? QStringLiteral("Ap_DetailVend") : QStringLiteral("Ap_DetailCust");
        case Source::Invoices: return ap ? QStringLiteral("Ap_PurBillVend") : QStringLiteral("Ap_SalBillCust");
        case Source::Documents: return ap ? QStringLiteral("Ap_VouchVend") : QStringLiteral("Ap_VouchCust");
        case Source::Advances: return ap ? QStringLiteral("Ap_CloseVend") : QStringLiteral("Ap_CloseCust");
        case Source::Goods: return ap ? QStringLiteral("V_InNotBalance") : QStringLiteral("V_OutNotBalance");
        }
        return {};
    }

    // The per-row contributions of a source: document currency, local and
    // quantity of the total, the three kinds and the document's own amount,
    // all signed for the side.
    QStringList contributions(Source src) const
    {
        // A null amount would turn a whole difference into null and lose the other side of the
        // row, so nulls count as 0.
        const auto z = [](const QString& col) { return QStringLiteral("COALESCE(v.%1, 0)").arg(col); };
        if (src == Source::Ledger) {
            QStringList dr, cr;  // AR: debit minus credit; AP the reverse
            for (const char* sfx : {"_f", "", "_s"}) {
                const QString d = z(QStringLiteral("iDAmount") + QLatin1String(sfx));
                const QString cc = z(QStringLiteral("iCAmount") + QLatin1String(sfx));
                // dr raises the side's balance and cr is its negative. On the AR side a receipt
                // with credit 300 gives dr = -300 and cr = 300, so it lowers the total by 300
                // while the advance column shows +300. For rows of the three kinds, total = goods
                // + other - advances.
                dr << (ap ? cc + QLatin1Char('-') + d : d + QLatin1Char('-') + cc);
                cr << (ap ? d + QLatin1Char('-') + cc : cc + QLatin1Char('-') + d);
            }
            const QString goods = ap ? QStringLiteral("(v.cCoVouchType LIKE '0%' OR v.cCoVouchType LIKE '1%')")
                                     : QStringLiteral("(v.cCoVouchType LIKE '2%')");
            const QString other = QStringLiteral("(v.cCoVouchType LIKE '%1%' OR v.cCoVouchType = '60')").arg(s.letter());
            const QString adv = QStringLiteral("(v.cCoVouchType LIKE '4%')");
            // The two-argument arg fills both places in one pass. The LIKE patterns inside the
            // condition contain '%', and chained calls could take such text for a place mark.
            const auto when = [](const QString& cond, const QString& e) {
                return QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(cond, e);
            };
            // The own amount counts the rows that made the document: the
            // receipt or payment itself for advances, else the rows whose
            // processing is the document's own or a merge, cash settlement,
            // offset or note processing.
            const QString advSide = ap ? QStringLiteral("iDAmount") : QStringLiteral("iCAmount");
            // The own amount reads one side only, while the total nets both. An AR invoice with
            // debit 1000 and a later credit of 400 gives an own amount of 1000 and a total of 600.
            const QString docSide = ap ? QStringLiteral("iCAmount") : QStringLiteral("iDAmount");
            // The sign is tested on the document-currency amount for every variant, so the local
            // own amount is taken from exactly the rows that supply the foreign one.
            const QString advMade = QStringLiteral("((v.cCoVouchType = '%1' AND %2 > 0) OR (v.cCoVouchType = '%3' AND %2 < 0) "
                                                   "OR v.cProcStyle = 'BZ')")
                                        .arg(ap ? QStringLiteral("49") : QStringLiteral("48"), z(advSide + QStringLiteral("_f")),
                                             ap ? QStringLiteral("48") : QStringLiteral("49"));
            const QString docMade = QStringLiteral("(v.cProcStyle = v.cCoVouchType OR v.cProcStyle IN "
                                                   "('BZ','XJ','9I','9J','9C','9E','TP'))");
            // Picks the advance or the document rule by the row's type. Advances have no quantity,
            // so the "_s" call passes false and their rows yield 0.
            const auto own = [&](const char* sfx, bool advances) {
                const QString a = advances ? when(advMade, z(advSide + QLatin1String(sfx))) : QStringLiteral("0");
                return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(adv, a, when(docMade, z(docSide + QLatin1String(sfx))));
            };
            return {dr[0], dr[1], dr[2],
                    when(goods, dr[0]), when(goods, dr[1]), when(goods, dr[2]),
                    when(other, dr[0]), when(other, dr[1]), when(other, dr[2]),
                    when(adv, cr[0]), when(adv, cr[1]),
                    c.document ? own("_f", true) : QStringLiteral("0"), c.document ? own("", true) : QStringLiteral("0"),
                    c.document ? own("_s", false) : QStringLiteral("0")};
        }
        const QString af = z(QStringLiteral("iAmount_f")), a = z(QStringLiteral("iAmount")), as = z(QStringLiteral("iAmount_s"));
        switch (src) {
        case Source::Invoices:
        case Source::Goods:
            return {af, a, as, af, a, as, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("0"), af, a, as};
        case Source::Documents: {
            // The direction flag is turned into a sign: a row on the side's own direction (1 for
            // AR, 0 for AP) adds to the balance, any other value lowers it. The trailing "* " lets
            // the amount be appended directly.
            const QString sign = QStringLiteral("CASE WHEN v.bD_c = %1 THEN 1 ELSE -1 END * ").arg(ap ? 0 : 1);
            return {sign + af, sign + a, sign + as, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), sign + af,
                    sign + a, sign + as, QStringLiteral("0"), QStringLiteral("0"), sign + af, sign + a, sign + as};
        }
        default: {
            // A receipt (AR) or payment (AP) is an advance and lowers the
            // balance; a refund the other way.
            const QString adv = ap ? QStringLiteral("49") : QStringLiteral("48");
            // pre and tot are exact opposites. An AR receipt of 200 gives total -200 and advance
            // +200; a refund of 200 gives total +200 and advance -200. The own amount follows the
            // advance sign.
            const QString pre = QStringLiteral("CASE WHEN v.cVouchType = '%1' THEN 1 ELSE -1 END * ").arg(adv);
            const QString tot = QStringLiteral("CASE WHEN v.cVouchType = '%1' THEN -1 ELSE 1 END * ").arg(adv);
            return {tot + af, tot + a, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), pre + af, pre + a, pre + af, pre + a,
                    QStringLiteral("0")};
        }
        }
    }

    QString col(const QString& c) const { return QStringLiteral("v.") + c; }

    // The side's ledger rows with only the attributes this load names: the
    // ledger view joins every archive, which costs most of a load over a
    // large ledger when the database keeps the unused joins.
    QString ledgerSource(SqlParams& p) const
    {
        const QString partner = ap ? QStringLiteral("Vendor") : QStringLiteral("Customer");
        const QString key = ap ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode");
        const QString pre = ap ? QStringLiteral("Ven") : QStringLiteral("Cus");
        const QString cls = ap ? QStringLiteral("cVCCode") : QStringLiteral("cCCCode");
        struct Attr {
            const char* column;
            QString expr;
            QString join;
        };
        // Each entry gives a column's expression and the joins it needs. The aliases p and d are
        // fixed by the final SELECT; entries that share an alias must write its join with
        // identical text, because duplicates are recognised by text. A join may find at most one
        // archive row per code, since a second match would repeat an already summed amount.
        const QList<Attr> attrs{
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
            {"cDepName", QStringLiteral("dp.cDepName"), QStringLiteral(" LEFT JOIN Department dp ON dp.cDepCode = d.cDeptCode")},
            {"cHDptCode", QStringLiteral("p.c%1Depart").arg(pre), {}},
            {"cHDepName", QStringLiteral("hdp.cDepName"),
             QStringLiteral(" LEFT JOIN Department hdp ON hdp.cDepCode = p.c%1Depart").arg(pre)},
            {"cPersonName", QStringLiteral("ps.cPersonName"), QStringLiteral(" LEFT JOIN Person ps ON ps.cPersonCode = d.cPerson")},
            {"cHPsnCode", QStringLiteral("p.c%1PPerson").arg(pre), {}},
            {"cHPersonName", QStringLiteral("hps.cPersonName"),
             QStringLiteral(" LEFT JOIN Person hps ON hps.cPersonCode = p.c%1PPerson").arg(pre)},
            {"cInvName", QStringLiteral("iv.cInvName"), QStringLiteral(" LEFT JOIN Inventory iv ON iv.cInvCode = d.cInvCode")},
            {"cInvCCode", QStringLiteral("iv.cInvCCode"), QStringLiteral(" LEFT JOIN Inventory iv ON iv.cInvCode = d.cInvCode")},
            {"cInvCName", QStringLiteral("ivc.cInvCName"),
             QStringLiteral(" LEFT JOIN Inventory iv ON iv.cInvCode = d.cInvCode LEFT JOIN InventoryClass ivc ON ivc.cInvCCode = iv.cInvCCode")},
            {"cCoTypeName", QStringLiteral("ct.cTypeName"),
             QStringLiteral(" LEFT JOIN Ap_VouchType ct ON ct.cTypeCode = d.cCoVouchType AND ct.cFlag LIKE '%%1%'").arg(s.letter())},
        };
        // The detail columns are listed even when no detail is shown, because statement filters on
        // the detail code in every mode.
        QStringList used{fl.code, fl.name, fl.abbreviation, mx.code, mx.name, mx.abbreviation};
        if (c.document) used << QStringLiteral("cCoTypeName");
        // The ledger's own columns the sums are kept apart by: the partner,
        // the department (the data rights read it), those the load names
        // and, in document mode, the document.
        QStringList keys{QStringLiteral("cDwCode"), QStringLiteral("cDeptCode")};
        const std::pair<const char*, QStringList> own[] = {
            {"cPerson", {QStringLiteral("cPerson"), QStringLiteral("cPersonName")}},
            {"cInvCode", {QStringLiteral("cInvCode"), QStringLiteral("cInvName"), QStringLiteral("cInvCCode"), QStringLiteral("cInvCName")}}};
        // A name or class that hangs on a person or inventory code needs that code in the
        // grouping, or the later join has no column to match. Choosing cInvCName therefore adds
        // cInvCode to the keys; the contains test keeps it from being added twice.
        for (const auto& [column, named] : own)
            for (const QString& u : used)
                if (named.contains(u, Qt::CaseInsensitive) && !keys.contains(QLatin1String(column))) keys << QLatin1String(column);
        if (c.document) keys << QStringLiteral("cCoVouchType") << QStringLiteral("cCoVouchID");
        QStringList cols{QStringLiteral("d.*"), QStringLiteral("p.iid AS cAuthID")};
        QString joins;
        for (const Attr& a : attrs) {
            if (!used.contains(QLatin1String(a.column), Qt::CaseInsensitive)) continue;
            cols << a.expr + QStringLiteral(" AS ") + QLatin1String(a.column);
            // An inventory join named twice (name and class) is made once.
            for (const QString& part : a.join.split(QStringLiteral(" LEFT JOIN "), Qt::SkipEmptyParts)) {
                // The split removes the keyword, so it is put back before the comparison. The
                // order within an entry is kept: the inventory class join reads iv and must come
                // after it.
                const QString j = QStringLiteral(" LEFT JOIN ") + part;
                if (!joins.contains(j)) joins += j;
            }
        }
        // The rows first, summed by those columns and bucket; the archives
        // are joined to the sums, not to every ledger row.
        QString raw = QStringLiteral("SELECT %1, v.dVouchDate AS vd, v.cAccountPDate AS due, ").arg(QStringLiteral("v.") + keys.join(QStringLiteral(", v.")));
        // The first four parameters belong to the bucket expression in the select list; the system
        // id, the dates and the currency follow in the order of the WHERE clause.
        raw += bucket(QStringLiteral("v.cAccountPDate"), p) + QStringLiteral(" AS bk, ") + sumColumns(Source::Ledger);
        raw += QStringLiteral(" FROM Ap_Detail v WHERE v.cFlag = ? AND v.iFlag < 3");
        p.push_back(s.sysId());
        raw += dateCondition(QStringLiteral("v.cAccountPDate"), QStringLiteral("v.cCoVouchType"), p);
        if (!c.cExchName.isEmpty()) {
            raw += QStringLiteral(" AND v.cExch_Name = ?");
            p.push_back(c.cExchName);
        }
        // The kinds are switched off by exclusion. A row whose type fits none of the three
        // patterns therefore still counts in the total while appearing in none of the kind
        // columns.
        if (!c.bHk)
            raw += QStringLiteral(" AND v.cCoVouchType NOT LIKE '%1%' AND v.cCoVouchType NOT LIKE '1%'").arg(ap ? QStringLiteral("0") : QStringLiteral("2"));
        if (!c.bYsk) raw += QStringLiteral(" AND v.cCoVouchType NOT LIKE '%1%'").arg(s.letter());
        if (!c.bPre) raw += QStringLiteral(" AND v.cCoVouchType NOT LIKE '4%'");
        // Rows of one key and bucket fold into one, keeping the latest document and due dates. The
        // bucket must stay in the grouping, as it can't be worked out again after the sums.
        QString agg = QStringLiteral("SELECT %1, bk, MAX(vd) AS vd, MAX(due) AS due").arg(keys.join(QStringLiteral(", ")));
        for (const char* n : {"tf", "t", "ts", "hf", "h", "hs", "yf", "y", "ys", "pf", "p", "of", "o", "os"})
            agg += QStringLiteral(", SUM(%1) AS %1").arg(QLatin1String(n));
        agg += QStringLiteral(" FROM (%1) r GROUP BY %2, bk").arg(raw, keys.join(QStringLiteral(", ")));
        // LEFT JOINs keep amounts whose archive record is absent. Whether such a row is shown is
        // decided later, by the test for an empty object code in statement.
        return QStringLiteral("(SELECT %1 FROM (%2) d LEFT JOIN %3 p ON p.%4 = d.cDwCode%5)")
            .arg(cols.join(QStringLiteral(", ")), agg, partner, key, joins);
    }

    // The forecast filters on a code column: a range, or one code alone as
    // an equality or, for classes, districts and departments, a prefix.
    void codeFilter(QString& w, SqlParams& p, const QString& column, bool range, bool prefix, const QString& from,
                    const QString& to) const
    {
        if (range) {
            if (!from.isEmpty()) {
                w += QStringLiteral(" AND %1 >= ?").arg(column);
                p.push_back(from);
            }
            if (!to.isEmpty()) {
                w += QStringLiteral(" AND %1 <= ?").arg(column);
                p.push_back(to);
            }
        } else if (!from.isEmpty()) {
            if (prefix) {
                w += QStringLiteral(" AND %1 LIKE ? ESCAPE '!'").arg(column);
                p.push_back(likePrefix(from));
            } else {
                w += QStringLiteral(" AND %1 = ?").arg(column);
                p.push_back(from);
            }
        }
    }

    // One grouped statement over a source. Its columns are those of the
    // work table, in order; the parameters are appended in text order.
    // The period, advances up to its end whatever their date, and what fell
    // due at most iDays before it (all of it with bPast and 0 days).
    QString dateCondition(const QString& due, const QString& advanceType, SqlParams& p) const
    {
        if (c.bPast && c.iDays == 0) {
            p.push_back(dateText(c.dYcDate2));
            return QStringLiteral(" AND %1 <= ?").arg(due);
        }
        const QString d1 = dateText(c.dYcDate1);
        p.insert(p.end(), {d1, dateText(c.dYcDate2), d1, dateText(c.dYcDate1.addDays(-qMax(0, c.iDays)))});
        return QStringLiteral(" AND (((%1 >= ? OR %2 LIKE '4%') AND %1 <= ?) OR (%1 < ? AND %1 >= ?))").arg(due, advanceType);
    }

    // The bucket of a row: due after b(k-1) and on or before b(k).
    QString bucket(const QString& due, SqlParams& p) const
    {
        for (int k = 0; k < 4; ++k) p.push_back(dateText(bounds[k]));
        return QStringLiteral("CASE WHEN %1 <= ? THEN 1 WHEN %1 <= ? THEN 2 WHEN %1 <= ? THEN 3 WHEN %1 <= ? THEN 4 ELSE 5 END").arg(due);
    }

    // Pairs the expressions of contributions with their short names by position. statement and
    // ledgerSource repeat the same list of names for their sums, so the three lists must stay
    // equal.
    QString sumColumns(Source src) const
    {
        static const char* const names[] = {"tf", "t", "ts", "hf", "h", "hs", "yf", "y", "ys", "pf", "p", "of", "o", "os"};
        const QStringList a = contributions(src);
        QStringList parts;
        for (int i = 0; i < a.size(); ++i) parts << a[i] + QStringLiteral(" AS ") + QLatin1String(names[i]);
        return parts.join(QStringLiteral(", "));
    }

    // The rows of a source with their bucket, dates and signed amounts,
    // already limited to the period, the audit state and the currency.
    QString rowSource(Source src, SqlParams& p) const
    {
        if (src == Source::Ledger) return ledgerSource(p);
        // Receipts and payments are dated by the voucher itself, so the document date takes the
        // place of a due date in both the bucket and the period test.
        const QString due = src == Source::Advances ? QStringLiteral("v.dVouchDate") : QStringLiteral("v.cAccountPDate");
        QString sql = QStringLiteral("(SELECT v.*, v.dVouchDate AS vd, %1 AS due, ").arg(due);
        sql += bucket(due, p) + QStringLiteral(" AS bk, ") + sumColumns(src);
        // Goods have no audit of their own here; the documents count while
        // nobody audited them.
        sql += QStringLiteral(" FROM %1 v WHERE %2").arg(view(src), src == Source::Goods ? QStringLiteral("1 = 1")
                                                                                           : QStringLiteral("COALESCE(v.cCheckMan, '') = ''"));
        if (src == Source::Invoices && ap) sql += QStringLiteral(" AND COALESCE(v.iNetLock, 0) = 0");
        sql += dateCondition(due, QStringLiteral("v.cVouchType"), p);
        if (!c.cExchName.isEmpty()) {
            sql += QStringLiteral(" AND v.cExch_Name = ?");
            p.push_back(c.cExchName);
        }
        return sql + QLatin1Char(')');
    }

    // One grouped statement over a source. Its columns are those of the
    // work table, in order; the parameters are appended in text order.
    QString statement(Source src, SqlParams& p) const
    {
        const QString flCode = classForm ? QStringLiteral("t.") + fl.classCode : col(fl.code);
        const QString flName = classForm ? QStringLiteral("t.") + fl.className : col(fl.name);
        const QString flAbb = classForm ? QStringLiteral("t.") + fl.className : col(fl.abbreviation);
        // Collected apart because the innermost SELECT holds every parameter of the statement. The
        // leaf level comes first in it, then those of the row source, then those of the filters.
        SqlParams inner;
        QString leaf = QStringLiteral("1");
        if (classForm) {
            // A class is a leaf when it stands on the last chosen level or has nothing below it.
            // With iLvl2 = 2, class 01 on level 1 is no leaf if it has subclasses, while 0102 is.
            // With iLvl2 = 0 there is no last level and the end mark decides.
            leaf = QStringLiteral("CASE WHEN t.%1 = ? OR t.%2 = 1 THEN 1 ELSE 0 END").arg(fl.grade, fl.end);
            inner.push_back(c.iLvl2);
        }
        // The document columns are read only in document mode: the type name
        // costs a join.
        const QString typeName = !c.document ? QStringLiteral("''")
                                 : src == Source::Ledger ? col(QStringLiteral("cCoTypeName"))
                                                         : col(QStringLiteral("cTypeName"));
        const QString id = !c.document ? QStringLiteral("''")
                           : src == Source::Ledger ? col(QStringLiteral("cCoVouchID"))
                                                   : col(QStringLiteral("cVouchID"));
        QString select = QStringLiteral("SELECT %1 AS FLCode, %2 AS FLName, %3 AS FLAbbName, %4 AS grd, %5 AS leaf, ")
                             .arg(flCode, flName, flAbb, classForm ? QStringLiteral("t.") + fl.grade : QStringLiteral("0"), leaf);
        if (c.detail)
            select += QStringLiteral("%1 AS MXCode, %2 AS MXName, %3 AS MXAbbName, ").arg(col(mx.code), col(mx.name), col(mx.abbreviation));
        else
            select += QStringLiteral("%1 AS MXCode, %2 AS MXName, %3 AS MXAbbName, ").arg(flCode, flName, flAbb);
        select += QStringLiteral("%1 AS vt, %2 AS vid, v.vd, v.due, v.bk, v.tf, v.t, v.ts, v.hf, v.h, v.hs, v.yf, v.y, v.ys, v.pf, "
                                 "v.p, v.of, v.o, v.os")
                      .arg(typeName, id);

        QString from = QStringLiteral(" FROM ") + rowSource(src, inner) + QStringLiteral(" v");
        // Every row joins each class whose code begins its own class code,
        // so a class sums everything below it.
        if (classForm)
            from += QStringLiteral(" INNER JOIN %1 t ON SUBSTR(%2, 1, LENGTH(t.%3)) = t.%3").arg(fl.table, col(fl.code), fl.classCode);

        // Outside detail mode the detail object is not shown and so not
        // required either.
        QString w = QStringLiteral(" WHERE COALESCE(%1, '') <> ''").arg(flCode);
        if (c.detail) w += QStringLiteral(" AND COALESCE(%1, '') <> ''").arg(col(mx.code));
        if (classForm) {
            if (c.iLvl1 != 0) {
                w += QStringLiteral(" AND t.%1 >= ?").arg(fl.grade);
                inner.push_back(c.iLvl1);
            }
            if (c.iLvl2 != 0) {
                w += QStringLiteral(" AND t.%1 <= ?").arg(fl.grade);
                inner.push_back(c.iLvl2);
            }
        }
        codeFilter(w, inner, flCode, c.bCXFW, fl.byPrefix, c.FLCode1, c.FLCode2);
        // The single item narrows the result on top of the dialog's range, and both conditions
        // must hold. An empty item adds nothing.
        codeFilter(w, inner, flCode, false, fl.byPrefix, c.item.trimmed(), QString());
        codeFilter(w, inner, col(mx.code), c.bMXFW, mx.byPrefix, c.MXCode1, c.MXCode2);
        if (!rights.isEmpty()) w += QStringLiteral(" AND ") + rights;

        // First summed per group and bucket, so that each row's amounts are
        // worked out once; then the buckets are spread over their columns.
        const char* sums[] = {"tf", "t", "ts", "hf", "h", "hs", "yf", "y", "ys", "pf", "p", "of", "o", "os"};
        // Every name is looked up by its code, so the codes alone group.
        QString mid = QStringLiteral("SELECT FLCode, MAX(FLName) AS FLName, MAX(FLAbbName) AS FLAbbName, MAX(grd) AS grd, leaf, MXCode, "
                                     "MAX(MXName) AS MXName, MAX(MXAbbName) AS MXAbbName, vt, vid, MAX(vd) AS vd, MAX(due) AS due, bk");
        for (const char* n : sums) mid += QStringLiteral(", SUM(%1) AS %1").arg(QLatin1String(n));
        mid += QStringLiteral(" FROM (") + select + from + w + QStringLiteral(") r GROUP BY FLCode, leaf, MXCode, vt, vid, bk");
        // Appended only now, when the inner text is complete. The outer SELECT adds no parameters,
        // so a caller may append a LIMIT value right after this call.
        p.insert(p.end(), inner.begin(), inner.end());

        // The detail (and document) of the rows of the last level or of end
        // classes; the others carry only the class.
        const QString mxc = QStringLiteral("CASE WHEN leaf = 1 THEN MXCode ELSE '' END");
        const QString mxn = QStringLiteral("CASE WHEN leaf = 1 THEN MXName ELSE '' END");
        const QString mxa = QStringLiteral("CASE WHEN leaf = 1 THEN MXAbbName ELSE '' END");
        const QString vt = QStringLiteral("CASE WHEN leaf = 1 THEN vt ELSE '' END");
        const QString vid = QStringLiteral("CASE WHEN leaf = 1 THEN vid ELSE '' END");
        QString out = QStringLiteral("SELECT FLCode, FLName, FLAbbName, MAX(grd) AS iGrd, %1 AS MXCode, %2 AS MXName, %3 AS MXAbbName, ")
                          .arg(mxc, mxn, mxa);
        // Outside document mode constants hold the seven document columns, which keeps the
        // positions that read and the INSERT rely on.
        if (c.document)
            out += QStringLiteral("%1 AS cVouchType, %2 AS cVouchID, MAX(vd) AS dVouchDate, MAX(due) AS dExpireDate, "
                                  "%3 AS iAmount_f, %4 AS iAmount, %5 AS iAmount_s, ")
                       .arg(vt, vid, money(QStringLiteral("of")), money(QStringLiteral("o")), quantity(QStringLiteral("os")));
        else
            out += QStringLiteral("'' AS cVouchType, '' AS cVouchID, CAST(NULL AS TEXT) AS dVouchDate, "
                                  "CAST(NULL AS TEXT) AS dExpireDate, 0 AS iAmount_f, 0 AS iAmount, 0 AS iAmount_s, ");
        out += QStringLiteral("%1 AS Total_f, %2 AS Total, %3 AS Total_s, %4 AS Hk_f, %5 AS Hk, %6 AS Hk_s, %7 AS Ys_f, %8 AS Ys, "
                              "%9 AS Ys_s, ")
                   .arg(money(QStringLiteral("tf")), money(QStringLiteral("t")), quantity(QStringLiteral("ts")),
                        money(QStringLiteral("hf")), money(QStringLiteral("h")), quantity(QStringLiteral("hs")),
                        money(QStringLiteral("yf")), money(QStringLiteral("y")), quantity(QStringLiteral("ys")));
        out += QStringLiteral("%1 AS Pre_f, %2 AS Pre").arg(money(QStringLiteral("pf")), money(QStringLiteral("p")));
        // Produces Hk1, Ys1, Pre1, Hk2 and so on up to Pre5. Each sum sees only the rows of its
        // bucket, so the five columns of a kind add up to that kind's local amount.
        for (int k = 1; k <= 5; ++k)
            for (const char* kind : {"h", "y", "p"})
                out += QStringLiteral(", CAST(SUM(CASE WHEN bk = %1 THEN %2 ELSE 0 END) AS BIGINT) AS %3%1")
                           .arg(QString::number(k), QLatin1String(kind),
                                QLatin1String(*kind == 'h' ? "Hk" : *kind == 'y' ? "Ys" : "Pre"));
        out += QStringLiteral(" FROM (") + mid + QStringLiteral(") q");
        // The CASE expressions are repeated instead of their aliases: MXCode is also a column of
        // the inner query, and a bare name could group by the unblanked detail.
        out += QStringLiteral(" GROUP BY FLCode, FLName, FLAbbName, %1, %2, %3").arg(mxc, mxn, mxa);
        if (c.document) out += QStringLiteral(", %1, %2").arg(vt, vid);
        // A group stays while either balance is open: exchange differences
        // leave a local balance on a settled document-currency one.
        if (src == Source::Ledger || (src == Source::Goods && !classForm))
            out += QStringLiteral(" HAVING SUM(tf) <> 0 OR SUM(t) <> 0");
        return out;
    }

    // Tells whether ordering by the detail code would be pointless because it equals the object
    // code. In class form the object code is a class and the detail differs even when both name
    // the same object.
    bool detailRepeatsObject() const { return !c.detail || (!classForm && mx.code.compare(fl.code, Qt::CaseInsensitive) == 0); }

    // The ledger statement's own order when it is the result.
    QString ledgerOrder() const
    {
        if (!c.document && c.iSort == 1) return QStringLiteral(" ORDER BY SUM(t) %1, FLCode, MXCode").arg(dir);
        QString o = QStringLiteral(" ORDER BY FLCode %1, FLName").arg(dir);
        if (!detailRepeatsObject()) o += QStringLiteral(", MXCode, MXName");
        if (c.document) o += QStringLiteral(", MAX(due), cVouchType, cVouchID");
        return o;
    }

    // Adds the sources together: rows become one when codes, names and document fields all agree.
    // Call it once per run, because each call appends the limit to finalParams again.
    QString finalSelection()
    {
        QString sql = QStringLiteral("SELECT FLCode, FLName, FLAbbName, MAX(iGrd) AS iGrd, MXCode, MXName, MXAbbName, cVouchType, "
                                     "cVouchID, MAX(dVouchDate) AS dVouchDate, MAX(dExpireDate) AS dExpireDate");
        // Skips the 11 descriptive columns, which are grouped or taken as MAX above; everything
        // from iAmount_f on is summed. The "_s" ending tells quantities, cast to floating point,
        // from amounts.
        const QStringList summed = QString::fromLatin1(kTableColumns).split(QStringLiteral(", ")).mid(11);
        for (const QString& col : summed) {
            const bool q = col.endsWith(QLatin1String("_s"));
            sql += QStringLiteral(", CAST(SUM(%1) AS %2) AS %1").arg(col, q ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("BIGINT"));
        }
        sql += QStringLiteral(" FROM %1 GROUP BY FLCode, FLName, FLAbbName, MXCode, MXName, MXAbbName, cVouchType, cVouchID")
                   .arg(QLatin1String(kForecastTable));
        if (!c.document && c.iSort == 1) {
            sql += QStringLiteral(" ORDER BY SUM(Total) %1, FLCode, MXCode").arg(dir);
        } else {
            sql += QStringLiteral(" ORDER BY FLCode %1").arg(dir);
            if (!detailRepeatsObject()) sql += QStringLiteral(", MXCode");
            if (c.document) sql += QStringLiteral(", MAX(dExpireDate), cVouchType, cVouchID");
        }
        if (c.iNum > 0) {
            sql += QStringLiteral(" LIMIT ?");
            finalParams.push_back(c.iNum);
        }
        return sql;
    }

    // Streams the result row by row without collecting it. The reader stays open on the connection
    // while the sink runs, so a slow sink also prolongs the read.
    void read(const QString& sql, const SqlParams& p, const std::function<void(const ForecastRow&)>& sink)
    {
        ForwardReader r(db, sql, p);
        int i = 0;
        while (r.next()) {
            ForecastRow row;
            i = 0;
            // Each call consumes the next column, so the order of the assignments below is the
            // column order. Keep one call per statement: several in one argument list would have
            // no fixed order.
            const auto text = [&] { return r.value(i++).toString(); };
            const auto cents = [&] { return r.value(i++).toMoney(); };
            const auto qty = [&] { return r.value(i++).toDouble(); };
            row.FLCode = text();
            row.FLName = text();
            row.FLAbbName = text();
            row.iGrd = r.value(i++).toInt();
            row.MXCode = text();
            row.MXName = text();
            row.MXAbbName = text();
            row.cVouchType = text();
            row.cVouchID = text();
            // Only the first ten characters, the ISO date, are parsed, which drops a time of day.
            // Outside document mode the text is not a date and the field becomes an invalid QDate.
            row.dVouchDate = QDate::fromString(text().left(10), Qt::ISODate);
            row.dExpireDate = QDate::fromString(text().left(10), Qt::ISODate);
            row.iAmount_f = cents();
            row.iAmount = cents();
            row.iAmount_s = qty();
            row.Total_f = cents();
            row.Total = cents();
            row.Total_s = qty();
            row.Hk_f = cents();
            row.Hk = cents();
            row.Hk_s = qty();
            row.Ys_f = cents();
            row.Ys = cents();
            row.Ys_s = qty();
            row.Pre_f = cents();
            row.Pre = cents();
            // The columns alternate by kind within each bucket, not by bucket within each kind;
            // HkP[0] comes from Hk1 and PreP[4] from Pre5.
            for (int k = 0; k < 5; ++k) {
                row.HkP[k] = cents();
                row.YsP[k] = cents();
                row.PreP[k] = cents();
            }
            sink(row);
        }
    }

    // Session, database and condition are held by reference and must outlive the object.
    const Session& s;
    Db& db;
    const ForecastCondition& c;
    bool ap;
    // fl is the object the result is grouped by, mx the one its details are listed by.
    ForecastObject fl, mx;
    std::array<QDate, 5> bounds;
    // True as soon as either level limit is set. The object then comes from the class table, and
    // without it a class object shows only the class directly recorded on each row.
    bool classForm;
    QString dir;
    QString rights;
    SqlParams finalParams;
};

}  // namespace

// Finds an object by its exact list text for the side and throws when there is none. A supplier
// text asked for on the AR side is thus unknown.
ForecastObject ForecastObjectOf(Side side, const QString& text)
{
    for (const ObjectDef& d : kObjects)
        if (sideText(side, d) == text) return toObject(d, false);
    throw Error(55003, QStringLiteral("ForecastObjectOf"), QStringLiteral("预测：未知的预测对象 ") + text);
}

// Searches only the entries of kDetails, so a class such as 客户分类 is a valid forecast object but
// throws here.
ForecastObject ForecastDetailOf(Side side, const QString& text)
{
    for (int i : kDetails)
        if (sideText(side, kObjects[i]) == text) return toObject(kObjects[i], true);
    throw Error(55004, QStringLiteral("ForecastDetailOf"), QStringLiteral("预测：未知的明细对象 ") + text);
}

QStringList ForecastObjectTexts(Side side)
{
    QStringList out;
    for (const ObjectDef& d : kObjects) out << sideText(side, d);
    return out;
}

QStringList ForecastDetailTexts(Side side)
{
    QStringList out;
    for (int i : kDetails) out << sideText(side, kObjects[i]);
    return out;
}

// Lists the levels for the dialog, shortest grade first; an object without classes gives an empty
// list. Codes of one grade but different lengths give one entry per length, because the pair is
// what is made distinct.
QList<ForecastLevel> ForecastLevels(const Session& s, const ForecastObject& object)
{
    QList<ForecastLevel> out;
    if (!object.isClass()) return out;
    const RecordSet rs = s.db->query(QStringLiteral("SELECT DISTINCT %1, LENGTH(%2) FROM %3 ORDER BY %1, LENGTH(%2)")
                                         .arg(object.grade, object.classCode, object.table));
    for (int r = 0; r < rs.recordCount(); ++r) {
        ForecastLevel l;
        l.grade = rs.at(r, 0).toInt();
        l.length = rs.at(r, 1).toInt();
        l.text = QStringLiteral("第%1级[%2位]").arg(NumToChinese(l.grade)).arg(l.length);
        out << l;
    }
    return out;
}

// Computes the upper ends of the five buckets from the start date. Any query type other than 按周 is
// treated as monthly.
std::array<QDate, 5> ForecastBounds(const QDate& start, const QString& queryType)
{
    std::array<QDate, 5> b;
    for (int k = 1; k <= 4; ++k) {
        if (queryType == QStringLiteral("按周")) {
            // Qt counts Monday as 1, so this always lands on a Monday. From Wednesday 2024-03-13,
            // k = 1 adds 1 + 7 - 3 = 5 days and gives 2024-03-18. That Monday still belongs to the
            // first bucket, because bucket compares with <=.
            b[k - 1] = start.addDays(1 + 7 * k - start.dayOfWeek());
        } else {
            // addMonths shortens the day where needed, so no month is skipped: 2024-01-31 plus one
            // month is 2024-02-29, and the bound becomes 2024-02-01.
            const QDate m = start.addMonths(k);
            b[k - 1] = QDate(m.year(), m.month(), 1);
        }
    }
    // An open end for the last bucket. The SQL doesn't use it, since bucket sends only the first
    // four bounds and leaves the rest to ELSE.
    b[4] = QDate(9999, 12, 31);
    return b;
}

// Makes a fresh run object for each call, so no state carries over. An invalid condition throws in
// the constructor, before any forecast statement is run or a row reaches the sink.
void QueryForecast(const Session& s, const ForecastCondition& c, const std::function<void(const ForecastRow&)>& sink,
                   const Progress& progress)
{
    ForecastRun(s, c).run(sink, progress);
}

}  // namespace arap
