// The forward reader on both databases: every row once in order across
// blocks, with bound values; an early close and a failing statement leave
// the connection as it was.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/ForwardReader.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// The database is filled once for the suite and shared, while each test opens its own connection.
// Tests must therefore leave the rows as they found them.
class ForwardReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = test::TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("forward-reader-1"), [](Db& db) {
            db.exec(QStringLiteral("CREATE TABLE t_forward (n INTEGER, cName TEXT, iAmount BIGINT)"));
            // Amount and name both follow from n, so a row whose columns got mixed up would show.
            for (int i = 1; i <= 10; ++i)
                db.insertRow(QStringLiteral("t_forward"), {{QStringLiteral("n"), i},
                                                           {QStringLiteral("cName"), QStringLiteral("行%1").arg(i)},
                                                           {QStringLiteral("iAmount"), Money::fromWhole(i)}});
        });
    }
    // Releases the database when the suite ends instead of leaving it to static destruction at
    // program exit.
    static void TearDownTestSuite() { s_db.reset(); }
    void SetUp() override { db = s_db->connect(); }

    static inline std::unique_ptr<test::TestDatabase> s_db;
    std::unique_ptr<Db> db;
};

TEST_F(ForwardReaderTest, ReadsEveryRowOnceAcrossBlocks)
{
    // Nine rows match n >= 2: blocks of 3 divide them evenly, blocks of 5 leave a last block of 4,
    // and 100 takes them all at once.
    for (int block : {3, 5, 100}) {
        SCOPED_TRACE(block);
        ForwardReader rs(*db, QStringLiteral("SELECT n, cName, iAmount FROM t_forward WHERE n >= ? ORDER BY n"), {2}, block);
        // Spelled in another case than in the query, as the lookup must ignore case; an unknown
        // name gives -1.
        const int n = rs.fieldIndex(QStringLiteral("N")), name = rs.fieldIndex(QStringLiteral("cname"));
        EXPECT_EQ(rs.fieldIndex(QStringLiteral("nothing")), -1);
        QList<int> seen;
        Money sum;
        while (rs.next()) {
            seen << rs.value(n).toInt();
            EXPECT_EQ(rs.value(name).toString(), QStringLiteral("行%1").arg(seen.last()));
            sum += rs.value(rs.fieldIndex(QStringLiteral("iAmount"))).toMoney();
        }
        EXPECT_EQ(seen, (QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // 2 + 3 + ... + 10 = 54.
        EXPECT_EQ(sum, Money::fromWhole(54));
        // Asking again after the end must stay false, and the connection must be out of any
        // transaction while the reader still exists.
        EXPECT_FALSE(rs.next());
        EXPECT_FALSE(db->inTransaction());
    }
    ForwardReader none(*db, QStringLiteral("SELECT n FROM t_forward WHERE n > ?"), {99}, 3);
    EXPECT_FALSE(none.next());
}

TEST_F(ForwardReaderTest, EarlyCloseAndFailureLeaveTheConnectionFree)
{
    {
        ForwardReader rs(*db, QStringLiteral("SELECT n FROM t_forward ORDER BY n"), {}, 3);
        // One row of ten is read with blocks of three, so the reader is closed with rows still to
        // come.
        ASSERT_TRUE(rs.next());
        rs.close();
        EXPECT_FALSE(rs.next());
    }
    {
        ForwardReader rs(*db, QStringLiteral("SELECT n FROM t_forward ORDER BY n"), {}, 3);
        ASSERT_TRUE(rs.next());
        // Left open: the destructor lets go.
    }
    EXPECT_FALSE(db->inTransaction());
    // The error is expected from the constructor itself, before any call to next().
    EXPECT_THROW(ForwardReader(*db, QStringLiteral("SELECT nothing FROM t_forward")), DbError);
    EXPECT_FALSE(db->inTransaction());
    // A write on the same connection proves it is usable again. Setting cName to itself keeps the
    // shared rows unchanged for other tests.
    db->exec(QStringLiteral("UPDATE t_forward SET cName = cName WHERE n = ?"), {1});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM t_forward")).toInt(), 10);
}

}  // namespace
