// The conditions of the document query and of the receipt and payment
// query on the demo company: OK at once fills the one result list with the
// query's kind and claim, and the list's "查询" reopens the right window;
// the tick rules; each refusal with its text, flags and focus; a claim held
// by another session; cancel with an invalid code.
#include "platform/session/Messages.h"
#include "platform/suite/Login.h"
#include "platform/ui/VouchList.h"
#include "queries/windows/FrmFindDJ.h"
#include "queries/windows/FrmFindJSD.h"
#include "queries/windows/FrmFindList.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoEnv.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLayout>
#include <functional>

namespace arap::test {
namespace {

struct OkCase {
    const char* side;
    const char* window;
    const char* display;
    int indx;
    const char* claim;
    QStringList inStatement;
};

class ConditionWindowsTest : public DemoSessionFixture {
protected:
    void start(const QString& side)
    {
        modals = std::make_shared<ScriptedModal>();
        g.modalRunner = modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterDocumentQueryWindows(*g.gWindows);
        loginSupervisor(side);
        sysId = side;
    }
    void TearDown() override
    {
        if (FrmFindList* l = FrmFindList::openInstance()) l->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (modals) modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // The window through its command: filled, then OK (or not); the
    // window's result.
    template <class W>
    int query(const char* name, const std::function<void(W&)>& fill, bool ok = true)
    {
        int result = -1;
        modals->expect(QLatin1String(name), [&](QWidget& w) {
            auto& d = static_cast<W&>(w);
            fill(d);
            if (ok) d.OkButton->click();
            if (d.isVisible() && d.result() == 0) d.reject();
            result = d.result();
            return d.result();
        });
        WindowRequest r;
        r.name = QLatin1String(name);
        r.modal = true;
        OpenWindow(r);
        return result;
    }
    FrmFindList* list() const { return FrmFindList::openInstance(); }

    // One refusal: its text, flags, caption; OK enabled again, the field
    // focused, nothing listed.
    template <class W>
    void refused(const char* name, const std::function<void(W&)>& fill, const QString& text, int flags, const char* field,
                 const QString& caption = QString())
    {
        SCOPED_TRACE(text.toStdString());
        sink().clear();
        modals->expect(QLatin1String(name), [&](QWidget& w) {
            auto& d = static_cast<W&>(w);
            fill(d);
            d.OkButton->click();
            EXPECT_TRUE(d.OkButton->isEnabled());
            EXPECT_EQ(d.focusWidget() ? d.focusWidget()->objectName() : QString(), QLatin1String(field));
            d.reject();
            return 0;
        });
        WindowRequest r;
        r.name = QLatin1String(name);
        r.modal = true;
        OpenWindow(r);
        ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join("; ").toStdString();
        EXPECT_EQ(sink().shown()[0].prompt, text);
        EXPECT_EQ(sink().shown()[0].flags, flags);
        if (!caption.isEmpty()) {
            EXPECT_EQ(sink().shown()[0].caption, caption);
        }
        EXPECT_FALSE(list());
    }

    void okAtOnce(const OkCase& c);
    void receiptRefusals(const QString& side);

    std::shared_ptr<ScriptedModal> modals;
    QString sysId;
};

// OK at once over an invoice list left open: the list is refilled with the
// query's kind under its claim alone, and its "查询" reopens the same window.
void ConditionWindowsTest::okAtOnce(const OkCase& c)
{
    start(c.side);
    ASSERT_TRUE(clsTask().TaskBegin(sysId + "060101"));
    FrmFindList* before = FrmFindList::instance();
    before->indxfrm = 0;
    before->setClaim(TaskClaim::adopt(sysId + "060101"));
    // The partner's label by side; the receipts ask the settle style where
    // the documents ask the payment condition.
    const bool receipts = QLatin1String(c.window) == QLatin1String("FrmFindJSD");
    auto labels = [&](QWidget& w) {
        QStringList texts;
        for (const QLabel* l : w.findChildren<QLabel*>()) texts << l->text();
        EXPECT_TRUE(texts.contains(QLatin1String(c.side) == QLatin1String("AP") ? QStringLiteral("供 应 商") : QStringLiteral("客   户")))
            << texts.join('|').toStdString();
        EXPECT_EQ(texts.contains(QStringLiteral("结算方式")), receipts);
        EXPECT_EQ(texts.contains(QStringLiteral("付款条件")), !receipts);
    };
    if (!receipts) query<FrmFindDJ>(c.window, [&](FrmFindDJ& w) { labels(w); });
    else query<FrmFindJSD>(c.window, [&](FrmFindJSD& w) { labels(w); });
    ASSERT_TRUE(list());
    EXPECT_EQ(list(), before);
    EXPECT_EQ(list()->DisplayType, QLatin1String(c.display));
    EXPECT_EQ(list()->indxfrm, c.indx);
    EXPECT_EQ(claimsHeld(), QStringList{c.claim});
    const QString text = list()->statement().text();
    for (const QString& t : c.inStatement) EXPECT_TRUE(text.contains(t)) << qPrintable(text);
    // "查询" opens the same conditions again; cancelled, nothing changes.
    modals->expect(QLatin1String(c.window), 0);
    list()->ButtonClick(QStringLiteral("find"));
    modals->verifyPlanUsed();
    EXPECT_EQ(claimsHeld(), QStringList{c.claim});
    // A second query of the same kind keeps the claim with the list.
    if (c.indx == 1) query<FrmFindDJ>(c.window, [](FrmFindDJ&) {});
    else query<FrmFindJSD>(c.window, [](FrmFindJSD&) {});
    EXPECT_EQ(claimsHeld(), QStringList{c.claim});
    list()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(claimsHeld().isEmpty());
}

TEST_F(ConditionWindowsTest, DocumentsOkAtOnceOnReceivables)
{
    okAtOnce({"AR", "FrmFindDJ", "DJ", 1, "AR060102", {"FROM Ap_ARVch WHERE (iRAmount_f <> 0)"}});
}
TEST_F(ConditionWindowsTest, DocumentsOkAtOnceOnPayables)
{
    okAtOnce({"AP", "FrmFindDJ", "DJ", 1, "AP060102", {"FROM Ap_APVch WHERE (iRAmount_f <> 0)"}});
}
TEST_F(ConditionWindowsTest, ReceiptsOkAtOnceOnReceivables)
{
    okAtOnce({"AR", "FrmFindJSD", "JSD", 2, "AR060103", {"AND (Ap_CloseBill.iRAmount_f <> 0) GROUP BY", "Customer.iid"}});
}
TEST_F(ConditionWindowsTest, PaymentsOkAtOnceOnPayables)
{
    okAtOnce({"AP", "FrmFindJSD", "JSD", 2, "AP060103", {"(COALESCE(Ap_CloseBill.cSrcFlag, '') <> 'P') GROUP BY", "Vendor.iid"}});
}

// A screen lower than the window: the rows close up so that the whole
// window, its buttons too, stays on the screen (the receipt query was 813
// pixels high on a 1280x800 desktop); a screen high enough changes nothing.
TEST_F(ConditionWindowsTest, TheConditionsFitAScreenLowerThanThem)
{
    start("AR");
    auto fits = [](HeadQueryDialog& d) {
        SCOPED_TRACE(d.objectName().toStdString());
        const int natural = d.height();
        d.fitHeight(natural + 100);
        EXPECT_EQ(d.height(), natural);
        const int lower = natural - 60;
        d.fitHeight(lower);
        EXPECT_LE(d.height(), lower);
        d.layout()->setGeometry(d.rect());
        for (QPushButton* b : {d.OkButton, d.CancelButton})
            EXPECT_TRUE(d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size())));
    };
    query<FrmFindJSD>("FrmFindJSD", [&](FrmFindJSD& d) { fits(d); }, false);
    query<FrmFindDJ>("FrmFindDJ", [&](FrmFindDJ& d) { fits(d); }, false);
}

TEST_F(ConditionWindowsTest, TheDocumentQueryTickRules)
{
    start("AP");
    db().insertRow("userdef", {{"cClass", "单据头"}, {"cItem", "自定义项2"}, {"CitemName", "合同号"}});
    modals->expect(QStringLiteral("FrmFindDJ"), [&](QWidget& w) {
        auto& d = static_cast<FrmFindDJ&>(w);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("应付单查询"));
        // An item's caption from the item settings, else the design caption.
        EXPECT_EQ(d.labHead[1]->text(), QStringLiteral("表头自定义项1"));
        EXPECT_EQ(d.labHead[2]->text(), QStringLiteral("合同号"));
        EXPECT_EQ(d.Combtype->itemText(0), QStringLiteral("所有类型"));
        EXPECT_EQ(d.Combtype->itemText(1), QStringLiteral("应付单"));
        // "未 核 销" cleared: "已 核 销" ticked; ticked again: "已 核 销" cleared.
        d.ChkWshh->click();
        EXPECT_TRUE(d.ChkShH->isChecked());
        d.ChkWshh->click();
        EXPECT_FALSE(d.ChkShH->isChecked());
        // Clearing "已 核 销" while "未 核 销" is clear ticks it.
        d.ChkShH->click();
        d.ChkWshh->click();
        d.ChkShH->click();
        EXPECT_FALSE(d.ChkShH->isChecked());
        EXPECT_TRUE(d.ChkWshh->isChecked());
        // Clearing "已 审 核" ticks "未 审 核" and disables the auditor;
        // clearing "未 审 核" ticks "已 审 核" and clears the auditor.
        d.EdtSHR->setCurrentIndex(1);
        d.chkChecked->click();
        EXPECT_TRUE(d.chkNoCheck->isChecked());
        EXPECT_FALSE(d.EdtSHR->isEnabled());
        d.chkChecked->click();
        EXPECT_TRUE(d.EdtSHR->isEnabled());
        d.chkNoCheck->click();
        EXPECT_TRUE(d.chkChecked->isChecked());
        EXPECT_EQ(d.EdtSHR->currentIndex(), -1);
        // Only unaudited whatever the auditor list shows.
        d.chkNoCheck->click();
        d.EdtSHR->setCurrentIndex(1);
        d.chkChecked->click();
        EXPECT_TRUE(d.conditions().auditor.isEmpty());
        d.reject();
        return 0;
    });
    WindowRequest r;
    r.name = QStringLiteral("FrmFindDJ");
    r.modal = true;
    OpenWindow(r);
}

