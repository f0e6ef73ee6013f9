// The audit and cancel audit of receipts and payments: the own rows they
// post, their refusals, a failure at each write, the approval of a payment,
// a second user on the same bill, and the accounts of the line rows.
#include "CloseBillFixture.h"
#include "platform/db/Error.h"
#include "platform/workflow/ApprovalFlow.h"

#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace arap;
using namespace arap::test;
using namespace arap::test::closebilltest;

namespace {

// The own rows of audited bills, local and foreign: one per line in the
// counter column, the settlement row in the side column; the side's own
// type as it is, the other negated.
TEST_F(CloseBillTest, AuditPostsEachLineAndTheSettlementAndCancelAuditTakesThemBack)
{
    // One audited bill and the Ap_Detail rows it must leave. The amounts in rows are cents with a
    // digit separator after the whole units, so 710'00 is 710.00. amountF equals the sum of the
    // lines, which is what lets the settlement row balance them.
    struct Case {
        const char* side;
        const char* type;
        const char* currency;
        const char* amountF;
        QList<LineIn> lines;
        // Expected per line then settlement: column, local and foreign cents.
        QList<std::tuple<char, qint64, qint64>> rows;
    };
    const QList<Case> cases{
        {"AR", "48", "美元", "300.00", {{"应收款", "100.00"}, {"预收款", "150.00"}, {"其他费用", "50.00"}},
         {{'C', 710'00, 100'00}, {'C', 1065'00, 150'00}, {'C', 355'00, 50'00}, {'D', 2130'00, 300'00}}},
        {"AR", "49", "", "100.00", {{"应收款", "40.00"}, {"预收款", "60.00"}},
         {{'C', -40'00, -40'00}, {'C', -60'00, -60'00}, {'D', -100'00, -100'00}}},
        {"AP", "49", "", "100.00", {{"应付款", "30.00"}, {"其他费用", "70.00"}},
         {{'D', 30'00, 30'00}, {'D', 70'00, 70'00}, {'C', 100'00, 100'00}}},
        {"AP", "48", "美元", "100.00", {{"预付款", "100.00"}}, {{'D', -710'00, -100'00}, {'C', -710'00, -100'00}}},
    };
    // Each side gets one account per currency for settlement style 1. The delete comes first so
    // that the account found for the settlement row can only come from these two rows.
    for (const char* side : {"AR", "AP"}) {
        conn->exec("DELETE FROM Ap_SStyleCode WHERE cFlag = ?", {QString::fromLatin1(side)});
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", side}});
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "美元"}, {"cCode", "100202"}, {"cFlag", side}});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.side) + k.type);
        auto bo = bills(k.side);
        BillIn in;
        in.side = k.side;
        in.type = k.type;
        in.currency = k.currency;
        in.lines = k.lines;
        in.amountF = k.amountF;
        Card c = fill(*bo, in);
        change(*bo, c, headCell("cSSCode", "1"));
        QString text;
        ASSERT_TRUE(save(*bo, c, true, text)) << text;
        const QString id = c.value("iID");
        // Lines are told apart by ascending ID, so the smallest is the first line entered. Only
        // that one gets an account of its own, which gives the loop below one row with a copied
        // account and others that must stay Null. It has to be set before the audit, because the
        // audit writes the rows.
        const qint64 firstLine = conn->scalar("SELECT MIN(ID) FROM Ap_CloseBills WHERE iID = ?", {id.toLongLong()}).toLongLong();
        conn->exec("UPDATE Ap_CloseBills SET cKm = '1122' WHERE ID = ?", {firstLine});

        ASSERT_TRUE(audit(*bo, id, text)) << text;
        EXPECT_TRUE(text.isEmpty()) << "a voucher is offered";
        EXPECT_EQ(stored(id, "cCheckMan"), "张会计");
        // The version goes up by one with the audit and again with the cancel audit, which is why
        // 2 and not 0 is expected further down.
        EXPECT_EQ(stored(id, "Zorvts"), "1");

        const QString number = stored(id, "cVouchID");
        // The rows of one bill share a cancel number made of JZ, the type and the bill number.
        // Ordering by Auto_ID gives them as they were posted, lines first and settlement last, and
        // the loop relies on that when it pairs row r with k.rows[r] and with line r.
        const RecordSet rows = conn->query("SELECT * FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ? ORDER BY Auto_ID",
                                           {k.side, k.type, QStringLiteral("JZ") + k.type + number});
        // This must stop the test rather than just report, since the loop indexes k.rows by the
        // row number of the result.
        ASSERT_EQ(rows.recordCount(), k.rows.size());
        const RecordSet lines = conn->query("SELECT * FROM Ap_CloseBills WHERE iID = ? ORDER BY ID", {id.toLongLong()});
        Money sideSigned;
        for (int r = 0; r < rows.recordCount(); ++r) {
            SCOPED_TRACE(r);
            const auto& [column, local, foreign] = k.rows[r];
            // The column letter becomes part of the field name: 'C' leads to iCAmount and
            // iCAmount_f, and iDAmount must then be zero.
            const QString used = QString(QChar(column));
            const QString other = column == 'D' ? "C" : "D";
            EXPECT_EQ(rows.at(r, "i" + used + "Amount").toMoney(), Money::fromCents(local));
            EXPECT_EQ(rows.at(r, "i" + used + "Amount_f").toMoney(), Money::fromCents(foreign));
            EXPECT_EQ(rows.at(r, "i" + other + "Amount").toMoney(), Money());
            EXPECT_TRUE(rows.at(r, "cSign").isNull());
            EXPECT_EQ(rows.at(r, "iPeriod").toInt(), 3);
            EXPECT_EQ(rows.at(r, "dRegDate").toDate(), rows.at(r, "dVouchDate").toDate());
            EXPECT_EQ(rows.at(r, "cCoVouchID").toString(), number);
            // Debit minus credit, turned round for AP. For the first case the sum runs -710.00,
            // -1065.00, -355.00, +2130.00 and ends at zero. A negated bill balances in the same
            // way because both of its sides carry the minus.
            const Money signedLocal = rows.at(r, "iDAmount").toMoney() - rows.at(r, "iCAmount").toMoney();
            sideSigned += QString(k.side) == "AP" ? -signedLocal : signedLocal;
            // The settlement row is the last one and has no line behind it. The loop must leave
            // before the line checks, as the lines result is one row shorter than the posted rows.
            const bool settlement = r == rows.recordCount() - 1;
            if (settlement) {
                EXPECT_EQ(rows.at(r, "iFlag").toInt(), 6);
                EXPECT_EQ(rows.at(r, "iClosesID").toInt64(), 0);
                // The settlement style's account in the bill's currency.
                EXPECT_EQ(rows.at(r, "cCode").toString(), QString(k.currency).isEmpty() ? "1002" : "100202");
                EXPECT_EQ(rows.at(r, "bPrePay").toInt(), 0);
                continue;
            }
            // The line's kind decides two marks: kind 2, the fees, posts with iFlag 10 where other
            // lines have 0, and kind 1, the advance, sets bPrePay.
            const int kind = lines.at(r, "iType").toInt();
            EXPECT_EQ(rows.at(r, "iFlag").toInt(), kind == 2 ? 10 : 0);
            EXPECT_EQ(rows.at(r, "bPrePay").toInt(), kind == 1 ? 1 : 0);
            EXPECT_EQ(rows.at(r, "iClosesID").toInt64(), lines.at(r, "ID").toInt64());
            EXPECT_EQ(rows.at(r, "iCoClosesID").toInt64(), lines.at(r, "ID").toInt64());
            EXPECT_EQ(rows.at(r, "cDwCode").toString(), lines.at(r, "cCusVen").toString());
            if (r == 0) EXPECT_EQ(rows.at(r, "cCode").toString(), "1122");
            else EXPECT_TRUE(rows.at(r, "cCode").isNull());
        }
        // The line rows balance the settlement row.
        EXPECT_EQ(sideSigned, Money());
        expectInvariants();

        ASSERT_TRUE(audit(*bo, id, text) == false);
        EXPECT_TRUE(text.isEmpty()) << "an audited bill is refused without words";

        ASSERT_TRUE(cancelAudit(*bo, id, text)) << text;
        EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cCoVouchID = ?", {k.side, number}).toInt(), 0);
        // Read straight from the table so that Null can be told from an empty text.
        EXPECT_TRUE(conn->scalar("SELECT cCheckMan FROM Ap_CloseBill WHERE iID = ?", {id.toLongLong()}).isNull());
        EXPECT_EQ(stored(id, "Zorvts"), "2");
        EXPECT_EQ(lockBook->held(), 0);
        // Audited anew, by number as a batch list sends it.
        Transaction t(*conn);
        // Here the audit is called on the object itself, so the test supplies the transaction and
        // has to commit it. The first argument carries the bill number instead of the id.
        ASSERT_TRUE(bo->audit(billAuditCondition(number, QString(), k.type, QString()), text)) << text;
        t.commit();
        EXPECT_EQ(ownRows(k.side), k.rows.size());
        // The rows are taken back once more because ownRows counts the whole side: the second AR
        // case expects 3, not 3 on top of the 4 of the first.
        ASSERT_TRUE(cancelAudit(*bo, id, text)) << text;
    }
}

