// Saves and audits N other receivable documents through the document
// service, each in its own transaction as the card does, against the least
// work the same rows need: the head, line, ledger and number rows written
// by statements prepared once, one transaction per document.
//
// With --cancel, a ledger of N audited documents is laid down first and the
// audit of some of them is cancelled through the service, against deleting
// their ledger rows and clearing their checker with kept statements.
//
//   bench_docsave [--size N] [--db URL]              (default 10000, a SQLite file)
//   bench_docsave --cancel [--size N] [--db URL]     (default 50000)
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/db/AccountCalendar.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/suite/ProgramStart.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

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
using bench::TransactionStatements;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;
using bench::report;

namespace {

constexpr int kYear = 2024;
// Documents whose audit --cancel cancels, spread over the ledger.
constexpr int kCancels = 200;
// Documents per turn when ours and the baseline take turns.
constexpr int kBlock = 500;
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

// Leaves a database used before as it was.
void cleanUp(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cFlag = 'AR' AND cDwCode IN ('BC01', 'BC02', 'BC03', 'BC04')"));
    db.exec(QStringLiteral("DELETE FROM Ap_Vouchs WHERE cLink IN (SELECT cLink FROM Ap_Vouch WHERE cFlag = 'AR' "
                           "AND cDwCode IN ('BC01', 'BC02', 'BC03', 'BC04'))"));
    db.exec(QStringLiteral("DELETE FROM Ap_Vouch WHERE cFlag = 'AR' AND cDwCode IN ('BC01', 'BC02', 'BC03', 'BC04')"));
    t.commit();
}

Money amountOf(int i) { return Money::fromCents((100 + i % 900) * 100 + i % 100); }
QDate dateOf(int i) { return QDate(kYear, 1 + i % 12, 1 + i % 28); }
QString digestOf(int i) { return QStringLiteral("货款 %1").arg(i); }

// The head and body a card hands over for document i.
void card(int i, QDomDocument& head, QDomDocument& body, const QStringList& headFields)
{
    const QString amount = amountOf(i).toString(2);
    RowValues h;
    h.set(QStringLiteral("cFlag"), QStringLiteral("AR"));
    h.set(QStringLiteral("cVouchType"), QStringLiteral("R0"));
    h.set(QStringLiteral("bd_c"), QStringLiteral("1"));
    h.set(QStringLiteral("dVouchDate"), dateOf(i).toString(Qt::ISODate));
    h.set(QStringLiteral("cDwCode"), kPartners[i % 4]);
    h.set(QStringLiteral("cDeptCode"), QStringLiteral("B1"));
    h.set(QStringLiteral("cPerson"), QStringLiteral("BP1"));
    h.set(QStringLiteral("cCode"), QStringLiteral("1122"));
    h.set(QStringLiteral("cDigest"), digestOf(i));
    h.set(QStringLiteral("cexch_name"), QStringLiteral("人民币"));
    h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    h.set(QStringLiteral("iAmount"), amount);
    h.set(QStringLiteral("iAmount_f"), amount);
    h.set(QStringLiteral("cOperator"), QStringLiteral("基准"));
    h.set(QStringLiteral("bChecked"), QStringLiteral("1"));
    RowValues l;
    l.set(QStringLiteral("bd_c"), QStringLiteral("0"));
    l.set(QStringLiteral("cCode"), QStringLiteral("6001"));
    l.set(QStringLiteral("cDigest"), digestOf(i));
    l.set(QStringLiteral("iAmount"), amount);
    l.set(QStringLiteral("iAmount_f"), amount);
    l.set(QStringLiteral("cExch_Name"), QStringLiteral("人民币"));
    l.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    head = makeRowset(headFields, {h});
    body = makeRowset(ApVouchBO::bodyFields(), {l});
}

Session sessionOf(const std::shared_ptr<Db>& conn)
{
    Session s = bench::benchSession(conn, Side::AR, QDate(kYear, 12, 31));
    s.locks = std::make_shared<bench::SoleLocks>();
    return s;
}

// Saves and audits documents through one service, as one card does, each
// in its own transaction.
class Ours {
public:
    explicit Ours(const std::shared_ptr<Db>& conn) : m_conn(conn)
    {
        m_bo.init(sessionOf(conn));
        m_fields = m_bo.headFields();
    }

