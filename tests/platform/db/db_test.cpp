#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Migrations.h"
#include "platform/db/NullLiterals.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtNumeric>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace arap;

namespace {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<test::TestDatabase>(SchemaKind::Account);
        db = account->connect();
        db->exec(QStringLiteral("CREATE TABLE t_probe (cCode TEXT PRIMARY KEY, cName TEXT, iAmount BIGINT, dDate TEXT, nRate DOUBLE PRECISION)"));
    }
    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> db;
};

TEST_F(DbTest, ValuesAreBoundSoApostrophesAreStoredAndFound)
{
    const QString name = QStringLiteral("O'Brien 商行'); DROP TABLE t_probe; --");
    db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "C'1"}, {QStringLiteral("cName"), name}});
    RecordSet rs = db->query(QStringLiteral("SELECT cName FROM t_probe WHERE cCode = ?"), {"C'1"});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs[QStringLiteral("CNAME")].toString(), name);
    EXPECT_TRUE(db->tableExists(QStringLiteral("t_probe")));
}

// A table made from a query with bound values (PostgreSQL's SQL PREPARE
// takes no CREATE … AS); a refused one still reports its statement.
TEST_F(DbTest, TableMadeFromAQueryWithBoundValues)
{
    db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "A1"}, {QStringLiteral("iAmount"), 5}});
    db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "B'2"}, {QStringLiteral("iAmount"), 7}});
    EXPECT_EQ(db->exec(QStringLiteral("CREATE TEMP TABLE t_made AS SELECT cCode, CAST(iAmount * ? AS BIGINT) AS n FROM t_probe "
                                      "WHERE cCode <> ?"),
                       {3, "A1"}),
              1);
    const RecordSet rs = db->query(QStringLiteral("SELECT cCode, n FROM t_made"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("B'2"));
    EXPECT_EQ(rs.at(0, 1).toInt(), 21);
    try {
        db->exec(QStringLiteral("CREATE TEMP TABLE t_bad AS SELECT no_such_column FROM t_probe WHERE cCode = ?"), {"A1"});
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("no_such_column"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t_made WHERE n > ?"), {10}).toInt(), 1);
}

// Names in any letter case; views count as tables; names that only look
// alike do not.
TEST_F(DbTest, TableExistsFindsTablesAndViewsByNameOnly)
{
    db->exec(QStringLiteral("CREATE VIEW v_probe AS SELECT cCode FROM t_probe"));
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"t_probe", true}, {"T_PROBE", true}, {"v_Probe", true}, {"arap_SchemaVersion", true},
        {"t_prob", false}, {"t_probe_", false}, {"t%probe", false}, {"t_probe'--", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db->tableExists(QString::fromLatin1(c.name)), c.exists) << c.name;
}

TEST_F(DbTest, RecordSetKeepsNullApartFromEmptyAndZero)
{
    db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "A"}, {QStringLiteral("cName"), kNull},
                                              {QStringLiteral("iAmount"), kNull}});
    db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "B"}, {QStringLiteral("cName"), ""},
                                              {QStringLiteral("iAmount"), Money::fromCents(12345)},
                                              {QStringLiteral("dDate"), QDate(2026, 3, 31)},
                                              {QStringLiteral("nRate"), 7.25}});
    RecordSet rs = db->query(QStringLiteral("SELECT cCode, cName, iAmount, dDate, nRate FROM t_probe ORDER BY cCode"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_FALSE(rs.bof());
    EXPECT_TRUE(rs[QStringLiteral("cName")].isNull());
    EXPECT_TRUE(rs[QStringLiteral("iAmount")].isNull());
    EXPECT_EQ(rs[QStringLiteral("iAmount")].toMoney(), Money());
    rs.moveNext();
    EXPECT_FALSE(rs[QStringLiteral("cName")].isNull());
    EXPECT_EQ(rs[QStringLiteral("cName")].toString(), QString());
    EXPECT_EQ(rs[QStringLiteral("iamount")].toMoney(), Money::fromCents(12345));
    EXPECT_EQ(rs[QStringLiteral("dDate")].toDate(), QDate(2026, 3, 31));
    EXPECT_DOUBLE_EQ(rs[QStringLiteral("nRate")].toDouble(), 7.25);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs[QStringLiteral("cCode")], Error);

    RecordSet empty = db->query(QStringLiteral("SELECT cCode FROM t_probe WHERE cCode = ?"), {"none"});
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.hasField(QStringLiteral("CCODE")));
    EXPECT_THROW(empty.field(QStringLiteral("nosuch")), Error);
}

