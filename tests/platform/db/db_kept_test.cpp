// Kept statements: prepared once and run again with new values, what each
// run stores and reads after the schema changed, a failed run, the first
// statement of a transaction, their bound, and statements planned with their
// values.
#include "DbFixture.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

using namespace arap;
using arap::test::DbTest;

namespace {

// Prepared statements the server holds for this connection; SQLite has no
// server, so what the connection keeps is all there is.
int serverStatements(Db& db)
{
    if (db.isSqlite()) return db.keptStatements();
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toInt();
}

QStringList lowerColumns(const RecordSet& rs)
{
    QStringList out;
    for (const QString& name : rs.fieldNames()) out << name.toLower();
    return out;
}

TEST_F(DbTest, AStatementIsPreparedOnceAndRunAgainWithNewValues)
{
    const StatementCounts before = db->statementCounts();
    for (int i = 0; i < 5; ++i)
        db->exec(QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)"), {QStringLiteral("K%1").arg(i), i * 10});
    for (int i = 4; i >= 0; --i)
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT iAmount FROM t_probe WHERE cCode = ?"), {QStringLiteral("K%1").arg(i)})
                      .toInt(),
                  i * 10);
    const RecordSet none = db->query(QStringLiteral("SELECT iAmount FROM t_probe WHERE cCode = ?"), {"K9"});
    EXPECT_TRUE(none.isEmpty());
    const StatementCounts after = db->statementCounts();
    EXPECT_EQ(after.runs - before.runs, 11);
    EXPECT_EQ(after.prepares - before.prepares, 2);
    EXPECT_EQ(serverStatements(*db), db->keptStatements());
}

// A kept statement leaves bound what its last run bound alike; every row
// must still hold exactly what its own run was given.
TEST_F(DbTest, EachRunOfAKeptStatementStoresItsOwnValues)
{
    struct Row {
        const char* code;
        SqlValue name;
        SqlValue amount;
        SqlValue rate;
    };
    const Row rows[] = {
        {"A", QStringLiteral("x"), 1, 1.5},
        {"B", QStringLiteral("x"), 1, 1.5},        // all as before
        {"C", kNull, kNull, kNull},               // values to Null
        {"D", QString(), 0, 2.5},                 // Null to empty text and zero
        {"E", kNull, qint64(0), 2.5},             // empty text to Null, zero of a wider type
        {"F", QStringLiteral("1"), kNull, 2.50},
        {"G", 1, qint64(7), kNull},               // the same text as a number
        {"H", QStringLiteral("x"), 7, 1.5},
    };
    const QString insert = QStringLiteral("INSERT INTO t_probe (cCode, cName, iAmount, nRate) VALUES (?, ?, ?, ?)");
    for (const Row& r : rows) db->exec(insert, {QString::fromLatin1(r.code), r.name, r.amount, r.rate});
    const RecordSet stored = db->query(QStringLiteral("SELECT cCode, cName, iAmount, nRate FROM t_probe ORDER BY cCode"));
    ASSERT_EQ(stored.recordCount(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.code);
        const auto expect = [&](const char* column, const SqlValue& given) {
            const Field f = stored.at(i, QString::fromLatin1(column));
            const QVariant& v = given.variant();
            if (v.isNull()) {
                EXPECT_TRUE(f.isNull()) << column;
                return;
            }
            EXPECT_FALSE(f.isNull()) << column;
            EXPECT_EQ(f.toString(), v.toString()) << column;
        };
        expect("cName", r.name);
        expect("iAmount", r.amount);
        if (!r.rate.variant().isNull()) EXPECT_DOUBLE_EQ(stored.at(i, QStringLiteral("nRate")).toDouble(), r.rate.variant().toDouble());
        else EXPECT_TRUE(stored.at(i, QStringLiteral("nRate")).isNull());
    }
}

