// The plans of the balance-table statements on a generated general
// ledger with its statistics: a statement narrowed to a partner or an
// account reads the voucher lines through an index, never whole; one
// over every partner reads them once.
#include "ledgers/BalanceTable.h"
#include "ledgers/DetailLedger.h"
#include "ledgers/LedgerKinds.h"
#include "platform/db/Db.h"
#include "support/LedgerBookData.h"
#include "support/SessionFixture.h"  // prints QString values
#include "support/TestDatabase.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Builds ledger statements through the composing functions, asks the database how it would run
// them, and checks how the plan reaches the voucher lines. One generated database serves the whole
// suite, while every test opens its own connection and session on it. A test fills a request,
// composes a statement, and hands it to readsOf, which turns the plan text of SQLite or PostgreSQL
// into two lists: reads of a book table, and those among them that walk it whole. Narrowed
// statements must leave the second list empty; unnarrowed ones are held to a number of reads.
class BalancePlanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("ledger-book-100000-2"), [](Db& db) {
            bench::LedgerBookSize size;
            size.lines = 100000;
            size.customers = 2000;
            size.vendors = 500;
            bench::fillLedgerBook(db, size);
            // The statistics have to be gathered after the rows are in. Planners weigh an index
            // against a whole read by them, so figures taken from empty tables could turn the
            // expected seeks into scans.
            db.exec(QStringLiteral("ANALYZE"));
        });
    }
    // Lets go of the database at the end of the suite instead of leaving it to the destruction of
    // statics at program exit.
    static void TearDownTestSuite() { s_db.reset(); }
    void SetUp() override
    {
        // A fresh connection per test also keeps PostgreSQL's prepared statements apart, since
        // their names belong to one connection.
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.side = Side::AR;
    }

    // The plan's lines that read a book table: whole reads, and all.
    struct Reads {
        QStringList whole;
        QStringList all;
    };

    // Asks for the plan without running the statement, then matches the plan line by line. SQLite
    // names the alias in its plan and takes the parameters bound; PostgreSQL names the table and
    // goes through a prepared statement. Lines about other tables, sorts or joins match neither
    // pattern and are dropped.
    Reads readsOf(const LedgerStatement& st)
    {
        Reads r;
        if (s.db->isSqlite()) {
            const RecordSet plan = s.db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + st.sql, st.params);
            // The source is always "g" (in the partner views too); "d" the opening rows.
            static const QRegularExpression read(QStringLiteral("^(SCAN|SEARCH) (g|d)\\b"));
            for (int i = 0; i < plan.recordCount(); ++i) {
                const QString detail = plan.at(i, QStringLiteral("detail")).toString();
                const QRegularExpressionMatch m = read.match(detail);
                if (!m.hasMatch()) continue;
                r.all << detail;
                // SCAN counts as a whole read even when SQLite adds an index to it, because it
                // then walks that index from end to end; SEARCH is the one that seeks.
                if (m.captured(1) == QLatin1String("SCAN")) r.whole << detail;
            }
            return r;
        }
        QString sql = st.sql;
        int n = 0;
        // Numbers the placeholders from left to right, so "a = ? AND b = ?" becomes "a = $1 AND b
        // = $2". The search resumes where the replacement was put, and that holds no question
        // mark, so the loop ends. A question mark inside a quoted text would be numbered too, so
        // the statements must not carry one.
        for (qsizetype i = sql.indexOf(QLatin1Char('?')); i >= 0; i = sql.indexOf(QLatin1Char('?'), i))
            sql.replace(i, 1, QStringLiteral("$%1").arg(++n));
        QStringList literals;
        // Values go in as quoted text with inner quotes doubled: P'02 becomes 'P''02'. PostgreSQL
        // gives such a literal the type it inferred for the parameter, so numbers and dates need
        // no case of their own.
        for (const SqlValue& v : st.params)
            literals << QLatin1Char('\'') + v.variant().toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        s.db->exec(QStringLiteral("PREPARE arap_balance_probe AS ") + sql);
        // A newly prepared statement is planned for the values given, so the statistics of this
        // very partner or account count. EXECUTE accepts no empty parentheses, hence the list is
        // left out when there are no parameters.
        const RecordSet plan = s.db->query(QStringLiteral("EXPLAIN EXECUTE arap_balance_probe") +
                                           (literals.isEmpty() ? QString() : QLatin1Char('(') + literals.join(QStringLiteral(", ")) + QLatin1Char(')')));
        // Frees the name for the next case: a test calls this function repeatedly on one
        // connection, and a second PREPARE under the same name would fail.
        s.db->exec(QStringLiteral("DEALLOCATE arap_balance_probe"));
        // The pattern is not anchored, so "Parallel Seq Scan on gl_accvouch" is found as well. The
        // closing word boundary keeps out "Bitmap Index Scan on" an index whose name merely begins
        // with the table's name; that access is counted once, by its heap scan.
        static const QRegularExpression read(
            QStringLiteral("(Seq Scan|Index Scan|Index Only Scan|Bitmap Heap Scan)( using \\w+)? on (gl_accvouch|ap_detail)\\b"));
        for (int i = 0; i < plan.recordCount(); ++i) {
            const QString line = plan.at(i, 0).toString().trimmed();
            const QRegularExpressionMatch m = read.match(line);
            if (!m.hasMatch()) continue;
            r.all << line;
            if (m.captured(1) == QLatin1String("Seq Scan")) r.whole << line;
        }
        return r;
    }

    // The months are set after the kind has been applied, so 6 to 12 stand whatever the kind puts
    // into the request. A refused kind fails the test but still returns the request, so the loop
    // goes on to its other cases.
    LedgerRequest request(int icx, int second = 0)
    {
        LedgerRequest r;
        LedgerKindChoice c;
        c.icx = icx;
        c.secondChoice = second;
        EXPECT_TRUE(ApplyLedgerKind(r, Side::AR, true, c));
        r.IntMonth1 = 6;
        r.IntMonth2 = 12;
        return r;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
    LedgerRows grid;
};

