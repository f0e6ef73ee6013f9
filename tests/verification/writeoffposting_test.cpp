// Posting a write-off batch: the lock, the numbers, lines that stop the
// batch or only themselves, the open amounts the entries settle, the split
// of an unmatched rest, the caller's transaction, and the database as
// before a line after any failure inside it.
#include "WriteOffPostingKit.h"

#include "platform/db/Error.h"
#include "platform/ledger/OpenAmountMessages.h"
#include "platform/suite/SysInfo.h"

using namespace arap;
using namespace arap::test;

namespace {

class WriteOffPosting : public WriteOffPostingFixture {
protected:
    int rowsOf(const QString& cancelNo) const { return count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ?", {cancelNo}); }
};

TEST_F(WriteOffPosting, EmptyBatchRefusedWithItsTextAndTheLockFree)
{
    logIn();
    cLsCancel e = engine();
    QString err;
    EXPECT_FALSE(e.AP_JZ_HX(session(), err, true));
    EXPECT_EQ(err, QStringLiteral("未选择单据"));
    EXPECT_EQ(lockHolders(), 0);
}

// Another user holds the lock (the call waits its while, then gives up):
// nothing is written and the refusal says why.
TEST_F(WriteOffPosting, ARefusedLockSaysWhyAndWritesNothing)
{
    logIn();
    const QString r0 = otherDoc(Side::AR, "R0", "C001", "100", true);
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    Session holder = session();
    holder.login = other;
    SystemLock held(holder, 0);
    ASSERT_TRUE(held.held());
    const QString before = snapshot();
    cLsCancel e = engine();
    bill(*line(e, "48", sk, "C001", "100"), "R0", r0, "100");
    QString err;
    EXPECT_FALSE(e.AP_JZ_HX(session(), err, true));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_TRUE(e.oCloses->item(1)->cCancelNo.isEmpty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(lockHolders(), 1);
}

// Three receipts against three documents; the second settles more than
// its document still owes. Lines one and three stay posted, the second
// is rolled back whole, and the batch answers false with the refusal.
TEST_F(WriteOffPosting, ARefusedAdjustmentRollsBackOnlyItsLine)
{
    logIn();
    const QString a = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString b = otherDoc(Side::AR, "R0", "C001", "50", true);
    const QString c = otherDoc(Side::AR, "R0", "C001", "70", true);
    const GeneratedBill s1 = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    const GeneratedBill s2 = closeBill(Side::AR, "48", "C001", {{0, "80"}});
    const GeneratedBill s3 = closeBill(Side::AR, "48", "C001", {{0, "70"}});
    cLsCancel e = engine();
    bill(*line(e, "48", s1, "C001", "100"), "R0", a, "100");
    bill(*line(e, "48", s2, "C001", "80"), "R0", b, "80");
    bill(*line(e, "48", s3, "C001", "70"), "R0", c, "70");
    QString err;
    EXPECT_FALSE(e.AP_JZ_HX(session(), err, true));
    EXPECT_EQ(err, kBillHxShort);
    EXPECT_EQ(docOpen("R0" + a), Money());
    EXPECT_EQ(docOpen("R0" + b), money("50"));
    EXPECT_EQ(docOpen("R0" + c), Money());
    EXPECT_EQ(lineOpen(s2.firstLineId), money("80"));
    EXPECT_EQ(rowsOf(e.oCloses->item(1)->cCancelNo), 2);
    EXPECT_EQ(rowsOf(e.oCloses->item(2)->cCancelNo), 0);
    EXPECT_EQ(rowsOf(e.oCloses->item(3)->cCancelNo), 2);
    // The write-off mark only where a line was written off.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBill WHERE cCancelMan = ?", {operatorName}), 2);
    EXPECT_EQ(lockHolders(), 0);
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
}

// Lines that stop the batch: a settlement line that is not there (first
// line, nothing posted) and a line left without bill items (the one
// before it stays posted).
TEST_F(WriteOffPosting, LinesThatCannotBeBuiltStopTheBatch)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "100", true);
    const GeneratedBill s1 = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    const GeneratedBill s2 = closeBill(Side::AR, "48", "C001", {{0, "60"}});
    {
        const QString before = snapshot();
        cLsCancel e = engine();
        GeneratedBill gone = s1;
        gone.firstLineId = 999999;
        gone.cVouchID = QStringLiteral("SK-无");
        bill(*line(e, "48", gone, "C001", "100"), "R0", a, "100");
        bill(*line(e, "48", s2, "C001", "60"), "R0", a, "60");
        QString err;
        EXPECT_FALSE(e.AP_JZ_HX(session(), err, true));
        EXPECT_EQ(err, QStringLiteral("结算单SK-无不存在！"));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(lockHolders(), 0);
    }
    cLsCancel e = engine();
    bill(*line(e, "48", s1, "C001", "40"), "R0", a, "40");
    // Its only bill item settles nothing and is dropped.
    bill(*line(e, "48", s2, "C001", "60"), "R0", a, "0");
    QString err;
    EXPECT_FALSE(e.AP_JZ_HX(session(), err, true));
    EXPECT_EQ(err, QStringLiteral("结算单") + s2.cVouchID + QStringLiteral("没有可核销的单据。"));
    EXPECT_EQ(docOpen("R0" + a), money("60"));
    EXPECT_EQ(lineOpen(s2.firstLineId), money("60"));
    EXPECT_EQ(broken(), QString());
}

// Same currency: one number per line; different currency: one per batch.
TEST_F(WriteOffPosting, NumbersPerLineOrPerBatch)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "400", true);
    for (const bool same : {true, false}) {
        const GeneratedBill s1 = closeBill(Side::AR, "48", "C001", {{0, "100"}});
        const GeneratedBill s2 = closeBill(Side::AR, "48", "C001", {{0, "100"}});
        cLsCancel e = engine(same);
        bill(*line(e, "48", s1, "C001", "100"), "R0", a, "100");
        bill(*line(e, "48", s2, "C001", "100"), "R0", a, "100");
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;
        const QString first = e.oCloses->item(1)->cCancelNo;
        const QString second = e.oCloses->item(2)->cCancelNo;
        EXPECT_FALSE(first.isEmpty());
        EXPECT_EQ(first == second, !same) << same;
        EXPECT_EQ(rowsOf(first), same ? 2 : 4);
    }
    EXPECT_EQ(docOpen("R0" + a), money("0"));
    EXPECT_EQ(broken(), QString());
}

