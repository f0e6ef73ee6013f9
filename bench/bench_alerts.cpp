// The alerts over a large book: the credit-term alert (days ahead of the
// alert date, overdue included) over N open other receivables of 2,000
// customers, and the credit alert over 5 N ledger rows of them, each
// against the hand-written statement giving the same rows, on the same
// connection. Each side takes turns, one run at a time.
//
//   bench_alerts [--size N] [--db URL]     (default 200000 documents, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "analyses/AlertQuery.h"
#include "analyses/CreditAlert.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"
#include "queries/VerifyDetailServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

// With the default size each customer gets 100 documents and 500 ledger rows.
constexpr int kCustomers = 2000;
constexpr int kRuns = 4;
// Seeded documents are dated 1 January to 29 June 2026, all before this date. Ledger dates run
// through the whole year, so the credit statement's date limit has rows to drop.
const QDate kAlertDate(2026, 6, 30);

// Zero-padding makes text order equal number order: customer 7 is K00007 and sorts before K00010.
QString customer(int c) { return QStringLiteral("K%1").arg(c, 5, 10, QLatin1Char('0')); }

void seed(Db& db, int size)
{
    // One transaction covers all three tables, so SQLite does not commit row by row.
    Transaction t(db);
    Statement cus = db.prepare(QStringLiteral(
        "INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid, iCusCreLine) VALUES (?, ?, ?, ?, ?)"));
    // Lines near the balances the ledger below gives, so that about a
    // third of the partners reach the rate.
    const qint64 rowsEach = 5LL * size / kCustomers;
    // The credit line is a whole amount scaled to the ledger rows per customer. With 500 rows,
    // customer 1 gets 500 * 28 = 14000 and customer 6 gets 500 * 68 = 34000; every fifth customer
    // gets 0 and drops out of the credit alert. Below a size of 400, rowsEach is 0 and so is every
    // line.
    for (int c = 0; c < kCustomers; ++c)
        cus.exec({customer(c), QStringLiteral("客户") + customer(c), customer(c), c + 1,
                  c % 5 == 0 ? Money() : Money::fromWhole(rowsEach * (20 + (c % 7) * 8))});
    Statement doc = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Vouch (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cDeptCode, cPerson, cCode, bd_c, "
        "cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, iRAmount_f, cAccountPDate, cCheckMan, cDigest) "
        "VALUES ('AR', 'R0', ?, ?, ?, 'D1', 'E1', '1122', 1, '人民币', 1, ?, ?, ?, ?, ?, 'bench', '摘要')"));
    const QDate start(2026, 1, 1);
    for (int i = 0; i < size; ++i) {
        const Money a = Money::fromCents(10000 + (i % 97) * 131);
        // Every tenth document is fully settled, which gives the open-amount filter something to
        // reject.
        const Money open = i % 10 == 0 ? Money() : a;
        const QDate date = start.addDays(i % 180);
        // The due date lies 30 to 723 days after the document date, so only part of the book is
        // alerted. Document 1 is dated 2026-01-02 and falls due 37 days later, on 2026-02-08;
        // document 50 falls due in March 2027, beyond the limit.
        doc.exec({QStringLiteral("V%1").arg(i, 7, 10, QLatin1Char('0')), date.toString(Qt::ISODate), customer(i % kCustomers),
                  a, a, open, open, date.addDays(30 + (i * 7) % 700).toString(Qt::ISODate)});
    }
    Statement row = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cProcStyle, dVouchDate, dRegDate, cDwCode, "
        "cExch_Name, iFlag, iDAmount, iCAmount, cPZID) VALUES ('AR', ?, 'R0', ?, ?, ?, ?, ?, '人民币', 0, ?, ?, ?)"));
    for (int i = 0; i < 5 * size; ++i) {
        const Money a = Money::fromCents(5000 + (i % 89) * 97);
        // Since kCustomers is a multiple of 4, a customer's rows all fall on the same side: K00004
        // has credits only and K00005 debits only. Another customer count changes the balances and
        // how many partners are alerted.
        const bool debit = i % 4 != 0;
        const QDate date = start.addDays(i % 365);
        // Every third row has no cPZID, and the credit statement must leave it out of the balance.
        row.exec({date.month(), QStringLiteral("L%1").arg(i), debit ? QStringLiteral("R0") : QStringLiteral("9P"),
                  date.toString(Qt::ISODate), date.toString(Qt::ISODate), customer(i % kCustomers), debit ? a : Money(),
                  debit ? Money() : a, i % 3 == 0 ? SqlValue(kNull) : SqlValue(QStringLiteral("PZ%1").arg(i))});
    }
    t.commit();
}