TEST_F(ConditionWindowsTest, TheReceiptQueryTickRulesCountTheirChangesAsClicks)
{
    start("AP");
    modals->expect(QStringLiteral("FrmFindJSD"), [&](QWidget& w) {
        auto& d = static_cast<FrmFindJSD&>(w);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("收付款单查询"));
        EXPECT_EQ(d.chkYing->text(), QStringLiteral("应付款"));
        EXPECT_EQ(d.ChkYSH->text(), QStringLiteral("预付款"));
        EXPECT_EQ(d.Combtype->count(), 3);  // 所有类型, 收款单, 付款单
        // Ticking "未 核 销" clears the advance box.
        d.ChkWshh->click();
        EXPECT_TRUE(d.ChkShH->isChecked());
        EXPECT_TRUE(d.ChkYSH->isChecked());
        d.ChkWshh->click();
        EXPECT_FALSE(d.ChkYSH->isChecked());
        // With "费用" clear too the kind rule keeps the first kind.
        d.chkYing->click();
        EXPECT_FALSE(d.chkYing->isChecked());
        d.chkFei->click();
        EXPECT_TRUE(d.chkYing->isChecked());
        // Clearing "已 核 销" ticks "未 核 销", which counts as its click.
        d.ChkYSH->click();
        d.ChkWshh->click();
        EXPECT_TRUE(d.ChkShH->isChecked());
        d.ChkShH->click();
        EXPECT_TRUE(d.ChkWshh->isChecked());
        EXPECT_FALSE(d.ChkYSH->isChecked());
        // Only the advance kind ("费用" is clear): clear the first kind.
        d.ChkYSH->click();
        EXPECT_FALSE(d.chkFei->isChecked());
        d.chkYing->click();
        ReceiptConditions c = d.conditions();
        EXPECT_FALSE(c.ownKind);
        EXPECT_TRUE(c.advance);
        EXPECT_FALSE(c.expense);
        // The audit pair and the auditor list.
        d.chkChecked->click();
        EXPECT_TRUE(d.chkNoCheck->isChecked());
        EXPECT_FALSE(d.CboCheckMan->isEnabled());
        d.chkNoCheck->click();
        EXPECT_TRUE(d.chkChecked->isChecked());
        EXPECT_TRUE(d.CboCheckMan->isEnabled());
        d.reject();
        return 0;
    });
    WindowRequest r;
    r.name = QStringLiteral("FrmFindJSD");
    r.modal = true;
    OpenWindow(r);
}

