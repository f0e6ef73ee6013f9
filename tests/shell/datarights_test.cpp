/*
 * Checks how rights to customers, vendors and departments are asked and refused, from the account
 * set's options and the grants kept in the system database. The fixture fills both databases and
 * then logs in an ordinary user. The check functions take no session argument, so each fixture
 * test first installs a session's globals through a GlobalsScope. Options are changed by two
 * routes, the AccInformation table and the running session's gSysInfo. The last test runs on empty
 * globals, without any login.
 */
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/Login.h"
#include "platform/suite/RightsSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/DataRights.h"
#include "support/LoginSetup.h"
#include "support/SessionFixture.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Customers C01-C03 (iid 1-3), vendor V01 (iid 1) and two departments; the
// user "liu" may read C01, read and write C02, read department 01; the
// account set checks customer and department rights.
class DataRightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db& acc = setup.account();
        acc.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES "
                                "('C01', '华联', '华联商厦', 1), ('C02', '百货', '百货大楼', 2), ('C03', '超市', '超市', 3)"));
        acc.exec(QStringLiteral("INSERT INTO Vendor (cVenCode, cVenName, cVenAbbName, iid) VALUES ('V01', '宝钢', '宝钢股份', 1)"));
        acc.exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName) VALUES ('01', '销售部'), ('02', '财务部')"));
        // Both options are written before the session is opened below, so the login starts with
        // them on. VendAuthCtrl is left alone here, and the first vendor case depends on that.
        setOption("AR", "CustAuthCtrl", "True");
        setOption("AR", "DeptAuthCtrl", "True");
        setup.addUser(QStringLiteral("liu"), QStringLiteral("刘洋"));
        // No grant is made for this user, so whatever boss may do comes from the flag passed here.
        setup.addUser(QStringLiteral("boss"), QStringLiteral("李秀英"), true);
        Db& sys = setup.system();
        // The two closing flags are read and write. Customers are granted by iid, so "1" means
        // C01, while departments are granted by their code, "01".
        admin::grantDataRight(sys, QStringLiteral("liu"), test::LoginSetup::kAccId, QStringLiteral("Customer"),
                              QStringLiteral("1"), true, false);
        admin::grantDataRight(sys, QStringLiteral("liu"), test::LoginSetup::kAccId, QStringLiteral("Customer"),
                              QStringLiteral("2"), true, true);
        admin::grantDataRight(sys, QStringLiteral("liu"), test::LoginSetup::kAccId, QStringLiteral("Department"),
                              QStringLiteral("01"), true, false);
        user = setup.open(QStringLiteral("liu"));
    }

    // This is an UPDATE, so it changes a row that already exists; for a name that has no row it
    // changes nothing and reports nothing.
    void setOption(const char* side, const char* name, const char* value)
    {
        setup.account().exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = ?"),
                             {QLatin1String(value), QLatin1String(side), QLatin1String(name)});
    }

    // Members are destroyed in reverse order, so the session declared below goes before the setup
    // that opened it.
    test::LoginSetup setup;
    std::unique_ptr<test::ModuleSession> user;
};