// A fingerprint of the rows: every cell's text in order.
QByteArray fingerprint(const RecordSet& rs, int& rows)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    rows = rs.recordCount();
    for (int r = 0; r < rs.recordCount(); ++r)
        for (int f = 0; f < rs.fieldCount(); ++f) {
            const QVariant v = rs.at(r, f).value();
            // Null gets its own mark, so it differs from an empty text. The separator keeps the
            // cells "1", "23" apart from "12", "3". Column names are not hashed, but column and
            // row order count.
            h.addData((v.isNull() ? QStringLiteral("~") : v.toString()).toUtf8());
            h.addData("|");
        }
    return h.result();
}

// Binds the last due date as ISO text, which compares in date order. The outer joins keep
// documents whose department, person or payment term has no master row. The sort ends with type
// and number because the fingerprint needs a fixed order among equal due dates.
const char* kDueBaseline =
    "SELECT t.cTypeName, v.cVouchID, v.dVouchDate, v.cDwCode, c.cCusName, c.cCusAbbName, dp.cDepName, ps.cPersonName, "
    "v.cItemCode, v.cItem_Class, v.cexch_name, v.iExchRate, v.iAmount_f, v.iRAmount_f, v.iAmount, v.iRAmount, "
    "pc.cPayName, v.cAccountPDate, v.cDigest, COALESCE(c.iCusCreLine, 0) "
    "FROM Ap_Vouch v LEFT JOIN Customer c ON c.cCusCode = v.cDwCode "
    "LEFT JOIN Ap_VouchType t ON t.cTypeCode = v.cVouchType LEFT JOIN Department dp ON dp.cDepCode = v.cDeptCode "
    "LEFT JOIN Person ps ON ps.cPersonCode = v.cPerson LEFT JOIN PayCondition pc ON pc.cPayCode = v.cPayCode "
    "WHERE v.cFlag = 'AR' AND v.cCheckMan <> '' AND (v.iRAmount <> 0 OR v.iRAmount_f <> 0) AND v.cAccountPDate <= ? "
    "ORDER BY v.cAccountPDate, v.cDwCode, v.cVouchType, v.cVouchID";

