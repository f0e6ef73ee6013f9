// The receipts aging by interval for every customer, over N receivables
// ledger rows of 5,000 customers: N/10 receipts over fifteen months, each
// with its own row, four settled invoices, the four rows taking them out
// of the advance and one invoice row of its own. The run covers the last
// quarter; the baseline is one hand-written statement over the tables
// giving the same total, advance and four buckets per customer.
//
//   bench_rcptaging [--size N] [--db URL]     (default 1000000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "analyses/RcptAging.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

// Builds receipts with their settlements, then runs the aging report and one SQL statement over
// them in turns and compares the two as text. ours() collects the report's rows through a
// callback, baseline() formats its result set into the same lines, and main stops at the first
// difference, so times are printed for equal answers alone. The seeded intervals, the quarter and
// the SQL depend on each other: a changed interval limit has to be changed in kBaseline as well.
constexpr int kCustomers = 5000;
constexpr int kRounds = 3;
// Both ends belong to the run. ISO texts sort like the days they name, which lets the SQL compare
// dates as text.
const QString kStart = QStringLiteral("2026-01-01");
const QString kEnd = QStringLiteral("2026-03-31");

// The number is padded to five digits, 42 giving "K00042", so that sorting by code is sorting by
// number.
QString customer(int c) { return QStringLiteral("K%1").arg(c, 5, 10, QLatin1Char('0')); }
QString dayText(const QDate& d) { return d.toString(Qt::ISODate); }

void seed(Db& db, int size)
{
    Transaction t(db);
    Statement customers = db.prepare(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES (?, ?, ?, ?)"));
    for (int c = 0; c < kCustomers; ++c) customers.exec({customer(c), QStringLiteral("客户") + customer(c), customer(c), c + 1});
    // The limits 30 and 60 stand again in the CASE of kBaseline, where the last interval is the
    // ELSE branch.
    for (auto [num, days, text] : {std::tuple{"01", 30, "1-30天"}, {"02", 60, "31-60天"}, {"03", 9999, "60天以上"}})
        db.insertRow("Ap_BillAge", {{"cFlag", "AR"}, {"cNum", num}, {"iCount", days}, {"cDays", text}});
    Statement bill = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBill (iID, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cexch_name) "
        "VALUES (?, 'AR', '48', ?, ?, ?, '人民币')"));
    Statement billLine = db.prepare(QStringLiteral("INSERT INTO Ap_CloseBills (ID, iID, cCusVen) VALUES (?, ?, ?)"));
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dVouchDate, dRegDate, cDwCode, cExch_Name, "
        "iDAmount, iDAmount_f, iCAmount, iCAmount_f, iFlag, cProcStyle, cCoVouchType, cCoVouchID, cAccountPDate, "
        "iClosesID, cSign) VALUES ('AR', 1, ?, ?, ?, ?, ?, '人民币', ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 'Z')"));
    const QDate first(2025, 1, 1);
    // A receipt makes ten ledger rows: its own, four pairs for the settled invoices, and one
    // invoice. The division rounds down, so a size of 1,005 gives 100 receipts and 1,000 rows.
    for (int r = 0; r < size / 10; ++r) {
        const int id = r + 1;
        const QString no = QStringLiteral("R%1").arg(id);
        const QString cus = customer(r % kCustomers);
        // 455 is 65 * 7, so the receipts fall on 65 dates a week apart, from 1 January 2025 to 25
        // March 2026. Twelve of these dates lie in the quarter asked; the first receipt to reach
        // it is r = 53, with 371 days added, on 7 January 2026.
        const QDate day = first.addDays((r * 7) % 455);
        bill.exec({id, no, dayText(day), cus});
        billLine.exec({id, id, cus});
        // At least 1,000.00, while the four parts below come to 152.00 at most each. The
        // settlements therefore cannot use up the receipt, and some advance is left.
        const Money whole = Money::fromCents(100000 + (r % 89) * 100);
        line.exec({QStringLiteral("48"), no, dayText(day), dayText(day), cus, Money(), Money(), whole, whole,
                   QStringLiteral("48"), QStringLiteral("48"), no, kNull, id});
        for (int k = 0; k < 4; ++k) {
            const QString inv = QStringLiteral("I%1_%2").arg(id).arg(k);
            const QDate docDate = day.addDays(-((r * 13 + k * 29) % 150));
            // Invoices with an odd k fall due 30 days after their date, the others at once. For r
            // = 0 the receipt comes 0, -1, 58 and 57 days after the due dates, so two invoices
            // land in the bucket of those not overdue and two in 31 to 60 days.
            const QDate due = docDate.addDays((k % 2) * 30);
            // Settled up to three days after the receipt. The latest receipt is of 25 March, so
            // its last settlement, on the 28th, is still inside the run.
            const QDate settled = day.addDays(k);
            const Money part = Money::fromCents(10000 + ((r + k) % 53) * 100);
            // The part is credited to the invoice, and the row after it takes the same part off
            // the advance under the receipt's own number. The pair cancels out in the customer's
            // total and only moves money from advance to bucket.
            line.exec({QStringLiteral("48"), no, dayText(docDate), dayText(settled), cus, Money(), Money(), part, part,
                       QStringLiteral("48"), QStringLiteral("26"), inv, dayText(due), id});
            line.exec({QStringLiteral("48"), no, dayText(day), dayText(settled), cus, Money(), Money(), -part, -part,
                       QStringLiteral("48"), QStringLiteral("48"), no, kNull, id});
        }
        // Has no iClosesID and a type that does not start with 4, so the baseline leaves it out;
        // it is there as a row the query has to pass over.
        line.exec({QStringLiteral("26"), QStringLiteral("S%1").arg(id), dayText(day), dayText(day), cus, whole, whole, Money(),
                   Money(), QStringLiteral("26"), QStringLiteral("26"), QStringLiteral("S%1").arg(id), dayText(day), kNull});
    }
    t.commit();
}

