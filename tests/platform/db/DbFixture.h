#pragma once
// A connection to an account database of its own, with a probe table.
#include "platform/db/Db.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace arap::test {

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

}  // namespace arap::test
