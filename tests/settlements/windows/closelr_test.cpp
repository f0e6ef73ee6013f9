// The receipt and payment card on the demo company, driven as a clerk
// drives it: entry, saving, copying, switching, deletion, the refusals of
// the modify guard, audit, the cheque and the approval of a payment, a bill
// gone meanwhile, templates the operator may not use, the questions of
// cancel and unload, and the contract payment alarm.
#include "CloseLrFixture.h"
#include "settlements/windows/frmApproval.h"
#include "settlements/windows/frmCMPayResult.h"
#include "shell/MessageBox.h"
#include "support/CardTemplatesKit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace arap::test::closelr {
namespace {

// A card opened with state 0 and no key loads no bill, so there is nothing to step back from.
// Update on that empty card falls through to the last bill entered, and Previous walks back from
// there.
TEST_F(CloseLrTest, EntryCommandWithoutKeyShowsAnEmptyCardAndRefreshShowsTheLast)
{
    loginSupervisor();
    open(2);
    const QString first = enterBill("C001", "300", "200");
    const QString second = enterBill("C002", "100", "50");
    w->close();
    w.reset();

    open(0);
    EXPECT_TRUE(w->LinkID.isEmpty());
    EXPECT_FALSE(button("First")->isEnabled());
    EXPECT_FALSE(button("Previous")->isEnabled());
    EXPECT_FALSE(redTitle());
    EXPECT_EQ(w->titleLabel()->text(), "收款单");
    click("Update");
    EXPECT_EQ(w->LinkID, second);
    click("Previous");
    EXPECT_EQ(w->LinkID, first);
    // Of the two receipts, one step back from the second already reaches the start, so First is
    // closed while Next is open.
    EXPECT_FALSE(button("First")->isEnabled());
    EXPECT_TRUE(button("Next")->isEnabled());
    EXPECT_FALSE(button("ViewEA")->isVisible()) << "never on the receivables side";
    EXPECT_FALSE(button("Register")->isVisible()) << "a receipt";
}

// One long session in which each step works on the bill the step before left in view. `id` is the
// first receipt and `copy` the second; the deletions at the end go from `copy` to `id` to an empty
// card, so a step inserted in between must leave both bills in place and deletable.
TEST_F(CloseLrTest, EnterCopySwitchAndDeleteAsAClerkDoes)
{
    loginSupervisor();
    open(2);
    const QString id = enterBill("C001", "300", "200");
    ASSERT_FALSE(id.isEmpty());
    screenshot("receipt-card-view.png");
    EXPECT_EQ(stored("bChecked", id), "1");
    EXPECT_EQ(stored("bEAFControl", id), "0") << "receipts never come under approval";
    EXPECT_EQ(stored("iAmount", id), "5000000");
    EXPECT_EQ(w->card()->headText("iAmount_f"), "500.00");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_CloseBills WHERE iID = ? AND iType = 1", {id.toLongLong()}).toInt(), 1);
    // The claim is held only while a bill is being entered: saving gives it up here, Copy takes it
    // again, and a confirmed Cancel gives it up once more.
    EXPECT_FALSE(w->entryClaimed());

    // A copy of a bill exported to the bank starts clean.
    db().exec("UPDATE Ap_CloseBill SET bToBank = 1, cNoteNo = 'ZP-1', cCoVouchType = '26', cPZID = 'PZ1' WHERE iID = ?",
              {id.toLongLong()});
    // The table was changed behind the window, so the card must be read again before Copy;
    // otherwise it would copy the old values and the checks for cleared fields would prove
    // nothing.
    click("Update");
    click("Copy");
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_TRUE(w->entryClaimed());
    // On the card a flag is the text "False", while the same flag read from the table through
    // `stored` is "0".
    for (const char* key : {"bToBank", "bFromBank", "bSure"}) EXPECT_EQ(w->card()->headText(QLatin1String(key)), "False") << key;
    for (const char* key : {"cNoteNo", "cCoVouchType", "cPZID", "cCheckMan"}) EXPECT_TRUE(w->card()->headText(QLatin1String(key)).isEmpty()) << key;
    EXPECT_NE(w->card()->headText("cVouchID"), stored("cVouchID", id));
    EXPECT_EQ(w->card()->bodyText(2, "iAmt_f"), "200.00");
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(bills(), 2);
    EXPECT_EQ(stored("bToBank", w->LinkID), "0");
    // The modify guard refuses to delete a bill with bToBank = 1, and this bill is deleted at the
    // end of the test, so the flag is taken back here.
    db().exec("UPDATE Ap_CloseBill SET bToBank = 0 WHERE iID = ?", {id.toLongLong()});

    // Cancel asks first; No keeps the entry.
    click("Add");
    // The answer is laid down before the click, because the question is asked and answered while
    // the click is still running.
    sink().expect(kCancelQuestion, mb::IdNo);
    click("Cancel");
    EXPECT_EQ(w->iVoucherState, 2);
    sink().expect(kCancelQuestion, mb::IdYes);
    click("Cancel");
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());

