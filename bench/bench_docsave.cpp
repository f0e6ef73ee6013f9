// Saves and audits N other receivable documents through the document
// service, each in its own transaction as the card does, and compares with
// plain INSERTs of the same head, line and ledger rows on the same
// connection.
//
//   bench_docsave [--size N] [--db URL]     (default 10000, a SQLite file)
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/DocXml.h"
#include "platform/db/AccountCalendar.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace arap;

namespace {

constexpr int kYear = 2024;
const QString kPartners[] = {QStringLiteral("BC01"), QStringLiteral("BC02"), QStringLiteral("BC03"), QStringLiteral("BC04")};

void seed(Db& db)
{
    Transaction t(db);
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    db.exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName, bDepEnd) VALUES ('B1', '销售部', 1) ON CONFLICT DO NOTHING"));
    db.exec(QStringLiteral("INSERT INTO Person (cPersonCode, cPersonName, cDepCode) VALUES ('BP1', '业务员', 'B1') "
                           "ON CONFLICT DO NOTHING"));
    int iid = 900000;
    for (const QString& p : kPartners)
        db.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, cCusDepart, cCusPPerson, iid) "
                               "VALUES (?, ?, ?, 'B1', 'BP1', ?) ON CONFLICT DO NOTHING"),
                {p, QStringLiteral("客户") + p, p, ++iid});
    db.exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, bend, cother) VALUES ('1122', '应收账款', 1, 'AR') "
                           "ON CONFLICT DO NOTHING"));
    db.exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, bend) VALUES ('6001', '主营业务收入', 1) ON CONFLICT DO NOTHING"));
    t.commit();
}

// The head and body a card hands over for document i.
void card(int i, QDomDocument& head, QDomDocument& body, const QStringList& headFields)
{
    const QString amount = QString::number(100 + i % 900) + QStringLiteral(".") +
                           QString::number(i % 100).rightJustified(2, QLatin1Char('0'));
    RowValues h;
    h.set(QStringLiteral("cFlag"), QStringLiteral("AR"));
    h.set(QStringLiteral("cVouchType"), QStringLiteral("R0"));
    h.set(QStringLiteral("bd_c"), QStringLiteral("1"));
    h.set(QStringLiteral("dVouchDate"), QDate(kYear, 1 + i % 12, 1 + i % 28).toString(Qt::ISODate));
    h.set(QStringLiteral("cDwCode"), kPartners[i % 4]);
    h.set(QStringLiteral("cDeptCode"), QStringLiteral("B1"));
    h.set(QStringLiteral("cPerson"), QStringLiteral("BP1"));
    h.set(QStringLiteral("cCode"), QStringLiteral("1122"));
    h.set(QStringLiteral("cDigest"), QStringLiteral("货款 %1").arg(i));
    h.set(QStringLiteral("cexch_name"), QStringLiteral("人民币"));
    h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    h.set(QStringLiteral("iAmount"), amount);
    h.set(QStringLiteral("iAmount_f"), amount);
    h.set(QStringLiteral("cOperator"), QStringLiteral("基准"));
    h.set(QStringLiteral("bChecked"), QStringLiteral("1"));
    RowValues l;
    l.set(QStringLiteral("bd_c"), QStringLiteral("0"));
    l.set(QStringLiteral("cCode"), QStringLiteral("6001"));
    l.set(QStringLiteral("cDigest"), QStringLiteral("货款 %1").arg(i));
    l.set(QStringLiteral("iAmount"), amount);
    l.set(QStringLiteral("iAmount_f"), amount);
    l.set(QStringLiteral("cExch_Name"), QStringLiteral("人民币"));
    l.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    head = makeRowset(headFields, {h});
    body = makeRowset(ApVouchBO::bodyFields(), {l});
}

double runOurs(Db& db, const std::shared_ptr<Db>& conn, int size)
{
    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.operatorName = QStringLiteral("基准");
    s.loginDate = QDate(kYear, 12, 31);
    s.calendar = AccountCalendar::load(db, kYear);
    ApVouchBO bo;
    bo.init(s);
    const QStringList fields = bo.headFields();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < size; ++i) {
        QDomDocument head, body;
        card(i, head, body, fields);
        QString err;
        Transaction t(db);
        if (!bo.check(head, body, err, true) || !bo.save(head, body, err, true)) {
            std::fprintf(stderr, "save %d: %s\n", i, qPrintable(err));
            std::exit(1);
        }
        const RowValues saved = rowsetValues(head).first();
        const QString link = saved.value(QStringLiteral("cLink"));
        if (!bo.audit(auditCondition(link, saved.value(QStringLiteral("Zorvts")), QStringLiteral("R0"),
                                     saved.value(QStringLiteral("cVouchID"))),
                      err)) {
            std::fprintf(stderr, "audit %d: %s\n", i, qPrintable(err));
            std::exit(1);
        }
        t.commit();
    }
    return timer.elapsed() / 1000.0;
}

