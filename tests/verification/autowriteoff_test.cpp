// The automatic write-off on the database: the greedy pairing of each
// partner's oldest receipts with its earliest bills, the report rows, the
// partner locks, a failing partner amid posted ones, and the ledger's
// invariants after a run.
#include "WriteOffPostingKit.h"

#include "platform/db/Error.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/suite/DocLockSvc.h"
#include "verification/AutoWriteOff.h"

#include <latch>
#include <mutex>
#include <set>
#include <thread>

using namespace arap;
using namespace arap::test;

namespace {

// Locks that refuse the partners held elsewhere and count what this
// session holds.
class CountingLocks : public DocLocks {
public:
    std::set<QString> elsewhere;
    std::set<QString> held;
    size_t mostHeld = 0;
    QStringList taken;
    bool lock(const QString& type, const QString& operation, const QString&, const QString&, const QString& key) override
    {
        if (elsewhere.count(key)) return false;
        held.insert(key);
        mostHeld = std::max(mostHeld, held.size());
        taken << type + " " + operation + " " + key;
        return true;
    }
    bool unlock(const QString&, const QString& key) override { return held.erase(key) > 0; }
};

class AutoWriteOffTest : public WriteOffPostingFixture {
protected:
    AutoHxConditions receipts() const
    {
        AutoHxConditions c;
        c.settle = ReferFilter::equal(QStringLiteral("cVouchType"), QStringLiteral("48"));
        c.settleType = QStringLiteral("48");
        c.hxDate = hxDate();
        return c;
    }

    AutoHxResult run(const AutoHxConditions& c, Session s)
    {
        s.locks = locks;
        return AutoWriteOff(s, c, [this](int done, int total, const QString& label) {
            labels << label;
            counts << QStringLiteral("%1/%2").arg(done).arg(total);
        });
    }

    static QStringList report(const AutoHxResult& r)
    {
        QStringList out;
        for (const AutoHxRow& row : r.rows) out << row.code + "\t" + row.name + "\t" + row.text;
        return out;
    }

    std::shared_ptr<CountingLocks> locks = std::make_shared<CountingLocks>();
    QStringList labels;
    QStringList counts;  // "done/total" of each progress call
};

// Each case: the partner's receipts (oldest first) against its bills
// (earliest first), what each leaves open and the total written off.
TEST_F(AutoWriteOffTest, GreedyPairingOfOldestReceiptsWithEarliestBills)
{
    // A receipt above all bills: every bill whole, the receipt's rest open,
    // the later receipt untouched.
    {
        const QString b1 = otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 1));
        const QString b2 = otherDoc(Side::AR, "R0", "C001", "50", true, day(3, 2));
        const GeneratedBill r1 = closeBill(Side::AR, "48", "C001", {{0, "400"}}, day(2, 1));
        const GeneratedBill r2 = closeBill(Side::AR, "48", "C001", {{0, "30"}}, day(2, 2));
        const AutoHxResult r = run(receipts(), session());
        EXPECT_EQ(r.error, QString());
        EXPECT_EQ(report(r), QStringList{"C001\t华东\t150.00"});
        EXPECT_EQ(openOf("R0" + b1), Money());
        EXPECT_EQ(openOf("R0" + b2), Money());
        EXPECT_EQ(lineOpen(r1.firstLineId), money("250"));
        EXPECT_EQ(lineOpen(r2.firstLineId), money("30"));
    }
    // C002: one bill above several receipts, split per receipt in date
    // order; the bill due first is taken first whatever its entry order.
    const QString late = otherDoc(Side::AR, "R0", "C002", "70", true, day(4, 20));
    const QString big = otherDoc(Side::AR, "R0", "C002", "500", true, day(4, 1));
    {
        const GeneratedBill r1 = closeBill(Side::AR, "48", "C002", {{0, "120"}}, day(5, 2));
        const GeneratedBill r2 = closeBill(Side::AR, "48", "C002", {{0, "80"}}, day(5, 1));
        const AutoHxResult r = run(receipts(), session());
        // C001 still has 280 in receipts but no bill left: no row.
        EXPECT_EQ(report(r), QStringList{"C002\t北方\t200.00"});
        EXPECT_EQ(openOf("R0" + big), money("300"));
        EXPECT_EQ(openOf("R0" + late), money("70"));
        EXPECT_EQ(lineOpen(r1.firstLineId), Money());
        EXPECT_EQ(lineOpen(r2.firstLineId), Money());
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9P' AND cCoVouchType = 'R0' AND cCoVouchID = ?",
                         {big}),
                  2);
    }
    // Equal rests: one portion each, and both lists move on. C002's bills
    // by due date: 300 left of the 500, the 70, then this 370.
    {
        const QString b = otherDoc(Side::AR, "R0", "C002", "370", true, day(4, 25));
        const AutoHxResult r = run(receipts(), session());
        EXPECT_EQ(report(r), QStringList{}) << "no receipt of C002 left";
        const GeneratedBill eq = closeBill(Side::AR, "48", "C002", {{0, "300"}}, day(5, 3));
        const GeneratedBill more = closeBill(Side::AR, "48", "C002", {{0, "370"}}, day(5, 4));
        const AutoHxResult r2 = run(receipts(), session());
        EXPECT_EQ(report(r2), QStringList{"C002\t北方\t670.00"});
        EXPECT_EQ(openOf("R0" + big), Money());
        EXPECT_EQ(openOf("R0" + late), Money());
        EXPECT_EQ(openOf("R0" + b), money("70"));
        EXPECT_EQ(lineOpen(eq.firstLineId), Money());
        EXPECT_EQ(lineOpen(more.firstLineId), Money());
        const auto portions = [&](const GeneratedBill& receipt) {
            return count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9P' AND cVouchType = '48' AND cVouchID = ? "
                         "AND cCoVouchType = 'R0'",
                         {receipt.cVouchID});
        };
        EXPECT_EQ(portions(eq), 1);
        EXPECT_EQ(portions(more), 2);
    }
    EXPECT_EQ(locks->mostHeld, 1u);
    EXPECT_TRUE(locks->held.empty());
    EXPECT_TRUE(locks->taken.contains("90 结算 C001"));
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
}