// A kept text run after the table under it changed reads the table as it
// is now, never as it was when the text was prepared.
TEST_F(DbTest, ASchemaChangeThroughDbIsSeenByTheNextRunOfAKeptText)
{
    struct Case {
        const char* name;
        QStringList change;  // %1: the case's table
        QStringList columns;
        int rows;
    };
    const Case cases[] = {
        {"a column added", {"ALTER TABLE %1 ADD COLUMN cNote TEXT"}, {"ccode", "cname", "cnote"}, 1},
        {"dropped and made again with other columns",
         {"DROP TABLE %1", "CREATE TABLE %1 (cCode TEXT PRIMARY KEY, iOther INTEGER)"},
         {"ccode", "iother"},
         0},
        {"a temporary table of the same name in front",
         {"CREATE TEMP TABLE %1 (cCode TEXT, cTemp TEXT)", "INSERT INTO %1 VALUES ('A', 't1'), ('A', 't2')"},
         {"ccode", "ctemp"},
         2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QStringLiteral("t_change%1").arg(++n);
        db->exec(QStringLiteral("CREATE TABLE %1 (cCode TEXT PRIMARY KEY, cName TEXT)").arg(table));
        db->exec(QStringLiteral("INSERT INTO %1 (cCode, cName) VALUES (?, ?)").arg(table), {"A", "a"});
        const QString select = QStringLiteral("SELECT * FROM %1 WHERE cCode = ?").arg(table);
        ASSERT_EQ(lowerColumns(db->query(select, {"A"})), QStringList({"ccode", "cname"}));
        for (const QString& sql : c.change) db->exec(sql.arg(table));
        const RecordSet after = db->query(select, {"A"});
        EXPECT_EQ(lowerColumns(after), c.columns);
        EXPECT_EQ(after.recordCount(), c.rows);
    }
    EXPECT_EQ(serverStatements(*db), db->keptStatements());
}

// A kept text run after another connection changed the table reads the
// table's columns as they are now (SQLite prepares it again on its own).
TEST_F(DbTest, AKeptTextSeesColumnsAnotherConnectionAdded)
{
    db->exec(QStringLiteral("INSERT INTO t_probe (cCode, cName) VALUES (?, ?)"), {"A", "a"});
    const QString select = QStringLiteral("SELECT * FROM t_probe WHERE cCode = ?");
    ASSERT_EQ(db->query(select, {"A"}).fieldCount(), 5);
    auto other = account->connect();
    other->exec(QStringLiteral("ALTER TABLE t_probe ADD COLUMN cLater TEXT DEFAULT 'later'"));
    RecordSet after;
    try {
        after = db->query(select, {"A"});
    } catch (const DbError&) {
        // PostgreSQL refuses a kept plan whose result changed; the next run
        // prepares it again.
        ASSERT_FALSE(db->isSqlite());
        after = db->query(select, {"A"});
    }
    ASSERT_EQ(after.fieldCount(), 6);
    EXPECT_EQ(after.at(0, QStringLiteral("clater")).toString(), QStringLiteral("later"));
    EXPECT_EQ(after.at(0, QStringLiteral("cName")).toString(), QStringLiteral("a"));
}

// A statement that failed inside a transaction (which PostgreSQL then
// refuses everything but its end) is prepared again afterwards, and the
// server is left holding nothing the connection no longer keeps.
TEST_F(DbTest, AFailedRunLeavesItsTextUsableAndNothingBehindOnTheServer)
{
    const QString insert = QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)");
    db->exec(insert, {"A", 1});
    {
        Transaction t(*db);
        db->exec(insert, {"B", 2});
        EXPECT_THROW(db->exec(insert, {"A", 3}), DbError);
        if (!db->isSqlite()) {
            EXPECT_THROW(db->exec(insert, {"C", 4}), DbError);
        }
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 1);
    db->exec(insert, {"B", 2});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT SUM(iAmount) FROM t_probe")).toInt(), 3);
    EXPECT_EQ(serverStatements(*db), db->keptStatements());
}

// On PostgreSQL a transaction's BEGIN goes with its first statement; the
// statement must still run inside the transaction whatever it is, and a
// transaction that ran nothing must end cleanly.
TEST_F(DbTest, ATransactionsFirstStatementRunsInsideIt)
{
    const QString insert = QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)");
    const auto stored = [this] { return db->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(); };
    auto other = account->connect();
    db->exec(insert, {"A", 1});
    const std::vector<std::pair<const char*, std::function<void()>>> firsts{
        {"a kept write", [&] { db->exec(insert, {"B", 2}); }},
        {"a write without values", [&] { db->exec(QStringLiteral("INSERT INTO t_probe (cCode) VALUES ('C')")); }},
        {"a read, then a write", [&] { db->scalar(QStringLiteral("SELECT count(*) FROM t_probe WHERE iAmount = ?"), {1}); db->exec(insert, {"D", 4}); }},
        {"a savepoint", [&] { Savepoint sp(*db); db->exec(insert, {"E", 5}); sp.release(); }},
        {"a prepared statement", [&] { Statement st = db->prepare(insert); st.exec({"F", 6}); }},
    };
    for (const auto& [name, first] : firsts) {
        SCOPED_TRACE(name);
        {
            Transaction t(*db);
            first();
            // Not seen outside before the commit, gone with the rollback.
            EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 1);
        }
        EXPECT_EQ(stored(), 1);
        Transaction t(*db);
        first();
        t.commit();
        EXPECT_EQ(stored(), 2);
        db->exec(QStringLiteral("DELETE FROM t_probe WHERE cCode <> 'A'"));
    }
    {
        // A failing first statement ends the transaction's work.
        Transaction t(*db);
        EXPECT_THROW(db->exec(insert, {"A", 9}), DbError);
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT iAmount FROM t_probe WHERE cCode = 'A'")).toInt(), 1);
    // Transactions that ran nothing, then one that does.
    const qint64 runs = db->statementCounts().runs;
    {
        Transaction t(*db);
        t.commit();
    }
    {
        Transaction t(*db);
    }
    EXPECT_EQ(db->statementCounts().runs - runs, 4);
    Transaction t(*db);
    db->exec(insert, {"G", 7});
    t.commit();
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 2);
}

