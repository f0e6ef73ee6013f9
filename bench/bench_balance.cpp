// The balance tables over a general ledger of N voucher lines (twelve
// periods and the opening, 10,000 customers, currencies, quantities,
// departments, persons and items, one own opening row per partner): the
// customer, account, department and class tables and the three-column
// balance over all customers, with the general ledger holding the
// openings and without. The baseline is the hand-written grouped
// aggregate of the closing balances over the same lines; the two are
// compared figure by figure (every row's closing, the three-column
// balance's last running balance). Ends with the peak resident memory.
//
//   bench_balance [--size N] [--db URL]     (default 1000000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"
#include "support/LedgerBookData.h"

#include "ledgers/BalanceTable.h"
#include "ledgers/LedgerKinds.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;

namespace {

constexpr int kFirstPeriod = 4;  // the first period of use when the ledger lacks the openings

// Keeps each detail row's signed closing and the last line's balance,
// nothing else of the grid.
class ClosingSink : public LedgerRowSink {
public:
    // Per detail row: signed opening, period debit and credit, signed closing.
    QHash<QString, QList<Money>> closing;
    // Each three-column line that shows a balance overwrites this, so after a load it holds the
    // last one, or zero if there was none.
    Money lastBalance;
    int rows = 0;

    // Does nothing, so rows and closing survive a reset; main makes a new sink for each table
    // instead.
    void reset(int, int, int) override {}
    void addRow(const QString& text, std::optional<std::uint32_t>) override
    {
        ++rows;
        // The cell count alone tells the layouts apart: 25 cells make a line of a balance table,
        // 15 a line of the three-column balance.
        const QStringList c = text.split(QLatin1Char('\t'));
        // A line with an empty c[2] lacks the second key and is left out. The key is joined as
        // baselineTable joins its two key columns. The period debit and credit have no direction
        // word, hence the empty one passed to signedOf.
        if (c.size() == 25 && !c[2].isEmpty())
            closing.insert(c[0] + QLatin1Char('|') + c[2],
                           {signedOf(c[4], c[7]), signedOf(QString(), c[10]), signedOf(QString(), c[13]), signedOf(c[20], c[23])});
        if (c.size() == 15 && !c[10].isEmpty()) lastBalance = signedOf(c[10], c[13]);
    }
    int rowCount() const override { return rows; }
    QString cellText(int, int) const override { return QString(); }
    void setRedraw(bool) override {}