Session sessionOf(const std::shared_ptr<Db>& db)
{
    Session s;
    s.db = db;
    s.side = Side::AR;
    s.loginDate = QDate(2026, 3, 31);
    return s;
}

// "code|total|advance|b0|b1|b2|b3" with the grid's amount texts.
QStringList ours(const Session& s)
{
    AgingRequest r;
    const AgingObject o = AgingObjectOf(Side::AR, 0);
    const AgingDetail d = AgingDetailsOf(Side::AR, false).front();
    r.cxCode = o.code;
    r.cxName = o.name;
    r.mxCode = d.code;
    r.mxName = d.name;
    r.mxAbbName = d.abbreviation;
    r.currency = QStringLiteral("所有币种");
    r.start = kStart;
    r.end = kEnd;
    r.buckets = LoadBillAge(s);
    QStringList out;
    // Total rows are dropped, as the baseline has no counterpart to them. Of the remaining cells
    // the code, total, advance and four bucket amounts are kept, seven in the order of the
    // baseline's columns.
    const QString error = RunAging(s, r, [&](const QStringList& c) {
        if (c[0].startsWith(QStringLiteral("合计"))) return;
        out << QStringList{c[0], c[3], c[4], c[6], c[8], c[10], c[12]}.join(u'|');
    });
    if (!error.isEmpty()) die(error);
    return out;
}

// g nets the rows per settled document and day, k picks the bucket, and the last step sums per
// customer. A type starting with 4 is tested first because an advance has no due date: its day
// difference is NULL, which would fail the other tests and end in bucket 3. On the receipt's own
// day its row and the first deduction fall into one group, for r = 0 1,000.00 - 100.00 = 900.00.
const char* const kBaseline = R"SQL(
WITH g AS (
  SELECT d.cDwCode AS cus, d.cCoVouchType AS t, SUM(d.iCAmount) AS amt, MAX(d.cAccountPDate) AS due,
         MAX(r.dVouchDate) AS sd
  FROM Ap_CloseBill r JOIN Ap_CloseBills l ON l.iID = r.iID JOIN Ap_Detail d ON d.iClosesID = l.ID
  WHERE r.cFlag = 'AR' AND r.dVouchDate >= :s AND r.dVouchDate <= :e
    AND d.cFlag = 'AR' AND d.dRegDate >= :s AND d.dRegDate <= :e AND d.cVouchType LIKE '4%'
    AND d.cProcStyle NOT IN ('9K', '9L') AND d.iFlag < 3
  GROUP BY d.cDwCode, d.cCoVouchType, d.cCoVouchID, d.dRegDate
  HAVING SUM(d.iDAmount - d.iCAmount) <> 0
),
k AS (
  SELECT cus, amt, CASE WHEN t LIKE '4%' THEN -1 WHEN :days <= 0 THEN 0 WHEN :days <= 30 THEN 1
                        WHEN :days <= 60 THEN 2 ELSE 3 END AS b
  FROM g
)
SELECT cus, CAST(SUM(amt) AS BIGINT), CAST(SUM(CASE WHEN b = -1 THEN amt ELSE 0 END) AS BIGINT),
       CAST(SUM(CASE WHEN b = 0 THEN amt ELSE 0 END) AS BIGINT), CAST(SUM(CASE WHEN b = 1 THEN amt ELSE 0 END) AS BIGINT),
       CAST(SUM(CASE WHEN b = 2 THEN amt ELSE 0 END) AS BIGINT), CAST(SUM(CASE WHEN b = 3 THEN amt ELSE 0 END) AS BIGINT)
