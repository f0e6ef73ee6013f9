/*
 * Looks up function names and the account sets a user may enter, using a login setup backed by
 * test databases. The first test runs inside a logged-in session, the second with bare globals.
 */
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/AccountAdmin.h"
#include "shell/Lookups.h"
#include "shell/windows/LookupCombos.h"
#include "support/LoginSetup.h"
#include "support/SessionFixture.h"

#include <QListWidget>
#include <gtest/gtest.h>

using namespace arap;

namespace {

TEST(LoginLookups, FunctionNamesAndAccountSetsComeFromTheSystemDatabase)
{
    test::LoginSetup setup;
    setup.addUser(QStringLiteral("liu"), QStringLiteral("刘洋"));
    // A second account set the user may not enter is not listed.
    admin::AccountSetSpec other;
    other.accId = QStringLiteral("002");
    other.year = test::LoginSetup::kYear;
    other.name = QStringLiteral("别的账套");
    test::TestDatabase otherAccount(SchemaKind::Account);
    other.dbUrl = otherAccount.url();
    admin::createAccountSet(setup.system(), setup.systemUrl(), other);

    auto s = setup.open(QStringLiteral("liu"));
    GlobalsScope scope(s->g);
    EXPECT_EQ(GetAuthName(QStringLiteral("AR0401")), QStringLiteral("基本科目设置"));
    EXPECT_EQ(GetAuthName(QStringLiteral("AR9999")), QStringLiteral("此项功能"));
    // The quotes must be treated as data. Spliced into a query, the OR condition would match every
    // row instead of giving the fallback name.
    EXPECT_EQ(GetAuthName(QStringLiteral("x' OR '1'='1")), QStringLiteral("此项功能"));

    QListWidget list;
    FillAccInfoList(&list);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("测试账套"));
}

TEST(LoginLookups, AuthNameNeedsALogin)
{
    // With no session behind the globals the two lookups differ: the name lookup throws, while the
    // account list comes back empty.
    Globals g;
    GlobalsScope scope(g);
    EXPECT_THROW(GetAuthName(QStringLiteral("AR0401")), Error);
    EXPECT_TRUE(AccInfoListEntries().isEmpty());
}

}  // namespace
