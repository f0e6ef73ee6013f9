// Function claims between sessions of one account set: the conflict rule,
// rights, named locks, log-out and dead sessions.
#include "platform/db/Db.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/Login.h"
#include "platform/suite/SessionStore.h"
#include "support/LoginEnv.h"

#include <QThread>
#include <atomic>
#include <latch>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace arap;

namespace {

class ClaimsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two accountants with daily work and closing; a clerk with entry only.
        env.addUser(QStringLiteral("wang"), QStringLiteral("王会计"), {QStringLiteral("AR102"), QStringLiteral("AR103"),
                                                                       QStringLiteral("AR105"), QStringLiteral("AR101"),
                                                                       QStringLiteral("AP102")});
        env.addUser(QStringLiteral("li"), QStringLiteral("李会计"), {QStringLiteral("AR102"), QStringLiteral("AR103"),
                                                                     QStringLiteral("AR105"), QStringLiteral("AR101")});
        env.addUser(QStringLiteral("clerk"), QStringLiteral("录入员"), {QStringLiteral("AR1020101")});
        a = env.login(QStringLiteral("wang"), QStringLiteral("AR"), QDate(), QStringLiteral("PC-WANG"));
        b = env.login(QStringLiteral("li"), QStringLiteral("AR"), QDate(), QStringLiteral("PC-LI"));
        ASSERT_TRUE(a && b) << env.lastError().toStdString();
    }

    int claimsOf(const Login& l)
    {
        return env.sys().scalar(QStringLiteral("SELECT count(*) FROM arap_Claim WHERE iSession = ?"), {l.SessionId()}).toInt();
    }

    void lock(const Login& l, const QString& key)
    {
        env.sys().insertRow(QStringLiteral("arap_Lock"), {{QStringLiteral("cAcc_Id"), env.accId},
                                                          {QStringLiteral("iYear"), env.year()},
                                                          {QStringLiteral("cType"), QStringLiteral("90")},
                                                          {QStringLiteral("cKey"), key},
                                                          {QStringLiteral("iSession"), l.SessionId()},
                                                          {QStringLiteral("cOperation"), QStringLiteral("结算")},
                                                          {QStringLiteral("cOperator"), l.UserName()},
                                                          {QStringLiteral("cMachine"), l.MachineName()},
                                                          {QStringLiteral("dTaken"), QStringLiteral("2025-01-01 00:00:00")}});
    }

    test::LoginEnv env;
    std::shared_ptr<Login> a;
    std::shared_ptr<Login> b;
};

TEST_F(ClaimsTest, TwoUsersEnterAndAuditDocumentsAtOnce)
{
    const char* shared[] = {"AR21101", "AR0501", "AR21102", "AR050101", "AR22101", "AR0502", "AR22103", "AR050201"};
    for (const char* name : shared) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(a->FunctionClaim(QLatin1String(name), kClaimTest));
        EXPECT_TRUE(a->FunctionClaim(QLatin1String(name), kClaimTake)) << a->LastErrorText().toStdString();
        EXPECT_TRUE(b->FunctionClaim(QLatin1String(name), kClaimTest)) << b->LastErrorText().toStdString();
        EXPECT_TRUE(b->FunctionClaim(QLatin1String(name), kClaimTake)) << b->LastErrorText().toStdString();
    }
    EXPECT_EQ(claimsOf(*a), 8);
    EXPECT_EQ(claimsOf(*b), 8);
}