    // Documents first..first+count-1; the links of the saved documents go
    // to links.
    Timing run(int first, int count, QStringList* links = nullptr)
    {
        Db& db = *m_conn;
        const StatementCounts before = countsOf(db);
        Stopwatch watch;
        for (int i = first; i < first + count; ++i) {
            QDomDocument head, body;
            card(i, head, body, m_fields);
            QString err;
            Transaction t(db);
            if (!m_bo.check(head, body, err, true) || !m_bo.save(head, body, err, true))
                die(QStringLiteral("save %1: %2").arg(i).arg(err));
            const RowValues saved = rowsetValues(head).first();
            const QString link = saved.value(QStringLiteral("cLink"));
            if (!m_bo.audit(auditCondition(link, saved.value(QStringLiteral("Zorvts")), QStringLiteral("R0"),
                                           saved.value(QStringLiteral("cVouchID"))),
                            err))
                die(QStringLiteral("audit %1: %2").arg(i).arg(err));
            t.commit();
            if (links) links->append(link);
        }
        return {watch.wall(), watch.cpu(), countsOf(db) - before};
    }

private:
    std::shared_ptr<Db> m_conn;
    ApVouchBO m_bo;
    QStringList m_fields;
};

// The same rows written by kept statements, one transaction per document
// (or per perTransaction documents), the number drawn from the counter as
// the service draws it; audited (checker set, own ledger row written).
class Baseline {
public:
    explicit Baseline(Db& db)
        : m_tx(db),
          m_number(db.counterConnection().connection(),
                   QStringLiteral("INSERT INTO Ap_CancelNo (cType, cFlag, cID, iCancelNo) VALUES ('RB', 'AR', '', 1) "
                                  "ON CONFLICT (cType, cFlag, cID) DO UPDATE SET iCancelNo = Ap_CancelNo.iCancelNo + 1 "
                                  "RETURNING iCancelNo")),
          m_head(db.connection(),
                 QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cDeptCode, "
                                "cPerson, cCode, cDigest, bd_c, cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, "
                                "iRAmount_f, cOperator, cCheckMan, bChecked, Zorvts) "
                                "VALUES (?, 'AR', 'R0', ?, ?, ?, 'B1', 'BP1', '1122', ?, 1, '人民币', 1, ?, ?, ?, ?, "
                                "'基准', '基准', 1, 1)")),
          m_line(db.connection(),
                 QStringLiteral("INSERT INTO Ap_Vouchs (cLink, bd_c, cCode, cDigest, iAmount, iAmount_f, cExch_Name, "
                                "iExchRate) VALUES (?, 0, '6001', ?, ?, ?, '人民币', 1)")),
          m_ledger(db.connection(),
                   QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchSType, cVouchID, dVouchDate, "
                                  "dRegDate, dPZDate, cDigest, cDwCode, cDeptCode, cPerson, cExch_Name, iExchRate, "
                                  "iDAmount, iDAmount_f, cProcStyle, cCancelNo, bPrePay, iFlag, cCoVouchType, cCoVouchID, "
                                  "cSign, cCode, iClosesID, iCoClosesID) "
                                  "VALUES ('AR', ?, 'R0', '2', ?, ?, ?, ?, ?, ?, 'B1', 'BP1', '人民币', 1, ?, ?, 'R0', ?, "
                                  "0, 0, 'R0', ?, 'Z', '1122', 0, 0)"))
    {
    }

    // Documents first..first+count-1.
    Timing run(int first, int count, int perTransaction = 1)
    {
        Stopwatch watch;
        for (int i = first; i < first + count; ++i) {
            QSqlQuery& drawn = m_number.run({});
            if (!drawn.next()) die(QStringLiteral("no number drawn"));
            const QString serial =
                QStringLiteral("B") + QString::number(drawn.value(0).toLongLong()).rightJustified(8, QLatin1Char('0'));
            drawn.finish();
            const QString link = QStringLiteral("R0") + serial;
            const qlonglong amount = amountOf(i).units();
            const QString date = dateText(dateOf(i));
            if ((i - first) % perTransaction == 0) m_tx.begin();
            m_head.run({link, serial, date, kPartners[i % 4], digestOf(i), amount, amount, amount, amount});
            m_line.run({link, digestOf(i), amount, amount});
            m_ledger.run({dateOf(i).month(), serial, date, date, date, digestOf(i), kPartners[i % 4], amount, amount,
                          QStringLiteral("JZ") + link, serial});
            if ((i - first + 1) % perTransaction == 0 || i == first + count - 1) m_tx.commit();
        }
        // Statements per document: the number, BEGIN, three rows and COMMIT.
        const qint64 runs = qint64(count) * 4 + 2 * ((count + perTransaction - 1) / perTransaction);
        // The four statements are prepared once, before the first run.
        const qint64 prepares = std::exchange(m_unreported, 0);
        return {watch.wall(), watch.cpu(), {runs, prepares, 0}};
    }

private:
    qint64 m_unreported = 4;
    TransactionStatements m_tx;
    Kept m_number, m_head, m_line, m_ledger;
};