TEST_F(DbTest, FailedStatementCarriesStatementAndDriverText)
{
    try {
        db->exec(QStringLiteral("INSERT INTO no_such_table VALUES (?)"), {1});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.statement().contains(QStringLiteral("no_such_table")));
        EXPECT_FALSE(e.driverText().isEmpty());
        EXPECT_EQ(e.number(), kDbErrorNumber);
    }
}

TEST_F(DbTest, IdentifiersOfRowHelpersMustBePlainNames)
{
    EXPECT_THROW(db->insertRow(QStringLiteral("t_probe; DROP TABLE x"), {{QStringLiteral("cCode"), "1"}}), Error);
    EXPECT_THROW(db->updateRows(QStringLiteral("t_probe"), {{QStringLiteral("cName = 'x' --"), "1"}}, {}), Error);
    db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "A"}, {QStringLiteral("cName"), "a"}});
    EXPECT_EQ(db->updateRows(QStringLiteral("t_probe"), {{QStringLiteral("cName"), "b"}}, {{QStringLiteral("cCode"), "A"}}), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT cName FROM t_probe")).toString(), QStringLiteral("b"));
}

TEST_F(DbTest, TransactionWithoutCommitRollsBack)
{
    {
        Transaction t(*db);
        db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "A"}});
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 0);
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(DbTest, NestedScopeJoinsOuterAndCommitsNothingItself)
{
    auto other = account->connect();
    Transaction outer(*db);
    {
        Transaction inner(*db);
        EXPECT_FALSE(inner.isOuter());
        db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "A"}});
        inner.commit();
    }
    EXPECT_TRUE(db->inTransaction());
    outer.rollback();
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 0);
}

TEST_F(DbTest, NestedScopeEndingWithoutCommitDoomsOuter)
{
    Transaction outer(*db);
    db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "A"}});
    {
        Transaction inner(*db);
        db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "B"}});
    }
    EXPECT_THROW(outer.commit(), Error);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 0);
    // The connection is usable again.
    Transaction next(*db);
    db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "C"}});
    next.commit();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 1);
}

TEST_F(DbTest, ASavepointUndoesItsPartAndADoomWithinItWhileTheTransactionGoesOn)
{
    EXPECT_THROW(Savepoint outside(*db), Error);
    Transaction outer(*db);
    db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "A"}});
    {
        // A refused inner scope within a savepoint dooms nothing outside it.
        Savepoint sp(*db);
        db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "B"}});
        {
            Transaction inner(*db);
            db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "C"}});
        }
        EXPECT_FALSE(sp.release());
    }
    {
        // A failed statement: the transaction goes on after the rollback.
        Savepoint sp(*db);
        db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "D"}});
        EXPECT_THROW(db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "A"}}), Error);
        sp.rollback();
    }
    {
        Savepoint sp(*db);
        db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "E"}});
        EXPECT_TRUE(sp.release());
    }
    {
        Savepoint dropped(*db);  // ends unreleased
        db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "F"}});
    }
    outer.commit();
    QStringList codes;
    const RecordSet rs = db->query(QStringLiteral("SELECT cCode FROM t_probe ORDER BY cCode"));
    for (int r = 0; r < rs.recordCount(); ++r) codes << rs.at(r, 0).toString();
    EXPECT_EQ(codes, (QStringList{"A", "E"}));
}

TEST_F(DbTest, SecondWriterWaitsForTheFirstAndIsNotCorrupted)
{
    auto second = account->connect();
    {
        Transaction t(*db);
        db->insertRow(QStringLiteral("t_probe"), {{QStringLiteral("cCode"), "A"}, {QStringLiteral("iAmount"), 1}});
        t.commit();
    }
    Transaction t2(*second);
    second->exec(QStringLiteral("UPDATE t_probe SET iAmount = iAmount + 1"));
    t2.commit();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT iAmount FROM t_probe")).toInt(), 2);
}

// ------------------------------------------------------- kept statements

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

