// One automatic write-off over every customer of a company-sized account
// set: N audited receipts of one line against open audited sales invoices
// of one line, N / 10 customers, nine invoices to a receipt, so that the
// ledger holds 10 N rows before the run. The baseline does the same on a
// copy of the data by plain SQL: per customer the two ordered reads of
// its open receipt lines and bills from the ledger, the greedy pairing in
// plain code, and the ledger rows and open amounts written by kept
// statements, one transaction per receipt line. Both results are compared
// (open amounts of the documents, the ledger's rows and open amount per
// customer); the peak resident memory is taken after our run.
//
//   bench_autohx [--size N] [--db URL]     (N receipts, default 10000; a SQLite file)
#include "platform/db/Db.h"
#include "platform/db/AccountCalendar.h"
#include "platform/db/Migrations.h"
#include "platform/session/Guards.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "support/BenchArgs.h"
#include "support/ScaleData.h"
#include "verification/AutoWriteOff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <cstdio>
#include <sys/resource.h>

using namespace arap;

namespace {

const QDate kHxDate(2024, 12, 31);

// Nobody else works: every partner lock is granted.
class FreeLocks : public DocLocks {
public:
    bool lock(const QString&, const QString&, const QString&, const QString&, const QString&) override { return true; }
    bool unlock(const QString&, const QString&) override { return true; }
};

// The scale set's receipt rows name their line, as the receipt service
// writes them.
void linkReceiptLines(Db& db)
{
    db.exec(QStringLiteral("UPDATE Ap_Detail SET iCoClosesID = (SELECT MIN(l.ID) FROM Ap_CloseBills l "
                           "WHERE l.iID = Ap_Detail.iClosesID) WHERE cFlag = 'AR' AND cVouchType = '48' "
                           "AND cDwCode LIKE 'ZC%'"));
}

// The open amount of a ledger row, as the write-off reads it (receivables).
const char* kLineOpen = "CASE WHEN cCoVouchType = '48' THEN iCAmount_f - iDAmount_f ELSE iDAmount_f - iCAmount_f END";

// What both ways must leave alike: the documents' open amounts and, per
// customer, the ledger's rows and open amount.
QString state(Db& db)
{
    QString out = db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmount) AS BIGINT) FROM Ap_Vouch")).toString() + "/" +
                  db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmt) AS BIGINT) FROM Ap_CloseBills")).toString() + "/" +
                  db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmount) AS BIGINT) FROM Ap_CloseBill")).toString() + "/" +
                  db.scalar(QStringLiteral("SELECT CAST(SUM(iMoneySum) AS BIGINT) FROM SaleBillVouchs")).toString();
    const RecordSet rs = db.query(QStringLiteral("SELECT cDwCode, COUNT(*) AS n, CAST(SUM(%1) AS BIGINT) AS o FROM Ap_Detail "
                                                 "WHERE cFlag = 'AR' GROUP BY cDwCode ORDER BY cDwCode")
                                      .arg(QLatin1String(kLineOpen)));
    for (int r = 0; r < rs.recordCount(); ++r)
        out += QStringLiteral("|%1:%2:%3").arg(rs.at(r, QStringLiteral("cDwCode")).toString(),
                                               rs.at(r, QStringLiteral("n")).toString(), rs.at(r, QStringLiteral("o")).toString());
    return out;
}

double runOurs(const std::shared_ptr<Db>& conn, int& rows)
{
    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.calendar = AccountCalendar::load(*conn, kHxDate.year());
    s.loginDate = kHxDate;
    s.operatorName = QStringLiteral("基准");
    s.locks = std::make_shared<FreeLocks>();
    AutoHxConditions c;
    c.settle = ReferFilter::equal(QStringLiteral("cVouchType"), QStringLiteral("48"));
    c.settleType = QStringLiteral("48");
    c.hxDate = kHxDate;
    QElapsedTimer timer;
    timer.start();
    const AutoHxResult r = AutoWriteOff(s, c);
    const double took = timer.elapsed() / 1000.0;
    rows = int(r.rows.size());
    for (const AutoHxRow& row : r.rows)
        if (!row.posted) std::fprintf(stderr, "%s: %s\n", qPrintable(row.code), qPrintable(row.text));
    if (!r.error.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(r.error));
    return took;
}

struct Open {
    QString type, number;
    qint64 id = 0;
    Money rest;
};