    // Payments on the receivables side are the counter kind: red title.
    const QString copy = w->LinkID;
    // The switch empties LinkID, so the key of the receipt in view was kept just before, to be
    // compared after switching back.
    click("Chg");
    screenshot("receipt-card-switched.png");
    EXPECT_EQ(w->cVouchType, "49");
    EXPECT_EQ(w->sCardNum, "AR_P");
    EXPECT_TRUE(redTitle());
    EXPECT_TRUE(w->LinkID.isEmpty()) << "no payment yet";
    EXPECT_TRUE(w->card()->headText("cDwCode").isEmpty()) << "an empty card";
    EXPECT_TRUE(w->card()->headText("cVouchID").isEmpty());
    // headText gives the card's own value, but the field's widget could still show the former
    // partner, so its text is checked too. The editor is either a line edit itself or a composite
    // holding one, hence the second lookup among its children.
    if (auto* e = w->card()->headEditor("cDwCode")) {
        auto* line = qobject_cast<QLineEdit*>(e);
        if (!line) line = e->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->text().isEmpty()) << "the partner shown: " << line->text().toStdString();
    }
    click("Chg");
    EXPECT_FALSE(redTitle());
    EXPECT_EQ(w->LinkID, copy) << "the last receipt";

    // Deleting the last bill shows the previous one; the only one, none.
    sink().expect(kDeleteQuestion, mb::IdYes);
    click("Delete");
    EXPECT_EQ(w->LinkID, id);
    sink().expect(kDeleteQuestion, mb::IdYes);
    click("Delete");
    EXPECT_TRUE(w->LinkID.isEmpty());
    EXPECT_EQ(bills(), 0);
    // The sink is not cleared in this test, so the loop goes over the questions from the start of
    // the session: each delete and each cancel question must carry the flags of its kind, whatever
    // its answer was.
    for (const ShownMessage& m : sink().shown()) {
        if (m.prompt == kDeleteQuestion) {
            EXPECT_EQ(m.flags, 68);
        }
        if (m.prompt == kCancelQuestion) {
            EXPECT_EQ(m.flags, 36);
        }
    }
}

// Another display template chosen while a receipt is entered redraws the
// card with what was entered; the receipt is saved with that template.
TEST_F(CloseLrTest, AnotherDisplayTemplateChosenWhileEnteringTakesEffect)
{
    loginSupervisor();
    const int second = addDisplayTemplate(db(), QStringLiteral("AR_R"), QStringLiteral("第二模版"), QStringLiteral("收款单二"));
    open(2);
    const int first = w->templateId();
    // The new card must start in a template other than the added one, or choosing `second` below
    // would be no change at all.
    ASSERT_NE(first, second);
    editHead("cDwCode", QStringLiteral("C001"));
    editHead("iAmount_f", QStringLiteral("500"));
    editBody(1, "iAmt_f", QStringLiteral("300"));
    click("AddLine");
    ASSERT_TRUE(chooseDisplayTemplate(*w, first));
    EXPECT_EQ(w->templateId(), first) << "the template in use changes nothing";
    ASSERT_TRUE(chooseDisplayTemplate(*w, second));
    EXPECT_EQ(w->templateId(), second);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("收款单二"));
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_EQ(w->card()->headText("cDwCode"), QStringLiteral("C001"));
    ASSERT_EQ(w->card()->rowCount(), 2);
    EXPECT_EQ(w->card()->bodyText(1, "iAmt_f"), QStringLiteral("300.00"));
    EXPECT_EQ(w->card()->bodyText(2, "iAmt_f"), QStringLiteral("200.00"));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    // The template's id is stored with the bill in VT_ID, which is what ties the reload below to
    // the chosen template.
    EXPECT_EQ(stored("VT_ID", w->LinkID), QString::number(second));
    // The saved bill stays in the chosen template, and so does a reload.
    EXPECT_EQ(w->templateId(), second);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("收款单二"));
    click("Update");
    EXPECT_EQ(w->templateId(), second);
}

