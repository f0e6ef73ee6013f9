// One exchange-difference run over N open dollar lines of N / 10
// customers (each a five-line sales invoice and a five-line receipt):
// the work table filled and revalued, the four groupings read, every row
// selected, and the posting (a ledger row per line, a number per
// document, every line's open or settled amount moved), in its
// transaction. The baseline does the same with hand-written statements on
// the same connection: the grouped INSERT ... SELECT into a temporary
// table, one UPDATE for the revaluation, the four grouped SELECTs, one
// UPDATE marking everything, then the selected rows read and one kept
// INSERT per row and one kept UPDATE per line (and the receipt's head),
// under one constant number. Each side runs twice and keeps its better
// time; the database is put back between runs.
//
//   bench_exchange [--size N] [--db URL]     (default 20000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "exchange_baddebt/ExchangeDifference.h"
#include "platform/db/AccountCalendar.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "platform/suite/SysInfo.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace arap;
using namespace arap::bench;

namespace {

// The month of kDate and kCalc is also written out as a literal in the statements below: period 3
// in seed(), period 6 in runBaseline() and cdate '6' in gridBaseline(). A change of either date
// has to be carried into those too.
constexpr int kYear = 2024;
constexpr int kLines = 5;
const QDate kDate(kYear, 3, 10);
const QDate kCalc(kYear, 6, 30);
// The baseline's SQL spells this currency out instead of binding it, so both spellings must stay
// the same.
const QString kUsd = QStringLiteral("美元");
const QString kBaseline = QStringLiteral("BENCHSY0000001");

// The BX prefix marks everything this benchmark owns, and the deletes, the resets and most of the
// sums select by it. Number 12 becomes BX00012, and the fixed width lets text order follow number
// order.
QString partnerOf(int p) { return QStringLiteral("BX%1").arg(p, 5, 10, QLatin1Char('0')); }

// Lines go before their heads, because a line is found only through the code on its head; with the
// heads gone first, the subselects would match nothing and the lines would stay. It runs before
// seeding as well as at the end, so what an interrupted run left does not add to the new balances.
// The periods and the currency that seed() may add stay.
void cleanUp(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cDwCode LIKE 'BX%'"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouchs WHERE SBVID IN (SELECT SBVID FROM SaleBillVouch WHERE cSBVCode LIKE 'BX%')"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouch WHERE cSBVCode LIKE 'BX%'"));
    db.exec(QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID IN (SELECT iID FROM Ap_CloseBill WHERE cVouchID LIKE 'BX%')"));
    db.exec(QStringLiteral("DELETE FROM Ap_CloseBill WHERE cVouchID LIKE 'BX%'"));
    db.exec(QStringLiteral("DELETE FROM Customer WHERE cCusCode LIKE 'BX%'"));
    t.commit();
}

// Per customer a sales invoice and a receipt of five dollar lines each at
// 7, with their own ledger rows.
void seed(Db& db, int partners)
{
    Transaction t(db);
    // The month's last day is reached by going one month on and one day back, so February 2024
    // ends on the 29th. Periods already in the account are kept as they are.
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    // The currency is added only when the account lacks it, and an existing entry keeps its own
    // settings.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM foreigncurrency WHERE cexch_name = ?"), {kUsd}).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO foreigncurrency (cexch_name, cexch_code, bcal, idec) VALUES (?, 'USD', 1, 2)"), {kUsd});
    Statement customer = db.prepare(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName) VALUES (?, ?, ?)"));
    Statement head = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate, cCusCode, cDepCode, cexch_name, iExchRate, cChecker, "
        "cVerifier) VALUES (?, '26', ?, ?, 'B1', ?, 7, '复核', '审核')"));
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouchs (SBVID, cInvCode, iQuantity, iTaxUnitPrice, iNatSum, iSum, iMoneySum, iExchSum) "
        "VALUES (?, 'I1', 1, 100, ?, ?, 0, 0)"));
    Statement bill = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cexch_name, iExchRate, iAmount, "
        "iAmount_f, iRAmount, iRAmount_f, cCheckMan) VALUES ('AR', '48', ?, ?, ?, ?, 7, ?, ?, ?, ?, '复核')"));
    Statement billLine = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBills (iID, iType, cCusVen, iAmt, iAmt_f, iRAmt, iRAmt_f) VALUES (?, 0, ?, ?, ?, ?, ?)"));
    Statement row = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, dVouchDate, dRegDate, "
        "dPZDate, cDwCode, cDeptCode, cExch_Name, iExchRate, iDAmount, iDAmount_f, iCAmount, iCAmount_f, cProcStyle, "
        "cCancelNo, iFlag, iBVid, iCoClosesID, iClosesID, cInvCode, cCode) "
        "VALUES ('AR', 3, ?, ?, ?, ?, ?, ?, ?, ?, 'B1', ?, 7, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, '1122')"));
    // One line is 100 dollars at 7, so 700 in local currency. Revalued at 7.1 it is worth 710,
    // which makes a difference of 10 on every line of the run.
    const Money f = Money::fromWhole(100);
    const Money l = Money::fromWhole(700);
    const Money zero;
    for (int p = 0; p < partners; ++p) {
        const QString code = partnerOf(p);
        customer.exec({code, QStringLiteral("客户") + code, code});
        head.exec({code, kDate, code, kUsd});
        // The insert does not name SBVID, so the id is read back by type and code, which cleanUp()
        // has made free of older rows.
        const qint64 id =
            db.scalar(QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cVouchType = '26' AND cSBVCode = ?"), {code}).toLongLong();
        const QString own = QStringLiteral("JZ26") + code;
        for (int k = 0; k < kLines; ++k) {
            line.exec({id, l, f});
            // The highest AutoID of this invoice is the line just inserted, as long as ids rise.
            // The ledger row has to carry it, since the revaluation later finds the invoice line
            // by that number.
            const qint64 lineId = db.scalar(QStringLiteral("SELECT MAX(AutoID) FROM SaleBillVouchs WHERE SBVID = ?"), {id}).toLongLong();
            // An invoice row stands on the debit side and points to its line through iBVid, with
            // both receipt line ids left at 0.
            row.exec({"26", code, "26", code, kDate, kDate, kDate, code, kUsd, l, f, zero, zero, "26", own, lineId, 0, 0,
                      QStringLiteral("I1")});
        }
        // Nothing of the receipt is used yet, so the open amounts equal the full ones: 3500 local
        // and 500 dollars for five lines.
        bill.exec({code, kDate, code, kUsd, l.multipliedBy(kLines), f.multipliedBy(kLines), l.multipliedBy(kLines),
                   f.multipliedBy(kLines)});
        const qint64 billId =
            db.scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cVouchType = '48' AND cVouchID = ?"), {code}).toLongLong();
        const QString ownBill = QStringLiteral("JZ48") + code;
        for (int k = 0; k < kLines; ++k) {
            billLine.exec({billId, code, l, f, l, f});
            const qint64 lineId = db.scalar(QStringLiteral("SELECT MAX(ID) FROM Ap_CloseBills WHERE iID = ?"), {billId}).toLongLong();
            // A receipt row stands on the credit side, with the line id in iCoClosesID and
            // iClosesID and 0 in iBVid. It has no inventory code, so the line id alone keeps the
            // five rows apart when they are grouped.
            row.exec({"48", code, "48", code, kDate, kDate, kDate, code, kUsd, zero, zero, l, f, "48", ownBill, 0, lineId, lineId,
                      QVariant()});
        }
    }
    t.commit();
}

