// The service initialised from real logins: the login's data rights
// (RightsSvc) and its record locks (DocLockSvc), seen across sessions.
#include "DocTestKit.h"

#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/docsvc/DocXml.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/SysInfo.h"
#include "support/LoginEnv.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>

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

// Two users of one account set with customers C001 and C002; the first
// one's service, once logIn() has run.
class ApVouchBOLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.account()->exec("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES "
                            "('C001', '华东机电', '华东', 1), ('C002', '北方重工', '北方', 2)");
        env.addUser("u1", "张会计", {"AR"});
        env.addUser("u2", "刘出纳", {"AR"});
    }

    void logIn()
    {
        login1 = env.login("u1");
        ASSERT_TRUE(login1) << env.lastError();
        login2 = env.login("u2");
        ASSERT_TRUE(login2) << env.lastError();
        QString err;
        ASSERT_TRUE(bo.init(*login1, conn, info, err)) << err;
        ASSERT_TRUE(conn && info);
    }

    // Audit or cancel audit of the document in a transaction of its own.
    bool auditStep(bool audit, const QString& link, const QString& version, QString& text)
    {
        Transaction t(*conn);
        const QString condition = auditCondition(link, version, "R0", link.mid(2));
        if (!(audit ? bo.audit(condition, text) : bo.cancelAudit(condition, text))) return false;
        t.commit();
        return true;
    }

    LoginEnv env{2024};
    std::shared_ptr<Login> login1, login2;
    ApVouchBO bo;
    std::shared_ptr<Db> conn;
    std::shared_ptr<SysInfo> info;
};

TEST_F(ApVouchBOLoginTest, RightsAndLocksOfTheLoginAreEnforced)
{
    env.account()->exec("UPDATE AccInformation SET cValue = 'True' WHERE cSysID = 'AR' AND cName = 'CustAuthCtrl'");
    admin::grantDataRight(env.sys(), "u1", env.accId, "Customer", "1", true, true);
    admin::grantDataRight(env.sys(), "u1", env.accId, "Customer", "2", true, false);
    admin::grantDataRight(env.sys(), "u2", env.accId, "Customer", "1", true, true);
    ASSERT_NO_FATAL_FAILURE(logIn());
    EXPECT_EQ(bo.session().operatorName, "张会计");

    QString err;
    const QString link = saveNew(bo, "C001", err);
    ASSERT_FALSE(link.isEmpty()) << err;
    EXPECT_TRUE(saveNew(bo, "C002", err).isEmpty());
    EXPECT_EQ(err, "您没有使用客户[C002 北方重工]写的权限。");

    QString text;
    ASSERT_TRUE(auditStep(true, link, "0", text)) << text;
    // The second user's write-off holds the customer.
    DocLockSvc theirs(login2);
    ASSERT_TRUE(theirs.lock("90", "结算", "刘出纳", "PC-u2", {"C001"}));
    EXPECT_FALSE(auditStep(false, link, "1", text));
    EXPECT_EQ(text, "该单据被锁定，请稍侯再试。");
    ASSERT_TRUE(theirs.unlock("90", {"C001"}));
    ASSERT_TRUE(auditStep(false, link, "1", text)) << text;
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Detail").toInt(), 0);
    // Nothing stays locked by the first user.
    DocLockSvc mine(login1);
    EXPECT_FALSE(mine.holder("90", "C001").has_value());
    EXPECT_FALSE(mine.holder("ZD", "JZ" + link).has_value());
}

// Another session's cancel audit on the same customer holds the customer
// only while it writes: this cancel audit waits for it instead of refusing.
TEST_F(ApVouchBOLoginTest, CancelAuditWaitsForAnotherSessionsWriteOnThePartner)
{
    ASSERT_NO_FATAL_FAILURE(logIn());
    QString err, text;
    const QString link = saveNew(bo, "C001", err);
    ASSERT_FALSE(link.isEmpty()) << err;
    ASSERT_TRUE(auditStep(true, link, "0", text)) << text;

    DocLockSvc theirs(login2);
    ASSERT_TRUE(theirs.lock("90", "单据弃审", "刘出纳", "PC-u2", {"C001"}, LockSpan::Write));
    // Their write ends a moment later, on a connection of its own.
    const QString systemUrl = env.systemUrl();
    const qint64 theirSession = login2->SessionId();
    std::thread writer([systemUrl, theirSession] {
        QThread::msleep(200);
        auto sys = Db::open(systemUrl);
        sys->exec("DELETE FROM arap_Lock WHERE iSession = ?", {theirSession});
    });
    const bool done = auditStep(false, link, "1", text);
    writer.join();
    EXPECT_TRUE(done) << text;
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Detail").toInt(), 0);
}

}  // namespace
