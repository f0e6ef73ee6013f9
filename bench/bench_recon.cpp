// The reconciliation with the general ledger over N receivables ledger rows
// of 2,000 customers in periods 0 to 12 and their N voucher lines (every
// 500th line changed by hand, every 101st row a copy that is never
// counted, every 97th row without voucher): the reconciliation by
// customer and currency of all customers for March to September, against
// hand-written SQL on the two tables giving the same 24 figures per
// record. Each side runs in turns.
//
//   bench_recon [--size N] [--db URL]     (default 1000000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "platform/suite/Reconciliation.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

// Fills the receivables ledger and the general ledger from one loop, then reconciles them through
// DzQuery and through one SQL statement and compares the records as text. Both results pass
// through linesOf, which reads columns by name, so the SQL has to give its columns the names that
// DzQuery uses. The seed plants the differences and the rows to be left out, and the conditions of
// the baseline have to match them.
constexpr int kCustomers = 2000;
constexpr int kRounds = 3;

QString customer(int c) { return QStringLiteral("K%1").arg(c, 5, 10, QLatin1Char('0')); }

void seed(Db& db, int size)
{
    Transaction t(db);
    // Both accounts carry 'AR' in cother, on which the baseline selects. The first has no currency
    // and no measure; the second has both, so quantities count on that one alone.
    db.exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, igrade, bend, cother) VALUES ('1122', '应收账款', 1, 1, 'AR')"));
    db.exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, igrade, bend, cother, cexch_name, cmeasure) "
                           "VALUES ('112203', '应收美元', 1, 1, 'AR', 'USD', '件')"));
    Statement cus = db.prepare(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES (?, ?, ?, ?)"));
    for (int c = 0; c < kCustomers; ++c) cus.exec({customer(c), QStringLiteral("客户") + customer(c), customer(c), c + 1});
    Statement row = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dRegDate, cDigest, cDwCode, cCode, cExch_Name, "
        "iExchRate, iDAmount, iDAmount_f, iDAmount_s, iCAmount, iCAmount_f, iCAmount_s, iFlag, cProcStyle, cPZID) "
        "VALUES ('AR', ?, ?, ?, ?, '摘要', ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO GL_accvouch (iPeriod, csign, ino_id, inid, dbill_date, cdigest, ccode, cexch_name, md, mc, md_f, mc_f, "
        "nd_s, nc_s, ccus_id, coutsysname, coutno_id) VALUES (?, '记', ?, 1, ?, '摘要', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'AR', ?)"));
    for (int i = 0; i < size; ++i) {
        const int period = i % 13;
        // Period 0 is the opening balance and is dated 1 January; otherwise the period is the
        // month. The day stays within 1 to 28, which exists in each month: i = 16 gives period 3
        // and 2 March.
        const QDate day = period == 0 ? QDate(2026, 1, 1) : QDate(2026, period, 1 + (i / 13) % 28);
        const bool usd = i % 7 == 0;
        const Money a = Money::fromCents(10000 + (i % 97) * 13);
        const Money f = usd ? Money::fromCents(1000 + (i % 89) * 7) : a;
        // 1.5 is exact in binary, so sums of it do not depend on the order in which rows are
        // added, and both sides can be compared to the last digit.
        const double q = usd ? 1.5 : 0;
        const bool debit = i % 3 != 0;
        const QString type = debit ? QStringLiteral("26") : QStringLiteral("48");
        const QString no = QString::number(i);
        // Copies get iFlag 3, which the baseline shuts out.
        const bool copy = i % 101 == 0;
        // Opening rows keep their voucher number. The baseline counts those without asking for
        // one, but leaves out later rows whose number is NULL.
        const bool noVoucher = period > 0 && i % 97 == 0;
        const QString account = usd ? QStringLiteral("112203") : QStringLiteral("1122");
        const QString currency = usd ? QStringLiteral("USD") : QStringLiteral("人民币");
        row.exec({period, type, no, day.toString(Qt::ISODate), customer(i % kCustomers), account, currency,
                  debit ? a : Money(), debit ? f : Money(), debit ? q : 0.0, debit ? Money() : a, debit ? Money() : f,
                  debit ? 0.0 : q, copy ? 3 : 0, type, noVoucher ? QVariant() : QVariant(QStringLiteral("PZ") + no)});
        // Neither kind gets a general ledger line. As the baseline leaves both out of the
        // receivables too, they cause no difference between the two ledgers.
        if (noVoucher || copy) continue;
        // The ledger's line of the row; every 500th changed by hand.
        const Money g = i % 500 == 0 ? a + Money::fromCents(100) : a;
        // The currency and its amounts are filled for dollar lines alone. A home currency line
        // leaves cexch_name NULL, and the baseline then takes md and mc as its currency amounts,
        // so a change by hand shows in both figures. For dollars it shows in the home amount only.
        line.exec({period, i + 1, day.toString(Qt::ISODate), account, usd ? QVariant(currency) : QVariant(),
                   debit ? g : Money(), debit ? Money() : g, debit ? (usd ? f : Money()) : Money(),
                   debit ? Money() : (usd ? f : Money()), debit ? q : 0.0, debit ? 0.0 : q, customer(i % kCustomers),
                   QStringLiteral("PZ") + no});
    }
    t.commit();
}

