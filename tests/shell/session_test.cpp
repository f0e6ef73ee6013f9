#include "platform/db/Db.h"
#include "platform/session/Guards.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "shell/FunctionGuards.h"
#include "shell/MessageBox.h"
#include "support/DemoSession.h"
#include "support/ScriptedSink.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

class InstalledSessionTest : public test::DemoSessionFixture {};

}  // namespace

// The helpers the windows call by name see the login as it is now: its
// operator, work station, connection and guards, and a month closed after
// an earlier session was taken.
TEST_F(InstalledSessionTest, IsTheLoginsAndFollowsItsClosing)
{
    loginUser(QStringLiteral("AR"));
    const Session before = CurrentSession();
    EXPECT_EQ(before.side, Side::AR);
    EXPECT_EQ(before.operatorId, demo::kUser);
    EXPECT_EQ(before.operatorName, g.gLogin->UserName());
    EXPECT_EQ(before.machineName, QStringLiteral("PC-TEST"));
    EXPECT_EQ(before.loginDate, QDate(kYear, 3, 15));
    EXPECT_EQ(before.db, g.gDb.Conn);
    EXPECT_EQ(before.calendar.periodOf(QDate(kYear, 3, 15)), 3);

    // The ordinary user's customer rights are switched on and limited.
    ASSERT_TRUE(before.rights);
    EXPECT_TRUE(before.rights->partner(QStringLiteral("C001"), true));
    EXPECT_FALSE(before.rights->partner(QStringLiteral("C011"), false));
    ASSERT_TRUE(before.locks);
    EXPECT_TRUE(before.locks->lock(QStringLiteral("90"), QStringLiteral("测试"), before.operatorName,
                                   before.machineName, QStringLiteral("C001")));
    EXPECT_TRUE(before.locks->unlock(QStringLiteral("90"), QStringLiteral("C001")));

    ASSERT_TRUE(SetMaxCloseMonth());
    EXPECT_GT(CurrentSession().lastClosedPeriod, before.lastClosedPeriod);

    // A side switched in the module's state is the next session's side.
    g.sysId = QStringLiteral("AP");
    EXPECT_EQ(CurrentSession().side, Side::AP);
}

// An engine's own session carries its own sink; a message without a
// caption of the session takes the side's title.
TEST(SessionMessages, GoToTheSessionsSinkUnderTheSidesTitle)
{
    Session s;
    s.side = Side::AP;
    auto sink = std::make_shared<test::ScriptedSink>();
    s.messages = sink;
    SysMsgBox(s, QStringLiteral("凭证已生成,不能重复制单。"), mb::Information);
    PlainMsgBox(s, QStringLiteral("此功能暂未提供。"), QStringLiteral("应收应付系统"));
    ASSERT_EQ(sink->shown().size(), 2u);
    EXPECT_EQ(sink->shown()[0].caption, QStringLiteral("应付款管理"));
    EXPECT_FALSE(sink->shown()[0].plain);
    EXPECT_EQ(sink->shown()[1].caption, QStringLiteral("应收应付系统"));
    EXPECT_TRUE(sink->shown()[1].plain);

    s.messages.reset();
    EXPECT_EQ(SysMsgBox(s, QStringLiteral("?"), mb::YesNo), mb::IdNo);
}
