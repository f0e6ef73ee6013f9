// The detail ledgers over the balance benchmark's general ledger of N
// voucher lines: the customer detail ledger over every customer and the
// account detail ledger of one receivable account, with the general
// ledger holding the openings and without, each filling a LedgerSheet.
// The baseline is hand-written SQL giving the same figures: the running
// balance of every line by a window sum over the pair, the month, year
// and customer totals by grouped statements; each baseline row is
// compared with the grid's row of the same place. Prints the time to the
// first 100 rows, the peak resident memory and the summary line.
//
//   bench_detailledger [--size N] [--db URL]     (default 1000000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"
#include "support/LedgerBookData.h"

#include "ledgers/DetailLedger.h"
#include "ledgers/LedgerKinds.h"
#include "platform/db/Db.h"
#include "platform/db/ForwardReader.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"
#include "shell/LedgerSheet.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;

namespace {

constexpr int kFirstPeriod = 4;  // the first period of use when the ledger lacks the openings
constexpr int kStart = 6;

// Passes the rows on to the sheet and notes when the 100th arrived.
class TimedSink : public LedgerRowSink {
public:
    explicit TimedSink(LedgerSheet& sheet) : m_sheet(sheet) {}
    void reset(int rows, int fixedRows, int fixedCols) override { m_sheet.reset(rows, fixedRows, fixedCols); }
    void addRow(const QString& cells, std::optional<std::uint32_t> colour) override
    {
        m_sheet.addRow(cells, colour);
        if (++m_added == 100) firstHundred = clock.wall();
    }
    int rowCount() const override { return m_sheet.rowCount(); }
    QString cellText(int row, int col) const override { return m_sheet.cellText(row, col); }
    void setRedraw(bool on) override { m_sheet.setRedraw(on); }