// Names are found without regard to case, the first of two that differ
// only in case wins, and short ASCII, long and non-ASCII names alike.
TEST(RecordSetTest, FieldsAreFoundByNameInAnyCase)
{
    const QString longName = QStringLiteral("c") + QString(80, QLatin1Char('X'));
    const RecordSet rs({"cCode", "CCODE", "名称", "Ärger", longName, ""}, {{1, 2, 3, 4, 5, 6}});
    const struct {
        QString name;
        int index;
    } cases[] = {{"ccode", 0},        {"CCode", 0}, {"名称", 2}, {"äRGER", 3}, {longName.toLower(), 4},
                 {longName.toUpper(), 4}, {"", 5},     {"cCod", -1}, {"cCodeX", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(rs.fieldIndex(c.name), c.index);
        EXPECT_EQ(rs.hasField(c.name), c.index >= 0);
    }
    EXPECT_EQ(rs[QStringLiteral("CcOdE")].toInt(), 1);
    EXPECT_EQ(RecordSet().fieldCount(), 0);
    EXPECT_EQ(RecordSet().fieldIndex(QStringLiteral("cCode")), -1);
}

// An insert's marks: a place for each column with a value in some row,
// NULL for a column Null in every row (a Null text and a Null date too).
TEST(NullColumnsTest, MarksBindTheColumnsWithAValueAndWriteNullForTheRest)
{
    const struct {
        const char* name;
        std::vector<std::vector<QVariant>> rows;
        QString marks;
    } cases[] = {
        {"no columns", {{}}, ""},
        {"one Null", {{QVariant()}}, "NULL"},
        {"one value", {{1}}, "?"},
        {"Null kinds", {{QVariant(QMetaType::fromType<QString>()), QString(), QDate(), QString(""), 0}}, "NULL, NULL, NULL, ?, ?"},
        {"a value in a later row", {{QVariant(), 1, QVariant()}, {QVariant(), QVariant(), "x"}}, "NULL, ?, ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NullColumns nulls(c.rows.front().size());
        for (const auto& row : c.rows)
            for (std::size_t i = 0; i < row.size(); ++i) nulls.see(i, row[i]);
        EXPECT_EQ(nulls.marks(), c.marks);
    }
}

// A result read only in part is finished at once: the connection holds no
// read open that would keep it on an old state of the database.
TEST_F(DbTest, AResultReadInPartHoldsNothingOpen)
{
    for (const char* code : {"A", "B", "C"}) db->exec(QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, 1)"), {code});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT cCode FROM t_probe WHERE iAmount = ? ORDER BY cCode"), {1}).toString(),
              QStringLiteral("A"));
    auto other = account->connect();
    other->exec(QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, 1)"), {"D"});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t_probe WHERE iAmount = ?"), {1}).toInt(), 4);
    Transaction t(*db);
    EXPECT_EQ(db->exec(QStringLiteral("UPDATE t_probe SET iAmount = ? WHERE iAmount = ?"), {2, 1}), 4);
    t.commit();
}

// Values read back as stored, on SQLite in the types Qt's driver gave
// (integers as 64-bit numbers, reals as doubles, text, Null as a null
// text, bytes); a key refused names the table.
TEST_F(DbTest, ValuesReadBackInTheDriversTypesAndARefusalSaysWhy)
{
    db->exec(QStringLiteral("INSERT INTO t_probe (cCode, cName, iAmount, nRate) VALUES (?, ?, ?, ?)"),
             {"A", QStringLiteral("名 'x'"), qint64(1) << 40, 0.5});
    db->exec(QStringLiteral("INSERT INTO t_probe (cCode, cName, iAmount, nRate) VALUES (?, ?, ?, ?)"), {"B", kNull, kNull, kNull});
    const QString select = QStringLiteral("SELECT cName, iAmount, nRate FROM t_probe WHERE cCode = ?");
    for (int run = 0; run < 2; ++run) {
        const RecordSet a = db->query(select, {"A"});
        ASSERT_EQ(a.recordCount(), 1);
        EXPECT_EQ(a.at(0, 0).toString(), QStringLiteral("名 'x'"));
        EXPECT_EQ(a.at(0, 1).toInt64(), qint64(1) << 40);
        EXPECT_DOUBLE_EQ(a.at(0, 2).toDouble(), 0.5);
        if (db->isSqlite()) {
            // The types Qt's SQLite driver gave, which the callers expect.
            EXPECT_EQ(a.at(0, 0).value().metaType(), QMetaType::fromType<QString>());
            EXPECT_EQ(a.at(0, 1).value().metaType(), QMetaType::fromType<qlonglong>());
            EXPECT_EQ(a.at(0, 2).value().metaType(), QMetaType::fromType<double>());
        }
        const RecordSet b = db->query(select, {"B"});
        ASSERT_EQ(b.recordCount(), 1);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(b.at(0, i).isNull()) << i;
    }
    if (db->isSqlite()) {
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT x'00ff'")).toByteArray(), QByteArray("\x00\xff", 2));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT 1")).metaType(), QMetaType::fromType<qlonglong>());
    }
    try {
        db->exec(QStringLiteral("INSERT INTO t_probe (cCode) VALUES (?)"), {"A"});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.driverText().contains(QStringLiteral("t_probe"), Qt::CaseInsensitive)) << e.driverText().toStdString();
        EXPECT_FALSE(e.nativeCode().isEmpty());
        EXPECT_FALSE(e.isBusy());
    }
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t_probe (cCode) VALUES (?)"), {"C", "D"}), DbError);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 2);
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

