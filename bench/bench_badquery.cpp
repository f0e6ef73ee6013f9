// The bad-debt queries over N ledger rows: the summary (occurred, the
// credits of "9G"; recovered, the debits of "9H"; whether there is any such
// row) and the detail's first window of 200 rows by registration date. One
// row in 50 is an occurrence or recovery; copies (iFlag 3), the other
// side, other processings and zero rows are mixed in, over 2,000
// customers. The baseline is the same summary in one hand-written SELECT
// and the same first window in another, on the same connection. Each side
// runs three times and keeps its best time.
//
//   bench_badquery [--size N] [--db URL]     (default 1000000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"

#include "exchange_baddebt/BadDebtQuery.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace arap;
using namespace arap::bench;

namespace {

const QDate kLogin(2024, 12, 31);
constexpr int kCustomers = 2000;
constexpr int kWindow = 200;

void cleanUp(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cCancelNo = 'BENCHBQ'"));
    db.exec(QStringLiteral("DELETE FROM Customer WHERE cCusCode LIKE 'BQ%'"));
    t.commit();
}

void seed(Db& db, int size)
{
    Transaction t(db);
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO Customer (cCusCode, cCusName, iID) SELECT 'BQ' || CAST(i AS TEXT), "
                           "'客户' || CAST(i AS TEXT), 100000 + i FROM n")
                .arg(kCustomers));
    const QString date = db.dialect().addDays(QStringLiteral("'2024-01-01'"), QStringLiteral("i % 360"));
    // i % 50: 0 an occurrence, 1 a recovery, 2 a recovery's credit; every
    // 7th of those a copy or of the other side; the rest other processings.
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO Ap_Detail (cFlag, iPeriod, dRegDate, cProcStyle, cCancelNo, cDwCode, cDeptCode, iFlag, "
                "iDAmount, iCAmount, iDAmount_f, iCAmount_f, cVouchType, cVouchID) "
                "SELECT CASE WHEN i % 350 = 7 THEN 'AP' ELSE 'AR' END, 1 + i % 12, %2, "
                "CASE i % 50 WHEN 0 THEN '9G' WHEN 1 THEN '9H' WHEN 2 THEN '9H' ELSE '9P' END, 'BENCHBQ', "
                "'BQ' || CAST(1 + i % %3 AS TEXT), '01', CASE WHEN i % 350 = 50 THEN 3 ELSE 0 END, "
                "CASE WHEN i % 50 = 1 OR i % 50 > 2 THEN (i % 1000) * 10000 ELSE 0 END, "
                "CASE WHEN i % 50 = 0 OR i % 50 = 2 THEN (i % 900) * 10000 + 500 ELSE 0 END, "
                "CASE WHEN i % 50 = 1 THEN (i % 1000) * 100 ELSE 0 END, CASE WHEN i % 50 = 0 THEN (i % 900) * 100 ELSE 0 END, "
                "'R0', CAST(i AS TEXT) FROM n")
                .arg(size)
                .arg(date)
                .arg(kCustomers));
    t.commit();
}

QString runOurs(const Session& s)
{
    const BadDebtTotals t = ReadBadDebtTotals(s);
    const RecordSet first = BadDebtDetailFeed(s).window(0, kWindow);
    Money shown;
    for (int r = 0; r < first.recordCount(); ++r) shown += first.at(r, QStringLiteral("iAmount")).toMoney();
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(t.anyRow)
        .arg(t.occurred.toString(2), t.recovered.toString(2))
        .arg(first.recordCount())
        .arg(shown.toString(2));
}

QString runBaseline(Db& db)
{
    const RecordSet sums = db.query(QStringLiteral(
        "SELECT COUNT(*), SUM(CASE WHEN d.cProcStyle = '9G' THEN d.iCAmount ELSE 0 END), "
        "SUM(CASE WHEN d.cProcStyle = '9H' THEN d.iDAmount ELSE 0 END) FROM Ap_Detail d "
        "INNER JOIN Customer c ON d.cDwCode = c.cCusCode WHERE d.cFlag = 'AR' AND d.cProcStyle IN ('9G', '9H') "
        "AND d.iFlag <> 3"));
    const RecordSet first = db.query(QStringLiteral(
        "SELECT d.dRegDate, c.cCusName, d.iCAmount + d.iDAmount FROM Ap_Detail d INNER JOIN Customer c "
        "ON d.cDwCode = c.cCusCode WHERE d.cFlag = 'AR' AND ((d.cProcStyle = '9G' AND d.iCAmount <> 0) OR "
        "(d.cProcStyle = '9H' AND d.iDAmount <> 0)) AND d.iFlag <> 3 ORDER BY d.dRegDate, d.Auto_ID LIMIT %1")
                                         .arg(kWindow));
    Money shown;
    for (int r = 0; r < first.recordCount(); ++r) shown += first.at(r, 2).toMoney();
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(sums.field(0).toInt64() > 0)
        .arg(sums.field(1).toMoney().toString(2), sums.field(2).toMoney().toString(2))
        .arg(first.recordCount())
        .arg(shown.toString(2));
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const BenchArgs args = readArgs(app.arguments(), QStringLiteral("badquery"), 1000000, dir);

    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    cleanUp(db);
    seed(db, args.size);
    db.exec(QStringLiteral("ANALYZE"));
    const Session s = benchSession(conn, Side::AR, kLogin);

    double ours = 0, baseline = 0;
    QString result;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QString o = runOurs(s);
        const double oursTime = timer.nsecsElapsed() / 1e9;
        timer.restart();
        const QString b = runBaseline(db);
        const double baselineTime = timer.nsecsElapsed() / 1e9;
        if (o != b) die(QStringLiteral("the two ways differ: %1 and %2").arg(o, b));
        ours = round == 0 ? oursTime : std::min(ours, oursTime);
        baseline = round == 0 ? baselineTime : std::min(baseline, baselineTime);
        result = o;
    }
    cleanUp(db);

    QTextStream out(stdout);
    out << "ledger rows: " << args.size << ", any/occurred/recovered/window rows/window sum: " << result
        << ", database: " << conn->displayUrl() << "\n";
    out << summaryLineWithPeak(QStringLiteral("badquery"), ours, baseline) << "\n";
    return 0;
}