// The closed fields belong to the window, not to the bill, so closing them for one bill must be
// undone when another is shown. The test therefore modifies the note bill first and then moves to
// an ordinary one in the same window.
TEST_F(CloseLrTest, NoteBillKeepsItsKeyFieldsClosedAndTheNextBillGetsThemBack)
{
    loginSupervisor();
    const QString normal = enterBill("C001", "10", "5");
    const QString note = enterBill("C002", "10", "5");
    db().exec("UPDATE Ap_CloseBill SET cCoVouchType = '50' WHERE iID = ?", {note.toLongLong()});
    click("Update");
    // Asks the model whether a head field is open, matching the key without regard to case.
    const auto enabled = [&](const char* key) {
        for (const VoucherField& f : w->card()->model().headFields())
            if (f.key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) return w->card()->model().isFieldEnabled(f);
        // A key that is not on the card must fail aloud: the bare `false` would otherwise satisfy
        // the EXPECT_FALSE checks below.
        ADD_FAILURE() << key;
        return false;
    };
    click("Modify");
    ASSERT_EQ(w->iVoucherState, 1);
    for (const char* key : {"dVouchDate", "cDwCode", "cexch_name", "iAmount_f", "cNoteNo"}) EXPECT_FALSE(enabled(key)) << key;
    EXPECT_TRUE(enabled("cDigest"));
    sink().expect(kCancelQuestion, mb::IdYes);
    click("Cancel");
    click("Previous");
    EXPECT_EQ(w->LinkID, normal);
    for (const char* key : {"dVouchDate", "cDwCode", "iAmount_f"}) EXPECT_TRUE(enabled(key)) << key;
    // The record of open fields writes the names in lower case, so the search text does too.
    EXPECT_TRUE(w->enabledRecord().contains("dvouchdate=\"1\""));
}

// Every refusal of the modify guard, on Modify and on Delete.
TEST_F(CloseLrTest, ModifyGuardRefusesWithItsText)
{
    // `update` is the SET clause that brings the bill into the refused state, and `deleting` picks
    // the button pressed: Delete when true, Modify when false.
    struct Case {
        const char* name;
        const char* update;
        bool deleting;
        QString text;
    };
    const std::vector<Case> cases{
        {"from bank", "bFromBank = 1", false, "网上银行的付款单不能删改。"},
        {"to bank", "bToBank = 1", true, "已导出到网上银行付款单不能删改。"},
        {"note bill delete", "cCoVouchType = '51'", true, "票据生成的结算单不能删除。"},
        {"claim centre", "cCoVouchType = 'Wh'", false, "报账中心生成的结算单不能删改。"},
        {"department read only", "cDeptCode = '0302'", false, "您没有使用部门[0302 销售二部]的权限。"},
    };
    // An ordinary operator and not the supervisor, because the last case is refused by a
    // department right.
    loginUser();
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a bill nothing refuses. Without this the bFromBank = 1 of the
        // first case would still stand in the second, and two reasons would compete for the one
        // text expected.
        db().exec("UPDATE Ap_CloseBill SET bFromBank = 0, bToBank = 0, cCoVouchType = NULL, cDeptCode = '0301' WHERE iID = ?",
                  {id.toLongLong()});
        db().exec(QStringLiteral("UPDATE Ap_CloseBill SET %1 WHERE iID = ?").arg(QLatin1String(k.update)), {id.toLongLong()});
        click("Update");
        sink().clear();
        click(k.deleting ? "Delete" : "Modify");
        // A refusal must leave no trace: the card stays in view state, no claim is held, and the
        // bill still exists, also after Delete.
        EXPECT_EQ(w->iVoucherState, 0);
        EXPECT_FALSE(w->entryClaimed());
        ASSERT_FALSE(sink().shown().empty());
        EXPECT_EQ(sink().shown().back().prompt, k.text);
        EXPECT_EQ(sink().shown().back().flags, mb::Information);
        EXPECT_EQ(bills(), 1);
    }
}