// Every line open again, no revaluation row left.
void reset(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cProcStyle = '9M' AND cDwCode LIKE 'BX%'"));
    db.exec(QStringLiteral("UPDATE SaleBillVouchs SET iMoneySum = 0, iExchSum = 0 WHERE SBVID IN "
                           "(SELECT SBVID FROM SaleBillVouch WHERE cSBVCode LIKE 'BX%')"));
    // Receipts count down what is still open, so they go back to the full amount, while invoice
    // lines count up what is settled and go back to zero.
    db.exec(QStringLiteral("UPDATE Ap_CloseBills SET iRAmt = iAmt, iRAmt_f = iAmt_f WHERE cCusVen LIKE 'BX%'"));
    db.exec(QStringLiteral("UPDATE Ap_CloseBill SET iRAmount = iAmount, iRAmount_f = iAmount_f WHERE cVouchID LIKE 'BX%'"));
    t.commit();
}

// Holds the statement count of the latest runOurs() only; each run overwrites it, so the figure
// printed belongs to the second round.
qint64 g_statements = 0;

// The calls follow the order of the work: the table is filled first, then read, marked and posted.
// Building the condition and selection XML falls inside the measured time, while the statement
// counts are read outside it.
double runOurs(const Session& s)
{
    const StatementCounts before = countsOf(*s.db);
    QElapsedTimer timer;
    timer.start();
    clsHdsy h(s);
    HdsyCondition c;
    c.rates << HdsyRate{QString(), kUsd, 7.1, true};
    h.PrepareTmpData(hdsyConditionXml(c));
    // The results are not used; the four reads are there for their cost, and runBaseline() does
    // four grouped SELECTs to match.
    for (int g = 0; g < 4; ++g) h.GetHdsyRst(static_cast<HdsyGrouping>(g), false);
    // The two entries differ only in the last flag. The baseline's grouping by currency likewise
    // yields two groups, bd_c 1 for invoices and 0 for receipts, and both have to be selected for
    // every line to be posted.
    h.UpdateSelection(hdsySelectionXml(HdsyGrouping::Currency, {{QString(), QString(), QString(), QString(), kUsd, true},
                                                                {QString(), QString(), QString(), QString(), kUsd, false}}));
    const HdsySaveResult r = h.Save(kCalc);
    if (!r.posted) die(QStringLiteral("the posting failed: ") + r.refusal);
    const double seconds = timer.elapsed() / 1000.0;
    g_statements = (countsOf(*s.db) - before).runs;
    return seconds;
}