FROM k WHERE cus IS NOT NULL GROUP BY cus ORDER BY cus
)SQL";

QStringList baseline(Db& db)
{
    QString sql = QString::fromUtf8(kBaseline);
    // The day difference is put in as text because it is an expression, which a bound parameter
    // could not carry, and because SQLite and PostgreSQL subtract dates differently.
    sql.replace(QStringLiteral(":days"), db.isSqlite() ? QStringLiteral("(julianday(sd) - julianday(due))")
                                                       : QStringLiteral("(CAST(sd AS DATE) - CAST(due AS DATE))"));
    sql.replace(QStringLiteral(":s"), QLatin1Char('\'') + kStart + QLatin1Char('\''));
    sql.replace(QStringLiteral(":e"), QLatin1Char('\'') + kEnd + QLatin1Char('\''));
    const RecordSet rs = db.query(sql);
    QStringList out;
    const auto money = [&](int r, int c) {
        const Money m = rs.at(r, c).toMoney();
        // A zero amount becomes an empty text, as the lines are compared with the grid's cells
        // character by character.
        return m.isZero() ? QString() : m.toGroupedString(2);
    };
    for (int r = 0; r < rs.recordCount(); ++r) {
        QStringList cells{rs.at(r, 0).toString()};
        for (int c = 1; c <= 6; ++c) cells << money(r, c);
        out << cells.join(u'|');
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("rcptaging"), 1000000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    db.exec(QStringLiteral("ANALYZE"));
    const Session s = sessionOf(conn);
    QTextStream out(stdout);
    Timing mine, plain;
    QStringList mineRows, plainRows;
    // Three rounds of one run per side. The row lists are overwritten each time, so the comparison
    // below sees those of the last round.
    bench::takeTurns(
        kRounds, 1,
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch w;
            mineRows = ours(s);
            return Timing{w.wall(), w.cpu(), countsOf(db) - before};
        },
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch w;
            plainRows = baseline(db);
            return Timing{w.wall(), w.cpu(), countsOf(db) - before};
        },
        mine, plain);
    // Two empty lists would count as equal. A size under 540 seeds no receipt in the quarter.
    if (mineRows.isEmpty()) die(QStringLiteral("no rows"));
    if (mineRows != plainRows) {
        for (int i = 0; i < std::min(mineRows.size(), plainRows.size()); ++i)
            if (mineRows[i] != plainRows[i])
                die(QStringLiteral("row %1 differs: %2 against %3").arg(i).arg(mineRows[i], plainRows[i]));
        // Reached when the shorter list agrees with the start of the longer one, so that just the
        // number of rows differs.
        die(QStringLiteral("%1 rows against %2").arg(mineRows.size()).arg(plainRows.size()));
    }
    out << "ledger rows: " << args.size << ", customers shown: " << mineRows.size() << ", database: " << conn->displayUrl()
        << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours"), mine, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("baseline"), plain, kRounds, postgres, QStringLiteral("run"));
    out << bench::summaryLineWithPeak(QStringLiteral("rcptaging"), mine.wall, plain.wall) << "\n";
    return 0;
}
