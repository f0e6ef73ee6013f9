// Merges N open invoice lines of one customer onto another, line by line
// (verification by document line), in merges of kBlock lines: each line's
// ledger rows read as its balance group and a pair of rows written. The
// baseline reads the same rows of its own copy of the lines by one kept
// SELECT per line and writes the same pairs by one kept INSERT each, in
// one transaction per block. The two take turns block by block.
//
//   bench_merge [--size N] [--db URL]     (default 10000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/AccountCalendar.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "posting/MergePosting.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Kept;
using bench::Stopwatch;
using bench::Timing;
using bench::TransactionStatements;
using bench::countsOf;

namespace {

constexpr int kYear = 2024;
constexpr int kLinesPerInvoice = 5;
constexpr int kBlock = 500;
const QString kOurs = QStringLiteral("MGO");
// Each side has its own copy of the invoices under its own prefix, so neither reads rows the other
// has written. Both prefixes begin with MG, which cleanUp() relies on.
const QString kBaseline = QStringLiteral("MGB");
const QString kSource = QStringLiteral("MB01");
const QString kTarget = QStringLiteral("MB02");
const QDate kMergeDate(kYear, 6, 20);

QString invoiceOf(const QString& prefix, int line) { return prefix + QString::number(line / kLinesPerInvoice).rightJustified(7, u'0'); }
Money amountOf(int line) { return Money::fromCents(10000 + (line % 97) * 13); }

void cleanUp(Db& db)
{
    Transaction t(db);
    // Selecting by the document number catches the seeded rows as well as the pairs written by the
    // merges, whatever their cancel numbers are.
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cCoVouchID LIKE 'MG%'"));
    t.commit();
}

void seed(Db& db, int size)
{
    Transaction t(db);
    // The last day is found by going one month on and one day back, which gives 29 February in
    // 2024. Periods that already exist are left as they are.
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    // Deleting before inserting leaves exactly one row for this option, whatever the database held
    // before.
    db.exec(QStringLiteral("DELETE FROM AccInformation WHERE cSysID = 'AR' AND cName = 'ApHXStyle'"));
    db.exec(QStringLiteral("INSERT INTO AccInformation (cSysID, cName, cValue) VALUES ('AR', 'ApHXStyle', '3')"));
    // Each seeded line is a single debit row with quantity 2 and nothing on the credit side, so
    // its open balance is its full amount.
    Statement row = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, dVouchDate, cAccountPDate, "
        "dRegDate, cDigest, cDwCode, cInvCode, iBVid, cExch_Name, iExchRate, iDAmount, iDAmount_f, iDAmount_s, iCAmount, "
        "iCAmount_f, iCAmount_s, cProcStyle, cCancelNo, iFlag, cCode) "
        "VALUES ('AR', 3, '26', ?, '26', ?, ?, ?, ?, '销售', ?, 'I1', ?, '人民币', 1, ?, ?, 2, 0, 0, 0, '26', ?, 0, '1122')"));
    const QDate date(kYear, 3, 10);
    for (const QString& prefix : {kOurs, kBaseline})
        for (int i = 0; i < size; ++i) {
            const QString no = invoiceOf(prefix, i);
            // The line number starts at 1. The baseline's SELECT treats a missing iBVid as 0, so a
            // line numbered 0 could not be told from rows without one.
            row.exec({no, no, date, date, date, kSource, qint64(i + 1), amountOf(i), amountOf(i), QStringLiteral("JZ26") + no});
        }
    t.commit();
}

Session sessionOf(const std::shared_ptr<Db>& conn) { return bench::benchSession(conn, Side::AR, QDate(kYear, 12, 31)); }

Timing runOurs(const std::shared_ptr<Db>& conn, int first, int count)
{
    // The session and the request rows are built before the clock starts; only the merge itself is
    // measured.
    const Session s = sessionOf(conn);
    clsNewDJList rows;
    for (int i = first; i < first + count; ++i) {
        auto r = std::make_shared<ClsNewDJ>();
        r->cVouchType = QStringLiteral("26");
        r->cVouchID = invoiceOf(kOurs, i);
        r->cDwCode = kSource;
        r->cExch_Name = QStringLiteral("人民币");
        r->iExchRate = 1;
        r->iBVid = i + 1;
        // The request names the full open amount, so each line moves completely to the target
        // customer. The check in main() depends on this.
        r->iAmount = r->iAmount_f = amountOf(i);
        r->dVouchDate = QDate(kYear, 3, 10);
        r->dRegDate = kMergeDate;
        rows.Add(r);
    }
    // The connection's counters keep running, so the statements of this block are the difference
    // between the counts before and after it.
    const StatementCounts before = countsOf(*conn);
    Stopwatch watch;
    bool flag = false;
    // An empty result means that the merge was refused. Going on would compare the baseline with
    // work that was not done.
    if (JZ_BZ(s, rows, kTarget, flag).isEmpty()) die(QStringLiteral("the merge was refused"));
    return {watch.wall(), watch.cpu(), countsOf(*conn) - before};
}