TEST_F(DbTest, KeptStatementsStayBoundedAndTheServerHoldsNoMoreThanThem)
{
    constexpr int kTexts = 600;
    for (int i = 0; i < kTexts; ++i)
        ASSERT_EQ(db->scalar(QStringLiteral("SELECT iAmount + %1 FROM t_probe WHERE cCode = ?").arg(i), {"none"}).isValid(),
                  false);
    db->exec(QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)"), {"A", 1});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT iAmount + %1 FROM t_probe WHERE cCode = ?").arg(7), {"A"}).toInt(), 8);
    EXPECT_GT(db->keptStatements(), 0);
    EXPECT_LT(db->keptStatements(), kTexts);
    EXPECT_EQ(serverStatements(*db), db->keptStatements());
}

// A statement planned with its values: on PostgreSQL sent whole with each
// run (the server keeps no statement of it, so none turns to a generic plan
// after its fifth run), in the open transaction like any other; on SQLite
// kept as ever.
TEST_F(DbTest, AStatementPlannedWithItsValuesIsNeverKeptOnTheServer)
{
    for (const char* code : {"A", "B", "C", "D", "E", "F"})
        db->exec(QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)"), {code, 1});
    const QString range = QStringLiteral("SELECT cCode FROM t_probe WHERE cCode >= ? AND cCode <= ? ORDER BY cCode");
    const auto codes = [](const RecordSet& rs) {
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, 0).toString();
        return out;
    };
    const struct {
        const char *from, *to;
        QStringList found;
    } ranges[] = {{"B", "D", {"B", "C", "D"}}, {"A", "Z", {"A", "B", "C", "D", "E", "F"}}, {"D", "B", {}},
                  {"F", "F", {"F"}},           {"B", "D", {"B", "C", "D"}},                {"", "A", {"A"}},
                  {"E", "Z", {"E", "F"}}};
    const StatementCounts before = db->statementCounts();
    const int kept = db->keptStatements();
    for (const auto& r : ranges)
        EXPECT_EQ(codes(db->query(range, {r.from, r.to}, Planning::WithValues)), r.found) << r.from << "–" << r.to;
    const StatementCounts after = db->statementCounts();
    EXPECT_EQ(after.runs - before.runs, 7);
    const QString serverCopies = QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE ?");
    const QString pattern = QStringLiteral("%t_probe WHERE cCode >=%");
    if (db->isSqlite()) {
        EXPECT_EQ(db->keptStatements(), kept + 1);
    } else {
        EXPECT_EQ(after.prepares, before.prepares);
        EXPECT_EQ(after.releases, before.releases);
        EXPECT_EQ(db->keptStatements(), kept);
        EXPECT_EQ(db->scalar(serverCopies, {pattern}).toInt(), 0);
        // The same text kept is one server statement, whose later runs the
        // server may plan generically.
        for (const auto& r : ranges) EXPECT_EQ(codes(db->query(range, {r.from, r.to})), r.found);
        EXPECT_EQ(db->scalar(serverCopies, {pattern}).toInt(), 1);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT generic_plans + custom_plans FROM pg_prepared_statements "
                                            "WHERE statement LIKE ?"),
                             {pattern})
                      .toInt(),
                  7);
    }
    const QString insert = QStringLiteral("INSERT INTO t_probe (cCode, iAmount) SELECT ? || cCode, iAmount FROM t_probe "
                                          "WHERE cCode >= ? AND cCode <= ?");
    {
        // Its first statement in a transaction: rolled back with it.
        Transaction t(*db);
        EXPECT_EQ(db->exec(insert, {"X", "A", "B"}, Planning::WithValues), 2);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 8);
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 6);
    // A refused run throws, and the connection goes on.
    EXPECT_EQ(db->exec(insert, {"X", "A", "A"}, Planning::WithValues), 1);
    EXPECT_THROW(db->exec(insert, {"X", "A", "A"}, Planning::WithValues), DbError);
    EXPECT_EQ(codes(db->query(range, {"X", "XZ"}, Planning::WithValues)), QStringList{"XA"});
}

}  // namespace