    Stopwatch clock;
    double firstHundred = 0;

private:
    LedgerSheet& m_sheet;
    int m_added = 0;
};

struct Ledger {
    const char* name;
    int icx;
    const char* account;  // empty: all
    const char* k1;       // the baseline's level columns
    const char* k2;
};

const Ledger kLedgers[] = {
    {"customer detail ledger", 1, "", "g.ccus_id", "g.ccode"},
    {"account detail ledger of 112201", 0, "112201", "g.ccode", "g.ccus_id"},
};

// The lines the ledger reads: the general ledger's, or the side's own
// openings with the lines from the first period of use.
QString source(bool glHolds)
{
    if (glHolds)
        return QStringLiteral("(SELECT ccus_id, ccode, iPeriod, iflag, md, mc, dbill_date, csign, ino_id FROM GL_accvouch)");
    return QStringLiteral("(SELECT ccus_id, ccode, iPeriod, iflag, md, mc, dbill_date, csign, ino_id FROM GL_accvouch "
                          "WHERE iPeriod >= %1 UNION ALL SELECT cDwCode, cCode, 0, NULL, iDAmount, iCAmount, NULL, NULL, NULL "
                          "FROM Ap_Detail WHERE cFlag = 'AR' AND iPeriod = 0 AND cCode IS NOT NULL)")
        .arg(kFirstPeriod);
}

QString where(const Ledger& l)
{
    QString w = QStringLiteral(" WHERE c.cother = 'AR' AND (g.iflag IS NULL OR g.iflag = 2) AND g.ccus_id IS NOT NULL");
    if (QByteArray(l.account).size()) w += QStringLiteral(" AND g.ccode = '%1'").arg(QLatin1String(l.account));
    return w;
}

Money signedOf(const QString& word, QString amount)
{
    const Money m = Money::parse(amount.remove(QLatin1Char(','))).value_or(Money());
    return word == QStringLiteral("贷") ? -m : m;
}

// The grid's rows of one kind in order: voucher lines, month rows or
// first-level totals.
class GridWalk {
public:
    GridWalk(const LedgerSheet& sheet, int kind) : m_sheet(sheet), m_kind(kind) {}
    // The next row of the kind as its cells; empty at the end.
    QStringList next()
    {
        while (++m_row < m_sheet.rows()) {
            const QStringList c = m_sheet.rowText(m_row).split(QLatin1Char('\t'));
            if (c.size() < 21) continue;
            const bool line = !c[7].isEmpty();
            const bool month = c[8] == QStringLiteral("本月合计") || c[8] == QStringLiteral("当前合计");
            const bool item = c[8] == QStringLiteral("合    计") && !c[3].isEmpty();
            if ((m_kind == 0 && line) || (m_kind == 1 && month) || (m_kind == 2 && item)) return c;
        }
        return {};
    }

private:
    const LedgerSheet& m_sheet;
    int m_kind;
    int m_row = -1;
};

// Runs the three baseline statements, reading each forward, and checks
// each row against the grid (the checks' own time left out).
double baseline(Db& db, const Ledger& l, bool glHolds, const LedgerSheet& sheet, const QString& what)
{
    const QString k1 = QLatin1String(l.k1), k2 = QLatin1String(l.k2);
    const QString from = source(glHolds) + QStringLiteral(" g INNER JOIN code c ON c.ccode = g.ccode") + where(l);
    const QString S = QString::number(kStart);
    Stopwatch total;
    double checking = 0;
    auto check = [&](bool ok, const QString& text) {
        if (!ok) die(what + QStringLiteral(": ") + text);
    };
    {
        // Every line with its running balance: the opening of the pair
        // plus a window sum in the ledger's order.
        const QString join = source(glHolds) + QStringLiteral(" g INNER JOIN code c ON c.ccode = g.ccode");
        ForwardReader rs(db, QStringLiteral("WITH o AS (SELECT %1 AS o1, %2 AS o2, SUM(g.md - g.mc) AS b FROM ").arg(k1, k2) + from
                                 + QStringLiteral(" AND g.iPeriod < %1 GROUP BY %2, %3) SELECT %2, %3, g.csign, g.ino_id, "
                                                  "COALESCE(o.b, 0) + SUM(g.md - g.mc) OVER (PARTITION BY %2, %3 ORDER BY "
                                                  "g.iPeriod, g.dbill_date, g.csign, g.ino_id ROWS UNBOUNDED PRECEDING) FROM ")
                                       .arg(S, k1, k2)
                                 + join + QStringLiteral(" LEFT JOIN o ON o.o1 = %1 AND o.o2 = %2").arg(k1, k2) + where(l)
                                 + QStringLiteral(" AND g.iPeriod >= %1 AND g.iPeriod <= 12 ORDER BY %2, %3, g.iPeriod, "
                                                  "g.dbill_date, g.csign, g.ino_id")
                                       .arg(S, k1, k2));
        GridWalk walk(sheet, 0);
        while (rs.next()) {
            Stopwatch c;
            const QStringList row = walk.next();
            check(row.value(3) == rs.value(0).toString() && row.value(5) == rs.value(1).toString()
                      && row.value(7).section(QLatin1Char(','), 3) == rs.value(3).toString(),
                  QStringLiteral("line %1 %2 against %3").arg(rs.value(0).toString(), rs.value(3).toString(), row.join(QLatin1Char('|'))));
            check(signedOf(row.value(17), row.value(20)) == rs.value(4).toMoney(),
                  QStringLiteral("balance of %1 against %2").arg(row.join(QLatin1Char('|')), rs.value(4).toMoney().toString()));
            checking += c.wall();
        }
        check(walk.next().isEmpty(), QStringLiteral("more lines than the baseline"));
    }
    {
        // The month rows: movements of each pair and period.
        ForwardReader rs(db, QStringLiteral("SELECT %1, %2, g.iPeriod, SUM(g.md), SUM(g.mc) FROM ").arg(k1, k2) + from
                                 + QStringLiteral(" AND g.iPeriod >= %1 AND g.iPeriod <= 12 GROUP BY %2, %3, g.iPeriod "
                                                  "ORDER BY %2, %3, g.iPeriod")
                                       .arg(S, k1, k2));
        GridWalk walk(sheet, 1);
        while (rs.next()) {
            Stopwatch c;
            const QStringList row = walk.next();
            check(row.value(3) == rs.value(0).toString() && signedOf(QString(), row.value(13)) == rs.value(3).toMoney()
                      && signedOf(QString(), row.value(16)) == rs.value(4).toMoney(),
                  QStringLiteral("month row %1 against %2").arg(rs.value(0).toString(), row.join(QLatin1Char('|'))));
            checking += c.wall();
        }
    }
    {
        // The first-level totals: movements of the periods and the closing.
        ForwardReader rs(db, QStringLiteral("SELECT %1, SUM(CASE WHEN g.iPeriod >= %2 THEN g.md ELSE 0 END), "
                                            "SUM(CASE WHEN g.iPeriod >= %2 THEN g.mc ELSE 0 END), SUM(g.md - g.mc) FROM ")
                                     .arg(k1, S)
                                 + from
                                 + QStringLiteral(" AND g.iPeriod <= 12 AND %2 IS NOT NULL GROUP BY %1 "
                                                  "HAVING SUM(CASE WHEN g.iPeriod >= %3 THEN 1 ELSE 0 END) > 0 "
                                                  "OR SUM(CASE WHEN g.iPeriod = 0 THEN 0 ELSE g.md END) <> 0 "
                                                  "OR SUM(CASE WHEN g.iPeriod = 0 THEN 0 ELSE g.mc END) <> 0 "
                                                  "OR SUM(g.md - g.mc) <> 0 ORDER BY %1")
                                       .arg(k1, k2, S));
        GridWalk walk(sheet, 2);
        int n = 0;
        while (rs.next()) {
            Stopwatch c;
            const QStringList row = walk.next();
            check(row.value(3) == rs.value(0).toString() && signedOf(QString(), row.value(13)) == rs.value(1).toMoney()
                      && signedOf(QString(), row.value(16)) == rs.value(2).toMoney()
                      && signedOf(row.value(17), row.value(20)) == rs.value(3).toMoney(),
                  QStringLiteral("total of %1 (%2) against %3")
                      .arg(rs.value(0).toString(), rs.value(3).toMoney().toString(), row.join(QLatin1Char('|'))));
            ++n;
            checking += c.wall();
        }
        check(n > 0, QStringLiteral("no totals"));
    }
    return total.wall() - checking;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("detailledger"), 1000000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    bench::LedgerBookSize size;
    size.lines = args.size;
    bench::fillLedgerBook(db, size);
    db.exec(QStringLiteral("ANALYZE"));

    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.quantityDecimals = 2;
    s.lastClosedPeriod = 8;
    QTextStream out(stdout);
    double ours = 0, base = 0, firstRows = 0;
    const bool stop = false;
    for (bool glHolds : {true, false}) {
        LedgerBook book;
        book.glHoldsOpenings = glHolds;
        book.firstPeriod = glHolds ? 1 : kFirstPeriod;
        for (const Ledger& l : kLedgers) {
            const QString what = QStringLiteral("%1, ledger openings %2").arg(QLatin1String(l.name), glHolds ? "yes" : "no");
            LedgerSheet sheet;
            sheet.setCols(21);
            TimedSink sink(sheet);
            LedgerRequest r;
            LedgerKindChoice c;
            c.icx = l.icx;
            if (!ApplyLedgerKind(r, Side::AR, true, c)) die(QStringLiteral("no kind ") + what);
            r.IntMonth1 = kStart;
            r.IntMonth2 = 12;
            QString item;
            sink.clock = Stopwatch();
            LoadDetailLedger(LedgerRun{s, sink, {}, book}, r, item, QString::fromLatin1(l.account), stop);
            const double m = sink.clock.wall();
            const double p = baseline(db, l, glHolds, sheet, what);
            out << what << ": ours " << m << " s (first 100 rows " << sink.firstHundred << " s), baseline " << p << " s, "
                << sheet.rows() << " rows\n";
            out.flush();
            ours += m;
            base += p;
            firstRows = std::max(firstRows, sink.firstHundred);
        }
    }
    out << "voucher lines: " << args.size << ", customers: " << size.customers << ", database: " << conn->displayUrl()
        << ", first 100 rows at most " << firstRows << " s, peak resident memory: " << bench::peakResidentMiB() << " MiB\n";
    out << bench::summaryLine(QStringLiteral("detailledger"), ours, base) << "\n";
    return 0;
}
