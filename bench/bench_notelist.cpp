// The note register's rows over N notes of the receivables side, a third
// without processing, a third settled once, a third with interest and a
// settlement (4N/3 rows): the query's statement of blank conditions read
// as the register reads it (kNoteFeedWindow rows a statement, each after
// the last row of the one before), against one
// plain statement over the note tables with the same names, read whole, on
// the same connection. Each side runs three times, taking turns.
//
//   bench_notelist [--size N] [--db URL]     (default 100000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "notes/NoteQuery.h"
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

// The rows the register lists: one per processing, one for a note without.
qint64 seed(Db& db, int size)
{
    Transaction t(db);
    for (int c = 0; c < 50; ++c)
        db.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                {QStringLiteral("U%1").arg(c, 3, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(c)});
    Statement note = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Note (cLink, cVouchType, cVouchID, cFlag, cDwCode, cBank, iAmount, iRAmount, iRate, dSignDate, "
        "dExpireDate, dReceiptDate, cDeptCode) VALUES (?, '50', ?, 'AR', ?, '工商银行', ?, ?, 5, ?, ?, ?, '01')"));
    Statement sub = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Note_Sub (cLink, cProcStyle, cCancelNo, cFlag, dDate, iAmount, iIntrest, iExpense, cOperator) "
        "VALUES (?, ?, ?, 'AR', ?, ?, ?, 0, '王')"));
    qint64 rows = 0;
    for (int i = 0; i < size; ++i) {
        const QString number = QStringLiteral("N%1").arg(i, 8, 10, QLatin1Char('0'));
        const QString link = QStringLiteral("AR50") + number;
        const QDate date(kYear, 1 + i % 12, 1 + i % 28);
        const Money face = Money::fromCents(100000 + (i % 97) * 100);
        const Money part = Money::fromCents(10000);
        const Money interest = Money::fromCents(500);
        const int kind = i % 3;
        const Money open = kind == 0 ? face : kind == 1 ? face - part : face + interest - part;
        note.exec({link, number, QStringLiteral("U%1").arg(i % 50, 3, 10, QLatin1Char('0')), face, open, date, date.addMonths(6),
                   date});
        if (kind == 2) sub.exec({link, QStringLiteral("9B"), QStringLiteral("X%1").arg(i), date, Money(), interest});
        if (kind >= 1) sub.exec({link, QStringLiteral("9A"), QStringLiteral("J%1").arg(i), date, part, Money()});
        rows += kind == 0 ? 1 : kind;
    }
    t.commit();
    return rows;
}

Timing ours(const std::shared_ptr<Db>& conn, qint64 expected)
{
    const Session s = bench::benchSession(conn, Side::AR, QDate(kYear, 12, 31));
    const StatementCounts before = countsOf(*conn);
    Stopwatch watch;
    const NoteQueryAnswer a = BuildNoteQuery(s, NoteQueryCondition{});
    if (!a.ok) die(a.message);
    qint64 read = 0;
    for (RecordSet rs;;) {
        rs = a.statement.next(*conn, rs);
        read += rs.recordCount();
        if (rs.recordCount() < kNoteFeedWindow) break;
    }
    if (read != expected) die(QStringLiteral("%1 rows listed, %2 expected").arg(read).arg(expected));
    return {watch.wall(), watch.cpu(), countsOf(*conn) - before};
}

// The least the register needs: the notes with their processings and the
// names it shows, in its order, read whole.
Timing baseline(Db& db, qint64 expected)
{
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    const RecordSet rows = db.query(QStringLiteral(
        "SELECT n.Auto_ID, n.cVouchID, n.cDwCode, n.cBank, n.iAmount, n.iRAmount, n.iRate, n.dSignDate, n.dExpireDate, "
        "n.dReceiptDate, n.Zorvts, t.cTypeName, c.cCusName, d.cDepName, s.ID, s.cProcStyle, s.dDate, s.iAmount, s.iIntrest, "
        "s.iExpense, s.cOperator, pt.cTypeName FROM Ap_Note n LEFT JOIN Ap_Note_Sub s ON s.cLink = n.cLink "
        "LEFT JOIN Ap_VouchType t ON t.cTypeCode = n.cVouchType LEFT JOIN Ap_VouchType pt ON pt.cTypeCode = s.cProcStyle "
        "LEFT JOIN Customer c ON c.cCusCode = n.cDwCode LEFT JOIN Department d ON d.cDepCode = n.cDeptCode "
        "WHERE n.cFlag = 'AR' ORDER BY n.dReceiptDate, n.Auto_ID, s.ID"));
    if (rows.recordCount() != expected) die(QStringLiteral("baseline listed %1").arg(rows.recordCount()));
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("notelist"), 100000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    const qint64 rows = seed(db, args.size);
    db.exec(QStringLiteral("ANALYZE"));
    QTextStream out(stdout);
    Timing mine, plain;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            mine += ours(conn, rows);
            plain += baseline(db, rows);
        } else {
            plain += baseline(db, rows);
            mine += ours(conn, rows);
        }
    }
    out << "notes: " << args.size << ", register rows: " << rows << ", lists x " << kRounds
        << ", database: " << conn->displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours"), mine, kRounds, postgres, QStringLiteral("list"));
    bench::report(out, QStringLiteral("baseline"), plain, kRounds, postgres, QStringLiteral("list"));
    out << bench::summaryLine(QStringLiteral("notelist"), mine.wall, plain.wall) << "\n";
    return 0;
}