TEST_F(BalancePlanTest, NarrowedStatementsSeekTheLines)
{
    struct Case {
        const char* name;
        int icx, second;
        QString item, account;
        bool three;
    };
    const QString partner = bench::bookCustomer(17);
    const Case cases[] = {
        {"customer table of one customer", 1, 0, partner, QString(), false},
        {"customer table of one account", 1, 0, QString(), QStringLiteral("112203"), false},
        {"account table under a parent account", 0, 0, QString(), QStringLiteral("1122"), false},
        {"class table of one customer's class, one account", 6, 0, QString(), QStringLiteral("112203"), false},
        {"three-column balance of one customer", 2, 0, partner, QStringLiteral("1122"), true},
        {"three-column balance of one account", 2, 0, QString(), QStringLiteral("112203"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerRequest r = request(c.icx, c.second);
        // A copy for each case, so whatever the composing call does with it stays out of the case
        // table.
        QString item = c.item;
        const LedgerRun run{s, grid, {}, LedgerBook{}};
        const LedgerStatement st = c.three ? ComposeThreeColumnStatement(run, r, item, c.account).statement
                                           : ComposeBalanceStatement(run, r, item, c.account);
        const Reads reads = readsOf(st);
        // Without this check a plan in which no line matched would pass the next one, as an empty
        // list has no whole reads either.
        EXPECT_FALSE(reads.all.isEmpty());
        EXPECT_TRUE(reads.whole.isEmpty()) << reads.whole.join(QLatin1Char('\n')).toStdString();
    }
}

// Here the count matters and not the kind of access: reading every partner may well scan the
// table, but a second pass for, say, the opening balance would show up as a second read.
TEST_F(BalancePlanTest, UnnarrowedStatementsReadTheLinesOnce)
{
    struct Case {
        const char* name;
        int icx, second;
        bool three;
    };
    const Case cases[] = {
        {"customer table", 1, 0, false},  {"account table", 0, 0, false},    {"department table", 3, 0, false},
        {"class table", 6, 0, false},     {"district table", 7, 1, false},   {"three-column, all customers", 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerRequest r = request(c.icx, c.second);
        QString item;
        const LedgerRun run{s, grid, {}, LedgerBook{}};
        const LedgerStatement st = c.three ? ComposeThreeColumnStatement(run, r, item, QString()).statement
                                           : ComposeBalanceStatement(run, r, item, QString());
        const Reads reads = readsOf(st);
        EXPECT_EQ(reads.all.size(), 1) << reads.all.join(QLatin1Char('\n')).toStdString();
    }
}

// Without the openings in the general ledger, PostgreSQL reads the side's
// opening rows and the lines in the statement itself (SQLite reads its
// copy of them): narrowed, both are sought; over every partner, each
// table is read once.
TEST_F(BalancePlanTest, StatementsWithTheSidesOpeningsReadEachTableOnce)
{
    if (s.db->isSqlite()) GTEST_SKIP() << "SQLite reads the copied lines";
    LedgerBook book;
    book.glHoldsOpenings = false;
    // The book starts in period 4, ahead of the requested months 6 to 12.
    book.firstPeriod = 4;
    struct Case {
        const char* name;
        int icx, second;
        QString item, account;
        bool three, narrowed;
    };
    const QString partner = bench::bookCustomer(17);
    const Case cases[] = {
        {"customer table of one customer", 1, 0, partner, QString(), false, true},
        {"class table of one account", 6, 0, QString(), QStringLiteral("112203"), false, true},
        {"customer table", 1, 0, QString(), QString(), false, false},
        {"department table", 3, 0, QString(), QString(), false, false},
        {"class table", 6, 0, QString(), QString(), false, false},
        {"district table", 7, 1, QString(), QString(), false, false},
        {"three-column balance of one customer", 2, 0, partner, QStringLiteral("1122"), true, true},
        {"three-column balance of one account", 2, 0, QString(), QStringLiteral("112203"), true, true},
        {"three-column, all customers", 2, 0, QString(), QString(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerRequest r = request(c.icx, c.second);
        QString item = c.item;
        const LedgerRun run{s, grid, {}, book};
        const LedgerStatement st = c.three ? ComposeThreeColumnStatement(run, r, item, c.account).statement
                                           : ComposeBalanceStatement(run, r, item, c.account);
        const Reads reads = readsOf(st);
        EXPECT_EQ(reads.all.size(), 2) << reads.all.join(QLatin1Char('\n')).toStdString();
        // Two reads of the voucher lines would satisfy the count above as well; the name proves
        // that the opening rows are among what was read.
        EXPECT_TRUE(reads.all.join(QLatin1Char('\n')).contains(QLatin1String("ap_detail")));
        if (c.narrowed) {
            EXPECT_TRUE(reads.whole.isEmpty()) << reads.whole.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(BalancePlanTest, NarrowedDetailStatementsSeekTheLines)
{
    struct Case {
        const char* name;
        int icx;
        QString item, account;
    };
    const QString partner = bench::bookCustomer(17);
    const Case cases[] = {
        {"customer detail ledger of one customer", 1, partner, QString()},
        {"customer detail ledger of one account", 1, QString(), QStringLiteral("112203")},
        {"account detail ledger under a parent account", 0, QString(), QStringLiteral("1122")},
        {"three-column detail ledger of one customer", 2, partner, QStringLiteral("1122")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerRequest r = request(c.icx);
        QString item = c.item;
        const LedgerRun run{s, grid, {}, LedgerBook{}};
        const DetailStatement d = ComposeDetailStatement(run, r, item, c.account, c.icx == 2);
        // Opening and lines are joined into one statement so that a single plan shows both. The
        // placeholders are positional, so the opening's parameters must come first and those of
        // the lines after them.
        LedgerStatement st{d.opening.sql + QStringLiteral(" UNION ALL ") + d.lines.sql, d.opening.params};
        for (const SqlValue& v : d.lines.params) st.params.push_back(v);
        const Reads reads = readsOf(st);
        EXPECT_EQ(reads.all.size(), 2) << reads.all.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reads.whole.isEmpty()) << reads.whole.join(QLatin1Char('\n')).toStdString();
    }
    // A ledger over every customer is read a range of customers at a time:
    // each range seeks its lines.
    LedgerRequest r = request(1);
    QString item;
    const LedgerRun run{s, grid, {}, LedgerBook{}};
    const DetailStatement d = ComposeDetailStatement(run, r, item, QString(), false);
    ASSERT_FALSE(d.rangeCodes.isEmpty());
    // The two customers are 64 numbers apart in a book of 2000, a range small enough for an index
    // to pay.
    const SqlParams bounds{bench::bookCustomer(100), bench::bookCustomer(164)};
    LedgerStatement st{d.openingBetween + QStringLiteral(" UNION ALL ") + d.linesBetween, d.opening.params};
    // Follows the order of the placeholders in the joined text: the opening's own parameters, its
    // range, the parameters of the lines, and the same range again. Both halves therefore expect
    // their bounds last.
    for (const SqlParams* part : {&bounds, &d.lines.params, &bounds})
        for (const SqlValue& v : *part) st.params.push_back(v);
    const Reads reads = readsOf(st);
    EXPECT_EQ(reads.all.size(), 2) << reads.all.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reads.whole.isEmpty()) << reads.whole.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace arap::test