// Sessions that open a new SQLite file at the same moment (the number
// counter beside an account file, say) all get a working connection.
TEST(DbOpenTest, SessionsOpeningANewFileAtOnceAllSucceed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int kFiles = 40;
    constexpr int kSessions = 3;
    std::atomic<int> failures{0};
    QStringList errors;
    std::mutex guard;
    for (int f = 0; f < kFiles; ++f) {
        const QString path = dir.filePath(QStringLiteral("f%1.db").arg(f));
        std::atomic<int> ready{0};
        std::vector<std::thread> sessions;
        for (int s = 0; s < kSessions; ++s)
            sessions.emplace_back([&] {
                ++ready;
                while (ready < kSessions) std::this_thread::yield();
                try {
                    auto db = Db::open(QStringLiteral("sqlite:") + path);
                    db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS n (k TEXT PRIMARY KEY, v INTEGER)"));
                    db->exec(QStringLiteral("INSERT INTO n VALUES ('a', 1) ON CONFLICT (k) DO UPDATE SET v = n.v + 1"));
                } catch (const std::exception& e) {
                    ++failures;
                    const std::lock_guard<std::mutex> lock(guard);
                    errors << QString::fromUtf8(e.what());
                }
            });
        for (auto& t : sessions) t.join();
    }
    EXPECT_EQ(failures.load(), 0) << errors.join(QLatin1Char('|')).toStdString();
}

TEST(DbUrlTest, DisplayNeverShowsThePassword)
{
    const DbUrl u = DbUrl::parse(QStringLiteral("postgresql://acct:s3cr%40t@db.example:6543/arap_001?sslmode=require"));
    EXPECT_EQ(u.backend, Backend::Postgres);
    EXPECT_EQ(u.password, QStringLiteral("s3cr@t"));
    EXPECT_EQ(u.port, 6543);
    EXPECT_EQ(u.database, QStringLiteral("arap_001"));
    EXPECT_FALSE(u.display().contains(QStringLiteral("s3cr")));
    EXPECT_EQ(DbUrl::parse(u.toString()).password, u.password);
    EXPECT_EQ(DbUrl::parse(QStringLiteral("/tmp/x.db")).path, QStringLiteral("/tmp/x.db"));
    EXPECT_EQ(DbUrl::parse(QStringLiteral("sqlite:/tmp/x.db")).backend, Backend::Sqlite);
}

TEST(MigrationsTest, FreshDatabaseIsAtLatestVersionAndMigrateAgainDoesNothing)
{
    test::TestDatabase account(SchemaKind::Account);
    auto db = account.connect();
    const auto applied = appliedMigrations(*db);
    ASSERT_FALSE(applied.isEmpty());
    EXPECT_EQ(applied.last(), latestVersion(SchemaKind::Account));
    EXPECT_EQ(applied.size(), availableMigrations(SchemaKind::Account).size());
    EXPECT_EQ(migrate(*db, SchemaKind::Account), 0);
    EXPECT_TRUE(db->tableExists(QStringLiteral("Ap_CancelNo")));
}