TEST_F(ClaimsTest, ASecondMonthEndIsRefusedWithTheHoldersNameAndMachine)
{
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    EXPECT_FALSE(b->FunctionClaim(QStringLiteral("AR0509"), kClaimTest));
    EXPECT_EQ(b->LastErrorNumber(), loginerr::ClaimConflict);
    EXPECT_TRUE(b->LastErrorText().startsWith(QStringLiteral("[月末结账]正被用户[王会计]在机器[PC-WANG]上使用（该登录最后响应于")))
        << b->LastErrorText().toStdString();
    EXPECT_FALSE(b->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    EXPECT_EQ(claimsOf(*b), 0);

    // Released, the other may close.
    EXPECT_TRUE(a->FunctionClaim(QStringLiteral("AR0509"), kClaimRelease));
    EXPECT_TRUE(b->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
}

TEST_F(ClaimsTest, MonthEndAndCancelClosingExcludeEveryOtherClaimOfTheSide)
{
    // Month-end beside an open card is refused, naming the card's holder.
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("AR21101"), kClaimTake));
    EXPECT_FALSE(b->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    EXPECT_TRUE(b->LastErrorText().startsWith(
        QStringLiteral("用户[王会计]正在机器[PC-WANG]上使用[应收单据卡片]，与[月末结账]互斥（该登录最后响应于")))
        << b->LastErrorText().toStdString();
    EXPECT_FALSE(b->FunctionClaim(QStringLiteral("AR0806"), kClaimTest));
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("AR21101"), kClaimRelease));

    // While a month is being closed nothing else of the side opens elsewhere...
    ASSERT_TRUE(b->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    for (const char* name : {"AR0501", "AR060101", "AR0806", "SYSLOCK2"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(a->FunctionClaim(QLatin1String(name), kClaimTake));
        EXPECT_TRUE(a->LastErrorText().contains(QStringLiteral("用户[李会计]正在机器[PC-LI]上使用[月末结账]")))
            << a->LastErrorText().toStdString();
    }
    // ...while the closing user himself and the other side go on.
    EXPECT_TRUE(b->FunctionClaim(QStringLiteral("AR060101"), kClaimTake));
    auto ap = env.login(QStringLiteral("wang"), QStringLiteral("AP"), QDate(), QStringLiteral("PC-WANG"));
    ASSERT_TRUE(ap);
    EXPECT_TRUE(ap->FunctionClaim(QStringLiteral("AP0501"), kClaimTake)) << ap->LastErrorText().toStdString();
}

TEST_F(ClaimsTest, ExclusiveClaimsAndTheRuleIsData)
{
    struct Case {
        const char* name;
        bool shared;
    };
    const Case cases[] = {{"AR0808", false}, {"AR0401", false}, {"AR0402", false}, {"AR050601", false},
                          {"AR0507", false}, {"SYSLOCK2", false}, {"AR060104", true}, {"AR2401", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(a->FunctionClaim(QLatin1String(c.name), kClaimTake)) << a->LastErrorText().toStdString();
        EXPECT_EQ(b->FunctionClaim(QLatin1String(c.name), kClaimTest), c.shared) << b->LastErrorText().toStdString();
        a->FunctionClaim(QLatin1String(c.name), kClaimRelease);
    }
    // Tuned in the table: options become shared for sessions that start afterwards.
    env.sys().exec(QStringLiteral("UPDATE arap_ClaimRule SET cKind = 'S' WHERE cCode = '0808'"));
    auto c = env.login(QStringLiteral("li"), QStringLiteral("AR"), QDate(), QStringLiteral("PC-LI2"));
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("AR0808"), kClaimTake));
    EXPECT_TRUE(c->FunctionClaim(QStringLiteral("AR0808"), kClaimTake)) << c->LastErrorText().toStdString();
    // A claim nobody listed is exclusive.
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("AR9999"), kClaimTake));
    EXPECT_FALSE(c->FunctionClaim(QStringLiteral("AR9999"), kClaimTake));
}

TEST_F(ClaimsTest, AClaimIsHeldOncePerSessionAndReleasedOnlyByItsHolder)
{
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("AR0501"), kClaimTake));
    EXPECT_FALSE(a->FunctionClaim(QStringLiteral("AR0501"), kClaimTake));
    EXPECT_EQ(a->LastErrorNumber(), loginerr::ClaimHeld);
    EXPECT_FALSE(a->FunctionClaim(QStringLiteral("ar0501"), kClaimTest));

    ASSERT_TRUE(b->FunctionClaim(QStringLiteral("AR0501"), kClaimTake));
    EXPECT_FALSE(b->FunctionClaim(QStringLiteral("AR0808"), kClaimRelease));  // not held
    EXPECT_EQ(b->LastErrorNumber(), loginerr::ClaimNotHeld);
    EXPECT_TRUE(b->FunctionClaim(QStringLiteral("AR0501"), kClaimRelease));
    EXPECT_FALSE(b->FunctionClaim(QStringLiteral("AR0501"), kClaimRelease));
    EXPECT_EQ(claimsOf(*a), 1);  // b's release left a's claim alone
    EXPECT_TRUE(a->FunctionClaim(QStringLiteral("AR0501"), kClaimRelease));
    EXPECT_TRUE(a->FunctionClaim(QStringLiteral("AR0501"), kClaimTake));
}

