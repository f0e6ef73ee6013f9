// Lists the open red and blue documents of one customer after another from
// the detail ledger, as the automatic red-letter offset does (the partner
// and payment-terms joins, the rights, ordered by due date), over an
// account set of N documents. The baseline is a fair floor: two
// hand-written statements giving the same rows, columns and order (the
// document's fields as the largest of its rows, the open balance, ordered
// by due date: the document date plus the payment terms' credit days),
// every value read; the bench dies when a cell of the two answers differs.
// It once summed the balances alone, unordered and unread, a floor no
// list the offset can spend from could reach. The two take turns block by
// block.
//
//   bench_redopen [--size N] [--db URL]   (default 100000 documents, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"
#include "support/ScaleData.h"

#include "platform/db/Db.h"
#include "platform/db/Dialect.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"
#include "transfers/RedConditions.h"
#include "transfers/RedOffset.h"

#include <QCoreApplication>
#include <QSqlRecord>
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

// The receivables side's red and blue lists of one customer by documents,
// the due date written with the database's own date arithmetic.
QString floorSql(const Dialect& dialect, bool red)
{
    const QString balance =
        red ? QStringLiteral("CASE WHEN cCoVouchType = '49' THEN iDAmount_f - iCAmount_f WHEN cSign = 'F' "
                             "THEN iCAmount_f - iDAmount_f ELSE 0 END")
            : QStringLiteral("CASE WHEN cCoVouchType LIKE '4%' THEN CASE WHEN cCoVouchType = '48' THEN iCAmount_f - "
                             "iDAmount_f ELSE iDAmount_f - iCAmount_f END ELSE CASE WHEN cSign = 'F' THEN iCAmount_f - "
                             "iDAmount_f ELSE iDAmount_f - iCAmount_f END END");
    const QString line = QStringLiteral("CASE WHEN cCoVouchType LIKE '4%' THEN iCoClosesID ELSE 0 END");
    const QString days = QStringLiteral("COALESCE(MAX(iPayCreDays), 0)");
    return QStringLiteral("SELECT cDwCode, cCoVouchType, cCoVouchID, MAX(dVouchDate), MAX(cExch_Name), MAX(iExchRate), "
                          "MAX(COALESCE(bPrePay, 0)), %1CAST(SUM(%2) AS BIGINT), NULL, %3, NULL "
                          "FROM Ap_Detail LEFT JOIN PayCondition ON Ap_Detail.cPayCode = PayCondition.cPayCode "
                          "WHERE cDwCode = ? AND dVouchDate <= ? AND cCoVouchType NOT IN ('48', '49') AND cSign = '%4' "
                          "AND iFlag < 3 AND cFlag = 'AR' GROUP BY cDwCode, cCoVouchType, cCoVouchID, %3 "
                          "HAVING SUM(%2) > 0 ORDER BY CASE WHEN %5 = 0 THEN MAX(dVouchDate) ELSE %6 END, "
                          "cCoVouchType, cCoVouchID, %3")
        .arg(red ? QString() : QStringLiteral("MAX(cDeptCode), MAX(cPerson), MAX(cDigest), "), balance, line,
             red ? QStringLiteral("F") : QStringLiteral("Z"), days, dialect.addDays(QStringLiteral("MAX(dVouchDate)"), days));
}

// Two cells alike: both null, or the same number, or the same text.
bool sameCell(const QVariant& a, const QVariant& b)
{
    const bool nullA = a.isNull() || !a.isValid(), nullB = b.isNull() || !b.isValid();
    if (nullA || nullB) return nullA == nullB;
    bool numberA = false, numberB = false;
    const double x = a.toDouble(&numberA), y = b.toDouble(&numberB);
    if (numberA && numberB) return x == y;
    return a.toString() == b.toString();
}

using Rows = QList<QVariantList>;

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

    Kept red(db.connection(), floorSql(db.dialect(), true));
    Kept blue(db.connection(), floorSql(db.dialect(), false));
    // Each customer's red and blue rows of either side, compared at the end.
    std::vector<Rows> oursLists(size_t(2 * partners)), baseLists(size_t(2 * partners));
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
                oursLists[size_t(2 * i)] = clsHpdc::getRedRst2(s, c.red).rows();
                oursLists[size_t(2 * i + 1)] = clsHpdc::getBlueRst2(s, c.blue).rows();
            }
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        [&](int first, int n) {
            Stopwatch watch;
            for (int i = first; i < first + n; ++i) {
                const QString c = bench::ScaleSet::customer(i);
                for (const bool isRed : {true, false}) {
                    QSqlQuery& q = (isRed ? red : blue).run({c, date.toString(Qt::ISODate)});
                    Rows& rows = baseLists[size_t(2 * i + (isRed ? 0 : 1))];
                    const int columns = q.record().count();
                    while (q.next()) {
                        QVariantList row;
                        row.reserve(columns);
                        for (int k = 0; k < columns; ++k) row << q.value(k);
                        rows << row;
                    }
                    q.finish();
                }
            }
            return Timing{watch.wall(), watch.cpu(), {qint64(2 * n), 0, 0}};
        },
        ours, baseline);
    qint64 oursRows = 0;
    for (size_t l = 0; l < oursLists.size(); ++l) {
        const Rows& a = oursLists[l];
        const Rows& b = baseLists[l];
        const QString list = QStringLiteral("%1 of %2").arg(l % 2 ? QStringLiteral("blue") : QStringLiteral("red"),
                                                            bench::ScaleSet::customer(int(l / 2)));
        if (a.size() != b.size())
            die(QStringLiteral("%1: ours listed %2 rows, the baseline %3").arg(list).arg(a.size()).arg(b.size()));
        for (qsizetype r = 0; r < a.size(); ++r) {
            if (a[r].size() != b[r].size())
                die(QStringLiteral("%1: ours has %2 columns, the baseline %3").arg(list).arg(a[r].size()).arg(b[r].size()));
            for (qsizetype k = 0; k < a[r].size(); ++k)
                if (!sameCell(a[r][k], b[r][k]))
                    die(QStringLiteral("%1, row %2, column %3: ours %4, the baseline %5")
                            .arg(list).arg(r).arg(k).arg(a[r][k].toString(), b[r][k].toString()));
        }
        oursRows += a.size();
    }
    bench::clearScaleSet(db);
    const bool postgres = !db.isSqlite();
    out << "documents: " << args.size << ", customers listed: " << partners << " (" << oursRows
        << " open red and blue documents), database: " << conn->displayUrl() << "\n";
    bench::report(out, QStringLiteral("ours"), ours, partners, postgres, QStringLiteral("customer"));
    bench::report(out, QStringLiteral("baseline"), baseline, partners, postgres, QStringLiteral("customer"));
    out << bench::summaryLine(QStringLiteral("redopen"), ours.wall, baseline.wall) << "\n";
    return 0;
}
