// Saves and audits N sales invoices of three lines through the sales
// invoice service, each in its own transaction as the card commits, against
// the least work the same rows need: the number drawn from the counter, the
// head (audited), its three lines and their three own ledger rows written by
// plain INSERTs prepared once, one transaction per invoice. The two take
// turns in blocks; the statements each runs per invoice are counted.
//
//   bench_salebill [--size N] [--db URL]    (default 10000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/AccountCalendar.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/sale/SaleBillBO.h"
#include "platform/suite/ProgramStart.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <optional>
#include <utility>

using namespace arap;
using bench::die;
using bench::Kept;
using bench::Stopwatch;
using bench::Timing;
using bench::TransactionStatements;
using bench::countsOf;

namespace {

constexpr int kYear = 2024;
constexpr int kLines = 3;
// Invoices per turn when ours and the baseline take turns.
constexpr int kBlock = 500;
const QString kCustomers[] = {QStringLiteral("SB01"), QStringLiteral("SB02"), QStringLiteral("SB03"), QStringLiteral("SB04")};
const QString kInventories[] = {QStringLiteral("SBI1"), QStringLiteral("SBI2"), QStringLiteral("SBI3")};

void seed(Db& db)
{
    Transaction t(db);
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    db.exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName, bDepEnd) VALUES ('SB', '销售部', 1) ON CONFLICT DO NOTHING"));
    int iid = 910000;
    for (const QString& c : kCustomers)
        db.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, cCusDepart, iid) "
                               "VALUES (?, ?, ?, 'SB', ?) ON CONFLICT DO NOTHING"),
                {c, QStringLiteral("客户") + c, c, ++iid});
    for (const QString& inv : kInventories)
        db.exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bsale) VALUES (?, ?, 1) ON CONFLICT DO NOTHING"),
                {inv, QStringLiteral("存货") + inv});
    t.commit();
}

// Leaves a database used before as it was.
void cleanUp(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cFlag = 'AR' AND cDwCode IN ('SB01', 'SB02', 'SB03', 'SB04')"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouchs WHERE SBVID IN (SELECT SBVID FROM SaleBillVouch "
                           "WHERE cCusCode IN ('SB01', 'SB02', 'SB03', 'SB04'))"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouch WHERE cCusCode IN ('SB01', 'SB02', 'SB03', 'SB04')"));
    t.commit();
}

QDate dateOf(int i) { return QDate(kYear, 1 + i % 12, 1 + i % 28); }

// Line k of invoice i as the field checks leave it: quantity × price,
// 13 % tax on top, local amounts equal.
struct LineAmounts {
    double qty;
    double price;
    Money money, tax, sum;
};
LineAmounts lineOf(int i, int k)
{
    LineAmounts l;
    l.qty = 1 + (i + k) % 5;
    l.price = 10 + (i * 3 + k) % 7;
    l.money = Money::fromWhole(qint64(l.qty * l.price));
    l.tax = l.money.multipliedBy(0.13);
    l.sum = l.money + l.tax;
    return l;
}

void card(int i, QDomDocument& head, QDomDocument& body)
{
    RowValues h;
    h.set(QStringLiteral("dDate"), dateText(dateOf(i)));
    h.set(QStringLiteral("cCusCode"), kCustomers[i % 4]);
    h.set(QStringLiteral("cDepCode"), QStringLiteral("SB"));
    h.set(QStringLiteral("cexch_name"), QStringLiteral("人民币"));
    h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    h.set(QStringLiteral("iTaxRate"), QStringLiteral("13"));
    h.set(QStringLiteral("cBusType"), salebill::kOrdinarySale);
    h.set(QStringLiteral("cMemo"), QStringLiteral("货款 %1").arg(i));
    QList<RowValues> lines;
    for (int k = 0; k < kLines; ++k) {
        const LineAmounts a = lineOf(i, k);
        RowValues l;
        l.set(QStringLiteral("cInvCode"), kInventories[k]);
        l.set(QStringLiteral("iQuantity"), QString::number(a.qty));
        l.set(QStringLiteral("iUnitPrice"), QString::number(a.price));
        l.set(QStringLiteral("iTaxUnitPrice"), QString::number(a.price * 1.13, 'g', 15));
        l.set(QStringLiteral("iTaxRate"), QStringLiteral("13"));
        l.set(QStringLiteral("iMoney"), a.money.toString(2));
        l.set(QStringLiteral("iTax"), a.tax.toString(2));
        l.set(QStringLiteral("iSum"), a.sum.toString(2));
        lines << l;
    }
    head = makeRowset(salebill::headFields(), {h});
    body = makeRowset(salebill::bodyFields(), lines);
}

