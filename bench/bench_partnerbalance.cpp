// A partner's balance on an account and the accounts below it, as the
// multi-column ledger asks the general ledger for each column: over N
// voucher lines of 2,000 customers on six accounts (two of them beside
// the one asked), the balances of 500 customers on "1122" into period 7
// with the year to date, against the plain aggregate over the same rows
// with the account range written out, on the same connection. Each side
// takes turns in blocks of 50 customers.
//
//   bench_partnerbalance [--size N] [--db URL]     (default 1000000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/gl/GlLedger.h"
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

constexpr int kCustomers = 2000;
constexpr int kAsked = 500;
constexpr int kPeriod = 7;

QString customer(int c) { return QStringLiteral("K%1").arg(c, 5, 10, QLatin1Char('0')); }

void seed(Db& db, int size)
{
    Transaction t(db);
    const char* accounts[] = {"112201", "112202", "112203", "1121", "2203", "1123"};
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO GL_accvouch (iPeriod, csign, ino_id, inid, ccode, ccus_id, md, mc, ibook, iflag) "
        "VALUES (?, '记', ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < size; ++i) {
        const Money a = Money::fromCents(10000 + (i % 97) * 13);
        const bool debit = i % 3 != 0;
        line.exec({i % 13, i / 4, i % 4 + 1, QLatin1String(accounts[i % 6]), customer(i % kCustomers), debit ? a : Money(),
                   debit ? Money() : a, i % 11 == 0 ? 0 : 1, i % 101 == 0 ? SqlValue(1) : SqlValue(kNull)});
    }
    t.commit();
}

Timing ours(Db& db, int first, int count, Money& total)
{
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    for (int c = first; c < first + count; ++c) {
        GlBalanceRecord b;
        FillPartnerBalance(db, Side::AR, QStringLiteral("1122"), kPeriod, b, customer(c), true, false);
        total += b.signedEnding() + b.ytdDebit - b.ytdCredit;
    }
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

// The least the same answer needs: one aggregate per customer over its
// posted valid lines before the period, the accounts as a literal range.
Timing baseline(Db& db, int first, int count, Money& total)
{
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    for (int c = first; c < first + count; ++c) {
        const RecordSet rs = db.query(
            QStringLiteral("SELECT SUM(CASE WHEN iPeriod < 1 THEN md - mc ELSE 0 END), SUM(md - mc), "
                           "SUM(CASE WHEN iPeriod >= 1 THEN md ELSE 0 END), SUM(CASE WHEN iPeriod >= 1 THEN mc ELSE 0 END) "
                           "FROM GL_accvouch WHERE ccus_id = ? AND ccode >= '1122' AND ccode < '1123' AND iPeriod < ? "
                           "AND (iflag IS NULL OR iflag = 2) AND ibook = 1"),
            {customer(c), kPeriod});
        total += rs.at(0, 1).toMoney() + rs.at(0, 2).toMoney() - rs.at(0, 3).toMoney();
    }
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("partnerbalance"), 1000000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    db.exec(QStringLiteral("ANALYZE"));
    QTextStream out(stdout);
    Timing mine, plain;
    Money mineTotal, plainTotal;
    bench::takeTurns(
        kAsked, 50, [&](int first, int count) { return ours(db, first, count, mineTotal); },
        [&](int first, int count) { return baseline(db, first, count, plainTotal); }, mine, plain);
    if (mineTotal != plainTotal)
        die(QStringLiteral("balances differ: %1 against %2").arg(mineTotal.toString(), plainTotal.toString()));
    out << "voucher lines: " << args.size << ", customers asked: " << kAsked << ", database: " << conn->displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours"), mine, kAsked, postgres, QStringLiteral("balance"));
    bench::report(out, QStringLiteral("baseline"), plain, kAsked, postgres, QStringLiteral("balance"));
    out << bench::summaryLineWithPeak(QStringLiteral("partnerbalance"), mine.wall, plain.wall) << "\n";
    return 0;
}
