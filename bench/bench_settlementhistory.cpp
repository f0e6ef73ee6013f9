// The settlement history of single documents in a ledger of 4N rows: N
// receivable invoices of 500 customers, each paid by its own receipt in
// two write-offs. Ours builds the lines of a sample of invoices and of
// receipts as the window does; the baseline gives the same lines with one
// hand-written statement per document (running balance by a window
// function). Each side runs in turns.
//
//   bench_settlementhistory [--size N] [--db URL]     (default 250000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "queries/SettlementHistory.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

constexpr int kCustomers = 500;
constexpr int kSample = 500;  // documents of each kind looked at
// Samples one side handles before the other gets its turn.
constexpr int kBlock = 50;

QString customer(int c) { return QStringLiteral("K%1").arg(c, 5, 10, QLatin1Char('0')); }
// Padded to eight digits, so 42 becomes 00000042. An invoice and the receipt that pays it share
// this number and differ only in their type code.
QString number(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }
// Runs from 1000.00 to 1012.48 in steps of 0.13. Document 100 gives 100 % 97 = 3 and so 1000.39.
Money amountOf(int i) { return Money::fromCents(100000 + (i % 97) * 13); }
// The first write-off is 300.00 and the second 200.00 to 202.00. Together they stay below the
// smallest invoice, so a balance never reaches zero. Document 100 goes from 1000.39 to 700.39 and
// then to 499.39.
Money partOf(int i, int w) { return w == 0 ? Money::fromCents(30000) : Money::fromCents(20000 + (i % 3) * 100); }

// Writes four ledger rows per invoice, in one transaction: the invoice, its receipt and two
// write-offs that tie them together.
void seed(Db& db, int invoices)
{
    Transaction t(db);
    Statement cus = db.prepare(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES (?, ?, ?, ?)"));
    for (int c = 0; c < kCustomers; ++c) cus.exec({customer(c), QStringLiteral("客户") + customer(c), customer(c), c + 1});
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dVouchDate, dRegDate, cDwCode, cExch_Name, "
        "iExchRate, iDAmount, iDAmount_f, iCAmount, iCAmount_f, iFlag, cProcStyle, cCancelNo, cCoVouchType, "
        "cCoVouchID) VALUES ('AR', ?, ?, ?, ?, ?, ?, '人民币', 1, ?, ?, ?, ?, 0, ?, ?, ?, ?)"));
    // The day stays within 1 to 28, so it exists in every month. For document i the month equals
    // the period 1 + i % 12 written beside it.
    const auto day = [](int i) { return QDate(2026, 1 + i % 12, 1 + (i / 12) % 28).toString(Qt::ISODate); };
    for (int i = 0; i < invoices; ++i) {
        const QString no = number(i);
        const QString partner = customer(i % kCustomers);
        const Money a = amountOf(i);
        // The invoice stands on the debit side and names itself as the counter document.
        line.exec({1 + i % 12, QStringLiteral("26"), no, day(i), day(i), partner, a, a, Money(), Money(), QStringLiteral("26"),
                   QStringLiteral("JZ26") + no, QStringLiteral("26"), no});
        // The receipt is the mirror image, the same amount on the credit side.
        line.exec({1 + i % 12, QStringLiteral("48"), no, day(i), day(i), partner, Money(), Money(), a, a, QStringLiteral("48"),
                   QStringLiteral("JZ48") + no, QStringLiteral("48"), no});
        // A write-off carries the receipt in cVouchType and cVouchID and the invoice in
        // cCoVouchType and cCoVouchID, so the history of either finds it. Its date is that of
        // document i + w + 1, which can wrap round the year: for document 10 the first falls on
        // 2026-12-01 and the second on 2026-01-02, so the second one comes first in date order.
        for (int w = 0; w < 2; ++w)
            line.exec({1 + i % 12, QStringLiteral("48"), no, day(i + w + 1), day(i + w + 1), partner, Money(), Money(),
                       partOf(i, w), partOf(i, w), QStringLiteral("9P"), QStringLiteral("HX%1-%2").arg(no).arg(w),
                       QStringLiteral("26"), no});
    }
    t.commit();
}