// Audit asks for the voucher, cancel audit asks first and says it is done;
// the online-bank guards refuse with their texts before the service.
TEST_F(CloseLrTest, AuditAndCancelAuditAsTheClerkSeesThem)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    // Counts the detail rows whose cCancelNo begins with JZ. The audit writes them and cancelling
    // it removes them, so the count goes from 0 to 3 and back to 0.
    const auto own = [this] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo LIKE 'JZ%'")).toInt(); };

    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    EXPECT_FALSE(stored("cCheckMan", id).isEmpty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(own(), 3) << "two lines and the settlement";
    screenshot("receipt-card-audited.png");

    sink().clear();
    sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdNo);
    click("CancelSign");
    EXPECT_FALSE(stored("cCheckMan", id).isEmpty()) << "No keeps the audit";
    sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
    click("CancelSign");
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "弃审成功！");
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());
    EXPECT_EQ(own(), 0);

    struct Case {
        const char* name;
        const char* update;
        const char* key;
        QString text;
    };
    // The first two cases need an unaudited bill and the third an audited one, so their order
    // matters.
    const std::vector<Case> cases{
        {"exported, not confirmed", "bToBank = 1, bSure = 0", "Sign", "网上银行尚未支付确认的付款单不能审核。"},
        {"closed month", "iPeriod = 0", "Sign", "审核未成功,原因为[该单据已进行过其他处理或当月已结账,请执行刷新功能后再试。]"},
        // Last: the bill stays audited (only the audited bill offers "弃审").
        {"from online banking", "bFromBank = 1", "CancelSign", "网上银行的付款单不能弃审。"},
    };
    // Read before the loop, because the closed month case overwrites iPeriod with 0 and the reset
    // after each case has to put the real period back.
    const int period = stored("iPeriod", id).toInt();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The bill is audited while its flags are still clear; bFromBank is set only afterwards,
        // so that the refusal met is the one of cancelling.
        if (QLatin1String(k.key) == QLatin1String("CancelSign")) {
            sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
            click("Sign");
        }
        db().exec(QStringLiteral("UPDATE Ap_CloseBill SET %1 WHERE iID = ?").arg(QLatin1String(k.update)), {id.toLongLong()});
        click("Update");
        // The count is 0 in the two Sign cases and 3 in the last, after its audit. Comparing with
        // the count before the click covers both: a refusal neither adds nor removes rows.
        const int before = own();
        sink().clear();
        // Cancelling asks its question before the guard speaks, so Yes is needed to reach the
        // refusal, which is then the last message.
        if (QLatin1String(k.key) == QLatin1String("CancelSign")) sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
        click(k.key);
        ASSERT_FALSE(sink().shown().empty());
        EXPECT_EQ(sink().shown().back().prompt, k.text);
        EXPECT_EQ(sink().shown().back().flags, mb::Information);
        EXPECT_EQ(own(), before);
        db().exec("UPDATE Ap_CloseBill SET bToBank = 0, bSure = 0, bFromBank = 0, iPeriod = ? WHERE iID = ?", {period, id.toLongLong()});
        click("Update");
    }
}

// The cheque of a payment on a bank account is registered once, shown
// first; the summary keeps its quotes and brackets.
TEST_F(CloseLrTest, RegisterTheChequeOfAPaymentOnce)
{
    loginSupervisor();
    open(2, QString(), QStringLiteral("49"));
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    // The account must exist in the table of accounts with bbank = 1, since the bill's cCode
    // refers to it as a bank account.
    db().exec("INSERT INTO code (ccode, ccode_name, bend, bbank) VALUES ('100299', '试验银行', 1, 1)");
    db().exec("UPDATE Ap_CloseBill SET cCode = '100299', cNoteNo = 'ZP9001', cSSCode = '1', cDigest = ? WHERE iID = ?",
              {QStringLiteral("O'Neil <押金>"), id.toLongLong()});
    click("Update");
    // The cheque is found by account and number, which are the bill's cCode and cNoteNo.
    const auto registered = [this] {
        return db().query("SELECT cRemark, iState FROM arap_Cheque WHERE cAccount = '100299' AND cChequeNo = 'ZP9001'");
    };

    sink().clear();
    sink().expect(QStringLiteral("是否登记该支票？"), mb::IdNo);
    click("Register");
    EXPECT_TRUE(registered().isEmpty()) << "declined";

    sink().expect(QStringLiteral("是否登记该支票？"), mb::IdYes);
    click("Register");
    const RecordSet row = registered();
    ASSERT_FALSE(row.isEmpty()) << sink().prompts().join('|').toStdString();
    // The summary holds an apostrophe and angle brackets, so it would come out changed or break
    // the statement if it were pasted into SQL or markup unescaped.
    EXPECT_EQ(row["cRemark"].toString(), "O'Neil <押金>");
    EXPECT_EQ(row["iState"].toInt(), 0);

    sink().clear();
    click("Register");
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "此支票已被登记过");
    EXPECT_EQ(sink().shown().back().flags, mb::Information);
}