// The planner has statistics from the start: migrations leave them.
TEST(DbStatisticsTest, AMigratedDatabaseHasStatisticsForThePlanner)
{
    test::TestDatabase account(SchemaKind::Account);
    auto db = account.connect();
    if (db->isSqlite()) {
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'")).toInt(), 1);
    } else {
        // -1: never analysed; an analysed empty table has 0.
        for (const char* table : {"ap_detail", "ap_vouch", "customer"})
            EXPECT_GE(db->scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE relname = ?"), {table}).toDouble(), 0)
                << table;
    }
}

// A SQLite connection that searched a table which has grown since its
// statistics were taken leaves fresh ones when it closes.
TEST(DbStatisticsTest, AClosingSqliteConnectionRenewsStatisticsOfTablesThatGrew)
{
    test::TestDatabase account(SchemaKind::Account);
    auto db = account.connect();
    if (!db->isSqlite()) GTEST_SKIP() << "PostgreSQL keeps its statistics itself";
    const QString count = QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl = 'Ap_Detail'");
    ASSERT_EQ(db->scalar(count).toInt(), 0);
    db->exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID) "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "SELECT 'AR', 1, 'R0', CAST(i AS VARCHAR(20)) FROM n"),
             {2000});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM Ap_Detail WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ?"),
                         {"AR", "R0", "42"})
                  .toInt(),
              1);
    db.reset();
    EXPECT_GT(account.connect()->scalar(count).toInt(), 0);
}

// A PostgreSQL connection filling a table from empty, each row in its own
// transaction as documents are saved, does not wait for the server's own
// ANALYZE: the plan the server keeps for its search of the table finds the
// row through the index that fits, not one that finds only the side.
TEST(DbStatisticsTest, AKeptSearchOfATableFilledFromEmptyGoesThroughTheIndexThatFits)
{
    test::TestDatabase account(SchemaKind::Account);
    auto db = account.connect();
    if (db->isSqlite()) GTEST_SKIP() << "SQLite plans regardless of a table's size";
    // The server's ANALYZE has not come to this table yet.
    db->exec(QStringLiteral("ALTER TABLE Ap_Detail SET (autovacuum_enabled = false)"));
    const QString search =
        QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ?");
    int found = 0;
    for (int i = 1; i <= 2000; ++i) {
        const QString number = QString::number(i);
        Transaction t(*db);
        db->exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cProcStyle, cCancelNo) "
                                "VALUES ('AR', 1, 'R0', ?, 'R0', ?)"),
                 {number, QStringLiteral("JZR0") + number});
        found += db->scalar(search, {"AR", "R0", QStringLiteral("JZR0") + number}).toInt();
        t.commit();
    }
    EXPECT_EQ(found, 2000);

    const QString name =
        db->scalar(QStringLiteral("SELECT name FROM pg_prepared_statements WHERE statement LIKE ?"),
                   {QStringLiteral("%FROM Ap_Detail WHERE cFlag = $1 AND cProcStyle = $2 AND cCancelNo = $3")})
            .toString();
    ASSERT_TRUE(Db::isPlainIdentifier(name)) << name.toStdString();
    QStringList lines;
    const RecordSet plan = db->query(QStringLiteral("EXPLAIN EXECUTE %1('AR', 'R0', 'JZR0999')").arg(name));
    for (int r = 0; r < plan.recordCount(); ++r) lines << plan.at(r, 0).toString();
    const QString p = lines.join(QLatin1Char('\n')).toLower();
    SCOPED_TRACE(p.toStdString());
    // Either index that seeks the processing number fits.
    EXPECT_TRUE(p.contains(QStringLiteral("using ix_ap_detail_proc")) || p.contains(QStringLiteral("using ix_ap_detail_cancel")));
    EXPECT_TRUE(p.contains(QStringLiteral("ccancelno =")));
    EXPECT_FALSE(p.contains(QStringLiteral("seq scan")));
}

// ------------------------------------------- values as Qt's driver carries them

// The same statement through a plain QtSql query on the same connection:
// the value Qt's driver reads, or its refusal worded as Db words it.
struct DriverAnswer {
    QVariant value;
    QString error, code;
};

