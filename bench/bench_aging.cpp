// The aging analysis by interval of every customer over N ledger rows of
// 2,000 customers (invoices, part of them settled, a few advances) at an
// end date, against one hand-written SQL statement giving the same
// buckets. Each side runs in turns.
//
//   bench_aging [--size N] [--db URL]     (default 100000 rows, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "reports/AgeServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

constexpr int kCustomers = 2000;
constexpr int kRounds = 4;
// The baseline's SQL repeats this date as a literal; changing one alone makes the two sides
// disagree.
const QDate kEnd(2026, 6, 30);

// Zero padding makes text order equal number order, which matters because the two results are
// compared position by position.
QString customer(int c) { return QStringLiteral("K%1").arg(c, 5, 10, QLatin1Char('0')); }
QString number(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }

// Every third invoice is settled in part; every fiftieth row is an advance.
void seed(Db& db, int rows)
{
    Transaction t(db);
    Statement cus = db.prepare(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, iid) VALUES (?, ?, ?)"));
    for (int c = 0; c < kCustomers; ++c) cus.exec({customer(c), QStringLiteral("客户") + customer(c), c + 1});
    const int bounds[] = {30, 60, 90, 180, 365};
    // Six intervals: five with an upper limit in days and a last one with 0, which is open-ended.
    // The baseline's CASE repeats these limits and adds bucket 0 for amounts not yet due.
    for (int k = 0; k <= 5; ++k)
        db.insertRow(QStringLiteral("Ap_BillAge"), {{"cFlag", "AR"}, {"cNum", QStringLiteral("0%1").arg(k + 1)},
                                                    {"iCount", k < 5 ? bounds[k] : 0},
                                                    {"cDays", QStringLiteral("区间%1").arg(k + 1)}});
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dVouchDate, cAccountPDate, dRegDate, cDwCode, "
        "cExch_Name, iExchRate, iDAmount, iDAmount_f, iCAmount, iCAmount_f, iFlag, cProcStyle, cCoVouchType, cCoVouchID) "
        "VALUES ('AR', 1, ?, ?, ?, ?, ?, ?, '人民币', 1, ?, ?, ?, ?, 0, ?, ?, ?)"));
    const QDate first(2025, 1, 1);
    int written = 0;
    // i numbers the documents while written counts ledger rows; they drift apart because a part
    // payment adds a second row for the same i.
    for (int i = 0; written < rows; ++i) {
        const QString no = number(i);
        const QString partner = customer(i % kCustomers);
        // Dates run from 2025-01-01 to 2026-07-14, so some documents lie after the end date and
        // both sides have to leave them out.
        const QDate date = first.addDays(i % 560);
        const QString dv = date.toString(Qt::ISODate);
        const QString due = date.addDays(30 * (i % 4)).toString(Qt::ISODate);
        // Between 1000.00 and 1012.48, so the part payment of 400.00 below never settles an
        // invoice in full.
        const Money a = Money::fromCents(100000 + (i % 97) * 13);
        // An advance refers to itself as type 48, which the baseline filters out with NOT LIKE
        // '4%'. A part payment is also type 48 but refers to its invoice's type 26, and so stays
        // in.
        if (i % 50 == 49) {
            line.exec({QStringLiteral("48"), no, dv, dv, dv, partner, Money(), Money(), a, a, QStringLiteral("48"),
                       QStringLiteral("48"), no});
            ++written;
            continue;
        }
        line.exec({QStringLiteral("26"), no, dv, due, dv, partner, a, a, Money(), Money(), QStringLiteral("26"),
                   QStringLiteral("26"), no});
        ++written;
        // The second test keeps the total at exactly the requested number of rows when the last
        // invoice would get a payment.
        if (i % 3 == 0 && written < rows) {
            // Payment comes 20 to 219 days after the invoice. If that is past the end date, the
            // invoice still counts in full.
            const QString paid = date.addDays(20 + i % 200).toString(Qt::ISODate);
            const Money part = Money::fromCents(40000);
            // The row carries the invoice's voucher and due dates and its number as the reference,
            // so grouping by reference nets the two and keeps the invoice's due date.
            line.exec({QStringLiteral("48"), QStringLiteral("S") + no, dv, due, paid, partner, Money(), Money(), part,
                       part, QStringLiteral("48"), QStringLiteral("26"), no});
            ++written;
        }
    }
    t.commit();
}

// Runs the report and reduces its XML to one line per customer, the partner followed by the bucket
// amounts joined with bars, in the form baseline builds. The total row is counted in bodyRows but
// left out of the lines.
QStringList ours(const Session& s, int& bodyRows)
{
    AgeCondition c;
    c.side = Side::AR;
    c.endDate = kEnd;
    AgeServer server;
    QString body, head, prompt;
    if (!server.compute(s, c.toXml(), body, head, prompt, 0)) die(prompt);
    QStringList out;
    QXmlStreamReader r(body);
    bodyRows = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != QLatin1String("row")) continue;
        ++bodyRows;
        QStringList cells;
        for (const QXmlStreamAttribute& a : r.attributes()) cells << a.value().toString();
        if (cells.value(0) == QStringLiteral("合计")) continue;
        QStringList line{cells.value(0)};
        // Cells are picked by attribute position: the first is the partner, and from the fifth on
        // every second one is a bucket amount. A change in the report's column order breaks this
        // loop.
        for (int i = 4; i < cells.size(); i += 2) line << cells.value(i);
        out << line.join(u'|');
    }
    return out;
}

