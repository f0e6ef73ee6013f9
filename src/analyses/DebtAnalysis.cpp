/*
 * Computes what partners owe or are owed, grouped by a chosen object such as partner, department
 * or inventory class, and formats the rows for display. A request names the grouping columns,
 * DebtDetailColumns the detail columns, and QueryDebt hands both to a DebtRun. The run fills a
 * temporary work table from the ledger, optionally adds unaudited documents, earliest debts and
 * last business, then sends grouped rows to a sink; DebtCells and DebtTotalCells turn figures into
 * text. The temporary tables have fixed names on the session's connection, so two runs on one
 * connection must not overlap.
 */
#include "analyses/DebtAnalysis.h"

#include "platform/db/Db.h"
#include "platform/db/ForwardReader.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/suite/PubSvc.h"

#include <array>

namespace arap {

namespace {

// One analysis object: its label and reference number for each side, and the code, name and
// abbreviation columns it groups by.
struct ObjectRow {
    const char* ar;
    const char* ap;
    int referAr, referAp;
    const char *code, *name, *abbreviation;
};

// The position of a row is the object index that DebtObjectOf takes, so reordering changes what an
// index means. Rows without an abbreviation column of their own repeat the code column there. A
// column added here also needs an entry in detailSource, or the main statement cannot find it.
const std::array<ObjectRow, kDebtObjectCount> kObjects{{
    {"客户", "供应商", 11, 12, "cDwCode", "cDwName", "cDwAbbName"},
    {"客户分类", "供应商分类", 26, 27, "cDwCCode", "cDWCName", "cDwCCode"},
    {"客户总公司", "供应商总公司", 11, 12, "cHDwCode", "cHDwName", "cHDwCode"},
    {"地区分类", "地区分类", 28, 28, "cDwDCode", "cDCName", "cDwDCode"},
    {"部门", "部门", 1, 1, "cDeptCode", "cDepName", "cDeptCode"},
    {"主管部门", "主管部门", 1, 1, "cHDptCode", "cHDepName", "cHDptCode"},
    {"业务员", "业务员", 2, 2, "cPerson", "cPersonName", "cPerson"},
    {"主管业务员", "主管业务员", 2, 2, "cHPsnCode", "cHPersonName", "cHPsnCode"},
    {"存货", "存货", 13, 13, "cInvCode", "cInvName", "cInvCode"},
    {"存货分类", "存货分类", 29, 29, "cInvCCode", "cInvCName", "cInvCCode"},
}};

const QString W = QString::fromLatin1(kDebtWorkTable);
// Several statements below spell tmp1, tmp2 and tmp3 out in their text, so these constants and
// those texts must change together.
const QString kTmp1 = QStringLiteral("tmp1");
const QString kTmp2 = QStringLiteral("tmp2");
const QString kTmp3 = QStringLiteral("tmp3");

// Every column a statement names comes from the object table: anything
// else is refused before it reaches SQL text.
void checkColumn(const QString& column)
{
    // Case does not matter here, just as it does not for unquoted names in SQL.
    for (const ObjectRow& o : kObjects)
        for (const char* c : {o.code, o.name, o.abbreviation})
            if (column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return;
    if (column == QLatin1String("cInvName")) return;
    throw Error(54400, QStringLiteral("QueryDebt"), QStringLiteral("欠款分析：未知的分析列 ") + column);
}

void checkView(const QString& view)
{
    if (view != QLatin1String("Ap_DetailCust") && view != QLatin1String("Ap_DetailVend"))
        throw Error(54401, QStringLiteral("QueryDebt"), QStringLiteral("欠款分析：未知的明细账视图 ") + view);
}

// True for the item and the item class. Requests use it to set QH, and addUnaudited to skip
// documents that carry no item.
bool isInventory(const QString& column)
{
    return column.compare(QLatin1String("cInvCode"), Qt::CaseInsensitive) == 0
        || column.compare(QLatin1String("cInvCCode"), Qt::CaseInsensitive) == 0;
}

// The codes of classes, districts and departments are filtered as prefixes,
// so a class includes its sub-classes.
bool byPrefix(const QString& column)
{
    for (const char* c : {"cInvCCode", "cDwCCode", "cDwDCode", "cDeptCode", "cHDptCode"})
        if (column.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString likePrefix(const QString& code)
{
    // Escapes the LIKE wildcards and the escape sign itself, then opens the end: "0_1" becomes
    // "0!_1%". It works only in a condition that says ESCAPE '!'.
    QString out;
    for (const QChar c : code) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('!');
        out += c;
    }
    return out + QLatin1Char('%');
}

void dropQuietly(Db& db, const QString& table)
{
    // A failing drop is swallowed because run() also cleans up while handling an error, and a
    // second exception would hide the first.
    try {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    } catch (const std::exception&) {
    }
}

// The conditions every statement of a run shares: the currency, the item
// and the data rights, with their values.
struct Filters {
    // Holds one ? for each entry of params, in the same order; whoever splices in the text must
    // append the values at the matching place.
    QString sql;
    SqlParams params;
};

// One execution of the analysis. It keeps references to the session, request, settings and
// columns, so it must not outlive them; the callers here use it as a temporary inside one
// expression. The session must have a database even when only a statement's text is wanted.
class DebtRun {
public:
    DebtRun(const Session& s, const DebtRequest& r, const DebtSettings& o, const QString& item, const DebtColumns& d)
        : s(s), db(*s.db), r(r), o(o), item(item.trimmed()), d(d), ap(s.isAp()), foreign(!o.currency.isEmpty())
    {
        // The checks run before any statement is built, because the names are later pasted into
        // SQL text and cannot be bound.
        checkView(r.FLTable);
        for (const QString& c : {r.FLCode, r.FLName, r.FLAbbName, d.code, d.name, d.abbreviation}) checkColumn(c);
        endText = dateText(o.endDate);
        // The rights are phrased over cAuthID and cDeptCode without an alias, so each source that
        // filters() is used on has to expose those two names.
        if (s.pub) rights = s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                 QStringLiteral("cAuthID"), QStringLiteral("cDeptCode"));
    }

    void run(const std::function<void(const DebtRow&)>& sink, const Progress& progress)
    {
        // Each statement sums the whole book at once: the stages are counted.
        ProgressSteps steps(progress, 2 + (o.unaudited ? 1 : 0) + (o.earliest ? 1 : 0) + (o.lastBusiness ? 1 : 0));
        // Clears what an interrupted run may have left on this connection; otherwise CREATE TEMP
        // TABLE would fail on an existing name.
        dropAll();
        try {
            steps.next(QStringLiteral("正在汇总欠款"));
            mainStatement();
            // Unaudited rows must be in before the two optional lookups, which take their partners
            // from W and write their results onto the rows already there. A partner with only
            // unaudited documents would be missed otherwise.
            if (o.unaudited) {
                steps.next(QStringLiteral("正在汇总未审核单据"));
                addUnaudited();
            }
            if (o.lastBusiness || o.earliest) {
                // The lookups select partners by FL and update W through it, so the index is built
                // once, after the rows are in.
                db.exec(QStringLiteral("CREATE INDEX ix_TmpQkFx_FL ON %1 (FL)").arg(W));
                // PostgreSQL has no statistics of a temporary table until
                // asked; without them it looks W's partners up in the ledger
                // one by one instead of scanning it once.
                if (!db.isSqlite()) db.exec(QStringLiteral("ANALYZE ") + W);
                if (o.earliest) {
                    steps.next(QStringLiteral("正在查找最早欠款"));
                    earliestDebt();
                }
                if (o.lastBusiness) {
                    steps.next(QStringLiteral("正在查找最后业务"));
                    lastBusiness();
                }
            }
            steps.next(QStringLiteral("正在列出欠款"));
            // The reader is local to finalStatement and is gone when it returns, so nothing still
            // reads W when the tables are dropped.
            finalStatement(sink);
            steps.finish();
        } catch (...) {
            // An exception from the sink also ends up here, so a caller that stops the listing by
            // throwing leaves no tables behind.
            dropAll();
            throw;
        }
        dropAll();
    }

private:
    void dropAll()
    {
        for (const QString& t : {kTmp1, kTmp2, kTmp3, W}) dropQuietly(db, t);
    }

    // XC, IC(T) and RC of a statement over the view T.
    Filters filters(const QString& t, bool withCurrency = true) const
    {
        // The conditions apply to alias or view t, with the values pushed in text order: currency
        // first, then item. The main statement turns the currency off because its source v has no
        // currency column left after grouping.
        Filters f;
        if (foreign && withCurrency) {
            f.sql += QStringLiteral(" AND %1.cexch_name = ?").arg(t);
            f.params.push_back(o.currency);
        }
        if (!item.isEmpty()) {
            // A class code such as "01" also matches "0101", while a partner or person code must
            // be equal. An empty item adds no condition.
            if (byPrefix(r.FLCode)) {
                f.sql += QStringLiteral(" AND %1.%2 LIKE ? ESCAPE '!'").arg(t, r.FLCode);
                f.params.push_back(likePrefix(item));
            } else {
                f.sql += QStringLiteral(" AND %1.%2 = ?").arg(t, r.FLCode);
                f.params.push_back(item);
            }
        }
        // The rights text adds no bound values, so its place behind the others does not disturb
        // their order.
        if (!rights.isEmpty()) f.sql += QStringLiteral(" AND ") + rights;
        return f;
    }

    QString selectKeys(const QString& t) const
    {
        // FL, FL1 and FL2 are the group's code, name and abbreviation; MX, MX1 and MX2 the same
        // for the detail. groupKeys must list these very columns, or the database refuses the
        // selection.
        return QStringLiteral("%1.%2 AS FL, %1.%3 AS FL1, %1.%4 AS FL2, %1.%5 AS MX, %1.%6 AS MX1, %1.%7 AS MX2")
            .arg(t, r.FLCode, r.FLName, r.FLAbbName, d.code, d.name, d.abbreviation);
    }
    QString groupKeys(const QString& t) const
    {
        return QStringLiteral(" GROUP BY %1.%2, %1.%3, %1.%4, %1.%5, %1.%6, %1.%7")
            .arg(t, r.FLCode, r.FLName, r.FLAbbName, d.code, d.name, d.abbreviation);
    }
    QString notNullKeys(const QString& t) const
    {
        // Rows without a group or detail code are left out of the analysis, for instance ledger
        // rows with no salesman when it runs by salesman. A missing name does not exclude a row.
        return QStringLiteral(" AND %1.%2 IS NOT NULL AND %1.%3 IS NOT NULL").arg(t, r.FLCode, d.code);
    }

    // PostgreSQL widens a SUM over BIGINT to NUMERIC; the cast brings amounts back to the integer
    // type of W's columns.
    static QString money(const QString& sumExpr) { return QStringLiteral("CAST(%1 AS BIGINT)").arg(sumExpr); }

    void mainStatement()
    {
        // With a currency named, the _f amount columns are summed in place of the local ones.
        const QString dc = foreign ? QStringLiteral("iDAmount_f") : QStringLiteral("iDAmount");
        const QString cc = foreign ? QStringLiteral("iCAmount_f") : QStringLiteral("iCAmount");
        // Receivables grow on the debit side and payables on the credit side, so each part below
        // picks dr or cr by side. Receipts and payments use the opposite one and so come out
        // positive.
        const QString dr = dc + QLatin1Char('-') + cc;
        const QString cr = cc + QLatin1Char('-') + dc;
        const QString goods = ap ? QStringLiteral("cCoVouchType LIKE '0%' OR cCoVouchType LIKE '1%'")
                                 : QStringLiteral("cCoVouchType LIKE '2%'");
        // The first marker takes the session's letter and the percent sign after it stays as the
        // LIKE wildcard: a letter X would give LIKE 'X%'.
        const QString other = QStringLiteral("cCoVouchType LIKE '%1%' OR cCoVouchType = '60'").arg(s.letter());
        // A part that is switched off becomes a constant 0, so it drops out of its own column and
        // out of the total debt as well.
        const auto part = [&](bool on, const QString& when, const QString& amount) {
            return on ? QStringLiteral("SUM(CASE WHEN %1 THEN %2 ELSE 0 END)").arg(when, amount) : QStringLiteral("0");
        };
        const QString hk = part(o.goods, goods, ap ? cr : dr);
        const QString ysk = part(o.other, other, ap ? cr : dr);
        const QString skd = part(o.advances, QStringLiteral("cCoVouchType LIKE '4%'"), ap ? dr : cr);
        const QString v = QStringLiteral("v");
        // The ledger is summed by partner (and the ledger's own columns the
        // run names) before the archives are joined: the joins then touch a
        // row per partner, not one per ledger row.
        const Filters f = filters(v, false);
        // The first values belong to the grouped ledger inside FROM, in the order side, end date,
        // currency; the item filter of the outer WHERE follows them.
        SqlParams params{s.sysId(), endText};
        QString xc;
        if (foreign) {
            xc = QStringLiteral(" AND d.cExch_Name = ?");
            params.push_back(o.currency);
        }
        params.insert(params.end(), f.params.begin(), f.params.end());
        // The aliases HK, YSK and SKD are read again by detailSource and by the INSERT below.
        const QString sums = QStringLiteral("%1 AS HK, %2 AS YSK, %3 AS SKD").arg(money(hk), money(ysk), money(skd));
        // Made first and filled by the main statement: a statement with values
        // cannot create a table on every database.
        db.exec(QStringLiteral("CREATE TEMP TABLE %1 (FL TEXT, FL1 TEXT, FL2 TEXT, MX TEXT, MX1 TEXT, MX2 TEXT, QK BIGINT, "
                               "HK BIGINT, YSK BIGINT, SKD BIGINT, iCreLine BIGINT)")
                    .arg(W));
        // Total debt is goods plus other documents less receipts: 1000 + 200 - 300 gives a QK of
        // 900. The credit line is the largest in the group, not a sum. The arguments are replaced
        // in one pass, so percent signs in LIKE patterns inside them are not taken for markers.
        db.exec(QStringLiteral("INSERT INTO %1 (FL, FL1, FL2, MX, MX1, MX2, QK, HK, YSK, SKD, iCreLine) SELECT %2, "
                               "CAST(SUM(v.HK) + SUM(v.YSK) - SUM(v.SKD) AS BIGINT), CAST(SUM(v.HK) AS BIGINT), "
                               "CAST(SUM(v.YSK) AS BIGINT), CAST(SUM(v.SKD) AS BIGINT), CAST(MAX(v.iCreLine) AS BIGINT) "
                               "FROM %3 WHERE 1 = 1%4%5%6")
                    .arg(W, selectKeys(v), detailSource(sums, xc), notNullKeys(v), f.sql, groupKeys(v)),
                params);
    }

    // The partner detail view's rows with only the attributes this run
    // names: the view joins every archive, which costs most of a run over
    // a large ledger when the database keeps the unused joins.
    QString detailSource(const QString& sums, const QString& currency) const
    {
        // Customer and vendor archives differ only in table name and column prefix here, so one
        // set of templates serves both sides.
        const QString partner = ap ? QStringLiteral("Vendor") : QStringLiteral("Customer");
        const QString key = ap ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode");
        const QString pre = ap ? QStringLiteral("Ven") : QStringLiteral("Cus");
        const QString cls = ap ? QStringLiteral("cVCCode") : QStringLiteral("cCCCode");
        struct Attr {
            const char* column;
            QString expr;
            QString join;  // "" for the ledger's and the partner's own columns
        };
        // In these expressions d is the grouped ledger and p the partner archive. Each join may
        // rely only on those two or on a join named before it in the same entry, as the inventory
        // class relies on iv.
        const QList<Attr> attrs{
            {"cDwName", QStringLiteral("p.c%1Name").arg(pre), {}},
            {"cDwAbbName", QStringLiteral("p.c%1AbbName").arg(pre), {}},
            {"cDwCCode", QStringLiteral("p.") + cls, {}},
            {"cDWCName", ap ? QStringLiteral("pc.cVCName") : QStringLiteral("pc.cCCName"),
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
        };
        // The ledger's own columns the sums are kept apart by: the partner,
        // the department (the data rights read it) and those the run names.
        QStringList keys{QStringLiteral("cDwCode"), QStringLiteral("cDeptCode")};
        // A name or class taken from an archive needs the ledger's code to join on: a run naming
        // only cPersonName must still keep cPerson apart in the sums.
        const std::pair<const char*, QStringList> own[] = {
            {"cPerson", {QStringLiteral("cPerson"), QStringLiteral("cPersonName")}},
            {"cInvCode", {QStringLiteral("cInvCode"), QStringLiteral("cInvName"), QStringLiteral("cInvCCode"),
                          QStringLiteral("cInvCName")}}};
        for (const auto& [column, named] : own)
            for (const QString& c : {r.FLCode, r.FLName, r.FLAbbName, d.code, d.name, d.abbreviation})
                if (named.contains(c, Qt::CaseInsensitive) && !keys.contains(QLatin1String(column))) keys << QLatin1String(column);
        QStringList cols;
        for (const QString& k : keys) cols << QStringLiteral("d.") + k;
        // The credit line and cAuthID are always selected, the first for the credit figures and
        // the second for the rights condition.
        cols << QStringLiteral("d.HK") << QStringLiteral("d.YSK") << QStringLiteral("d.SKD")
             << QStringLiteral("p.i%1CreLine AS iCreLine").arg(pre) << QStringLiteral("p.iid AS cAuthID");
        QString joins;
        // Only attributes matching one of the run's six column names get a column and a join.
        // Columns not in the list, such as cDwCode or cInvCode, already come from keys.
        for (const Attr& a : attrs) {
            const QString name = QLatin1String(a.column);
            bool used = false;
            for (const QString& c : {r.FLCode, r.FLName, r.FLAbbName, d.code, d.name, d.abbreviation})
                used = used || c.compare(name, Qt::CaseInsensitive) == 0;
            if (!used) continue;
            cols << a.expr + QStringLiteral(" AS ") + name;
            // An inventory join named twice (name and class) is made once.
            for (const QString& part : a.join.split(QStringLiteral(" LEFT JOIN "), Qt::SkipEmptyParts)) {
                // Splitting removed the join words, so they are put back before the duplicate
                // test. With cInvCCode and cInvCName both named, Inventory is joined once and
                // InventoryClass after it.
                const QString j = QStringLiteral(" LEFT JOIN ") + part;
                if (!joins.contains(j)) joins += j;
            }
        }
        // The markers stand in the order side, end date, currency, as mainStatement pushes them.
        // COALESCE keeps rows whose cProcStyle is NULL, which a plain inequality would drop.
        const QString grouped = QStringLiteral("(SELECT %1, %2 FROM Ap_Detail d WHERE d.cFlag = ? AND d.dRegDate <= ? "
                                               "AND d.iFlag < 3 AND COALESCE(d.cProcStyle, '') <> '9H'%3 GROUP BY %1)")
                                    .arg(keys.join(QStringLiteral(", ")), sums, currency);
        // The partner is joined with LEFT JOIN, so ledger sums without an archive row survive this
        // step with NULL attributes; notNullKeys then drops them if a grouping code is among
        // those.
        return QStringLiteral("(SELECT %1 FROM %2 d LEFT JOIN %3 p ON p.%4 = d.cDwCode%5) v")
            .arg(cols.join(QStringLiteral(", ")), grouped, partner, key, joins);
    }

    void insertUnaudited(const QString& t, const QString& amounts, const QString& status)
    {
        // Appends one kind of unaudited document from view t. The amounts text must supply QK, HK,
        // YSK and SKD in that order and end with a comma, since the credit line follows directly.
        // A group already in W gets a second row, which finalStatement adds up.
        const Filters f = filters(t);
        SqlParams params{endText};
        params.insert(params.end(), f.params.begin(), f.params.end());
        db.exec(QStringLiteral("INSERT INTO %1 (FL, FL1, FL2, MX, MX1, MX2, QK, HK, YSK, SKD, iCreLine) SELECT %2, %3"
                               "CAST(MAX(%4.iCreLine) AS BIGINT) FROM %4 WHERE dVouchDate <= ?%5%6%7%8")
                    .arg(W, selectKeys(t), amounts, t, status, notNullKeys(t), f.sql, groupKeys(t)),
                params);
    }

    void addUnaudited()
    {
        const QString amount = foreign ? QStringLiteral("iAmount_f") : QStringLiteral("iAmount");
        // Each kind follows its own option, as the matching part of the ledger sum does. An
        // invoice amount goes into both QK and HK.
        if (o.goods) {
            const QString a = money(QStringLiteral("SUM(%1)").arg(amount));
            insertUnaudited(ap ? QStringLiteral("Ap_PurBillVend") : QStringLiteral("Ap_SalBillCust"),
                            QStringLiteral("%1, %1, 0, 0, ").arg(a),
                            ap ? QStringLiteral(" AND COALESCE(cCheckMan, '') = '' AND iNetLock = 0")
                               : QStringLiteral(" AND COALESCE(cCheckMan, '') = '' AND COALESCE(cInvalider, '') = ''"));
        }
        // Documents and bills name no inventory: the inventory objects skip them.
        if (isInventory(r.FLCode) || isInventory(d.code)) return;
        // On receivables a document of 500 with bD_c 1 adds 500 and with any other value takes 500
        // off; payables reverse this.
        if (o.other) {
            const QString a = money(ap ? QStringLiteral("SUM(CASE WHEN bD_c = 1 THEN -%1 ELSE %1 END)").arg(amount)
                                       : QStringLiteral("SUM(CASE WHEN bD_c = 1 THEN %1 ELSE -%1 END)").arg(amount));
            insertUnaudited(ap ? QStringLiteral("Ap_VouchVend") : QStringLiteral("Ap_VouchCust"),
                            QStringLiteral("%1, 0, %1, 0, ").arg(a), QStringLiteral(" AND COALESCE(cCheckMan, '') = ''"));
        }
        // Type 48 on receivables and 49 on payables count as received or paid, the other types as
        // the reverse. A receipt of 300 is stored as SKD 300 and QK -300, which keeps QK equal to
        // HK + YSK - SKD.
        if (o.advances) {
            const QString a = money(QStringLiteral("SUM(CASE WHEN cVouchType = '%1' THEN %2 ELSE -%2 END)")
                                        .arg(ap ? QStringLiteral("49") : QStringLiteral("48"), amount));
            insertUnaudited(ap ? QStringLiteral("Ap_CloseVend") : QStringLiteral("Ap_CloseCust"),
                            QStringLiteral("-%1, 0, 0, %1, ").arg(a), QStringLiteral(" AND COALESCE(cCheckMan, '') = ''"));
        }
    }

    // " AND <column> = ?" with the currency, or nothing.
    QString currencyOn(const QString& column, SqlParams& params) const
    {
        // The value is pushed during the call, so the call must come exactly when the values of
        // all earlier markers are already in params.
        if (!foreign) return QString();
        params.push_back(o.currency);
        return QStringLiteral(" AND %1 = ?").arg(column);
    }

public:
    // The earliest debt's source in the detail ledger: invoices (on AP
    // purchase and outsourcing ones), other documents and contract
    // settlements, as posted up to the end date, of the partners of W.
    QString earliestLedger(SqlParams& p) const
    {
        // This is debit less credit; the payables text puts a minus before the sum, so an open
        // debt is positive on both sides.
        const QString open = foreign ? QStringLiteral("iDAmount_f-iCAmount_f") : QStringLiteral("iDAmount-iCAmount");
        const QString goods = ap ? QStringLiteral("cCoVouchType LIKE '0%' OR cCoVouchType LIKE '1%'")
                                 : QStringLiteral("cCoVouchType LIKE '2%'");
        // Over every partner SQLite reads the ledger once in its stored
        // order: its sampled statistics take a side's rows for a thousand,
        // and seeking them partner by partner through an index cost a third
        // more over a large book. A named item leaves few partners, which
        // the index finds.
        const QString plain = db.isSqlite() && item.isEmpty() ? QStringLiteral(" NOT INDEXED") : QString();
        // The order is side, end date, then the currency pushed by currencyOn, as the markers
        // stand in the text.
        p.push_back(s.sysId());
        p.push_back(endText);
        const QString xe = currencyOn(QStringLiteral("cExch_Name"), p);
        // FL is matched against partner codes. HAVING drops partner and date pairs that have
        // settled to zero, so only open days can become the earliest one.
        return QStringLiteral("SELECT cDwCode, dVouchDate, %1SUM(%2) AS a FROM Ap_Detail%8 WHERE (%3 OR cCoVouchType "
                              "LIKE '%4%' OR cCoVouchType = '60') AND cSign = 'Z' AND cFlag = ? AND iFlag < 3 "
                              "AND dRegDate <= ?%5 AND cDwCode IN (SELECT FL FROM %6)%7 GROUP BY cDwCode, dVouchDate "
                              "HAVING SUM(%2) <> 0")
            .arg(ap ? QStringLiteral("-") : QString(), open, goods, s.letter(), xe, W,
                 deptRights(QStringLiteral("cDeptCode")), plain);
    }

private:
    void earliestDebt()
    {
        // The table takes one row per partner: the earliest open date and the amount open on it.
        db.exec(QStringLiteral("CREATE TEMP TABLE tmp3 (cDwCode TEXT, dEarlyDate TEXT, iEarlyAmount BIGINT)"));
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN dEarlyDate TEXT").arg(W));
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN iEarlyAmount BIGINT").arg(W));

        const QString inW = QStringLiteral(" IN (SELECT FL FROM %1)").arg(W);
        SqlParams p;
        QString xe;
        // The open debt by partner and document date, each source's groups
        // that are not 0, then added up by date.
        QStringList parts{earliestLedger(p)};
        if (o.unaudited) {
            if (ap) {
                // Each invoice line counts with its amount less its total column, where a NULL
                // total is 0.
                const QString amount = foreign ? QStringLiteral("b.iOriSum-COALESCE(b.iOriTotal, 0)")
                                               : QStringLiteral("b.iSum-COALESCE(b.iTotal, 0)");
                xe = currencyOn(QStringLiteral("a.cExch_Name"), p);
                parts << QStringLiteral("SELECT a.cUnitCode, a.dPBVDate, SUM(%1) FROM PurBillVouch a INNER JOIN PurBillVouchs b "
                                        "ON a.PBVID = b.PBVID WHERE a.bNegative = 0 AND COALESCE(a.cPBVVerifier, '') = '' "
                                        "AND a.iNetLock = 0%2 AND a.cUnitCode%3%4 GROUP BY a.cUnitCode, a.dPBVDate "
                                        "HAVING SUM(%1) <> 0")
                             .arg(amount, xe, inW, deptRights(QStringLiteral("a.cDepCode")));
            } else {
                const QString amount = foreign ? QStringLiteral("b.iSum-COALESCE(b.iExchSum, 0)")
                                               : QStringLiteral("b.iNatSum-COALESCE(b.iMoneySum, 0)");
                xe = currencyOn(QStringLiteral("a.cexch_name"), p);
                parts << QStringLiteral("SELECT a.cCusCode, a.dDate, SUM(%1) FROM SaleBillVouch a INNER JOIN SaleBillVouchs b "
                                        "ON a.SBVID = b.SBVID WHERE a.bReturnFlag = 0 AND COALESCE(a.cInvalider, '') = '' "
                                        "AND COALESCE(a.cVerifier, '') = ''%2 AND a.cCusCode%3%4 GROUP BY a.cCusCode, a.dDate "
                                        "HAVING SUM(%1) <> 0")
                             .arg(amount, xe, inW, deptRights(QStringLiteral("a.cDepCode")));
            }
            const QString open2 = foreign ? QStringLiteral("iRAmount_f") : QStringLiteral("iRAmount");
            // Side, direction and currency are pushed in this part's marker order. Direction 1 on
            // receivables and 0 on payables selects documents that add to the debt, in line with
            // the signs in addUnaudited.
            p.push_back(s.sysId());
            p.push_back(ap ? 0 : 1);
            xe = currencyOn(QStringLiteral("cexch_name"), p);
            parts << QStringLiteral("SELECT cDwCode, dVouchDate, SUM(%1) FROM Ap_Vouch WHERE cFlag = ? AND bd_c = ? "
                                    "AND COALESCE(cCheckMan, '') = ''%2 AND cDwCode%3%4 GROUP BY cDwCode, dVouchDate "
                                    "HAVING SUM(%1) <> 0")
                         .arg(open2, xe, inW, deptRights(QStringLiteral("cDeptCode")));
        }
        // Pushed last because the date limit stands behind the whole WITH part in the text.
        p.push_back(endText);
        // The earliest date up to the end date and the total of that date,
        // from one pass over the grouped sources.
        db.exec(QStringLiteral("WITH g AS (SELECT cDwCode, dVouchDate, SUM(a) AS a FROM (%1) u GROUP BY cDwCode, dVouchDate) "
                               "INSERT INTO tmp3 (cDwCode, dEarlyDate, iEarlyAmount) SELECT g.cDwCode, g.dVouchDate, "
                               "CAST(g.a AS BIGINT) FROM g INNER JOIN (SELECT cDwCode, MIN(dVouchDate) AS d FROM g "
                               "WHERE dVouchDate <= ? GROUP BY cDwCode) m ON m.cDwCode = g.cDwCode AND m.d = g.dVouchDate")
                    .arg(parts.join(QStringLiteral(" UNION ALL "))),
                p);
        db.exec(QStringLiteral("CREATE INDEX ix_tmp3_dw ON tmp3 (cDwCode)"));
        // All rows of a partner in W receive the same date and amount, which is why finalStatement
        // takes their MAX and not their SUM. Partners without an open debt keep NULL.
        db.exec(QStringLiteral("UPDATE %1 SET dEarlyDate = tmp3.dEarlyDate, iEarlyAmount = tmp3.iEarlyAmount "
                               "FROM tmp3 WHERE %1.FL = tmp3.cDwCode")
                    .arg(W));
        // Must go before lastBusiness, which creates a tmp3 with other columns.
        db.exec(QStringLiteral("DROP TABLE tmp3"));
    }

    void lastBusiness()
    {
        // Two passes, invoices then receipts or payments, share one scheme: tmp1 takes the last
        // date per partner, tmp2 the total of that date, and moveLast copies both to W.
        for (const char* c : {"dLastSaleDate TEXT", "iLastSaleAmount BIGINT", "dLastSkDate TEXT", "iLastSkAmount BIGINT"})
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(W, QLatin1String(c)));
        db.exec(QStringLiteral("CREATE TEMP TABLE tmp1 (cDwCode TEXT, dLastSaleDate TEXT)"));
        db.exec(QStringLiteral("CREATE TEMP TABLE tmp2 (cDwCode TEXT, iLastSaleAmount BIGINT)"));
        db.exec(QStringLiteral("CREATE TEMP TABLE tmp3 (cDwCode TEXT, dLastSaleDate TEXT, iLastSaleAmount BIGINT)"));
        for (const QString& t : {kTmp1, kTmp2, kTmp3})
            db.exec(QStringLiteral("CREATE INDEX ix_%1_dw ON %1 (cDwCode)").arg(t));
        const QString inW = QStringLiteral(" IN (SELECT FL FROM %1)").arg(W);

        // The last invoice date up to the end date and the total of that date.
        SqlParams p;
        if (ap) {
            // The currency value goes in before the end date, because its marker stands first in
            // the statement.
            const QString xn = currencyOn(QStringLiteral("cExch_Name"), p);
            p.push_back(endText);
            // With unaudited documents asked for, audited and unaudited invoices both qualify as
            // long as iNetLock is 0; otherwise only verified ones do.
            const QString audited = o.unaudited ? QStringLiteral(" AND iNetLock = 0")
                                                : QStringLiteral(" AND COALESCE(cPBVVerifier, '') <> ''");
            db.exec(QStringLiteral("INSERT INTO tmp1 (cDwCode, dLastSaleDate) SELECT cUnitCode, MAX(dPBVDate) "
                                   "FROM PurBillVouch WHERE bNegative = 0%1%2 AND dPBVDate <= ? AND cUnitCode%3%4 "
                                   "GROUP BY cUnitCode")
                        .arg(xn, audited, inW, deptRights(QStringLiteral("cDepCode"))),
                    p);
            SqlParams q;
            const QString xn2 = currencyOn(QStringLiteral("h.cExch_Name"), q);
            // The conditions repeat those that found the date, without the date limit, since tmp1
            // already respects it. If the two sets drift apart, the total could include invoices
            // that never qualified. Invoices of 100 and 250 on the last day give 350.
            db.exec(QStringLiteral("INSERT INTO tmp2 (cDwCode, iLastSaleAmount) SELECT h.cUnitCode, CAST(SUM(l.%1) AS BIGINT) "
                                   "FROM PurBillVouch h INNER JOIN PurBillVouchs l ON h.PBVID = l.PBVID "
                                   "INNER JOIN tmp1 ON h.cUnitCode = tmp1.cDwCode WHERE h.bNegative = 0%2 "
                                   "AND h.dPBVDate = tmp1.dLastSaleDate%3%4 GROUP BY h.cUnitCode")
                        .arg(foreign ? QStringLiteral("iOriSum") : QStringLiteral("iSum"), xn2,
                             o.unaudited ? QStringLiteral(" AND h.iNetLock = 0")
                                         : QStringLiteral(" AND COALESCE(h.cPBVVerifier, '') <> ''"),
                             deptRights(QStringLiteral("h.cDepCode"))),
                    q);
        } else {
            const QString xn = currencyOn(QStringLiteral("cexch_name"), p);
            p.push_back(endText);
            // Voided invoices are excluded in both statements, so this condition only has to
            // decide whether unverified ones count.
            const QString audited = o.unaudited ? QString() : QStringLiteral(" AND COALESCE(cVerifier, '') <> ''");
            db.exec(QStringLiteral("INSERT INTO tmp1 (cDwCode, dLastSaleDate) SELECT cCusCode, MAX(dDate) "
                                   "FROM SaleBillVouch WHERE bReturnFlag = 0 AND COALESCE(cInvalider, '') = ''%1%2 "
                                   "AND dDate <= ? AND cCusCode%3%4 GROUP BY cCusCode")
                        .arg(xn, audited, inW, deptRights(QStringLiteral("cDepCode"))),
                    p);
            SqlParams q;
            const QString xn2 = currencyOn(QStringLiteral("h.cexch_name"), q);
            // Joining the lines multiplies the invoice headers, so the amount is summed from the
            // lines; the header supplies only partner, date and status.
            db.exec(QStringLiteral("INSERT INTO tmp2 (cDwCode, iLastSaleAmount) SELECT h.cCusCode, CAST(SUM(l.%1) AS BIGINT) "
                                   "FROM SaleBillVouch h INNER JOIN SaleBillVouchs l ON h.SBVID = l.SBVID "
                                   "INNER JOIN tmp1 ON h.cCusCode = tmp1.cDwCode WHERE h.bReturnFlag = 0%2 "
                                   "AND h.dDate = tmp1.dLastSaleDate%3 AND COALESCE(h.cInvalider, '') = ''%4 "
                                   "GROUP BY h.cCusCode")
                        .arg(foreign ? QStringLiteral("iSum") : QStringLiteral("iNatSum"), xn2,
                             o.unaudited ? QString() : QStringLiteral(" AND COALESCE(h.cVerifier, '') <> ''"),
                             deptRights(QStringLiteral("h.cDepCode"))),
                    q);
        }
        moveLast(QStringLiteral("dLastSaleDate"), QStringLiteral("iLastSaleAmount"));
        // The second pass reuses the tables. Rows left in them would put invoice dates beside
        // receipt dates, and moveLast would copy both.
        for (const QString& t : {kTmp1, kTmp2, kTmp3}) db.exec(QStringLiteral("DELETE FROM ") + t);

        // The last receipt (payment) up to the end date and the total of that date.
        const QString view = ap ? QStringLiteral("Ap_CloseVend_V") : QStringLiteral("Ap_CloseCust_V");
        // The same type codes that addUnaudited counts as received or paid; other types in the
        // view are ignored here.
        const QString own = ap ? QStringLiteral("49") : QStringLiteral("48");
        const QString audited = o.unaudited ? QString() : QStringLiteral(" AND COALESCE(cCheckMan, '') <> ''");
        // Type, end date and currency follow the markers of the statement below. The second
        // statement needs no end date, so r2 starts with the type alone.
        SqlParams r1{own, endText};
        const QString xn = currencyOn(QStringLiteral("cExch_Name"), r1);
        db.exec(QStringLiteral("INSERT INTO tmp1 (cDwCode, dLastSaleDate) SELECT cDwCode, MAX(dVouchDate) FROM %1 "
                               "WHERE cVouchType = ? AND dVouchDate <= ?%2%3 AND cDwCode%4%5 GROUP BY cDwCode")
                    .arg(view, xn, audited, inW, deptRights(QStringLiteral("cDeptCode"))),
                r1);
        SqlParams r2{own};
        const QString xn2 = currencyOn(QStringLiteral("a.cExch_Name"), r2);
        db.exec(QStringLiteral("INSERT INTO tmp2 (cDwCode, iLastSaleAmount) SELECT a.cDwCode, CAST(SUM(a.%1) AS BIGINT) "
                               "FROM %2 a INNER JOIN tmp1 ON a.cDwCode = tmp1.cDwCode WHERE a.cVouchType = ?%3 "
                               "AND a.dVouchDate = tmp1.dLastSaleDate%4%5 GROUP BY a.cDwCode")
                    .arg(foreign ? QStringLiteral("iAmount_f") : QStringLiteral("iAmount"), view, xn2,
                         o.unaudited ? QString() : QStringLiteral(" AND COALESCE(a.cCheckMan, '') <> ''"),
                         deptRights(QStringLiteral("a.cDeptCode"))),
                r2);
        // From here on dLastSaleDate and iLastSaleAmount in the temporary tables hold the receipt
        // figures; only the target columns in W tell the two passes apart.
        moveLast(QStringLiteral("dLastSkDate"), QStringLiteral("iLastSkAmount"));
        for (const QString& t : {kTmp1, kTmp2, kTmp3}) db.exec(QStringLiteral("DROP TABLE ") + t);
    }

    void moveLast(const QString& dateColumn, const QString& amountColumn)
    {
        // The LEFT JOIN keeps a partner that has a date but no amount, so W then shows the date
        // with a NULL amount.
        db.exec(QStringLiteral("INSERT INTO tmp3 (cDwCode, dLastSaleDate, iLastSaleAmount) SELECT tmp1.cDwCode, "
                               "tmp1.dLastSaleDate, tmp2.iLastSaleAmount FROM tmp1 LEFT JOIN tmp2 ON tmp1.cDwCode = tmp2.cDwCode"));
        // Each row of the partner in W gets the same values, so later grouping must not add them
        // up.
        db.exec(QStringLiteral("UPDATE %1 SET %2 = tmp3.dLastSaleDate, %3 = tmp3.iLastSaleAmount FROM tmp3 "
                               "WHERE %1.FL = tmp3.cDwCode")
                    .arg(W, dateColumn, amountColumn));
    }

    void finalStatement(const std::function<void(const DebtRow&)>& sink)
    {
        QString columns;
        // The optional columns are put in front of FL, and the reading below counts from their
        // positions. The order inside each block is therefore fixed.
        if (o.lastBusiness)
            columns += QStringLiteral("MAX(dLastSaleDate) AS dLastSaleDate, CAST(MAX(iLastSaleAmount) AS BIGINT) AS iLastSaleAmount, "
                                      "MAX(dLastSkDate) AS dLastSkDate, CAST(MAX(iLastSkAmount) AS BIGINT) AS iLastSkAmount, ");
        if (o.earliest)
            columns += QStringLiteral("MAX(dEarlyDate) AS dEarlyDate, CAST(MAX(iEarlyAmount) AS BIGINT) AS iEarlyAmount, ");
        // The bounds and the credit filter test the group's sums: a ledger
        // debt and the unaudited rows of one group count together.
        QString having = QStringLiteral(" HAVING (SUM(QK) <> 0 OR SUM(HK) <> 0 OR SUM(YSK) <> 0 OR SUM(SKD) <> 0)");
        SqlParams params;
        if (o.lower) {
            having += QStringLiteral(" AND SUM(QK) >= ?");
            // Bounds are inclusive and compared in the integer units in which amounts are stored.
            params.push_back(o.lower->units());
        }
        if (o.upper) {
            having += QStringLiteral(" AND SUM(QK) <= ?");
            params.push_back(o.upper->units());
        }
        // A NULL credit line counts as 0, so positive debt without a line is over it. Debt exactly
        // equal to the line is neither over nor within: 1000 against 1000 meets neither filter.
        if (o.credit && o.creditFilter == DebtCreditFilter::Over)
            having += QStringLiteral(" AND COALESCE(MAX(iCreLine), 0) - SUM(QK) < 0");
        else if (o.credit && o.creditFilter == DebtCreditFilter::Within)
            having += QStringLiteral(" AND COALESCE(MAX(iCreLine), 0) - SUM(QK) > 0");
        const QString order = o.high ? QStringLiteral(" DESC") : QString();
        // Ledger and unaudited rows of one group merge here, with amounts summed but line, dates
        // and last amounts taken by MAX. In a class whose partners have lines of 500 and 800 the
        // line shown is 800. FL and MX settle ties, so equal debts keep a steady order.
        QString sql = QStringLiteral("SELECT %1FL, MAX(FL1) AS FL1, MAX(FL2) AS FL2, MX, MAX(MX1) AS MX1, MAX(MX2) AS MX2, "
                                     "CAST(SUM(QK) AS BIGINT) AS QK, CAST(SUM(HK) AS BIGINT) AS HK, "
                                     "CAST(SUM(YSK) AS BIGINT) AS YSK, CAST(SUM(SKD) AS BIGINT) AS SKD, "
                                     "CAST(MAX(iCreLine) AS BIGINT) AS iCreLine FROM %2 GROUP BY FL, MX%3 "
                                     "ORDER BY SUM(QK)%4, FL, MX")
                          .arg(columns, W, having, order);
        // Applied after sorting, so it gives the largest or smallest debts first; zero or less
        // lists everything.
        if (o.count > 0) sql += QStringLiteral(" LIMIT ") + QString::number(o.count);
        ForwardReader rd(db, sql, params);
        // Optional blocks move FL along, so the fixed columns are read as offsets from it. A
        // negative index for the other two means the block was not selected.
        const int iFL = rd.fieldIndex(QStringLiteral("FL"));
        const int iSale = rd.fieldIndex(QStringLiteral("dLastSaleDate"));
        const int iEarly = rd.fieldIndex(QStringLiteral("dEarlyDate"));
        // Keeps NULL apart from zero: no credit line is not the same as a line of 0.
        const auto optMoney = [&](int i) -> std::optional<Money> {
            const Field f = rd.value(i);
            if (f.isNull()) return std::nullopt;
            return f.toMoney();
        };
        // Only the first ten characters are used, which cuts off a time behind the date.
        const auto date = [&](int i) { return dateFromText(rd.value(i).toString().left(10)); };
        while (rd.next()) {
            DebtRow row;
            row.fl = rd.value(iFL).toString();
            row.fl1 = rd.value(iFL + 1).toString();
            row.fl2 = rd.value(iFL + 2).toString();
            row.mx = rd.value(iFL + 3).toString();
            row.mx1 = rd.value(iFL + 4).toString();
            row.mx2 = rd.value(iFL + 5).toString();
            row.qk = rd.value(iFL + 6).toMoney();
            row.hk = rd.value(iFL + 7).toMoney();
            row.ysk = rd.value(iFL + 8).toMoney();
            row.skd = rd.value(iFL + 9).toMoney();
            row.creditLine = optMoney(iFL + 10);
            if (iSale >= 0) {
                row.lastSaleDate = date(iSale);
                row.lastSaleAmount = optMoney(iSale + 1);
                row.lastReceiptDate = date(iSale + 2);
                row.lastReceiptAmount = optMoney(iSale + 3);
            }
            if (iEarly >= 0) {
                row.earlyDate = date(iEarly);
                row.earlyAmount = optMoney(iEarly + 1);
            }
            // The reader is still open on W during this call, so the sink must not start another
            // analysis on the same connection; that would begin by dropping W.
            sink(row);
        }
    }

    const Session& s;
    Db& db;
    const DebtRequest& r;
    const DebtSettings& o;
    QString item;
    const DebtColumns& d;
    bool ap;
    // True when the settings name a currency; statements then read the foreign amount columns and
    // filter by that currency.
    bool foreign;
    QString endText;
    // Condition text over partner and department for the statements that use filters(); empty
    // means no restriction. Lookups in the document tables use deptRights instead.
    QString rights;

    // The department rights on a source's department column, as
    // " AND (…)"; the partners are already those of W. The earliest debt
    // and the last business are the user's too: a figure of a department
    // he may not read would show through them otherwise.
    QString deptRights(const QString& column) const
    {
        // An empty partner column asks for the department part only. The caller passes the column
        // with its alias where a join would make the name ambiguous.
        if (!s.pub) return QString();
        const QString c = s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"), QString(), column);
        return c.isEmpty() ? QString() : QStringLiteral(" AND ") + c;
    }
};

// Zero amounts appear as blank cells; the overload below treats a missing amount the same way.
QString amountText(Money m) { return m.isZero() ? QString() : m.toGroupedString(2); }
QString amountText(const std::optional<Money>& m) { return m ? amountText(*m) : QString(); }
QString isoDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

}  // namespace

DebtObjectInfo DebtObjectOf(Side side, int index)
{
    // An index outside the table falls back to the first object, the partner itself, instead of
    // failing.
    const ObjectRow& o = kObjects[index >= 0 && index < kDebtObjectCount ? index : 0];
    const bool ap = side == Side::AP;
    return {QString::fromUtf8(ap ? o.ap : o.ar), ap ? o.referAp : o.referAr, QLatin1String(o.code),
            QLatin1String(o.name), QLatin1String(o.abbreviation)};
}

DebtRequest DebtRequestFor(Side side, int object)
{
    // Starts as a summary request: mx is false until the caller asks for details. Label and
    // reference number stay with DebtObjectInfo and are not copied.
    const DebtObjectInfo o = DebtObjectOf(side, object);
    DebtRequest r;
    r.FLTable = r.MXTable = side == Side::AP ? QStringLiteral("Ap_DetailVend") : QStringLiteral("Ap_DetailCust");
    r.FLCode = r.CXXM = o.code;
    r.FLName = o.name;
    r.FLAbbName = r.CXAbbXM = o.abbreviation;
    r.QH = isInventory(r.FLCode);
    r.mx = false;
    return r;
}

DebtColumns DebtDetailColumns(const DebtRequest& r)
{
    // Without details the detail columns equal the group's, so MX repeats FL and each group gives
    // one row.
    if (!r.mx) return {r.FLCode, r.FLName, r.FLAbbName};
    // An inventory class is detailed by item. The item object itself, like the remaining objects,
    // is detailed by partner, since splitting items by item would add nothing.
    if (r.QH && r.FLCode != QLatin1String("cInvCode"))
        return {QStringLiteral("cInvCode"), QStringLiteral("cInvName"), QStringLiteral("cInvName")};
    return {QStringLiteral("cDwCode"), QStringLiteral("cDwName"), QStringLiteral("cDwAbbName")};
}

void QueryDebt(const Session& s, const DebtRequest& request, const DebtSettings& settings, const QString& item,
               const DebtColumns& detail, const std::function<void(const DebtRow&)>& sink, const Progress& progress)
{
    // The temporary run lives until the call ends, so its references stay valid. Unlike the credit
    // alert, errors reach the caller, after the work tables have been dropped.
    DebtRun(s, request, settings, item, detail).run(sink, progress);
}

DebtStatement DebtEarliestLedgerStatement(const Session& s, const DebtRequest& request, const DebtSettings& settings,
                                          const QString& item)
{
    const DebtColumns detail = DebtDetailColumns(request);
    DebtStatement out;
    // Only builds the text and fills the values; nothing is executed. The text selects partners
    // from the work table, so it can run only while that table exists.
    out.sql = DebtRun(s, request, settings, item, detail).earliestLedger(out.params);
    return out;
}

QString DebtShare(Money part, Money whole)
{
    // Gives the part as a percentage of the whole with two decimals: 250 of 1000 is 25.00. A zero
    // on either side gives a blank, which also keeps the division away from zero.
    if (part.isZero() || whole.isZero()) return QString();
    return part.mulDiv(Money::fromWhole(100), whole, 2).toString(2);
}

QStringList DebtCells(const Session& s, const DebtSettings& o, const DebtRow& r)
{
    // Cell positions are fixed and shared with DebtTotalCells. Cells of options that are switched
    // off stay empty, so the positions do not shift.
    QStringList c(26);
    c[0] = r.fl;
    c[1] = r.fl1;
    c[2] = r.fl2;
    c[3] = r.mx;
    c[4] = r.mx1;
    c[5] = r.mx2;
    c[6] = amountText(r.qk);
    if (o.credit) {
        c[7] = amountText(r.creditLine);
        // Line less debt: a line of 1000 with a debt of 1200 shows -200. Without a credit line the
        // cell stays blank.
        if (r.creditLine && *r.creditLine != r.qk) c[8] = amountText(*r.creditLine - r.qk);
    }
    c[9] = amountText(r.hk);
    c[10] = DebtShare(r.hk, r.qk);
    c[11] = amountText(r.ysk);
    c[12] = DebtShare(r.ysk, r.qk);
    c[13] = amountText(r.skd);
    // Receipts lower the debt, so their share is negative and the three shares add up: with 1000,
    // 200 and 300 against 900 they are 111.11, 22.22 and -33.33.
    c[14] = DebtShare(-r.skd, r.qk);
    // Depends on alarm, not on credit, so the level can appear without the credit columns. A
    // missing or zero line is skipped because the ratio divides by it; 900 against 1000 gives 0.9,
    // rounded to single precision before the lookup.
    if (o.alarm && r.creditLine && !r.creditLine->isZero())
        c[15] = GetAlarmRate(s, double(float(double(r.qk.units()) / double(r.creditLine->units()))));
    if (o.lastBusiness) {
        c[16] = isoDate(r.lastSaleDate);
        c[17] = amountText(r.lastSaleAmount);
        // The share compares the last invoice day's total with the whole present debt, so it can
        // exceed 100 once older debt has been paid.
        if (r.lastSaleAmount) c[18] = DebtShare(*r.lastSaleAmount, r.qk);
        c[19] = isoDate(r.lastReceiptDate);
        c[20] = amountText(r.lastReceiptAmount);
        if (r.lastReceiptAmount) c[21] = DebtShare(-*r.lastReceiptAmount, r.qk);
    }
    if (o.earliest) {
        c[22] = isoDate(r.earlyDate);
        // Formatted directly, so unlike the other amounts a zero here is not blanked; a missing
        // amount still is.
        if (r.earlyAmount) c[23] = r.earlyAmount->toGroupedString(2);
        // Age of the debt in days up to the analysis end date, not today: 1 May to 31 May gives
        // 30.
        if (r.earlyDate.isValid()) c[25] = QString::number(r.earlyDate.daysTo(o.endDate));
    }
    return c;
}

QStringList DebtTotalCells(const DebtTotals& t)
{
    // Uses the cell positions of DebtCells. Shares are worked out from the totals, because
    // percentages of single rows cannot be added. Credit lines, dates and last amounts have no
    // total and stay blank.
    QStringList c(26);
    c[0] = QStringLiteral("总计");
    c[6] = amountText(t.qk);
    c[9] = amountText(t.hk);
    c[10] = DebtShare(t.hk, t.qk);
    c[11] = amountText(t.ysk);
    c[12] = DebtShare(t.ysk, t.qk);
    c[13] = amountText(t.skd);
    c[14] = DebtShare(-t.skd, t.qk);
    return c;
}

}  // namespace arap
