// The service initialised from real logins: the login's data rights
// (RightsSvc) and its record locks (DocLockSvc), seen across sessions.
#include "DocTestKit.h"

#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/DocXml.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/SysInfo.h"
#include "support/LoginEnv.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

QString saveNew(ApVouchBO& bo, const QString& partner, QString& err)
{
    Db& db = *bo.session().db;
    QDomDocument head, body;
    int vtId = 0;
    bo.load(loadCondition(0, QString(), true, "R0", 0), head, body, vtId, err);
    if (!bo.fieldChange(headCell("cDwCode", partner), head, body, err)) return QString();
    if (!bo.fieldChange(headCell("iAmount_f", "500"), head, body, err)) return QString();
    Transaction t(db);
    if (!bo.save(head, body, err, true)) return QString();
    t.commit();
    return rowsetValues(head).first().value("cLink");
}

TEST(ApVouchBOLoginTest, RightsAndLocksOfTheLoginAreEnforced)
{
    LoginEnv env(2024);
    {
        auto acc = env.account();
        acc->exec("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES "
                  "('C001', '华东机电', '华东', 1), ('C002', '北方重工', '北方', 2)");
        acc->exec("UPDATE AccInformation SET cValue = 'True' WHERE cSysID = 'AR' AND cName = 'CustAuthCtrl'");
    }
    env.addUser("u1", "张会计", {"AR"});
    env.addUser("u2", "刘出纳", {"AR"});
    admin::grantDataRight(env.sys(), "u1", env.accId, "Customer", "1", true, true);
    admin::grantDataRight(env.sys(), "u1", env.accId, "Customer", "2", true, false);
    admin::grantDataRight(env.sys(), "u2", env.accId, "Customer", "1", true, true);
    auto login1 = env.login("u1");
    ASSERT_TRUE(login1) << env.lastError();
    auto login2 = env.login("u2");
    ASSERT_TRUE(login2) << env.lastError();

    ApVouchBO bo;
    std::shared_ptr<Db> conn;
    std::shared_ptr<SysInfo> info;
    QString err;
    ASSERT_TRUE(bo.init(*login1, conn, info, err)) << err;
    ASSERT_TRUE(conn && info);
    EXPECT_EQ(bo.session().operatorName, "张会计");

    const QString link = saveNew(bo, "C001", err);
    ASSERT_FALSE(link.isEmpty()) << err;
    EXPECT_TRUE(saveNew(bo, "C002", err).isEmpty());
    EXPECT_EQ(err, "您没有使用客户[C002 北方重工]写的权限。");

    QString text;
    {
        Transaction t(*conn);
        ASSERT_TRUE(bo.audit(auditCondition(link, "0", "R0", link.mid(2)), text)) << text;
        t.commit();
    }
    // The second user's write-off holds the customer.
    DocLockSvc theirs(login2);
    ASSERT_TRUE(theirs.lock("90", "结算", "刘出纳", "PC-u2", {"C001"}));
    {
        Transaction t(*conn);
        EXPECT_FALSE(bo.cancelAudit(auditCondition(link, "1", "R0", link.mid(2)), text));
        EXPECT_EQ(text, "该单据被锁定，请稍侯再试。");
    }
    ASSERT_TRUE(theirs.unlock("90", {"C001"}));
    {
        Transaction t(*conn);
        ASSERT_TRUE(bo.cancelAudit(auditCondition(link, "1", "R0", link.mid(2)), text)) << text;
        t.commit();
    }
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Detail").toInt(), 0);
    // Nothing stays locked by the first user.
    DocLockSvc mine(login1);
    EXPECT_FALSE(mine.holder("90", "C001").has_value());
    EXPECT_FALSE(mine.holder("ZD", "JZ" + link).has_value());
}

}  // namespace