// Nothing to settle: no bills at all, or only receipts of the own type.
TEST_F(AutoWriteOffTest, ReceiptsAreNeverTheirOwnBills)
{
    AutoHxResult r = run(receipts(), session());
    EXPECT_TRUE(r.nothingToSettle());
    closeBill(Side::AR, "48", "C001", {{0, "100"}});
    closeBill(Side::AR, "48", "C001", {{0, "60"}}, day(3, 12));
    r = run(receipts(), session());
    EXPECT_TRUE(r.nothingToSettle()) << report(r).join("|");
    EXPECT_TRUE(labels.filter("C001").isEmpty()) << "a partner without bills is never visited";
    // The work tables stay on the connection until the next run.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM HxTmp1").toInt(), 1);
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM HxTmp2").toInt(), 0);
    EXPECT_TRUE(locks->taken.isEmpty());
}

// A partner locked elsewhere is reported and left alone; the others post.
TEST_F(AutoWriteOffTest, ALockedPartnerIsListedAndNotPosted)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString b = otherDoc(Side::AR, "R0", "C002", "100", true);
    closeBill(Side::AR, "48", "C001", {{0, "40"}});
    closeBill(Side::AR, "48", "C002", {{0, "40"}});
    locks->elsewhere.insert("C001");
    const AutoHxResult r = run(receipts(), session());
    EXPECT_EQ(report(r), (QStringList{"C001\t华东\t被其他用户锁定", "C002\t北方\t40.00"}));
    EXPECT_EQ(labels, (QStringList{"", "正在处理客户C001华东", "正在处理客户C002北方"}));
    // The bar counts every partner, the locked one too, up to all of them.
    EXPECT_EQ(counts, (QStringList{"0/0", "1/2", "2/2"}));
    EXPECT_EQ(openOf("R0" + a), money("100"));
    EXPECT_EQ(openOf("R0" + b), money("60"));
    EXPECT_TRUE(locks->held.empty());
    EXPECT_EQ(broken(), QString());
}