    // Turns a printed amount and its direction word into one signed figure: 贷 (credit) with
    // "1,234.50" gives -1234.50, a different or empty word 1234.50. The amount is taken by value
    // because its commas are removed in place. Text that Money cannot parse counts as zero.
    static Money signedOf(const QString& word, QString amount)
    {
        const Money m = Money::parse(amount.remove(QLatin1Char(','))).value_or(Money());
        return word == QStringLiteral("贷") ? -m : m;
    }
};

// One balance table to time: icx, statistic and second go into the LedgerKindChoice, while keys
// and byClass shape the baseline's SQL.
struct Table {
    const char* name;
    int icx;
    bool statistic;
    int second;
    const char* keys;  // the baseline's two key columns
    bool byClass;
};

// The order within keys must follow the printed cells, c[0] and then c[2], or the keys of the two
// sides would not match. So the account table names g.ccode first.
const Table kTables[] = {
    {"customer", 1, false, 0, "g.ccus_id, g.ccode", false},
    {"account", 0, false, 0, "g.ccode, g.ccus_id", false},
    {"department", 3, false, 0, "g.ccus_id, g.cdept_id", false},
    {"class", 6, false, 0, "cu.cCCCode, g.ccode", true},
};

// Gives the text to put after FROM, a table name or a bracketed subselect, with the same column
// names either way, so the queries need only the alias g.
QString source(bool glHolds)
{
    if (glHolds) return QStringLiteral("GL_accvouch");
    // Here the ledger gives only periods 4 to 12, and the openings are the period 0 rows of
    // Ap_Detail. UNION ALL pairs columns by position, so both lists must keep one order. 人民币
    // becomes NULL because sums() takes a foreign amount only where cexch_name is set.
    return QStringLiteral("(SELECT ccus_id, ccode, cdept_id, iPeriod, iflag, md, mc, cexch_name, md_f, mc_f, nd_s, nc_s "
                          "FROM GL_accvouch WHERE iPeriod >= %1 AND iPeriod <= 12 AND ccus_id IS NOT NULL UNION ALL "
                          "SELECT cDwCode, cCode, cDeptCode, 0, NULL, iDAmount, iCAmount, CASE WHEN cExch_Name = '人民币' "
                          "THEN NULL ELSE cExch_Name END, iDAmount_f, iCAmount_f, iDAmount_s, iCAmount_s FROM Ap_Detail "
                          "WHERE cFlag = 'AR' AND iPeriod = 0 AND cCode IS NOT NULL)")
        .arg(kFirstPeriod);
}

// The fifteen sums a balance row holds, as the plain aggregate writes them.
QString sums(const QString& S)
{
    QStringList out;
    // Each condition adds four columns: debit, credit, foreign net and quantity net. After the two
    // keys, the first condition fills result columns 2 to 5 and the second 6 to 9, the positions
    // baselineTable relies on.
    for (const char* cond : {"g.iPeriod < %1", "g.iPeriod >= %1", "g.iPeriod > 0"}) {
        QString c = QString::fromLatin1(cond);
        if (c.contains(QLatin1String("%1"))) c = c.arg(S);
        out << QStringLiteral("SUM(CASE WHEN %1 THEN g.md ELSE 0 END)").arg(c)
            << QStringLiteral("SUM(CASE WHEN %1 THEN g.mc ELSE 0 END)").arg(c)
            << QStringLiteral("SUM(CASE WHEN g.cexch_name IS NOT NULL AND %1 THEN g.md_f - g.mc_f ELSE 0 END)").arg(c)
            << QStringLiteral("SUM(CASE WHEN c.cmeasure IS NOT NULL AND %1 THEN g.nd_s - g.nc_s ELSE 0 END)").arg(c);
    }
    return out.join(QStringLiteral(", "));
}

QHash<QString, QList<Money>> baselineTable(Db& db, const Table& t, bool glHolds)
{
    // The start period 6 has to equal r.IntMonth1 in main, and the limit of 12 below r.IntMonth2,
    // or the two sides would sum different months.
    QString sql = QStringLiteral("SELECT %1, %3 FROM %2 g INNER JOIN code c ON c.ccode = g.ccode ")
                      .arg(QLatin1String(t.keys), source(glHolds), sums(QStringLiteral("6")));
    if (t.byClass) sql += QStringLiteral("INNER JOIN Customer cu ON cu.cCusCode = g.ccus_id ");
    sql += QStringLiteral("WHERE c.cother = 'AR' AND (g.iflag IS NULL OR g.iflag = 2) AND g.iPeriod <= 12 AND g.ccus_id IS NOT NULL ");
    if (t.icx == 3) sql += QStringLiteral("AND c.bdept <> 0 AND g.cdept_id IS NOT NULL ");
    sql += QStringLiteral("GROUP BY %1").arg(QLatin1String(t.keys));
    const RecordSet rs = db.query(sql);
    QHash<QString, QList<Money>> out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        // Columns 2 and 3 are the debit and credit before period 6, columns 6 and 7 those from
        // period 6 on. An opening of 100 with 50 debit and 30 credit closes at 120.
        const Money opening = rs.at(r, 2).toMoney() - rs.at(r, 3).toMoney();
        const Money debit = rs.at(r, 6).toMoney();
        const Money credit = rs.at(r, 7).toMoney();
        out.insert(rs.at(r, 0).toString() + QLatin1Char('|') + rs.at(r, 1).toString(),
                   {opening, debit, credit, opening + debit - credit});
    }
    return out;
}