TEST_F(ClaimsTest, TheTestStepRefusesWithoutTheFunctionRight)
{
    auto clerk = env.login(QStringLiteral("clerk"));
    ASSERT_TRUE(clerk);
    // Rights on the entry command cover its claims...
    EXPECT_TRUE(clerk->FunctionClaim(QStringLiteral("AR0501"), kClaimTest));
    EXPECT_TRUE(clerk->FunctionClaim(QStringLiteral("AR21101"), kClaimTake));
    // ...but not month-end or the audit of the list.
    for (const char* name : {"AR0509", "AR050101"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(clerk->FunctionClaim(QLatin1String(name), kClaimTest));
        EXPECT_EQ(clerk->LastErrorNumber(), loginerr::NoRight);
        EXPECT_FALSE(clerk->FunctionClaim(QLatin1String(name), kClaimTake));
    }
    EXPECT_EQ(clerk->LastErrorText(), QStringLiteral("您没有[应收单据审核]的权限，不能执行此项功能。"));
    EXPECT_FALSE(clerk->HasRight(QStringLiteral("AR1050301")));
    EXPECT_TRUE(clerk->HasRight(QStringLiteral("AR1020101")));
    // Rights are per account set: granted elsewhere counts for nothing.
    EXPECT_TRUE(a->HasRight(QStringLiteral("AR1050301")));
    EXPECT_FALSE(a->HasRight(QStringLiteral("AP1050301")));
    // Names outside the function list need no right; the supervisor has all.
    EXPECT_TRUE(clerk->FunctionClaim(QStringLiteral("SYSLOCK2"), kClaimTake));
    env.addUser(QStringLiteral("boss"), QStringLiteral("主管"), {}, true);
    auto boss = env.login(QStringLiteral("boss"));
    EXPECT_TRUE(boss->FunctionClaim(QStringLiteral("AR0808"), kClaimTest));
}

// A tool bar asks for its buttons' rights at once: the answer is HasRight's
// for each name, whatever the user, the letter case or the list.
TEST_F(ClaimsTest, RightsAskedTogetherAgreeWithEachAskedAlone)
{
    env.addUser(QStringLiteral("boss"), QStringLiteral("主管"), {}, true);
    auto clerk = env.login(QStringLiteral("clerk"));
    auto boss = env.login(QStringLiteral("boss"));
    ASSERT_TRUE(clerk && boss);
    const QStringList names{QStringLiteral("AR1050301"), QStringLiteral("AR1020101"), QStringLiteral("ar1020101"),
                            QStringLiteral("AP1050301"), QStringLiteral("AR102"), QStringLiteral("SYSLOCK2"),
                            QStringLiteral("AR0509"), QString()};
    for (const auto& [who, login] : {std::pair{"wang", a}, std::pair{"clerk", clerk}, std::pair{"boss", boss}}) {
        const QSet<QString> held = login->HeldRights(names);
        for (const QString& name : names) EXPECT_EQ(held.contains(name), login->HasRight(name)) << who << " " << name.toStdString();
    }
    // Someone's answer differs between the names, so the table shows something.
    EXPECT_TRUE(clerk->HeldRights(names).contains(QStringLiteral("ar1020101")));
    EXPECT_FALSE(clerk->HeldRights(names).contains(QStringLiteral("AR1050301")));
    EXPECT_TRUE(a->HeldRights(names).contains(QStringLiteral("AR1050301")));
    EXPECT_EQ(boss->HeldRights(names).size(), names.size());
    // Rights taken away show at the next question.
    env.sys().exec(QStringLiteral("DELETE FROM arap_UserRight WHERE cUser_Id = 'clerk'"));
    EXPECT_FALSE(clerk->HeldRights(names).contains(QStringLiteral("AR1020101")));
}

TEST_F(ClaimsTest, LogOutReleasesClaimsAndLocks)
{
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    lock(*a, QStringLiteral("C001"));
    a->LogOut();
    EXPECT_EQ(env.sys().scalar(QStringLiteral("SELECT count(*) FROM arap_Lock")).toInt(), 0);
    EXPECT_TRUE(b->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    EXPECT_FALSE(a->FunctionClaim(QStringLiteral("AR0501"), kClaimTake));
    EXPECT_EQ(a->LastErrorNumber(), loginerr::NotLoggedIn);
}

TEST_F(ClaimsTest, ADeadSessionReleasesItsClaimsAndLocks)
{
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("SYSLOCK2"), kClaimTake));
    lock(*a, QStringLiteral("C001"));
    lock(*b, QStringLiteral("C002"));
    EXPECT_FALSE(b->FunctionClaim(QStringLiteral("AR0509"), kClaimTest));

    // a's desktop stops: its last heartbeat falls behind the timeout.
    env.sys().exec(QStringLiteral("UPDATE arap_SysSetting SET cValue = '60' WHERE cName = 'SessionTimeout'"));
    env.sys().exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = ? WHERE iSession = ?"),
                   {sessions::utcNow(env.sys(), -61), a->SessionId()});
    // b, seen just now, survives the sweep that its own claim runs.
    EXPECT_TRUE(b->FunctionClaim(QStringLiteral("AR0509"), kClaimTake)) << b->LastErrorText().toStdString();
    EXPECT_EQ(claimsOf(*a), 0);
    EXPECT_EQ(env.sys().scalar(QStringLiteral("SELECT count(*) FROM arap_Lock WHERE iSession = ?"), {a->SessionId()}).toInt(), 0);
    EXPECT_EQ(env.sys().scalar(QStringLiteral("SELECT count(*) FROM arap_Lock WHERE iSession = ?"), {b->SessionId()}).toInt(), 1);
    EXPECT_FALSE(sessions::isAlive(env.sys(), a->SessionId()));

    // a comes back: it learns that its session died and gets a new one,
    // which must wait for b like everybody else.
    const qint64 old = a->SessionId();
    EXPECT_FALSE(a->Heartbeat());
    EXPECT_NE(a->SessionId(), old);
    EXPECT_FALSE(a->FunctionClaim(QStringLiteral("AR0501"), kClaimTake));
    EXPECT_EQ(a->LastErrorNumber(), loginerr::ClaimConflict);
}