DriverAnswer throughDriver(Db& db, const QString& sql, const SqlParams& params)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    DriverAnswer a;
    bool ok = q.prepare(sql);
    for (const SqlValue& v : params) q.addBindValue(v.variant());
    ok = ok && q.exec();
    if (!ok) {
        const QSqlError e = q.lastError();
        a.error = e.databaseText();
        if (!e.driverText().isEmpty() && !a.error.contains(e.driverText())) a.error = e.driverText() + QStringLiteral(": ") + a.error;
        a.error = a.error.trimmed();
        a.code = e.nativeErrorCode();
    } else if (q.next()) {
        a.value = q.value(0);
    }
    return a;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull()) return false;
    if (a.metaType() == QMetaType::fromType<double>() && qIsNaN(a.toDouble())) return qIsNaN(b.toDouble());
    return a == b;
}

std::string describe(const QVariant& v)
{
    return QStringLiteral("%1 %2 '%3'")
        .arg(QString::fromLatin1(v.metaType().name()), v.isNull() ? QStringLiteral("null") : QStringLiteral("set"),
             v.toString())
        .toStdString();
}

// Every kind of value a statement reads comes back in the type, Null and
// value Qt's driver gives for the same statement on the same connection:
// the callers were written against it.
TEST_F(DbTest, ValuesReadBackAsQtsDriverReadsThem)
{
    const bool pg = !db->isSqlite();
    const QByteArray bytes("\x00\xff'\\?\"\x01", 7);
    struct Case {
        const char* expression;  // one '?'
        SqlValue value;
        bool both = true;  // else PostgreSQL only
    };
    const Case cases[] = {
        {"CAST(? AS INTEGER)", 42},
        {"CAST(? AS INTEGER)", -2147483647 - 1},
        {"CAST(? AS INTEGER)", kNull},
        {"CAST(? AS SMALLINT)", -7, false},
        {"CAST(? AS BIGINT)", qint64(1) << 40},
        {"CAST(? AS BIGINT)", qint64(-5)},
        {"CAST(? AS BIGINT)", kNull},
        {"COUNT(CAST(? AS INTEGER))", 1},
        {"SUM(CAST(? AS BIGINT))", qint64(7)},
        {"SUM(CAST(? AS BIGINT))", kNull},
        {"CAST(? AS DOUBLE PRECISION)", 0.1},
        {"CAST(? AS DOUBLE PRECISION)", -2.5e-7},
        {"CAST(? AS DOUBLE PRECISION)", 1e300},
        {"CAST(? AS DOUBLE PRECISION)", kNull},
        {"CAST(? AS DOUBLE PRECISION)", "NaN", false},
        {"CAST(? AS DOUBLE PRECISION)", "-Infinity", false},
        {"CAST(? AS REAL)", 1.5, false},
        {"CAST(? AS NUMERIC(18,4))", "1234.5678", false},
        {"CAST(? AS NUMERIC)", kNull, false},
        {"? + 1", 41},
        {"CAST(? AS TEXT)", QStringLiteral("名 'x' \\ ? \"q\" $1")},
        {"CAST(? AS TEXT)", QString()},
        {"CAST(? AS TEXT)", kNull},
        {"CAST(? AS VARCHAR(20))", "abc"},
        {"CAST(? AS CHAR(5))", "ab", false},
        {"CAST(? AS BOOLEAN)", "t", false},
        {"CAST(? AS BOOLEAN)", kNull, false},
        {"? = 'x'", "x", false},
        {"CAST(? AS DATE)", "2026-12-16", false},
        {"CAST(? AS DATE)", kNull, false},
        {"CAST(? AS TIME)", "13:45:10.123", false},
        {"CAST(? AS TIMESTAMP)", "2026-12-16 13:45:10.5", false},
        {"CAST(? AS TIMESTAMP)", kNull, false},
        {"CAST(? AS TIMESTAMPTZ)", "2026-12-16 13:45:10+08", false},
        {"CAST(? AS BYTEA)", QVariant(bytes), false},
        {"CAST(? AS BYTEA)", kNull, false},
        {"?", QVariant(bytes)},
        {"?", QVariant(QByteArray(""))},
        {"?", 2.75},
        {"?", qint64(-9)},
    };
    for (const Case& c : cases) {
        if (!c.both && !pg) continue;
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(c.expression);
        SCOPED_TRACE(sql.toStdString() + " with " + describe(c.value.variant()));
        const DriverAnswer want = throughDriver(*db, sql, {c.value});
        ASSERT_TRUE(want.error.isEmpty()) << want.error.toStdString();
        // Twice: a kept statement's second run reads its own values.
        for (int run = 0; run < 2; ++run) {
            const RecordSet rs = db->query(sql, {c.value});
            ASSERT_EQ(rs.recordCount(), 1);
            const QVariant got = rs.at(0, 0).value();
            EXPECT_TRUE(sameValue(got, want.value)) << "ours " << describe(got) << ", Qt's " << describe(want.value);
        }
    }
}