// Cancels the audit of the documents through the service.
Timing cancelOurs(const std::shared_ptr<Db>& conn, const QStringList& links)
{
    Db& db = *conn;
    ApVouchBO bo;
    bo.init(sessionOf(conn));
    // The card knows the version it shows.
    QStringList versions;
    for (const QString& link : links)
        versions << db.scalar(QStringLiteral("SELECT Zorvts FROM Ap_Vouch WHERE cLink = ?"), {link}).toString();
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    for (int i = 0; i < links.size(); ++i) {
        const QString& link = links[i];
        QString err;
        Transaction t(db);
        if (!bo.cancelAudit(auditCondition(link, versions[i], link.left(2), link.mid(2)), err))
            die(QStringLiteral("cancel audit %1: %2").arg(link, err));
        t.commit();
    }
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

// The least a cancel audit writes: the own ledger rows go and the checker
// is cleared, by kept statements, one transaction per document.
Timing cancelBaseline(Db& db, const QStringList& links)
{
    QSqlDatabase& conn = db.connection();
    TransactionStatements tx(db);
    Kept rows(conn, QStringLiteral("DELETE FROM Ap_Detail WHERE cFlag = 'AR' AND cProcStyle = 'R0' AND cCancelNo = ?"));
    Kept checker(conn, QStringLiteral("UPDATE Ap_Vouch SET cCheckMan = NULL, bChecked = 0, Zorvts = Zorvts + 1 "
                                      "WHERE cLink = ?"));
    Stopwatch watch;
    for (const QString& link : links) {
        tx.begin();
        rows.run({QStringLiteral("JZ") + link});
        checker.run({link});
        tx.commit();
    }
    return {watch.wall(), watch.cpu(), {qint64(links.size()) * 4, 2, 0}};
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    int size = 0;
    bool cancel = false;
    QString url;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size") && i + 1 < args.size()) size = args[++i].toInt();
        else if (args[i] == QLatin1String("--db") && i + 1 < args.size()) url = args[++i];
        else if (args[i] == QLatin1String("--cancel")) cancel = true;
        else {
            std::fprintf(stderr, "usage: bench_docsave [--cancel] [--size N] [--db URL]\n");
            return 2;
        }
    }
    if (size <= 0) size = cancel ? 50000 : 10000;
    QTemporaryDir dir;
    if (url.isEmpty()) url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("docsave.db"));

    std::shared_ptr<Db> conn = Db::open(url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db);
    const bool postgres = !db.isSqlite();
    QTextStream out(stdout);

    if (!cancel) {
        // A database used before keeps its documents; only this run's are counted.
        const qint64 rowsBefore =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong();
        // Ours and the baseline take turns in blocks, each block's order
        // turned round, so a change in the machine's load falls on both.
        Ours service(conn);
        Baseline plain(db);
        Timing ours, baseline;
        bench::takeTurns(
            size, kBlock, [&](int first, int n) { return service.run(first, n); },
            [&](int first, int n) { return plain.run(size + first, n); }, ours, baseline);
        const qint64 posted =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong() - rowsBefore;
        if (posted != 2 * qint64(size)) die(QStringLiteral("expected %1 ledger rows, found %2").arg(2 * size).arg(posted));
        cleanUp(db);
        out << "documents: " << size << ", database: " << conn->displayUrl() << "\n";
        report(out, QStringLiteral("ours"), ours, size, postgres);
        report(out, QStringLiteral("baseline"), baseline, size, postgres);
        out << QStringLiteral("docsave: ours %1 s, baseline %2 s, ratio %3\n")
                   .arg(ours.wall, 0, 'f', 3)
                   .arg(baseline.wall, 0, 'f', 3)
                   .arg(baseline.wall > 0 ? ours.wall / baseline.wall : 0.0, 0, 'f', 2);
        return 0;
    }

    // The ledger: audited documents written in bulk, with the ones to
    // cancel saved and audited through the service spread among them.
    const int cancels = qMin(kCancels, size / 2);
    const int stretch = (size - 2 * cancels) / (2 * cancels);
    QStringList serviceLinks;
    QStringList baselineLinks;
    Ours service(conn);
    Baseline plain(db);
    int next = 0;
    for (int k = 0; k < 2 * cancels; ++k) {
        plain.run(next, stretch, 1000);
        next += stretch;
        if (k % 2 == 0) {
            service.run(next, 1, &serviceLinks);
        } else {
            plain.run(next, 1);
            baselineLinks << QStringLiteral("R0B") +
                                 db.counterConnection()
                                     .scalar(QStringLiteral("SELECT iCancelNo FROM Ap_CancelNo WHERE cType = 'RB' AND cFlag = 'AR'"))
                                     .toString()
                                     .rightJustified(8, QLatin1Char('0'));
        }
        ++next;
    }
    const qint64 ledgerRows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong();
    const Timing ours = cancelOurs(conn, serviceLinks);
    const Timing baseline = cancelBaseline(db, baselineLinks);
    cleanUp(db);
    out << "ledger rows of the side: " << ledgerRows << ", cancels: " << cancels << ", database: " << conn->displayUrl()
        << "\n";
    report(out, QStringLiteral("ours"), ours, cancels, postgres);
    report(out, QStringLiteral("baseline"), baseline, cancels, postgres);
    out << QStringLiteral("docsave-cancel: ours %1 s, baseline %2 s, ratio %3\n")
               .arg(ours.wall, 0, 'f', 3)
               .arg(baseline.wall, 0, 'f', 3)
               .arg(baseline.wall > 0 ? ours.wall / baseline.wall : 0.0, 0, 'f', 2);
    return 0;
}