// A receivables line of 1,000 written off by 800 with a rest of 200: a new
// advance line of 200 with its own row crediting 200; the old line and
// its row come down by 200. Without a rest nothing of the split happens.
TEST_F(WriteOffPosting, AnUnmatchedRestBecomesAnAdvanceLine)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "800", true);
    const QString b = otherDoc(Side::AR, "R0", "C001", "300", true);
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "1000"}});
    const GeneratedBill plain = closeBill(Side::AR, "48", "C001", {{0, "300"}});
    const int lines = count("SELECT COUNT(*) FROM Ap_CloseBills");
    {
        cLsCancel e = engine();
        bill(*line(e, "48", plain, "C001", "300"), "R0", b, "300");
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills"), lines);
    }
    const auto version = [&](const char* sql, const QVariant& key) { return conn->scalar(sql, {key}).toLongLong(); };
    const qint64 billBefore = version("SELECT Zorvts FROM Ap_CloseBill WHERE iID = ?", sk.iID);
    const qint64 aBefore = version("SELECT Zorvts FROM Ap_Vouch WHERE cLink = ?", "R0" + a);
    const qint64 bBefore = version("SELECT Zorvts FROM Ap_Vouch WHERE cLink = ?", "R0" + b);
    cLsCancel e = engine();
    auto c = line(e, "48", sk, "C001", "800");
    c->ipreamount = c->ipreamount_f = money("200");
    bill(*c, "R0", a, "800");
    QString err;
    ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;
    // Every document changed goes up a version; the others keep theirs.
    EXPECT_GT(version("SELECT Zorvts FROM Ap_CloseBill WHERE iID = ?", sk.iID), billBefore);
    EXPECT_GT(version("SELECT Zorvts FROM Ap_Vouch WHERE cLink = ?", "R0" + a), aBefore);
    EXPECT_EQ(version("SELECT Zorvts FROM Ap_Vouch WHERE cLink = ?", "R0" + b), bBefore);

    const RecordSet nl = conn->query("SELECT ID, iType, bPrePay, iAmt_f, iRAmt_f, cCusVen FROM Ap_CloseBills WHERE iID = ? "
                                     "ORDER BY ID",
                                     {sk.iID});
    ASSERT_EQ(nl.recordCount(), 2);
    EXPECT_EQ(nl.at(0, 3).toMoney(), money("800"));
    EXPECT_EQ(nl.at(0, 4).toMoney(), Money());
    const qint64 fresh = nl.at(1, 0).toInt64();
    EXPECT_GT(fresh, sk.firstLineId);
    EXPECT_EQ(nl.at(1, 1).toInt(), 1);
    EXPECT_EQ(nl.at(1, 2).toInt(), 1);
    EXPECT_EQ(nl.at(1, 3).toMoney(), money("200"));
    EXPECT_EQ(nl.at(1, 4).toMoney(), money("200"));
    EXPECT_EQ(nl.at(1, 5).toString(), QStringLiteral("C001"));
    const QString own = "JZ48" + sk.cVouchID;
    EXPECT_EQ(scalarMoney("SELECT iCAmount_f FROM Ap_Detail WHERE cCancelNo = ? AND iClosesID = ?", {own, sk.firstLineId}),
              money("800"));
    EXPECT_EQ(scalarMoney("SELECT iCAmount FROM Ap_Detail WHERE cCancelNo = ? AND iClosesID = ? AND iCoClosesID = ? AND bPrePay = 1",
                          {own, fresh, fresh}),
              money("200"));
    EXPECT_EQ(scalarMoney("SELECT iRAmount FROM Ap_CloseBill WHERE iID = ?", {sk.iID}), money("200"));
    EXPECT_EQ(count("SELECT bPrePay FROM Ap_CloseBill WHERE iID = ?", {sk.iID}), 1);
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
}

