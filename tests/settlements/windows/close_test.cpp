// The receipt and payment list on the demo company: the delete guards in
// their order, the batch audit with the online-bank test and the approval
// opinions, the cancel audit, a row without type, the unload's width
// question and the list's claim.
#include "platform/db/Db.h"
#include "platform/db/RecordSet.h"
#include "platform/suite/ListCondition.h"
#include "platform/ui/VouchList.h"
#include "settlements/windows/frmApproval.h"
#include "settlements/windows/frmClose.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <algorithm>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Works the receipt and payment list on bills that each test stores itself, because login empties
// both bill tables. A test logs in to a side, stores bills, opens the list on an empty condition,
// then deletes, audits or cancels and compares prompts, grid, table and claims. login has to come
// before store, which takes its side from the session. The count window, the opinion window and
// the message boxes are answered by plans laid before the click. OpinionTest adds an approval flow
// to the same fixture.
const QString kOpinionQuestion = QStringLiteral("以下单据均按此意见审核？");

class CloseListWindowTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
    }
    void TearDown() override
    {
        // The window is destroyed while the session still stands, and before the plans are
        // checked.
        w.reset();
        m_modals->verifyPlanUsed();
        dialogs.verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    // Called by each test and not by SetUp, because the side differs: receivables by default,
    // payables for the online bank and the opinions.
    void login(const QString& sysId = QStringLiteral("AR"))
    {
        loginSupervisor(sysId);
        // With both tables emptied, the row counts and grid positions in the tests depend on
        // nothing but their own calls of store.
        db().exec(QStringLiteral("DELETE FROM Ap_CloseBills"));
        db().exec(QStringLiteral("DELETE FROM Ap_CloseBill"));
    }
    // A daily bill of June of the login's side; further columns as given.
    QString store(const QString& type, const QString& number, const ColumnValues& more = {})
    {
        // The side of the login decides both the flag and the partner: V001 for payables, C001
        // otherwise.
        ColumnValues values{{QStringLiteral("cFlag"), g.sysId},
                            {QStringLiteral("cVouchType"), type},
                            {QStringLiteral("cVouchID"), number},
                            {QStringLiteral("dVouchDate"), QStringLiteral("2025-06-10")},
                            {QStringLiteral("iPeriod"), 6},
                            {QStringLiteral("cDwCode"), g.sysId == QLatin1String("AP") ? QStringLiteral("V001") : QStringLiteral("C001")},
                            {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                            {QStringLiteral("iExchRate"), 1.0},
                            {QStringLiteral("iAmount"), Money::fromWhole(100)},
                            {QStringLiteral("iAmount_f"), Money::fromWhole(100)}};
        // A given column replaces its default instead of being added a second time, since SQL
        // refuses an insert that names a column twice. So cDwCode C002 takes the place of C001,
        // while cCheckMan, which has no default, is appended.
        for (const auto& [column, value] : more) {
            const auto given = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == column; });
            if (given != values.end()) given->second = value;
            else values.emplace_back(column, value);
        }
        db().insertRow(QStringLiteral("Ap_CloseBill"), values);
        // Finds the key by type and number alone, which is enough as long as a test does not store
        // the same pair twice.
        return db().scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cVouchType = ? AND cVouchID = ?"), {type, number})
            .toString();
    }
    frmClose& open()
    {
        w = std::make_unique<frmClose>();
        // An empty condition sets no bounds of its own, so the stored bills reach the list without
        // a filter window.
        w->XmlCondition = ListCondition().toXml();
        w->Start();
        EXPECT_TRUE(w->LoadVDate());
        return *w;
    }
    VouchListModel& model() { return w->Grid().model(); }
    // Answers 0 for a bill that is not listed. The delete test relies on this to see whether a row
    // has stayed or gone.
    int rowOf(const QString& number)
    {
        for (int row = 1; row < model().Rows(); ++row)
            if (model().text(row, QStringLiteral("cVouchID")) == number) return row;
        return 0;
    }
    // Looks in the table by number alone, so the bills of one test need different numbers even
    // across types.
    QString checker(const QString& number)
    {
        return db().scalar(QStringLiteral("SELECT cCheckMan FROM Ap_CloseBill WHERE cVouchID = ?"), {number}).toString();
    }
    // The failure list's reasons when the count window comes.
    void expectCounts(QStringList& reasons, int& kind)
    {
        // The handler runs later, inside the button click, and writes through references; the
        // caller's two variables must still exist by then.
        dialogs.expect(QStringLiteral("frmRmtMsg"), [this, &reasons, &kind](QDialog&) {
            kind = w->failureList()->iType;
            const GridSheet& grid = w->failureList()->ZORVGrid1();
            // Row 0 is the heading and column 2 the reason. Reasons are appended, so a test that
            // plans a second batch has to clear its list first.
            for (int r = 1; r < grid.rows(); ++r) reasons << grid.text(r, 2);
            return 1;
        });
    }

    std::unique_ptr<frmClose> w;
    std::shared_ptr<ScriptedModal> m_modals;
    ModalScript dialogs;
};

