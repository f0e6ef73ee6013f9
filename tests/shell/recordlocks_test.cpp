/*
 * Checks the locks that two logged-in sessions take on the same keys, which are kept as rows of
 * arap_Lock in the system database. Session a is 张三 on PC-A and session b is 李四 on PC-B. LockDoc
 * and its relatives work for the session whose Globals are installed, so calls are made through
 * as() or under a GlobalsScope, while some tests use a session's DocLockSvc directly. Results are
 * judged by the return value, by the refusal text that names the holder, and by the lock rows left
 * for a session.
 */
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "shell/LoginSession.h"
#include "shell/RecordLocks.h"
#include "support/LoginSetup.h"
#include "support/SessionFixture.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

class RecordLocksTest : public ::testing::Test {
protected:
    // The users must exist before a session can be opened for them. Both sessions are on the AR
    // side and differ in user and machine, which the refusal texts later tell apart.
    void SetUp() override
    {
        setup.addUser(QStringLiteral("zhang"), QStringLiteral("张三"));
        setup.addUser(QStringLiteral("li"), QStringLiteral("李四"));
        a = setup.open(QStringLiteral("zhang"), QStringLiteral("AR"), QStringLiteral("PC-A"));
        b = setup.open(QStringLiteral("li"), QStringLiteral("AR"), QStringLiteral("PC-B"));
    }

    // Runs f as the session's own code would: with its Globals installed.
    template <typename F>
    auto as(test::ModuleSession& s, F&& f)
    {
        // The scope has to live until f has returned, since the functions called inside f look up
        // their session through the installed Globals.
        GlobalsScope scope(s.g);
        return f();
    }

    // Takes a lock of type 90 in the name of the session's own user and machine. False means
    // refused; a lost session raises an Error instead.
    bool lockPartner(test::ModuleSession& s, const QString& operation, const QString& code)
    {
        return as(s, [&] { return LockDoc(QStringLiteral("90"), operation, s.g.userName, s.g.machineName, code); });
    }

    // Counts by session id, so locks of the other session on the same keys do not disturb the
    // number.
    int locksOf(test::ModuleSession& s)
    {
        return setup.system()
            .scalar(QStringLiteral("SELECT count(*) FROM arap_Lock WHERE iSession = ?"), {s.login->SessionId()})
            .toInt();
    }

    // Declared before the sessions so that it is destroyed after them; members go in reverse
    // order.
    test::LoginSetup setup;
    std::unique_ptr<test::ModuleSession> a;
    std::unique_ptr<test::ModuleSession> b;
};

TEST_F(RecordLocksTest, PartnerLockIsRefusedWithItsHolderUntilTheWinnerLogsOut)
{
    // a is the winner here; the calls for b below run against this lock.
    ASSERT_TRUE(lockPartner(*a, QStringLiteral("结算"), QStringLiteral("C001")));
    EXPECT_FALSE(lockPartner(*b, QStringLiteral("转账"), QStringLiteral("C001")));
    // The text is made of the key, the holder's name, machine and operation. It is asked for under
    // b's Globals, because b is the one refused.
    EXPECT_EQ(as(*b, [] { return LastLockRefusal(); }), QStringLiteral("[C001]已被用户[张三]在计算机[PC-A]上锁定(结算)"));
    // The loser can neither take nor free it; other partners stay free.
    EXPECT_FALSE(as(*b, [] { return UnlockDoc(QStringLiteral("90"), QStringLiteral("C001")); }));
    EXPECT_TRUE(lockPartner(*b, QStringLiteral("转账"), QStringLiteral("C002")));
    // The vendor lock "91" of the same code is another lock.
    EXPECT_TRUE(as(*b, [&] {
        return LockDoc(QStringLiteral("91"), QStringLiteral("结算"), b->g.userName, b->g.machineName, QStringLiteral("C001"));
    }));
    // b's attempt to unlock C001 has not removed a's row.
    EXPECT_EQ(locksOf(*a), 1);

    // Ending the login frees a's locks without an unlock call, so b's next attempt on C001
    // succeeds.
    ReleaseLogin(a->g);
    EXPECT_TRUE(lockPartner(*b, QStringLiteral("转账"), QStringLiteral("C001")));
    // The three are C002 and C001 under type 90, and C001 under type 91.
    EXPECT_EQ(locksOf(*b), 3);
}