// The line's own row under a voucher, or in a closed period, stays as it
// is: the write-off carries the split in two rows of its own.
TEST_F(WriteOffPosting, ASplitLeavesPostedHistoryAlone)
{
    for (const bool vouchered : {true, false}) {
        const QString a = otherDoc(Side::AR, "R0", "C001", "800", true);
        const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "1000"}}, day(2, 10));
        const QString own = "JZ48" + sk.cVouchID;
        Session s = session();
        if (vouchered) {
            conn->exec("UPDATE Ap_Detail SET cPZID = 'PZ-7' WHERE cCancelNo = ?", {own});
            conn->exec("UPDATE Ap_CloseBill SET cPZID = 'PZ-7' WHERE iID = ?", {sk.iID});
        }
        else s.lastClosedPeriod = 2;
        cLsCancel e = engine();
        auto c = line(e, "48", sk, "C001", "800");
        c->ipreamount = c->ipreamount_f = money("200");
        bill(*c, "R0", a, "800");
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(s, err, true)) << err;
        EXPECT_EQ(scalarMoney("SELECT iCAmount_f FROM Ap_Detail WHERE cCancelNo = ? AND iClosesID = ?", {own, sk.firstLineId}),
                  money("1000"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ?", {own}), 2);  // the line and the settlement
        const qint64 fresh = conn->scalar("SELECT MAX(ID) FROM Ap_CloseBills WHERE iID = ?", {sk.iID}).toLongLong();
        const RecordSet rows = conn->query(
            "SELECT iCoClosesID, iDAmount_f, iCAmount_f, bPrePay, iPeriod, cPZID FROM Ap_Detail WHERE cCancelNo = ? "
            "AND cProcStyle = '9P' AND iCoClosesID IN (?, ?) AND cCoVouchType = '48' AND (iDAmount_f = ? OR iCAmount_f = ?) "
            "ORDER BY Auto_ID",
            {c->cCancelNo, sk.firstLineId, fresh, money("200"), money("200")});
        ASSERT_EQ(rows.recordCount(), 2) << vouchered;
        EXPECT_EQ(rows.at(0, 0).toInt64(), sk.firstLineId);
        EXPECT_EQ(rows.at(0, 1).toMoney(), money("200"));
        EXPECT_EQ(rows.at(1, 0).toInt64(), fresh);
        EXPECT_EQ(rows.at(1, 2).toMoney(), money("200"));
        EXPECT_EQ(rows.at(1, 3).toInt(), 1);
        EXPECT_EQ(rows.at(1, 4).toInt(), 6);
        EXPECT_TRUE(rows.at(1, 5).isNull());
        EXPECT_EQ(broken(), QString()) << vouchered;
    }
    expectViewsMatchLedger(Side::AR);
}