Session sessionOf(const std::shared_ptr<Db>& conn)
{
    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.operatorName = QStringLiteral("基准");
    s.loginDate = QDate(kYear, 12, 31);
    s.calendar = AccountCalendar::load(*conn, kYear);
    return s;
}

// Saves and audits invoices through one service, as one card does, each
// in its own transaction.
class Ours {
public:
    explicit Ours(const std::shared_ptr<Db>& conn) : m_conn(conn)
    {
        if (!m_bo.init(0, sessionOf(conn))) die(QStringLiteral("no such kind"));
    }

    // Invoices first..first+count-1.
    Timing run(int first, int count)
    {
        Db& db = *m_conn;
        const StatementCounts before = countsOf(db);
        Stopwatch watch;
        for (int i = first; i < first + count; ++i) {
            QDomDocument head, body;
            card(i, head, body);
            Transaction t(db);
            QString link;
            const QString refusal = m_bo.save(head, body, false, link);
            if (!refusal.isEmpty()) die(QStringLiteral("save %1: %2").arg(i).arg(refusal));
            const RowValues saved = rowsetValues(head).value(0);
            QDomDocument condition;
            QDomElement e = condition.createElement(QStringLiteral("condition"));
            e.setAttribute(QStringLiteral("type"), 0);
            e.setAttribute(QStringLiteral("SBVID"), link);
            e.setAttribute(QStringLiteral("Zorvts"), saved.value(QStringLiteral("Zorvts")));
            e.setAttribute(QStringLiteral("cVouchType"), QStringLiteral("26"));
            e.setAttribute(QStringLiteral("cVouchID"), saved.value(QStringLiteral("cSBVCode")));
            e.setAttribute(QStringLiteral("cCancelNo"), 0);
            condition.appendChild(e);
            QString text;
            if (!m_bo.audit(condition.toString(-1), text)) die(QStringLiteral("audit %1: %2").arg(i).arg(text));
            t.commit();
        }
        return {watch.wall(), watch.cpu(), countsOf(db) - before};
    }

private:
    std::shared_ptr<Db> m_conn;
    SaleBillBO m_bo;
};

