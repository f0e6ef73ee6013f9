// Imports a received exchange file of N receipts, one line each, through
// the import the remote list window runs (settings, master data, every
// check, the marks in the file, one write at the end), against the least
// work the same rows need: the file's heads and lines copied by kept
// statements into temporary tables of the account connection and moved
// into the account set by a hand-written INSERT ... SELECT, in one
// transaction, with no check and no mark.
//
//   bench_remoteimport [--size N] [--db URL]    (default 100000, a SQLite file)
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"
#include "remote/ExchangeFile.h"
#include "remote/RemoteTransfer.h"
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchTiming.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace arap;
using bench::Stopwatch;

namespace {

// The periods, the bill dates and both session dates are built from this one year, so each bill
// falls into a period that seedReceiver creates.
constexpr int kYear = 2025;
// Bills share these partners in rotation. The codes have two digits, so up to 100 partners keep
// the same code length.
constexpr int kPartners = 50;

// Exits with status 1, so a run that fails a check prints no summary line.
[[noreturn]] void die(const QString& why)
{
    std::fprintf(stderr, "bench_remoteimport: %s\n", qPrintable(why));
    std::exit(1);
}

// Wraps with the remainder: bill 73 names RC23 and bill 50 names RC00. Called with 0 to kPartners
// - 1 it gives each code once, which is how the customer tables are filled.
QString partnerOf(int i) { return QStringLiteral("RC%1").arg(i % kPartners, 2, 10, QLatin1Char('0')); }
// Bill 73 becomes RI00000073. The prefix RI is the mark by which cleanUp and received find the
// bench's own bills, so it must change in all three places together.
QString numberOf(int i) { return QStringLiteral("RI%1").arg(i, 8, 10, QLatin1Char('0')); }
// Bill 73 gives (100 + 73) * 100 + 73 = 17373 cents, or 173.73. The amount is never zero and stays
// below 1000.00.
Money amountOf(int i) { return Money::fromCents((100 + i % 900) * 100 + i % 100); }

// Opens no transaction itself: seedReceiver calls it inside its own, main calls it without one for
// the sender.
void setSite(Db& db, const QString& site)
{
    // Deleting first leaves exactly one RemoteID row for the side, whether or not the account set
    // had one.
    db.exec(QStringLiteral("DELETE FROM AccInformation WHERE cSysID = 'AR' AND cName = 'RemoteID'"));
    db.exec(QStringLiteral("INSERT INTO AccInformation (cSysID, cName, cCaption, cValue) VALUES ('AR', 'RemoteID', '远程号', ?)"), {site});
}

// The receiving account set: its periods, the partners the bills name.
void seedReceiver(Db& db)
{
    Transaction t(db);
    // The receiver's number must differ from the sender's "01", as the file is to come from
    // another site.
    setSite(db, QStringLiteral("02"));
    // A period ends one day before the next month begins: 2025-02-01 plus a month less a day is
    // 2025-02-28. Periods already present stay as they are, so a used database can be seeded
    // again.
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    // The codes and names equal those in the file, but the iid values do not: 800000 upwards here,
    // 1 to 50 there.
    for (int p = 0; p < kPartners; ++p)
        db.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, iid) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {partnerOf(p), QStringLiteral("客户") + partnerOf(p), 800000 + p});
    t.commit();
}

// The received file: N receipts of site "01" with their lines and partners.
void fillFile(const Session& sender, Db& file, int size)
{
    // One transaction covers the whole file; committing each of the many inserts separately would
    // make SQLite sync to disk every time.
    Transaction t(file);
    // The tables must exist before the statements below can be prepared against them.
    CreateExchangeTables(sender, file);
    for (int p = 0; p < kPartners; ++p)
        file.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, iid) VALUES (?, ?, ?)"),
                  {partnerOf(p), QStringLiteral("客户") + partnerOf(p), p + 1});
    // The exchange rate is fixed at 1, so iAmount and iAmount_f are bound to the same value.
    Statement head = file.prepare(QStringLiteral("INSERT INTO Ap_CloseBill (cVouchType, cVouchID, dVouchDate, iPeriod, cDwCode, cDwName, "
                                                 "cFlag, iid, cexch_name, iExchRate, iAmount, iAmount_f, cOperator, cDigest) "
                                                 "VALUES ('48', ?, ?, ?, ?, ?, 'AR', ?, '人民币', 1, ?, ?, '王芳', ?)"));
    Statement line = file.prepare(QStringLiteral("INSERT INTO Ap_CloseBills (iID, ID, iType, bPrePay, cCusVen, iAmt_f, iAmt) "
                                                 "VALUES (?, ?, 0, 0, ?, ?, ?)"));
    for (int i = 1; i <= size; ++i) {
        // The day stays within 1 to 28, so it exists in February too. Bill 73 gets month 1 + 1 and
        // day 1 + 17: 2025-02-18, period 2.
        const QDate date(kYear, 1 + i % 12, 1 + i % 28);
        head.exec({numberOf(i), date.toString(Qt::ISODate), date.month(), partnerOf(i), QStringLiteral("客户") + partnerOf(i), i, amountOf(i), amountOf(i),
                   QStringLiteral("货款 %1").arg(i)});
        // The line carries the bill's i as iID, which ties it to its head, and the head's full
        // amount, so the two agree.
        line.exec({i, i, partnerOf(i), amountOf(i), amountOf(i)});
    }
    t.commit();
}

