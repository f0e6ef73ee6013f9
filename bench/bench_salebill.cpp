// Saves and audits N sales invoices of three lines through the sales
// invoice service, each in its own transaction as the card commits, against
// the least work the same rows need: the number drawn from the counter, the
// head (audited), its three lines and their three own ledger rows written by
// plain INSERTs prepared once, one transaction per invoice.
//
//   bench_salebill [--size N] [--db URL]    (default 10000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"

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

using namespace arap;
using bench::die;
using bench::Kept;
using bench::TransactionStatements;

namespace {

constexpr int kYear = 2024;
constexpr int kLines = 3;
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

double runOurs(const std::shared_ptr<Db>& conn, int size)
{
    Db& db = *conn;
    SaleBillBO bo;
    if (!bo.init(0, sessionOf(conn))) die(QStringLiteral("no such kind"));
    QElapsedTimer watch;
    watch.start();
    for (int i = 0; i < size; ++i) {
        QDomDocument head, body;
        card(i, head, body);
        Transaction t(db);
        QString link;
        const QString refusal = bo.save(head, body, false, link);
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
        if (!bo.audit(condition.toString(-1), text)) die(QStringLiteral("audit %1: %2").arg(i).arg(text));
        t.commit();
    }
    return watch.nsecsElapsed() / 1e9;
}

double runBaseline(Db& db, int size)
{
    QSqlDatabase& conn = db.connection();
    TransactionStatements tx(db);
    Kept number(db.counterConnection().connection(),
                QStringLiteral("INSERT INTO Ap_CancelNo (cType, cFlag, cID, iCancelNo) VALUES ('SB', 'AR', '', 1) "
                               "ON CONFLICT (cType, cFlag, cID) DO UPDATE SET iCancelNo = Ap_CancelNo.iCancelNo + 1 "
                               "RETURNING iCancelNo"));
    Kept head(conn, QStringLiteral("INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate, cCusCode, cDepCode, cBusType, "
                                   "cAccountPDate, cexch_name, iExchRate, iTaxRate, cMemo, cMaker, cChecker, cVerifier, "
                                   "bReturnFlag, bpayment, bFirst, bIAFirst, Zorvts) "
                                   "VALUES (?, '27', ?, ?, 'SB', '普通销售', ?, '人民币', 1, 13, ?, '基准', '基准', '基准', "
                                   "0, 0, 0, 0, 1) RETURNING SBVID"));
    Kept line(conn, QStringLiteral("INSERT INTO SaleBillVouchs (SBVID, cInvCode, iQuantity, iUnitPrice, iTaxUnitPrice, "
                                   "iNatUnitPrice, iMoney, iTax, iSum, iNatMoney, iNatTax, iNatSum, iTaxRate) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 13) RETURNING AutoID"));
    Kept ledger(conn, QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchSType, cVouchID, dVouchDate, "
                                     "cAccountPDate, dRegDate, dPZDate, cDigest, cDwCode, cDeptCode, cInvCode, iBVid, iPrice, "
                                     "cExch_Name, iExchRate, iDAmount, iDAmount_f, iDAmount_s, cProcStyle, cCancelNo, "
                                     "bPrePay, iFlag, cCoVouchType, cCoVouchID, cSign, iClosesID, iCoClosesID) "
                                     "VALUES ('AR', ?, '27', '', ?, ?, ?, ?, ?, ?, ?, 'SB', ?, ?, ?, '人民币', 1, ?, ?, ?, "
                                     "'27', ?, 0, 0, '27', ?, 'Z', 0, 0)"));
    QElapsedTimer watch;
    watch.start();
    for (int i = 0; i < size; ++i) {
        const QString serial = number.scalar({}).toString().rightJustified(8, QLatin1Char('0'));
        const QString date = dateText(dateOf(i));
        const QString memo = QStringLiteral("货款 %1").arg(i);
        tx.begin();
        const qlonglong id = head.scalar({serial, date, kCustomers[i % 4], date, memo}).toLongLong();
        for (int k = 0; k < kLines; ++k) {
            const LineAmounts a = lineOf(i, k);
            const QVariant money = a.money.toVariant();
            const QVariant tax = a.tax.toVariant();
            const QVariant sum = a.sum.toVariant();
            const qlonglong autoId =
                line.scalar({id, kInventories[k], a.qty, a.price, a.price * 1.13, a.price, money, tax, sum, money, tax, sum})
                    .toLongLong();
            ledger.run({dateOf(i).month(), serial, date, date, date, date, memo, kCustomers[i % 4], kInventories[k], autoId,
                        a.price * 1.13, sum, sum, a.qty, QStringLiteral("JZ27") + serial, serial});
        }
        tx.commit();
    }
    return watch.nsecsElapsed() / 1e9;
}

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
    const double ours = runOurs(conn, args.size);
    const qint64 posted = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong() - rowsBefore;
    if (posted != qint64(args.size) * kLines)
        die(QStringLiteral("expected %1 ledger rows, found %2").arg(args.size * kLines).arg(posted));
    const double baseline = runBaseline(db, args.size);
    cleanUp(db);
    out << "invoices: " << args.size << " of " << kLines << " lines, database: " << conn->displayUrl() << "\n";
    out << bench::summaryLine(QStringLiteral("salebill"), ours, baseline) << "\n";
    return 0;
}