TEST_F(ConditionWindowsTest, TheDocumentQueryRefusals)
{
    start("AR");
    using W = FrmFindDJ;
    refused<W>("FrmFindDJ", [](W& d) { d.edtDw->setText("NOBODY"); }, "客户非法！", mb::Information, "edtDw");
    refused<W>("FrmFindDJ", [](W& d) { d.EdtBM->setText("NOPE"); }, "部门非法！", mb::Information, "EdtBM");
    refused<W>("FrmFindDJ", [](W& d) { d.EdtYWY->setText("NOPE"); }, "业务员非法！", mb::Information, "EdtYWY");
    refused<W>("FrmFindDJ", [](W& d) { d.EdtFK->setText("NOPE"); }, "付款条件非法！", mb::Information, "EdtFK");
    refused<W>("FrmFindDJ", [](W& d) { d.combPzType->setCurrentIndex(1); }, "凭证号和凭证类别字必须同时选择！", mb::Information,
               "combPzType");
    refused<W>("FrmFindDJ", [](W& d) { d.EdtPZ1->setText("12"); }, "凭证号和凭证类别字必须同时选择！", mb::Information, "combPzType");
    // On leaving: a bad date is emptied (48); a bad amount stays (64).
    modals->expect(QStringLiteral("FrmFindDJ"), [&](QWidget& w) {
        auto& d = static_cast<W&>(w);
        sink().clear();
        d.edtDate1->setText("2025/02/30");
        EXPECT_FALSE(d.LeaveField(d.edtDate1, d.edtDate2));
        EXPECT_EQ(d.edtDate1->text(), QString());
        d.edtDate2->setText("2025.3.1");
        EXPECT_TRUE(d.LeaveField(d.edtDate2, d.edtDw));
        EXPECT_EQ(d.edtDate2->text(), QStringLiteral("2025/03/01"));
        d.EdtJe1->setText("12a");
        EXPECT_FALSE(d.LeaveField(d.EdtJe1, d.EdtJe2));
        d.EdtHead[16]->setText("1,234.5");
        EXPECT_TRUE(d.LeaveField(d.EdtHead[16], d.EdtJe2));
        EXPECT_EQ(d.EdtJe1->text(), QStringLiteral("12a"));
        EXPECT_EQ(sink().prompts(), (QStringList{"请输入正确的日期！", "金额非法！"}));
        EXPECT_EQ(sink().shown()[0].flags, mb::Exclamation);
        EXPECT_EQ(sink().shown()[1].flags, mb::Information);
        // A partner known by name becomes its code on leaving.
        const QString code = db().scalar("SELECT cCusCode FROM Customer ORDER BY cCusCode LIMIT 1").toString();
        d.edtDw->setText(db().scalar("SELECT cCusName FROM Customer WHERE cCusCode = ?", {code}).toString());
        EXPECT_TRUE(d.LeaveField(d.edtDw, d.EdtFK));
        EXPECT_EQ(d.edtDw->text(), code);
        d.reject();
        return 0;
    });
    WindowRequest r;
    r.name = QStringLiteral("FrmFindDJ");
    r.modal = true;
    OpenWindow(r);
    // Cancel with an invalid code closes without a word.
    sink().clear();
    query<W>("FrmFindDJ", [](W& d) {
        d.EdtBM->setText("NOPE");
        EXPECT_TRUE(d.LeaveField(d.EdtBM, d.CancelButton));
        d.CancelButton->click();
    }, false);
    EXPECT_TRUE(sink().prompts().isEmpty());
    EXPECT_TRUE(claimsHeld().isEmpty());
}