TEST_F(ClaimsTest, AStoppedDesktopsClaimsGoAfterTheTimeOutAndNotBefore)
{
    // wang's desktop stopped without logging out while the note query was
    // open; he starts again on the same machine and closes the month.
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("AR2401"), kClaimTake));
    lock(*a, QStringLiteral("C001"));
    auto again = env.login(QStringLiteral("wang"), QStringLiteral("AR"), QDate(), QStringLiteral("PC-WANG"));
    ASSERT_TRUE(again) << env.lastError().toStdString();
    env.sys().exec(QStringLiteral("UPDATE arap_SysSetting SET cValue = '600' WHERE cName = 'SessionTimeout'"));
    struct Case {
        int silentFor;  // seconds since the stopped desktop's last heartbeat
        QString refusal;
    };
    const QString holder = QStringLiteral("用户[王会计]正在机器[PC-WANG]上使用[票据查询]，与[月末结账]互斥");
    const Case cases[] = {
        {150, holder + QStringLiteral("（该登录最后响应于2分钟前，10分钟无响应即自动释放），请稍后再试。")},
        {590, holder + QStringLiteral("（该登录最后响应于9分钟前，10分钟无响应即自动释放），请稍后再试。")},
        {605, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silentFor);
        env.sys().exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = ? WHERE iSession = ?"),
                       {sessions::utcNow(env.sys(), -c.silentFor), a->SessionId()});
        for (const int mode : {kClaimTest, kClaimTake}) {
            const bool granted = again->FunctionClaim(QStringLiteral("AR0509"), mode);
            EXPECT_EQ(granted, c.refusal.isEmpty());
            if (!granted) EXPECT_EQ(again->LastErrorText(), c.refusal);
        }
        // Until the time-out the stopped session keeps what it held.
        EXPECT_EQ(claimsOf(*a), c.refusal.isEmpty() ? 0 : 1);
        EXPECT_EQ(env.sys().scalar(QStringLiteral("SELECT count(*) FROM arap_Lock WHERE iSession = ?"), {a->SessionId()}).toInt(),
                  c.refusal.isEmpty() ? 0 : 1);
    }
    EXPECT_EQ(claimsOf(*again), 1);
}

