// The database layer: bound values, tables and record sets, failures,
// transactions and savepoints, connections opened at once, migrations and
// the planner's statistics.
#include "DbFixture.h"
#include "platform/db/Error.h"
#include "platform/db/Migrations.h"
#include "platform/db/NullLiterals.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace arap;
using arap::test::DbTest;

namespace {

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

}  // namespace