// Values written by a kept statement are stored as Qt's driver stores the
// same values: a row written each way into columns of every type in use,
// the two rows equal column by column.
TEST_F(DbTest, ValuesAreStoredAsQtsDriverStoresThem)
{
    const bool pg = !db->isSqlite();
    db->exec(QStringLiteral("CREATE TABLE t_types (cWho TEXT, i INTEGER, b BIGINT, d DOUBLE PRECISION, t TEXT, y %1, "
                            "n %2, dt %3, ts %4)")
                 .arg(db->dialect().blobType(), pg ? QStringLiteral("NUMERIC(18,4)") : QStringLiteral("REAL"),
                      pg ? QStringLiteral("DATE") : QStringLiteral("TEXT"), pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT")));
    const QString insert = QStringLiteral("INSERT INTO t_types (cWho, i, b, d, t, y, n, dt, ts) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QByteArray bytes("\x00\xfe\\x'", 5);
    const std::vector<SqlParams> rows = {
        {42, qint64(1) << 50, 1.0 / 3, QStringLiteral("名 'x' \\"), QVariant(bytes), 12.5, QDate(2026, 12, 16),
         QStringLiteral("2026-12-16 08:30:00")},
        {-1, qint64(-1), -0.0, QString(), QVariant(QByteArray("")), 3, QStringLiteral("2024-02-29"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))},
        {kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull},
        {7, 7, 7, 7, QVariant(QByteArray("7")), 7, QStringLiteral("2026-12-16"), kNull},
        {true, 2.0, 1e-5, 2.5, QStringLiteral("y"), 1234.56789, kNull, QStringLiteral("2026-12-16T10:00:00")},
    };
    int n = 0;
    for (const SqlParams& row : rows) {
        SCOPED_TRACE(n);
        SqlParams ours = {QStringLiteral("ours%1").arg(n)}, qts = {QStringLiteral("qt%1").arg(n)};
        ours.insert(ours.end(), row.begin(), row.end());
        qts.insert(qts.end(), row.begin(), row.end());
        db->exec(insert, ours);
        const DriverAnswer written = throughDriver(*db, insert, qts);
        ASSERT_TRUE(written.error.isEmpty()) << written.error.toStdString();
        const RecordSet both = db->query(QStringLiteral("SELECT * FROM t_types WHERE cWho IN (?, ?) ORDER BY cWho"),
                                         {QStringLiteral("ours%1").arg(n), QStringLiteral("qt%1").arg(n)});
        ASSERT_EQ(both.recordCount(), 2);
        for (int col = 1; col < both.fieldCount(); ++col) {
            const QVariant a = both.at(0, col).value(), b = both.at(1, col).value();
            EXPECT_TRUE(sameValue(a, b)) << both.fieldNames().at(col).toStdString() << ": ours " << describe(a) << ", Qt's " << describe(b);
        }
        ++n;
    }
}

// A refusal carries the code and the text Qt's driver gives for the same
// statement, which callers classify (a key in use, a conflict to retry).
TEST_F(DbTest, ARefusalCarriesTheCodeAndTextOfQtsDriver)
{
    const bool pg = !db->isSqlite();
    db->exec(QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)"), {"A", 1});
    struct Case {
        const char* sql;
        SqlParams params;
        const char* pgCode;  // the SQLSTATE on PostgreSQL
        bool sameText;        // the server words it alike (no cursor into the text)
    };
    const Case cases[] = {
        {"INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)", {"A", 2}, "23505", true},
        {"INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)", {kNull, 2}, "23502", true},
        {"SELECT CAST(? AS INTEGER)", {"abc"}, "22P02", false},
        {"SELECT 1 / CAST(? AS INTEGER)", {0}, "22012", true},
        {"SELECT no_such_column FROM t_probe WHERE cCode = ?", {"A"}, "42703", false},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        SCOPED_TRACE(sql.toStdString());
        const DriverAnswer want = throughDriver(*db, sql, c.params);
        if (want.error.isEmpty()) {
            ASSERT_TRUE(!pg) << "Qt's driver ran it";
            continue;  // SQLite takes what PostgreSQL refuses (text as a number, division by zero)
        }
        try {
            db->query(sql, c.params);
            FAIL() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.nativeCode(), want.code);
            if (pg) {
                EXPECT_EQ(e.nativeCode(), QString::fromLatin1(c.pgCode));
            }
            if (c.sameText || !pg) {
                EXPECT_EQ(e.driverText(), want.error);
            }
            EXPECT_TRUE(e.driverText().startsWith(want.error.left(want.error.indexOf(QLatin1Char(':'))))) << e.driverText().toStdString();
        }
    }
    if (!pg) return;
    // Inside a transaction the server aborted, every statement is refused
    // with the code that says so, and the transaction's end clears it.
    Transaction t(*db);
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)"), {"A", 3}), DbError);
    try {
        db->scalar(QStringLiteral("SELECT iAmount FROM t_probe WHERE cCode = ?"), {"A"});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.nativeCode(), QStringLiteral("25P02"));
    }
    t.rollback();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT iAmount FROM t_probe WHERE cCode = ?"), {"A"}).toInt(), 1);
}

}  // namespace