void ConditionWindowsTest::receiptRefusals(const QString& side)
{
    {
        start(side);
        using W = FrmFindJSD;
        const char* n = "FrmFindJSD";
        refused<W>(n, [](W& d) { d.edtDate1->setText("2025/13/01"); d.edtDw->setText("NOBODY"); }, "日期非法！",
                   mb::Information, "edtDate1");
        refused<W>(n, [](W& d) { d.edtDate1->setText("2025/03/02"); d.edtDate2->setText("2025/03/01"); d.edtDw->setText("NOBODY"); },
                   "截止日期不能早于起始日期！", mb::Information, "edtDate2", QStringLiteral("提示"));
        refused<W>(n, [](W& d) { d.edtDw->setText("NOBODY"); d.EdtJe1->setText("x"); },
                   side == QLatin1String("AP") ? "供应商非法！" : "客户非法！", mb::Information, "edtDw");
        refused<W>(n, [](W& d) { d.EdtBM->setText("NOPE"); }, "部门非法！", mb::Information, "EdtBM");
        refused<W>(n, [](W& d) { d.EdtYWY->setText("NOPE"); }, "业务员非法！", mb::Information, "EdtYWY");
        refused<W>(n, [](W& d) { d.EdtYe2->setText("1.2.3"); d.EdtFK->setText("NOPE"); }, "金额非法！", mb::Information, "EdtYe2");
        refused<W>(n, [](W& d) { d.EdtFK->setText("NOPE"); }, "结算方式非法！", mb::Information, "EdtFK");
        refused<W>(n, [](W& d) { d.txtContractType->setText("NOPE"); d.combPzType->setCurrentIndex(1); }, "合同类型非法！",
                   mb::Information, "txtContractType");
        refused<W>(n, [](W& d) { d.combPzType->setCurrentIndex(1); }, "凭证号和凭证类别字必须同时选择！", mb::Information,
                   "combPzType");
        // An unknown contract type is left empty.
        modals->expect(QLatin1String(n), [&](QWidget& w) {
            auto& d = static_cast<W&>(w);
            d.txtContractType->setText("NOPE");
            d.OkButton->click();
            EXPECT_TRUE(d.txtContractType->text().isEmpty());
            // Codes and ranges wait for OK; dates are checked on leaving.
            sink().clear();
            d.edtDw->setText("NOBODY");
            EXPECT_TRUE(d.LeaveField(d.edtDw, d.EdtBM));
            d.EdtJe1->setText("x");
            EXPECT_TRUE(d.LeaveField(d.EdtJe1, d.EdtJe2));
            d.edtDate1->setText("x");
            EXPECT_FALSE(d.LeaveField(d.edtDate1, d.edtDate2));
            EXPECT_EQ(sink().prompts(), QStringList{"请输入正确的日期！"});
            d.reject();
            return 0;
        });
        WindowRequest r;
        r.name = QLatin1String(n);
        r.modal = true;
        OpenWindow(r);
    }
}