double runBaseline(Db& db)
{
    QElapsedTimer timer;
    timer.start();
    const QString lines = (QStringLiteral(
        "SELECT cCoVouchID, iCoClosesID, MAX(dVouchDate) AS d, CAST(SUM(%1) AS BIGINT) AS r FROM Ap_Detail "
        "WHERE cFlag = 'AR' AND iFlag < 3 AND cCoVouchType = '48' AND cDwCode = ? GROUP BY cCoVouchID, iCoClosesID "
        "HAVING SUM(%1) > 0 ORDER BY MAX(dVouchDate), MAX(COALESCE(bPrePay, 0)) DESC, cCoVouchID, iCoClosesID")
                                     .arg(QLatin1String(kLineOpen)));
    const QString bills = (QStringLiteral(
        "SELECT d.cCoVouchType, d.cCoVouchID, CAST(SUM(%1) AS BIGINT) AS r FROM Ap_Detail d "
        "LEFT JOIN PayCondition pc ON pc.cPayCode = d.cPayCode WHERE d.cFlag = 'AR' AND d.iFlag < 3 "
        "AND d.cCoVouchType <> '48' AND d.cDwCode = ? GROUP BY d.cCoVouchType, d.cCoVouchID, d.iCoClosesID "
        "HAVING SUM(%1) > 0 ORDER BY %2, d.cCoVouchType, d.cCoVouchID")
                                     .arg(QStringLiteral("CASE WHEN d.cSign = 'F' THEN d.iCAmount_f - d.iDAmount_f "
                                                         "ELSE d.iDAmount_f - d.iCAmount_f END"),
                                          db.dialect().addDays(QStringLiteral("MAX(d.dVouchDate)"),
                                                               QStringLiteral("COALESCE(MAX(pc.iPayCreDays), 0)"))));
    const QString insert = QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dVouchDate, dRegDate, cDwCode, cExch_Name, iExchRate, "
        "iDAmount, iDAmount_f, iCAmount, iCAmount_f, cProcStyle, cCancelNo, bPrePay, iFlag, cCoVouchType, cCoVouchID, "
        "cSign, iCoClosesID) VALUES ('AR', 12, '48', ?, ?, ?, ?, '人民币', 1, ?, ?, ?, ?, '9P', ?, 0, 0, ?, ?, 'Z', ?)");
    Statement row = db.prepare(insert);
    Statement line = db.prepare(QStringLiteral("UPDATE Ap_CloseBills SET iRAmt = iRAmt - ?, iRAmt_f = iRAmt_f - ? WHERE ID = ?"));
    Statement head = db.prepare(QStringLiteral(
        "UPDATE Ap_CloseBill SET iRAmount = iRAmount - ?, iRAmount_f = iRAmount_f - ? WHERE iID = (SELECT iID FROM Ap_CloseBills "
        "WHERE ID = ?)"));
    Statement other = db.prepare(QStringLiteral(
        "UPDATE Ap_Vouch SET iRAmount = iRAmount - ?, iRAmount_f = iRAmount_f - ? WHERE cLink = ?"));
    Statement invoice = db.prepare(QStringLiteral(
        "UPDATE SaleBillVouchs SET iMoneySum = COALESCE(iMoneySum, 0) + ?, iExchSum = COALESCE(iExchSum, 0) + ? "
        "WHERE SBVID = (SELECT SBVID FROM SaleBillVouch WHERE cVouchType = ? AND cSBVCode = ?)"));
    const RecordSet partners = db.query(QStringLiteral(
        "SELECT cDwCode FROM Ap_Detail WHERE cFlag = 'AR' AND iFlag < 3 GROUP BY cDwCode ORDER BY cDwCode"));
    int cancelNo = 0;
    for (int p = 0; p < partners.recordCount(); ++p) {
        const QString code = partners.at(p, QStringLiteral("cDwCode")).toString();
        std::vector<Open> ls, bs;
        for (RecordSet rs = db.query(lines, {code}); !rs.eof(); rs.moveNext())
            ls.push_back({QStringLiteral("48"), rs[QStringLiteral("cCoVouchID")].toString(),
                          rs[QStringLiteral("iCoClosesID")].toInt64(), rs[QStringLiteral("r")].toMoney()});
        for (RecordSet rs = db.query(bills, {code}); !rs.eof(); rs.moveNext())
            bs.push_back({rs[QStringLiteral("cCoVouchType")].toString(), rs[QStringLiteral("cCoVouchID")].toString(), 0,
                          rs[QStringLiteral("r")].toMoney()});
        size_t b = 0;
        for (size_t l = 0; l < ls.size() && b < bs.size(); ++l) {
            Transaction t(db);
            const QString no = QStringLiteral("BZ%1").arg(++cancelNo, 10, 10, QLatin1Char('0'));
            Money rest = ls[l].rest;
            while (b < bs.size() && rest > Money()) {
                const Money portion = bs[b].rest < rest ? bs[b].rest : rest;
                row.exec({ls[l].number, kHxDate, kHxDate, code, Money(), Money(), portion, portion, no, bs[b].type,
                          bs[b].number, 0});
                if (bs[b].type.startsWith(u'2')) invoice.exec({portion, portion, bs[b].type, bs[b].number});
                else other.exec({portion, portion, bs[b].type + bs[b].number});
                rest -= portion;
                bs[b].rest -= portion;
                if (bs[b].rest.isZero()) ++b;
            }
            const Money taken = ls[l].rest - rest;
            row.exec({ls[l].number, kHxDate, kHxDate, code, taken, taken, Money(), Money(), no, QStringLiteral("48"),
                      ls[l].number, ls[l].id});
            line.exec({taken, taken, ls[l].id});
            head.exec({taken, taken, ls[l].id});
            t.commit();
        }
    }
    return timer.elapsed() / 1000.0;
}