TEST_F(DataRightsTest, PartnerRightsAreAskedOnlyWhenTheSidesOptionIsOn)
{
    GlobalsScope scope(user->g);
    struct Case { const char* name; QString text; QString sysId; QString access; bool allowed; QString message; };
    // An empty sysId means customers in this session. A refusal quotes code and name with a blank
    // between them, so a text that matches no customer leaves "[ ]". The quoted text with OR must
    // end the same way: it is compared as a plain value and finds no row.
    const Case cases[] = {
        {"blank field", QStringLiteral("   "), QString(), QStringLiteral("R"), true, QString()},
        {"readable customer", QStringLiteral("C01"), QString(), QStringLiteral("R"), true, QString()},
        {"readable customer by name", QStringLiteral("华联"), QStringLiteral("AR"), QStringLiteral("R"), true, QString()},
        {"read-only customer written", QStringLiteral("C01"), QString(), QStringLiteral("W"), false,
         QStringLiteral("您没有使用客户[C01 华联]写的权限。")},
        {"writable customer", QStringLiteral("百货大楼"), QString(), QStringLiteral("W"), true, QString()},
        {"customer without rights", QStringLiteral("C03"), QString(), QStringLiteral("R"), false,
         QStringLiteral("您没有使用客户[C03 超市]读的权限。")},
        {"text naming no customer", QStringLiteral("nobody"), QString(), QStringLiteral("R"), false,
         QStringLiteral("您没有使用客户[ ]读的权限。")},
        {"apostrophe", QStringLiteral("x' OR '1'='1"), QString(), QStringLiteral("R"), false,
         QStringLiteral("您没有使用客户[ ]读的权限。")},
        {"vendors with VendAuthCtrl off", QStringLiteral("V01"), QStringLiteral("AP"), QStringLiteral("W"), true,
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AuthAnswer a = CheckDwAuthText(c.text, c.sysId, c.access);
        EXPECT_EQ(a.allowed, c.allowed);
        EXPECT_EQ(a.message, c.message);
    }

    // The counterpart side's own option decides for its partners.
    setOption("AP", "VendAuthCtrl", "True");
    // The vendor is typed by its abbreviation and the side in lower case, yet the message gives
    // code and full name. liu holds no vendor grant, so turning the option on is enough to refuse
    // what passed in the table above.
    const AuthAnswer vendor = CheckDwAuthText(QStringLiteral("宝钢股份"), QStringLiteral("ap"), QStringLiteral("R"));
    EXPECT_FALSE(vendor.allowed);
    EXPECT_EQ(vendor.message, QStringLiteral("您没有使用供应商[V01 宝钢]读的权限。"));

    // This changes the running session's option and not the table. C03 has no grant at all, so
    // even writing passes once the option is off.
    user->g.gSysInfo->setOption(QStringLiteral("CustAuthCtrl"), QStringLiteral("False"));
    EXPECT_TRUE(CheckDwAuthText(QStringLiteral("C03"), QString(), QStringLiteral("W")).allowed);
}

TEST_F(DataRightsTest, DepartmentRightsAndTheSupervisor)
{
    {
        // The inner block ends liu's scope before boss's globals are installed further down.
        GlobalsScope scope(user->g);
        EXPECT_TRUE(CheckDeptAuthText(QStringLiteral("01"), QStringLiteral("R")).allowed);
        EXPECT_TRUE(CheckDeptAuthText(QStringLiteral("销售部"), QStringLiteral("R")).allowed);
        // Department 01 was granted with read true and write false, so the same department passes
        // for R and fails for W.
        const AuthAnswer w = CheckDeptAuthText(QStringLiteral("01"), QStringLiteral("W"));
        EXPECT_FALSE(w.allowed);
        EXPECT_EQ(w.message, QStringLiteral("您没有使用部门[01 销售部]写的权限。"));
        EXPECT_EQ(CheckDeptAuthText(QStringLiteral("02"), QStringLiteral("R")).message,
                  QStringLiteral("您没有使用部门[02 财务部]读的权限。"));
        EXPECT_TRUE(CheckDeptAuthText(QString(), QStringLiteral("W")).allowed);
        user->g.gSysInfo->setOption(QStringLiteral("DeptAuthCtrl"), QStringLiteral("False"));
        EXPECT_TRUE(CheckDeptAuthText(QStringLiteral("02"), QStringLiteral("W")).allowed);
    }
    auto boss = setup.open(QStringLiteral("boss"));
    GlobalsScope scope(boss->g);
    // CustAuthCtrl is still on from SetUp in this test, so C03 passes here because of the user and
    // not because of an option.
    EXPECT_TRUE(CheckDwAuthText(QStringLiteral("C03"), QString(), QStringLiteral("W")).allowed);
    EXPECT_TRUE(CheckDeptAuthText(QStringLiteral("02"), QStringLiteral("W")).allowed);
}

TEST_F(DataRightsTest, RightsServiceReadsTheGrantsOfTheSystemDatabase)
{
    GlobalsScope scope(user->g);
    auto svc = NewRightsSvc();
    // The service is asked by code although the grant is stored by iid: C02 has to be resolved to
    // 2 before the grant is found.
    EXPECT_TRUE(svc->check(QStringLiteral("Customer"), QStringLiteral("C02"), QStringLiteral("W")));
    // VendAuthCtrl is not on here, yet the answer is no: the service goes by the grants alone, and
    // the options are weighed by the CheckDwAuthText side.
    EXPECT_FALSE(svc->check(QStringLiteral("Vendor"), QStringLiteral("V01"), QStringLiteral("R")));
    // A grant made while the session runs counts at once.
    admin::grantDataRight(setup.system(), QStringLiteral("liu"), test::LoginSetup::kAccId, QStringLiteral("Vendor"),
                          QStringLiteral("1"), true, false);
    EXPECT_TRUE(svc->check(QStringLiteral("Vendor"), QStringLiteral("V01"), QStringLiteral("R")));
    // A kind of record the service does not know raises an Error, so a caller cannot mistake it
    // for a refusal.
    EXPECT_THROW(svc->check(QStringLiteral("Inventory"), QStringLiteral("I1"), QStringLiteral("R")), Error);
}

TEST(DataRightsWithoutLogin, BlankFieldNeedsNoRightsService)
{
    Globals g;
    GlobalsScope scope(g);
    // NewRightsSvc throws on these globals, so blank texts have to be answered before a service is
    // asked for.
    EXPECT_TRUE(CheckDwAuthText(QStringLiteral("   "), QString(), QStringLiteral("R")).allowed);
    EXPECT_TRUE(CheckDeptAuthText(QString(), QStringLiteral("W")).allowed);
    EXPECT_THROW(NewRightsSvc(), Error);
}

}  // namespace
