// The multi-column ledger of account 1122 (ten subordinate accounts) over
// the balance benchmark's general ledger of N voucher lines, with one
// large customer holding a tenth of the lines besides 50 ordinary ones,
// in both models and both analyses, each building a LedgerSheet. The
// baseline is hand-written SQL giving the same figures: the running
// balance of every line by a window sum after the opening, the month
// movements and each subordinate account's month value by grouped
// statements; each baseline row is compared with the grid's row. Prints
// the peak resident memory and the summary line.
//
//   bench_multiledger [--size N] [--db URL]     (default 1000000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"
#include "support/LedgerBookData.h"

#include "ledgers/MultiLedger.h"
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

const QString kBig = QStringLiteral("KBIG");

Money signedOf(const QString& word, QString amount)
{
    const Money m = Money::parse(amount.remove(QLatin1Char(','))).value_or(Money());
    return word == QStringLiteral("贷") ? -m : m;
}

Money cellMoney(QString text) { return Money::parse(text.remove(QLatin1Char(','))).value_or(Money()); }

// The grid's voucher lines or month rows in order.
class GridWalk {
public:
    GridWalk(const LedgerSheet& sheet, bool months) : m_sheet(sheet), m_months(months) {}
    QStringList next()
    {
        while (++m_row < m_sheet.rows()) {
            const QStringList c = m_sheet.rowText(m_row).split(QLatin1Char('\t'));
            const bool month = c.value(3) == QStringLiteral("本月合计") || c.value(3) == QStringLiteral("当前合计");
            const bool line = !c.value(2).isEmpty();
            if ((m_months && month) || (!m_months && line)) return c;
        }
        return {};
    }

private:
    const LedgerSheet& m_sheet;
    bool m_months;
    int m_row = 1;
};

// The baseline for one partner; the grid's rows checked against it (the
// checks' own time left out).
double baseline(Db& db, const QString& partner, const QStringList& subs, const LedgerSheet& sheet, const QString& what)
{
    Stopwatch total;
    double checking = 0;
    auto check = [&](bool ok, const QString& text) {
        if (!ok) die(what + QStringLiteral(" ") + partner + QStringLiteral(": ") + text);
    };
    const QString valid = QStringLiteral("(iflag IS NULL OR iflag = 2) AND ccus_id = ? AND ccode IN (SELECT ccode FROM code "
                                         "WHERE ccode LIKE '1122%' AND bend = 1 AND bcus = 1)");
    {
        ForwardReader rs(db, QStringLiteral("WITH o AS (SELECT COALESCE(SUM(md - mc), 0) AS b FROM GL_accvouch WHERE iPeriod < 1 AND ")
                                 + valid + QStringLiteral(") SELECT csign, ino_id, o.b + SUM(md - mc) OVER (ORDER BY dbill_date, "
                                                          "isignseq, ino_id, inid ROWS UNBOUNDED PRECEDING) FROM GL_accvouch, o "
                                                          "WHERE iPeriod >= 1 AND iPeriod <= 12 AND ")
                                 + valid + QStringLiteral(" ORDER BY dbill_date, isignseq, ino_id, inid"),
                         {partner, partner});
        GridWalk walk(sheet, false);
        while (rs.next()) {
            Stopwatch c;
            const QStringList row = walk.next();
            check(row.value(2) == rs.value(0).toString() + QStringLiteral("-%1").arg(rs.value(1).toInt(), 4, 10, QLatin1Char('0')),
                  QStringLiteral("line %1 against %2").arg(rs.value(1).toString(), row.join(QLatin1Char('|'))));
            check(signedOf(row.value(6), row.value(7)) == rs.value(2).toMoney(),
                  QStringLiteral("balance %1 against %2").arg(rs.value(2).toMoney().toString(), row.join(QLatin1Char('|'))));
            checking += c.wall();
        }
        check(walk.next().isEmpty(), QStringLiteral("more lines than the baseline"));
    }
    {
        QString perSub;
        for (const QString& sub : subs)
            perSub += QStringLiteral(", SUM(CASE WHEN ccode LIKE '%1%' THEN md - mc ELSE 0 END)").arg(sub);
        ForwardReader rs(db, QStringLiteral("SELECT iPeriod, SUM(md), SUM(mc)") + perSub
                                 + QStringLiteral(" FROM GL_accvouch WHERE iPeriod >= 1 AND iPeriod <= 12 AND ") + valid
                                 + QStringLiteral(" GROUP BY iPeriod ORDER BY iPeriod"),
                         {partner});
        GridWalk walk(sheet, true);
        while (rs.next()) {
            Stopwatch c;
            const QStringList row = walk.next();
            bool ok = cellMoney(row.value(4)) == rs.value(1).toMoney() && cellMoney(row.value(5)) == rs.value(2).toMoney();
            for (int i = 0; i < subs.size(); ++i) ok = ok && cellMoney(row.value(8 + i)) == rs.value(3 + i).toMoney();
            check(ok, QStringLiteral("month %1 against %2").arg(rs.value(0).toString(), row.join(QLatin1Char('|'))));
            checking += c.wall();
        }
        check(walk.next().isEmpty(), QStringLiteral("more months than the baseline"));
    }
    return total.wall() - checking;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("multiledger"), 1000000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    bench::LedgerBookSize size;
    size.lines = args.size;
    bench::fillLedgerBook(db, size);
    // One large customer: every tenth customer line.
    db.exec(QStringLiteral("UPDATE GL_accvouch SET ccus_id = ? WHERE ccus_id IS NOT NULL AND i_id % 10 = 0"), {kBig});
    db.exec(QStringLiteral("ANALYZE"));

    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.calendar = AccountCalendar(2026);
    s.lastClosedPeriod = 8;
    QStringList partners{kBig};
    for (int i = 0; i < 50; ++i) partners << bench::bookCustomer(i * 197);
    QTextStream out(stdout);
    double ours = 0, base = 0;
    qint64 rows = 0;
    for (bool simple : {true, false}) {
        s.SysAppStyle = simple;
        for (bool amount : {false, true}) {
            const QString what = QStringLiteral("%1 model, %2 analysis").arg(simple ? "simple" : "detailed", amount ? "amount" : "balance");
            double m = 0, p = 0, big = 0;
            for (const QString& partner : partners) {
                SubKmList list;
                LedgerSheet sheet;
                Stopwatch clock;
                if (!GetSubKms(s, list, QStringLiteral("1122"), amount)) die(QStringLiteral("no subordinate accounts"));
                SetLedgerGrid(list, sheet);
                BuildMultiLedger(s, list, sheet, true, 1, 12, {}, partner);
                const double t = clock.wall();
                m += t;
                if (partner == kBig) big = t;
                rows += sheet.rows();
                QStringList subs;
                for (const SubKmEntry& e : list) subs << e.code;
                // The month values are the same in amount analysis only
                // for debits: the baseline checks the balance analysis.
                p += amount ? 0 : baseline(db, partner, subs, sheet, what);
            }
            out << what << ": ours " << m << " s (large customer " << big << " s)";
            if (!amount) out << ", baseline " << p << " s";
            out << "\n";
            out.flush();
            if (!amount) {
                ours += m;
                base += p;
            }
        }
    }
    out << "voucher lines: " << args.size << ", partners: " << partners.size() << ", rows built: " << rows
        << ", database: " << conn->displayUrl() << ", peak resident memory: " << bench::peakResidentMiB() << " MiB\n";
    out << bench::summaryLine(QStringLiteral("multiledger"), ours, base) << "\n";
    return 0;
}
