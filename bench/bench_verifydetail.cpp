// The verification detail report over N receivable invoices of 500
// customers, each written off twice by receipts (2N write-off rows): every
// invoice with its write-offs and the balance after each, against one
// hand-written SQL statement giving the same rows. Each side runs in turns.
//
//   bench_verifydetail [--size N] [--db URL]     (default 20000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "queries/VerifyDetailServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

// Invoices go round the customers by i % 500, so the default 20000 invoices give each customer 40.
// A smaller --size than 500 leaves some customers without an invoice.
constexpr int kCustomers = 500;
constexpr int kRounds = 4;

// Zero padding makes text order the same as number order, which the sorted comparison of the two
// sides leans on: customer(7) is K00007 and number(42) is 00000042.
QString customer(int c) { return QStringLiteral("K%1").arg(c, 5, 10, QLatin1Char('0')); }
QString number(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }

// Writes four ledger rows per invoice in one transaction: the invoice, a receipt with the same
// number, and two write-offs. Debits carry the invoice, credits the rest, and local and foreign
// amounts are equal because the rate is 1.
void seed(Db& db, int invoices)
{
    Transaction t(db);
    Statement cus = db.prepare(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES (?, ?, ?, ?)"));
    for (int c = 0; c < kCustomers; ++c) cus.exec({customer(c), QStringLiteral("客户") + customer(c), customer(c), c + 1});
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dVouchDate, dRegDate, cDwCode, cExch_Name, "
        "iExchRate, iDAmount, iDAmount_f, iCAmount, iCAmount_f, iFlag, cProcStyle, cCancelNo, cCoVouchType, "
        "cCoVouchID, cPZID) VALUES ('AR', ?, ?, ?, ?, ?, ?, '人民币', 1, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)"));
    // The month moves with every i and the day with every twelfth, and days stop at 28 so that
    // every month has them. day(11) is 2026-12-01 and day(12) is 2026-01-02, so for invoice 10 the
    // second write-off is dated before the first and comes first in the running balance.
    const auto day = [](int i) { return QDate(2026, 1 + i % 12, 1 + (i / 12) % 28).toString(Qt::ISODate); };
    for (int i = 0; i < invoices; ++i) {
        const QString no = number(i);
        const QString partner = customer(i % kCustomers);
        // Amounts run from 1000.00 to 1012.48, while the two write-offs below come to 502.00 at
        // most, so every invoice keeps an open balance.
        const Money a = Money::fromCents(100000 + (i % 97) * 13);
        // cProcStyle equal to cVouchType marks a document's own row; the baseline finds the
        // invoices by that test.
        line.exec({1 + i % 12, QStringLiteral("26"), no, day(i), day(i), partner, a, a, Money(), Money(),
                   QStringLiteral("26"), QStringLiteral("JZ26") + no, QStringLiteral("26"), no, QStringLiteral("PZ") + no});
        // The receipt and its two write-offs of the invoice.
        line.exec({1 + i % 12, QStringLiteral("48"), no, day(i), day(i), partner, Money(), Money(), a, a,
                   QStringLiteral("48"), QStringLiteral("JZ48") + no, QStringLiteral("48"), no, QStringLiteral("PR") + no});
        for (int w = 0; w < 2; ++w) {
            const Money part = w == 0 ? Money::fromCents(30000) : Money::fromCents(20000 + (i % 3) * 100);
            // The row carries the receipt's type and number, and points at the invoice through
            // cCoVouchType and cCoVouchID. The number suffix -0 or -1 keeps the two write-offs
            // apart when the baseline groups by cCancelNo.
            line.exec({1 + i % 12, QStringLiteral("48"), no, day(i + w + 1), day(i + w + 1), partner, Money(), Money(),
                       part, part, QStringLiteral("9P"), QStringLiteral("HX%1-%2").arg(no).arg(w), QStringLiteral("26"),
                       no, QStringLiteral("PH") + no});
        }
    }
    t.commit();
}

// The order of these columns must match the baseline's SELECT, since both sides read them by
// position.
const QString kSelect = QStringLiteral("cDwCode, cVouchID1, cVouchID2, iAmount2, iRAmount");