// A second database with the same data: a copy of the file, or on
// PostgreSQL a database made from the first as its template.
std::shared_ptr<Db> copyOf(std::shared_ptr<Db>& conn, const QString& url)
{
    if (url.startsWith(QLatin1String("sqlite:"))) {
        conn->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QString file = url.mid(7);
        QFile::remove(file + QStringLiteral(".copy"));
        if (!QFile::copy(file, file + QStringLiteral(".copy"))) return nullptr;
        return Db::open(url + QStringLiteral(".copy"));
    }
    QUrl u(url);
    const QString name = u.path().mid(1);
    const QString copy = name + QStringLiteral("_hxcopy");
    conn.reset();
    u.setPath(QStringLiteral("/postgres"));
    std::shared_ptr<Db> admin = Db::open(u.toString());
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copy));
    admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(copy, name));
    conn = Db::open(url);
    u.setPath(QLatin1Char('/') + copy);
    return Db::open(u.toString());
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("autohx"), 10000, dir);

    std::shared_ptr<Db> conn = Db::open(args.url);
    migrate(*conn, SchemaKind::Account);
    bench::clearScaleSet(*conn);
    bench::ScaleMix mix;
    mix.customers = std::max(1, args.size / 10);
    mix.receipts = args.size;
    mix.invoices = args.size * 9;
    mix.allAudited = true;
    bench::fillScaleSet(*conn, mix);
    linkReceiptLines(*conn);
    std::shared_ptr<Db> copy = copyOf(conn, args.url);
    if (!copy) {
        std::fprintf(stderr, "cannot copy the data\n");
        return 1;
    }
    // Counted, not taken from the mix: what the run really starts from.
    const int customers = conn->scalar(QStringLiteral("SELECT COUNT(DISTINCT cDwCode) FROM Ap_Detail WHERE cFlag = 'AR'")).toInt();
    const int receipts = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR' AND cVouchType = '48'")).toInt();
    const int ledgerRows = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail")).toInt();

    int rows = 0;
    const double ours = runOurs(conn, rows);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double baseline = runBaseline(*copy);

    const QString afterOurs = state(*conn);
    const QString afterBaseline = state(*copy);
    QTextStream out(stdout);
    out << "customers: " << customers << ", audited receipts: " << receipts << ", ledger rows before the run: " << ledgerRows
        << ", report rows: " << rows << ", database: " << conn->displayUrl() << "\n";
    out << "peak resident memory after our run: " << usage.ru_maxrss / 1024 << " MiB\n";
    if (afterOurs != afterBaseline) {
        std::fprintf(stderr, "the two ways end differently:\n%s\n%s\n", qPrintable(afterOurs.left(600)),
                     qPrintable(afterBaseline.left(600)));
        return 1;
    }
    out << bench::summaryLine(QStringLiteral("autohx"), ours, baseline) << "\n";
    return 0;
}