// As long as a counts as alive its lock holds. Once its last sign of life is too old, b's request
// gets through, and a is treated as lost even for a key nobody holds.
TEST_F(RecordLocksTest, DeadSessionLosesItsLocksAndMayTakeNoMore)
{
    ASSERT_TRUE(lockPartner(*a, QStringLiteral("坏账"), QStringLiteral("C001")));
    EXPECT_FALSE(lockPartner(*b, QStringLiteral("结算"), QStringLiteral("C001")));
    // No heartbeat from PC-A for longer than the timeout.
    setup.system().exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = '2000-01-01 00:00:00' WHERE iSession = ?"),
                        {a->login->SessionId()});
    EXPECT_TRUE(lockPartner(*b, QStringLiteral("结算"), QStringLiteral("C001")));
    // The dead session gets an Error and not a plain false, so the caller can tell a lost session
    // from a key held by someone else.
    try {
        lockPartner(*a, QStringLiteral("结算"), QStringLiteral("C009"));
        FAIL() << "a dead session took a lock";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kLockSessionLost);
    }
    // The failed attempt must not leave a row behind, as its session is no longer there to free
    // it.
    EXPECT_EQ(setup.system().scalar(QStringLiteral("SELECT count(*) FROM arap_Lock WHERE cKey = 'C009'")).toInt(), 0);
}

// Types 01, 03 and 06 share the stored type 25, so the same key locked under one of them is the
// same lock under the others. The remaining types are stored as given.
TEST_F(RecordLocksTest, KeysAndTypesAsTheCallersUseThem)
{
    test::ModuleSession& s = *a;
    // One scope for the whole test, since a single session acts.
    GlobalsScope scope(s.g);
    const QString op = QStringLiteral("修改");
    struct Case { const char* name; QString type; QString key; QString heldAs; };
    const Case cases[] = {
        {"purchase invoice type 03 is held as 25", QStringLiteral("03"), QStringLiteral("B1"), QStringLiteral("25")},
        {"type 01 as 25", QStringLiteral("01"), QStringLiteral("B2"), QStringLiteral("25")},
        {"type 06 as 25", QStringLiteral("06"), QStringLiteral("B3"), QStringLiteral("25")},
        {"outsourcing type 11 stays", QStringLiteral("11"), QStringLiteral("B4"), QStringLiteral("11")},
        {"note type 50 stays", QStringLiteral("50"), QStringLiteral("17"), QStringLiteral("50")},
        {"processing lock", QStringLiteral("ZD"), QStringLiteral("0000000042"), QStringLiteral("ZD")},
        {"key with an apostrophe", QStringLiteral("90"), QStringLiteral("C'1"), QStringLiteral("90")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LockDoc(c.type, op, s.g.userName, s.g.machineName, c.key));
        // Locking again from the same session succeeds but adds no row: the record count below
        // must still be 1.
        EXPECT_TRUE(LockDoc(c.type, op, s.g.userName, s.g.machineName, c.key));  // held already: still true
        const RecordSet rs = setup.system().query(
            QStringLiteral("SELECT cType, cOperation, cOperator, cMachine FROM arap_Lock WHERE cKey = ?"), {c.key});
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs[QStringLiteral("cType")].toString(), c.heldAs);
        EXPECT_EQ(rs[QStringLiteral("cOperation")].toString(), op);
        EXPECT_EQ(rs[QStringLiteral("cOperator")].toString(), QStringLiteral("张三"));
        EXPECT_EQ(rs[QStringLiteral("cMachine")].toString(), QStringLiteral("PC-A"));
        // The unlock is given the caller's type, for example 03, and has to map it to 25 just as
        // the lock did; otherwise the row would stay.
        EXPECT_TRUE(UnlockDoc(c.type, c.key));
        EXPECT_EQ(setup.system().scalar(QStringLiteral("SELECT count(*) FROM arap_Lock WHERE cKey = ?"), {c.key}).toInt(), 0);
    }
}

