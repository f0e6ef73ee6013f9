// The opening list's reconciliation and locate over N opening documents of
// the receivables side (two period-0 rows each, spread over the side's
// leaf accounts, among as many rows of later periods and general-ledger
// copies): the comparison with the general ledger's openings (one row per
// account) against two plain grouped statements read whole, and the
// locate of the last document by its number against one plain grouped
// statement with the same condition. Each side runs three times, taking
// turns.
//
//   bench_openingops [--size N] [--db URL]     (default 100000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "opening/OpeningOps.h"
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

constexpr int kYear = 2024;
constexpr int kRounds = 3;
constexpr int kAccounts = 40;

// The index wraps at kAccounts, so a document's index serves as well as an account's: account(5)
// and account(45) both give 112205.
QString account(int i) { return QStringLiteral("1122%1").arg(i % kAccounts, 2, 10, QLatin1Char('0')); }
// Padding to eight digits keeps the numbers equally long: number(99999) gives Q00099999.
QString number(int i) { return QStringLiteral("Q%1").arg(i, 8, 10, QLatin1Char('0')); }

// Of the four Ap_Detail rows written per document, the first two make up its opening balance; the
// last two must be left out by the comparison.
void seed(Db& db, int size)
{
    Transaction t(db);
    for (int a = 0; a < kAccounts; ++a) {
        db.exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, cother, bend, igrade) VALUES (?, ?, 'AR', 1, 2)"),
                {account(a), QStringLiteral("应收%1").arg(a)});
        // These openings do not follow from the documents: they total 40 x 1000 = 40000 whatever
        // the size. The bench checks that both ways reach the same two sums, not that module and
        // ledger agree.
        db.exec(QStringLiteral("INSERT INTO GL_accsum (ccode, iperiod, cbegind_c, mb, mb_f) VALUES (?, 1, '借', ?, ?)"),
                {account(a), Money::fromWhole(1000), Money::fromWhole(1000)});
    }
    Statement row = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cDwCode, iPeriod, dVouchDate, cCode, iDAmount, iDAmount_f, "
        "iCAmount, iCAmount_f, iFlag) VALUES ('AR', 'R0', ?, 'U001', ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < size; ++i) {
        // The day stays within 1 to 28, so it is valid in every month, and the year lies before
        // the session's: i = 30 gives 3 July 2023.
        const QDate date(kYear - 1, 1 + i % 12, 1 + i % 28);
        // Amounts run from 100.00 to 196.00 and repeat after 97 documents: i = 98 gives 101.00.
        const Money a = Money::fromCents(10000 + (i % 97) * 100);
        row.exec({number(i), 0, date, account(i), a, a, Money(), Money(), 0});
        // A credit of 1.00 under the same number, so sums must net two rows: document 0 opens with
        // 100.00 - 1.00 = 99.00.
        row.exec({number(i), 0, date, account(i), Money(), Money(), Money::fromCents(100), Money::fromCents(100), 0});
        row.exec({number(i), 1 + i % 12, date, account(i), Money(), Money(), a, a, 0});
        // Period 0 like the openings, but with iFlag 3: a sum without the iFlag condition would
        // count the amount a second time.
        row.exec({number(i), 0, date, account(i), a, a, Money(), Money(), 3});
    }
    t.commit();
}

struct Sums {
    Money module, ledger;
};

// The session is made before the counts and the watch are taken, so its cost stays out of the
// timing. The totals go back through out, for compareBaseline to check against.
Timing compareOurs(const std::shared_ptr<Db>& conn, Sums& out)
{
    const Session s = bench::benchSession(conn, Side::AR, QDate(kYear, 12, 31));
    const StatementCounts before = countsOf(*conn);
    Stopwatch watch;
    const QList<OpeningCompareRow> rows = OpeningCompareRows(s, 1);
    // Every account has a ledger row, so all 40 are expected even when there are too few documents
    // to reach each account.
    if (rows.size() != kAccounts) die(QStringLiteral("%1 accounts compared").arg(rows.size()));
    out = {};
    for (const OpeningCompareRow& r : rows) {
        out.module += r.module;
        out.ledger += r.ledger;
    }
    return {watch.wall(), watch.cpu(), countsOf(*conn) - before};
}