// The same rows written by prepared INSERTs, one transaction per document.
double runBaseline(Db& db, int size)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < size; ++i) {
        const QString number = QStringLiteral("B") + QString::number(i + 1).rightJustified(8, QLatin1Char('0'));
        const QString link = QStringLiteral("R0") + number;
        const Money amount = Money::fromCents((100 + i % 900) * 100 + i % 100);
        const QDate date(kYear, 1 + i % 12, 1 + i % 28);
        const QString digest = QStringLiteral("货款 %1").arg(i);
        const QString partner = kPartners[i % 4];
        Transaction t(db);
        db.exec(QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cDeptCode, "
                               "cPerson, cCode, cDigest, bd_c, cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, iRAmount_f, "
                               "cOperator, cCheckMan, bChecked, Zorvts) "
                               "VALUES (?, 'AR', 'R0', ?, ?, ?, 'B1', 'BP1', '1122', ?, 1, '人民币', 1, ?, ?, ?, ?, "
                               "'基准', '基准', 1, 1)"),
                {link, number, date, partner, digest, amount, amount, amount, amount});
        db.exec(QStringLiteral("INSERT INTO Ap_Vouchs (cLink, bd_c, cCode, cDigest, iAmount, iAmount_f, cExch_Name, iExchRate) "
                               "VALUES (?, 0, '6001', ?, ?, ?, '人民币', 1)"),
                {link, digest, amount, amount});
        db.exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchSType, cVouchID, dVouchDate, "
                               "dRegDate, dPZDate, cDigest, cDwCode, cDeptCode, cPerson, cExch_Name, iExchRate, "
                               "iDAmount, iDAmount_f, cProcStyle, cCancelNo, bPrePay, iFlag, cCoVouchType, cCoVouchID, cSign, "
                               "cCode, iClosesID, iCoClosesID) "
                               "VALUES ('AR', ?, 'R0', '2', ?, ?, ?, ?, ?, ?, 'B1', 'BP1', '人民币', 1, ?, ?, 'R0', ?, 0, 0, "
                               "'R0', ?, 'Z', '1122', 0, 0)"),
                {date.month(), number, date, date, date, digest, partner, amount, amount, QStringLiteral("JZ") + link,
                 number});
        t.commit();
    }
    return timer.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int size = 10000;
    QString url;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size") && i + 1 < args.size()) size = args[++i].toInt();
        else if (args[i] == QLatin1String("--db") && i + 1 < args.size()) url = args[++i];
        else {
            std::fprintf(stderr, "usage: bench_docsave [--size N] [--db URL]\n");
            return 2;
        }
    }
    if (size <= 0) size = 1;
    QTemporaryDir dir;
    if (url.isEmpty()) url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("docsave.db"));

    std::shared_ptr<Db> conn = Db::open(url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db);
    // A database used before keeps its documents; only this run's are counted.
    const qint64 rowsBefore = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong();

    const double ours = runOurs(db, conn, size);
    const qint64 posted = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong() - rowsBefore;
    if (posted != size) {
        std::fprintf(stderr, "expected %d ledger rows, found %lld\n", size, posted);
        return 1;
    }
    const double baseline = runBaseline(db, size);

    // Leave a reused database as it was.
    {
        Transaction t(db);
        db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cFlag = 'AR' AND cDwCode IN ('BC01', 'BC02', 'BC03', 'BC04')"));
        db.exec(QStringLiteral("DELETE FROM Ap_Vouchs WHERE cLink IN (SELECT cLink FROM Ap_Vouch WHERE cFlag = 'AR' "
                               "AND cDwCode IN ('BC01', 'BC02', 'BC03', 'BC04'))"));
        db.exec(QStringLiteral("DELETE FROM Ap_Vouch WHERE cFlag = 'AR' AND cDwCode IN ('BC01', 'BC02', 'BC03', 'BC04')"));
        t.commit();
    }

    QTextStream out(stdout);
    out << "documents: " << size << ", database: " << conn->displayUrl() << "\n";
    out << QStringLiteral("docsave: ours %1 s, baseline %2 s, ratio %3\n")
               .arg(ours, 0, 'f', 3)
               .arg(baseline, 0, 'f', 3)
               .arg(baseline > 0 ? ours / baseline : 0.0, 0, 'f', 2);
    return 0;
}
