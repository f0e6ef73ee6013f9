// Lists the open red and blue documents of one customer after another from
// the detail ledger, as the automatic red-letter offset does (the partner
// and payment-terms joins, the rights, ordered by due date), over an
// account set of N documents. The baseline sums the same customer's live
// rows by document with two kept SELECTs, without joins or order. The two
// take turns block by block.
//
//   bench_redopen [--size N] [--db URL]   (default 100000 documents, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"
#include "support/ScaleData.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"
#include "transfers/RedConditions.h"
#include "transfers/RedOffset.h"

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

const QString kRedSql = QStringLiteral(
    "SELECT cCoVouchType, cCoVouchID, SUM(CASE WHEN cCoVouchType = '49' THEN iDAmount_f - iCAmount_f "
    "WHEN cSign = 'F' THEN iCAmount_f - iDAmount_f ELSE 0 END) FROM Ap_Detail WHERE cFlag = 'AR' AND iFlag < 3 "
    "AND cDwCode = ? AND dVouchDate <= ? AND cCoVouchType NOT IN ('48', '49') AND cSign = 'F' "
    "GROUP BY cDwCode, cCoVouchType, cCoVouchID, iCoClosesID HAVING SUM(CASE WHEN cCoVouchType = '49' THEN "
    "iDAmount_f - iCAmount_f WHEN cSign = 'F' THEN iCAmount_f - iDAmount_f ELSE 0 END) > 0");
const QString kBlueSql = QStringLiteral(
    "SELECT cCoVouchType, cCoVouchID, SUM(CASE WHEN cSign = 'F' THEN iCAmount_f - iDAmount_f ELSE iDAmount_f - iCAmount_f END) "
    "FROM Ap_Detail WHERE cFlag = 'AR' AND iFlag < 3 AND cDwCode = ? AND dVouchDate <= ? "
    "AND cCoVouchType NOT IN ('48', '49') AND cSign = 'Z' GROUP BY cDwCode, cCoVouchType, cCoVouchID, iCoClosesID "
    "HAVING SUM(CASE WHEN cSign = 'F' THEN iCAmount_f - iDAmount_f ELSE iDAmount_f - iCAmount_f END) > 0");

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("redopen"), 100000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    bench::clearScaleSet(db);
    const bench::ScaleSet set = bench::fillScaleSet(db, args.size);
    const QDate date(set.year, 12, 31);
    const Session s = bench::benchSession(conn, Side::AR, date);
    const int partners = qMin(set.customers, 200);
    QTextStream out(stdout);

    Kept red(db.connection(), kRedSql);
    Kept blue(db.connection(), kBlueSql);
    qint64 oursRows = 0, baseRows = 0;
    Timing ours, baseline;
    bench::takeTurns(
        partners, kBlock,
        [&](int first, int n) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            for (int i = first; i < first + n; ++i) {
                RedConditionTerms t;
                t.automatic = true;
                t.date = date;
                t.partner = t.partnerTo = bench::ScaleSet::customer(i);
                const RedConditionPair c = BuildRedConditions(s, t);
                oursRows += clsHpdc::getRedRst2(s, c.red).recordCount() + clsHpdc::getBlueRst2(s, c.blue).recordCount();
            }
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        [&](int first, int n) {
            Stopwatch watch;
            for (int i = first; i < first + n; ++i) {
                const QString c = bench::ScaleSet::customer(i);
                for (Kept* k : {&red, &blue}) {
                    QSqlQuery& q = k->run({c, date.toString(Qt::ISODate)});
                    while (q.next()) ++baseRows;
                    q.finish();
                }
            }
            return Timing{watch.wall(), watch.cpu(), {qint64(2 * n), 0, 0}};
        },
        ours, baseline);
    if (oursRows != baseRows) die(QStringLiteral("ours listed %1 rows, the baseline %2").arg(oursRows).arg(baseRows));
    bench::clearScaleSet(db);
    const bool postgres = !db.isSqlite();
    out << "documents: " << args.size << ", customers listed: " << partners << " (" << oursRows
        << " open red and blue documents), database: " << conn->displayUrl() << "\n";
    bench::report(out, QStringLiteral("ours"), ours, partners, postgres, QStringLiteral("customer"));
    bench::report(out, QStringLiteral("baseline"), baseline, partners, postgres, QStringLiteral("customer"));
    out << bench::summaryLine(QStringLiteral("redopen"), ours.wall, baseline.wall) << "\n";
    return 0;
}
