// The standard reports over N receivables ledger rows of 2,000 customers
// in periods 0 to 12: the balance table of all customers for months 1 to
// 6, and the detail ledger of one customer for the year, against
// hand-written SQL on the ledger table giving the same rows (the grouped
// sums, and the customer's rows with their running balance). Each side
// runs in turns. Then the balance table with the unaudited documents,
// receipts and the related vendors' rows (N / 10 payables rows of 2,000
// vendors, four documents per customer, one audited) against hand-written
// SQL over the ledger and document tables.
//
//   bench_stdreports [--size N] [--db URL]     (default 1000000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "reports/ReportCallBack.h"
#include "reports/StandardReports.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

constexpr int kCustomers = 2000;
constexpr int kRounds = 4;
// The code customer(7) gives, so it is one of the seeded customers as long as the size is above 7.
// With a million rows it has 500 of them.
const QString kAsked = QStringLiteral("K00007");

QString customer(int c) { return QStringLiteral("K%1").arg(c, 5, 10, QLatin1Char('0')); }
QString vendor(int c) { return QStringLiteral("W%1").arg(c, 5, 10, QLatin1Char('0')); }

// Rows are spread by remainders of the row number, so each run writes the same data and both sides
// can be compared line by line.
void seed(Db& db, int size)
{
    Transaction t(db);
    Statement cus = db.prepare(
        QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid, cRelVendor) VALUES (?, ?, ?, ?, ?)"));
    Statement ven = db.prepare(
        QStringLiteral("INSERT INTO Vendor (cVenCode, cVenName, cVenAbbName, iid, cRelCustomer) VALUES (?, ?, ?, ?, ?)"));
    for (int c = 0; c < kCustomers; ++c) {
        // Customer c and vendor c point at each other. The related vendors' rows reach their
        // customer through this pair.
        cus.exec({customer(c), QStringLiteral("客户") + customer(c), customer(c), c + 1, vendor(c)});
        ven.exec({vendor(c), QStringLiteral("供应商") + vendor(c), vendor(c), c + 1, customer(c)});
    }
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dRegDate, cDigest, cDwCode, cExch_Name, "
        "iExchRate, iDAmount, iDAmount_f, iDAmount_s, iCAmount, iCAmount_f, iCAmount_s, iFlag, cProcStyle, cPZID) "
        "VALUES ('AR', ?, ?, ?, ?, ?, ?, '人民币', 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < size; ++i) {
        // Period 0 holds the opening rows, dated the first of January. Other periods are dated in
        // their own month: row 14 has period 1 and day 1 + 14 / 13 = 2.
        const int period = i % 13;
        const QDate day = period == 0 ? QDate(2026, 1, 1) : QDate(2026, period, 1 + (i / 13) % 28);
        const Money a = Money::fromCents(10000 + (i % 97) * 13);
        // Two rows in three are debits of type 26, the third is a credit of type 48, so balances
        // mostly grow on the debit side.
        const bool debit = i % 3 != 0;
        const QString type = debit ? QStringLiteral("26") : QStringLiteral("48");
        const QString no = QString::number(i);
        // Every 101st row gets iFlag 3, and the hand-written statements keep only iFlag < 3. A
        // report that let these rows in would fail the comparison. Only debit rows carry a
        // quantity.
        line.exec({period, type, no, day.toString(Qt::ISODate), QStringLiteral("摘要"), customer(i % kCustomers),
                   debit ? a : Money(), debit ? a : Money(), debit ? 2.0 : 0.0, debit ? Money() : a, debit ? Money() : a,
                   0.0, i % 101 == 0 ? 3 : 0, type, QStringLiteral("PZ") + no});
    }
    // The vendors' payables rows: invoices credit, payments debit.
    Statement apLine = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, dRegDate, cDigest, cDwCode, cExch_Name, "
        "iExchRate, iDAmount, iDAmount_f, iCAmount, iCAmount_f, iFlag, cProcStyle) "
        "VALUES ('AP', ?, ?, ?, ?, '摘要', ?, '人民币', 1, ?, ?, ?, ?, 0, ?)"));
    // A tenth as many payables rows, which reach a report only when the related vendors are asked
    // for.
    for (int i = 0; i < size / 10; ++i) {
        const int period = i % 13;
        const QDate day = period == 0 ? QDate(2026, 1, 1) : QDate(2026, period, 1 + (i / 13) % 28);
        const Money a = Money::fromCents(7000 + (i % 89) * 11);
        // The sides are turned round against the receivables: three rows in four are credits of
        // type 27, and every fourth is a debit of type 49.
        const bool credit = i % 4 != 0;
        const QString type = credit ? QStringLiteral("27") : QStringLiteral("49");
        apLine.exec({period, type, QStringLiteral("P") + QString::number(i), day.toString(Qt::ISODate),
                     vendor(i % kCustomers), credit ? Money() : a, credit ? Money() : a, credit ? a : Money(),
                     credit ? a : Money(), type});
    }
    // Per customer two unaudited documents, an audited one and an
    // unaudited receipt.
    Statement doc = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Vouch (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cexch_name, bd_c, iAmount, iAmount_f, "
        "cCheckMan) VALUES ('AR', 'R0', ?, ?, ?, '人民币', ?, ?, ?, ?)"));
    Statement bill = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cexch_name, iAmount, iAmount_f) "
        "VALUES ('AR', '48', ?, ?, ?, '人民币', ?, ?)"));
    // Document 0 adds the amount, document 1 has bd_c 0 and takes it off, document 2 is audited
    // and must not count. The receipt takes the amount off once more. Customer 3, dated in April,
    // thus has 50.03 - 50.03 - 50.03, which lowers its balance by 50.03.
    for (int c = 0; c < kCustomers; ++c) {
        // The months run over the whole year, so about half of the customers have documents after
        // June. These test the cut-off by date in the run with options.
        const QString day = QDate(2026, 1 + c % 12, 1 + c % 28).toString(Qt::ISODate);
        const Money a = Money::fromCents(5000 + c);
        for (int k = 0; k < 3; ++k)
            doc.exec({QStringLiteral("U%1-%2").arg(c).arg(k), day, customer(c), k == 1 ? 0 : 1, a, a,
                      k == 2 ? SqlValue(QStringLiteral("审核人")) : SqlValue(kNull)});
        // The insert names no cCheckMan, which the hand-written statement reads as not audited.
        bill.exec({QStringLiteral("K%1").arg(c), day, customer(c), a, a});
    }
    t.commit();
}

