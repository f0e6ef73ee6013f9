// Audits N receipts of one line by condition, as the filter's batch audit
// does (the list query of the condition, then the bills audited, all in
// one transaction), against the least work the same audit needs: the
// bills of the condition read, the two own ledger rows of each (line and
// settlement) by plain INSERTs prepared once, and one UPDATE of the heads,
// in one transaction. The two take turns batch by batch, everything each
// does timed; the statements each runs per bill are counted.
//
//   bench_closebatch [--size N] [--db URL]    (default 10000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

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
#include <QSqlQuery>
#include <QTextStream>
#include <utility>
#include <vector>

using namespace arap;
using bench::die;
using bench::Kept;
using bench::Stopwatch;
using bench::Timing;
using bench::TransactionStatements;
using bench::countsOf;

namespace {

constexpr int kYear = 2024;
const QString kCustomers[] = {QStringLiteral("CB01"), QStringLiteral("CB02"), QStringLiteral("CB03"), QStringLiteral("CB04")};
const QString kOurs = QStringLiteral("CBO");
const QString kBaseline = QStringLiteral("CBB");
// Bills per batch; ours and the baseline take turns batch by batch.
constexpr int kBlock = 500;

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

Session sessionOf(const std::shared_ptr<Db>& conn) { return bench::benchSession(conn, Side::AR, QDate(kYear, 12, 31)); }

// Bills first..first+count-1 audited by condition through the batch
// audit, in one transaction as the filter runs it.
Timing runOurs(const std::shared_ptr<Db>& conn, int first, int count)
{
    ListCondition c;
    c.setAttribute(QStringLiteral("type"), QStringLiteral("1")).setAttribute(QStringLiteral("bReport"), QStringLiteral("TRUE"));
    c.addRange(QStringLiteral("cDwCode"), QStringLiteral("CB01"), QStringLiteral("CB04"))
        .addRange(QStringLiteral("cVouchID"), numberOf(kOurs, first), numberOf(kOurs, first + count - 1))
        .addRange(QStringLiteral("dVouchDate"), QString(), QString())
        .addFlag(QStringLiteral("bChecked"), false)
        .addFlag(QStringLiteral("bNoChecked"), true)
        .addValue(QStringLiteral("cVouchType"), QStringLiteral("48"));
    const Session s = sessionOf(conn);
    const StatementCounts before = countsOf(*conn);
    Stopwatch watch;
    Transaction t(*conn);
    const BatchAnswer answer = BatchSign_CloseBill(s, c.toXml());
    if (!answer.ok) die(QStringLiteral("batch: %1").arg(answer.error));
    t.commit();
    const Timing timing{watch.wall(), watch.cpu(), countsOf(*conn) - before};
    if (answer.audited != count) die(QStringLiteral("expected %1 audited, the batch audited %2").arg(count).arg(answer.audited));
    return timing;
}

// The least the same audit needs, all of it timed: the bills of the range
// with their lines read, their two own ledger rows written by kept
// INSERTs and the heads marked by one UPDATE, in one transaction.
class Baseline {
public:
    explicit Baseline(Db& db)
        : m_tx(db),
          m_ids(db.connection(),
                QStringLiteral("SELECT b.iID, l.ID, b.cVouchID, b.dVouchDate, b.iAmount, b.cDigest, b.cDwCode "
                               "FROM Ap_CloseBill b JOIN Ap_CloseBills l ON l.iID = b.iID "
                               "WHERE b.cFlag = 'AR' AND b.cVouchType = '48' AND b.cVouchID >= ? AND b.cVouchID <= ? "
                               "AND b.cCheckMan IS NULL ORDER BY b.cVouchID")),
          m_line(db.connection(), kLedger.arg(QStringLiteral("iCAmount"))),
          m_settlement(db.connection(), kLedger.arg(QStringLiteral("iDAmount"))),
          m_heads(db.connection(),
                  QStringLiteral("UPDATE Ap_CloseBill SET cCheckMan = '基准', Zorvts = Zorvts + 1 "
                                 "WHERE cFlag = 'AR' AND cVouchType = '48' AND cVouchID >= ? AND cVouchID <= ? "
                                 "AND cCheckMan IS NULL"))
    {
    }

    Timing run(int first, int count)
    {
        const QString from = numberOf(kBaseline, first);
        const QString to = numberOf(kBaseline, first + count - 1);
        Stopwatch watch;
        m_tx.begin();
        QSqlQuery& q = m_ids.run({from, to});
        int bills = 0;
        while (q.next()) {
            const QString number = q.value(2).toString();
            const QDate date = QDate::fromString(q.value(3).toString().left(10), Qt::ISODate);
            const QVariant amount = q.value(4);
            const QString digest = q.value(5).toString();
            const QString partner = q.value(6).toString();
            const qlonglong lineId = q.value(1).toLongLong();
            m_rows.push_back({date.month(), number, date, date, date, digest, partner, amount, amount,
                              QStringLiteral("JZ48") + number, 0, QStringLiteral("1122"), lineId, lineId});
            m_rows.push_back({date.month(), number, date, date, date, digest, partner, amount, amount,
                              QStringLiteral("JZ48") + number, 6, QStringLiteral("1002"), 0, 0});
            ++bills;
        }
        q.finish();
        for (size_t r = 0; r < m_rows.size(); r += 2) {
            m_line.run(m_rows[r]);
            m_settlement.run(m_rows[r + 1]);
        }
        m_rows.clear();
        m_heads.run({from, to});
        m_tx.commit();
        if (bills != count) die(QStringLiteral("expected %1 baseline bills, found %2").arg(count).arg(bills));
        // BEGIN, the read, two rows per bill, the heads, COMMIT.
        return {watch.wall(), watch.cpu(), {4 + 2 * qint64(count), std::exchange(m_unreported, 0), 0}};
    }

private:
    static inline const QString kLedger = QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchSType, cVouchID, dVouchDate, cAccountPDate, dRegDate, "
        "cDigest, cDwCode, cExch_Name, iExchRate, %1, %1_f, cProcStyle, cCancelNo, bPrePay, iFlag, cCode, iClosesID, "
        "iCoClosesID) VALUES ('AR', ?, '48', '', ?, ?, ?, ?, ?, ?, '人民币', 1, ?, ?, '48', ?, 0, ?, ?, ?, ?)");
    qint64 m_unreported = 4;  // the statements are prepared once, before the first run
    TransactionStatements m_tx;
    Kept m_ids, m_line, m_settlement, m_heads;
    std::vector<QVariantList> m_rows;
};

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

    const qint64 rowsBefore = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong();
    Baseline plain(db);
    Timing ours, baseline;
    bench::takeTurns(
        args.size, kBlock, [&](int first, int n) { return runOurs(conn, first, n); },
        [&](int first, int n) { return plain.run(first, n); }, ours, baseline);
    const qint64 posted = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong() - rowsBefore;
    if (posted != qint64(args.size) * 4)
        die(QStringLiteral("expected %1 ledger rows, found %2").arg(args.size * 4).arg(posted));
    cleanUp(db);
    const bool postgres = !db.isSqlite();
    out << "receipts: " << args.size << " of one line, in batches of " << qMin(kBlock, args.size)
        << ", database: " << conn->displayUrl() << "\n";
    bench::report(out, QStringLiteral("ours"), ours, args.size, postgres, QStringLiteral("bill"));
    bench::report(out, QStringLiteral("baseline"), baseline, args.size, postgres, QStringLiteral("bill"));
    out << bench::summaryLine(QStringLiteral("closebatch"), ours.wall, baseline.wall) << "\n";
    return 0;
}
