// The debt analysis by customer with the unaudited documents, the earliest
// debt and the last business, over N receivables ledger rows of 5,000
// customers (invoices, their settlements, other documents and advances
// over fifteen months) with N/100 sales invoices (a third unverified),
// N/500 unaudited other documents and N/100 receipts (half unaudited),
// against one hand-written statement over the tables giving the same
// rows. Each side runs in turns.
//
//   bench_debt [--size N] [--db URL]     (default 1000000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "analyses/DebtAnalysis.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

// The ledger rows deal customers out by i % kCustomers, so a size below 5000 leaves the higher
// codes without ledger rows. The steps 7, 11 and 13 used for the other tables share no factor with
// 5000, so each of them passes through all the customers before one repeats.
constexpr int kCustomers = 5000;
constexpr int kRounds = 3;
// The seeded days run past this date: dayText reaches 2026-04-05, so the five days from 1 April on
// must be dropped by the end date on both sides.
const QDate kEnd(2026, 3, 31);

// Padding to five digits makes text order equal number order, as in K00042, which matters because
// equal balances are ordered by code.
QString customer(int c) { return QStringLiteral("K%1").arg(c, 5, 10, QLatin1Char('0')); }
// Offsets wrap after 460 days, from 2025-01-01 to 2026-04-05.
QString dayText(int i) { return QDate(2025, 1, 1).addDays(i % 460).toString(Qt::ISODate); }

// Fills the tables from the loop index alone, so the same size gives the same rows on either
// database. Everything goes in under one transaction through prepared statements.
void seed(Db& db, int size)
{
    Transaction t(db);
    Statement cus = db.prepare(QStringLiteral(
        "INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iCusCreLine, iid) VALUES (?, ?, ?, ?, ?)"));
    // Credit lines cycle through 0 to 300,000 in steps of 50,000, so a seventh of the customers
    // have a line of zero, which must stay distinct from no line at all.
    for (int c = 0; c < kCustomers; ++c)
        cus.exec({customer(c), QStringLiteral("客户") + customer(c), customer(c), Money::fromWhole((c % 7) * 50000), c + 1});
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dVouchDate, dRegDate, cDwCode, cExch_Name, "
        "iDAmount, iDAmount_f, iCAmount, iCAmount_f, iFlag, cProcStyle, cCoVouchType, cSign) "
        "VALUES ('AR', 1, ?, ?, ?, ?, ?, '人民币', ?, ?, ?, ?, ?, ?, ?, 'Z')"));
    for (int i = 0; i < size; ++i) {
        // Amounts run from 100.00 to 112.48: 10000 + 96 * 13 is 11248 cents.
        const Money a = Money::fromCents(10000 + (i % 97) * 13);
        // As 20 divides kCustomers, a customer's ledger rows are all of one kind: K00012 gets rows
        // 12, 5012, 10012 and so on, all settlements.
        const int kind = i % 20;  // 12 invoices, 5 settlements, 2 other documents, 1 advance
        const bool debit = kind < 12 || (kind >= 17 && kind < 19);
        const QString type = kind < 12 ? QStringLiteral("26") : (kind < 17 || kind == 19) ? QStringLiteral("48") : QStringLiteral("R0");
        // This type, not the row's own, picks the summed column: 2x goes to HK, R0 to YSK and 48
        // to SKD. A settlement is a 48 against a 26, so its credit lowers HK, while an advance is
        // a 48 against itself and raises SKD.
        const QString co = kind < 17 ? QStringLiteral("26") : kind < 19 ? QStringLiteral("R0") : QStringLiteral("48");
        // Seven rows in turn share a day, so the days start over after 3,220 rows.
        const QString day = dayText(i / 7);
        // Every 101st row gets iFlag 3, which the baseline's iFlag < 3 leaves out. The voucher and
        // registration dates are the same, so a row is inside the end date by both or by neither.
        line.exec({type, QString::number(i), day, day, customer(i % kCustomers), debit ? a : Money(), debit ? a : Money(),
                   debit ? Money() : a, debit ? Money() : a, i % 101 == 0 ? 3 : 0, type, co});
    }
    Statement sale = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouch (SBVID, cSBVCode, cVouchType, dDate, cCusCode, cexch_name, bReturnFlag, cVerifier) "
        "VALUES (?, ?, '26', ?, ?, '人民币', 0, ?)"));
    Statement saleLine = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouchs (SBVID, iNatSum, iSum, iMoneySum, iExchSum) VALUES (?, ?, ?, 0, 0)"));
    // Numbering starts at 1 because i is also the SBVID that ties the header to its line.
    for (int i = 1; i <= size / 100; ++i) {
        const Money a = Money::fromCents(20000 + (i % 89) * 17);
        // Every third invoice has a null verifier and so counts as unaudited. The verified ones
        // add nothing to HK but still count for the last sale.
        sale.exec({i, QStringLiteral("S%1").arg(i), dayText(i * 3), customer((i * 7) % kCustomers),
                   i % 3 == 0 ? SqlValue(kNull) : SqlValue("王")});
        // One line per invoice with iMoneySum at 0, so the whole amount is open and enters the
        // earliest debt.
        saleLine.exec({i, a, a});
    }
    Statement vouch = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Vouch (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, bd_c, cexch_name, iAmount, iAmount_f, "
        "iRAmount, iRAmount_f) VALUES ('AR', 'R0', ?, ?, ?, ?, '人民币', ?, ?, ?, ?)"));
    // cCheckMan is not among the inserted columns, which keeps these documents unaudited.
    for (int i = 0; i < size / 500; ++i) {
        const Money a = Money::fromCents(5000 + (i % 31) * 11);
        // Every fourth document has bd_c 0: it is subtracted from YSK and takes no part in the
        // earliest debt, which asks for bd_c = 1.
        vouch.exec({QStringLiteral("U%1").arg(i), dayText(i * 5), customer((i * 11) % kCustomers), i % 4 == 0 ? 0 : 1, a, a, a, a});
    }
    Statement bill = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cexch_name, iAmount, iAmount_f, cCheckMan) "
        "VALUES ('AR', ?, ?, ?, ?, '人民币', ?, ?, ?)"));
    for (int i = 0; i < size / 100; ++i) {
        const Money a = Money::fromCents(8000 + (i % 43) * 7);
        // Every tenth bill is a 49, which lowers SKD and is no last receipt. Those indexes are
        // even, so all the 49s are unaudited; the checked bills are all 48s, left out of SKD but
        // still counted for the last receipt.
        bill.exec({i % 10 == 0 ? QStringLiteral("49") : QStringLiteral("48"), QStringLiteral("B%1").arg(i), dayText(i * 2),
                   customer((i * 13) % kCustomers), a, a, i % 2 == 0 ? SqlValue(kNull) : SqlValue("王")});
    }
    t.commit();
}

