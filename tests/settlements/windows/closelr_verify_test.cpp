// The verification of a bill from the receipt and payment card, the
// approval stream of a payment, and a second user's step on the same bill.
#include "CloseLrFixture.h"
#include "platform/suite/DemoSystem.h"
#include "settlements/windows/frmApproval.h"
#include "platform/suite/Login.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/refer/ReferFilter.h"
#include "shell/MessageBox.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/WindowRegistry.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace arap::test::closelr {
namespace {

// The verification of a bill from the card: audited first, its partner and
// direction handed to the condition window under the claim, the mode kept
// for the plain button; the refusals before anything opens.
TEST_F(CloseLrTest, VerificationAuditsFirstAndHandsTheBillToTheConditionWindow)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty()) << "not audited";
    // Both stay offered; the service refuses the one that does not apply.
    EXPECT_TRUE(button("Sign")->isEnabled());
    EXPECT_TRUE(button("CancelSign")->isEnabled());
    EXPECT_TRUE(button("Modify")->isEnabled());

    QList<WindowRequest> opened;
    QStringList claimsWhileOpen;
    g.gWindows = std::make_shared<WindowRegistry>();
    g.gWindows->add(QStringLiteral("FrmHxTJ"), [&](const WindowRequest& r) {
        opened << r;
        claimsWhileOpen = claimsHeld();
        ReleaseWindowClaim(r.claim);
        return 1;
    });
    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Hx");
    EXPECT_FALSE(stored("cCheckMan", id).isEmpty()) << "audited first";
    EXPECT_FALSE(button("Modify")->isEnabled()) << "the card shows the audit";
    EXPECT_TRUE(button("Sign")->isEnabled());
    EXPECT_TRUE(button("CancelSign")->isEnabled());
    ASSERT_EQ(opened.size(), 1) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(opened[0].claim, "AR050201");
    EXPECT_TRUE(claimsWhileOpen.contains("AR050201"));
    EXPECT_FALSE(claimsHeld().contains("AR050201"));
    EXPECT_FALSE(claimsHeld().contains("AR22103")) << "the audit's claim went with the audit";
    const QVariantMap& tj = opened[0].members;
    EXPECT_TRUE(tj.value("bSameHx").toBool());
    EXPECT_EQ(tj.value("txtDwCode1").toString(), "C001");
    EXPECT_EQ(tj.value("CboType").toInt(), 0);
    EXPECT_EQ(tj.value("txtDate").toDate(), g.gSysInfo->LoginDate());
    const QVariantMap hx = tj.value("FrmHx").toMap();
    EXPECT_EQ(hx.value("cRPFlag").toString(), "48");
    ASSERT_EQ(hx.value("CombDw").toStringList().size(), 1) << "two lines of one partner";
    EXPECT_TRUE(hx.value("CombDw").toStringList()[0].startsWith("C001 "));
    EXPECT_TRUE(hx.value("Filter2").value<ReferFilter>().toText().contains("cSign='Z'"));

    // Chosen once, the other currency stays the button's mode.
    w->DropClick(QStringLiteral("DiffHx"));
    click("Hx");
    ASSERT_EQ(opened.size(), 3);
    EXPECT_FALSE(opened[1].members.value("bSameHx").toBool());
    EXPECT_FALSE(opened[2].members.value("bSameHx").toBool());
    EXPECT_EQ(OpenUserSettings()->value("Options/SameHx").toInt(), 0);
    w->DropClick(QStringLiteral("SameHx"));
    EXPECT_EQ(OpenUserSettings()->value("Options/SameHx").toInt(), 1);

    // The condition window of this build is not there yet: said once, and
    // its claim given back.
    g.gWindows.reset();
    sink().clear();
    click("Hx");
    EXPECT_EQ(sink().prompts(), QStringList{"此功能暂未提供。"});
    EXPECT_FALSE(claimsHeld().contains("AR050201"));

    SysInfo& info = *g.gSysInfo;
    const int period = info.LoginPeriod();
    ASSERT_GT(period, 0);
    ASSERT_LT(period, 12);
    const QDate start = info.StartDate();
    const int closed = info.LastClosedPeriod();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
    };
    const std::vector<Case> cases{
        {"before the start", [&] { info.setStartDate(g.sysId, QDate(info.Year(), period + 1, 1)); }, "核销日期应大于等于系统启用日期"},
        {"closed month", [&] { info.setLastClosedPeriod(g.sysId, period); }, "核销日期所在月已结账，请重新输入日期"},
        {"only other costs",
         [&] {
             db().exec("UPDATE Ap_CloseBills SET iType = 2 WHERE iID = ?", {id.toLongLong()});
             click("Update");
         },
         "款项类型只有其他费用的单据不能核销"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.arrange();
        sink().clear();
        click("Hx");
        EXPECT_EQ(sink().prompts(), QStringList{k.text});
        EXPECT_EQ(sink().shown().back().flags, mb::Information);
        EXPECT_FALSE(claimsHeld().contains("AR050201"));
        info.setStartDate(g.sysId, start);
        info.setLastClosedPeriod(g.sysId, closed);
    }
}