// Removes the received bills, so each side writes into the same tables.
void cleanUp(Db& db)
{
    Transaction t(db);
    // The lines go first because they are found through their heads; with the heads deleted,
    // nothing would lead to them any more.
    db.exec(QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID IN (SELECT iID FROM Ap_CloseBill WHERE cFlag = 'AR' AND cVouchID LIKE 'RI%')"));
    db.exec(QStringLiteral("DELETE FROM Ap_CloseBill WHERE cFlag = 'AR' AND cVouchID LIKE 'RI%'"));
    db.exec(QStringLiteral("DELETE FROM arap_RemoteReceived WHERE cVouchID LIKE 'RI%'"));
    t.commit();
}

// Shared by the temporary table, its INSERT and both SELECTs, which keeps the values in step. The
// bill INSERT in baseline has one placeholder for fileId plus one for each of these 11 columns, so
// a new column needs a new placeholder.
const char* const kHeadColumns = "cVouchType, cVouchID, dVouchDate, iPeriod, cDwCode, cexch_name, iExchRate, iAmount, iAmount_f, "
                                  "cOperator, cDigest";
// The final INSERT ... SELECT in baseline spells these out again with the prefix l, in this same
// order.
const char* const kLineColumns = "iType, bPrePay, cCusVen, iAmt_f, iAmt";

// The file's rows into temporary tables, then INSERT ... SELECT.
double baseline(Db& db, Db& file, double* cpu)
{
    const bool sqlite = db.isSqlite();
    // The schema prefix makes sure that the temporary table is meant, not one of the same name in
    // the account set.
    const QString temp = sqlite ? QStringLiteral("temp.") : QStringLiteral("pg_temp.");
    // Tables left on this connection are dropped before the clock starts.
    for (const char* t : {"bench_bill", "bench_line"}) db.exec(QStringLiteral("DROP TABLE IF EXISTS %1%2").arg(temp, QLatin1String(t)));
    Stopwatch watch;
    {
        Transaction t(db);
        // The condition 1 = 0 selects no row, so only the column names and types are taken over.
        db.exec(QStringLiteral("CREATE TEMP TABLE bench_bill AS SELECT iID AS fileId, %1 FROM Ap_CloseBill WHERE 1 = 0")
                    .arg(QLatin1String(kHeadColumns)));
        db.exec(QStringLiteral("CREATE TEMP TABLE bench_line AS SELECT iID AS fileId, %1 FROM Ap_CloseBills WHERE 1 = 0")
                    .arg(QLatin1String(kLineColumns)));
        Statement bill = db.prepare(QStringLiteral("INSERT INTO %1bench_bill (fileId, %2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                        .arg(temp, QLatin1String(kHeadColumns)));
        Statement line = db.prepare(
            QStringLiteral("INSERT INTO %1bench_line (fileId, %2) VALUES (?, ?, ?, ?, ?, ?)").arg(temp, QLatin1String(kLineColumns)));
        // The file's iid comes first and becomes fileId; the other fields follow in the order of
        // the placeholders.
        for (RecordSet rs = file.query(QStringLiteral("SELECT iid, %1 FROM Ap_CloseBill").arg(QLatin1String(kHeadColumns))); !rs.eof();
             rs.moveNext()) {
            SqlParams p;
            for (int i = 0; i < rs.fieldCount(); ++i) p.push_back(SqlValue(rs.field(i).value()));
            bill.exec(p);
        }
        for (RecordSet rs = file.query(QStringLiteral("SELECT iID, %1 FROM Ap_CloseBills").arg(QLatin1String(kLineColumns))); !rs.eof();
             rs.moveNext()) {
            SqlParams p;
            for (int i = 0; i < rs.fieldCount(); ++i) p.push_back(SqlValue(rs.field(i).value()));
            line.exec(p);
        }
        t.commit();
    }
    {
        // The first transaction filled temporary tables only; this one writes the account set, so
        // heads and lines arrive together.
        Transaction t(db);
        // iID is not in the column list, so the account set assigns its own, in file order. The
        // file's ids do not carry over.
        db.exec(QStringLiteral("INSERT INTO Ap_CloseBill (cFlag, bReceived, cSrcFlag, iRAmount, iRAmount_f, %1) "
                               "SELECT 'AR', 1, 'A', iAmount, iAmount_f, %1 FROM %2bench_bill ORDER BY fileId")
                    .arg(QLatin1String(kHeadColumns), temp));
        // Each line goes from fileId to the bill's type and number in the file, and by these to
        // the stored bill, whose new iID it takes. This needs a number to name one bill only,
        // hence cleanUp before the run.
        db.exec(QStringLiteral("INSERT INTO Ap_CloseBills (iID, iRAmt, iRAmt_f, %1) SELECT b.iID, l.iAmt, l.iAmt_f, l.iType, l.bPrePay, "
                               "l.cCusVen, l.iAmt_f, l.iAmt FROM %2bench_line l JOIN %2bench_bill f ON f.fileId = l.fileId "
                               "JOIN Ap_CloseBill b ON b.cFlag = 'AR' AND b.cVouchType = f.cVouchType AND b.cVouchID = f.cVouchID "
                               "AND b.iPayForOther = 0")
                    .arg(QLatin1String(kLineColumns), temp));
        t.commit();
    }
    // The clock is read before the tables are dropped, so that tidying up is not charged to the
    // baseline.
    const double wall = watch.wall();
    *cpu = watch.cpu();
    for (const char* t : {"bench_bill", "bench_line"}) db.exec(QStringLiteral("DROP TABLE %1%2").arg(temp, QLatin1String(t)));
    return wall;
}

// Counts joined lines, which equals the bills because each has one line. A bill without its line,
// or not marked as received, is missing from the count.
qint64 received(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_CloseBill b JOIN Ap_CloseBills l ON l.iID = b.iID "
                                    "WHERE b.cFlag = 'AR' AND b.cVouchID LIKE 'RI%' AND b.bReceived = 1"))
        .toLongLong();
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared before the connections and so destroyed after them: the sender's database and the
    // exchange file lie in this directory.
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("bench_remoteimport"), 100000, dir);
    const int size = args.size;

    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seedReceiver(db);
    // Removes bills a broken-off run may have left, which would upset the counts and the
    // baseline's join.
    cleanUp(db);

    // The sending site's account set: the same settings, site "01".
    std::shared_ptr<Db> senderDb = Db::open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("sender.db")));
    migrate(*senderDb, SchemaKind::Account);
    setSite(*senderDb, QStringLiteral("01"));
    Session sender = bench::benchSession(senderDb, Side::AR, QDate(kYear, 12, 31));
    sender.localCurrency = QStringLiteral("人民币");
    const QString path = dir.filePath(QStringLiteral("received.db"));
    {
        // The inner scope closes this connection before the file is opened again for the import.
        std::unique_ptr<Db> file = Db::open(QStringLiteral("sqlite:") + path);
        fillFile(sender, *file, size);
    }

    Session s = bench::benchSession(conn, Side::AR, QDate(kYear, 12, 31));
    s.localCurrency = QStringLiteral("人民币");
    QList<SendRow> rows;
    rows.reserve(size);
    for (int i = 1; i <= size; ++i) rows.push_back({true, QStringLiteral("收款单"), numberOf(i)});

    // Both sides use this connection. The baseline only reads the file, so it can go first and the
    // import still finds no bill marked.
    std::unique_ptr<Db> file = OpenExchangeFile(s, path);
    double baseCpu = 0;
    const double base = baseline(db, *file, &baseCpu);
    // The count has to come before cleanUp, which deletes the very rows it looks for.
    if (received(db) != size) die(QStringLiteral("the baseline wrote %1 bills of %2").arg(received(db)).arg(size));
    cleanUp(db);

    // From the last bill checked to the end: about as long as the write at
    // the end, the only time another session's save waits for the import.
    ImportFeedback feedback;
    Stopwatch watch;
    double checked = 0;
    double ended = 0;
    // Only the call for the last bill is kept. The lambdas hold references to the clock and both
    // times, which outlive the import.
    feedback.progress = [&](int n) {
        if (n == size) checked = watch.wall();
    };
    feedback.end = [&] { ended = watch.wall(); };
    const ImportOutcome out = ImportBills(s, *file, rows, feedback);
    const double ours = watch.wall();
    const double oursCpu = watch.cpu();
    if (!out.ok) die(out.message);
    if (received(db) != size) die(QStringLiteral("the import wrote %1 bills of %2").arg(received(db)).arg(size));
    // The marks are in the file, not in the account set, so the count above cannot show whether
    // they were written.
    const qint64 marked = file->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_CloseBill WHERE iImported = 1")).toLongLong();
    if (marked != size) die(QStringLiteral("the file marks %1 bills imported of %2").arg(marked).arg(size));
    cleanUp(db);

    QTextStream print(stdout);
    // On PostgreSQL the server works in processes of its own, whose CPU time is not in these
    // figures.
    print << "bills: " << size << ", database: " << conn->displayUrl() << QStringLiteral(", CPU of this process: ours %1 s, baseline %2 s")
                                                                           .arg(oursCpu, 0, 'f', 3)
                                                                           .arg(baseCpu, 0, 'f', 3)
          << QStringLiteral(", the write at the end %1 s\n").arg(ended - checked, 0, 'f', 3);
    print << bench::summaryLine(QStringLiteral("remoteimport"), ours, base) << "\n";
    return 0;
}