// Checks both directions. A row missing on one side passes only if its four figures on the other
// are zero, so a table may leave out empty rows.
void compare(const QString& what, const QHash<QString, QList<Money>>& ours, const QHash<QString, QList<Money>>& base)
{
    const QList<Money> zero{Money(), Money(), Money(), Money()};
    for (auto it = base.begin(); it != base.end(); ++it)
        if (ours.value(it.key(), zero) != it.value())
            die(QStringLiteral("%1: %2 closes at %3 against %4")
                    .arg(what, it.key(), ours.value(it.key(), zero).last().toString(), it.value().last().toString()));
    for (auto it = ours.begin(); it != ours.end(); ++it)
        if (!base.contains(it.key()) && it.value() != zero) die(QStringLiteral("%1: %2 is not in the baseline").arg(what, it.key()));
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("balance"), 1000000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    bench::LedgerBookSize size;
    size.lines = args.size;
    bench::fillLedgerBook(db, size);
    // Gives the query planner statistics on the freshly filled tables before either side is timed.
    db.exec(QStringLiteral("ANALYZE"));

    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.quantityDecimals = 2;
    QTextStream out(stdout);
    double ours = 0, baseline = 0;
    for (bool glHolds : {true, false}) {
        LedgerBook book;
        book.glHoldsOpenings = glHolds;
        // Must agree with source(), which starts the ledger at kFirstPeriod when the openings are
        // kept apart.
        book.firstPeriod = glHolds ? 1 : kFirstPeriod;
        for (const Table& t : kTables) {
            const QString what = QStringLiteral("%1 table, ledger openings %2").arg(QLatin1String(t.name), glHolds ? "yes" : "no");
            ClosingSink sink;
            LedgerRequest r;
            LedgerKindChoice c;
            c.icx = t.icx;
            c.statistic = t.statistic;
            c.secondChoice = t.second;
            if (!ApplyLedgerKind(r, Side::AR, true, c)) die(QStringLiteral("no kind ") + what);
            r.IntMonth1 = 6;
            r.IntMonth2 = 12;
            QString item;
            Stopwatch mine;
            LoadBalanceTable(LedgerRun{s, sink, {}, book}, r, item, QString(), true);
            // Read before the baseline starts; the comparison further down falls outside both
            // times.
            const double m = mine.wall();
            Stopwatch plain;
            const QHash<QString, QList<Money>> base = baselineTable(db, t, glHolds);
            const double p = plain.wall();
            compare(what, sink.closing, base);
            out << what << ": ours " << m << " s, baseline " << p << " s, " << sink.closing.size() << " rows\n";
            ours += m;
            baseline += p;
        }
        // The three-column balance of every customer on the parent account.
        ClosingSink sink;
        LedgerRequest r;
        LedgerKindChoice c;
        c.icx = 2;
        ApplyLedgerKind(r, Side::AR, true, c);
        // Starts at the book's first period, so only what precedes it goes into the opening; the
        // baseline's CASE splits at the same period.
        r.IntMonth1 = std::uint8_t(book.firstPeriod);
        r.IntMonth2 = 12;
        QString all;
        Stopwatch mine;
        LoadThreeColumnBalance(LedgerRun{s, sink, {}, book}, r, all, QStringLiteral("1122"));
        const double m = mine.wall();
        Stopwatch plain;
        // The same lines by hand: grouped by period and customer, the
        // running balance by a window sum.
        const RecordSet rows = db.query(
            QStringLiteral("SELECT g.iPeriod, g.ccus_id, SUM(CASE WHEN g.iPeriod >= %2 THEN g.md ELSE 0 END), "
                           "SUM(CASE WHEN g.iPeriod >= %2 THEN g.mc ELSE 0 END), SUM(SUM(g.md - g.mc)) OVER (ORDER BY "
                           "g.iPeriod, g.ccus_id) FROM %1 g INNER JOIN code c ON c.ccode = g.ccode WHERE c.cother = 'AR' "
                           "AND c.ccode LIKE '1122%' AND (g.iflag IS NULL OR g.iflag = 2) AND g.iPeriod <= 12 "
                           "AND g.ccus_id IS NOT NULL GROUP BY g.iPeriod, g.ccus_id ORDER BY g.iPeriod, g.ccus_id")
                .arg(source(glHolds))
                .arg(book.firstPeriod));
        // Counts the period and customer groups with a debit or credit in the range. Groups from
        // before the first period have zero in both columns and are passed over.
        int moving = 0;
        for (int i = 0; i < rows.recordCount(); ++i)
            if (!rows.at(i, 2).toMoney().isZero() || !rows.at(i, 3).toMoney().isZero()) ++moving;
        // The window sum runs in the order of the rows, so the last row carries the total of all
        // groups. No rows means zero, which is also where lastBalance starts.
        const Money base = rows.isEmpty() ? Money() : rows.at(rows.recordCount() - 1, 4).toMoney();
        // Expects one line plus two for each moving group, so 3 groups make 7 lines.
        if (sink.rows != 1 + 2 * moving)
            die(QStringLiteral("three-column balance: %1 lines against %2").arg(sink.rows).arg(1 + 2 * moving));
        const double p = plain.wall();
        if (sink.lastBalance != base)
            die(QStringLiteral("three-column balance: %1 against %2").arg(sink.lastBalance.toString(), base.toString()));
        out << "three-column balance, ledger openings " << (glHolds ? "yes" : "no") << ": ours " << m << " s, baseline " << p
            << " s, " << sink.rows << " lines\n";
        ours += m;
        baseline += p;
    }
    out << "voucher lines: " << args.size << ", customers: " << size.customers << ", database: " << conn->displayUrl()
        << ", peak resident memory: " << bench::peakResidentMiB() << " MiB\n";
    out << bench::summaryLine(QStringLiteral("balance"), ours, baseline) << "\n";
    return 0;
}