// The least the same merge needs: each line's balance read by one kept
// SELECT, its two rows written by one kept INSERT each (iFlag 9, so the
// rows it wrote are never read again), one transaction per block.
class Baseline {
public:
    explicit Baseline(Db& db)
        : m_tx(db),
          m_read(db.connection(),
                 QStringLiteral("SELECT MIN(cDigest), MIN(cCode), MIN(cInvCode), MIN(iBVid), CAST(SUM(iDAmount) AS BIGINT), "
                                "CAST(SUM(iDAmount_f) AS BIGINT), CAST(SUM(iCAmount) AS BIGINT), CAST(SUM(iCAmount_f) AS BIGINT), "
                                "SUM(iDAmount_s), SUM(iCAmount_s) FROM Ap_Detail WHERE cFlag = 'AR' AND cCoVouchType = '26' "
                                "AND cCoVouchID = ? AND cDwCode = ? AND COALESCE(iFlag, 0) < 3 AND COALESCE(iCoClosesID, 0) = 0 "
                                "AND COALESCE(iBVid, 0) = ?")),
          m_write(db.connection(),
                  QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, "
                                 "dVouchDate, dRegDate, cDigest, cDwCode, cInvCode, iBVid, cExch_Name, iExchRate, iDAmount, "
                                 "iDAmount_f, iDAmount_s, cProcStyle, cCancelNo, iFlag, cCode) "
                                 "VALUES ('AR', 6, '26', ?, '26', ?, ?, ?, ?, ?, ?, ?, '人民币', 1, ?, ?, ?, 'BZ', 'BASE', 9, ?)"))
    {
    }

    Timing run(int first, int count)
    {
        Stopwatch watch;
        m_tx.begin();
        for (int i = first; i < first + count; ++i) {
            const QString no = invoiceOf(kBaseline, i);
            // The SELECT adds up all open rows of one line into one result row. Number, customer
            // and line number together are needed, since five lines share an invoice.
            QSqlQuery& q = m_read.run({no, kSource, qint64(i + 1)});
            if (!q.next()) die(QStringLiteral("no balance for %1").arg(no));
            const QVariant digest = q.value(0), code = q.value(1), inv = q.value(2), line = q.value(3);
            const qint64 d = q.value(4).toLongLong() - q.value(6).toLongLong();
            const qint64 df = q.value(5).toLongLong() - q.value(7).toLongLong();
            const double ds = q.value(8).toDouble() - q.value(9).toDouble();
            // The values were copied out above, so the read can be released before the two writes
            // use the same connection.
            q.finish();
            const QDate date(kYear, 3, 10);
            // Both rows stand on the debit side with opposite signs: the source customer falls to
            // zero, the target gains the same balance, and the total of the ledger does not
            // change.
            m_write.run({no, no, date, kMergeDate, digest, kSource, inv, line, -d, -df, -ds, code});
            m_write.run({no, no, date, kMergeDate, digest, kTarget, inv, line, d, df, ds, code});
        }
        // The commit belongs to the measured time; the clock is read only after it.
        m_tx.commit();
        // BEGIN, a read and two rows per line, COMMIT.
        return {watch.wall(), watch.cpu(), {2 + 3 * qint64(count), std::exchange(m_unreported, 0), 0}};
    }

private:
    // The first call of run() reports these four and sets the field to 0, so the sum over all
    // blocks counts them once. A block of 500 lines reports 2 + 3 * 500 = 1502 executed
    // statements.
    qint64 m_unreported = 4;  // prepared once, before the first run
    TransactionStatements m_tx;
    Kept m_read, m_write;
};

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("merge"), 10000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    // Rows left by an earlier run would add to the balances of the same invoice lines and make the
    // final check fail.
    cleanUp(db);
    seed(db, args.size);
    QTextStream out(stdout);

    // Constructed ahead of the first turn, so that its preparation falls outside the measured
    // blocks.
    Baseline plain(db);
    Timing ours, baseline;
    // Each side gets a start line and a number of lines and must handle just that range. At the
    // default size these are 20 blocks of 500 lines.
    bench::takeTurns(
        args.size, kBlock, [&](int first, int n) { return runOurs(conn, first, n); },
        [&](int first, int n) { return plain.run(first, n); }, ours, baseline);
    // Only the rows on the target customer count, because the source rows carry the same amounts
    // with a minus. The MGO prefix leaves out the pairs written by the baseline.
    const Money moved = Money::fromVariant(db.scalar(
        QStringLiteral("SELECT CAST(SUM(iDAmount) AS BIGINT) FROM Ap_Detail WHERE cProcStyle = 'BZ' AND cDwCode = ? "
                       "AND cCoVouchID LIKE 'MGO%'"),
        {kTarget}));
    // The sum is computed again from the line numbers rather than read from the database. For
    // three lines it would be 100.00 + 100.13 + 100.26 = 300.39.
    Money expected;
    for (int i = 0; i < args.size; ++i) expected += amountOf(i);
    if (moved != expected) die(QStringLiteral("moved %1, expected %2").arg(moved.toString(2), expected.toString(2)));
    cleanUp(db);
    const bool postgres = !db.isSqlite();
    // With fewer lines than a block holds, the only merge has as many lines as the run.
    out << "invoice lines: " << args.size << " (" << kLinesPerInvoice << " per invoice), merged by line in merges of "
        << qMin(kBlock, args.size) << ", database: " << conn->displayUrl() << "\n";
    bench::report(out, QStringLiteral("ours"), ours, args.size, postgres, QStringLiteral("line"));
    bench::report(out, QStringLiteral("baseline"), baseline, args.size, postgres, QStringLiteral("line"));
    out << bench::summaryLine(QStringLiteral("merge"), ours.wall, baseline.wall) << "\n";
    return 0;
}