TEST_F(CloseListWindowTest, DeleteGuardsRefuseInTheirOrderBeforeAnyQuestion)
{
    login();
    // Audited and made from a note at once: two guards would refuse it. That the audit message
    // comes proves which guard is asked first.
    store(QStringLiteral("48"), QStringLiteral("0001"), {{QStringLiteral("cCheckMan"), QStringLiteral("刘洋")},
                                                         {QStringLiteral("cCoVouchType"), QStringLiteral("51")}});
    // The same origin without an auditor, so the second guard gets its turn.
    store(QStringLiteral("48"), QStringLiteral("0002"), {{QStringLiteral("cCoVouchType"), QStringLiteral("51")}});
    store(QStringLiteral("48"), QStringLiteral("0003"), {{QStringLiteral("cCoVouchType"), QStringLiteral("wh")}});
    store(QStringLiteral("48"), QStringLiteral("0004"));
    open();
    struct Case {
        const char* number;
        const char* message;
    };
    for (const Case& c : {Case{"0001", "不能删除已审核单据。"}, Case{"0002", "票据生成的收付款单不能删除。"},
                          Case{"0003", "报账中心生成的结算单不能删改。"}}) {
        SCOPED_TRACE(c.number);
        sink().clear();
        w->Grid().setCurrentRow(rowOf(QLatin1String(c.number)));
        w->Delete();
        // Exactly one box: the first guard that refuses ends the deletion, and the question
        // whether to go on is not reached.
        ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sink().shown()[0].prompt, QString::fromUtf8(c.message));
        EXPECT_NE(rowOf(QLatin1String(c.number)), 0);
        // A refused deletion must not leave its claim behind, or the function would stay taken
        // while the list is open.
        EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR0502")));
    }
    // Counted in the table as well, because a row still in the grid does not prove that the bill
    // is still stored.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Ap_CloseBill")).toInt(), 4);

    // No keeps the bill; Yes deletes it and its row.
    w->Grid().setCurrentRow(rowOf(QStringLiteral("0004")));
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdNo);
    w->Delete();
    EXPECT_NE(rowOf(QStringLiteral("0004")), 0);
    sink().expect(QStringLiteral("单据删除后不能恢复，是否继续？"), mb::IdYes);
    w->Delete();
    // The row leaves the grid without the test loading the list again, and the table goes from
    // four bills to three.
    EXPECT_EQ(rowOf(QStringLiteral("0004")), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Ap_CloseBill")).toInt(), 3);
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR0502")));
}