// Binds the alert date and the rate as a fraction. The inner query sums each partner's balance
// first, and the condition on cPZID drops nulls as well as empty texts. The cast to double avoids
// integer division, where 4 / 5 would give 0 instead of 0.8.
const char* kCreditBaseline =
    "SELECT c.cCusCode, c.cCusName, c.cCusAbbName, c.iCusCreLine, x.b, c.iCusCreLine - x.b, "
    "CAST(x.b AS DOUBLE PRECISION) / c.iCusCreLine "
    "FROM (SELECT cDwCode, CAST(SUM(iDAmount) - SUM(iCAmount) AS BIGINT) AS b FROM Ap_Detail "
    "WHERE cFlag = 'AR' AND iFlag < 3 AND dRegDate <= ? AND cPZID <> '' GROUP BY cDwCode) x "
    "JOIN Customer c ON c.cCusCode = x.cDwCode "
    "WHERE c.iCusCreLine > 0 AND CAST(x.b AS DOUBLE PRECISION) / c.iCusCreLine >= ? ORDER BY c.cCusCode";

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared before the connection and therefore destroyed after it, so the directory is removed
    // only once the database handles held here are gone.
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("alerts"), 200000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    // Runs after the seeding, so that the planner's statistics describe the filled tables for both
    // sides.
    db.exec(QStringLiteral("ANALYZE"));
    const Session s = bench::benchSession(conn, Side::AR, kAlertDate);
    AlertCondition due = AlertCondition::forSession(s);
    due.iAlertDays = 10;
    // Must use the same number of days as iAlertDays above: 30 June plus 10 gives 2026-07-10.
    const QString limit = kAlertDate.addDays(10).toString(Qt::ISODate);
    CreditAlertCondition credit = CreditAlertCondition::forSession(s);
    // A percentage here, while the baseline below binds the same threshold as 0.8; change both
    // together.
    credit.fCreditRate = 80;

    QByteArray oursDue, plainDue, oursCredit, plainCredit;
    int dueRows = 0, plainDueRows = 0, creditRows = 0, plainCreditRows = 0;
    // The braces evaluate left to right, so both clocks are read before the statements are counted
    // again. The fingerprint is taken inside f, so its cost falls on both sides alike.
    const auto timed = [&](const std::function<void()>& f) -> Timing {
        const StatementCounts before = countsOf(db);
        Stopwatch watch;
        f();
        return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
    };
    Timing mineDue, baseDue, mineCredit, baseCredit;
    // Each run overwrites the fingerprint and row count, so the check further down sees the last
    // run of each side.
    bench::takeTurns(
        kRuns, 1,
        [&](int, int) {
            return timed([&] {
                const std::optional<RecordSet> rs = QueryAlerts(s, due);
                if (!rs) die(QStringLiteral("the alert query failed"));
                oursDue = fingerprint(*rs, dueRows);
            });
        },
        [&](int, int) {
            return timed([&] { plainDue = fingerprint(db.query(QLatin1String(kDueBaseline), {limit}), plainDueRows); });
        },
        mineDue, baseDue);
    bench::takeTurns(
        kRuns, 1,
        [&](int, int) {
            // Building the server and writing the condition as XML are part of the measured time.
            return timed([&] {
                ArReportServer server;
                const std::optional<RecordSet> rs = server.CreditAlert(s, credit.toXml());
                if (!rs) die(QStringLiteral("the credit alert failed"));
                oursCredit = fingerprint(*rs, creditRows);
            });
        },
        [&](int, int) {
            return timed([&] {
                plainCredit = fingerprint(db.query(QLatin1String(kCreditBaseline), {kAlertDate.toString(Qt::ISODate), 0.8}),
                                          plainCreditRows);
            });
        },
        mineCredit, baseCredit);
    // Equal counts are not enough: a changed cell or another row order also fails. Both checks
    // come before the report, so timings are printed for matching results.
    if (oursDue != plainDue || dueRows != plainDueRows)
        die(QStringLiteral("alert rows differ: %1 against %2").arg(dueRows).arg(plainDueRows));
    if (oursCredit != plainCredit || creditRows != plainCreditRows)
        die(QStringLiteral("credit rows differ: %1 against %2").arg(creditRows).arg(plainCreditRows));
    QTextStream out(stdout);
    out << "open documents: " << args.size << " (" << dueRows << " alerted), ledger rows: " << 5 * args.size << " ("
        << creditRows << " partners alerted), database: " << conn->displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours, credit term"), mineDue, kRuns, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("baseline, credit term"), baseDue, kRuns, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("ours, credit"), mineCredit, kRuns, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("baseline, credit"), baseCredit, kRuns, postgres, QStringLiteral("run"));
    out << bench::summaryLine(QStringLiteral("alerts credit term"), mineDue.wall, baseDue.wall) << "\n";
    out << bench::summaryLine(QStringLiteral("alerts credit"), mineCredit.wall, baseCredit.wall) << "\n";
    // The combined figure adds the wall times of the two alerts on each side.
    out << bench::summaryLineWithPeak(QStringLiteral("alerts"), mineDue.wall + mineCredit.wall, baseDue.wall + baseCredit.wall)
        << "\n";
    return 0;
}
