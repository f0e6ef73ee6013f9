// One bad-debt occurrence over N three-line sales invoices, each declared
// lost whole: every invoice loaded as a side, a credit row per line, every
// line's settled amount raised, one transaction. The baseline reads the
// same lines with one kept SELECT per invoice, writes the same rows with
// one kept INSERT each and settles each line with one kept UPDATE (and the
// head's version with one more), also in one transaction on the same
// connection. Each side runs twice and keeps its better time.
//
//   bench_baddebt [--size N] [--db URL]     (default 5000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/AccountCalendar.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "posting/BadDebtPosting.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace arap;
using namespace arap::bench;

namespace {

// Every date in the run derives from this year: the twelve periods, the invoice date, the loss
// date, the login date and the calendar loaded for the session.
constexpr int kYear = 2024;
const QDate kInvoiceDate(kYear, 3, 10);
// The baseline's INSERT writes period 7 as a literal, so moving this date to another month means
// changing that literal too.
const QDate kLostDate(kYear, 7, 20);
// Line k carries quantity k + 1 at price 100, so the amounts agree with seed's quantities: 1, 2
// and 3 pieces give 100, 200 and 300, 600 per invoice.
const Money kLine[3] = {Money::fromWhole(100), Money::fromWhole(200), Money::fromWhole(300)};
// Cancel number of every ledger row the baseline writes; state tells the two ways' rows apart by
// it alone.
const QString kBaseline = QStringLiteral("BENCHHZ0000001");

// Ours take the even numbers, the baseline the odd ones.
QString numberOf(int i, bool ours) { return QStringLiteral("HZ") + QString::number(2 * i + (ours ? 0 : 1)).rightJustified(8, u'0'); }

// Runs before seeding, so leftovers of an aborted run cannot mix with the new set, and again at
// the end. It takes out every '9G' ledger row in the database, whoever wrote it.
void cleanUp(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cProcStyle = '9G'"));
    // Lines go before their heads, because the subquery finds them through the heads' numbers.
    db.exec(QStringLiteral("DELETE FROM SaleBillVouchs WHERE SBVID IN (SELECT SBVID FROM SaleBillVouch WHERE cSBVCode LIKE 'HZ%')"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouch WHERE cSBVCode LIKE 'HZ%'"));
    t.commit();
}

void seed(Db& db, int size)
{
    Transaction t(db);
    // A period already there is kept. The end is the day before the next month's first: February
    // 2024 gives March 1 less one day, the 29th.
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    Statement head = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate, cCusCode, cDepCode, cexch_name, iExchRate, cChecker, "
        "cVerifier) VALUES (?, '26', ?, 'HC01', 'B1', '人民币', 1, '复核', '审核')"));
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouchs (SBVID, cInvCode, iQuantity, iTaxUnitPrice, iNatSum, iSum, iMoneySum, iExchSum) "
        "VALUES (?, 'I1', ?, 100, ?, ?, 0, 0)"));
    // Both ways get their own invoices with equal content, inserted in turn, so neither works on
    // lines the other has settled.
    for (int i = 0; i < size; ++i)
        for (const bool ours : {true, false}) {
            const QString no = numberOf(i, ours);
            head.exec({no, kInvoiceDate});
            // The head's key is assigned by the database, so it is read back by type and number
            // before the lines can refer to it.
            const qint64 id =
                db.scalar(QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cVouchType = '26' AND cSBVCode = ?"), {no}).toLongLong();
            for (int k = 0; k < 3; ++k) line.exec({id, double(k + 1), kLine[k], kLine[k]});
        }
    t.commit();
}

// Back to every line open, no row written.
void reset(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cProcStyle = '9G'"));
    db.exec(QStringLiteral("UPDATE SaleBillVouchs SET iMoneySum = 0, iExchSum = 0"));
    t.commit();
}

// Statements ours ran in its last run.
qint64 g_statements = 0;

// Only the posting itself is timed; the list of picked invoices is built beforehand.
double runOurs(const Session& s, int size)
{
    clsHzfs r;
    r.CDJs = std::make_shared<clsDJList>();
    r.cCustCode = QStringLiteral("HC01");
    r.cExch_Name = QStringLiteral("人民币");
    r.iExchRate = 1;
    r.dDate = kLostDate;
    for (int i = 0; i < size; ++i) {
        auto pick = std::make_shared<clsDJ>(s);
        pick->cVouchType = QStringLiteral("26");
        pick->cVouchID = numberOf(i, true);
        // The full 600 of the three lines, in both local and document currency, which is what
        // makes the invoice lost whole.
        pick->iAmount = pick->iAmount_f = kLine[0] + kLine[1] + kLine[2];
        r.CDJs->Add(pick);
    }
    // The connection's counters also hold the statements run earlier, so the run's own number is
    // the difference between two readings.
    const StatementCounts before = countsOf(*s.db);
    QElapsedTimer timer;
    timer.start();
    QString err;
    // An empty result means failure, with the reason in err; the benchmark stops rather than
    // report a time for work not done.
    if (JZ_HZFS(s, r, err).isEmpty()) die(QStringLiteral("the occurrence failed: ") + err);
    const double seconds = timer.elapsed() / 1000.0;
    g_statements = (countsOf(*s.db) - before).runs;
    return seconds;
}

