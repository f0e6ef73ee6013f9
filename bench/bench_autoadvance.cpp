// One automatic transfer of advance receipts against receivables ("9K")
// over every customer, without a total: N / 10 customers with N audited
// advance receipts of one line and N open audited sales invoices of one
// line. The baseline does the same on a copy of the data by plain SQL:
// the partner-balance GROUP BY, per partner the two ordered reads of its
// open advance lines and open invoices, the allocation in plain code, and
// the ledger rows and open amounts written by kept statements, one
// transaction per partner. Both results are compared (open amounts of the
// documents, per customer and type the ledger's rows, debit and credit).
//
//   bench_autoadvance [--size N] [--db URL]     (N advances, default 10000; a SQLite file)
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/ScaleData.h"
#include "transfers/YscysTransfer.h"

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

// The scale set's receipts become advances: their lines of type 1 and
// their ledger rows prepaid, naming their line as the receipt service
// writes them.
void makeAdvances(Db& db)
{
    Transaction t(db);
    // Every third advance is smaller than its invoice, so that invoices
    // are taken in part and the advances run out before them.
    const QString third = QStringLiteral("cFlag = 'AR' AND cVouchType = '48' AND cVouchID LIKE 'ZK%' AND MOD(iID, 3) = 0");
    db.exec(QStringLiteral("UPDATE Ap_CloseBills SET iAmt = iAmt * 7 / 1000 * 100, iAmt_f = iAmt_f * 7 / 1000 * 100, iRAmt = iRAmt * 7 / 1000 * 100, "
                           "iRAmt_f = iRAmt_f * 7 / 1000 * 100 WHERE iID IN (SELECT iID FROM Ap_CloseBill WHERE %1)").arg(third));
    db.exec(QStringLiteral("UPDATE Ap_Detail SET iCAmount = iCAmount * 7 / 1000 * 100, iCAmount_f = iCAmount_f * 7 / 1000 * 100 "
                           "WHERE cFlag = 'AR' AND cVouchType = '48' AND iClosesID IN (SELECT iID FROM Ap_CloseBill WHERE %1)")
                .arg(third));
    db.exec(QStringLiteral("UPDATE Ap_CloseBill SET iAmount = iAmount * 7 / 1000 * 100, iAmount_f = iAmount_f * 7 / 1000 * 100, "
                           "iRAmount = iRAmount * 7 / 1000 * 100, iRAmount_f = iRAmount_f * 7 / 1000 * 100 WHERE %1").arg(third));
    db.exec(QStringLiteral("UPDATE Ap_CloseBills SET iType = 1 WHERE iID IN (SELECT iID FROM Ap_CloseBill "
                           "WHERE cFlag = 'AR' AND cVouchType = '48' AND cVouchID LIKE 'ZK%')"));
    db.exec(QStringLiteral("UPDATE Ap_Detail SET bPrePay = 1, iCoClosesID = (SELECT MIN(l.ID) FROM Ap_CloseBills l "
                           "WHERE l.iID = Ap_Detail.iClosesID), iClosesID = (SELECT MIN(l.ID) FROM Ap_CloseBills l "
                           "WHERE l.iID = Ap_Detail.iClosesID) WHERE cFlag = 'AR' AND cVouchType = '48' "
                           "AND cDwCode LIKE 'ZC%'"));
    t.commit();
}

