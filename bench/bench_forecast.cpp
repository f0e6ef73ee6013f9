// The monthly collection forecast by customer with the unaudited
// documents, every overdue amount included, over N receivables ledger rows
// of 5,000 customers (invoices, their settlements, other documents and
// advances due over fifteen months) with N/100 sales invoices (a third
// unaudited), N/500 unaudited other documents and N/100 receipts (half
// unaudited), against one hand-written statement over the tables giving
// the same rows. Each side runs in turns.
//
//   bench_forecast [--size N] [--db URL]     (default 1000000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "analyses/Forecast.h"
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

constexpr int kCustomers = 5000;
constexpr int kRounds = 3;
// baseline() leaves out whatever falls due after kEnd, and takes its column bounds from kStart.
const QDate kStart(2026, 1, 6);
const QDate kEnd(2026, 3, 31);

QString customer(int c) { return QStringLiteral("K%1").arg(c, 5, 10, QLatin1Char('0')); }
// The days run from 2025-01-01 to 2026-04-05 and then start again, so part of the data is overdue
// at kStart and part lies beyond kEnd.
QDate day(int i) { return QDate(2025, 1, 1).addDays(i % 460); }
QString dayText(int i) { return day(i).toString(Qt::ISODate); }
// Due 30 to 89 days after the document's own day. For i = 61 the document is of 2025-03-03 and
// falls due 30 + 1 = 31 days later, on 2025-04-03.
QString dueText(int i) { return day(i).addDays(30 + i % 60).toString(Qt::ISODate); }

// Nothing is deleted before or after, and the customer codes and invoice ids are fixed, so it
// expects a database that does not hold them yet.
void seed(Db& db, int size)
{
    Transaction t(db);
    Statement cus = db.prepare(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES (?, ?, ?, ?)"));
    for (int c = 0; c < kCustomers; ++c) cus.exec({customer(c), QStringLiteral("客户") + customer(c), customer(c), c + 1});
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dVouchDate, dRegDate, cAccountPDate, cDwCode, cExch_Name, "
        "iDAmount, iDAmount_f, iCAmount, iCAmount_f, iFlag, cProcStyle, cCoVouchType, cCoVouchID, cSign) "
        "VALUES ('AR', 1, ?, ?, ?, ?, ?, ?, '人民币', ?, ?, ?, ?, ?, ?, ?, ?, 'Z')"));
    for (int i = 0; i < size; ++i) {
        const Money a = Money::fromCents(10000 + (i % 97) * 13);
        // The customer is i % 5000 and 5000 is a multiple of 20, so all ledger rows of one
        // customer are of the same kind: K00003 has invoices only, K00019 advances only.
        const int kind = i % 20;  // 12 invoices, 5 settlements, 2 other documents, 1 advance
        // Invoices and other documents are debits, settlements and advances are credits.
        const bool debit = kind < 12 || (kind >= 17 && kind < 19);
        const QString type = kind < 12 ? QStringLiteral("26") : (kind < 17 || kind == 19) ? QStringLiteral("48") : QStringLiteral("R0");
        // This type decides the forecast column. A settlement is a '48' that points to a '26', so
        // it lowers the invoice column, while an advance points to '48' itself.
        const QString co = kind < 17 ? QStringLiteral("26") : kind < 19 ? QStringLiteral("R0") : QStringLiteral("48");
        const QString d = dayText(i / 7);
        // Seven rows in a row share a day, and an advance is due on its own date. Each 101st row
        // gets iFlag 3, which the baseline's iFlag < 3 leaves out.
        line.exec({type, QString::number(i), d, d, kind == 19 ? d : dueText(i / 7), customer(i % kCustomers), debit ? a : Money(),
                   debit ? a : Money(), debit ? Money() : a, debit ? Money() : a, i % 101 == 0 ? 3 : 0, type, co,
                   QString::number(i / 3)});
    }
    Statement sale = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouch (SBVID, cSBVCode, cVouchType, dDate, cAccountPDate, cCusCode, cexch_name, bReturnFlag, cVerifier) "
        "VALUES (?, ?, '26', ?, ?, ?, '人民币', 0, ?)"));
    Statement saleLine = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouchs (SBVID, iQuantity, iNatSum, iSum, iMoneySum, iExchSum) VALUES (?, 1, ?, ?, 0, 0)"));
    // Starts at 1 because i is also the SBVID that ties the line to its head. Every third invoice
    // has no verifier and so counts as unaudited.
    for (int i = 1; i <= size / 100; ++i) {
        const Money a = Money::fromCents(20000 + (i % 89) * 17);
        sale.exec({i, QStringLiteral("S%1").arg(i), dayText(i * 3), dueText(i * 3), customer((i * 7) % kCustomers),
                   i % 3 == 0 ? SqlValue(kNull) : SqlValue("王")});
        saleLine.exec({i, a, a});
    }
    Statement vouch = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Vouch (cFlag, cVouchType, cVouchID, dVouchDate, cAccountPDate, cDwCode, bd_c, cexch_name, iAmount, "
        "iAmount_f, iRAmount, iRAmount_f) VALUES ('AR', 'R0', ?, ?, ?, ?, ?, '人民币', ?, ?, ?, ?)"));
    // cCheckMan is not filled, so all of these are unaudited. Every fourth has bd_c 0 and is
    // subtracted in the forecast.
    for (int i = 0; i < size / 500; ++i) {
        const Money a = Money::fromCents(5000 + (i % 31) * 11);
        vouch.exec({QStringLiteral("U%1").arg(i), dayText(i * 5), dueText(i * 5), customer((i * 11) % kCustomers), i % 4 == 0 ? 0 : 1,
                    a, a, a, a});
    }
    Statement bill = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cexch_name, iAmount, iAmount_f, cCheckMan) "
        "VALUES ('AR', ?, ?, ?, ?, '人民币', ?, ?, ?)"));
    // Even numbers are unaudited. Type '49' falls on multiples of ten, so each '49' is among them,
    // and it counts with the opposite sign of a '48'.
    for (int i = 0; i < size / 100; ++i) {
        const Money a = Money::fromCents(8000 + (i % 43) * 7);
        bill.exec({i % 10 == 0 ? QStringLiteral("49") : QStringLiteral("48"), QStringLiteral("B%1").arg(i), dayText(i * 2),
                   customer((i * 13) % kCustomers), a, a, i % 2 == 0 ? SqlValue(kNull) : SqlValue("王")});
    }
    t.commit();
}