TEST_F(CloseListWindowTest, PaymentsOfTheOnlineBankAreRefusedByTheList)
{
    login(QStringLiteral("AP"));
    // Exported to the bank but not confirmed. The next bill is exported and confirmed, and the
    // third comes from the bank, so the three cover different branches.
    store(QStringLiteral("49"), QStringLiteral("0001"), {{QStringLiteral("bToBank"), 1}, {QStringLiteral("bSure"), 0}});
    store(QStringLiteral("49"), QStringLiteral("0002"), {{QStringLiteral("bToBank"), 1}, {QStringLiteral("bSure"), 1}});
    store(QStringLiteral("49"), QStringLiteral("0003"), {{QStringLiteral("bFromBank"), 1}});
    open();
    w->Grid().setCurrentRow(rowOf(QStringLiteral("0003")));
    w->Delete();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("网上银行的付款单不能删改。")));
    sink().clear();
    w->Grid().setCurrentRow(rowOf(QStringLiteral("0002")));
    // Confirmation opens the way to the audit but not to deletion: this same bill is refused here
    // and audited further down.
    w->Delete();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("已导出到网上银行付款单不能删改。")));

    model().setTicked(rowOf(QStringLiteral("0001")), true);
    model().setTicked(rowOf(QStringLiteral("0002")), true);
    QStringList reasons;
    int kind = 0;
    expectCounts(reasons, kind);
    w->ButtonClick(QStringLiteral("Sign"));
    // The failure list is of kind 1 for an audit and of kind 2 for a cancelled audit.
    EXPECT_EQ(kind, 1);
    // Two rows were ticked and one reason is listed, so the unconfirmed payment was refused
    // without holding up the confirmed one.
    EXPECT_EQ(reasons, QStringList{QStringLiteral("网上银行尚未支付确认的付款单不能审核。")});
    EXPECT_EQ(checker(QStringLiteral("0001")), QString());
    EXPECT_EQ(checker(QStringLiteral("0002")), g.userName) << "a confirmed export is audited";
    EXPECT_EQ(model().text(rowOf(QStringLiteral("0002")), QStringLiteral("cCheckMan")), g.userName);

    // A payment from the online bank keeps its audit.
    db().exec(QStringLiteral("UPDATE Ap_CloseBill SET bFromBank = 1 WHERE cVouchID = '0002'"));
    model().setTicked(rowOf(QStringLiteral("0002")), true);
    // Emptied because the next count window adds to the same list.
    reasons.clear();
    expectCounts(reasons, kind);
    w->ButtonClick(QStringLiteral("CancelSign"));
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(reasons, QStringList{QStringLiteral("网上银行的付款单不能弃审。")});
    EXPECT_EQ(checker(QStringLiteral("0002")), g.userName);
    // Both batch claims are given back even though each batch had a refused row.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP22103")));
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP22104")));
}

class OpinionTest : public CloseListWindowTest {
protected:
    // Three payments under a one-step flow of the supervisor, all ticked.
    void prepare()
    {
        login(QStringLiteral("AP"));
        // Other flows are removed so that the supervisor's single step is the whole approval; one
        // agreement then completes the audit of a payment.
        db().exec(QStringLiteral("DELETE FROM arap_ApprovalFlow"));
        db().exec(QStringLiteral("INSERT INTO arap_ApprovalFlow (cFlag, cBillKind, iStep, cUser) VALUES ('AP', '10', 1, ?)"),
                  {g.userId});
        for (const char* n : {"0001", "0002", "0003"}) store(QStringLiteral("49"), QLatin1String(n), {{QStringLiteral("bEAFControl"), 1}});
        open();
        model().tickAll();
    }
    // Plans one opening of the opinion window. A test that expects two windows has to plan each of
    // them, in the order in which they come.
    void agreeOnce(const QString& opinion)
    {
        // The opinion is captured by value, because the handler runs long after this function has
        // returned and its parameter is gone.
        m_modals->expect(QStringLiteral("frmApproval"), [opinion](QWidget& a) {
            static_cast<frmApproval&>(a).opinion()->setText(opinion);
            return frmApproval::kAgree;
        });
    }
};