TEST_F(RecordLocksTest, EmptyKeyNeedsNoLockAndNoService)
{
    // Without the service, the first call can succeed only if the empty key is settled before the
    // service is needed.
    a->g.gDocLockSvc.reset();
    GlobalsScope scope(a->g);
    EXPECT_TRUE(LockDoc(QStringLiteral("90"), QStringLiteral("结算"), QStringLiteral("张三"), QStringLiteral("PC-A"), QString()));
    // A real key without a service raises an Error, so the caller never takes the missing service
    // for a granted lock.
    EXPECT_THROW(LockDoc(QStringLiteral("90"), QStringLiteral("结算"), QStringLiteral("张三"), QStringLiteral("PC-A"),
                         QStringLiteral("C001")),
                 Error);
    EXPECT_EQ(setup.system().scalar(QStringLiteral("SELECT count(*) FROM arap_Lock")).toInt(), 0);
}

TEST_F(RecordLocksTest, ListsLockAllOrReleaseWhatTheyTook)
{
    // b holds K3, which makes a's second list fail partway, after K1 and K2.
    ASSERT_TRUE(lockPartner(*b, QStringLiteral("结算"), QStringLiteral("K3")));
    GlobalsScope scope(a->g);
    const QString n = a->g.userName;
    const QString m = a->g.machineName;
    // The empty key in the middle is passed over: three entries, two rows.
    EXPECT_TRUE(LockDocList(QStringLiteral("90"), QStringLiteral("结算"), n, m,
                            {QStringLiteral("K1"), QString(), QStringLiteral("K2")}));
    EXPECT_EQ(locksOf(*a), 2);
    EXPECT_TRUE(UnlockDocList(QStringLiteral("90"), {QStringLiteral("K1"), QStringLiteral("K2")}));
    EXPECT_EQ(locksOf(*a), 0);

    EXPECT_FALSE(LockDocList(QStringLiteral("90"), QStringLiteral("结算"), n, m,
                             {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3"), QStringLiteral("K4")}));
    EXPECT_EQ(locksOf(*a), 0);  // K1 and K2 given back
    // Giving K1 and K2 back must not wipe the refusal, which still names the holder of K3.
    EXPECT_TRUE(LastLockRefusal().contains(QStringLiteral("李四")));

    ASSERT_TRUE(LockDoc(QStringLiteral("90"), QStringLiteral("结算"), n, m, QStringLiteral("K5")));
    // K3 is not ours: the list stops there and K5 stays locked.
    EXPECT_FALSE(UnlockDocList(QStringLiteral("90"), {QStringLiteral("K3"), QStringLiteral("K5")}));
    EXPECT_EQ(locksOf(*a), 1);
}

// The same rule inside the service: V2 is taken, so neither V1 before it nor V3 after it may stay
// locked.
TEST_F(RecordLocksTest, ServiceLocksSeveralKeysAllOrNone)
{
    ASSERT_TRUE(lockPartner(*b, QStringLiteral("结算"), QStringLiteral("V2")));
    DocLockSvc& svc = *a->g.gDocLockSvc;
    EXPECT_FALSE(svc.lock(QStringLiteral("90"), QStringLiteral("转账"), QStringLiteral("张三"), QStringLiteral("PC-A"),
                          {QStringLiteral("V1"), QStringLiteral("V2"), QStringLiteral("V3")}));
    EXPECT_EQ(locksOf(*a), 0);
    // Asked through a's service, the holder is still b's session, so the answer does not depend on
    // who asks.
    const auto h = svc.holder(QStringLiteral("90"), QStringLiteral("V2"));
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->session, b->login->SessionId());
    EXPECT_EQ(h->operatorName, QStringLiteral("李四"));
    EXPECT_FALSE(h->taken.isEmpty());
    EXPECT_TRUE(svc.lock(QStringLiteral("90"), QStringLiteral("转账"), QStringLiteral("张三"), QStringLiteral("PC-A"),
                         {QStringLiteral("V1"), QStringLiteral("V3")}));
    EXPECT_EQ(locksOf(*a), 2);
    // V9 was not locked by anyone; such a key does not make the unlock fail.
    EXPECT_TRUE(svc.unlock(QStringLiteral("90"), {QStringLiteral("V1"), QStringLiteral("V3"), QStringLiteral("V9")}));
    EXPECT_EQ(locksOf(*a), 0);
}

// A lock held for another session's write is waited for, a window's lock
// is refused at once, and a write that keeps its lock beyond the wait is
// refused with its holder. The clock moves only while the waiter pauses.
TEST_F(RecordLocksTest, AWritesLockIsWaitedForAndAWindowsLockIsNot)
{
    struct Case {
        const char* name;
        LockSpan held;
        int releaseAfterPauses;  // -1: never
        bool locked;
    };
    const Case cases[] = {
        {"window's lock", LockSpan::Lasting, -1, false},
        {"write ends while waiting", LockSpan::Write, 3, true},
        {"write outlasts the wait", LockSpan::Write, -1, false},
    };
    DocLockSvc& waiter = *a->g.gDocLockSvc;
    DocLockSvc& holder = *b->g.gDocLockSvc;
    const QString key = QStringLiteral("C001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(holder.lock(QStringLiteral("90"), QStringLiteral("单据弃审"), QStringLiteral("李四"),
                                QStringLiteral("PC-B"), {key}, c.held));
        // A made-up clock, so the test does not really wait: each pause moves it on by the
        // requested milliseconds.
        qint64 now = 0;
        int pauses = 0;
        // The lambdas refer to variables of this round, so each round installs its own pair before
        // the waiter tries to lock.
        waiter.setWaitClock({[&] { return now; },
                             [&](int ms) {
                                 now += ms;
                                 // The count starts at 1, so -1 is never reached. With 3 the
                                 // holder lets go during the third pause and the next attempt gets
                                 // the lock, leaving the count at 3.
                                 if (++pauses == c.releaseAfterPauses) holder.unlock(QStringLiteral("90"), {key});
                             }});
        EXPECT_EQ(waiter.lock(QStringLiteral("90"), QStringLiteral("结算"), QStringLiteral("张三"), QStringLiteral("PC-A"),
                              {key}),
                  c.locked);
        // Zero pauses prove that a lasting lock is refused without any waiting.
        if (c.held == LockSpan::Lasting) {
            EXPECT_EQ(pauses, 0);
        }
        if (c.locked) {
            EXPECT_EQ(pauses, c.releaseAfterPauses);
            EXPECT_EQ(locksOf(*a), 1);
            EXPECT_TRUE(waiter.unlock(QStringLiteral("90"), {key}));
        } else {
            // The refusal may come only after the full waiting time has passed on the made-up
            // clock.
            if (c.held == LockSpan::Write) {
                EXPECT_GE(now, kWriteLockWaitMs);
            }
            EXPECT_EQ(waiter.lastRefusal(), QStringLiteral("[C001]已被用户[李四]在计算机[PC-B]上锁定(单据弃审)"));
            EXPECT_EQ(locksOf(*a), 0);
            // Frees the key so that the next case starts with no lock on it.
            EXPECT_TRUE(holder.unlock(QStringLiteral("90"), {key}));
        }
    }
}

}  // namespace