// A foreign receipt prices every portion at its own rate; rate 0 posts as 1.
TEST_F(AutoWriteOffTest, ForeignReceiptsPostAtTheirOwnRate)
{
    const QString usd = QStringLiteral("美元");
    const QString b1 = otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 1), usd, 6);
    const QString b2 = otherDoc(Side::AR, "R0", "C002", "100", true, day(3, 1), usd, 6);
    const GeneratedBill r1 = closeBill(Side::AR, "48", "C001", {{0, "60"}}, day(3, 5), usd, 7);
    const GeneratedBill r2 = closeBill(Side::AR, "48", "C002", {{0, "50"}}, day(3, 5), usd, 7);
    // A line whose rate was lost in the ledger.
    conn->exec("UPDATE Ap_Detail SET iExchRate = 0 WHERE iCoClosesID = ? AND cCoVouchType = '48'", {r2.firstLineId});
    AutoHxConditions c = receipts();
    c.settle.andEqual(QStringLiteral("cExch_Name"), usd);
    const AutoHxResult r = run(c, session());
    EXPECT_EQ(report(r), (QStringList{"C001\t华东\t60.00", "C002\t北方\t50.00"}));
    const auto local = [&](const QString& bill) {
        return conn->query("SELECT iExchRate, iDAmount + iCAmount FROM Ap_Detail WHERE cProcStyle = '9P' AND "
                           "cCoVouchType = 'R0' AND cCoVouchID = ?",
                           {bill});
    };
    const RecordSet at7 = local(b1);
    ASSERT_EQ(at7.recordCount(), 1);
    EXPECT_EQ(at7.at(0, 0).toDouble(), 7.0);
    EXPECT_EQ(at7.at(0, 1).toMoney(), money("420"));
    const RecordSet at1 = local(b2);
    ASSERT_EQ(at1.recordCount(), 1);
    EXPECT_EQ(at1.at(0, 0).toDouble(), 1.0);
    EXPECT_EQ(at1.at(0, 1).toMoney(), money("50"));
    EXPECT_EQ(lineOpen(r1.firstLineId), Money());
    EXPECT_EQ(docOpen("R0" + b2), money("50"));
    EXPECT_EQ(openOf("R0" + b2), money("550")) << "the local rest at the rate of 1";
}

// A write failing for one partner: its row carries the engine's text and
// it posts nothing; the partners before and after it post.
TEST_F(AutoWriteOffTest, AFailingPartnerLeavesTheOthersPosted)
{
    for (const char* p : {"C001", "C002"}) {
        otherDoc(Side::AR, "R0", p, "100", true);
        closeBill(Side::AR, "48", p, {{0, "30"}});
    }
    const QString before = snapshot();
    Session s = session();
    bool failing = false;
    s.beforeWrite = [&](const QString&) {
        if (failing) throw Error(1, QStringLiteral("test"), QStringLiteral("磁盘已满"));
    };
    s.locks = locks;
    QStringList seen;
    const AutoHxResult r = AutoWriteOff(s, receipts(), [&](int, int, const QString& label) {
        failing = label.contains("C001");
        seen << label;
    });
    EXPECT_EQ(r.error, QString());
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_FALSE(r.rows[0].posted);
    EXPECT_EQ(r.rows[0].text, QStringLiteral("磁盘已满"));
    EXPECT_TRUE(r.rows[1].posted);
    EXPECT_EQ(r.rows[1].text, "30.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9P' AND cDwCode = 'C001'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9P' AND cDwCode = 'C002'"), 2);
    EXPECT_NE(snapshot(), before);
    EXPECT_TRUE(locks->held.empty());
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
}

// The amount ranges narrow only each partner's own reads: a partner whose
// receipts all fall outside them gives no row.
TEST_F(AutoWriteOffTest, AmountRangesNarrowOnlyThePartnersOwnReads)
{
    otherDoc(Side::AR, "R0", "C001", "100", true);
    otherDoc(Side::AR, "R0", "C002", "100", true);
    const GeneratedBill small = closeBill(Side::AR, "48", "C001", {{0, "20"}});
    closeBill(Side::AR, "48", "C002", {{0, "80"}});
    AutoHxConditions c = receipts();
    c.settleAmount.andAtLeast(QStringLiteral("iAmount_f"), money("50").toVariant());
    const AutoHxResult r = run(c, session());
    EXPECT_EQ(report(r), QStringList{"C002\t北方\t80.00"});
    EXPECT_EQ(lineOpen(small.firstLineId), money("20"));
    EXPECT_TRUE(labels.filter("C001").size() == 1) << "C001 was a candidate";
    // A bill account range nobody meets leaves no candidate.
    AutoHxConditions none = receipts();
    none.billCode.andAtLeast(QStringLiteral("cCode"), QStringLiteral("9999"));
    EXPECT_TRUE(run(none, session()).nothingToSettle());
}