// The work table is built and revalued outside the transaction, and only the reading of selected
// rows and the posting happen inside it. Creating and dropping the table are part of the measured
// time.
double runBaseline(Db& db)
{
    QSqlDatabase& conn = db.connection();
    const bool lite = db.isSqlite();
    const auto plain = [&](const QString& sql) {
        QSqlQuery q(conn);
        if (!q.exec(sql)) die(q.lastError().text() + QStringLiteral(": ") + sql);
        // The rows are fetched and dropped so that reading them counts; SQLite works out a result
        // while it is being stepped through.
        while (q.next()) {
        }
    };
    QElapsedTimer timer;
    timer.start();
    plain(QStringLiteral("CREATE TEMP TABLE bench_hdsy (vtype TEXT, vid TEXT, dDate TEXT, cDwCode TEXT, cCode TEXT, "
                         "cexch_name TEXT, ID BIGINT, cInvCode TEXT, iRAmount_f BIGINT, iRAmount BIGINT, Rate DOUBLE PRECISION, "
                         "iAjustAmount BIGINT, bd_c INTEGER, iDiffAmount BIGINT, SelectFlag INTEGER, cDeptCode TEXT)"));
    // One row per open document line. Receipts, whose type begins with 4, have their balance
    // turned in sign, so a credit of 700 gives 0 - 700 = -700 and is stored as 700. Their line id
    // comes from iCoClosesID, that of other documents from iBVid. HAVING drops a line only when
    // both its dollar and its local balance are zero.
    plain(QStringLiteral(
        "INSERT INTO bench_hdsy (vtype, vid, dDate, cDwCode, cCode, cexch_name, ID, cInvCode, iRAmount_f, iRAmount, bd_c, "
        "cDeptCode) SELECT d.cCoVouchType, d.cCoVouchID, MAX(d.dVouchDate), d.cDwCode, MAX(d.cCode), d.cExch_Name, "
        "CASE WHEN d.cCoVouchType LIKE '4%' THEN d.iCoClosesID ELSE d.iBVid END, d.cInvCode, "
        "CASE WHEN d.cCoVouchType LIKE '4%' THEN -1 ELSE 1 END * CAST(SUM(d.iDAmount_f - d.iCAmount_f) AS BIGINT), "
        "CASE WHEN d.cCoVouchType LIKE '4%' THEN -1 ELSE 1 END * CAST(SUM(d.iDAmount - d.iCAmount) AS BIGINT), "
        "CASE WHEN d.cCoVouchType LIKE '4%' THEN 0 ELSE 1 END, MAX(d.cDeptCode) FROM Ap_Detail d "
        "INNER JOIN Customer p ON d.cDwCode = p.cCusCode WHERE d.iFlag < 3 AND d.cFlag = 'AR' AND d.cExch_Name = '美元' "
        "GROUP BY d.cDwCode, d.cCoVouchType, d.cCoVouchID, d.cExch_Name, "
        "CASE WHEN d.cCoVouchType LIKE '4%' THEN d.iCoClosesID ELSE d.iBVid END, d.cInvCode, d.BalancesGUID "
        "HAVING SUM(d.iDAmount_f - d.iCAmount_f) <> 0 OR SUM(d.iDAmount - d.iCAmount) <> 0"));
    // The :: cast is PostgreSQL syntax that SQLite does not accept, hence the two spellings of the
    // factor.
    plain(QStringLiteral("UPDATE bench_hdsy SET Rate = 7.1, iAjustAmount = CAST(ROUND(iRAmount_f * %1) AS BIGINT)")
              .arg(lite ? QStringLiteral("7.1") : QStringLiteral("7.1::numeric")));
    // Both amounts are rounded to a full hundred of stored units before they are subtracted: 12349
    // becomes 12300 and 12350 becomes 12400. Adding 50 before an integer division rounds this way
    // for positive amounts, which the turned sign of the receipts provides.
    plain(QStringLiteral("UPDATE bench_hdsy SET iDiffAmount = (iAjustAmount + 50) / 100 * 100 - (iRAmount + 50) / 100 * 100"));
    // The same list serves GROUP BY and ORDER BY, as arg() replaces both places of %1.
    for (const char* group : {"cDwCode, vtype, vid, bd_c", "cDwCode, cexch_name, bd_c", "cexch_name, bd_c", "cCode, bd_c"})
        plain(QStringLiteral("SELECT MAX(vtype), MAX(vid), MAX(cDwCode), MAX(cCode), MAX(cexch_name), SUM(iRAmount_f), "
                             "SUM(iRAmount), MAX(Rate), SUM(iAjustAmount), bd_c, SUM(iDiffAmount) FROM bench_hdsy GROUP BY %1 "
                             "HAVING SUM(iDiffAmount) <> 0 ORDER BY %1")
                  .arg(QLatin1String(group)));
    plain(QStringLiteral("UPDATE bench_hdsy SET SelectFlag = 1 WHERE cexch_name = '美元'"));

    TransactionStatements tx(db);
    Kept insert(conn, QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, dVouchDate, dRegDate, "
        "dPZDate, cDwCode, cDeptCode, cExch_Name, iExchRate, iDAmount, iCAmount, cProcStyle, cCancelNo, cDigest, iFlag, "
        "iBVid, iClosesID, iCoClosesID, cInvCode, cCode) VALUES ('AR', 6, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, '9M', ?, "
        "'汇兑损益', 0, ?, ?, ?, ?, ?)"));
    Kept invoiceLine(conn, QStringLiteral("UPDATE SaleBillVouchs SET iMoneySum = iMoneySum - ? WHERE AutoID = ?"));
    Kept billLine(conn, QStringLiteral("UPDATE Ap_CloseBills SET iRAmt = iRAmt + ? WHERE ID = ?"));
    Kept billHead(conn, QStringLiteral("UPDATE Ap_CloseBill SET iRAmount = iRAmount + ?, Zorvts = Zorvts + 1 WHERE iID = "
                                       "(SELECT iID FROM Ap_CloseBills WHERE ID = ?)"));
    tx.begin();
    QSqlQuery q(conn);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT vtype, vid, dDate, cDwCode, cDeptCode, cexch_name, ID, cInvCode, cCode, iDiffAmount "
                               "FROM bench_hdsy WHERE SelectFlag = 1 ORDER BY cDwCode, vtype, vid, ID")))
        die(q.lastError().text());
    // All rows are taken into memory and the query is finished before the first write, so no
    // result is open on the connection while the posting runs.
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        // The later indexes follow the order of the SELECT: 0 and 1 are type and number, 2 the
        // date, 3 to 5 customer, department and currency, 6 the line id, 7 and 8 inventory and
        // account code, 9 the difference.
        for (int i = 0; i < 10; ++i) r << q.value(i);
        rows.push_back(r);
    }
    q.finish();
    const QString regDate = kCalc.toString(Qt::ISODate);
    for (const QVariantList& r : rows) {
        const qint64 a = r[9].toLongLong();
        // A line without a difference gets no ledger row and no update.
        if (a == 0) continue;
        const bool bill = r[0].toString().startsWith(u'4');
        // The difference goes to the side the document itself stands on: a receipt's 10 to the
        // credit with both receipt line ids set, an invoice's 10 to the debit with iBVid set. No
        // dollar amount is written, since only the local value changes.
        insert.run({r[0], r[1], r[0], r[1], r[2], regDate, regDate, r[3], r[4], r[5], bill ? QVariant(0) : QVariant(a),
                    bill ? QVariant(a) : QVariant(0), kBaseline, bill ? QVariant(0) : r[6], bill ? r[6] : QVariant(0),
                    bill ? r[6] : QVariant(0), r[7], r[8]});
        if (bill) {
            billLine.run({a, r[6]});
            // The head is found through the line and moved once per line, so five steps of 10 take
            // a receipt from 3500 to 3550, in step with its lines.
            billHead.run({a, r[6]});
        } else {
            // Lowering the settled amount raises what is open: iNatSum less iMoneySum goes from
            // 700 - 0 to 700 - (-10) = 710.
            invoiceLine.run({a, r[6]});
        }
    }
    tx.commit();
    // The table name is fixed and the connection is kept, so without the drop the CREATE of the
    // next round would fail.
    plain(QStringLiteral("DROP TABLE bench_hdsy"));
    return timer.elapsed() / 1000.0;
}