// A payment on the receivables side is verified against red documents.
TEST_F(CloseLrTest, PaymentOnTheReceivablesSideOpensTheVerificationOfRedDocuments)
{
    loginSupervisor();
    open(2, QString(), QStringLiteral("49"));
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    QVariantMap members;
    g.gWindows = std::make_shared<WindowRegistry>();
    g.gWindows->add(QStringLiteral("FrmHxTJ"), [&](const WindowRequest& r) {
        members = r.members;
        ReleaseWindowClaim(r.claim);
        return 1;
    });
    w->DropClick(QStringLiteral("SameHx"));
    EXPECT_EQ(members.value("CboType").toInt(), 1);
    EXPECT_TRUE(members.value("FrmHx").toMap().value("Filter2").value<ReferFilter>().toText().contains("(cSign is Null or cSign='F')"));
}

// On the payables side a payment shows its approval decisions.
TEST_F(CloseLrTest, ApprovalStreamOfAPaymentShowsTheDecisionsOnly)
{
    loginSupervisor(QStringLiteral("AP"));
    const QString id = enterBill("V001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(button("ViewEA")->isVisible());
    db().exec("INSERT INTO arap_ApprovalFlow (cFlag, cBillKind, iStep, cUser) VALUES ('AP', '10', 1, 'lixy')");
    click("Update");
    m_modals->expect(QStringLiteral("frmApproval"), [](QWidget& w) {
        static_cast<frmApproval&>(w).opinion()->setText(QStringLiteral("再核对"));
        return frmApproval::kDisagree;
    });
    sink().clear();
    click("Sign");
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());
    m_modals->expect(QStringLiteral("frmApproval"), [](QWidget& w) {
        auto& a = static_cast<frmApproval&>(w);
        EXPECT_EQ(a.windowTitle(), "审批记录");
        EXPECT_FALSE(a.opinion()->isVisibleTo(&a)) << "nothing to decide";
        EXPECT_EQ(a.steps()->topLevelItemCount(), 1);
        EXPECT_EQ(a.steps()->topLevelItem(0)->text(2), "再核对");
        return 0;
    });
    click("ViewEA");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM arap_ApprovalLog").toInt(), 1) << "viewing decides nothing";
}

// Several users may audit at once (the claims are shared): the card that
// acts second on a bill the other user has moved on is refused by the
// service, framed, with nothing written.
TEST_F(CloseLrTest, AnotherUsersAuditOrModifyRefusesTheSecondStepCleanly)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    const auto other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-2"));
    auto otherConn = other->accountDb();
    auto otherInfo = std::make_shared<SysInfo>();
    ASSERT_TRUE(otherInfo->Init(*other));
    CloseBillBO otherBills;
    QString err;
    ASSERT_TRUE(otherBills.init(*other, otherConn, otherInfo, err)) << err.toStdString();
    const auto otherDoes = [&](bool audit) {
        Transaction t(*otherConn);
        QString text;
        const QString condition = billAuditCondition(id, stored("Zorvts", id), QString(), QString());
        ASSERT_TRUE(audit ? otherBills.audit(condition, text) : otherBills.cancelAudit(condition, text)) << text.toStdString();
        t.commit();
    };
    const auto own = [this] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo LIKE 'JZ%'")).toInt(); };
    const QString stale = QStringLiteral("该单据已进行过其他处理或当月已结账,请执行刷新功能后再试。");

    // Audit against audit.
    otherDoes(true);
    sink().clear();
    click("Sign");
    EXPECT_EQ(sink().prompts(), QStringList{"审核未成功,原因为[" + stale + "]"});
    EXPECT_EQ(own(), 3) << "the other's rows only";

    // Cancel audit against cancel audit.
    click("Update");
    otherDoes(false);
    sink().clear();
    sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
    click("CancelSign");
    EXPECT_EQ(sink().shown().back().prompt, "弃审未成功,原因为[" + stale + "]");
    EXPECT_EQ(own(), 0);

    // Modify against audit: the save is refused and nothing changes.
    click("Update");
    click("Modify");
    ASSERT_EQ(w->iVoucherState, 1);
    otherDoes(true);
    editHead("cDigest", QStringLiteral("改过"));
    sink().clear();
    click("Save");
    EXPECT_EQ(w->iVoucherState, 1) << "the card stays in modify";
    EXPECT_EQ(sink().shown().back().prompt, "该单据已被其他人修改，请执行刷新功能后再试。");
    EXPECT_TRUE(stored("cDigest", id).isEmpty());
    EXPECT_EQ(own(), 3);
    other->LogOut();
}

}  // namespace
}  // namespace arap::test::closelr