Session sessionOf(const std::shared_ptr<Db>& db)
{
    Session s;
    s.db = db;
    s.side = Side::AR;
    s.loginDate = QDate(2026, 6, 30);
    s.calendar = AccountCalendar(2026);
    return s;
}

// The report's rows as "code|ye" lines (the detail ledger: its running
// balances), and the number of rows.
struct Rows {
    // Kept in the order the rows arrive. main compares without sorting, so the order of the report
    // is checked as well.
    QStringList lines;
};

// A report's stored format and its filter with the defaults and values.
struct Asked {
    RptFormat format;
    RptFilter filter;
};

// Reads the stored definition, lets InitReportFilter fill in the defaults and then puts the asked
// values over them. The order matters, as defaults applied later could replace the months and the
// partner.
Asked asked(const Session& s, StdReportKind kind, const QString& partner, int m1, int m2, bool options)
{
    const QString name = StdReportName(Side::AR, kind);
    const std::optional<RptDefinition> def = rptdefs::Find(*s.db, QStringLiteral("AR"), name);
    if (!def) die(QStringLiteral("no definition of ") + name);
    RptFormat format = def->format();
    RptFilter filter = def->filter();
    InitReportFilter(s, name, filter, &format);
    // The result of itemByName is used without a test here and below, so the definition must hold
    // each item named.
    filter.itemByName(QStringLiteral("iMonth"))->setValue1(m1);
    filter.itemByName(QStringLiteral("iMonth"))->setValue2(m2);
    // Without a partner the item keeps its default, which has to mean all customers for the
    // balance table to match.
    if (!partner.isEmpty()) {
        filter.itemByName(QStringLiteral("cDwCode"))->setValue1(partner);
        filter.itemByName(QStringLiteral("cDwCode"))->setValue2(partner);
    }
    // Switches on the three extras that baselineBalanceWithOptions adds by hand: unaudited
    // documents, unaudited receipts and the related vendors' rows.
    if (options)
        for (const char* item : {"UnVerify", "uncheck", "codw"})
            filter.itemByName(QLatin1String(item))->setValue1(QStringLiteral("包含"));
    // Comes after the last value is set, so that the prepared filter takes all of them in.
    filter.prepare(true);
    return {format, filter};
}

