// Saves and audits N purchase invoices of three lines through the purchase
// invoice service and its audit entry, each in its own transaction as the
// card commits, against the least work the same rows need: the number
// drawn from the counter, the head (audited), its three lines and their
// three own ledger rows written by plain INSERTs prepared once, one
// transaction per invoice. The two take turns in blocks; the statements
// each runs per invoice are counted.
//
//   bench_purbill [--size N] [--db URL]    (default 10000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchInvoices.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/AccountCalendar.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/pur/PurBillBO.h"
#include "platform/suite/ProgramStart.h"
#include "platform/text/DateText.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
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

// Puts the same invoice numbers through two paths on one database and compares their times. main
// seeds vendors and goods, lets takeTurns alternate blocks between the Ours and Baseline objects,
// checks the rows both have added to Ap_Detail, and removes them before it reports. The two paths
// must write matching rows, so a change to what one of them stores has to be made in the other
// too. Seeding comes before the first turn, and the row count before the clean-up.
constexpr int kYear = 2024;
// Must not exceed the three entries of kInventories, which the baseline indexes by line number.
constexpr int kLines = bench::kInvoiceLines;
// Invoices per turn when ours and the baseline take turns.
constexpr int kBlock = 500;
// The codes stand again as literals in the three DELETEs of cleanUp; a vendor added here and not
// there would leave its invoices behind. The baseline gives invoice i the vendor i % 4, so invoice
// 6 goes to PB03.
const QString kVendors[] = {QStringLiteral("PB01"), QStringLiteral("PB02"), QStringLiteral("PB03"), QStringLiteral("PB04")};
const QString kInventories[] = {QStringLiteral("PBI1"), QStringLiteral("PBI2"), QStringLiteral("PBI3")};

void seed(Db& db)
{
    Transaction t(db);
    // A period ends on the day before the next month's first: 1 February 2024 plus a month less a
    // day is 29 February. ON CONFLICT DO NOTHING keeps a period that is already there, so a second
    // run on the same database gets through.
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    db.exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName, bDepEnd) VALUES ('PB', '采购部', 1) ON CONFLICT DO NOTHING"));
    int iid = 920000;
    // The number is raised before the insert, so the vendors get 920001 to 920004. A vendor that
    // is skipped still uses up its number, which keeps the numbers the same from run to run.
    for (const QString& v : kVendors)
        db.exec(QStringLiteral("INSERT INTO Vendor (cVenCode, cVenName, cVenAbbName, cVenDepart, iid) "
                               "VALUES (?, ?, ?, 'PB', ?) ON CONFLICT DO NOTHING"),
                {v, QStringLiteral("供应商") + v, v, ++iid});
    for (const QString& inv : kInventories)
        db.exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                {inv, QStringLiteral("存货") + inv});
    t.commit();
}

// Leaves a database used before as it was.
void cleanUp(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cFlag = 'AP' AND cDwCode IN ('PB01', 'PB02', 'PB03', 'PB04')"));
    // The lines are found through the vendors of their heads, so they go before the heads; the
    // other way round the subquery would find nothing and the lines would stay.
    db.exec(QStringLiteral("DELETE FROM PurBillVouchs WHERE PBVID IN (SELECT PBVID FROM PurBillVouch "
                           "WHERE cUnitCode IN ('PB01', 'PB02', 'PB03', 'PB04'))"));
    db.exec(QStringLiteral("DELETE FROM PurBillVouch WHERE cUnitCode IN ('PB01', 'PB02', 'PB03', 'PB04')"));
    t.commit();
}

// Whom the cards name.
bench::InvoiceParties parties()
{
    bench::InvoiceParties p;
    p.year = kYear;
    p.partners = {kVendors[0], kVendors[1], kVendors[2], kVendors[3]};
    p.inventories = {kInventories[0], kInventories[1], kInventories[2]};
    p.department = QStringLiteral("PB");
    // Baseline::run writes out the same pattern for its own memos.
    p.memo = QStringLiteral("材料款 %1");
    return p;
}
// Takes the baseline's dates from the same parties the desk is built with, so both sides spread
// their invoices over the year alike.
QDate dateOf(int i) { return parties().dateOf(i); }