// The same buckets from one statement on the ledger table.
QStringList baseline(Db& db)
{
    // Days overdue at the end date: zero or less means not yet due. Due on 2026-05-31 gives 30 and
    // bucket 1, a day earlier gives 31 and bucket 2.
    const QString days = db.dialect().daysBetween(QStringLiteral("due"), QStringLiteral("'2026-06-30'"));
    // The inner query nets each document and drops those that come to zero; the outer ones assign
    // buckets and add up per customer. Document 3, for instance, is 1000.39 due on 2025-04-04 with
    // 400.00 paid, so 600.39 lands in bucket 6 at 452 days.
    const RecordSet rs = db.query(
        QStringLiteral("SELECT cDwCode, b, CAST(SUM(amt) AS BIGINT) FROM (SELECT cDwCode, amt, CASE WHEN %1 <= 0 THEN 0 "
                       "WHEN %1 <= 30 THEN 1 WHEN %1 <= 60 THEN 2 WHEN %1 <= 90 THEN 3 WHEN %1 <= 180 THEN 4 "
                       "WHEN %1 <= 365 THEN 5 ELSE 6 END AS b FROM (SELECT cDwCode, "
                       "COALESCE(NULLIF(MAX(cAccountPDate), ''), MAX(dVouchDate)) AS due, SUM(iDAmount - iCAmount) AS amt "
                       "FROM Ap_Detail WHERE cFlag = 'AR' AND COALESCE(iFlag, 0) < 3 AND dRegDate <= '2026-06-30' "
                       "AND COALESCE(NULLIF(cCoVouchType, ''), cVouchType) NOT LIKE '4%' "
                       "GROUP BY cDwCode, COALESCE(NULLIF(cCoVouchType, ''), cVouchType), "
                       "COALESCE(NULLIF(cCoVouchID, ''), cVouchID) HAVING SUM(iDAmount - iCAmount) <> 0) d) x "
                       "GROUP BY cDwCode, b ORDER BY cDwCode, b")
            .arg(days));
    QStringList out;
    QString partner;
    QStringList cells;
    // Writes out the customer collected so far. Rows arrive sorted by partner, so a change of
    // partner means the previous one is complete; the empty starting value keeps the first call
    // from writing a line.
    const auto flush = [&] {
        if (!partner.isEmpty()) out << (QStringList{partner} + cells).join(u'|');
    };
    for (int r = 0; r < rs.recordCount(); ++r) {
        if (rs.at(r, 0).toString() != partner) {
            flush();
            partner = rs.at(r, 0).toString();
            // Seven empty cells, buckets 0 to 6, so that a bucket without a result row still holds
            // its place in the line.
            cells = QStringList(7);
        }
        const Money m = rs.at(r, 2).toMoney();
        cells[rs.at(r, 1).toInt()] = m.isZero() ? QString() : m.toGroupedString(2);
    }
    // The last customer has no successor to trigger the write.
    flush();
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("aging"), 100000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    // Nothing is deleted before or after the run, so a database named with --db keeps these rows.
    seed(db, args.size);
    // Refreshes the planner's statistics after the bulk insert, so that neither side is timed on
    // plans made for empty tables.
    db.exec(QStringLiteral("ANALYZE"));
    Session s;
    s.db = conn;
    s.side = Side::AR;
    QTextStream out(stdout);
    Timing mine, plain;
    QStringList mineRows, plainRows;
    int bodyRows = 0;
    bench::takeTurns(
        kRounds, 1,
        [&](int, int) {
            // The statement count is taken before the watch starts, and the braces evaluate left
            // to right, so both clocks are read before the second count. Counting thus stays out
            // of the measured time.
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            mineRows = ours(s, bodyRows);
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            plainRows = baseline(db);
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        mine, plain);
    // Each turn overwrites its side's rows, so this compares the last run of each.
    if (mineRows != plainRows) {
        // Finds the first differing line for the message. value() yields an empty string past the
        // end, so lists of unequal length are handled too.
        int at = 0;
        while (at < mineRows.size() && mineRows.value(at) == plainRows.value(at)) ++at;
        die(QStringLiteral("buckets differ: %1 against %2 partners, at %3: %4 against %5")
                .arg(mineRows.size())
                .arg(plainRows.size())
                .arg(at)
                .arg(mineRows.value(at), plainRows.value(at)));
    }
    out << "ledger rows: " << args.size << ", customers: " << mineRows.size() << ", database: " << conn->displayUrl()
        << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours"), mine, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("baseline"), plain, kRounds, postgres, QStringLiteral("run"));
    out << bench::summaryLineWithPeak(QStringLiteral("aging"), mine.wall, plain.wall) << "\n";
    return 0;
}