// The same rows by statements prepared once, one transaction per invoice.
class Baseline {
public:
    explicit Baseline(Db& db)
        : m_tx(db),
          m_number(db.counterConnection().connection(),
                   QStringLiteral("INSERT INTO Ap_CancelNo (cType, cFlag, cID, iCancelNo) VALUES ('SB', 'AR', '', 1) "
                                  "ON CONFLICT (cType, cFlag, cID) DO UPDATE SET iCancelNo = Ap_CancelNo.iCancelNo + 1 "
                                  "RETURNING iCancelNo")),
          m_head(db.connection(),
                 QStringLiteral("INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate, cCusCode, cDepCode, cBusType, "
                                "cAccountPDate, cexch_name, iExchRate, iTaxRate, cMemo, cMaker, cChecker, cVerifier, "
                                "bReturnFlag, bpayment, bFirst, bIAFirst, Zorvts) "
                                "VALUES (?, '27', ?, ?, 'SB', '普通销售', ?, '人民币', 1, 13, ?, '基准', '基准', '基准', "
                                "0, 0, 0, 0, 1) RETURNING SBVID")),
          m_line(db.connection(),
                 QStringLiteral("INSERT INTO SaleBillVouchs (SBVID, cInvCode, iQuantity, iUnitPrice, iTaxUnitPrice, "
                                "iNatUnitPrice, iMoney, iTax, iSum, iNatMoney, iNatTax, iNatSum, iTaxRate) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 13) RETURNING AutoID")),
          m_ledger(db.connection(),
                   QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchSType, cVouchID, dVouchDate, "
                                  "cAccountPDate, dRegDate, dPZDate, cDigest, cDwCode, cDeptCode, cInvCode, iBVid, iPrice, "
                                  "cExch_Name, iExchRate, iDAmount, iDAmount_f, iDAmount_s, cProcStyle, cCancelNo, "
                                  "bPrePay, iFlag, cCoVouchType, cCoVouchID, cSign, iClosesID, iCoClosesID) "
                                  "VALUES ('AR', ?, '27', '', ?, ?, ?, ?, ?, ?, ?, 'SB', ?, ?, ?, '人民币', 1, ?, ?, ?, "
                                  "'27', ?, 0, 0, '27', ?, 'Z', 0, 0)"))
    {
    }

    // Invoices first..first+count-1.
    Timing run(int first, int count)
    {
        Stopwatch watch;
        for (int i = first; i < first + count; ++i) {
            const QString serial = m_number.scalar({}).toString().rightJustified(8, QLatin1Char('0'));
            const QString date = dateText(dateOf(i));
            const QString memo = QStringLiteral("货款 %1").arg(i);
            m_tx.begin();
            const qlonglong id = m_head.scalar({serial, date, kCustomers[i % 4], date, memo}).toLongLong();
            for (int k = 0; k < kLines; ++k) {
                const LineAmounts a = lineOf(i, k);
                const QVariant money = a.money.toVariant();
                const QVariant tax = a.tax.toVariant();
                const QVariant sum = a.sum.toVariant();
                const qlonglong autoId =
                    m_line.scalar({id, kInventories[k], a.qty, a.price, a.price * 1.13, a.price, money, tax, sum, money, tax, sum})
                        .toLongLong();
                m_ledger.run({dateOf(i).month(), serial, date, date, date, date, memo, kCustomers[i % 4], kInventories[k],
                              autoId, a.price * 1.13, sum, sum, a.qty, QStringLiteral("JZ27") + serial, serial});
            }
            m_tx.commit();
        }
        // Per invoice: the number, BEGIN, the head, three lines, three ledger rows, COMMIT.
        return {watch.wall(), watch.cpu(), {qint64(count) * (4 + 2 * kLines), std::exchange(m_unreported, 0), 0}};
    }

private:
    qint64 m_unreported = 4;  // the statements are prepared once, before the first run
    TransactionStatements m_tx;
    Kept m_number, m_head, m_line, m_ledger;
};

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("salebill"), 10000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db);
    QTextStream out(stdout);

    const qint64 rowsBefore = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong();
    Ours service(conn);
    Baseline plain(db);
    Timing ours, baseline;
    bench::takeTurns(
        args.size, kBlock, [&](int first, int n) { return service.run(first, n); },
        [&](int first, int n) { return plain.run(first, n); }, ours, baseline);
    const qint64 posted = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong() - rowsBefore;
    if (posted != 2 * qint64(args.size) * kLines)
        die(QStringLiteral("expected %1 ledger rows, found %2").arg(2 * args.size * kLines).arg(posted));
    cleanUp(db);
    const bool postgres = !db.isSqlite();
    out << "invoices: " << args.size << " of " << kLines << " lines, database: " << conn->displayUrl() << "\n";
    bench::report(out, QStringLiteral("ours"), ours, args.size, postgres, QStringLiteral("invoice"));
    bench::report(out, QStringLiteral("baseline"), baseline, args.size, postgres, QStringLiteral("invoice"));
    out << bench::summaryLine(QStringLiteral("salebill"), ours.wall, baseline.wall) << "\n";
    return 0;
}