// Runs the report and keeps two cells of each row, the partner code and the balance, as those are
// what the hand-written statements are compared on.
Rows computed(const Session& s, StdReportKind kind, const Asked& a)
{
    StdLedgerData data(Side::AR, kind);
    const QStringList cols = data.columns();
    // Looked up once, as the positions are the same for each row. Both columns must exist, because
    // the index goes straight into the row's values and -1 would become a huge number.
    const qsizetype code = cols.indexOf(QStringLiteral("cDwCode"));
    const qsizetype ye = cols.indexOf(QStringLiteral("ye"));
    Rows out;
    data.compute(s, a.filter, a.format, [&](RptRow&& r) {
        // Rows of other kinds have no counterpart in the hand-written results. The opening line of
        // the detail ledger has to arrive as a Data row, since baselineDetail writes one.
        if (r.kind != RptRowKind::Data) return;
        out.lines << RptCellText(r.values[size_t(code)]) + u'|' + RptCellText(r.values[size_t(ye)]);
    });
    return out;
}

// Looks up the definition on each call, so that reading counts towards the time of the run.
Rows ours(const Session& s, StdReportKind kind, const QString& partner, int m1, int m2)
{
    return computed(s, kind, asked(s, kind, partner, m1, m2, false));
}

// The same rows from plain SQL on the ledger table.
Rows baselineBalance(Db& db, int m1, int m2)
{
    // Name, opening, debit and credit are worked out although only the closing balance is
    // compared, so that the statement does the work of the full table. The closing sum covers each
    // period up to m2, the opening period 0 included. m1 is bound three times, once for each CASE.
    const RecordSet rs = db.query(
        QStringLiteral("SELECT d.cDwCode, MAX(c.cCusName), "
                       "CAST(SUM(CASE WHEN d.iPeriod < ? THEN d.iDAmount - d.iCAmount ELSE 0 END) AS BIGINT), "
                       "CAST(SUM(CASE WHEN d.iPeriod >= ? THEN d.iDAmount ELSE 0 END) AS BIGINT), "
                       "CAST(SUM(CASE WHEN d.iPeriod >= ? THEN d.iCAmount ELSE 0 END) AS BIGINT), "
                       "CAST(SUM(d.iDAmount - d.iCAmount) AS BIGINT) "
                       "FROM Ap_Detail d LEFT JOIN Customer c ON c.cCusCode = d.cDwCode "
                       "WHERE d.cFlag = 'AR' AND d.iFlag < 3 AND d.iPeriod <= ? GROUP BY d.cDwCode ORDER BY d.cDwCode"),
        {m1, m1, m1, m2});
    Rows out;
    // Column 5 is the closing balance.
    for (int r = 0; r < rs.recordCount(); ++r)
        out.lines << rs.at(r, 0).toString() + u'|' + RptCellText(rs.at(r, 5).toMoney());
    return out;
}