TEST_F(OpinionTest, YesAuditsTheLaterPaymentsWithTheFirstOpinionWithoutAsking)
{
    prepare();
    // One agreement is planned for three payments. The first asks for the opinion, Yes carries it
    // over, and the other two are audited without a window.
    agreeOnce(QStringLiteral("同意支付"));
    sink().expect(kOpinionQuestion, mb::IdYes);
    QStringList reasons;
    int kind = 0;
    expectCounts(reasons, kind);
    w->ButtonClick(QStringLiteral("Sign"));
    EXPECT_TRUE(reasons.isEmpty()) << reasons.join(QLatin1Char('|')).toStdString();
    for (const char* n : {"0001", "0002", "0003"}) {
        EXPECT_EQ(checker(QLatin1String(n)), g.userName) << n;
        EXPECT_EQ(model().text(rowOf(QLatin1String(n)), QStringLiteral("cCheckMan")), g.userName) << n;
    }
    // The shared opinion is still logged once for each payment, three entries in all.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM arap_ApprovalLog WHERE cOpinion = ?"), {QStringLiteral("同意支付")}).toInt(), 3);
    // Once answered with Yes, the question does not return for the third payment.
    EXPECT_EQ(sink().prompts().filter(kOpinionQuestion).size(), 1);

    // Cancelling their audit asks for no opinion.
    model().tickAll();
    reasons.clear();
    expectCounts(reasons, kind);
    w->ButtonClick(QStringLiteral("CancelSign"));
    EXPECT_TRUE(reasons.isEmpty()) << reasons.join(QLatin1Char('|')).toStdString();
    for (const char* n : {"0001", "0002", "0003"}) EXPECT_EQ(checker(QLatin1String(n)), QString()) << n;
}

TEST_F(OpinionTest, CancelStopsAfterTheCurrentPaymentAndLeavesTheRestTicked)
{
    prepare();
    agreeOnce(QStringLiteral("同意"));
    // Cancel does not undo the payment just agreed to: 0001 stays audited, and the batch ends
    // before 0002.
    sink().expect(kOpinionQuestion, mb::IdCancel);
    QStringList reasons;
    int kind = 0;
    // The count window comes even when the batch was broken off.
    expectCounts(reasons, kind);
    w->ButtonClick(QStringLiteral("Sign"));
    EXPECT_EQ(checker(QStringLiteral("0001")), g.userName);
    EXPECT_EQ(checker(QStringLiteral("0002")), QString());
    // An audited row loses its tick, while the rows not reached keep theirs. Pressing the button
    // again therefore goes on with 0002 and 0003.
    EXPECT_FALSE(model().isTicked(rowOf(QStringLiteral("0001"))));
    EXPECT_TRUE(model().isTicked(rowOf(QStringLiteral("0002"))));
    EXPECT_TRUE(model().isTicked(rowOf(QStringLiteral("0003"))));

    // A window closed without a decision fails its row only.
    m_modals->expect(QStringLiteral("frmApproval"), 0);
    // Second in the plan: 0002 gets the window that is closed without a decision, and this
    // agreement goes to 0003.
    agreeOnce(QStringLiteral("可以"));
    sink().expect(kOpinionQuestion, mb::IdNo);
    reasons.clear();
    expectCounts(reasons, kind);
    w->ButtonClick(QStringLiteral("Sign"));
    // A single reason, for 0002; the row after it is still handled and audited.
    EXPECT_EQ(reasons, QStringList{QStringLiteral("审核被取消")});
    EXPECT_EQ(checker(QStringLiteral("0002")), QString());
    EXPECT_EQ(checker(QStringLiteral("0003")), g.userName);
}

TEST_F(CloseListWindowTest, ARefusedCancelAuditIsListedAsKindTwoAndNoTickAsksForOne)
{
    login();
    store(QStringLiteral("48"), QStringLiteral("0001"));
    open();
    // With nothing ticked the batch stops at the prompt and holds no claim afterwards. False asks
    // for the audit, true for its cancellation.
    w->BatchSign(false);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("请选择单据。")));
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR22103")));

    model().setTicked(1, true);
    QStringList reasons;
    int kind = 0;
    expectCounts(reasons, kind);
    // The bill was stored without an auditor, so there is no audit to cancel and the row lands in
    // the failure list.
    w->BatchSign(true);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(reasons.size(), 1);
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR22104")));
}

