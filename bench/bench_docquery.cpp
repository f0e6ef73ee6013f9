// The document query's result list over an account set of N documents a
// side (support/ScaleData, one in four with a general-ledger voucher of
// two lines): for each of its four views (sales invoices, purchase
// invoices, other documents of each side) in its layout's order, the
// statement the list composes with the default layout's columns, bound
// into the list control on demand (the first window and the totals), then
// read whole in its order (what printing and output read), against the
// same rows written by hand over the tables (line sums grouped once,
// names, voucher number and date joined), its first window, its sums and
// all its rows.
//
//   bench_docquery [--size N] [--db URL]    (default 50000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/ScaleData.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/db/RowFeed.h"
#include "platform/suite/ProgramStart.h"
#include "platform/ui/VouchList.h"
#include "queries/DocQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;

namespace {

// The default layout's columns (system migration of the query's layouts)
// and its order text.
const char* const kColumns[] = {"cTypeName", "cVouchID", "dVouchDate", "cDwCode", "cDwName", "cexch_name", "iAmount_f",
                                "iAmount", "iRAmount_f", "iRAmount", "cOperator", "cCheckMan", "doutbilldate", "cPZNum"};
// The order names no tie-breaker, while the baseline adds cVouchType and iLinkKey. Rows tied on
// both of these columns share the same cVouchID, so the first and last numbers that main compares
// come out equal either way.
const QString kOrder = QStringLiteral("dVouchDate, cVouchID");
const QStringList kMoney{QStringLiteral("iAmount_f"), QStringLiteral("iAmount"), QStringLiteral("iRAmount_f"),
                         QStringLiteral("iRAmount")};

QString selectList()
{
    QStringList c;
    for (const char* f : kColumns) c << QLatin1String(f);
    return c.join(QStringLiteral(", "));
}

// Positions count from 1 in the order of kColumns, and a column is summed when kMoney holds its
// name: cVouchID gets Pos 2 without a sum, iAmount_f gets Pos 7 with one. A money column added to
// kColumns has to go into kMoney too, or the list will not total it.
QList<ColItem> layout()
{
    QList<ColItem> cols;
    int pos = 1;
    for (const char* f : kColumns) {
        ColItem c;
        c.FieldName = QLatin1String(f);
        c.Caption = QLatin1String(f);
        c.Pos = pos++;
        c.Sum = kMoney.contains(c.FieldName);
        cols << c;
    }
    return cols;
}

// Vouchers for one document in four: two lines each, the first carrying
// the voucher date; the document (or its invoice line) names it.
void addVouchers(Db& db)
{
    Transaction t(db);
    // The ledger partner of a purchase invoice is its invoicing vendor.
    db.exec(QStringLiteral("UPDATE PurBillVouch SET cUnitCode = cVenCode WHERE cPBVCode LIKE 'ZB%'"));
    // rows must yield k, the document's key, and d, its date. base shifts k so that the three
    // sources get separate numbers: purchase invoice 8 with base 2000000 becomes ino_id 2000008
    // and coutno_id 'ZG2000008'. The ranges stay apart as long as keys remain below 2000000. rows
    // is filled in last, so no later arg() sees the percent signs in its LIKE and modulus.
    const auto vouchers = [&](const QString& rows, int base) {
        for (int inid = 1; inid <= 2; ++inid)
            db.exec(QStringLiteral("INSERT INTO GL_accvouch (iPeriod, csign, ino_id, inid, dbill_date, coutsysname, coutno_id, "
                                   "doutbilldate, md, mc) SELECT 1, '记', k + %1, %2, d, 'AR', 'ZG' || CAST(k + %1 AS TEXT), d, "
                                   "100, 100 FROM (%3) r")
                        .arg(base)
                        .arg(inid)
                        .arg(rows));
    };
    // Base 0 keeps the invoice's own key: SBVID 12 becomes ino_id 12 and coutno_id 'ZG12'.
    vouchers(QStringLiteral("SELECT SBVID AS k, dDate AS d FROM SaleBillVouch WHERE cSBVCode LIKE 'ZS%' AND SBVID % 4 = 0"), 0);
    // Each line of the invoice gets the id, so whichever line has the lowest key leads to the
    // voucher. The modulus and the text must match what the insert above composed, or the join
    // finds nothing.
    db.exec(QStringLiteral("UPDATE SaleBillVouchs SET cClue = 'ZG' || CAST(SBVID AS TEXT) WHERE SBVID % 4 = 0 AND "
                           "SBVID IN (SELECT SBVID FROM SaleBillVouch WHERE cSBVCode LIKE 'ZS%')"));
    vouchers(QStringLiteral("SELECT PBVID AS k, dPBVDate AS d FROM PurBillVouch WHERE cPBVCode LIKE 'ZB%' AND PBVID % 4 = 0"), 2000000);
    // The same 2000000 is added here as in the insert. OM_PurBillVouchs gets no ids, so the
    // vouchers of the purchase view come from PurBillVouch.
    db.exec(QStringLiteral("UPDATE PurBillVouchs SET cClue = 'ZG' || CAST(PBVID + 2000000 AS TEXT) WHERE PBVID % 4 = 0 AND "
                           "PBVID IN (SELECT PBVID FROM PurBillVouch WHERE cPBVCode LIKE 'ZB%')"));
    // Auto_ID runs across both sides, so this one statement serves the AR view and the AP view.
    // The id goes on the document itself, in cPZID, as these documents are not joined to lines
    // here.
    vouchers(QStringLiteral("SELECT Auto_ID AS k, dVouchDate AS d FROM Ap_Vouch WHERE cDwCode LIKE 'Z%' AND Auto_ID % 4 = 0"), 4000000);
    db.exec(QStringLiteral("UPDATE Ap_Vouch SET cPZID = 'ZG' || CAST(Auto_ID + 4000000 AS TEXT) WHERE cDwCode LIKE 'Z%' "
                           "AND Auto_ID % 4 = 0"));
    t.commit();
}

// Matches the 'ZG' prefix that addVouchers writes. main also calls it before filling: lines left
// in a reused database would carry the same coutno_id as new ones, and the baseline's voucher join
// could then return a document twice.
void clearVouchers(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM GL_accvouch WHERE coutno_id LIKE 'ZG%'"));
    t.commit();
}

// kind and side choose the composed statement, sql and order make up the baseline, and name is
// used in messages and the report. sql has to expose cVouchType and iLinkKey although the layout
// does not show them, because the baseline's window sorts by them from outside.
struct View {
    QueryKind kind;
    Side side;
    QString name;
    // The same rows by hand: columns in the layout's order, the sort keys
    // last.
    QString sql;
    // Appended directly to sql for the whole read, so it may use names from inside the statement,
    // such as v.Auto_ID. The window query wraps sql as q and therefore sorts by output names
    // instead.
    QString order;
};

// Expects GL_accvouch joined under the alias g. Without a voucher g's columns are NULL, the
// concatenation becomes NULL too, and the row is not counted among those with a voucher.
QString voucherColumns()
{
    return QStringLiteral("g.doutbilldate, g.csign || '-' || ") + paddedNumberSql(QStringLiteral("g.ino_id")) +
           QStringLiteral(" AS cPZNum");
}

// An invoice table: its lines summed once, its first line's voucher.
QString invoiceSql(const QString& head, const QString& lines, const QString& key, const QString& lineKey,
                   const QString& type, const QString& number, const QString& date, const QString& partnerJoin,
                   const QString& exch, const QString& maker, const QString& verifier, const QString& amount,
                   const QString& amountF, const QString& paid, const QString& paidF, const QString& tag)
{
    // Grouping the lines gives one row per invoice, and firstLine then fetches that single line's
    // cClue, so neither join multiplies rows. Lines of 100 with 30 paid and 50 with NULL paid give
    // iAmount 150 and iRAmount 120. An invoice without lines stays, with zero amounts. The
    // arguments are filled in by one call, so percent signs inside them are not taken for
    // placeholders.
    return QStringLiteral(
               "SELECT t.cTypeName, h.%6 AS cVouchID, h.%7 AS dVouchDate, %8, h.%9 AS cexch_name, "
               "COALESCE(l.iAmount_f, 0) AS iAmount_f, COALESCE(l.iAmount, 0) AS iAmount, COALESCE(l.iRAmount_f, 0) AS iRAmount_f, "
               "COALESCE(l.iRAmount, 0) AS iRAmount, h.%10 AS cOperator, h.%11 AS cCheckMan, %16, "
               "h.%5 AS cVouchType, h.%3 AS iLinkKey, '%17' AS cPart "
               "FROM %1 h LEFT JOIN (SELECT %3, SUM(%12) AS iAmount, SUM(%13) AS iAmount_f, "
               "SUM(COALESCE(%12, 0) - COALESCE(%14, 0)) AS iRAmount, SUM(COALESCE(%13, 0) - COALESCE(%15, 0)) AS iRAmount_f, "
               "MIN(%4) AS firstLine FROM %2 GROUP BY %3) l ON l.%3 = h.%3 "
               "LEFT JOIN %2 f ON f.%4 = l.firstLine "
               "LEFT JOIN GL_accvouch g ON g.coutno_id = f.cClue AND g.inid = 1 "
               "LEFT JOIN Ap_VouchType t ON t.cTypeCode = h.%5 ")
        .arg(head, lines, key, lineKey, type, number, date, partnerJoin, exch, maker, verifier, amount, amountF, paid, paidF,
             voucherColumns(), tag);
}

QList<View> views()
{
    // Goes in as partnerJoin, which holds select columns despite its name. The join that supplies
    // alias c is spliced in by the replace below.
    const QString salesPartner =
        QStringLiteral("h.cCusCode AS cDwCode, c.cCusName AS cDwName");
    // The replace relies on "LEFT JOIN Ap_VouchType" standing once in the text from invoiceSql; if
    // that wording changes, the Customer join silently disappears and alias c is unknown. Note
    // that iSum fills iAmount_f here, but iAmount in the purchase invoices.
    QString sales = invoiceSql(QStringLiteral("SaleBillVouch"), QStringLiteral("SaleBillVouchs"), QStringLiteral("SBVID"),
                               QStringLiteral("AutoID"), QStringLiteral("cVouchType"), QStringLiteral("cSBVCode"),
                               QStringLiteral("dDate"), salesPartner, QStringLiteral("cexch_name"), QStringLiteral("cMaker"),
                               QStringLiteral("cVerifier"), QStringLiteral("iNatSum"), QStringLiteral("iSum"),
                               QStringLiteral("iMoneySum"), QStringLiteral("iExchSum"), QStringLiteral("S"))
                        .replace(QStringLiteral("LEFT JOIN Ap_VouchType"),
                                 QStringLiteral("LEFT JOIN Customer c ON c.cCusCode = h.cCusCode LEFT JOIN Ap_VouchType"));
    const auto purchase = [](const QString& head, const QString& lines, const QString& tag) {
        return invoiceSql(head, lines, QStringLiteral("PBVID"), QStringLiteral("ID"), QStringLiteral("cPBVBillType"),
                          QStringLiteral("cPBVCode"), QStringLiteral("dPBVDate"),
                          QStringLiteral("h.cUnitCode AS cDwCode, d.cVenName AS cDwName"), QStringLiteral("cExch_Name"),
                          QStringLiteral("cPBVMaker"), QStringLiteral("cPBVVerifier"), QStringLiteral("iSum"),
                          QStringLiteral("iOriSum"), QStringLiteral("iTotal"), QStringLiteral("iOriTotal"), tag)
            .replace(QStringLiteral("LEFT JOIN Ap_VouchType"),
                     QStringLiteral("LEFT JOIN Vendor d ON d.cVenCode = h.cUnitCode LEFT JOIN Ap_VouchType"));
    };
    // The outer SELECT lets an ORDER BY appended later sort both tables' rows together. UNION ALL
    // avoids a needless search for duplicates, since cPart already tells the two halves apart.
    const QString purchases = QStringLiteral("SELECT * FROM (") + purchase(QStringLiteral("PurBillVouch"), QStringLiteral("PurBillVouchs"), QStringLiteral("P")) +
                              QStringLiteral(" UNION ALL ") +
                              purchase(QStringLiteral("OM_PurBillVouch"), QStringLiteral("OM_PurBillVouchs"), QStringLiteral("O")) +
                              QStringLiteral(") u");
    // Amounts and balances are read straight from Ap_Vouch, with no line sums. The placeholders
    // take name before code, the reverse of the parameter order, so keep the arg() call in step
    // when changing either.
    const auto others = [](const char* flag, const char* partner, const char* code, const char* name) {
        return QStringLiteral(
                   "SELECT t.cTypeName, v.cVouchID, v.dVouchDate, v.cDwCode, p.%3 AS cDwName, v.cexch_name, v.iAmount_f, "
                   "v.iAmount, v.iRAmount_f, v.iRAmount, v.cOperator, v.cCheckMan, %5, v.cVouchType, v.Auto_ID AS iLinkKey "
                   "FROM Ap_Vouch v LEFT JOIN %2 p ON p.%4 = v.cDwCode "
                   "LEFT JOIN GL_accvouch g ON g.coutno_id = v.cPZID AND g.inid = 1 "
                   "LEFT JOIN Ap_VouchType t ON t.cTypeCode = v.cVouchType WHERE v.cFlag = '%1'")
            .arg(QLatin1String(flag), QLatin1String(partner), QLatin1String(name), QLatin1String(code), voucherColumns());
    };
    const QString invoiceOrder = QStringLiteral(" ORDER BY dVouchDate, cVouchID, cVouchType, iLinkKey");
    return {
        {QueryKind::Invoices, Side::AR, QStringLiteral("Ap_SalBill"), sales, invoiceOrder},
        {QueryKind::Invoices, Side::AP, QStringLiteral("Ap_PurBill"), purchases, invoiceOrder},
        {QueryKind::Documents, Side::AR, QStringLiteral("Ap_ARVch"), others("AR", "Customer", "cCusCode", "cCusName"),
         QStringLiteral(" ORDER BY v.dVouchDate, v.cVouchID, v.cVouchType, v.Auto_ID")},
        {QueryKind::Documents, Side::AP, QStringLiteral("Ap_APVch"), others("AP", "Vendor", "cVenCode", "cVenName"),
         QStringLiteral(" ORDER BY v.dVouchDate, v.cVouchID, v.cVouchType, v.Auto_ID")},
    };
}

double secondsOf(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// The two times are in seconds and are reported; the other fields are what main compares. For an
// empty view the numbers stay empty on both sides and so still agree.
struct Result {
    double firstScreen = 0;
    double whole = 0;
    int rows = 0;
    Money amount;
    QString firstNumber, lastNumber;
    int vouchers = 0;
};

Result runOurs(Db& db, const View& v)
{
    Result r;
    QElapsedTimer t;
    // Started before composing, so the first screen's time includes building the statement and
    // setting up the model.
    t.start();
    const DocQueryStatement st = composeDocQuery(v.kind, v.side, selectList(), kOrder, {});
    VouchListModel model;
    model.setColumns(layout());
    model.setMoneyFields(kMoney);
    model.setColFormat(QStringLiteral("dVouchDate"), QStringLiteral("yyyy-mm-dd"));
    model.setColFormat(QStringLiteral("iAmount"), QStringLiteral("#,##0.00"));
    model.bindFeed(st.feed(db));
    r.firstScreen = secondsOf(t);
    t.restart();
    // A second feed from the same statement, so this read does not go through the list model.
    const RecordSet all = st.feed(db).all();
    r.whole = secondsOf(t);
    r.rows = all.recordCount();
    if (model.conditionRows() != r.rows) die(v.name + QStringLiteral(": the list counts %1, reads %2").arg(model.conditionRows()).arg(r.rows));
    // Taken from the list's own total rather than added up from the rows, so main's comparison
    // tests the totals the list shows.
    r.amount = model.moneySum(QStringLiteral("iAmount"));
    if (r.rows > 0) {
        r.firstNumber = all.at(0, QStringLiteral("cVouchID")).toString();
        r.lastNumber = all.at(r.rows - 1, QStringLiteral("cVouchID")).toString();
    }
    // Counted after the clock was read, so this check does not lengthen either time.
    for (int i = 0; i < r.rows; ++i)
        if (!all.at(i, QStringLiteral("cPZNum")).toString().isEmpty()) ++r.vouchers;
    return r;
}

Result runBaseline(Db& db, const View& v)
{
    Result r;
    QElapsedTimer t;
    t.start();
    const RecordSet first = db.query(QStringLiteral("SELECT * FROM (") + v.sql + QStringLiteral(") q ORDER BY dVouchDate, cVouchID, cVouchType, iLinkKey LIMIT %1").arg(VouchListModel::kWindowRows));
    // The column order matters below: 0 is the count and 2 is the sum of iAmount.
    const RecordSet sums = db.query(QStringLiteral("SELECT COUNT(*), SUM(iAmount_f), SUM(iAmount), SUM(iRAmount_f), SUM(iRAmount) FROM (") +
                                    v.sql + QStringLiteral(") q"));
    r.firstScreen = secondsOf(t);
    // A view with fewer rows than the window must return them all, a larger one exactly
    // kWindowRows.
    if (first.recordCount() != std::min(sums.at(0, 0).toInt(), VouchListModel::kWindowRows)) die(v.name + QStringLiteral(": baseline window"));
    t.restart();
    const RecordSet all = db.query(v.sql + v.order);
    r.whole = secondsOf(t);
    r.rows = all.recordCount();
    r.amount = sums.at(0, 2).toMoney();
    if (r.rows > 0) {
        r.firstNumber = all.at(0, QStringLiteral("cVouchID")).toString();
        r.lastNumber = all.at(r.rows - 1, QStringLiteral("cVouchID")).toString();
    }
    for (int i = 0; i < r.rows; ++i)
        if (!all.at(i, QStringLiteral("cPZNum")).toString().isEmpty()) ++r.vouchers;
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared before conn and so destroyed after it: the connection is released before the
    // temporary directory is removed.
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("docquery"), 50000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    clearVouchers(db);
    bench::clearScaleSet(db);
    bench::fillScaleSet(db, args.size, true);
    // Must follow the filling, because the vouchers are selected from the documents just written.
    addVouchers(db);
    // Gives the query planner statistics for the freshly loaded rows; both sides then run with the
    // same ones.
    db.exec(QStringLiteral("ANALYZE"));
    QTextStream out(stdout);
    double ours = 0, baseline = 0;
    for (const View& v : views()) {
        runBaseline(db, v);  // warms the cache for both
        const Result b = runBaseline(db, v);
        const Result o = runOurs(db, v);
        // A difference stops the benchmark before its times are printed, since times for different
        // results would say nothing. Of the money columns, iAmount is the one compared.
        if (o.rows != b.rows || o.amount != b.amount || o.firstNumber != b.firstNumber || o.lastNumber != b.lastNumber ||
            o.vouchers != b.vouchers)
            die(v.name + QStringLiteral(": ours %1 rows (%2 with voucher, sum %3), baseline %4 rows (%5, sum %6)")
                             .arg(o.rows).arg(o.vouchers).arg(o.amount.toString()).arg(b.rows).arg(b.vouchers).arg(b.amount.toString()));
        out << v.name << ": " << o.rows << " rows, " << o.vouchers << " with voucher; first screen ours "
            << QString::number(o.firstScreen, 'f', 3) << " s, baseline " << QString::number(b.firstScreen, 'f', 3)
            << " s; whole ours " << QString::number(o.whole, 'f', 3) << " s, baseline " << QString::number(b.whole, 'f', 3) << " s\n";
        // Adds up both phases over the four views for the summary line; the warming run is left
        // out.
        ours += o.firstScreen + o.whole;
        baseline += b.firstScreen + b.whole;
    }
    clearVouchers(db);
    bench::clearScaleSet(db);
    out << "documents: " << args.size << " a side, database: " << conn->displayUrl() << "\n";
    out << bench::summaryLine(QStringLiteral("docquery"), ours, baseline) << "\n";
    return 0;
}