// Returns the opening balance as the first line and then one line per ledger row with the balance
// after it.
Rows baselineDetail(Db& db, const QString& partner, int m1, int m2)
{
    // All periods before m1. For m1 = 1 that is just the opening period 0.
    const Money open = db.query(QStringLiteral("SELECT CAST(SUM(iDAmount - iCAmount) AS BIGINT) FROM Ap_Detail "
                                               "WHERE cFlag = 'AR' AND cDwCode = ? AND iFlag < 3 AND iPeriod < ?"),
                                {partner, m1})
                           .at(0, 0)
                           .toMoney();
    // The running sum starts from zero at the first row of the months. Auto_ID settles the order
    // of rows with the same date, and the window and the result must use the same order or the
    // balances would jump about.
    const RecordSet rs = db.query(
        QStringLiteral("SELECT d.cVouchType, t.cTypeName, d.cVouchID, d.dRegDate, d.cDigest, d.cPZID, "
                       "d.iDAmount, d.iCAmount, SUM(d.iDAmount - d.iCAmount) OVER (ORDER BY d.dRegDate, d.Auto_ID "
                       "ROWS UNBOUNDED PRECEDING) FROM Ap_Detail d "
                       "LEFT JOIN Ap_VouchType t ON t.cTypeCode = d.cVouchType AND t.cFlag LIKE '%R%' "
                       "WHERE d.cFlag = 'AR' AND d.cDwCode = ? AND d.iFlag < 3 AND d.iPeriod >= ? AND d.iPeriod <= ? "
                       "ORDER BY d.dRegDate, d.Auto_ID"),
        {partner, m1, m2});
    Rows out;
    out.lines << partner + u'|' + RptCellText(open);
    // Adds the opening to the running sum: an opening of 150.00 and a sum of 20.00 give 170.00.
    for (int r = 0; r < rs.recordCount(); ++r)
        out.lines << partner + u'|' + RptCellText(open + rs.at(r, 8).toMoney());
    return out;
}