// The session shares ownership of the connection, and its login date equals the end date of the
// analysis.
Session sessionOf(const std::shared_ptr<Db>& db)
{
    Session s;
    s.db = db;
    s.side = Side::AR;
    s.loginDate = kEnd;
    s.calendar = AccountCalendar(2026);
    return s;
}

QString dateOrEmpty(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }
// An absent amount becomes empty text and zero keeps its figure, so the comparison tells the two
// apart.
QString moneyOrEmpty(const std::optional<Money>& m) { return m ? m->toString() : QString(); }

// Runs the analysis with all three options on and turns each row handed to the callback into one
// line of twelve cells. The cell order must match the column order of kBaseline, because the two
// lists are compared as text.
QStringList ours(const Session& s)
{
    DebtSettings o;
    o.endDate = kEnd;
    o.unaudited = true;
    o.earliest = true;
    o.lastBusiness = true;
    const DebtRequest r = DebtRequestFor(Side::AR, kDebtPartner);
    QStringList out;
    QueryDebt(s, r, o, QString(), DebtDetailColumns(r), [&](const DebtRow& row) {
        out << QStringList{row.fl, row.qk.toString(), row.hk.toString(), row.ysk.toString(), row.skd.toString(),
                           moneyOrEmpty(row.creditLine), dateOrEmpty(row.earlyDate), moneyOrEmpty(row.earlyAmount),
                           dateOrEmpty(row.lastSaleDate), moneyOrEmpty(row.lastSaleAmount), dateOrEmpty(row.lastReceiptDate),
                           moneyOrEmpty(row.lastReceiptAmount)}
                   .join(u'|');
    });
    return out;
}