// The least the comparison needs: the module's and the ledger's sums per
// account, each grouped once.
Timing compareBaseline(Db& db, const Sums& expected)
{
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    const RecordSet module = db.query(QStringLiteral(
        "SELECT cCode, SUM(iDAmount - iCAmount), SUM(iDAmount_f - iCAmount_f) FROM Ap_Detail WHERE iPeriod = 0 AND iFlag <> 3 "
        "GROUP BY cCode"));
    // A debit opening counts as positive and any other direction as negative, matching the debit
    // less credit of the module's sum.
    const RecordSet ledger = db.query(QStringLiteral(
        "SELECT ccode, SUM(CASE WHEN cbegind_c = '借' THEN mb ELSE -mb END), SUM(CASE WHEN cbegind_c = '借' THEN mb_f ELSE -mb_f END) "
        "FROM GL_accsum WHERE iperiod = 1 GROUP BY ccode"));
    Sums got;
    // Column 1 is the iDAmount side; column 2, the _f sum, is fetched as part of the answer but
    // not added up.
    for (int r = 0; r < module.recordCount(); ++r) got.module += module.at(r, 1).toMoney();
    for (int r = 0; r < ledger.recordCount(); ++r) got.ledger += ledger.at(r, 1).toMoney();
    // The check runs inside the timed stretch, as the adding up does in compareOurs, and compares
    // totals over all accounts.
    if (got.module != expected.module || got.ledger != expected.ledger) die(QStringLiteral("baseline sums differ"));
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

// Building the criterion is timed along with the search. The result is tested for presence before
// its number is read.
Timing locateOurs(const std::shared_ptr<Db>& conn, const QString& wanted)
{
    const Session s = bench::benchSession(conn, Side::AR, QDate(kYear, 12, 31));
    const StatementCounts before = countsOf(*conn);
    Stopwatch watch;
    OpeningLocateInput in;
    in.number = wanted;
    const auto found = LocateOpening(s, {}, {}, BuildLocateCriterion(false, in));
    if (!found || found->number != wanted) die(QStringLiteral("locate missed %1").arg(wanted));
    return {watch.wall(), watch.cpu(), countsOf(*conn) - before};
}

Timing locateBaseline(Db& db, const QString& wanted)
{
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    // Three seeded rows match the number, the two openings and the iFlag 3 row; the grouping folds
    // them into one document.
    const RecordSet rows = db.query(QStringLiteral("SELECT cVouchType, cVouchID FROM Ap_Detail WHERE cFlag = 'AR' AND iPeriod = 0 "
                                                   "AND cVouchID = ? GROUP BY cVouchType, cVouchID ORDER BY Max(Auto_ID) LIMIT 1"),
                                    {wanted});
    if (rows.isEmpty()) die(QStringLiteral("baseline missed %1").arg(wanted));
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared before conn, so it is destroyed after it: the connection handle is released before
    // the directory is removed.
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("openingops"), 100000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    // Must follow the seeding, so that the planner's statistics describe the filled tables and not
    // empty ones.
    db.exec(QStringLiteral("ANALYZE"));
    const QString wanted = number(args.size - 1);
    QTextStream out(stdout);
    Timing mine, plain, found, direct;
    // Lives across the rounds because odd rounds run the baseline first and check it against the
    // sums of the round before. Round 0 therefore has to start with compareOurs.
    Sums expected;
    for (int round = 0; round < kRounds; ++round) {
        Sums sums;
        // Rounds 0 and 2 start with ours and round 1 with the baseline, so neither side always
        // finds the caches warmed by the other.
        if (round % 2 == 0) {
            mine += compareOurs(conn, sums);
            expected = sums;
            plain += compareBaseline(db, expected);
            found += locateOurs(conn, wanted);
            direct += locateBaseline(db, wanted);
        } else {
            plain += compareBaseline(db, expected);
            mine += compareOurs(conn, sums);
            direct += locateBaseline(db, wanted);
            found += locateOurs(conn, wanted);
        }
    }
    // The rows counted are those of Ap_Detail, four per document. 4LL makes the product 64-bit, as
    // an int would overflow from 536870912 documents on.
    out << "opening documents: " << args.size << ", ledger rows: " << 4LL * args.size << ", accounts: " << kAccounts
        << ", runs x " << kRounds << ", database: " << conn->displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("compare ours"), mine, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("compare baseline"), plain, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("locate ours"), found, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("locate baseline"), direct, kRounds, postgres, QStringLiteral("run"));
    // Both wall times are sums over the same number of rounds, so they compare directly without
    // dividing.
    out << bench::summaryLine(QStringLiteral("openingcompare"), mine.wall, plain.wall) << "\n";
    out << bench::summaryLine(QStringLiteral("openinglocate"), found.wall, direct.wall) << "\n";
    return 0;
}