// A payment under a one-step flow: closing the approval window or
// disagreeing keeps it unaudited, agreeing audits it with the opinion kept.
TEST_F(CloseLrTest, PaymentIsApprovedInItsWindowBeforeTheAudit)
{
    loginSupervisor();
    open(2, QString(), QStringLiteral("49"));
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    // Approval needs both parts: the flag on the bill and a flow for its side with a step for a
    // user.
    db().exec("UPDATE Ap_CloseBill SET bEAFControl = 1 WHERE iID = ?", {id.toLongLong()});
    db().exec("INSERT INTO arap_ApprovalFlow (cFlag, cBillKind, iStep, cUser) VALUES (?, '10', 1, 'lixy')", {g.sysId});
    click("Update");
    const auto log = [this, &id] {
        return db().query("SELECT cOpinion, bAgreed FROM arap_ApprovalLog WHERE cKey = ? ORDER BY ID", {id});
    };

    sink().clear();
    // The result 0 stands for a window closed without a decision; the handlers below return
    // kDisagree and kAgree instead.
    m_modals->expect(QStringLiteral("frmApproval"), 0);
    click("Sign");
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());
    EXPECT_TRUE(sink().shown().empty()) << "closing says nothing";

    m_modals->expect(QStringLiteral("frmApproval"), [](QWidget& w) {
        static_cast<frmApproval&>(w).opinion()->setText(QStringLiteral("金额不对"));
        return frmApproval::kDisagree;
    });
    click("Sign");
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "审批未通过。");
    EXPECT_EQ(sink().shown().back().flags, mb::Critical);

    // One step is listed although the window was opened twice before: closing it wrote nothing,
    // only the disagreement did.
    m_modals->expect(QStringLiteral("frmApproval"), [](QWidget& w) {
        auto& a = static_cast<frmApproval&>(w);
        EXPECT_EQ(a.steps()->topLevelItemCount(), 1) << "the disagreement is shown";
        a.opinion()->setText(QStringLiteral("同意支付"));
        if (const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR"); !dir.isEmpty()) {
            EXPECT_TRUE(a.grab().save(QDir(dir).filePath(QStringLiteral("payment-approval.png"))));
        }
        return frmApproval::kAgree;
    });
    // The voucher question belongs to a completed audit, so an answer is laid down only for this
    // third attempt.
    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    EXPECT_FALSE(stored("cCheckMan", id).isEmpty()) << sink().prompts().join('|').toStdString();
    const RecordSet steps = log();
    // Two entries for three openings, ordered by ID: index 0 is the disagreement and index 1 the
    // agreement.
    ASSERT_EQ(steps.recordCount(), 2);
    EXPECT_EQ(steps.at(1, "cOpinion").toString(), "同意支付");
    EXPECT_EQ(steps.at(1, "bAgreed").toInt(), 1);
}

TEST_F(CloseLrTest, BillDeletedMeanwhileLeavesAnEmptyCard)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    // Both tables are emptied behind the window, which goes on holding the bill's key until Update
    // looks for it and finds nothing.
    db().exec("DELETE FROM Ap_CloseBills");
    db().exec("DELETE FROM Ap_CloseBill");
    sink().clear();
    click("Update");
    EXPECT_TRUE(w->LinkID.isEmpty());
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, kGone);
    EXPECT_EQ(sink().shown().back().flags, mb::Information);
}

TEST_F(CloseLrTest, TemplatesTheOperatorMayNotUseKeepTheCardInView)
{
    loginSupervisor();
    // No display template at all: Add refuses before any claim.
    db().exec("DELETE FROM voucheritems WHERE cardnum = 'AR_R'");
    // iKind = 0 marks the display templates; the print templates of the card are left alone.
    db().exec("DELETE FROM arap_CardTemplate WHERE cardnum = 'AR_R' AND iKind = 0");
    open(0);
    w->ButtonClick("Add");
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "对不起,您没有使用该单据模版的权限!");
    EXPECT_EQ(sink().shown().back().flags, mb::Information);
    w->close();
    w.reset();

    // Templates listed, but no template for a new card: the load refuses.
    loginUser();
    open(0, QString(), "49");
    ASSERT_GT(w->findChild<QComboBox*>("cboShowTemplate")->count(), 0);
    // The window is already open with its template list filled, so this right, given to another
    // user only, is not met until Add loads the card.
    db().exec("INSERT INTO arap_TemplateRight (VT_ID, cUser_Id) SELECT VT_ID, 'nobody' FROM arap_CardTemplate WHERE cardnum = 'AR_P'");
    sink().clear();
    w->ButtonClick("Add");
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "对不起,您没有使用该单据模版的权限!");
    // Both refusals have the same text, and the flags tell them apart: Information when no
    // template is listed, Critical when the load refuses.
    EXPECT_EQ(sink().shown().back().flags, mb::Critical);
}