// The same rows in one statement over the tables themselves.
const char* const kBaseline = R"SQL(
WITH parts AS (
  SELECT cDwCode AS FL, CAST(SUM(CASE WHEN cCoVouchType LIKE '2%' THEN iDAmount - iCAmount ELSE 0 END) AS BIGINT) AS HK,
         CAST(SUM(CASE WHEN cCoVouchType LIKE 'R%' OR cCoVouchType = '60' THEN iDAmount - iCAmount ELSE 0 END) AS BIGINT) AS YSK,
         CAST(SUM(CASE WHEN cCoVouchType LIKE '4%' THEN iCAmount - iDAmount ELSE 0 END) AS BIGINT) AS SKD
  FROM Ap_Detail WHERE cFlag = 'AR' AND dRegDate <= :e AND iFlag < 3 AND COALESCE(cProcStyle, '') <> '9H'
  AND cDwCode IS NOT NULL GROUP BY cDwCode
  UNION ALL
  SELECT h.cCusCode, CAST(SUM(l.iNatSum) AS BIGINT), 0, 0 FROM SaleBillVouch h JOIN SaleBillVouchs l ON l.SBVID = h.SBVID
  WHERE h.dDate <= :e AND COALESCE(h.cVerifier, '') = '' AND COALESCE(h.cInvalider, '') = '' GROUP BY h.cCusCode
  UNION ALL
  SELECT cDwCode, 0, CAST(SUM(CASE WHEN bd_c = 1 THEN iAmount ELSE -iAmount END) AS BIGINT), 0 FROM Ap_Vouch
  WHERE cFlag = 'AR' AND dVouchDate <= :e AND COALESCE(cCheckMan, '') = '' GROUP BY cDwCode
  UNION ALL
  SELECT cDwCode, 0, 0, CAST(SUM(CASE WHEN cVouchType = '48' THEN iAmount ELSE -iAmount END) AS BIGINT) FROM Ap_CloseBill
  WHERE cFlag = 'AR' AND dVouchDate <= :e AND COALESCE(cCheckMan, '') = '' GROUP BY cDwCode
),
sums AS (
  SELECT FL, SUM(HK) + SUM(YSK) - SUM(SKD) AS QK, SUM(HK) AS HK, SUM(YSK) AS YSK, SUM(SKD) AS SKD FROM parts GROUP BY FL
  HAVING SUM(HK) + SUM(YSK) - SUM(SKD) <> 0 OR SUM(HK) <> 0 OR SUM(YSK) <> 0 OR SUM(SKD) <> 0
),
open_by_day AS (
  SELECT cDwCode, dVouchDate, SUM(a) AS a FROM (
    SELECT cDwCode, dVouchDate, SUM(iDAmount - iCAmount) AS a FROM Ap_Detail
    WHERE cFlag = 'AR' AND (cCoVouchType LIKE '2%' OR cCoVouchType LIKE 'R%' OR cCoVouchType = '60') AND cSign = 'Z'
    AND iFlag < 3 AND dRegDate <= :e GROUP BY cDwCode, dVouchDate HAVING SUM(iDAmount - iCAmount) <> 0
    UNION ALL
    SELECT h.cCusCode, h.dDate, SUM(l.iNatSum - COALESCE(l.iMoneySum, 0)) FROM SaleBillVouch h JOIN SaleBillVouchs l ON l.SBVID = h.SBVID
    WHERE h.bReturnFlag = 0 AND COALESCE(h.cInvalider, '') = '' AND COALESCE(h.cVerifier, '') = ''
    GROUP BY h.cCusCode, h.dDate HAVING SUM(l.iNatSum - COALESCE(l.iMoneySum, 0)) <> 0
    UNION ALL
    SELECT cDwCode, dVouchDate, SUM(iRAmount) FROM Ap_Vouch WHERE cFlag = 'AR' AND bd_c = 1 AND COALESCE(cCheckMan, '') = ''
    GROUP BY cDwCode, dVouchDate HAVING SUM(iRAmount) <> 0) u
  GROUP BY cDwCode, dVouchDate
),
early AS (SELECT cDwCode, MIN(dVouchDate) AS d FROM open_by_day WHERE dVouchDate <= :e GROUP BY cDwCode),
sale_by_day AS (SELECT h.cCusCode, h.dDate, SUM(l.iNatSum) AS a FROM SaleBillVouch h JOIN SaleBillVouchs l ON l.SBVID = h.SBVID
                WHERE h.bReturnFlag = 0 AND COALESCE(h.cInvalider, '') = '' AND h.dDate <= :e GROUP BY h.cCusCode, h.dDate),
last_sale AS (SELECT cCusCode, MAX(dDate) AS d FROM sale_by_day GROUP BY cCusCode),
sk_by_day AS (SELECT cDwCode, dVouchDate, SUM(iAmount) AS a FROM Ap_CloseBill WHERE cFlag = 'AR' AND cVouchType = '48'
              AND dVouchDate <= :e GROUP BY cDwCode, dVouchDate),