// The baseline has these choices built into its SQL: grouping by customer, overdue amounts in the
// first column, unaudited documents added. A change here needs the same change there.
ForecastCondition condition()
{
    ForecastCondition c;
    c.cYcObject = c.cMxObject = QStringLiteral("客户");
    c.dYcDate1 = kStart;
    c.dYcDate2 = kEnd;
    c.bPast = true;
    c.bInc = true;
    c.cQueryType = QStringLiteral("按月");
    return c;
}

// Both sides pass through this one format, so their rows can be compared as plain text.
QString cells(const QString& code, const QString& name, const QList<Money>& amounts)
{
    QStringList out{code, name};
    for (const Money& m : amounts) out << m.toString();
    return out.join(u'|');
}

QStringList ours(const Session& s)
{
    QStringList out;
    QueryForecast(s, condition(), [&](const ForecastRow& r) {
        // The order has to match the baseline's columns: the total and its three parts, then the
        // same three parts for each of the five periods.
        QList<Money> a{r.Total, r.Hk, r.Ys, r.Pre};
        for (int k = 0; k < 5; ++k) a << r.HkP[k] << r.YsP[k] << r.PreP[k];
        out << cells(r.FLCode, r.FLName, a);
    });
    return out;
}

// The same rows in one statement over the tables themselves: the ledger
// groups keep an open balance, the unaudited documents are added whole.
QStringList baseline(Db& db)
{
    // The bounds come from the program's own function, so both sides cut the periods at the same
    // days.
    const auto b = ForecastBounds(kStart, QStringLiteral("按月"));
    QString buckets;
    for (int k = 0; k < 5; ++k) {
        // The first period has no lower limit and so takes in everything overdue. Each later one
        // excludes the bound before it and includes its own, so a due date falls into one period
        // at most.
        const QString when = k == 0 ? QStringLiteral("due <= '%1'").arg(dateText(b[0]))
                                    : QStringLiteral("due > '%1' AND due <= '%2'").arg(dateText(b[k - 1]), dateText(b[k]));
        // The first arg() call fills %1 and %2 together and the second fills %3, giving columns
        // such as h1, y1 and p1 for k = 0.
        for (const char* kind : {"h", "y", "p"})
            buckets += QStringLiteral(", SUM(CASE WHEN %1 THEN %2 ELSE 0 END) AS %2%3").arg(when, QLatin1String(kind)).arg(k + 1);
    }
    QString outer;
    for (int k = 1; k <= 5; ++k)
        for (const char* kind : {"h", "y", "p"}) outer += QStringLiteral(", CAST(SUM(g.%1%2) AS BIGINT)").arg(QLatin1String(kind)).arg(k);
    // Column src keeps the sources apart until g is built, because only ledger groups (src 0) are
    // dropped when their balance is zero. Advances are positive in p but lower the total: an
    // unaudited '48' of 80 adds -80 to t and 80 to p. The final SELECT then adds the sources up
    // per customer, and its LEFT JOIN keeps codes that have no customer record. The percent signs
    // of the LIKE patterns are no place markers, as no digit follows them.
    const QString sql = QStringLiteral(R"SQL(
WITH r AS (
  SELECT cDwCode AS FL, 0 AS src, iDAmount_f - iCAmount_f AS tf, iDAmount - iCAmount AS t,
         CASE WHEN cCoVouchType LIKE '2%' THEN iDAmount - iCAmount ELSE 0 END AS h,
         CASE WHEN cCoVouchType LIKE 'R%' OR cCoVouchType = '60' THEN iDAmount - iCAmount ELSE 0 END AS y,
         CASE WHEN cCoVouchType LIKE '4%' THEN iCAmount - iDAmount ELSE 0 END AS p, cAccountPDate AS due
  FROM Ap_Detail WHERE cFlag = 'AR' AND iFlag < 3 AND cAccountPDate <= '%1' AND COALESCE(cDwCode, '') <> ''
  UNION ALL
  SELECT h.cCusCode, 1, l.iSum, l.iNatSum, l.iNatSum, 0, 0, h.cAccountPDate
  FROM SaleBillVouch h JOIN SaleBillVouchs l ON l.SBVID = h.SBVID
  WHERE COALESCE(h.cVerifier, '') = '' AND h.cAccountPDate <= '%1'
  UNION ALL
  SELECT cDwCode, 2, 0, CASE WHEN bd_c = 1 THEN iAmount ELSE -iAmount END, 0, CASE WHEN bd_c = 1 THEN iAmount ELSE -iAmount END,
         0, cAccountPDate
  FROM Ap_Vouch WHERE cFlag = 'AR' AND COALESCE(cCheckMan, '') = '' AND cAccountPDate <= '%1'
  UNION ALL
  SELECT cDwCode, 3, 0, CASE WHEN cVouchType = '48' THEN -iAmount ELSE iAmount END, 0, 0,
         CASE WHEN cVouchType = '48' THEN iAmount ELSE -iAmount END, dVouchDate
  FROM Ap_CloseBill WHERE cFlag = 'AR' AND COALESCE(cCheckMan, '') = '' AND dVouchDate <= '%1'
),
g AS (
  SELECT FL, src, SUM(t) AS t, SUM(h) AS h, SUM(y) AS y, SUM(p) AS p%2
  FROM r GROUP BY FL, src HAVING src <> 0 OR SUM(tf) <> 0 OR SUM(t) <> 0
)
SELECT g.FL, c.cCusName, CAST(SUM(g.t) AS BIGINT), CAST(SUM(g.h) AS BIGINT), CAST(SUM(g.y) AS BIGINT), CAST(SUM(g.p) AS BIGINT)%3
FROM g LEFT JOIN Customer c ON c.cCusCode = g.FL GROUP BY g.FL, c.cCusName ORDER BY g.FL
)SQL")
                            .arg(dateText(kEnd), buckets, outer);
    const RecordSet rs = db.query(sql);
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        QList<Money> a;
        // Columns 0 and 1 are code and name; the 19 after them are amounts, 4 totals and 3 for
        // each of the 5 periods.
        for (int c = 2; c < rs.fieldCount(); ++c) a << rs.at(r, c).toMoney();
        out << cells(rs.at(r, 0).toString(), rs.at(r, 1).toString(), a);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("forecast"), 1000000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    // Gives the query planner statistics on the freshly filled tables before either side is timed.
    db.exec(QStringLiteral("ANALYZE"));
    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.loginDate = kStart;
    QTextStream out(stdout);
    Timing mine, plain;
    QStringList mineRows, plainRows;
    // Each side overwrites its rows on every turn, so the comparison below sees those of the last
    // one.
    bench::takeTurns(
        kRounds, 1,
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch w;
            mineRows = ours(s);
            // The values in braces are worked out from left to right, so the clocks are read
            // before the statement counts.
            return Timing{w.wall(), w.cpu(), countsOf(db) - before};
        },
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch w;
            plainRows = baseline(db);
            return Timing{w.wall(), w.cpu(), countsOf(db) - before};
        },
        mine, plain);
    // The first row that differs is reported with both texts. The row counts are the message left
    // when one list is just the beginning of the other.
    if (mineRows != plainRows) {
        for (int i = 0; i < std::min(mineRows.size(), plainRows.size()); ++i)
            if (mineRows[i] != plainRows[i])
                die(QStringLiteral("row %1 differs: %2 against %3").arg(i).arg(mineRows[i], plainRows[i]));
        die(QStringLiteral("%1 rows against %2").arg(mineRows.size()).arg(plainRows.size()));
    }
    out << "ledger rows: " << args.size << ", customers shown: " << mineRows.size() << ", database: " << conn->displayUrl()
        << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours"), mine, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("baseline"), plain, kRounds, postgres, QStringLiteral("run"));
    out << bench::summaryLineWithPeak(QStringLiteral("forecast"), mine.wall, plain.wall) << "\n";
    return 0;
}
