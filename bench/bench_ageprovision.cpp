// The bases of the bad-debt provision over N ledger rows: the receivable
// balance and the balances of five aging intervals (0-30, 31-60, 61-90,
// 91-180, 181以上) by due date, the registration date plus the payment
// condition's credit days. The baseline is the same sums written by hand
// for the database at hand: the balance in one SELECT, the five intervals
// in one SELECT that compares day numbers. Rows of the other side, general-
// ledger copies, opening rows, receipts and unknown payment codes are
// mixed in. Each side runs three times and keeps its best time.
//
//   bench_ageprovision [--size N] [--db URL]     (default 400000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"

#include "exchange_baddebt/BadDebtProvision.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/suite/ProgramStart.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace arap;
using namespace arap::bench;

namespace {

// The login date that ages are counted back from. The seed SQL repeats it as a literal, so the two
// must change together.
const QDate kLogin(2024, 12, 31);
// Upper ends of the intervals in days; the 0 belongs to the last one, which is open-ended. The
// baseline spells out the same limits in its own SQL.
const int kBounds[] = {30, 60, 90, 180, 0};

// Runs before seeding, to clear what an interrupted run left behind, and again after the timing.
// Ledger rows go by their BENCH mark, but Ar_BadAge is emptied completely, so that the five seeded
// intervals are the only ones.
void cleanUp(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cProcStyle = 'BENCH'"));
    db.exec(QStringLiteral("DELETE FROM Ar_BadAge"));
    db.exec(QStringLiteral("DELETE FROM PayCondition WHERE cPayCode LIKE 'B%'"));
    t.commit();
}

void seed(Db& db, int size)
{
    Transaction t(db);
    for (const auto& [code, days] : {std::pair{"B30", 30}, {"B60", 60}, {"B90", 90}})
        db.exec(QStringLiteral("INSERT INTO PayCondition (cPayCode, cPayName, iPayCreDays) VALUES (?, ?, ?)"),
                {QString::fromLatin1(code), QString::fromLatin1(code), days});
    const QString days[] = {QStringLiteral("0-30"), QStringLiteral("31-60"), QStringLiteral("61-90"), QStringLiteral("91-180"),
                            QStringLiteral("181以上")};
    for (int i = 0; i < 5; ++i)
        db.exec(QStringLiteral("INSERT INTO Ar_BadAge (cNum, iCount, cDays, iRate) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("0%1").arg(i + 1), kBounds[i], days[i], double(i + 1) * 5});
    // Registration dates run from 20 days after the login date to 739 days before it, which
    // reaches every interval even after credit days are added. Rows due after the login count in
    // the first interval.
    const QString date = db.dialect().addDays(QStringLiteral("'2024-12-31'"), QStringLiteral("-(i % 760) + 20"));
    // Each property of a row hangs on a different remainder of i. Row 101 is an AR debit of
    // 1011234 with code B30, registered 81 days before the login; 30 credit days make it 51 days
    // old, so it falls in 31-60. Code BXX has no PayCondition row and must be treated as zero
    // credit days. The space after each modulo sign keeps QString::arg from taking it for a place
    // marker.
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO Ap_Detail (cFlag, iPeriod, dRegDate, cPayCode, iDAmount, iCAmount, iFlag, cProcStyle, cDwCode) "
                "SELECT CASE WHEN i % 10 = 0 THEN 'AP' ELSE 'AR' END, CASE WHEN i % 50 = 0 THEN 0 ELSE 1 + i % 12 END, %2, "
                "CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN 'B30' WHEN 2 THEN 'B60' WHEN 3 THEN 'B90' ELSE 'BXX' END, "
                "CASE WHEN i % 3 = 0 THEN 0 ELSE (i % 1000) * 10000 + 1234 END, "
                "CASE WHEN i % 3 = 0 THEN (i % 700) * 10000 ELSE 0 END, CASE WHEN i % 37 = 0 THEN 3 ELSE 0 END, 'BENCH', "
                "'C' || CAST(i % 200 AS TEXT) FROM n")
                .arg(size)
                .arg(date));
    t.commit();
}

// Joins the balance and the interval sums into one string, so a single comparison checks all six
// figures, at the precision of toString(2).
QString sums(const Money& balance, const std::vector<Money>& ages)
{
    QStringList out{balance.toString(2)};
    for (const Money& m : ages) out << m.toString(2);
    return out.join(QLatin1Char('/'));
}

// LoadAgeIntervals delivers each interval with its balance already summed, so loading the
// intervals is part of the timed work. They must come in the order of the baseline's columns, or
// the strings differ.
QString runOurs(const Session& s)
{
    const Money balance = GetArBalance(s);
    std::vector<Money> ages;
    for (const AgeInterval& a : LoadAgeIntervals(s)) ages.push_back(a.balance);
    return sums(balance, ages);
}

// The same sums by hand: due dates as day numbers against the login's.
QString runBaseline(Db& db)
{
    const bool lite = db.dialect().isSqlite();
    // SQLite keeps these dates as text, so julianday turns them into numbers that days can be
    // added to; the other branch adds an integer to a date. COALESCE gives zero credit days where
    // the join finds no payment condition.
    const QString due = lite ? QStringLiteral("julianday(d.dRegDate) + COALESCE(p.iPayCreDays, 0)")
                             : QStringLiteral("CAST(d.dRegDate AS date) + COALESCE(p.iPayCreDays, 0)");
    // The day n days before the login, as an SQL value of the same type as the due expression;
    // back(30) is 2024-12-01.
    const auto back = [&](int n) {
        const QString day = kLogin.addDays(-n).toString(Qt::ISODate);
        return lite ? QStringLiteral("julianday('%1')").arg(day) : QStringLiteral("DATE '%1'").arg(day);
    };
    const Money balance = Money::fromVariant(
        db.scalar(QStringLiteral("SELECT SUM(iDAmount) - SUM(iCAmount) FROM Ap_Detail WHERE cFlag = 'AR' AND iFlag < 3")));
    const QString net = QStringLiteral("d.iDAmount - d.iCAmount");
    // Neighbouring intervals meet without gap or overlap: due on 2024-12-01 is 30 days old and
    // goes in the first, due on 2024-11-30 is 31 days old and goes in the second. The multi-string
    // arg takes at most nine values, so the tenth marker is filled by a call of its own.
    const RecordSet rs = db.query(
        QStringLiteral("SELECT SUM(CASE WHEN %1 >= %2 THEN %7 ELSE 0 END), "
                       "SUM(CASE WHEN %1 >= %3 AND %1 <= %8 THEN %7 ELSE 0 END), "
                       "SUM(CASE WHEN %1 >= %4 AND %1 <= %9 THEN %7 ELSE 0 END), "
                       "SUM(CASE WHEN %1 >= %5 AND %1 <= %10 THEN %7 ELSE 0 END), "
                       "SUM(CASE WHEN %1 <= %6 THEN %7 ELSE 0 END) "
                       "FROM Ap_Detail d LEFT JOIN PayCondition p ON d.cPayCode = p.cPayCode "
                       "WHERE d.cFlag = 'AR' AND d.iFlag < 3")
            .arg(due, back(30), back(60), back(90), back(180), back(181), net, back(31), back(61))
            .arg(back(91)));
    std::vector<Money> ages;
    for (int i = 0; i < 5; ++i) ages.push_back(rs.field(i).toMoney());
    return sums(balance, ages);
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared before the connection and so destroyed after it: the database is closed before its
    // directory is removed.
    QTemporaryDir dir;
    const BenchArgs args = readArgs(app.arguments(), QStringLiteral("ageprovision"), 400000, dir);

    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    cleanUp(db);
    seed(db, args.size);
    const Session s = benchSession(conn, Side::AR, kLogin);

    double ours = 0, baseline = 0;
    QString result;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QString o = runOurs(s);
        const double oursTime = timer.nsecsElapsed() / 1e9;
        timer.restart();
        const QString b = runBaseline(db);
        const double baselineTime = timer.nsecsElapsed() / 1e9;
        // Checked in every round and outside both timed spans, so a time is only kept for matching
        // results.
        if (o != b) die(QStringLiteral("the two ways summed differently: %1 and %2").arg(o, b));
        // The first round sets the value, because the initial 0 would win every minimum.
        ours = round == 0 ? oursTime : std::min(ours, oursTime);
        baseline = round == 0 ? baselineTime : std::min(baseline, baselineTime);
        result = o;
    }
    cleanUp(db);

    QTextStream out(stdout);
    out << "ledger rows: " << args.size << ", balance/intervals: " << result << ", database: " << conn->displayUrl() << "\n";
    out << summaryLine(QStringLiteral("ageprovision"), ours, baseline) << "\n";
    return 0;
}