const QString kStart = QStringLiteral("2026-03-01");
// The first day after the range, for a "less than" test. ours() passes the last day itself, 30
// September, so the two have to be moved together.
const QString kEndExcl = QStringLiteral("2026-10-01");

// The records as "code|currency|24 figures" lines.
QStringList linesOf(const RecordSet& rs)
{
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        QStringList cells{rs.at(r, QStringLiteral("WLCode")).toString(), rs.at(r, QStringLiteral("cExch_Name")).toString(),
                          rs.at(r, QStringLiteral("WLName")).toString()};
        // Eight groups of three make the 24 figures: quantity with four decimals, currency amount,
        // home amount. Taking the columns by name leaves each query free in their order.
        for (const char* g : {"BA", "DA", "CA", "qc", "jf", "df", "EA", "qm"}) {
            const QString n = QLatin1String(g);
            cells << QString::number(rs.at(r, n + QStringLiteral("_s")).toDouble(), 'f', 4)
                  << rs.at(r, n + QStringLiteral("_f")).toMoney().toString() << rs.at(r, n).toMoney().toString();
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList ours(const Session& s)
{
    QString request = SetDzAttributes(QString(), {{QStringLiteral("style"), QStringLiteral("0")},
                                                  {QStringLiteral("startdate"), kStart},
                                                  {QStringLiteral("enddate"), QStringLiteral("2026-09-30")},
                                                  {QStringLiteral("bnobal"), QStringLiteral("0")},
                                                  {QStringLiteral("binc"), QStringLiteral("0")}});
    RecordSet rs;
    // The answer comes back in rs, and a text that is not empty reports failure; going on would
    // compare records that were never read.
    const QString error = DzQuery(s, request, rs);
    if (!error.isEmpty()) die(error);
    return linesOf(rs);
}

// The same figures written by hand: the side's and the ledger's sums in
// one grouped union.
QStringList baseline(Db& db)
{
    // Opening and movement exclude each other: period 0 or a date before the start is opening, the
    // rest is movement. The upper end of the range is left to the WHERE clauses.
    const QString sideOpen = QStringLiteral("(d.iPeriod = 0 OR d.dRegDate < '%1')").arg(kStart);
    const QString sideMoved = QStringLiteral("(d.iPeriod > 0 AND d.dRegDate >= '%1')").arg(kStart);
    const QString glOpen = QStringLiteral("(g.iPeriod = 0 OR g.dbill_date < '%1')").arg(kStart);
    const QString glMoved = QStringLiteral("(g.iPeriod > 0 AND g.dbill_date >= '%1')").arg(kStart);
    // Gives nine expressions in a fixed order: the opening balance, the debits and the credits,
    // each as quantity, currency amount and home amount. The opening is already netted, %3 - %4,
    // while debit and credit stay apart. The eight texts go in with one arg() call, so a text put
    // in is not searched for further placeholders.
    auto fig = [](const QString& open, const QString& moved, const QString& q1, const QString& q2, const QString& f1,
                  const QString& f2, const QString& l1, const QString& l2) {
        return QStringLiteral("CASE WHEN %1 THEN %3 - %4 ELSE 0 END, CASE WHEN %1 THEN %5 - %6 ELSE 0 END, "
                              "CASE WHEN %1 THEN %7 - %8 ELSE 0 END, CASE WHEN %2 THEN %3 ELSE 0 END, "
                              "CASE WHEN %2 THEN %5 ELSE 0 END, CASE WHEN %2 THEN %7 ELSE 0 END, "
                              "CASE WHEN %2 THEN %4 ELSE 0 END, CASE WHEN %2 THEN %6 ELSE 0 END, "
                              "CASE WHEN %2 THEN %8 ELSE 0 END")
            .arg(open, moved, q1, q2, f1, f2, l1, l2);
    };
    // An account without a measure gives quantity 0, whatever the row holds.
    const QString sideQ1 = QStringLiteral("CASE WHEN k.cmeasure IS NULL THEN 0 ELSE d.iDAmount_s END");
    const QString sideQ2 = QStringLiteral("CASE WHEN k.cmeasure IS NULL THEN 0 ELSE d.iCAmount_s END");
    const QString glQ1 = QStringLiteral("CASE WHEN k.cmeasure IS NULL THEN 0 ELSE COALESCE(g.nd_s, 0) END");
    const QString glQ2 = QStringLiteral("CASE WHEN k.cmeasure IS NULL THEN 0 ELSE COALESCE(g.nc_s, 0) END");
    // A line without currency is in home money, so its home amount stands in for the currency
    // amount.
    const QString glF1 = QStringLiteral("CASE WHEN g.cexch_name IS NULL THEN g.md ELSE g.md_f END");
    const QString glF2 = QStringLiteral("CASE WHEN g.cexch_name IS NULL THEN g.mc ELSE g.mc_f END");
    // Stands in for the nine figures of the other ledger, so that both halves of the union have 18
    // columns.
    const QString zeros = QStringLiteral("0, 0, 0, 0, 0, 0, 0, 0, 0");
    QStringList v;
    for (int i = 0; i < 18; ++i) v << QStringLiteral("v%1").arg(i);
    QString sideCols, glCols;
    {
        // The text is cut before each top-level CASE so that the pieces can be named. The nested
        // CASEs follow THEN or a minus sign, not a comma, so exactly nine pieces come out. The
        // separator takes the word CASE with it, and the loop below puts it back on all but the
        // first piece.
        QStringList a = fig(sideOpen, sideMoved, sideQ1, sideQ2, QStringLiteral("d.iDAmount_f"), QStringLiteral("d.iCAmount_f"),
                            QStringLiteral("d.iDAmount"), QStringLiteral("d.iCAmount"))
                            .split(QStringLiteral(", CASE"));
        for (int i = 1; i < a.size(); ++i) a[i].prepend(QStringLiteral("CASE"));
        for (int i = 0; i < a.size(); ++i) a[i] += QStringLiteral(" AS v%1").arg(i);
        sideCols = a.join(QStringLiteral(", "));
        QStringList z = zeros.split(QStringLiteral(", "));
        // v0 to v8 are the receivables' figures and v9 to v17 the general ledger's.
        for (int i = 0; i < z.size(); ++i) z[i] += QStringLiteral(" AS v%1").arg(9 + i);
        sideCols += QStringLiteral(", ") + z.join(QStringLiteral(", "));
        // No names are needed here, as a union takes them from its first SELECT. What counts is
        // the position: the zeros come first, so these figures fall on v9 to v17.
        glCols = zeros + QStringLiteral(", ")
                 + fig(glOpen, glMoved, glQ1, glQ2, glF1, glF2, QStringLiteral("g.md"), QStringLiteral("g.mc"));
    }
    QStringList sums;
    // Every third column is a quantity and is summed as a floating point number, the money columns
    // as whole numbers.
    for (int i = 0; i < 18; ++i)
        sums << (i % 3 == 0 ? QStringLiteral("CAST(SUM(u.v%1) AS DOUBLE PRECISION)") : QStringLiteral("CAST(SUM(u.v%1) AS BIGINT)"))
                    .arg(i);
    const char* names[] = {"BA", "DA", "CA", "qc", "jf", "df"};
    for (int i = 0; i < 18; ++i) {
        // i / 3 picks the group and i % 3 the kind of figure: v7 is group 2, kind 1, hence CA_f.
        const QString n = QLatin1String(names[i / 3]);
        sums[i] += QStringLiteral(" AS ") + (i % 3 == 0 ? n + QStringLiteral("_s") : i % 3 == 1 ? n + QStringLiteral("_f") : n);
    }
    // The closing balance is opening plus debits less credits. For b = 0 the quantity is v0 + v3 -
    // v6, for b = 9 it is v9 + v12 - v15.
    for (int b : {0, 9}) {
        const QString n = b == 0 ? QStringLiteral("EA") : QStringLiteral("qm");
        sums << QStringLiteral("CAST(SUM(u.v%1 + u.v%2 - u.v%3) AS DOUBLE PRECISION) AS %4_s").arg(b).arg(b + 3).arg(b + 6).arg(n)
             << QStringLiteral("CAST(SUM(u.v%1 + u.v%2 - u.v%3) AS BIGINT) AS %4_f").arg(b + 1).arg(b + 4).arg(b + 7).arg(n)
             << QStringLiteral("CAST(SUM(u.v%1 + u.v%2 - u.v%3) AS BIGINT) AS %4").arg(b + 2).arg(b + 5).arg(b + 8).arg(n);
    }
    // The union is grouped by customer and currency, so COALESCE gives general ledger lines
    // without a currency the name the receivables use; otherwise home amounts of one customer
    // would split into two records. The left join keeps a code without a customer record. The
    // order by code and currency matters, since main compares the lists position by position.
    const QString sql =
        QStringLiteral("SELECT u.wl AS WLCode, u.ex AS cExch_Name, MAX(c.cCusName) AS WLName, %1 FROM ("
                       "SELECT d.cDwCode AS wl, d.cExch_Name AS ex, %2 FROM Ap_Detail d JOIN code k ON k.ccode = d.cCode "
                       "WHERE d.cFlag = 'AR' AND k.cother = 'AR' AND (d.iPeriod = 0 OR d.dRegDate < '%4') AND d.iFlag <> 3 "
                       "AND (d.iPeriod = 0 OR d.cPZID <> '') "
                       "UNION ALL SELECT g.ccus_id, COALESCE(g.cexch_name, '人民币'), %3 FROM GL_accvouch g "
                       "JOIN code k ON k.ccode = g.ccode WHERE k.cother = 'AR' AND (g.iPeriod = 0 OR g.dbill_date < '%4') "
                       "AND (g.iflag IS NULL OR g.iflag = 2) AND g.ccus_id IS NOT NULL) u "
                       "LEFT JOIN Customer c ON c.cCusCode = u.wl GROUP BY u.wl, u.ex ORDER BY u.wl, u.ex")
            .arg(sums.join(QStringLiteral(", ")), sideCols, glCols, kEndExcl);
    return linesOf(db.query(sql));
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("recon"), 1000000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    // Gives the planner statistics on the rows just loaded, before either side is timed.
    db.exec(QStringLiteral("ANALYZE"));
    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.loginDate = QDate(2026, 6, 30);
    // The calendar is of 2026, the year in which the seeded rows and the range asked lie.
    s.calendar = AccountCalendar(2026);
    QTextStream out(stdout);
    Timing mine, plain;
    QStringList mineRows, plainRows;
    bench::takeTurns(
        kRounds, 1,
        [&](int, int) {
            // The counts are read outside the watch and the rows are kept outside the lambda, so
            // the comparison adds nothing to the time.
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            mineRows = ours(s);
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            plainRows = baseline(db);
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        mine, plain);
    // Covers number, order and content of the records at once. value(0) gives an empty text for an
    // empty list, where an index would be out of range.
    if (mineRows != plainRows)
        die(QStringLiteral("records differ: %1 against %2, first %3 against %4")
                .arg(mineRows.size())
                .arg(plainRows.size())
                .arg(mineRows.value(0), plainRows.value(0)));
    out << "ledger rows: " << args.size << ", customers: " << kCustomers << ", records: " << mineRows.size()
        << ", database: " << conn->displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    bench::report(out, QStringLiteral("ours"), mine, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("baseline"), plain, kRounds, postgres, QStringLiteral("run"));
    out << bench::summaryLineWithPeak(QStringLiteral("recon"), mine.wall, plain.wall) << "\n";
    return 0;
}