// The login is on the last day of kYear, so no date of that year lies after it.
Session sessionOf(const std::shared_ptr<Db>& conn) { return bench::benchSession(conn, Side::AP, QDate(kYear, 12, 31)); }

// Saves and audits invoices through one service and the audit entry, as
// one card does, each in its own transaction.
class Ours {
public:
    // The desk is built once, before a stopwatch runs, and serves the blocks one after the other.
    explicit Ours(const std::shared_ptr<Db>& conn) : m_conn(conn), m_desk(sessionOf(conn), parties()) {}

    // Invoices first..first+count-1.
    Timing run(int first, int count)
    {
        Db& db = *m_conn;
        // Read before the watch starts. The second reading comes after wall() and cpu(), as a
        // braced list is evaluated from left to right, so counting stays out of the measured time.
        const StatementCounts before = countsOf(db);
        Stopwatch watch;
        for (int i = first; i < first + count; ++i) {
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
    // The counter statement is prepared on the connection of counterConnection(), the others on
    // db's own. Without a counter row the insert yields 1; from then on the conflict branch adds
    // one, and RETURNING hands the new number back in the same statement. Head and line return
    // their keys the same way for the rows that refer to them.
    explicit Baseline(Db& db)
        : m_tx(db),
          m_number(db.counterConnection().connection(),
                   QStringLiteral("INSERT INTO Ap_CancelNo (cType, cFlag, cID, iCancelNo) VALUES ('PB', 'AP', '', 1) "
                                  "ON CONFLICT (cType, cFlag, cID) DO UPDATE SET iCancelNo = Ap_CancelNo.iCancelNo + 1 "
                                  "RETURNING iCancelNo")),
          m_head(db.connection(),
                 QStringLiteral("INSERT INTO PurBillVouch (cPBVCode, cPBVBillType, dPBVDate, dSDate, cUnitCode, cVenCode, "
                                "cDepCode, cExch_Name, cExchRate, iPBVTaxRate, cPBVMemo, cPBVMaker, cPBVVerifier, "
                                "bNegative, bFirst, bIAFirst, cSource, cBusType, Zorvts) "
                                "VALUES (?, '02', ?, ?, ?, ?, 'PB', '人民币', 1, 17, ?, '基准', '基准', 0, 0, 0, "
                                "'应付', '普通采购', 1) RETURNING PBVID")),
          m_line(db.connection(),
                 QStringLiteral("INSERT INTO PurBillVouchs (PBVID, cInvCode, iPBVQuantity, iOriCost, iCost, iOriMoney, "
                                "iMoney, iOriTaxPrice, iTaxPrice, iOriSum, iSum, iOriTotal, iTotal, iTaxRate) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 17) RETURNING ID")),
          m_ledger(db.connection(),
                   QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchSType, cVouchID, dVouchDate, "
                                  "dRegDate, dPZDate, cDigest, cDwCode, cDeptCode, cInvCode, iBVid, iPrice, "
                                  "cExch_Name, iExchRate, iCAmount, iCAmount_f, iCAmount_s, cProcStyle, cCancelNo, "
                                  "bPrePay, iFlag, cCoVouchType, cCoVouchID, cSign, iClosesID, iCoClosesID) "
                                  "VALUES ('AP', ?, '02', '', ?, ?, ?, ?, ?, ?, 'PB', ?, ?, ?, '人民币', 1, ?, ?, ?, "
                                  "'02', ?, 0, 0, '02', ?, 'Z', 0, 0)"))
    {
    }

    // Invoices first..first+count-1.
    Timing run(int first, int count)
    {
        // No counts are read from the database here. The result works them out from the loop, 4 +
        // 2 * 3 = 10 per invoice or 5,000 for a block of 500, so a statement added to the loop has
        // to be added there too.
        Stopwatch watch;
        for (int i = first; i < first + count; ++i) {
            // Drawn before BEGIN, so the number is not part of the invoice's transaction and a
            // rollback would not give it back. 7 becomes "00000007"; a number longer than eight
            // digits is not cut.
            const QString serial = m_number.scalar({}).toString().rightJustified(8, QLatin1Char('0'));
            const QString date = dateText(dateOf(i));
            const QString memo = QStringLiteral("材料款 %1").arg(i);
            m_tx.begin();
            const qlonglong id = m_head.scalar({serial, date, date, kVendors[i % 4], kVendors[i % 4], memo}).toLongLong();
            for (int k = 0; k < kLines; ++k) {
                const InvoiceLine a = bench::invoiceLine(i, k, 17);
                const QVariant money = a.money.toVariant();
                const QVariant tax = a.tax.toVariant();
                const QVariant sum = a.sum.toVariant();
                // Original and home amounts take the same value, since the exchange rate in the
                // statements is 1. The key that comes back ties the ledger row to this line
                // through iBVid.
                const qlonglong lineId =
                    m_line.scalar({id, kInventories[k], a.qty, a.price, a.price, money, money, tax, tax, sum, sum}).toLongLong();
                // The unit price is stored with tax, so 100 becomes 117. The factor has to agree
                // with the 17 passed to invoiceLine and the 17 written in the head and line
                // INSERTs.
                m_ledger.run({dateOf(i).month(), serial, date, date, date, memo, kVendors[i % 4], kInventories[k], lineId,
                              a.price * 1.17, sum, sum, a.qty, QStringLiteral("JZ02") + serial, serial});
            }
            m_tx.commit();
        }
        // Per invoice: the number, BEGIN, the head, three lines, three ledger rows, COMMIT.
        return {watch.wall(), watch.cpu(), {qint64(count) * (4 + 2 * kLines), std::exchange(m_unreported, 0), 0}};
    }

private:
    // One for each Kept below. The first run reports them and sets the field to 0, so later blocks
    // do not count them again.
    qint64 m_unreported = 4;  // the statements are prepared once, before the first run
    TransactionStatements m_tx;
    Kept m_number, m_head, m_line, m_ledger;
};

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared ahead of the connection and therefore destroyed after it, so the connection is
    // released before the directory is removed.
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("purbill"), 10000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db);
    QTextStream out(stdout);

    // Rows of earlier use are taken off later, so the check also holds on a database that is not
    // empty.
    const qint64 rowsBefore = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AP'")).toLongLong();
    Ours service(conn);
    Baseline plain(db);
    Timing ours, baseline;
    bench::takeTurns(
        args.size, kBlock, [&](int first, int n) { return service.run(first, n); },
        [&](int first, int n) { return plain.run(first, n); }, ours, baseline);
    const qint64 posted = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AP'")).toLongLong() - rowsBefore;
    // Both sides owe one ledger row per invoice line: 10,000 invoices give 2 * 10,000 * 3 =
    // 60,000. Times of sides that wrote different amounts of data could not be compared.
    if (posted != 2 * qint64(args.size) * kLines)
        die(QStringLiteral("expected %1 ledger rows, found %2").arg(2 * args.size * kLines).arg(posted));
    cleanUp(db);
    const bool postgres = !db.isSqlite();
    out << "invoices: " << args.size << " of " << kLines << " lines, database: " << conn->displayUrl() << "\n";
    bench::report(out, QStringLiteral("ours"), ours, args.size, postgres, QStringLiteral("invoice"));
    bench::report(out, QStringLiteral("baseline"), baseline, args.size, postgres, QStringLiteral("invoice"));
    out << bench::summaryLine(QStringLiteral("purbill"), ours.wall, baseline.wall) << "\n";
    return 0;
}