// Statements are prepared before the timer starts. Each invoice then costs eight: one read, three
// inserts, three settlements and one version update, the figure main prints.
double runBaseline(Db& db, int size)
{
    QSqlDatabase& conn = db.connection();
    TransactionStatements tx(db);
    Kept lines(conn, QStringLiteral(
        "SELECT h.SBVID, h.cSBVCode, h.dDate, h.cDepCode, l.AutoID, l.cInvCode, l.iQuantity, l.iTaxUnitPrice, "
        "l.iNatSum - l.iMoneySum, l.iSum - l.iExchSum FROM SaleBillVouch h INNER JOIN SaleBillVouchs l ON h.SBVID = l.SBVID "
        "WHERE h.cVouchType = '26' AND h.cSBVCode = ? ORDER BY l.AutoID"));
    Kept insert(conn, QStringLiteral(
        "INSERT INTO Ap_Detail (iPeriod, cVouchType, cVouchID, dVouchDate, dRegDate, dPZDate, cDwCode, cDeptCode, cInvCode, "
        "iBVid, iPrice, cExch_Name, iExchRate, iCAmount, iCAmount_f, iCAmount_s, cFlag, cProcStyle, cCancelNo, iFlag, "
        "cCoVouchType, cCoVouchID, cSign, cDigest) "
        "VALUES (7, '26', ?, ?, ?, ?, 'HC01', ?, ?, ?, ?, '人民币', 1, ?, ?, ?, 'AR', '9G', ?, 0, '26', ?, 'Z', '坏账发生')"));
    Kept settle(conn, QStringLiteral("UPDATE SaleBillVouchs SET iMoneySum = iMoneySum + ?, iExchSum = iExchSum + ? WHERE AutoID = ?"));
    Kept version(conn, QStringLiteral("UPDATE SaleBillVouch SET Zorvts = Zorvts + 1 WHERE SBVID = ?"));
    QElapsedTimer timer;
    timer.start();
    tx.begin();
    for (int i = 0; i < size; ++i) {
        QSqlQuery& q = lines.run({numberOf(i, false)});
        std::vector<QVariantList> rows;
        qint64 head = 0;
        while (q.next()) {
            head = q.value(0).toLongLong();
            // The order must match the INSERT's placeholders. The settlement reuses positions 8
            // and 9, the open local and document amounts, and position 6, the line's AutoID.
            rows.push_back({q.value(1), q.value(2), dateText(kLostDate), dateText(kLostDate), q.value(3), q.value(5), q.value(4), q.value(7),
                            q.value(8), q.value(9), q.value(6), kBaseline, q.value(1)});
        }
        // The rows are already copied, so the read is closed before the writes start on the same
        // connection and before its next run.
        q.finish();
        for (const QVariantList& r : rows) {
            insert.run(r);
            settle.run({r[8], r[9], r[6]});
        }
        version.run({head});
    }
    tx.commit();
    return timer.elapsed() / 1000.0;
}

// Rows and settled amounts one way wrote, to see both end alike.
QString state(Db& db, bool ours)
{
    // Telling ours by "any other cancel number" works only because cleanUp and reset removed all
    // earlier '9G' rows.
    const RecordSet rows = db.query(
        QStringLiteral("SELECT COUNT(*) AS n, CAST(SUM(iCAmount) AS BIGINT) AS a FROM Ap_Detail WHERE cProcStyle = '9G' AND "
                       "cCancelNo %1 ?")
            .arg(ours ? QStringLiteral("<>") : QStringLiteral("=")),
        {kBaseline});
    // Parity of the digits after HZ picks the way: HZ00000006 is ours, HZ00000007 the baseline's.
    const RecordSet settled = db.query(
        QStringLiteral("SELECT CAST(SUM(l.iMoneySum) AS BIGINT) AS a FROM SaleBillVouchs l JOIN SaleBillVouch h ON h.SBVID = l.SBVID "
                       "WHERE h.cSBVCode LIKE 'HZ%' AND CAST(SUBSTR(h.cSBVCode, 3) AS INTEGER) % 2 = ?"),
        {ours ? 0 : 1});
    return rows[QStringLiteral("n")].toString() + "/" + rows[QStringLiteral("a")].toString() + "/" +
           settled[QStringLiteral("a")].toString();
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const BenchArgs args = readArgs(app.arguments(), QStringLiteral("baddebt"), 5000, dir);

    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    cleanUp(db);
    seed(db, args.size);

    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.operatorId = QStringLiteral("bench");
    s.operatorName = QStringLiteral("基准");
    s.loginDate = QDate(kYear, 12, 31);
    // Loaded after seed, which has put in the year's periods.
    s.calendar = AccountCalendar::load(*conn, kYear);
    double ours = 0, baseline = 0;
    QString written;
    for (int round = 0; round < 2; ++round) {
        const double o = runOurs(s, args.size);
        const double b = runBaseline(db, args.size);
        // The first round's time is taken as it is; a minimum against the initial 0 would stay 0.
        ours = round == 0 ? o : std::min(ours, o);
        baseline = round == 0 ? b : std::min(baseline, b);
        written = state(db, true);
        const QString plain = state(db, false);
        // Both states are read before this, since it deletes the rows they count; without it the
        // second round would find nothing open.
        reset(db);
        if (written != plain) die(QStringLiteral("the two ways wrote differently: %1 and %2").arg(written, plain));
    }
    cleanUp(db);

    QTextStream out(stdout);
    // The statement count comes from our second run, as each run overwrites it.
    out << "invoices: " << args.size << " of three lines, rows/local/settled: " << written
        << ", statements per invoice: ours " << double(g_statements) / args.size << ", baseline 8"
        << ", database: " << conn->displayUrl() << "\n";
    out << summaryLine(QStringLiteral("baddebt"), ours, baseline) << "\n";
    return 0;
}
