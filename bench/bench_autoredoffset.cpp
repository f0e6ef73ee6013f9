// One automatic red-letter offset over every customer: N / 10 customers
// with N open audited sales invoices of one line, every third of them red
// (a return). The baseline does the same on a copy of the data by plain
// SQL: the red and blue balances per customer, per customer the two
// ordered reads of its open red and blue invoices, the allocation in plain
// code, and the ledger rows and open amounts written by kept statements,
// one transaction per customer. Both results are compared (open amounts of
// the invoice lines, per customer and type the ledger's rows, debit and
// credit).
//
//   bench_autoredoffset [--size N] [--db URL]     (N invoices, default 10000; a SQLite file)
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/ScaleData.h"
#include "transfers/RedAutoOffset.h"
#include "transfers/RedConditions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <cstdio>
#include <sys/resource.h>

using namespace arap;

namespace {

const QDate kDate(2024, 12, 31);

// Every customer's first, fourth, seventh ... invoice becomes a return: its
// line and its ledger row negative, the row marked red, as the invoice
// audit writes a red invoice.
void makeReds(Db& db, int customers)
{
    Transaction t(db);
    const QString reds = QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode LIKE 'ZS%' AND MOD(SBVID / %1, 3) = 0")
                             .arg(customers);
    db.exec(QStringLiteral("UPDATE SaleBillVouch SET bReturnFlag = 1, iLinesAmount = -iLinesAmount, "
                           "iLinesAmount_f = -iLinesAmount_f WHERE SBVID IN (%1)").arg(reds));
    db.exec(QStringLiteral("UPDATE SaleBillVouchs SET iQuantity = -iQuantity, iNatSum = -iNatSum, iSum = -iSum "
                           "WHERE SBVID IN (%1)").arg(reds));
    db.exec(QStringLiteral("UPDATE Ap_Detail SET iDAmount = -iDAmount, iDAmount_f = -iDAmount_f, cSign = 'F' "
                           "WHERE cFlag = 'AR' AND cVouchType = '26' AND cVouchID IN (SELECT cSBVCode FROM SaleBillVouch "
                           "WHERE SBVID IN (%1))").arg(reds));
    t.commit();
}

// What both ways must leave alike: the invoice lines' settled amounts and,
// per customer and type, the ledger's rows, debit and credit.
QString state(Db& db)
{
    QString out = db.scalar(QStringLiteral("SELECT CAST(SUM(COALESCE(iMoneySum, 0) * (AutoID % 997 + 1)) AS BIGINT) "
                                           "FROM SaleBillVouchs")).toString() + "/" +
                  db.scalar(QStringLiteral("SELECT CAST(SUM(COALESCE(iExchSum, 0) * (AutoID % 997 + 1)) AS BIGINT) "
                                           "FROM SaleBillVouchs")).toString();
    const RecordSet rs = db.query(QStringLiteral(
        "SELECT cDwCode, cVouchType, COUNT(*) AS n, CAST(SUM(iDAmount_f) AS BIGINT) AS d, CAST(SUM(iCAmount_f) AS BIGINT) AS c, "
        "CAST(SUM(iDAmount) AS BIGINT) AS dl, CAST(SUM(iCAmount) AS BIGINT) AS cl FROM Ap_Detail "
        "WHERE cFlag = 'AR' GROUP BY cDwCode, cVouchType ORDER BY cDwCode, cVouchType"));
    for (int r = 0; r < rs.recordCount(); ++r)
        out += QStringLiteral("|%1:%2:%3:%4:%5:%6")
                   .arg(rs.at(r, QStringLiteral("cDwCode")).toString() + rs.at(r, QStringLiteral("cVouchType")).toString(),
                        rs.at(r, QStringLiteral("n")).toString(), rs.at(r, QStringLiteral("d")).toString(),
                        rs.at(r, QStringLiteral("c")).toString(), rs.at(r, QStringLiteral("dl")).toString(),
                        rs.at(r, QStringLiteral("cl")).toString());
    return out;
}

double runOurs(const std::shared_ptr<Db>& conn, int& posted)
{
    Session s = bench::benchSession(conn, Side::AR, kDate);
    s.locks = std::make_shared<bench::SoleLocks>();
    RedConditionTerms t;
    t.automatic = true;
    t.date = kDate;
    t.currency = QStringLiteral("人民币");
    const RedConditionPair pair = BuildRedConditions(s, t);
    RedAutoConditions c;
    c.red = pair.red;
    c.blue = pair.blue;
    c.currency = t.currency;
    c.rate = 1;
    c.date = kDate;
    QElapsedTimer timer;
    timer.start();
    const RedAutoResult r = AutoRedOffset(s, c);
    const double took = timer.elapsed() / 1000.0;
    for (const RedAutoRow& row : r.rows) {
        if (row.posted) ++posted;
        else std::fprintf(stderr, "%s: %s\n", qPrintable(row.code), qPrintable(row.text));
    }
    if (!r.error.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(r.error));
    return took;
}

struct Open {
    QString number;
    qint64 line = 0;
    Money rest;  // positive on both sides
    QDate date;
    QString product;
    double quantity = 0;
    Money whole;  // the line's amount, signed
    double price = 0;
};

double runBaseline(Db& db)
{
    QElapsedTimer timer;
    timer.start();
    const RecordSet partners = db.query(QStringLiteral(
        "SELECT a.c, a.r, b.b FROM (SELECT cDwCode AS c, SUM(iCAmount_f - iDAmount_f) AS r FROM Ap_Detail "
        "WHERE cFlag = 'AR' AND iFlag < 3 AND cSign = 'F' AND dVouchDate <= ? GROUP BY cDwCode "
        "HAVING SUM(iCAmount_f - iDAmount_f) > 0) a JOIN (SELECT cDwCode AS c, SUM(iDAmount_f - iCAmount_f) AS b FROM Ap_Detail "
        "WHERE cFlag = 'AR' AND iFlag < 3 AND cSign = 'Z' AND cVouchType NOT IN ('48', '49') AND dVouchDate <= ? "
        "GROUP BY cDwCode HAVING SUM(iDAmount_f - iCAmount_f) > 0) b ON a.c = b.c ORDER BY a.c"),
        {kDate, kDate});
    // The open lines of a customer's red or blue invoices by date (no
    // payment terms in the set), type and number.
    const QString linesSql = QStringLiteral(
        "SELECT h.cSBVCode, l.AutoID, l.iSum - COALESCE(l.iExchSum, 0) AS r, h.dDate, l.cInvCode, l.iQuantity, l.iSum, "
        "l.iTaxUnitPrice FROM SaleBillVouch h JOIN SaleBillVouchs l ON l.SBVID = h.SBVID WHERE h.cCusCode = ? "
        "AND h.cVerifier IS NOT NULL AND COALESCE(h.bReturnFlag, 0) = ? AND l.iSum - COALESCE(l.iExchSum, 0) <> 0 "
        "ORDER BY h.dDate, h.cVouchType, h.cSBVCode, l.AutoID");
    Statement row = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dVouchDate, dRegDate, cDigest, cDwCode, cInvCode, "
        "cExch_Name, iExchRate, iPrice, iDAmount, iDAmount_f, iCAmount, iCAmount_f, iCAmount_s, cProcStyle, cCancelNo, "
        "bPrePay, iFlag, cCoVouchType, cCoVouchID, cSign, iClosesID, iCoClosesID, iBVid) VALUES ('AR', 12, '26', ?, ?, ?, "
        "?, ?, ?, '人民币', 1, ?, ?, ?, 0, 0, ?, '9N', ?, 0, 0, '26', ?, ?, 0, 0, ?)"));
    Statement settle = db.prepare(QStringLiteral(
        "UPDATE SaleBillVouchs SET iMoneySum = COALESCE(iMoneySum, 0) + ?, iExchSum = COALESCE(iExchSum, 0) + ? WHERE AutoID = ?"));
    int cancelNo = 0;
    const auto readOpen = [&](const QString& code, bool red, std::vector<Open>& out) {
        for (RecordSet rs = db.query(linesSql, {code, red ? 1 : 0}); !rs.eof(); rs.moveNext()) {
            Open o;
            o.number = rs[QStringLiteral("cSBVCode")].toString();
            o.line = rs[QStringLiteral("AutoID")].toInt64();
            o.rest = rs[QStringLiteral("r")].toMoney();
            if (red) o.rest = -o.rest;
            if (o.rest <= Money()) continue;
            o.date = rs[QStringLiteral("dDate")].toDate();
            o.product = rs[QStringLiteral("cInvCode")].toString();
            o.quantity = rs[QStringLiteral("iQuantity")].toDouble();
            o.whole = rs[QStringLiteral("iSum")].toMoney();
            o.price = rs[QStringLiteral("iTaxUnitPrice")].toDouble();
            out.push_back(o);
        }
    };
    for (int p = 0; p < partners.recordCount(); ++p) {
        const QString code = partners.at(p, QStringLiteral("c")).toString();
        const Money r = partners.at(p, QStringLiteral("r")).toMoney();
        const Money b = partners.at(p, QStringLiteral("b")).toMoney();
        const Money x = r < b ? r : b;
        std::vector<Open> reds, blues;
        readOpen(code, true, reds);
        readOpen(code, false, blues);
        if (reds.empty() || blues.empty()) continue;
        Transaction t(db);
        const QString no = QStringLiteral("BR%1").arg(++cancelNo, 10, 10, QLatin1Char('0'));
        for (bool red : {true, false}) {
            Money rest = x;
            const std::vector<Open>& list = red ? reds : blues;
            for (size_t i = 0; i < list.size() && rest > Money(); ++i) {
                const Open& o = list[i];
                const Money take = o.rest < rest ? o.rest : rest;
                rest -= take;
                // Red: + on the debit and the settled part further below 0;
                // blue: - on the debit.
                const Money signedTake = red ? take : -take;
                const double share = o.whole.isZero() ? 0 : o.quantity * double(take.units()) / double(o.whole.units());
                row.exec({o.number, o.date, kDate, red ? QStringLiteral("红票对冲") : QStringLiteral("红票对冲1"), code,
                          o.product, o.price, signedTake, signedTake, red ? -share : share, no, o.number,
                          red ? QStringLiteral("F") : QStringLiteral("Z"), o.line});
                settle.exec({red ? -take : take, red ? -take : take, o.line});
            }
        }
        t.commit();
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
    const QString copy = name + QStringLiteral("_redcopy");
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
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("autoredoffset"), 10000, dir);

    std::shared_ptr<Db> conn = Db::open(args.url);
    migrate(*conn, SchemaKind::Account);
    bench::clearScaleSet(*conn);
    bench::ScaleMix mix;
    mix.customers = std::max(1, args.size / 10);
    mix.invoices = args.size;
    mix.allAudited = true;
    bench::fillScaleSet(*conn, mix);
    makeReds(*conn, mix.customers);
    conn->exec(QStringLiteral("ANALYZE"));
    std::shared_ptr<Db> copy = copyOf(conn, args.url);
    if (!copy) {
        std::fprintf(stderr, "cannot copy the data\n");
        return 1;
    }
    const int customers = conn->scalar(QStringLiteral("SELECT COUNT(DISTINCT cDwCode) FROM Ap_Detail WHERE cFlag = 'AR'")).toInt();
    const int reds = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR' AND cSign = 'F'")).toInt();
    const int ledgerRows = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail")).toInt();

    int posted = 0;
    const double ours = runOurs(conn, posted);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double baseline = runBaseline(*copy);

    const QString afterOurs = state(*conn);
    const QString afterBaseline = state(*copy);
    QTextStream out(stdout);
    out << "customers: " << customers << ", red invoices: " << reds << ", ledger rows before the run: " << ledgerRows
        << ", partners offset: " << posted << ", database: " << conn->displayUrl() << "\n";
    out << "peak resident memory after our run: " << usage.ru_maxrss / 1024 << " MiB\n";
    if (afterOurs != afterBaseline) {
        std::fprintf(stderr, "the two ways end differently:\n%s\n%s\n", qPrintable(afterOurs.left(600)),
                     qPrintable(afterBaseline.left(600)));
        return 1;
    }
    out << bench::summaryLine(QStringLiteral("autoredoffset"), ours, baseline) << "\n";
    return 0;
}