// The wizard's rate grid after a run: by currency and by account, each
// with the last "9M" day; the baseline reads the same with plain
// statements (the rows, the month-end rate of each currency, the grouped
// last days).
double gridOurs(const Session& s, int& rows)
{
    QElapsedTimer timer;
    timer.start();
    rows = int(HdsyRateRows(s, false, kCalc).size() + HdsyRateRows(s, true, kCalc).size());
    return timer.elapsed() / 1000.0;
}

double gridBaseline(Db& db)
{
    QSqlDatabase& conn = db.connection();
    const auto plain = [&](const QString& sql) {
        QSqlQuery q(conn);
        q.setForwardOnly(true);
        if (!q.exec(sql)) die(q.lastError().text() + QStringLiteral(": ") + sql);
        // The first column is collected because the currency loop below builds one rate query from
        // each name; the other calls ignore the list.
        QStringList first;
        while (q.next()) first << q.value(0).toString();
        return first;
    };
    QElapsedTimer timer;
    timer.start();
    for (const QString& c : plain(QStringLiteral("SELECT cexch_name, bcal FROM foreigncurrency WHERE iotherused <> -1")))
        plain(QStringLiteral("SELECT nflat FROM exch WHERE cexch_name = '%1' AND iType = 3 AND cdate = '6'").arg(c));
    plain(QStringLiteral("SELECT cExch_Name, MAX(dRegDate) FROM Ap_Detail WHERE cProcStyle = '9M' AND cFlag = 'AR' "
                         "GROUP BY cExch_Name"));
    plain(QStringLiteral("SELECT c.ccode, c.ccode_name, c.cexch_name, f.bcal FROM code c LEFT JOIN foreigncurrency f ON "
                         "f.cexch_name = c.cexch_name WHERE c.cOther = 'AR' AND c.cexch_name IS NOT NULL"));
    plain(QStringLiteral("SELECT cCode, cExch_Name, MAX(dRegDate) FROM Ap_Detail WHERE cProcStyle = '9M' AND cFlag = 'AR' "
                         "GROUP BY cCode, cExch_Name"));
    return timer.elapsed() / 1000.0;
}

