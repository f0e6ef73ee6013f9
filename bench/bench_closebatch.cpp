// Audits N receipts of one line by condition, as the filter's batch audit
// does (the list query of the condition, then each bill through the
// receipt service in a savepoint, all in one transaction), against the
// least work the same audit needs: the two own ledger rows of each bill
// (line and settlement) by plain INSERTs prepared once, and one UPDATE of
// the heads, in one transaction.
//
//   bench_closebatch [--size N] [--db URL]    (default 10000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"

#include "platform/db/AccountCalendar.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/ProgramStart.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Kept;
using bench::TransactionStatements;

namespace {

constexpr int kYear = 2024;
const QString kCustomers[] = {QStringLiteral("CB01"), QStringLiteral("CB02"), QStringLiteral("CB03"), QStringLiteral("CB04")};
const QString kOurs = QStringLiteral("CBO");
const QString kBaseline = QStringLiteral("CBB");

QDate dateOf(int i) { return QDate(kYear, 1 + i % 12, 1 + i % 28); }
Money amountOf(int i) { return Money::fromCents(10000 + (i % 977) * 13); }
QString numberOf(const QString& prefix, int i) { return prefix + QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }

void seed(Db& db)
{
    Transaction t(db);
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    int iid = 940000;
    for (const QString& c : kCustomers)
        db.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES (?, ?, ?, ?) "
                               "ON CONFLICT DO NOTHING"),
                {c, QStringLiteral("客户") + c, c, ++iid});
    t.commit();
}

// N unaudited receipts numbered from the prefix, one line each.
void seedBills(Db& db, const QString& prefix, int size)
{
    Transaction t(db);
    for (int i = 0; i < size; ++i) {
        const Money amount = amountOf(i);
        const qint64 id =
            db.scalar(QStringLiteral("INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, iPeriod, cDwCode, "
                                     "cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, iRAmount_f, cCode, cDigest, "
                                     "cOperator) VALUES ('AR', '48', ?, ?, ?, ?, '人民币', 1, ?, ?, ?, ?, '1002', ?, '基准') "
                                     "RETURNING iID"),
                      {numberOf(prefix, i), dateOf(i), dateOf(i).month(), kCustomers[i % 4], amount, amount, amount, amount,
                       QStringLiteral("收款 %1").arg(i)})
                .toLongLong();
        db.exec(QStringLiteral("INSERT INTO Ap_CloseBills (iID, iType, cCusVen, iAmt, iAmt_f, iRAmt, iRAmt_f, cKm) "
                               "VALUES (?, 0, ?, ?, ?, ?, ?, '1122')"),
                {id, kCustomers[i % 4], amount, amount, amount, amount});
    }
    t.commit();
}

void cleanUp(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cFlag = 'AR' AND cDwCode IN ('CB01', 'CB02', 'CB03', 'CB04')"));
    db.exec(QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID IN (SELECT iID FROM Ap_CloseBill "
                           "WHERE cDwCode IN ('CB01', 'CB02', 'CB03', 'CB04'))"));
    db.exec(QStringLiteral("DELETE FROM Ap_CloseBill WHERE cDwCode IN ('CB01', 'CB02', 'CB03', 'CB04')"));
    t.commit();
}

Session sessionOf(const std::shared_ptr<Db>& conn)
{
    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.operatorId = QStringLiteral("bench");
    s.operatorName = QStringLiteral("基准");
    s.loginDate = QDate(kYear, 12, 31);
    s.calendar = AccountCalendar::load(*conn, kYear);
    return s;
}

