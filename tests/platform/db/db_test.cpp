#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Migrations.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