// Every refusal of audit and cancel audit changes nothing and holds no lock.
TEST_F(CloseBillTest, AuditAndCancelAuditRefusalsChangeNothing)
{
    // One way of being refused. The bill is created, audited first if the case needs it, then
    // brought into the refusing state by arrange. A version of "*" is accepted whatever the stored
    // version is, so only the stale case is stopped by its version.
    struct Case {
        const char* name;
        bool auditFirst;  // the case is about cancel audit
        std::function<void(const QString& id)> arrange;
        QString expected;
        bool closedMonth = false;
        QString version = "*";
    };
    // An empty expected text is a refusal without words, as for a stale version, a cash bill or an
    // audit in a closed month. The case "not audited" clears only cCheckMan and leaves the posted
    // rows, so it is the auditor's name that decides. The last two cases take a lock in the test
    // itself: one on the vendor under 91, one on the bill's cancel number under ZD.
    const QList<Case> cases{
        {"stale", false, [](const QString&) {}, "", false, "5"},
        {"cash bill", false, [this](const QString& id) { setStored(id, "cCancelNo", "XJ0001"); }, ""},
        {"closed month", false, [](const QString&) {}, "", true},
        {"not confirmed by the bank", false,
         [this](const QString& id) { setStored(id, "bToBank", 1); }, "网上银行尚未支付确认的付款单不能审核。"},
        {"not audited", true, [this](const QString& id) { setStored(id, "cCheckMan", SqlValue(kNull)); },
         "该单据尚未审核，不能弃审。"},
        {"from online banking", true, [this](const QString& id) { setStored(id, "bFromBank", 1); }, "网上银行的付款单不能弃审。"},
        {"written-off line", true,
         [this](const QString& id) { conn->exec("UPDATE Ap_CloseBills SET iRAmt = 0, iRAmt_f = 0 WHERE iID = ?", {id.toLongLong()}); },
         "已做过后续处理，不能弃审。"},
        {"verified head", true, [this](const QString& id) { setStored(id, "cCancelMan", "王"); }, "已做过后续处理，不能弃审。"},
        {"voucher", true, [this](const QString& id) { setStored(id, "cPZID", "记-0001"); }, "该单据已经制凭证，不能弃审。"},
        {"posting month closed", true, [](const QString&) {}, "单据记账月份已经结账，不能弃审。", true},
        {"partner locked", true, [this](const QString&) { lockBook->lock(2, "91", "V001"); }, "该单据被锁定，请稍侯再试。"},
        {"voucher making", true,
         [this](const QString& id) { lockBook->lock(2, "ZD", "JZ49" + stored(id, "cVouchID")); }, "该单据被锁定，请稍侯再试。"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Reopens the months, since a case before may have closed month 3 and the creation and
        // first audit below need it open.
        setLastClosed(0);
        auto bo = bills("AP");
        BillIn in;
        in.side = "AP";
        in.type = "49";
        in.lines = {{"应付款", "100.00"}};
        const QString id = create(*bo, in);
        QString text;
        if (k.auditFirst) {
            ASSERT_TRUE(audit(*bo, id, text)) << text;
        }
        k.arrange(id);
        // The month is closed only after the first audit. Closed any earlier, that audit would be
        // refused and the cancel audit would not be reached.
        if (k.closedMonth) setLastClosed(3);
        auto again = bills("AP");
        // Both baselines are taken after arrange, so they contain the changes and locks of the
        // case itself. For the two locked cases held is therefore not zero, and a comparison with
        // zero would fail.
        const QString before = snapshot();
        const int held = lockBook->held();
        // A marker text, so that an expected empty answer proves that the call cleared it.
        text = "unchanged";
        const bool ok = k.auditFirst ? cancelAudit(*again, id, text) : audit(*again, id, text, k.version);
        EXPECT_FALSE(ok);
        EXPECT_EQ(text, k.expected);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(lockBook->held(), held) << "no lock of the refused session stays";
        // Released after every case, whether it took them or not. A vendor lock left behind would
        // refuse the voucher making case with the very same words, and that case would pass for
        // the wrong reason.
        lockBook->unlock(2, "91", "V001");
        lockBook->unlock(2, "ZD", "JZ49" + stored(id, "cVouchID"));
    }
    // Confirmed by the bank, an exported payment is audited.
    setLastClosed(0);
    auto bo = bills("AP");
    BillIn in;
    in.side = "AP";
    in.type = "49";
    in.lines = {{"应付款", "100.00"}};
    const QString id = create(*bo, in);
    setStored(id, "bToBank", 1);
    // This mark is the only difference from the refused case "not confirmed by the bank".
    setStored(id, "bSure", 1);
    QString text;
    EXPECT_TRUE(audit(*bo, id, text)) << text;
}

// Run n throws at the n-th write and must leave the database as it was; the next run fails one
// write later. The loop ends with the first run that finishes before reaching its fault. An
// operation of five writes thus fails five times and succeeds at failAt 6, so no number of writes
// has to be kept up to date here.
TEST_F(CloseBillTest, FailureAtAnyWriteOfAuditOrCancelAuditLeavesAllAsBefore)
{
    auto seed = bills("AR");
    BillIn in;
    in.lines = {{"应收款", "30.00"}, {"预收款", "70.00"}};
    const QString id = create(*seed, in);
    // The order matters: the last audit run succeeds and leaves the bill audited, which is the
    // state the cancel audit runs start from.
    for (const bool cancelling : {false, true}) {
        SCOPED_TRACE(cancelling ? "cancel audit" : "audit");
        int failAt = 1;
        for (;; ++failAt) {
            // Counted anew for each run and captured by reference, so it must be declared before
            // the object whose session holds the callback and outlive it.
            int writes = 0;
            Session s = session("AR");
            s.beforeWrite = [&writes, failAt](const QString& sql) {
                if (++writes == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
            };
            auto bo = std::make_unique<CloseBillBO>();
            bo->init(s);
            const QString before = snapshot();
            QString text;
            const bool ok = cancelling ? cancelAudit(*bo, id, text) : audit(*bo, id, text);
            // Checked ahead of the branch, so it holds for the failed runs and for the successful
            // one.
            EXPECT_EQ(lockBook->held(), 0);
            // Fewer writes than failAt means that nothing was thrown, so this run was a complete
            // one.
            if (writes < failAt) {
                EXPECT_TRUE(ok) << text;
                break;
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(text, "injected failure");
            EXPECT_EQ(snapshot(), before);
        }
        // failAt ends one above the number of writes, so more than 2 means at least two writes.
        // With a single write the rollback of an earlier one would not have been tried.
        EXPECT_GT(failAt, 2) << "the operation writes more than once";
    }
}

// A payment under a two-step flow: only the approver whose turn it is
// decides, a disagreement holds the bill, the audit comes with the last
// agreement; a change starts the approval anew, a cancel audit keeps it.
TEST_F(CloseBillTest, PaymentPassesEveryApproverInTurnBeforeItsAudit)
{
    // The sessions numbered 1 and 2 act as u1 and u2, in the order in which the flow asks them.
    SetApprovalFlow(session("AP"), kPaymentBillKind, {"u1", "u2"});
    auto first = bills("AP", 1);
    auto second = bills("AP", 2);
    BillIn in;
    in.side = "AP";
    in.type = "49";
    in.lines = {{"应付款", "100.00"}};
    const QString id = create(*first, in);
    BillIn receipt = in;
    receipt.type = "48";
    const QString receiptId = create(*first, receipt);
    // Both bills carry the approval mark, so the receipt passes below because of its type and not
    // because the mark is missing.
    setStored(id, "bEAFControl", 1);
    setStored(receiptId, "bEAFControl", 1);

    clsJorbExamine flow;
    flow.init(session("AP", 1));
    // With an empty id the question is about the kind of bill as a whole, with an id about that
    // one bill.
    EXPECT_TRUE(flow.NeedEAFControl(kPaymentBillKind, QString()));
    EXPECT_TRUE(flow.NeedEAFControl(kPaymentBillKind, id));
    QString text;
    EXPECT_TRUE(audit(*first, receiptId, text)) << "a receipt is never approved: " << text;

    // Without an opinion, or by the wrong approver: nothing changes.
    const QString before = snapshot();
    // The same text comes back with two results. False with kApprovalGoesOn means nothing was
    // recorded, as here without an opinion; true with it, further down, means the opinion was
    // taken but another approver follows. Only the text TRUE reports the finished audit.
    EXPECT_FALSE(audit(*first, id, text));
    EXPECT_EQ(text, kApprovalGoesOn);
    EXPECT_FALSE(audit(*second, id, text, "*", QStringLiteral("同意")));
    EXPECT_EQ(text, kNotCurrentApprover);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(flow.steps(kPaymentBillKind, id).isEmpty());

    // A disagreement is logged and the first approver decides again.
    EXPECT_FALSE(flow.decide(kPaymentBillKind, id, QStringLiteral("金额不对"), false));
    EXPECT_EQ(flow.Errnum, 3);
    EXPECT_EQ(flow.ErrDescript, kApprovalRefused);
    // flow belongs to u1, so this was the first step's decision. The refusal does not move the
    // turn on to u2.
    EXPECT_EQ(flow.nextApprover(kPaymentBillKind, id), "u1");

    EXPECT_TRUE(audit(*first, id, text, "*", QStringLiteral("同意付款")));
    EXPECT_EQ(text, kApprovalGoesOn);
    EXPECT_EQ(stored(id, "cCheckMan"), "") << "not audited before the last step";
    EXPECT_EQ(flow.nextApprover(kPaymentBillKind, id), "u2");

    // A change starts over.
    Card c = load(*first, id, "49");
    // At this point u1 has agreed and u2 is next. Saving the change drops that agreement, and u2,
    // who could have finished the approval a moment ago, is refused until u1 has decided again.
    change(*first, c, headCell("cDigest", "改"));
    ASSERT_TRUE(save(*first, c, false, text)) << text;
    EXPECT_TRUE(flow.steps(kPaymentBillKind, id).isEmpty());
    EXPECT_EQ(flow.nextApprover(kPaymentBillKind, id), "u1");
    EXPECT_FALSE(audit(*second, id, text, "*", QStringLiteral("同意")));
    EXPECT_EQ(text, kNotCurrentApprover);

    EXPECT_TRUE(audit(*first, id, text, "*", QStringLiteral("同意付款")));
    EXPECT_TRUE(audit(*second, id, text, "*", QStringLiteral("准予支付")));
    EXPECT_EQ(text, "TRUE");
    EXPECT_EQ(stored(id, "cCheckMan"), "刘出纳");
    // Two rows for each bill, one line and one settlement. The receipt was audited near the top
    // and still counts.
    EXPECT_EQ(ownRows("AP"), 4) << "line and settlement rows of the payment and of the receipt";
    const QList<ApprovalStep> steps = flow.steps(kPaymentBillKind, id);
    // Two steps and not more: the disagreement and the first agreement went with the change, so
    // only the new round is left.
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].user, "u1");
    EXPECT_EQ(steps[1].user, "u2");
    EXPECT_EQ(steps[1].step, 2);
    EXPECT_EQ(steps[1].opinion, "准予支付");
    EXPECT_TRUE(steps[1].agreed);

    // Cancel audit keeps the approval: the next audit needs no opinion.
    ASSERT_TRUE(cancelAudit(*first, id, text)) << text;
    EXPECT_EQ(flow.steps(kPaymentBillKind, id).size(), 2);
    EXPECT_FALSE(flow.NeedEAFControl(kPaymentBillKind, id));
    // The kept steps already hold both agreements, so u1 can audit alone and without giving an
    // opinion.
    EXPECT_TRUE(audit(*first, id, text)) << text;

    // Without a flow nothing is approved.
    SetApprovalFlow(session("AP"), kPaymentBillKind, {});
    EXPECT_FALSE(flow.NeedEAFControl(kPaymentBillKind, QString()));
}

// Two users on one receipt: whoever acts second on a version the other has
// moved on is refused, with nothing written and no lock of theirs left.
TEST_F(CloseBillTest, SecondUserOnTheSameBillIsRefusedCleanly)
{
    auto first = bills("AR", 1);
    auto second = bills("AR", 2);
    BillIn in;
    in.lines = {{"应收款", "100.00"}};
    // Runs one action that must be refused and compares everything around it. Locks are compared
    // with their number before the call, not with zero, because in the last scenario the test
    // itself holds one.
    const auto refusedCleanly = [this](const std::function<bool(QString&)>& act, const QString& expected) {
        const QString before = snapshot();
        const int held = lockBook->held();
        QString text = "unchanged";
        EXPECT_FALSE(act(text));
        EXPECT_EQ(text, expected);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(lockBook->held(), held);
    };
    QString text;

    {
        SCOPED_TRACE("modify, then the other's audit lands first");
        const QString id = create(*first, in);
        Card card = load(*first, id);
        // The audit raises the version after the card was loaded, so the card is outdated by the
        // time it is saved.
        ASSERT_TRUE(audit(*second, id, text)) << text;
        change(*first, card, headCell("cDigest", "改摘要"));
        refusedCleanly([&](QString& t) { return save(*first, card, false, t); }, "该单据已被其他人修改，请执行刷新功能后再试。");
    }
    {
        SCOPED_TRACE("audit of a version the other has modified");
        const QString id = create(*first, in);
        // The version is read before the change and handed to the audit explicitly, as a list
        // would that was filled earlier. With "*" the audit would not notice the change.
        const QString seen = stored(id, "Zorvts");
        Card card = load(*first, id);
        change(*first, card, headCell("cDigest", "改摘要"));
        ASSERT_TRUE(save(*first, card, false, text)) << text;
        refusedCleanly([&](QString& t) { return audit(*second, id, t, seen); }, "");
    }
    {
        SCOPED_TRACE("audit against audit");
        const QString id = create(*first, in);
        const QString seen = stored(id, "Zorvts");
        ASSERT_TRUE(audit(*first, id, text, seen)) << text;
        refusedCleanly([&](QString& t) { return audit(*second, id, t, seen); }, "");
        // The name of the first auditor must survive the second attempt.
        EXPECT_EQ(stored(id, "cCheckMan"), "张会计");
    }
    {
        SCOPED_TRACE("cancel audit against a verification");
        const QString id = create(*first, in);
        ASSERT_TRUE(audit(*first, id, text)) << text;
        // The verification holds the partner while it works...
        ASSERT_TRUE(lockBook->lock(2, "90", "C001"));
        refusedCleanly([&](QString& t) { return cancelAudit(*first, id, t); }, "该单据被锁定，请稍侯再试。");
        // ...and has settled the line when it lets go.
        conn->exec("UPDATE Ap_CloseBills SET iRAmt = 0, iRAmt_f = 0 WHERE iID = ?", {id.toLongLong()});
        // Let go only after the line is settled, in the order a real verification would follow.
        // The same cancel audit now gets past the lock and must find the new remaining amount, so
        // it is refused for another reason than before.
        lockBook->unlock(2, "90", "C001");
        refusedCleanly([&](QString& t) { return cancelAudit(*first, id, t); }, "已做过后续处理，不能弃审。");
    }
}

// A line row without an account of its own takes the partner's by its kind:
// receivable, advance or fees; a line's own account and the settlement
// row's stay as they are.
TEST_F(CloseBillTest, LineRowsWithoutAnAccountTakeThePartnersByKind)
{
    setPartnerAccounts();
    // Only the AP style is added here; the AR cases expect 1002 and 100202 without a row of their
    // own from this test.
    conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AP"}});
    struct Case {
        const char* side;
        const char* type;
        const char* currency;
        const char* amountF;
        QList<LineIn> lines;
        QStringList accounts;  // per line, then the settlement row; "" Null
    };
    // The partner's accounts depend on kind and currency: a receivable gives 112211 in local
    // currency and 112202 in 美元. The foreign advance has no account to take, so its row stays Null
    // and reads as an empty text.
    const QList<Case> cases{
        {"AR", "48", "", "100.00", {{"应收款", "10.00"}, {"预收款", "20.00"}, {"其他费用", "30.00"}, {"应收款", "40.00"}},
         {"112211", "2203", "660303", "1122", "1002"}},
        {"AR", "48", "美元", "30.00", {{"应收款", "10.00"}, {"预收款", "20.00"}}, {"112202", "", "100202"}},
        {"AP", "49", "", "60.00", {{"应付款", "10.00"}, {"预付款", "20.00"}, {"其他费用", "30.00"}},
         {"220211", "112311", "660301", "1002"}},
        // A vendor without a control row: the basic account.
        {"AP", "49", "", "10.00", {{"应付款", "10.00", "V002"}}, {"220201", "1002"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.side) + " " + k.currency);
        auto bo = bills(k.side);
        BillIn in;
        in.side = k.side;
        in.type = k.type;
        in.currency = k.currency;
        in.lines = k.lines;
        in.amountF = k.amountF;
        Card c = fill(*bo, in);
        change(*bo, c, headCell("cSSCode", "1"));
        QString text;
        ASSERT_TRUE(save(*bo, c, true, text)) << text;
        const QString id = c.value("iID");
        // Only the first case has four lines. Its last line is a receivable like its first, which
        // takes 112211 from the partner; the account set here must win, so 1122 is expected in its
        // place.
        if (k.lines.size() == 4)
            conn->exec("UPDATE Ap_CloseBills SET cKm = '1122' WHERE ID = (SELECT MAX(ID) FROM Ap_CloseBills WHERE iID = ?)",
                       {id.toLongLong()});
        ASSERT_TRUE(audit(*bo, id, text)) << text;
        // Selected by the bill's own cancel number, so the rows of the cases before, which stay
        // audited, do not mix in.
        const RecordSet rows = conn->query("SELECT cCode FROM Ap_Detail WHERE cFlag = ? AND cCancelNo = ? ORDER BY Auto_ID",
                                           {k.side, QStringLiteral("JZ") + k.type + stored(id, "cVouchID")});
        QStringList accounts;
        for (int r = 0; r < rows.recordCount(); ++r) accounts << rows.at(r, 0).toString();
        EXPECT_EQ(accounts, k.accounts);
    }
}

}  // namespace