TEST_F(ConditionWindowsTest, TheReceiptQueryRefusalsInTheirOrderOnReceivables) { receiptRefusals("AR"); }
TEST_F(ConditionWindowsTest, ThePaymentQueryRefusalsInTheirOrderOnPayables) { receiptRefusals("AP"); }

TEST_F(ConditionWindowsTest, AClaimHeldByAnotherSessionIsRefusedAndTheWindowStays)
{
    start("AR");
    // Another session closes the month: every other claim of the side is
    // refused.
    auto other = otherLogin(demo::kSupervisor, "AR", "PC-OTHER");
    ASSERT_TRUE(other->FunctionClaim("AR0509", kClaimTake)) << other->LastErrorText().toStdString();
    for (const char* window : {"FrmFindDJ", "FrmFindJSD"}) {
        SCOPED_TRACE(window);
        sink().clear();
        modals->expect(QLatin1String(window), [&](QWidget& w) {
            auto& d = static_cast<HeadQueryDialog&>(w);
            d.OkButton->click();
            EXPECT_TRUE(d.OkButton->isEnabled());
            EXPECT_EQ(d.result(), 0);
            d.reject();
            return 0;
        });
        WindowRequest r;
        r.name = QLatin1String(window);
        r.modal = true;
        OpenWindow(r);
        EXPECT_EQ(sink().prompts().size(), 1);
        EXPECT_FALSE(list());
        EXPECT_TRUE(claimsHeld().isEmpty());
    }
}

}  // namespace
}  // namespace arap::test