// The balance table with the unaudited documents and receipts and the
// related vendors' rows: every customer's closing from the ledger rows of
// both sides and the documents not audited by the end of the months.
Rows baselineBalanceWithOptions(Db& db, int m2)
{
    // The first day after the months, for m2 = 6 it is 2026-07-01. Comparing with < takes in all
    // of the last day, and addMonths carries December over into the next year.
    const QString next = QDate(2026, m2, 1).addMonths(1).toString(Qt::ISODate);
    // Each branch yields a customer code and a signed amount, and the outer sum makes the closing
    // balance. UNION ALL is needed because a plain UNION would merge equal rows, such as two
    // ledger lines of one customer with the same amount. Vendor rows are listed under the customer
    // that names the vendor, and receipts of type 48 are taken off.
    const RecordSet rs = db.query(
        QStringLiteral(
            "SELECT k, CAST(SUM(a) AS BIGINT) FROM ("
            "SELECT cDwCode AS k, iDAmount - iCAmount AS a FROM Ap_Detail WHERE cFlag = 'AR' AND iFlag < 3 AND iPeriod <= ? "
            "UNION ALL SELECT c.cCusCode, d.iDAmount - d.iCAmount FROM Ap_Detail d INNER JOIN Customer c "
            "ON c.cRelVendor = d.cDwCode WHERE d.cFlag = 'AP' AND d.iFlag < 3 AND d.iPeriod <= ? "
            "UNION ALL SELECT cDwCode, CASE WHEN bd_c = 1 THEN iAmount ELSE 0 - iAmount END FROM Ap_Vouch "
            "WHERE cFlag = 'AR' AND COALESCE(cCheckMan, '') = '' AND dVouchDate < ? "
            "UNION ALL SELECT cDwCode, CASE WHEN cVouchType = '48' THEN 0 - iAmount ELSE iAmount END FROM Ap_CloseBill "
            "WHERE cFlag = 'AR' AND COALESCE(cCheckMan, '') = '' AND dVouchDate < ?) x GROUP BY k ORDER BY k"),
        {m2, m2, next, next});
    Rows out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out.lines << rs.at(r, 0).toString() + u'|' + RptCellText(rs.at(r, 1).toMoney());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("stdreports"), 1000000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    seed(db, args.size);
    // The planner then knows the sizes of the seeded tables when both sides run.
    db.exec(QStringLiteral("ANALYZE"));
    const Session s = sessionOf(conn);
    QTextStream out(stdout);
    Timing mine, plain;
    Rows mineRows, plainRows;
    bench::takeTurns(
        kRounds, 1,
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            Rows b = ours(s, StdReportKind::Balance, QString(), 1, 6);
            Rows d = ours(s, StdReportKind::Detail, kAsked, 1, 12);
            // Each round replaces the rows of the last one, so the comparison below sees only the
            // final round of each side. The joining is still inside the timed part, as it is on
            // the other side.
            mineRows.lines = b.lines + d.lines;
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            Rows b = baselineBalance(db, 1, 6);
            Rows d = baselineDetail(db, kAsked, 1, 12);
            plainRows.lines = b.lines + d.lines;
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        mine, plain);
    // Compared in order, balance table first and then the detail ledger. Figures are printed only
    // when both sides agree.
    if (mineRows.lines != plainRows.lines)
        die(QStringLiteral("rows differ: %1 against %2 rows, first %3 against %4")
                .arg(mineRows.lines.size())
                .arg(plainRows.lines.size())
                .arg(mineRows.lines.value(0), plainRows.lines.value(0)));
    out << "ledger rows: " << args.size << ", customers: " << kCustomers << ", report rows: " << mineRows.lines.size()
        << ", database: " << conn->displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    // The count is the number of rounds, so one run means both reports together.
    bench::report(out, QStringLiteral("ours"), mine, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("baseline"), plain, kRounds, postgres, QStringLiteral("run"));
    out << bench::summaryLine(QStringLiteral("stdreports"), mine.wall, plain.wall) << "\n";

    // The definition is read once: the run times the report's statement.
    const Asked withOptions = asked(s, StdReportKind::Balance, QString(), 1, 6, true);
    // Separate timings, so that the run with options does not mix with the figures already
    // reported.
    Timing mineOpt, plainOpt;
    bench::takeTurns(
        kRounds, 1,
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            // Takes the prepared filter as it is in each round, unlike ours(), which looks the
            // definition up again.
            mineRows = computed(s, StdReportKind::Balance, withOptions);
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        [&](int, int) {
            const StatementCounts before = countsOf(db);
            Stopwatch watch;
            plainRows = baselineBalanceWithOptions(db, 6);
            return Timing{watch.wall(), watch.cpu(), countsOf(db) - before};
        },
        mineOpt, plainOpt);
    // The message shows the last row of each side. On an empty list the index is -1, for which
    // value() returns an empty string.
    if (mineRows.lines != plainRows.lines)
        die(QStringLiteral("rows with the options differ: %1 against %2 rows, last %3 against %4")
                .arg(mineRows.lines.size())
                .arg(plainRows.lines.size())
                .arg(mineRows.lines.value(mineRows.lines.size() - 1), plainRows.lines.value(plainRows.lines.size() - 1)));
    out << "with the options: report rows " << mineRows.lines.size() << "\n";
    bench::report(out, QStringLiteral("ours"), mineOpt, kRounds, postgres, QStringLiteral("run"));
    bench::report(out, QStringLiteral("baseline"), plainOpt, kRounds, postgres, QStringLiteral("run"));
    out << bench::summaryLineWithPeak(QStringLiteral("stdreports-options"), mineOpt.wall, plainOpt.wall) << "\n";
    return 0;
}