// What both ways must leave alike: the documents' open amounts and, per
// customer and type, the ledger's rows, debit and credit.
QString state(Db& db)
{
    // Weighted by the line, so that the same total spread otherwise differs.
    QString out =
        db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmt_f * (ID % 997 + 1)) AS BIGINT) FROM Ap_CloseBills")).toString() + "/" +
        db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmount_f * (iID % 997 + 1)) AS BIGINT) FROM Ap_CloseBill")).toString() + "/" +
        db.scalar(QStringLiteral("SELECT CAST(SUM(iExchSum * (AutoID % 997 + 1)) AS BIGINT) FROM SaleBillVouchs")).toString() +
        "/" + db.scalar(QStringLiteral("SELECT CAST(SUM(iMoneySum) AS BIGINT) FROM SaleBillVouchs")).toString();
    const RecordSet rs = db.query(QStringLiteral(
        "SELECT cDwCode, cVouchType, COUNT(*) AS n, CAST(SUM(iDAmount_f) AS BIGINT) AS d, CAST(SUM(iCAmount_f) AS BIGINT) AS c, "
        "CAST(SUM(iDAmount) AS BIGINT) AS dl, CAST(SUM(iCAmount) AS BIGINT) AS cl FROM Ap_Detail "
        "WHERE cFlag = 'AR' GROUP BY cDwCode, cVouchType ORDER BY cDwCode, cVouchType"));
    for (int r = 0; r < rs.recordCount(); ++r)
        out += QStringLiteral("|%1:%2:%3:%4:%5:%6")
                   .arg(rs.at(r, QStringLiteral("cDwCode")).toString() + rs.at(r, QStringLiteral("cVouchType")).toString(),
                        rs.at(r, QStringLiteral("n")).toString(),
                        rs.at(r, QStringLiteral("d")).toString(), rs.at(r, QStringLiteral("c")).toString(),
                        rs.at(r, QStringLiteral("dl")).toString(), rs.at(r, QStringLiteral("cl")).toString());
    return out;
}

double runOurs(const std::shared_ptr<Db>& conn, int& posted)
{
    Session s = bench::benchSession(conn, Side::AR, kDate);
    s.locks = std::make_shared<bench::SoleLocks>();
    YscysAutoConditions c;
    c.pre.side = Side::AR;
    c.pre.currency = QStringLiteral("人民币");
    c.pre.date = kDate;
    c.docs = c.pre;
    QElapsedTimer timer;
    timer.start();
    const YscysAutoResult r = AutoYscys(s, c, YscysPartnerBalances(s, c));
    const double took = timer.elapsed() / 1000.0;
    for (const YscysAutoRow& row : r.rows) {
        if (row.posted) ++posted;
        else std::fprintf(stderr, "%s: %s\n", qPrintable(row.code), qPrintable(row.text));
    }
    if (!r.error.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(r.error));
    return took;
}

struct Open {
    QString number;
    qint64 id = 0;  // the advance's or the invoice's line
    Money rest;
    QDate date;
    QString digest, settle, account;       // advances
    QString dept, product;                 // invoices
    double price = 0, quantity = 0;
    Money whole;
};