last_sk AS (SELECT cDwCode, MAX(dVouchDate) AS d FROM sk_by_day GROUP BY cDwCode)
SELECT s.FL, CAST(s.QK AS BIGINT), CAST(s.HK AS BIGINT), CAST(s.YSK AS BIGINT), CAST(s.SKD AS BIGINT), c.iCusCreLine,
       e.d, CAST(o.a AS BIGINT), ls.d, CAST(sd.a AS BIGINT), k.d, CAST(kd.a AS BIGINT)
FROM sums s LEFT JOIN Customer c ON c.cCusCode = s.FL
LEFT JOIN early e ON e.cDwCode = s.FL LEFT JOIN open_by_day o ON o.cDwCode = s.FL AND o.dVouchDate = e.d
LEFT JOIN last_sale ls ON ls.cCusCode = s.FL LEFT JOIN sale_by_day sd ON sd.cCusCode = s.FL AND sd.dDate = ls.d
LEFT JOIN last_sk k ON k.cDwCode = s.FL LEFT JOIN sk_by_day kd ON kd.cDwCode = s.FL AND kd.dVouchDate = k.d
ORDER BY s.QK DESC, s.FL
)SQL";

// Runs kBaseline and formats its record set just as ours() does, so both timings include making
// the text.
QStringList baseline(Db& db)
{
    QString sql = QString::fromUtf8(kBaseline);
    // The date is put in by plain text replacement at every :e, so the statement must not contain
    // those two characters for anything else.
    sql.replace(QStringLiteral(":e"), QLatin1Char('\'') + kEnd.toString(Qt::ISODate) + QLatin1Char('\''));
    const RecordSet rs = db.query(sql);
    QStringList out;
    const auto money = [&](int r, int c) { return rs.at(r, c).isNull() ? QString() : rs.at(r, c).toMoney().toString(); };
    for (int r = 0; r < rs.recordCount(); ++r) {
        QStringList cells{rs.at(r, 0).toString()};
        // Columns 1 to 5 are QK, HK, YSK, SKD and the credit line, which is null when the customer
        // is not found.
        for (int c = 1; c <= 5; ++c) cells << money(r, c);
        // Columns 6 to 11 are three pairs of date and amount. Ten characters keep yyyy-MM-dd and
        // drop a time of day if the database gives one.
        for (int c = 6; c <= 10; c += 2) cells << rs.at(r, c).toString().left(10) << money(r, c + 1);
        out << cells.join(u'|');
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared before the connection and the session, so it is destroyed after both have let go of
    // the database.
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("debt"), 1000000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    // Run after the seed has been committed, so the planner's statistics describe the full tables
    // for both sides.
    db.exec(QStringLiteral("ANALYZE"));
    const Session s = sessionOf(conn);
    QTextStream out(stdout);
    Timing mine, plain;
    QStringList mineRows, plainRows;
    bench::takeTurns(
        kRounds, 1,
        [&](int, int) {
            // The counts are read before the watch starts, and their difference leaves only this
            // run's statements.
            const StatementCounts before = countsOf(db);
            Stopwatch w;
            mineRows = ours(s);
            // Braced initialisers are evaluated left to right, so both clocks are read before the
            // second count and its cost is not timed.
            return Timing{w.wall(), w.cpu(), countsOf(db) - before};
        },
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch w;
            plainRows = baseline(db);
            return Timing{w.wall(), w.cpu(), countsOf(db) - before};
        },
        mine, plain);
    // Each round overwrites the rows, so this compares the last round of each side. Order counts
    // as well as content: balance descending, then code.
    if (mineRows != plainRows) {
        for (int i = 0; i < std::min(mineRows.size(), plainRows.size()); ++i)
            if (mineRows[i] != plainRows[i])
                die(QStringLiteral("row %1 differs: %2 against %3").arg(i).arg(mineRows[i], plainRows[i]));
        // Reached when the shared rows agree and one list is merely longer.
        die(QStringLiteral("%1 rows against %2").arg(mineRows.size()).arg(plainRows.size()));
    }
    out << "ledger rows: " << args.size << ", customers shown: " << mineRows.size() << ", database: " << conn->displayUrl()
        << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours"), mine, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("baseline"), plain, kRounds, postgres, QStringLiteral("run"));
    // The wall time is divided by the rounds and scaled to 100,000 rows: 6 s over 3 rounds of
    // 1,000,000 rows gives 6 / 3 * 100000 / 1000000 = 0.200.
    out << bench::summaryLine(QStringLiteral("debt"), mine.wall, plain.wall)
        << QStringLiteral(", ours %1 s per 100,000 rows a run").arg(mine.wall / kRounds * 100000 / args.size, 0, 'f', 3)
        << QStringLiteral(", peak resident memory %1 MiB").arg(bench::peakResidentMiB()) << "\n";
    return 0;
}