TEST_F(ClaimsTest, AHeartbeatFromTheFutureDoesNotKeepAStoppedDesktopForThatLong)
{
    // wang's last heartbeat was stamped twenty minutes ahead (his clock ran
    // ahead, or the database's was set back) before his desktop stopped.
    ASSERT_TRUE(a->FunctionClaim(QStringLiteral("AR2401"), kClaimTake));
    env.sys().exec(QStringLiteral("UPDATE arap_SysSetting SET cValue = '1' WHERE cName = 'SessionTimeout'"));
    env.sys().exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = ? WHERE iSession = ?"),
                   {sessions::utcNow(env.sys(), 1200), a->SessionId()});
    EXPECT_FALSE(b->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    // Its silence counts from the first look: one time-out later it is gone.
    QThread::msleep(2100);
    env.sys().exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = ? WHERE iSession = ?"),
                   {sessions::utcNow(env.sys()), b->SessionId()});
    EXPECT_TRUE(b->FunctionClaim(QStringLiteral("AR0509"), kClaimTake)) << b->LastErrorText().toStdString();
    EXPECT_EQ(claimsOf(*a), 0);
}

TEST_F(ClaimsTest, ADeclaredDeadSessionTakesAClaimWithANewSession)
{
    env.sys().exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = '2000-01-01 00:00:00' WHERE iSession = ?"),
                   {a->SessionId()});
    sessions::releaseDeadSessions(env.sys());
    const qint64 old = a->SessionId();
    EXPECT_TRUE(a->FunctionClaim(QStringLiteral("AR0808"), kClaimTake)) << a->LastErrorText().toStdString();
    EXPECT_NE(a->SessionId(), old);
    EXPECT_EQ(claimsOf(*a), 1);
}

TEST_F(ClaimsTest, ConcurrentTakersOfAnExclusiveClaimGetItOnce)
{
    constexpr int kTakers = 4;
    for (int i = 0; i < kTakers; ++i)
        env.addUser(QStringLiteral("t%1").arg(i), QStringLiteral("T%1").arg(i), {QStringLiteral("AR105")});
    // Each taker logs in on a connection of its own thread; all try at once
    // and the winner keeps the claim until everybody has tried.
    std::latch loggedIn(kTakers);
    std::latch tried(kTakers);
    std::atomic<int> granted{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    const QString url = env.systemUrl();
    for (int i = 0; i < kTakers; ++i) {
        const QString user = QStringLiteral("t%1").arg(i);
        const QString acc = env.accId;
        const int year = env.year();
        threads.emplace_back([&, user, acc, year] {
            Login l(url);
            bool ok = false;
            try {
                LoginFields f{acc, year, user, test::LoginEnv::password(user), QDate(year, 3, 1)};
                ok = l.LogInWith(QStringLiteral("AR"), f);
            } catch (...) {
            }
            loggedIn.arrive_and_wait();
            try {
                if (!ok) ++failures;
                else if (l.FunctionClaim(QStringLiteral("AR0509"), kClaimTake)) ++granted;
                else if (l.LastErrorNumber() != loginerr::ClaimConflict) ++failures;
            } catch (...) {
                ++failures;
            }
            tried.arrive_and_wait();
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(granted.load(), 1);
}

}  // namespace