TEST_F(CloseListWindowTest, ARowWithoutTypeOpensNothingAndKeepsNoClaim)
{
    login();
    open();
    // The row is put straight into the grid, which allows an empty type without storing such a
    // bill.
    model().bind(RecordSet({QStringLiteral("cVouchType"), QStringLiteral("cVouchID"), QStringLiteral("LinkID")},
                           {{QString(), QStringLiteral("0009"), QStringLiteral("9")}}));
    w->Grid().setCurrentRow(1);
    w->OpenVouchCard();
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR22101")));
    // The card is given up silently: neither a refusal nor a question comes.
    EXPECT_TRUE(sink().shown().empty());
}

TEST_F(CloseListWindowTest, WidthsKeptOrMovedByFiveTwipsAskNothingAndUnloadGivesTheClaimBack)
{
    login();
    struct Case {
        int moved;
        bool asked;
    };
    // The column is widened by 0, 5 and 300. A change of 5 still counts as unchanged, while 300
    // brings the question whether to save.
    for (const Case& c : {Case{0, false}, Case{5, false}, Case{300, true}}) {
        SCOPED_TRACE(c.moved);
        // The test takes the claim itself and names it in windowClaim below, because that is how
        // the window knows which claim to give back on unload.
        ASSERT_TRUE(clsTask().TaskBegin(QStringLiteral("AR22102")));
        sink().clear();
        w = std::make_unique<frmClose>();
        w->windowClaim = QStringLiteral("AR22102");
        w->Start();
        ColItem shown;
        // Picks the first visible column apart from the tick column. Once shown has a field name
        // the condition fails, so later columns do not replace it.
        for (const ColItem& col : w->Grid().model().columns())
            if (col.Visible && col.FieldName != VouchListModel::kSelCol && shown.FieldName.isEmpty()) shown = col;
        ASSERT_FALSE(shown.FieldName.isEmpty());
        const int before = w->Grid().colWidth(shown.FieldName);
        w->Grid().setColWidth(shown.FieldName, before + c.moved);
        // Answered with No, so that the widened column is not saved and carried into another
        // window.
        if (c.asked) sink().expect(QStringLiteral("是否保存列宽设置?"), mb::IdNo);
        ASSERT_TRUE(w->unload());
        EXPECT_EQ(sink().sawPrompt(QStringLiteral("是否保存列宽设置?")), c.asked);
        EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR22102")));
    }
}

// A picture of the list, when ARAP_SCREENSHOT_DIR names a folder.
TEST_F(CloseListWindowTest, ScreenshotOfTheList)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    // GTEST_SKIP returns from the test, so nothing is stored or shown in a run without the folder.
    if (dir.isEmpty()) GTEST_SKIP() << "ARAP_SCREENSHOT_DIR not set";
    login();
    store(QStringLiteral("48"), QStringLiteral("0001"), {{QStringLiteral("cSSCode"), QStringLiteral("2")},
                                                         {QStringLiteral("cNoteNo"), QStringLiteral("ZP0001")}});
    store(QStringLiteral("48"), QStringLiteral("0002"), {{QStringLiteral("cCheckMan"), QStringLiteral("刘洋")},
                                                         {QStringLiteral("cDwCode"), QStringLiteral("C002")}});
    store(QStringLiteral("49"), QStringLiteral("0003"));
    open();
    model().setTicked(1, true);
    w->resize(1320, 520);
    w->show();
    // Pending layout and paint events are handled first, so that the picture is taken of a window
    // in its final size.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("receipt-list.png"))));
}

}  // namespace
}  // namespace arap::test