// Rows, amounts and open amounts a run left.
QString state(Db& db)
{
    // PostgreSQL sums a BIGINT column as numeric, so the casts bring the totals back to plain
    // integers.
    const RecordSet rows = db.query(QStringLiteral(
        "SELECT COUNT(*) AS n, CAST(SUM(iDAmount) AS BIGINT) AS d, CAST(SUM(iCAmount) AS BIGINT) AS c FROM Ap_Detail "
        "WHERE cProcStyle = '9M' AND cDwCode LIKE 'BX%'"));
    const QVariant settled = db.scalar(QStringLiteral("SELECT CAST(SUM(iMoneySum) AS BIGINT) FROM SaleBillVouchs"));
    const QVariant open = db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmt) AS BIGINT) FROM Ap_CloseBills WHERE cCusVen LIKE 'BX%'"));
    const QVariant head = db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmount) AS BIGINT) FROM Ap_CloseBill WHERE cVouchID LIKE 'BX%'"));
    return rows[QStringLiteral("n")].toString() + "/" + rows[QStringLiteral("d")].toString() + "/" +
           rows[QStringLiteral("c")].toString() + "/" + settled.toString() + "/" + open.toString() + "/" + head.toString();
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared before the connection and the session, so it is destroyed after them and the
    // directory goes only once the database is released.
    QTemporaryDir dir;
    const BenchArgs args = readArgs(app.arguments(), QStringLiteral("exchange"), 20000, dir);
    // A customer takes ten lines, so the size is rounded down to tens: 20000 gives 2000 customers,
    // 25 gives 2, and anything below 10 still gives one. The report prints the number really used.
    const int partners = std::max(1, args.size / (2 * kLines));

    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    cleanUp(db);
    seed(db, partners);

    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.operatorId = QStringLiteral("bench");
    s.operatorName = QStringLiteral("基准");
    s.loginDate = QDate(kYear, 12, 31);
    // Loaded after seed(), which has made sure that the twelve periods of the year exist.
    s.calendar = AccountCalendar::load(*conn, kYear);
    auto info = std::make_shared<SysInfo>();
    info->setOption(QStringLiteral("ExchStyle"), QStringLiteral("2"));
    info->setSysID(QStringLiteral("AR"));
    s.sysInfo = info;
    double ours = 0, baseline = 0, grid = 0, gridPlain = 0;
    int gridRows = 0;
    QString written;
    // The order within a round matters: the state and the rate grids are read while the postings
    // are still there, and each side is followed by a reset. The first round sets the times
    // outright, because the starting zeros would win every comparison.
    for (int round = 0; round < 2; ++round) {
        const double o = runOurs(s);
        written = state(db);
        const double go = gridOurs(s, gridRows);
        const double gb = gridBaseline(db);
        grid = round == 0 ? go : std::min(grid, go);
        gridPlain = round == 0 ? gb : std::min(gridPlain, gb);
        reset(db);
        const double b = runBaseline(db);
        const QString plain = state(db);
        reset(db);
        ours = round == 0 ? o : std::min(ours, o);
        baseline = round == 0 ? b : std::min(baseline, b);
        // The times only mean something if both ways did the same work, so a difference in any of
        // the six totals stops the benchmark.
        if (written != plain) die(QStringLiteral("the two ways wrote differently: %1 and %2").arg(written, plain));
    }
    cleanUp(db);

    QTextStream out(stdout);
    out << "lines: " << partners * 2 * kLines << " of " << partners << " customers, rows/debit/credit/settled/open/heads: "
        << written << ", statements per line: ours " << double(g_statements) / (partners * 2 * kLines)
        << ", database: " << conn->displayUrl() << "\n";
    out << summaryLine(QStringLiteral("exchange"), ours, baseline) << "\n";
    out << "rate grid rows: " << gridRows << "\n";
    out << summaryLine(QStringLiteral("exchange rate grid"), grid, gridPlain) << "\n";
    return 0;
}