// The caller's transaction: rolled back by the caller, everything of the
// call goes; without one the writers' refusal is a failure with its text.
TEST_F(WriteOffPosting, WithoutItsOwnTransactionTheCallerDecides)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "100", true);
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    const QString before = snapshot();
    const auto make = [&] {
        cLsCancel e = engine();
        auto c = line(e, "48", sk, "C001", "100");
        bill(*c, "R0", a, "60");
        bill(*c, "R0", a, "40");
        return e;
    };
    {
        cLsCancel e = make();
        QString err;
        EXPECT_FALSE(e.AP_JZ_HX(session(), err, false));
        EXPECT_EQ(err, QStringLiteral("明细账只能在事务中写入。"));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(lockHolders(), 0);
    }
    {
        Transaction t(*conn);
        cLsCancel e = make();
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(session(), err, false)) << err;
        EXPECT_EQ(docOpen("R0" + a), Money());
        t.rollback();
    }
    EXPECT_EQ(snapshot(), before);
    Transaction t(*conn);
    cLsCancel e = make();
    QString err;
    ASSERT_TRUE(e.AP_JZ_HX(session(), err, false)) << err;
    t.commit();
    EXPECT_EQ(docOpen("R0" + a), Money());
    EXPECT_EQ(broken(), QString());
}

// What each kind of bill keeps of a write-off: invoice lines settled by
// their signed amounts (a red return line downwards), a payable document
// lowered by the magnitude when a receipt settles it, the write-off mark
// only on a bill without one.
TEST_F(WriteOffPosting, OpenAmountsByKindOfBill)
{
    const auto [xs, lines] = salesInvoice({300, 200});
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "350"}});
    conn->exec("UPDATE Ap_CloseBill SET cCancelMan = '早先' WHERE iID = ?", {sk.iID});
    cLsCancel e = engine();
    auto c = line(e, "48", sk, "C001", "350");
    bill(*c, "26", xs, "300", lines[0], "I001");
    bill(*c, "26", xs, "50", lines[1], "I001");
    QString err;
    ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;
    EXPECT_EQ(scalarMoney("SELECT iExchSum FROM SaleBillVouchs WHERE AutoID = ?", {lines[0]}), money("300"));
    EXPECT_EQ(scalarMoney("SELECT iMoneySum FROM SaleBillVouchs WHERE AutoID = ?", {lines[1]}), money("50"));
    EXPECT_EQ(conn->scalar("SELECT cCancelMan FROM Ap_CloseBill WHERE iID = ?", {sk.iID}).toString(), QStringLiteral("早先"));

    // A return invoice: its line stands negative and is settled downwards
    // by a payment on the receivables side.
    conn->insertRow("SaleBillVouch", {{"cSBVCode", "XSR1"}, {"cVouchType", "26"}, {"dDate", day(3, 12)}, {"cCusCode", "C001"},
                                      {"cexch_name", "人民币"}, {"iExchRate", 1.0}, {"bReturnFlag", true},
                                      {"cChecker", "复核人"}, {"cMaker", "开票人"}});
    const qint64 red = conn->scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = 'XSR1'").toLongLong();
    conn->insertRow("SaleBillVouchs", {{"SBVID", red}, {"cInvCode", "I001"}, {"iQuantity", -1.0}, {"iSum", money("-120")},
                                       {"iNatSum", money("-120")}});
    const qint64 redLine = conn->scalar("SELECT AutoID FROM SaleBillVouchs WHERE SBVID = ?", {red}).toLongLong();
    audit(Side::AR, QStringLiteral("26"), red, QStringLiteral("XSR1"));
    const GeneratedBill fk = closeBill(Side::AR, "49", "C001", {{0, "120"}});
    cLsCancel r = engine();
    bill(*line(r, "49", fk, "C001", "120"), "26", "XSR1", "120", redLine, "I001");
    ASSERT_TRUE(r.AP_JZ_HX(session(), err, true)) << err;
    EXPECT_EQ(scalarMoney("SELECT iExchSum FROM SaleBillVouchs WHERE AutoID = ?", {redLine}), money("-120"));
    EXPECT_EQ(conn->scalar("SELECT cCancelMan FROM Ap_CloseBill WHERE iID = ?", {fk.iID}).toString(), operatorName);

    // Payables: a receipt written off against a payable document, lowered
    // by the magnitude.
    // A receipt on payables is the counter kind: it settles a red document.
    const QString p0 = otherDoc(Side::AP, "P0", "V001", "90", true);
    const GeneratedBill rk = closeBill(Side::AP, "48", "V001", {{0, "90"}});
    cLsCancel ap = engine();
    bill(*line(ap, "48", rk, "V001", "90"), "P0", p0, "90");
    ASSERT_TRUE(ap.AP_JZ_HX(session(Side::AP), err, true)) << err;
    EXPECT_EQ(docOpen("P0" + p0), Money());
    EXPECT_EQ(lineOpen(rk.firstLineId), Money());
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
    expectViewsMatchLedger(Side::AP);
}

}  // namespace
