// The system lock "SYSLOCK2" between logged-in sessions: refused while
// another holds it, waited for while it goes, held by one thread at a time,
// given back on every path, and never given back by a guard that did not
// take it.
#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/suite/Login.h"
#include "posting/SystemLock.h"
#include "support/LoginEnv.h"

#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace arap;

namespace {

class SystemLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.addUser(QStringLiteral("wang"), QStringLiteral("王会计"));
        env.addUser(QStringLiteral("li"), QStringLiteral("李会计"));
        a.login = env.login(QStringLiteral("wang"));
        b.login = env.login(QStringLiteral("li"));
        ASSERT_TRUE(a.login && b.login) << env.lastError().toStdString();
    }

    // Who holds the lock: the session ids of its claims.
    std::vector<qint64> holders()
    {
        RecordSet rs = env.sys().query(QStringLiteral("SELECT iSession FROM arap_Claim WHERE cClaim = ? "
                                                      "ORDER BY iSession"),
                                       {kSystemLockName});
        std::vector<qint64> out;
        for (; !rs.eof(); rs.moveNext()) out.push_back(rs.field(0).toInt64());
        return out;
    }
    std::vector<qint64> heldBy(const Session& s) { return {s.login->SessionId()}; }

    // A clock that counts the pauses instead of sleeping, and runs a step
    // at a given pause.
    static LockWaitClock fakeClock(int& pauses, std::function<void(int)> atPause = {})
    {
        auto now = std::make_shared<qint64>(0);
        return {[now] { return *now; },
                [now, &pauses, atPause](int ms) {
                    *now += ms;
                    ++pauses;
                    if (atPause) atPause(pauses);
                }};
    }

    test::LoginEnv env;
    Session a;
    Session b;
};

TEST_F(SystemLockTest, RefusedWithTheLoginsTextAfterTheWaitAndLeavesTheHoldersLockAlone)
{
    SystemLock first(a);
    ASSERT_TRUE(first.held()) << first.refusal().toStdString();
    EXPECT_TRUE(first.refusal().isEmpty());
    EXPECT_EQ(holders(), heldBy(a));

    int pauses = 0;
    {
        SystemLock second(b, 200, fakeClock(pauses));
        EXPECT_FALSE(second.held());
        EXPECT_FALSE(second);
        // The login's own refusal, naming who holds it.
        EXPECT_TRUE(second.refusal().contains(QStringLiteral("王会计"))) << second.refusal().toStdString();
        EXPECT_EQ(b.login->LastErrorNumber(), 0) << "the refusal is handed over, not left as the last error";
    }
    EXPECT_EQ(pauses, 10) << "tried for the whole wait";
    EXPECT_EQ(holders(), heldBy(a)) << "the refused guard released nothing";

    // A real wait, shortened.
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(SystemLock(b, 120).held());
    EXPECT_GE(timer.elapsed(), 120);
    EXPECT_EQ(holders(), heldBy(a));

    first.release();
    EXPECT_FALSE(first.held());
    EXPECT_TRUE(holders().empty());
    SystemLock third(b, 0);
    EXPECT_TRUE(third.held());
    EXPECT_EQ(holders(), heldBy(b));
}

TEST_F(SystemLockTest, AHoldEndingDuringTheWaitIsTaken)
{
    auto first = std::make_unique<SystemLock>(a);
    ASSERT_TRUE(first->held());
    int pauses = 0;
    SystemLock second(b, 3000, fakeClock(pauses, [&](int n) {
                          if (n == 3) first.reset();
                      }));
    EXPECT_TRUE(second.held()) << second.refusal().toStdString();
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(holders(), heldBy(b));
}

TEST_F(SystemLockTest, GivenBackOnEveryPathAndOnlyByTheGuardThatTookIt)
{
    // An exception out of the posting.
    try {
        SystemLock lock(a);
        ASSERT_TRUE(lock.held());
        throw std::runtime_error("posting failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(holders().empty());

    // A posting inside another of the same session: the inner guard holds
    // without taking, and leaves the lock to the outer one.
    {
        SystemLock outer(a);
        ASSERT_TRUE(outer.held());
        {
            SystemLock inner(a, 0);
            EXPECT_TRUE(inner.held()) << inner.refusal().toStdString();
        }
        EXPECT_EQ(holders(), heldBy(a));
        EXPECT_FALSE(SystemLock(b, 0).held());
    }
    EXPECT_TRUE(holders().empty());

    // A guard released early does not release again at its end, when
    // somebody else holds the lock by then.
    {
        SystemLock early(a);
        ASSERT_TRUE(early.held());
        early.release();
        ASSERT_TRUE(b.login->FunctionClaim(kSystemLockName, kClaimTake));
    }
    EXPECT_EQ(holders(), heldBy(b));
    ASSERT_TRUE(b.login->FunctionClaim(kSystemLockName, kClaimRelease));

    // A session filled by hand asks nobody.
    Session byHand;
    SystemLock unasked(byHand, 0);
    EXPECT_TRUE(unasked.held());
    EXPECT_TRUE(holders().empty());
}

// Two sessions, each on a connection of its own thread, post in turns: at
// no moment do both hold the lock, and each gets it every time.
TEST_F(SystemLockTest, HeldByOneOfTwoSessionsInThreadsAtATime)
{
    constexpr int kRounds = 4;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> granted{0};
    std::atomic<int> failures{0};
    std::latch ready(2);
    const QString url = env.systemUrl();
    std::vector<std::thread> threads;
    for (const char* user : {"wang", "li"}) {
        threads.emplace_back([&, user] {
            Session s;
            s.login = std::make_shared<Login>(url);
            try {
                LoginFields f{env.accId, env.year(), QLatin1String(user), test::LoginEnv::password(QLatin1String(user)),
                              QDate(env.year(), 3, 1)};
                if (!s.login->LogInWith(QStringLiteral("AR"), f)) ++failures;
            } catch (...) {
                ++failures;
            }
            ready.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                try {
                    SystemLock lock(s);
                    if (!lock.held()) {
                        ++failures;
                        continue;
                    }
                    ++granted;
                    if (++inside > 1) ++overlaps;
                    std::this_thread::sleep_for(std::chrono::milliseconds(15));
                    --inside;
                } catch (...) {
                    ++failures;
                }
            }
            s.login.reset();
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(granted.load(), 2 * kRounds);
    EXPECT_TRUE(holders().empty());
}

}  // namespace