double runOurs(const std::shared_ptr<Db>& conn, int size)
{
    ListCondition c;
    c.setAttribute(QStringLiteral("type"), QStringLiteral("1")).setAttribute(QStringLiteral("bReport"), QStringLiteral("TRUE"));
    c.addRange(QStringLiteral("cDwCode"), QStringLiteral("CB01"), QStringLiteral("CB04"))
        .addRange(QStringLiteral("cVouchID"), numberOf(kOurs, 0), numberOf(kOurs, size))
        .addRange(QStringLiteral("dVouchDate"), QString(), QString())
        .addFlag(QStringLiteral("bChecked"), false)
        .addFlag(QStringLiteral("bNoChecked"), true)
        .addValue(QStringLiteral("cVouchType"), QStringLiteral("48"));
    const Session s = sessionOf(conn);
    QElapsedTimer watch;
    watch.start();
    Transaction t(*conn);
    const BatchAnswer answer = BatchSign_CloseBill(s, c.toXml());
    if (!answer.ok) die(QStringLiteral("batch: %1").arg(answer.error));
    t.commit();
    const double seconds = watch.nsecsElapsed() / 1e9;
    if (answer.audited != size) die(QStringLiteral("expected %1 audited, the batch audited %2").arg(size).arg(answer.audited));
    return seconds;
}

double runBaseline(Db& db, int size)
{
    QSqlDatabase& conn = db.connection();
    TransactionStatements tx(db);
    const QString columns = QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchSType, cVouchID, dVouchDate, cAccountPDate, dRegDate, "
        "cDigest, cDwCode, cExch_Name, iExchRate, %1, %1_f, cProcStyle, cCancelNo, bPrePay, iFlag, cCode, iClosesID, "
        "iCoClosesID) VALUES ('AR', ?, '48', '', ?, ?, ?, ?, ?, ?, '人民币', 1, ?, ?, '48', ?, 0, ?, ?, ?, ?)");
    Kept line(conn, columns.arg(QStringLiteral("iCAmount")));
    Kept settlement(conn, columns.arg(QStringLiteral("iDAmount")));
    const RecordSet ids =
        db.query(QStringLiteral("SELECT b.iID, l.ID FROM Ap_CloseBill b JOIN Ap_CloseBills l ON l.iID = b.iID "
                                "WHERE b.cVouchID >= ? AND b.cVouchID <= ? ORDER BY b.cVouchID"),
                 {numberOf(kBaseline, 0), numberOf(kBaseline, size)});
    if (ids.recordCount() != size) die(QStringLiteral("expected %1 baseline bills, found %2").arg(size).arg(ids.recordCount()));
    QElapsedTimer watch;
    watch.start();
    tx.begin();
    for (int i = 0; i < size; ++i) {
        const QString number = numberOf(kBaseline, i);
        const QDate date = dateOf(i);
        const QVariant amount = amountOf(i).toVariant();
        const QString digest = QStringLiteral("收款 %1").arg(i);
        const qlonglong lineId = ids.at(i, 1).toInt64();
        line.run({date.month(), number, date, date, date, digest, kCustomers[i % 4], amount, amount,
                  QStringLiteral("JZ48") + number, 0, QStringLiteral("1122"), lineId, lineId});
        settlement.run({date.month(), number, date, date, date, digest, kCustomers[i % 4], amount, amount,
                        QStringLiteral("JZ48") + number, 6, QStringLiteral("1002"), 0, 0});
    }
    Kept heads(conn, QStringLiteral("UPDATE Ap_CloseBill SET cCheckMan = '基准', Zorvts = Zorvts + 1 "
                                    "WHERE cFlag = 'AR' AND cVouchID >= ? AND cVouchID <= ? AND cCheckMan IS NULL"));
    heads.run({numberOf(kBaseline, 0), numberOf(kBaseline, size)});
    tx.commit();
    return watch.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("closebatch"), 10000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    cleanUp(db);
    seed(db);
    seedBills(db, kBaseline, args.size);
    seedBills(db, kOurs, args.size);
    QTextStream out(stdout);

    const double baseline = runBaseline(db, args.size);
    const qint64 rowsBefore = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong();
    const double ours = runOurs(conn, args.size);
    const qint64 posted = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong() - rowsBefore;
    if (posted != qint64(args.size) * 2)
        die(QStringLiteral("expected %1 ledger rows, found %2").arg(args.size * 2).arg(posted));
    cleanUp(db);
    out << "receipts: " << args.size << " of one line, database: " << conn->displayUrl() << "\n";
    out << bench::summaryLine(QStringLiteral("closebatch"), ours, baseline) << "\n";
    return 0;
}
