// Lists the open invoices, other documents and contract settlements of
// one customer after another through the open-document query (the view
// by document, the names joined, the kinds' clause, ordered), over an
// account set of N documents. The baseline reads the open invoices and
// other documents of the same customer from the tables themselves by one
// kept SELECT, without names. The two take turns block by block.
//
//   bench_openvouch [--size N] [--db URL]   (default 100000 documents, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"
#include "support/ScaleData.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"
#include "transfers/OpenVouchQuery.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Kept;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

constexpr int kBlock = 20;

const QString kBaselineSql = QStringLiteral(
    "SELECT h.cVouchType, h.cSBVCode, SUM(l.iSum - COALESCE(l.iExchSum, 0)) FROM SaleBillVouch h "
    "JOIN SaleBillVouchs l ON l.SBVID = h.SBVID WHERE h.cCusCode = ? AND COALESCE(h.cVerifier, '') <> '' "
    "AND COALESCE(h.cInvalider, '') = '' GROUP BY h.cVouchType, h.cSBVCode "
    "HAVING SUM(l.iSum - COALESCE(l.iExchSum, 0)) <> 0 "
    "UNION ALL SELECT v.cVouchType, v.cVouchID, v.iRAmount_f FROM Ap_Vouch v WHERE v.cFlag = 'AR' AND v.cDwCode = ? "
    "AND COALESCE(v.cCheckMan, '') <> '' AND v.iRAmount_f <> 0");

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("openvouch"), 100000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    bench::clearScaleSet(db);
    const bench::ScaleSet set = bench::fillScaleSet(db, args.size);
    db.exec(QStringLiteral("UPDATE AccInformation SET cValue = '2' WHERE cSysID = 'AR' AND cID = '01'"));
    // A company's books have their statistics (taken on closing, or by the
    // server): without them SQLite guesses the side flag selective.
    db.exec(QStringLiteral("ANALYZE"));
    const Session s = bench::benchSession(conn, Side::AR, QDate(set.year, 12, 31));
    const int partners = qMin(set.customers, 200);
    QTextStream out(stdout);

    Kept plain(db.connection(), kBaselineSql);
    qint64 oursRows = 0, baseRows = 0;
    Timing ours, baseline;
    bench::takeTurns(
        partners, kBlock,
        [&](int first, int n) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            for (int i = first; i < first + n; ++i)
                oursRows += GetOpenVouchRst(s, ReferFilter::equal(QStringLiteral("cDwCode"), bench::ScaleSet::customer(i)),
                                            QStringLiteral("AR"), 11)
                                .recordCount();
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        [&](int first, int n) {
            Stopwatch watch;
            for (int i = first; i < first + n; ++i) {
                const QString c = bench::ScaleSet::customer(i);
                QSqlQuery& q = plain.run({c, c});
                while (q.next()) ++baseRows;
                q.finish();
            }
            return Timing{watch.wall(), watch.cpu(), {qint64(n), 0, 0}};
        },
        ours, baseline);
    if (oursRows != baseRows) die(QStringLiteral("ours listed %1 rows, the baseline %2").arg(oursRows).arg(baseRows));
    bench::clearScaleSet(db);
    const bool postgres = !db.isSqlite();
    out << "documents: " << args.size << ", customers listed: " << partners << " (" << oursRows
        << " open documents), database: " << conn->displayUrl() << "\n";
    bench::report(out, QStringLiteral("ours"), ours, partners, postgres, QStringLiteral("customer"));
    bench::report(out, QStringLiteral("baseline"), baseline, partners, postgres, QStringLiteral("customer"));
    out << bench::summaryLine(QStringLiteral("openvouch"), ours.wall, baseline.wall) << "\n";
    return 0;
}