// A deleted row's key is never handed to the next row, in the document,
// line and ledger tables of a fresh database, and in a table made before
// keys were kept apart once the migration has run: its rows, index and
// views stay.
TEST(MigrationsTest, KeysOfDeletedRowsAreNeverHandedOutAgain)
{
    test::TestDatabase account(SchemaKind::Account);
    auto db = account.connect();
    struct Case {
        const char* table;
        const char* key;
        const char* insert;  // the columns a row needs, then their values
    };
    const Case cases[] = {
        {"SaleBillVouch", "SBVID", "(cVouchType, cSBVCode, dDate, cCusCode, cexch_name) VALUES ('26', 'K1', '2024-03-01', 'C', '人民币')"},
        {"Ap_CloseBill", "iID", "(cFlag, cVouchType, cVouchID, dVouchDate) VALUES ('AR', '48', 'K1', '2024-03-01')"},
        {"PurBillVouch", "PBVID", "(cPBVBillType, cPBVCode, dPBVDate, cVenCode) VALUES ('01', 'K1', '2024-03-01', 'V')"},
        {"Ap_Vouch", "Auto_ID", "(cLink, cFlag, cVouchType, cVouchID, dVouchDate) VALUES ('R0K1', 'AR', 'R0', 'K1', '2024-03-01')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        const QString key = QString::fromLatin1(c.key);
        const QString insert = QStringLiteral("INSERT INTO %1 %2").arg(table, QString::fromUtf8(c.insert));
        db->exec(insert);
        const qint64 first = db->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table)).toLongLong();
        db->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key), {first});
        db->exec(insert);
        EXPECT_GT(db->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table)).toLongLong(), first);
    }

    if (!db->isSqlite()) return;
    db->exec(QStringLiteral("CREATE TABLE t_old (ID INTEGER PRIMARY KEY, cCode TEXT NOT NULL)"));
    db->exec(QStringLiteral("CREATE INDEX ix_t_old ON t_old (cCode)"));
    db->exec(QStringLiteral("CREATE VIEW v_old AS SELECT ID, cCode FROM t_old"));
    db->exec(QStringLiteral("INSERT INTO t_old (cCode) VALUES ('a'), ('b'), ('c')"));
    db->exec(QStringLiteral("DELETE FROM t_old WHERE ID = 3"));
    {
        Transaction t(*db);
        keepKeysMonotonic(*db);
        t.commit();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(ID || cCode, ',') FROM v_old")).toString(), "1a,2b");
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'ix_t_old' AND tbl_name = 't_old'")).isValid());
    db->exec(QStringLiteral("DELETE FROM t_old WHERE ID = 2"));
    db->exec(QStringLiteral("INSERT INTO t_old (cCode) VALUES ('d')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ID FROM t_old WHERE cCode = 'd'")).toLongLong(), 3);
    EXPECT_FALSE(db->tableExists(QStringLiteral("arap_old_t_old")));
}