// The i-th sampled document's index.
int sampled(int i, int size) { return int((qint64(i) * size) / kSample); }

// Both sides build nine cells in the same order, and empty cells keep their place. A line can then
// be compared as a single string.
QString text(const QStringList& cells) { return cells.join(u'|'); }

// One history object serves all documents of a turn, and the next turn starts with a new one.
QStringList ours(const Session& s, int first, int count, int size)
{
    SettlementHistory h(s);
    QStringList out;
    for (int k = first; k < first + count; ++k) {
        const int i = sampled(k, size);
        const QString no = number(i);
        // The invoice and the receipt of the same number are both asked for, which makes two
        // requests per sample.
        for (const SettledKind kind : {SettledKind::Invoice, SettledKind::Receipt}) {
            SettlementRequest r;
            r.kind = kind;
            r.typeCode = kind == SettledKind::Invoice ? QStringLiteral("26") : QStringLiteral("48");
            r.number = no;
            r.partner = customer(i % kCustomers);
            // The ledger rows are written at an exchange rate of 1, so both amounts are the same.
            r.amount = r.amountF = amountOf(i);
            const SettlementResult res = h.lines(r);
            if (res.error) die(*res.error);
            for (const HistoryLine& l : res.lines)
                out << text({no, l.date, l.partnerName, l.style, l.settleNumber, l.typeName, l.number, l.amount.toString(),
                             l.balance.toString()});
        }
    }
    return out;
}