double runBaseline(Db& db)
{
    QElapsedTimer timer;
    timer.start();
    const RecordSet partners = db.query(QStringLiteral(
        "SELECT cDwCode, SUM(iCAmount_f - iDAmount_f) AS b FROM Ap_Detail WHERE cCoVouchType = '48' AND bPrePay = 1 "
        "AND iFlag < 3 AND cFlag = 'AR' GROUP BY cDwCode ORDER BY cDwCode"));
    const QString advancesSql = QStringLiteral(
        "SELECT h.cVouchID, l.ID, l.iRAmt_f, h.dVouchDate, h.cDigest, h.cSSCode, l.cKm FROM Ap_CloseBill h "
        "JOIN Ap_CloseBills l ON l.iID = h.iID WHERE h.cFlag = 'AR' AND h.cVouchType = '48' AND l.iType = 1 "
        "AND l.cCusVen = ? AND l.iRAmt_f <> 0 AND h.cCheckMan IS NOT NULL ORDER BY h.dVouchDate, h.cVouchID, l.ID");
    // The invoices have one line each: their lines by due date (the
    // invoice's date when it has none), type and number.
    const QString invoicesSql = QStringLiteral(
        "SELECT h.cSBVCode, l.AutoID, l.iSum - COALESCE(l.iExchSum, 0) AS r, h.dDate, h.cDepCode, l.cInvCode, "
        "l.iTaxUnitPrice, l.iQuantity, l.iSum, l.cIncomeSub FROM SaleBillVouch h JOIN SaleBillVouchs l ON l.SBVID = h.SBVID "
        "WHERE h.cCusCode = ? AND h.cVerifier IS NOT NULL AND l.iSum - COALESCE(l.iExchSum, 0) <> 0 "
        "ORDER BY COALESCE(NULLIF(h.cAccountPDate, ''), h.dDate), h.cVouchType, h.cSBVCode, l.AutoID");
    Statement advanceRow = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dVouchDate, cAccountPDate, dRegDate, dPZDate, cDigest, "
        "cDwCode, cExch_Name, iExchRate, iDAmount, iDAmount_f, iCAmount, iCAmount_f, iCAmount_s, cSSCode, cProcStyle, "
        "cCancelNo, bPrePay, iFlag, cCoVouchType, cCoVouchID, cCode, iClosesID, iCoClosesID) VALUES ('AR', 12, '48', ?, ?, "
        "?, ?, ?, ?, ?, '人民币', 1, 0, 0, ?, ?, 0, ?, '9K', ?, 1, 0, '48', ?, ?, ?, ?)"));
    Statement invoiceRow = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dVouchDate, dRegDate, dPZDate, cDigest, cDwCode, "
        "cDeptCode, cInvCode, cExch_Name, iExchRate, iPrice, iDAmount, iDAmount_f, iCAmount, iCAmount_f, iCAmount_s, "
        "cProcStyle, cCancelNo, bPrePay, iFlag, cCoVouchType, cCoVouchID, cSign, cCode, iClosesID, iCoClosesID, iBVid) "
        "VALUES ('AR', 12, '26', ?, ?, ?, ?, '预收冲应收', ?, ?, ?, '人民币', 1, ?, 0, 0, ?, ?, ?, '9K', ?, 0, 0, '26', ?, "
        "'Z', ?, 0, 0, ?)"));
    Statement line = db.prepare(QStringLiteral("UPDATE Ap_CloseBills SET iRAmt = iRAmt - ?, iRAmt_f = iRAmt_f - ? WHERE ID = ?"));
    Statement head = db.prepare(QStringLiteral(
        "UPDATE Ap_CloseBill SET iRAmount = iRAmount - ?, iRAmount_f = iRAmount_f - ? WHERE iID = (SELECT iID FROM "
        "Ap_CloseBills WHERE ID = ?)"));
    Statement invoice = db.prepare(QStringLiteral(
        "UPDATE SaleBillVouchs SET iMoneySum = COALESCE(iMoneySum, 0) + ?, iExchSum = COALESCE(iExchSum, 0) + ? "
        "WHERE AutoID = ?"));
    int cancelNo = 0;
    for (int p = 0; p < partners.recordCount(); ++p) {
        const QString code = partners.at(p, QStringLiteral("cDwCode")).toString();
        const Money b = partners.at(p, QStringLiteral("b")).toMoney();
        if (b <= Money()) continue;
        std::vector<Open> as, ds;
        Money onAdvances, onInvoices;
        for (RecordSet rs = db.query(advancesSql, {code}); !rs.eof(); rs.moveNext()) {
            Open o;
            o.number = rs[QStringLiteral("cVouchID")].toString();
            o.id = rs[QStringLiteral("ID")].toInt64();
            o.rest = rs[QStringLiteral("iRAmt_f")].toMoney();
            o.date = rs[QStringLiteral("dVouchDate")].toDate();
            o.digest = rs[QStringLiteral("cDigest")].toString();
            o.settle = rs[QStringLiteral("cSSCode")].toString();
            o.account = rs[QStringLiteral("cKm")].toString();
            onAdvances += o.rest;
            as.push_back(o);
        }
        for (RecordSet rs = db.query(invoicesSql, {code}); !rs.eof(); rs.moveNext()) {
            Open o;
            o.number = rs[QStringLiteral("cSBVCode")].toString();
            o.id = rs[QStringLiteral("AutoID")].toInt64();
            o.rest = rs[QStringLiteral("r")].toMoney();
            o.date = rs[QStringLiteral("dDate")].toDate();
            o.dept = rs[QStringLiteral("cDepCode")].toString();
            o.product = rs[QStringLiteral("cInvCode")].toString();
            o.price = rs[QStringLiteral("iTaxUnitPrice")].toDouble();
            o.quantity = rs[QStringLiteral("iQuantity")].toDouble();
            o.whole = rs[QStringLiteral("iSum")].toMoney();
            o.account = rs[QStringLiteral("cIncomeSub")].toString();
            onInvoices += o.rest;
            ds.push_back(o);
        }
        Money x = b;
        if (onInvoices < x) x = onInvoices;
        if (onAdvances < x) x = onAdvances;
        if (x <= Money()) continue;
        Transaction t(db);
        const QString no = QStringLiteral("BY%1").arg(++cancelNo, 10, 10, QLatin1Char('0'));
        Money rest = x;
        for (size_t i = 0; i < as.size() && rest > Money(); ++i) {
            const Open& a = as[i];
            const Money take = a.rest < rest ? a.rest : rest;
            rest -= take;
            advanceRow.exec({a.number, a.date, a.date, kDate, kDate, a.digest, code, -take, -take, a.settle, no, a.number,
                             a.account, a.id, a.id});
            line.exec({take, take, a.id});
            head.exec({take, take, a.id});
        }
        rest = x;
        for (size_t i = 0; i < ds.size() && rest > Money(); ++i) {
            const Open& d = ds[i];
            const Money take = d.rest < rest ? d.rest : rest;
            rest -= take;
            const double share = d.whole.isZero() ? 0 : d.quantity * double(take.units()) / double(d.whole.units());
            invoiceRow.exec({d.number, d.date, kDate, kDate, code, d.dept, d.product, d.price, take, take, share, no,
                             d.number, d.account, d.id});
            invoice.exec({take, take, d.id});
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
    const QString copy = name + QStringLiteral("_advcopy");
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
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("autoadvance"), 10000, dir);

    std::shared_ptr<Db> conn = Db::open(args.url);
    migrate(*conn, SchemaKind::Account);
    bench::clearScaleSet(*conn);
    bench::ScaleMix mix;
    mix.customers = std::max(1, args.size / 10);
    mix.receipts = args.size;
    mix.invoices = args.size;
    mix.allAudited = true;
    bench::fillScaleSet(*conn, mix);
    makeAdvances(*conn);
    // A company's books have their statistics (taken on closing, or by the
    // server); both runs read them (the copy is made after).
    conn->exec(QStringLiteral("ANALYZE"));
    std::shared_ptr<Db> copy = copyOf(conn, args.url);
    if (!copy) {
        std::fprintf(stderr, "cannot copy the data\n");
        return 1;
    }
    const int customers = conn->scalar(QStringLiteral("SELECT COUNT(DISTINCT cDwCode) FROM Ap_Detail WHERE cFlag = 'AR'")).toInt();
    const int advances = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR' AND bPrePay = 1")).toInt();
    const int ledgerRows = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail")).toInt();

    int posted = 0;
    const double ours = runOurs(conn, posted);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double baseline = runBaseline(*copy);

    const QString afterOurs = state(*conn);
    const QString afterBaseline = state(*copy);
    QTextStream out(stdout);
    out << "customers: " << customers << ", advances: " << advances << ", ledger rows before the run: " << ledgerRows
        << ", partners transferred: " << posted << ", database: " << conn->displayUrl() << "\n";
    out << "peak resident memory after our run: " << usage.ru_maxrss / 1024 << " MiB\n";
    if (afterOurs != afterBaseline) {
        std::fprintf(stderr, "the two ways end differently:\n%s\n%s\n", qPrintable(afterOurs.left(600)),
                     qPrintable(afterBaseline.left(600)));
        return 1;
    }
    out << bench::summaryLine(QStringLiteral("autoadvance"), ours, baseline) << "\n";
    return 0;
}