TEST_F(CloseLrTest, UnloadWhileEditingAsksAndCancelKeepsTheWindow)
{
    loginSupervisor();
    open(2);
    editHead("cDwCode", "C001");
    // Answering Cancel makes the window ignore the close event, so close() returns false and the
    // entry goes on with its claim.
    sink().expect(kUnloadQuestion, mb::IdCancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_TRUE(w->entryClaimed());
    EXPECT_EQ(bills(), 0);
}

TEST_F(CloseLrTest, PaymentOverItsContractRatioShowsTheAlarmsBeforeTheSavedBill)
{
    loginSupervisor("AP");
    db().exec("INSERT INTO arap_Contract (strContractID, strParentID, cCtrlMode, dCtrlRate) VALUES ('HT-M', NULL, '1', NULL), "
              "('HT-S', 'HT-M', '1', 0.3)");
    QStringList rows;
    // The handler is set up before enterBill, because the alarm window opens in the middle of the
    // save. That is also why it can check the card's state: it still sees the entry, not the saved
    // bill.
    m_modals->expect("frmCMPayResult", [&](QWidget& window) {
        auto& alarms = dynamic_cast<frmCMPayResult&>(window);
        EXPECT_EQ(alarms.windowTitle(), "合同付款报警");
        EXPECT_EQ(alarms.list()->columnWidth(2), 0) << "the control mode is not shown";
        for (int r = 0; r < alarms.list()->topLevelItemCount(); ++r)
            rows << alarms.list()->topLevelItem(r)->text(0) + '/' + alarms.list()->topLevelItem(r)->text(4);
        EXPECT_EQ(w->iVoucherState, 2) << "the alarm comes before the saved bill is shown";
        return 0;
    });
    const QString id = enterBill("V001", "100", "20", "HT-S");
    EXPECT_EQ(rows, QStringList{"HT-S/120.00"});
    EXPECT_EQ(stored("bEAFControl", id), "1") << "payments come under approval";
    // Red marks the counter kind only, and on the payables side a payment is the ordinary kind.
    EXPECT_FALSE(redTitle());
    EXPECT_TRUE(button("ViewEA")->isVisible());
    EXPECT_TRUE(button("Register")->isVisible());
    screenshot("payment-card-view.png");
}

// Needs no company or login: the window is filled from text alone.
TEST(CMPayResult, AddsOneRowPerAlarmInTheOrderOfTheText)
{
    frmCMPayResult f;
    // The first contract lies inside another element and the other two directly under the root, so
    // contracts are collected at any depth, in document order. Attributes fill the columns from 0
    // to 6; a missing one, such as the main contract of S2, leaves its cell empty and does not
    // drop the row.
    EXPECT_TRUE(f.AddData(QStringLiteral("<root><a><合同 子合同='S1' 主合同='M1' 控制方式='1' 比率='0.5' 子合同付款='60' "
                                         "主合同收款='100' 实际比率='0.6'/></a><合同 子合同='S2'/><合同 子合同='S3' 主合同='M3'/></root>")));
    ASSERT_EQ(f.list()->topLevelItemCount(), 3);
    EXPECT_EQ(f.list()->topLevelItem(0)->text(5), "100");
    EXPECT_EQ(f.list()->topLevelItem(0)->text(6), "0.6");
    EXPECT_EQ(f.list()->topLevelItem(1)->text(0), "S2");
    EXPECT_TRUE(f.list()->topLevelItem(1)->text(1).isEmpty());
    EXPECT_EQ(f.list()->topLevelItem(2)->text(1), "M3");
    EXPECT_EQ(f.list()->headerItem()->text(5), "主合同收/付款");
    EXPECT_EQ(f.list()->columnWidth(2), 0);
    // Text that is not XML is reported by the return value.
    EXPECT_FALSE(f.AddData(QStringLiteral("not xml")));
}

}  // namespace
}  // namespace arap::test::closelr