// The same lines, one statement per document.
QStringList baseline(Db& db, int first, int count, int size)
{
    QStringList out;
    for (int k = first; k < first + count; ++k) {
        const int i = sampled(k, size);
        const QString no = number(i);
        const Money a = amountOf(i);
        // Each group is one write-off, and the window takes the sum so far from the invoice
        // amount: 1000.00 less 300.00, then less 200.00, gives 700.00 and 500.00. The style 9P
        // keeps out the invoice's own row, which also names itself in cCoVouchID.
        const RecordSet inv = db.query(
            QStringLiteral("SELECT g.dRegDate, t.cTypeName, g.n, g.a, ? - SUM(g.a) OVER (ORDER BY g.dRegDate, g.cCancelNo "
                           "ROWS UNBOUNDED PRECEDING) AS b FROM (SELECT dRegDate, cProcStyle, cCancelNo, MAX(cVouchID) AS n, "
                           "SUM(iCAmount) AS a FROM Ap_Detail WHERE cCoVouchType = '26' AND cCoVouchID = ? "
                           "AND cProcStyle = '9P' GROUP BY dRegDate, cDwCode, cProcStyle, cCancelNo) g "
                           "JOIN Ap_VouchType t ON t.cTypeCode = g.cProcStyle ORDER BY g.dRegDate, g.cCancelNo"),
            {a, no});
        // An invoice line has no partner name, type name or document number, so those cells are
        // left empty as in the lines of ours().
        for (int r = 0; r < inv.recordCount(); ++r)
            out << text({no, inv.at(r, 0).toDate().toString(QStringLiteral("yyyy/MM/dd")), QString(), inv.at(r, 1).toString(),
                         inv.at(r, 2).toString(), QString(), QString(), inv.at(r, 3).toMoney().toString(),
                         inv.at(r, 4).toMoney().toString()});
        // Looks from the receipt's side, so the invoice comes from the cCoVouch columns. The joins
        // are inner ones, and seed() writes no type names. A type absent from Ap_VouchType would
        // lose its lines here and show up in the comparison.
        const RecordSet rec = db.query(
            QStringLiteral("SELECT c.cCusAbbName, t.cTypeName, v.cTypeName, g.cCoVouchID, g.a, ? - SUM(g.a) OVER "
                           "(ORDER BY g.dRegDate, g.cCancelNo ROWS UNBOUNDED PRECEDING) AS b "
                           "FROM (SELECT dRegDate, cCancelNo, cDwCode, cCoVouchType, cCoVouchID, SUM(iCAmount) AS a FROM Ap_Detail "
                           "WHERE cFlag = 'AR' AND cVouchType = '48' AND cVouchID = ? AND cProcStyle = '9P' "
                           "GROUP BY dRegDate, cCancelNo, cDwCode, cCoVouchType, cCoVouchID) g "
                           "JOIN Customer c ON c.cCusCode = g.cDwCode JOIN Ap_VouchType t ON t.cTypeCode = '9P' "
                           "JOIN Ap_VouchType v ON v.cTypeCode = g.cCoVouchType ORDER BY g.dRegDate, g.cCancelNo"),
            {a, no});
        // A receipt line leaves the date and the settlement number empty and names the customer
        // and the invoice.
        for (int r = 0; r < rec.recordCount(); ++r)
            out << text({no, QString(), rec.at(r, 0).toString(), rec.at(r, 1).toString(), QString(), rec.at(r, 2).toString(),
                         rec.at(r, 3).toString(), rec.at(r, 4).toMoney().toString(), rec.at(r, 5).toMoney().toString()});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("settlementhistory"), 250000, dir);
    // With fewer documents than samples some would be picked twice: at a size of 250, samples 0
    // and 1 both fall on document 0.
    if (args.size < kSample) die(QStringLiteral("--size must be at least %1").arg(kSample));
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    // Gives the planner figures for the freshly written rows, before either side runs.
    db.exec(QStringLiteral("ANALYZE"));
    Session s;
    s.db = conn;
    s.side = Side::AR;
    // The last day of the seeded year, so that no ledger row lies after the login date.
    s.loginDate = QDate(2026, 12, 31);
    s.calendar = AccountCalendar(2026);
    QTextStream out(stdout);
    Timing mine, plain;
    // The turns append to these, so at the end they hold the lines of all samples.
    QStringList mineRows, plainRows;
    bench::takeTurns(
        kSample, kBlock,
        [&](int first, int count) {
            // Taken before the watch starts, so that fetching the counts is not timed.
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            mineRows << ours(s, first, count, args.size);
            // The braces are evaluated from left to right, so the times are read before the
            // statement counts are fetched.
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        [&](int first, int count) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            plainRows << baseline(db, first, count, args.size);
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        mine, plain);
    // Makes the comparison independent of the order in which lines were built. A wrong order of
    // write-offs is still caught, since each line carries its running balance.
    std::sort(mineRows.begin(), mineRows.end());
    std::sort(plainRows.begin(), plainRows.end());
    // Each sample gives two lines for the invoice and two for the receipt, hence 2,000 in all. The
    // count is checked too, because two equally short lists would otherwise agree. value(0) keeps
    // the message working when a side is empty.
    if (mineRows != plainRows || mineRows.size() != 4 * kSample)
        die(QStringLiteral("lines differ: %1 against %2, first %3 against %4")
                .arg(mineRows.size())
                .arg(plainRows.size())
                .arg(mineRows.value(0), plainRows.value(0)));
    out << "invoices: " << args.size << ", ledger rows: " << 4 * args.size << ", documents looked at: " << 2 * kSample
        << ", lines: " << mineRows.size() << ", database: " << conn->displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    // The figures are shared out over 1,000 documents, as each sample stands for two.
    bench::report(out, QStringLiteral("ours"), mine, 2 * kSample, postgres);
    bench::report(out, QStringLiteral("baseline"), plain, 2 * kSample, postgres);
    out << bench::summaryLine(QStringLiteral("settlementhistory"), mine.wall, plain.wall) << "\n";
    return 0;
}
