// The opening-balance list over N opening documents of the receivables
// side (three period-0 rows each: two debits and a partial credit; every
// tenth cancels to zero and is left out) among as many rows of later
// periods: the list's grouped statement without conditions, read as the
// list reads it (kOpeningFeedWindow rows a statement, counted apart only
// when longer), against one plain grouped statement over the ledger with
// the same names, read whole, on the same connection. Each side runs three
// times, taking turns.
//
//   bench_openinglist [--size N] [--db URL]     (default 100000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "opening/OpeningList.h"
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

// The documents listed.
qint64 seed(Db& db, int size)
{
    Transaction t(db);
    for (int c = 0; c < 50; ++c)
        db.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                {QStringLiteral("U%1").arg(c, 3, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(c)});
    Statement row = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cDwCode, iPeriod, dVouchDate, dRegDate, cCode, cExch_Name, "
        "cDeptCode, cPerson, cDigest, iDAmount, iDAmount_f, iCAmount, iCAmount_f, iFlag) "
        "VALUES ('AR', ?, ?, ?, ?, ?, ?, '1122', '人民币', '01', NULL, '期初', ?, ?, ?, ?, 0)"));
    qint64 listed = 0;
    for (int i = 0; i < size; ++i) {
        const QString number = QStringLiteral("Q%1").arg(i, 8, 10, QLatin1Char('0'));
        const QString unit = QStringLiteral("U%1").arg(i % 50, 3, 10, QLatin1Char('0'));
        const QString type = i % 3 == 0 ? QStringLiteral("48") : QStringLiteral("R0");
        const QDate date(kYear - 1, 1 + i % 12, 1 + i % 28);
        const Money a = Money::fromCents(10000 + (i % 97) * 100);
        const bool cancels = i % 10 == 0;
        row.exec({type, number, unit, 0, date, date, a, a, Money(), Money()});
        row.exec({type, number, unit, 0, date, date, a, a, Money(), Money()});
        row.exec({type, number, unit, 0, date, date, Money(), Money(), cancels ? a + a : a, cancels ? a + a : a});
        // A later processing of the same document: not an opening row.
        row.exec({type, number, unit, 1 + i % 12, date, date, Money(), Money(), a, a});
        if (!cancels) ++listed;
    }
    t.commit();
    return listed;
}

Timing ours(const std::shared_ptr<Db>& conn, qint64 expected)
{
    const Session s = bench::benchSession(conn, Side::AR, QDate(kYear, 12, 31));
    const StatementCounts before = countsOf(*conn);
    Stopwatch watch;
    const RowFeed feed = OpeningListQuery(s, SqlCondition{}, SqlCondition{}).feed(*conn);
    RecordSet rs = feed.window(0, kOpeningFeedWindow);
    const qint64 count = rs.recordCount() < kOpeningFeedWindow
                             ? rs.recordCount()
                             : feed.totals({}, {}).at(0, QStringLiteral("iListCount")).toInt64();
    qint64 read = 0;
    for (;;) {
        read += rs.recordCount();
        if (rs.recordCount() < kOpeningFeedWindow) break;
        rs = feed.window(read, kOpeningFeedWindow);
    }
    if (read != expected || count != expected)
        die(QStringLiteral("%1 rows listed (count %2), %3 expected").arg(read).arg(count).arg(expected));
    return {watch.wall(), watch.cpu(), countsOf(*conn) - before};
}

// The least the list needs: the documents' grouped amounts with the names
// it shows, in its order, read whole.
Timing baseline(Db& db, qint64 expected)
{
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    const RecordSet rows = db.query(QStringLiteral(
        "SELECT d.cVouchType, Max(t.cTypeName), d.cVouchID, Max(d.dVouchDate), d.cDwCode, Max(c.cCusName), Max(d.cCode), "
        "Max(d.cExch_Name), Max(d.cDigest), sum(d.iDAmount), sum(d.iDAmount_f), sum(d.iCAmount), sum(d.iCAmount_f), "
        "Max(d.cDeptCode), Max(dp.cDepName), Max(d.cItem_Class), Max(d.cItemCode), Max(d.cPerson), Max(ps.cPersonName), "
        "Max(d.cContractType), Max(d.cContractID), Max(d.cOrderNo) "
        "FROM Ap_Detail d LEFT JOIN Ap_VouchType t ON t.cTypeCode = d.cVouchType AND t.cFlag LIKE '%R%' "
        "LEFT JOIN Customer c ON c.cCusCode = d.cDwCode LEFT JOIN Department dp ON dp.cDepCode = d.cDeptCode "
        "LEFT JOIN Person ps ON ps.cPersonCode = d.cPerson "
        "WHERE d.cFlag = 'AR' AND d.iPeriod = 0 GROUP BY d.cVouchType, d.cVouchID, d.cDwCode "
        "HAVING sum(d.iDAmount - d.iCAmount) <> 0 OR sum(d.iDAmount_f - d.iCAmount_f) <> 0 ORDER BY Max(d.Auto_ID)"));
    if (rows.recordCount() != expected) die(QStringLiteral("baseline listed %1").arg(rows.recordCount()));
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("openinglist"), 100000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    const qint64 listed = seed(db, args.size);
    db.exec(QStringLiteral("ANALYZE"));
    QTextStream out(stdout);
    Timing mine, plain;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            mine += ours(conn, listed);
            plain += baseline(db, listed);
        } else {
            plain += baseline(db, listed);
            mine += ours(conn, listed);
        }
    }
    out << "opening documents: " << args.size << ", listed: " << listed << ", ledger rows: " << 4LL * args.size
        << ", lists x " << kRounds << ", database: " << conn->displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours"), mine, kRounds, postgres, QStringLiteral("list"));
    bench::report(out, QStringLiteral("baseline"), plain, kRounds, postgres, QStringLiteral("list"));
    out << bench::summaryLine(QStringLiteral("openinglist"), mine.wall, plain.wall) << "\n";
    return 0;
}