// Runs the report server as a caller would: prepare with the condition as XML, then Rows with the
// columns and the sort. A failure in either step ends the benchmark with the server's own prompt.
// Invoices without write-offs are left out, as the baseline's inner join does.
QStringList ours(const Session& s)
{
    VerifyDetailCondition c;
    c.side = Side::AR;
    c.includeUnverified = false;
    c.includeZero = true;
    ArReportServer server;
    QString prompt;
    if (!server.prepare(s, c.toXml(), prompt, 4)) die(prompt);
    const std::optional<RecordSet> rs =
        server.Rows(VerifyDetailRowRequest(kSelect, QStringLiteral("cDwCode, dVouchDate1, cVouchID1")));
    if (!rs) die(server.lastPrompt());
    QStringList out;
    // Amounts go through toMoney on both sides, so the text compared does not depend on the type
    // in which a column arrives.
    for (int r = 0; r < rs->recordCount(); ++r)
        out << QStringList{rs->at(r, 0).toString(), rs->at(r, 1).toString(), rs->at(r, 2).toString(),
                           rs->at(r, 3).toMoney().toString(), rs->at(r, 4).toMoney().toString()}
                   .join(u'|');
    return out;
}

// The same rows from one statement on the ledger table.
QStringList baseline(Db& db)
{
    // The window sum subtracts the write-offs one after another. Invoice 0 of 1000.00 with
    // write-offs of 300.00 and 200.00 gives balances of 700.00 and 500.00. The date and processing
    // number order the window and the outer result alike, so each balance stands beside its own
    // write-off.
    const RecordSet rs = db.query(QStringLiteral(
        "SELECT i.cDwCode, i.cVouchID, w.n2, w.a, i.a - SUM(w.a) OVER (PARTITION BY i.cVouchType, i.cVouchID "
        "ORDER BY w.dRegDate, w.cCancelNo ROWS UNBOUNDED PRECEDING) "
        "FROM (SELECT cVouchType, cVouchID, MAX(cDwCode) AS cDwCode, MAX(dVouchDate) AS dv, SUM(iDAmount) AS a "
        "FROM Ap_Detail WHERE cFlag = 'AR' AND cProcStyle = cVouchType AND cVouchType = '26' "
        "GROUP BY cVouchType, cVouchID) i "
        "JOIN (SELECT cCoVouchType, cCoVouchID, dRegDate, cCancelNo, MAX(cVouchID) AS n2, SUM(iCAmount) AS a "
        "FROM Ap_Detail WHERE cFlag = 'AR' AND cProcStyle = '9P' "
        "GROUP BY cCoVouchType, cCoVouchID, dRegDate, cDwCode, cCancelNo) w "
        "ON w.cCoVouchType = i.cVouchType AND w.cCoVouchID = i.cVouchID "
        "ORDER BY i.cDwCode, i.dv, i.cVouchID, w.dRegDate, w.cCancelNo"));
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out << QStringList{rs.at(r, 0).toString(), rs.at(r, 1).toString(), rs.at(r, 2).toString(),
                           rs.at(r, 3).toMoney().toString(), rs.at(r, 4).toMoney().toString()}
                   .join(u'|');
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("verifydetail"), 20000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    db.exec(QStringLiteral("ANALYZE"));
    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.loginDate = QDate(2026, 12, 31);
    s.calendar = AccountCalendar(2026);
    QTextStream out(stdout);
    Timing mine, plain;
    QStringList mineRows, plainRows;
    // The callbacks ignore their arguments: each turn runs the whole report once. The rows are
    // kept outside the timings so that they can be compared afterwards.
    bench::takeTurns(
        kRounds, 1,
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            mineRows = ours(s);
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            plainRows = baseline(db);
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        mine, plain);
    // The comparison is by position, so a different order fails as well as a different value. It
    // looks at the rows of the last turn of each side; value(0) yields an empty text if a side
    // returned nothing.
    if (mineRows != plainRows)
        die(QStringLiteral("rows differ: %1 against %2 rows, first %3 against %4")
                .arg(mineRows.size())
                .arg(plainRows.size())
                .arg(mineRows.value(0), plainRows.value(0)));
    out << "invoices: " << args.size << ", write-offs: " << 2 * args.size << ", report rows: " << mineRows.size()
        << ", database: " << conn->displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours"), mine, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("baseline"), plain, kRounds, postgres, QStringLiteral("run"));
    out << bench::summaryLine(QStringLiteral("verifydetail"), mine.wall, plain.wall) << "\n";
    return 0;
}