// On payables the payment pairs with the vendor's bills under lock "91".
TEST_F(AutoWriteOffTest, PayablesPairPaymentsUnderTheVendorLock)
{
    const QString b = otherDoc(Side::AP, "P0", "V001", "90", false);
    const GeneratedBill pay = closeBill(Side::AP, "49", "V001", {{0, "100"}});
    AutoHxConditions c;
    c.settle = ReferFilter::equal(QStringLiteral("cVouchType"), QStringLiteral("49"));
    c.settleType = QStringLiteral("49");
    c.hxDate = hxDate();
    const AutoHxResult r = run(c, session(Side::AP));
    EXPECT_EQ(report(r), QStringList{"V001\t宝钢\t90.00"});
    EXPECT_EQ(locks->taken, QStringList{"91 结算 V001"});
    EXPECT_EQ(openOf("P0" + b), Money());
    EXPECT_EQ(lineOpen(pay.firstLineId), money("10"));
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AP);
}

// Two users run the automatic write-off over the same partners at once
// with the login's record locks: each partner is settled by one of them,
// nothing twice, and together they write off what one run would (the
// smaller of each partner's receipts and bills).
TEST_F(AutoWriteOffTest, TwoSessionsAtOnceSettleEachPartnerOnce)
{
    logIn();
    for (int i = 0; i < 3; ++i) closeBill(Side::AR, "48", "C001", {{0, "70"}}, day(2, 1 + i));
    otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 1));
    otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 2));
    closeBill(Side::AR, "48", "C002", {{0, "50"}});
    otherDoc(Side::AR, "R0", "C002", "30", true);
    otherDoc(Side::AR, "R0", "C002", "40", true);
    const Session base = session();
    std::mutex guard;
    Money total;
    QStringList rows;
    QStringList failures;
    std::latch ready(2);
    std::vector<std::thread> threads;
    for (int who = 0; who < 2; ++who) {
        threads.emplace_back([&, who] {
            QString failure;
            Session s = ownSession(base, who == 0 ? QStringLiteral("wang") : QStringLiteral("li"), failure);
            if (failure.isEmpty()) s.locks = std::make_shared<DocLockSvcLocks>(std::make_shared<DocLockSvc>(s.login));
            ready.arrive_and_wait();
            AutoHxResult r;
            if (failure.isEmpty()) r = AutoWriteOff(s, receipts());
            s.locks.reset();
            s.login.reset();
            s.db.reset();
            const std::lock_guard<std::mutex> lock(guard);
            if (!failure.isEmpty()) failures << failure;
            if (!r.error.isEmpty()) failures << r.error;
            for (const AutoHxRow& row : r.rows) {
                rows << row.code + " " + row.text;
                total += row.total;
                if (!row.posted && row.text != kAutoHxLocked) failures << row.text;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join("; ");
    EXPECT_EQ(total, money("250")) << rows.join("; ");
    EXPECT_EQ(rows.filter(" 200.00").size() + rows.filter(" 50.00").size(), 2) << rows.join("; ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills WHERE iRAmt_f < 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Vouch WHERE iRAmount_f < 0"), 0);
    EXPECT_EQ(lockHolders(), 0);
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
}

// Head fields (note number, bank data) narrow the receipts through the
// bill head, values found as typed; a condition the ledger cannot answer
// stops the run in order: no row, the lock given back, the error told.
TEST_F(AutoWriteOffTest, HeadConditionsAndAFailedReadStopInOrder)
{
    otherDoc(Side::AR, "R0", "C001", "100", true);
    const GeneratedBill noted = closeBill(Side::AR, "48", "C001", {{0, "30"}}, day(3, 20));
    const GeneratedBill plain = closeBill(Side::AR, "48", "C001", {{0, "40"}}, day(3, 1));
    conn->exec("UPDATE Ap_CloseBill SET cNoteNo = ?, cBank = ? WHERE iID = ?", {"N'1%", "工行", noted.iID});
    AutoHxConditions c = receipts();
    c.settle.andEqual(QStringLiteral("cNoteNo"), QStringLiteral("N'1%"));
    // Without the join the ledger has no note number.
    const AutoHxResult failed = run(c, session());
    EXPECT_TRUE(failed.rows.empty());
    EXPECT_TRUE(failed.error.contains("cNoteNo")) << failed.error;
    EXPECT_FALSE(failed.nothingToSettle());
    EXPECT_TRUE(locks->taken.contains("90 结算 C001"));
    EXPECT_TRUE(locks->held.empty());
    EXPECT_EQ(lineOpen(noted.firstLineId), money("30"));

    c.join = true;
    const AutoHxResult r = run(c, session());
    EXPECT_EQ(report(r), QStringList{"C001\t华东\t30.00"});
    EXPECT_EQ(lineOpen(noted.firstLineId), Money());
    EXPECT_EQ(lineOpen(plain.firstLineId), money("40"));
}

}  // namespace
