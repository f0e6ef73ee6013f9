// The undo list's "核销" and "转账" kinds over a ledger of N write-offs and
// N transfers of two rows each, beside N own rows of the documents they
// settle (a million and a half rows at the default size): the list as the
// window fills it (names, amounts per processing, latest first) against
// the plain GROUP BY of the same rows, read whole, on the same connection.
// Each side runs the two kinds three times, taking turns.
//
//   bench_undolist [--size N] [--db URL]     (default 250000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/AccountCalendar.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "posting/UndoList.h"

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

void seed(Db& db, int size)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail"));
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    for (int c = 0; c < 50; ++c)
        db.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                {QStringLiteral("U%1").arg(c, 3, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(c)});
    Statement row = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, dRegDate, cDwCode, "
        "cDeptCode, iDAmount, iCAmount, cProcStyle, cCancelNo, iFlag) VALUES ('AR', ?, ?, ?, ?, ?, ?, ?, '01', ?, ?, ?, ?, 0)"));
    for (int i = 0; i < size; ++i) {
        const QString doc = QStringLiteral("D%1").arg(i, 8, 10, QLatin1Char('0'));
        const QString partner = QStringLiteral("U%1").arg(i % 50, 3, 10, QLatin1Char('0'));
        const int period = 1 + i % 12;
        const QDate date(kYear, period, 1 + i % 28);
        const Money a = Money::fromCents(10000 + (i % 97) * 13);
        // The document's own row, a write-off of part of it, a transfer of another part.
        row.exec({period, QStringLiteral("R0"), doc, QStringLiteral("R0"), doc, date, partner, a + a, Money(), QStringLiteral("R0"),
                  QStringLiteral("JZR0") + doc, });
        const QString hx = QStringLiteral("HX%1").arg(i, 8, 10, QLatin1Char('0'));
        row.exec({period, QStringLiteral("48"), QStringLiteral("S") + doc, QStringLiteral("R0"), doc, date, partner, Money(), a,
                  QStringLiteral("9P"), hx});
        row.exec({period, QStringLiteral("48"), QStringLiteral("S") + doc, QStringLiteral("48"), QStringLiteral("S") + doc, date,
                  partner, Money(), -a, QStringLiteral("9P"), hx});
        const QString zz = QStringLiteral("ZZ%1").arg(i, 8, 10, QLatin1Char('0'));
        row.exec({period, QStringLiteral("R0"), doc, QStringLiteral("R0"), doc, date, partner, Money(), a, QStringLiteral("9I"), zz});
    }
    t.commit();
}

Session sessionOf(const std::shared_ptr<Db>& conn) { return bench::benchSession(conn, Side::AR, QDate(kYear, 12, 31)); }

Timing ours(const std::shared_ptr<Db>& conn, int expected)
{
    const Session s = sessionOf(conn);
    const StatementCounts before = countsOf(*conn);
    Stopwatch watch;
    for (UndoKind kind : {UndoKind::WriteOff, UndoKind::Transfer}) {
        UndoListCondition c;
        c.kind = kind;
        const RecordSet rows = UndoListRows(s, c);
        if (rows.recordCount() != expected) die(QStringLiteral("%1 rows listed, %2 expected").arg(rows.recordCount()).arg(expected));
    }
    return {watch.wall(), watch.cpu(), countsOf(*conn) - before};
}

// The least the same lists need: one statement per kind giving each
// processing's code, number, date, partner, department and person names and
// amount, latest first, read whole.
Timing baseline(Db& db, int expected)
{
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    const QString names = QStringLiteral(
        "SELECT MAX(d.cProcStyle), d.cCancelNo, MAX(d.dRegDate), %1, MAX(c.cCusName), MAX(p.cDepName), MAX(e.cPersonName) "
        "FROM Ap_Detail d LEFT JOIN Customer c ON c.cCusCode = d.cDwCode LEFT JOIN Department p ON p.cDepCode = d.cDeptCode "
        "LEFT JOIN Person e ON e.cPersonCode = d.cPerson WHERE d.cFlag = 'AR' AND d.iPeriod > 0 AND d.cPZID IS NULL AND %2 "
        "GROUP BY d.cProcStyle, d.cCancelNo ORDER BY MAX(d.Auto_ID) DESC");
    for (const QString& sql :
         {names.arg(QStringLiteral("CAST(SUM(d.iCAmount) AS BIGINT)"),
                    QStringLiteral("d.cProcStyle = '9P' AND d.cVouchType <> d.cCoVouchType AND d.cVouchType <> '9O'")),
          names.arg(QStringLiteral("CAST(SUM(CASE WHEN d.iFlag <> 6 THEN d.iDAmount + d.iCAmount ELSE 0 END) AS BIGINT)"),
                    QStringLiteral("d.cProcStyle IN ('9I', '9K', '9N')"))}) {
        const RecordSet rows = db.query(sql);
        if (rows.recordCount() != expected) die(QStringLiteral("baseline listed %1").arg(rows.recordCount()));
    }
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("undolist"), 250000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    db.exec(QStringLiteral("ANALYZE"));
    QTextStream out(stdout);
    Timing mine, plain;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            mine += ours(conn, args.size);
            plain += baseline(db, args.size);
        } else {
            plain += baseline(db, args.size);
            mine += ours(conn, args.size);
        }
    }
    const qint64 rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail")).toLongLong();
    out << "processings: " << args.size << " write-offs and " << args.size << " transfers, ledger rows: " << rows
        << ", lists of both kinds x " << kRounds << ", database: " << conn->displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours"), mine, 2 * kRounds, postgres, QStringLiteral("list"));
    bench::report(out, QStringLiteral("baseline"), plain, 2 * kRounds, postgres, QStringLiteral("list"));
    out << bench::summaryLineWithPeak(QStringLiteral("undolist"), mine.wall, plain.wall) << "\n";
    return 0;
}
