// Saves and audits N sales invoices of three lines through the sales
// invoice service, each in its own transaction as the card commits, against
// the least work the same rows need: the number drawn from the counter, the
// head (audited), its three lines and their three own ledger rows written by
// plain INSERTs prepared once, one transaction per invoice. The two take
// turns in blocks; the statements each runs per invoice are counted.
//
//   bench_salebill [--size N] [--db URL]    (default 10000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchInvoices.h"
#include "support/BenchSession.h"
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
using bench::InvoiceLine;
using bench::die;
using bench::Kept;
using bench::Stopwatch;
using bench::Timing;
using bench::TransactionStatements;
using bench::countsOf;

namespace {

constexpr int kYear = 2024;
// Ours and the baseline take the number of lines from the same constant. Baseline::run uses the
// line index to pick from kInventories, so that array needs at least this many codes.
constexpr int kLines = bench::kInvoiceLines;
// Invoices per turn when ours and the baseline take turns.
constexpr int kBlock = 500;
// The order counts: the baseline takes entry i % 4, and parties() hands the codes to the desk in
// this order. cleanUp spells them out in its SQL, so a changed code must be changed there too.
const QString kCustomers[] = {QStringLiteral("SB01"), QStringLiteral("SB02"), QStringLiteral("SB03"), QStringLiteral("SB04")};
const QString kInventories[] = {QStringLiteral("SBI1"), QStringLiteral("SBI2"), QStringLiteral("SBI3")};

// Rows already present are kept through ON CONFLICT DO NOTHING, so the bench can run again on the
// same database.
void seed(Db& db)
{
    Transaction t(db);
    // The last day is the first of the next month less one day: for February 2024, a leap year,
    // that is the 29th.
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    // The customers below name this department, so it is written before them.
    db.exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName, bDepEnd) VALUES ('SB', '销售部', 1) ON CONFLICT DO NOTHING"));
    // Raised before use: the four customers get 910001 to 910004.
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
    // The lines are found through their heads' customer, so they must be deleted while the heads
    // still exist.
    db.exec(QStringLiteral("DELETE FROM SaleBillVouchs WHERE SBVID IN (SELECT SBVID FROM SaleBillVouch "
                           "WHERE cCusCode IN ('SB01', 'SB02', 'SB03', 'SB04'))"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouch WHERE cCusCode IN ('SB01', 'SB02', 'SB03', 'SB04')"));
    t.commit();
}

// Whom the cards name.
bench::InvoiceParties parties()
{
    bench::InvoiceParties p;
    p.year = kYear;
    p.partners = {kCustomers[0], kCustomers[1], kCustomers[2], kCustomers[3]};
    p.inventories = {kInventories[0], kInventories[1], kInventories[2]};
    p.department = QStringLiteral("SB");
    // The same pattern as the memo that Baseline::run fills with the invoice's index.
    p.memo = QStringLiteral("货款 %1");
    return p;
}
// The baseline takes its dates from the parties the desk is given, so both sides follow one rule
// for the date of invoice i.
QDate dateOf(int i) { return parties().dateOf(i); }

// The session's date is the last day of the last period seeded.
Session sessionOf(const std::shared_ptr<Db>& conn) { return bench::benchSession(conn, Side::AR, QDate(kYear, 12, 31)); }

// Saves and audits invoices through one service, as one card does, each
// in its own transaction.
class Ours {
public:
    // The desk is set up once and serves every block, so its set-up falls outside the measured
    // time.
    explicit Ours(const std::shared_ptr<Db>& conn) : m_conn(conn), m_desk(sessionOf(conn), parties()) {}

    // Invoices first..first+count-1.
    Timing run(int first, int count)
    {
        Db& db = *m_conn;
        // The connection's counts run on from block to block; the difference taken at the end is
        // this block's share.
        const StatementCounts before = countsOf(db);
        Stopwatch watch;
        for (int i = first; i < first + count; ++i) {
            // Begun and committed here, around the desk's whole work, so head, lines and ledger
            // rows of one invoice stand or fall together.
            Transaction t(db);
            m_desk.saveAudited(i);
            t.commit();
        }
        return {watch.wall(), watch.cpu(), countsOf(db) - before};
    }

private:
    std::shared_ptr<Db> m_conn;
    bench::InvoiceDesk m_desk;
};

// The same rows by statements prepared once, one transaction per invoice.
class Baseline {
public:
    // Preparing happens here, before any clock runs. The number has its own statement on the
    // counter connection, while the other three share the connection on which m_tx opens its
    // transactions. The upsert gives 1 when the counter has no row yet, else the last number plus
    // one. The head is written with its checker and verifier filled in, so no later update is
    // needed to audit it.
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
            // Drawn before begin(), so the counter's change is not part of the invoice's
            // transaction. Number 42 becomes 00000042.
            const QString serial = m_number.scalar({}).toString().rightJustified(8, QLatin1Char('0'));
            const QString date = dateText(dateOf(i));
            const QString memo = QStringLiteral("货款 %1").arg(i);
            m_tx.begin();
            // RETURNING hands back the new SBVID in the same statement, which saves a query; the
            // lines need it. Invoice 5 goes to kCustomers[1], SB02.
            const qlonglong id = m_head.scalar({serial, date, kCustomers[i % 4], date, memo}).toLongLong();
            for (int k = 0; k < kLines; ++k) {
                // The 13 is the tax rate in percent. It has to match the 13 in the head and line
                // statements and the factor 1.13 below.
                const InvoiceLine a = bench::invoiceLine(i, k, 13);
                // Converted once and bound twice: at exchange rate 1 the amounts in the invoice's
                // currency and in the local one are equal.
                const QVariant money = a.money.toVariant();
                const QVariant tax = a.tax.toVariant();
                const QVariant sum = a.sum.toVariant();
                // The unit price with tax is the price times 1.13, so 100 gives 113. The AutoID
                // returned links the ledger row to this line, so the line has to be written first.
                const qlonglong autoId =
                    m_line.scalar({id, kInventories[k], a.qty, a.price, a.price * 1.13, a.price, money, tax, sum, money, tax, sum})
                        .toLongLong();
                // The date fills four columns: document, accounting, registration and voucher
                // date. The serial is bound both as the document's own number and as cCoVouchID,
                // so the row refers to its own invoice. Number 42 gives the cancel number
                // JZ2700000042.
                m_ledger.run({dateOf(i).month(), serial, date, date, date, date, memo, kCustomers[i % 4], kInventories[k],
                              autoId, a.price * 1.13, sum, sum, a.qty, QStringLiteral("JZ27") + serial, serial});
            }
            m_tx.commit();
        }
        // Per invoice: the number, BEGIN, the head, three lines, three ledger rows, COMMIT.
        return {watch.wall(), watch.cpu(), {qint64(count) * (4 + 2 * kLines), std::exchange(m_unreported, 0), 0}};
    }

private:
    // One each for m_number, m_head, m_line and m_ledger; another Kept member must raise it.
    qint64 m_unreported = 4;  // the statements are prepared once, before the first run
    TransactionStatements m_tx;
    Kept m_number, m_head, m_line, m_ledger;
};

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared before the connection, so the directory is removed only after the connection object
    // is gone.
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("salebill"), 10000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db);
    QTextStream out(stdout);

    // A database used before may hold receivables rows already; only the growth is checked.
    const qint64 rowsBefore = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong();
    // Both objects live through all blocks, so each side prepares once and not per block.
    Ours service(conn);
    Baseline plain(db);
    Timing ours, baseline;
    bench::takeTurns(
        args.size, kBlock, [&](int first, int n) { return service.run(first, n); },
        [&](int first, int n) { return plain.run(first, n); }, ours, baseline);
    // Taken before cleanUp, which deletes these rows.
    const qint64 posted = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR'")).toLongLong() - rowsBefore;
    // Both sides post one ledger row per line: 10000 invoices of three lines must give 2 * 10000 *
    // 3 = 60000. A side that skipped rows would look faster than it is, so a wrong total ends the
    // run without a result.
    if (posted != 2 * qint64(args.size) * kLines)
        die(QStringLiteral("expected %1 ledger rows, found %2").arg(2 * args.size * kLines).arg(posted));
    cleanUp(db);
    const bool postgres = !db.isSqlite();
    out << "invoices: " << args.size << " of " << kLines << " lines, database: " << conn->displayUrl() << "\n";
    // The divisor is args.size for either side, since each wrote that many invoices.
    bench::report(out, QStringLiteral("ours"), ours, args.size, postgres, QStringLiteral("invoice"));
    bench::report(out, QStringLiteral("baseline"), baseline, args.size, postgres, QStringLiteral("invoice"));
    // The summary compares wall time only; CPU time and statement counts are handed to the two
    // reports above.
    out << bench::summaryLine(QStringLiteral("salebill"), ours.wall, baseline.wall) << "\n";
    return 0;
}
