// The receipt and payment filter on the demo company: its captions and
// start values per side, the coupled boxes, the checks of its entries, the
// condition it builds, "确认" twice and the batch audit with its report.
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/workflow/ApprovalFlow.h"
#include "settlements/windows/frmCloseTJ.h"
#include "settlements/windows/frmReport.h"
#include "shell/CurrentSession.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedRefer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

const QString kNothingAudited = QStringLiteral("未发现符合审核条件的单据。");

// Each test works on one window, w, which open() creates after logging in. Its listOpener is
// replaced, so every list that Confirm() would open ends up as condition XML in conditions, one
// entry per confirmation. Dialogs go through m_modals, which answers them from a plan made
// beforehand; message boxes are read and answered through sink(). The bills come from store()
// alone, because open() empties the tables.
class CloseTJTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        // The base goes first: the scripted runner is put into g afterwards, so nothing the base
        // sets there can replace it.
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
    }
    void TearDown() override
    {
        // The window is destroyed while the session and the scripted runner it was opened with are
        // still in place; the base takes the session down last.
        w.reset();
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    // Call this before store(), which it would wipe and which needs the login's side. The login
    // and the new window's construction both happen before the assignment destroys a previous
    // window, so a test that needs the old one gone first must reset w itself. conditions is not
    // cleared here and keeps growing across windows.
    frmCloseTJ& open(const QString& sysId = QStringLiteral("AR"))
    {
        loginSupervisor(sysId);
        // Starting with no bills makes the numbers in audited(), in the batch question and in the
        // report depend only on what the test stores.
        db().exec(QStringLiteral("DELETE FROM Ap_CloseBills"));
        db().exec(QStringLiteral("DELETE FROM Ap_CloseBill"));
        w = std::make_unique<frmCloseTJ>();
        // Set before Start() so that the window never runs with another opener. Capturing this is
        // sound because the fixture owns w and outlives it.
        w->listOpener = [this](const QString& condition) { conditions << condition; };
        w->Start();
        return *w;
    }
    // Reads the boxes as they stand at each call and does not run CheckInput(), so a name typed
    // for a partner or a settlement style is replaced by its code only if the test has called
    // CheckInput() before.
    ListCondition condition() { return w->BuildCondition(); }
    // An unaudited daily bill of June; answers its key.
    QString store(const QString& type, const QString& number, const QString& partner, const QString& checker = QString())
    {
        // The side comes from g.sysId, so the bill belongs to whichever side open() logged in to.
        // A rate of 1 keeps the local and the foreign amount equal at 100. With the default
        // checker the bill counts as unaudited; a name makes it one that has been audited already.
        db().insertRow(QStringLiteral("Ap_CloseBill"), {{QStringLiteral("cFlag"), g.sysId},
                                                        {QStringLiteral("cVouchType"), type},
                                                        {QStringLiteral("cVouchID"), number},
                                                        {QStringLiteral("dVouchDate"), QStringLiteral("2025-06-10")},
                                                        {QStringLiteral("iPeriod"), 6},
                                                        {QStringLiteral("cDwCode"), partner},
                                                        {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                                        {QStringLiteral("iExchRate"), 1.0},
                                                        {QStringLiteral("iAmount"), Money::fromWhole(100)},
                                                        {QStringLiteral("iAmount_f"), Money::fromWhole(100)},
                                                        {QStringLiteral("cCheckMan"), checker}});
        // The key is looked up by type and number without the side, so a test must not store the
        // same pair twice.
        return db().scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cVouchType = ? AND cVouchID = ?"), {type, number})
            .toString();
    }
    int audited()
    {
        // A null auditor and an empty one both mean unaudited, hence the COALESCE. The count
        // covers the whole table, including bills stored with an auditor, so expected values must
        // include those.
        return db().scalar(QStringLiteral("SELECT count(*) FROM Ap_CloseBill WHERE COALESCE(cCheckMan, '') <> ''")).toInt();
    }
    // The report's text when it is shown modally.
    void expectReport(QString& text, bool& detail)
    {
        // Plans one report. The lambda runs later, inside BatchSign(), and writes through
        // references, so the caller's two variables must still be alive then. isHidden() is asked
        // instead of isVisible() because a button in a window that is not on the screen is never
        // visible, while isHidden() tells whether the button itself was hidden.
        m_modals->expect(QStringLiteral("frmReport"), [&text, &detail](QWidget& report) {
            text = report.findChild<QLabel*>(QStringLiteral("lblMsg"))->text();
            detail = !report.findChild<QPushButton*>(QStringLiteral("cmdDetail"))->isHidden();
            return 1;
        });
    }

    std::unique_ptr<frmCloseTJ> w;
    std::shared_ptr<ScriptedModal> m_modals;
    QStringList conditions;
};

TEST_F(CloseTJTest, CaptionsAndTheEmptyConditionOfEachSide)
{
    struct Side {
        const char* sysId;
        const char* caption;
        qint64 help;
    };
    for (const Side& s : {Side{"AR", "收款单过滤条件", 99350006}, Side{"AP", "付款单过滤条件", 99300006}}) {
        SCOPED_TRACE(s.sysId);
        // The second pass replaces the first side's window, so both sides are checked from fresh
        // start values and not from what the other left.
        open(QLatin1String(s.sysId));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(s.caption));
        EXPECT_EQ(w->property("HelpContextID").toLongLong(), s.help);
        EXPECT_TRUE(w->chkNoCheck->isChecked());
        EXPECT_FALSE(w->chkChecked->isChecked());
        EXPECT_FALSE(w->CboCheckMan->isEnabled());
        EXPECT_TRUE(w->chkReceive->isChecked() && w->chkPayment->isChecked());
        ASSERT_GT(w->CboExchName->count(), 1);
        // The empty first entry lets the user leave the currency open; accordingly the element
        // names expected below contain no currency.
        EXPECT_TRUE(w->CboExchName->itemText(0).isEmpty());

        const ListCondition c = condition();
        EXPECT_EQ(c.attribute(QStringLiteral("type")), QStringLiteral("1"));
        EXPECT_EQ(c.attribute(QStringLiteral("bReport")), QStringLiteral("TRUE"));
        QStringList names;
        for (const ListCondition::Element& e : c.elements()) names << e.name;
        // Compared as a list, so the order counts too. The ranges and the two audit flags are
        // there even when nothing is typed, while single values such as cVouchType, cCheckMan or
        // cSSCode are missing until they are set.
        EXPECT_EQ(names, (QStringList{"cDwCode", "cVouchID", "dVouchDate", "cNoteNo", "iAmount_f", "iAmount", "bChecked",
                                      "bNoChecked", "cOrderNo", "cContractID"}));
        for (const char* range : {"cDwCode", "cVouchID", "cNoteNo", "iAmount_f", "iAmount", "cOrderNo", "cContractID"}) {
            // The element exists but is open at both ends, which is how an untouched range looks.
            const auto e = c.element(QLatin1String(range));
            EXPECT_FALSE(e->start || e->end) << range;
        }
        const QDate first = g.gPubSvc->PeriodFirstDate(g.gSysInfo->LoginPeriod());
        ASSERT_TRUE(first.isValid());
        // Only the start of the date range is preset, to the first day of the login period; the
        // end stays open.
        EXPECT_EQ(c.element(QStringLiteral("dVouchDate"))->start, first.toString(QStringLiteral("yyyy-MM-dd")));
        EXPECT_FALSE(c.element(QStringLiteral("dVouchDate"))->end);
        EXPECT_EQ(c.element(QStringLiteral("bChecked"))->value, QStringLiteral("0"));
        EXPECT_EQ(c.element(QStringLiteral("bNoChecked"))->value, QStringLiteral("1"));
    }
}

TEST_F(CloseTJTest, CoupledBoxesKeepOneOfEachPairAndOneTypeGivesItsCode)
{
    open();
    struct Step {
        const char* name;
        QCheckBox* box;
        bool receive, payment;
        const char* type;  // nullptr: no cVouchType element
    };
    // The steps build on each other, each starting from the state the one before left. Unticking
    // receipts leaves payments alone, code 49; unticking payments as well would leave neither, so
    // receipts come back, code 48; ticking payments again gives both, and the type is no longer a
    // condition.
    const Step steps[] = {
        {"both types", nullptr, true, true, nullptr},
        {"untick 收款单", w->chkReceive, false, true, "49"},
        {"untick 付款单 alone", w->chkPayment, true, false, "48"},
        {"tick 付款单 again", w->chkPayment, true, true, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // click() emits clicked() as a user's click does; setChecked() would not, and a coupling
        // that listens to that signal would stay silent.
        if (s.box) s.box->click();
        EXPECT_EQ(w->chkReceive->isChecked(), s.receive);
        EXPECT_EQ(w->chkPayment->isChecked(), s.payment);
        const auto type = condition().element(QStringLiteral("cVouchType"));
        if (s.type) {
            // An assertion and not an expectation, because the next line dereferences the element.
            ASSERT_TRUE(type);
            EXPECT_EQ(type->value, QLatin1String(s.type));
        } else {
            EXPECT_FALSE(type);
        }
    }
    // Unticking 未审核 alone ticks 已审核 and opens the auditor; unticking
    // 已审核 empties and closes it.
    w->chkNoCheck->click();
    EXPECT_TRUE(w->chkChecked->isChecked());
    EXPECT_TRUE(w->CboCheckMan->isEnabled());
    // The auditor has to be among the entries: findText() answers -1 otherwise, which would select
    // nothing and leave no cCheckMan element to read.
    w->CboCheckMan->setCurrentIndex(w->CboCheckMan->findText(QStringLiteral("刘洋")));
    EXPECT_EQ(condition().element(QStringLiteral("cCheckMan"))->value, QStringLiteral("刘洋"));
    w->chkChecked->click();
    EXPECT_TRUE(w->chkNoCheck->isChecked());
    EXPECT_FALSE(w->CboCheckMan->isEnabled());
    // Back at the first entry the auditor also drops out of the condition, so a name chosen
    // earlier cannot go on filtering behind a disabled box.
    EXPECT_EQ(w->CboCheckMan->currentIndex(), 0);
    EXPECT_FALSE(condition().element(QStringLiteral("cCheckMan")));
}

TEST_F(CloseTJTest, ChecksInTheirOrderReplaceNamesByCodesAndKeepTheFocus)
{
    open();
    w->show();
    // Partner and settlement style are typed by name and must turn into codes, the account is
    // already a code and stays, and the note number is free text that passes unchecked.
    w->txtDwCode1->setText(QStringLiteral("上海东方机电设备有限公司"));
    w->txtSettleStyle->setText(QStringLiteral("支票结算"));
    w->txtCode->setText(QStringLiteral("1002"));
    w->txtAmount_f2->setText(QStringLiteral("1,234.50"));
    w->txtNoteNo1->setText(QStringLiteral("not checked"));
    w->txtContractType->setText(QStringLiteral("01"));
    // Everything below relies on the codes this call writes into the boxes, so the test stops here
    // if it fails.
    ASSERT_TRUE(w->CheckInput());
    EXPECT_EQ(w->txtDwCode1->text(), QStringLiteral("C001"));
    EXPECT_EQ(w->txtSettleStyle->text(), QStringLiteral("2"));
    const ListCondition built = condition();
    EXPECT_EQ(built.element(QStringLiteral("cDwCode"))->start, QStringLiteral("C001"));
    EXPECT_FALSE(built.element(QStringLiteral("cDwCode"))->end);
    // The typed 1,234.50 reaches the condition as 1234.5, without the thousands separator and the
    // trailing zero.
    EXPECT_EQ(built.element(QStringLiteral("iAmount_f"))->end, QStringLiteral("1234.5"));
    EXPECT_EQ(built.element(QStringLiteral("cSSCode"))->value, QStringLiteral("2"));
    EXPECT_EQ(built.element(QStringLiteral("cCode"))->value, QStringLiteral("1002"));
    EXPECT_EQ(built.element(QStringLiteral("cNoteNo"))->start, QStringLiteral("not checked"));
    EXPECT_EQ(built.element(QStringLiteral("cContractType"))->value, QStringLiteral("01"));

    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* message;
    };
    // One box is wrong at a time while the others keep their good values, so each case must give
    // exactly its own message. The date is well formed but does not exist, as February has no 30th
    // day.
    const Case cases[] = {
        {w->txtDwCode2, "没有这个客户", "客户非法！"},
        {w->txtVouchDate2, "2025.2.30", "日期非法！"},
        {w->txtAmount2, "12x", "金额不合法！"},
        {w->txtDep, "nowhere", "部门非法！"},
        {w->txtPsn, "nobody", "业务员非法！"},
        {w->txtSettleStyle, "无此方式", "结算方式非法！"},
        {w->txtCode, "9999", "科目非法！"},
        {w->txtContractType, "无此类型", "合同类型非法！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared for each case, so that the count of one below speaks of this case only.
        sink().clear();
        const QString before = c.box->text();
        c.box->setText(QString::fromUtf8(c.typed));
        EXPECT_FALSE(w->CheckInput());
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown()[0].prompt, QString::fromUtf8(c.message));
        // focusWidget() names the child that last took the focus inside the window, even when the
        // window is not the active one, so this does not depend on the desktop activating it.
        EXPECT_EQ(w->focusWidget(), c.box);
        // Without putting the good value back, the next case could be stopped by this box and show
        // the wrong message.
        c.box->setText(before);
    }
    // With all boxes restored the check passes again, so a refusal leaves nothing behind that
    // blocks the next try.
    EXPECT_TRUE(w->CheckInput());
}

TEST_F(CloseTJTest, ContractBoxesReferToTheSidesKindsAndNumbersToTheTypedType)
{
    open();
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    const QString year = QString::number(kYear);
    // A type by name is a condition on the type's name as on its code.
    w->txtContractType->setText(QStringLiteral("产品销售"));
    // The choice is a zero-based row of what the reference lists, so {1} picks the second
    // contract, the one ending in 002. It has to be planned before the click, which runs the
    // reference and returns after it.
    refer->choose(QString(), {1});
    w->cmdContractID2->click();
    EXPECT_EQ(Column(refer->last().listed, "strContractID"),
              (QStringList{"HT" + year + "-XS-001", "HT" + year + "-XS-002"}));
    EXPECT_EQ(w->txtContractID2->text(), "HT" + year + "-XS-002");
    // F2 in the type box presses its button; the chosen type's code replaces the name.
    refer->choose(QString(), {0});
    w->txtContractType->clear();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(w->txtContractType, &f2);
    // The contract button made the first reference and F2 the second. sendEvent() delivers the key
    // before it returns, so the count is already final here.
    ASSERT_EQ(refer->seen().size(), 2u);
    EXPECT_EQ(refer->last().kind, 91);
    EXPECT_EQ(Column(refer->last().listed, "cTypeCode"), (QStringList{"01", "02"}));
    EXPECT_EQ(w->txtContractType->text(), QStringLiteral("01"));
    // Cancelled: the typed number stays.
    w->txtContractID1->setText(QStringLiteral("typed"));
    refer->cancel();
    w->cmdContractID1->click();
    EXPECT_EQ(w->txtContractID1->text(), QStringLiteral("typed"));
}

TEST_F(CloseTJTest, ConfirmAgainRetakesTheListsClaimWithoutRefusingItself)
{
    open();
    w->Confirm();
    // The first confirmation leaves the list's claim held, which is the state the second one has
    // to cope with.
    ASSERT_TRUE(claimsHeld().contains(QStringLiteral("AR22102")));
    w->txtVouchID1->setText(QStringLiteral("0002"));
    w->Confirm();
    ASSERT_EQ(conditions.size(), 2);
    // The second list gets the number typed in between, so the condition is built anew at each
    // confirmation.
    EXPECT_EQ(ListCondition::fromXml(conditions[1])->element(QStringLiteral("cVouchID"))->start, QStringLiteral("0002"));
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AR22102")));
    // A claim refused because of the window's own earlier one would show up here as a message.
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w->isHidden());
}

TEST_F(CloseTJTest, BatchAuditReportsTheAuditedBillsAndComesBack)
{
    open();
    // Of the four bills only 0001 and 0002 qualify: 0003 already has an auditor and 0004 is a
    // payment, which unticking payments excludes. That gives 2 in the question and in the report,
    // and 3 audited bills in the table afterwards.
    store(QStringLiteral("48"), QStringLiteral("0001"), QStringLiteral("C001"));
    store(QStringLiteral("48"), QStringLiteral("0002"), QStringLiteral("C002"));
    store(QStringLiteral("48"), QStringLiteral("0003"), QStringLiteral("C001"), QStringLiteral("刘洋"));
    store(QStringLiteral("49"), QStringLiteral("0004"), QStringLiteral("C001"));
    w->chkPayment->click();
    w->show();
    QString text;
    bool detail = false;
    // The report and the answer to the question are both planned before BatchSign(), which meets
    // them while it runs and returns only when they are done.
    expectReport(text, detail);
    sink().expect(BatchAuditQuestion(2), mb::IdYes);
    w->BatchSign();
    EXPECT_EQ(text, QStringLiteral("本次审核成功结算单:[2]张"));
    EXPECT_TRUE(detail);
    EXPECT_EQ(audited(), 3) << "the two receipts and the one audited before";
    // The batch has a claim of its own, another one than the list's AR22102, and it must be gone
    // once the batch is over.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR22103")));
    EXPECT_TRUE(w->isVisible()) << "the filter comes back";

    // Nothing left: the report says so, with nothing to list.
    expectReport(text, detail);
    // No answer to a question is planned for this run, unlike the first: with no bill left the
    // batch goes straight to the report.
    w->BatchSign();
    EXPECT_EQ(text, QStringLiteral("本次审核成功结算单:[0]张"));
}

TEST_F(CloseTJTest, AFailedBatchCommitsNothingAndSaysWhy)
{
    open();
    store(QStringLiteral("48"), QStringLiteral("0001"), QStringLiteral("C001"));
    // Takes away the view the batch reads from, so that it fails with a database error although a
    // matching bill is there.
    db().exec(QStringLiteral("DROP VIEW AR_CloseList"));
    QString text;
    // Starts as true, so the expectation below holds only if the report was really shown with its
    // detail button hidden.
    bool detail = true;
    expectReport(text, detail);
    w->BatchSign();
    EXPECT_TRUE(text.startsWith(QStringLiteral("审核未成功,原因为["))) << text.toStdString();
    EXPECT_FALSE(detail);
    EXPECT_EQ(audited(), 0);
    // The claim has to be given back after a failure as well, or the next batch would find it
    // taken.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR22103")));
}

TEST_F(CloseTJTest, PayablesWithAnApprovalFlowRefuseTheBatchBeforeAnyClaim)
{
    open(QStringLiteral("AP"));
    store(QStringLiteral("49"), QStringLiteral("0001"), QStringLiteral("V001"));
    SetApprovalFlow(CurrentSession(), kPaymentBillKind, {demo::kSupervisor});
    w->txtDwCode1->setText(QStringLiteral("没有这个供应商"));  // never checked: the flow refuses first
    w->BatchSign();
    // Exactly one message, and it is the one about the flow: a check of the unknown supplier would
    // have added or shown another.
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("如果您使用过审批流程，请进入审核列表或单据卡片中进行审核。"));
    EXPECT_EQ(sink().shown()[0].flags, mb::Information);
    EXPECT_EQ(audited(), 0);
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP22103")));

    // The receivables side never asks: its flow is not the payments'.
    w.reset();
    open();
    sink().clear();
    store(QStringLiteral("48"), QStringLiteral("0001"), QStringLiteral("C001"));
    QString text;
    bool detail = false;
    expectReport(text, detail);
    // One bill is expected, since open() has emptied the table of the payment stored above.
    sink().expect(BatchAuditQuestion(1), mb::IdYes);
    w->BatchSign();
    EXPECT_EQ(text, QStringLiteral("本次审核成功结算单:[1]张"));
}

// A picture of the filter and of a batch's report, when
// ARAP_SCREENSHOT_DIR names a folder.
TEST_F(CloseTJTest, ScreenshotsOfTheFilterAndTheReport)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    // Skipped before open(), so an ordinary run spends no time on the login or the window.
    if (dir.isEmpty()) GTEST_SKIP() << "ARAP_SCREENSHOT_DIR not set";
    open();
    store(QStringLiteral("48"), QStringLiteral("0001"), QStringLiteral("C001"));
    store(QStringLiteral("48"), QStringLiteral("0002"), QStringLiteral("C002"));
    w->txtSettleStyle->setText(QStringLiteral("2"));
    w->chkPayment->click();
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("receipt-filter.png"))));
    // The style was set for the picture only. The stored bills have none, so leaving it in the
    // filter would keep the batch from finding them.
    w->txtSettleStyle->clear();
    m_modals->expect(QStringLiteral("frmReport"), [&dir](QWidget& report) {
        // The scripted step is handed the report and has to show it and let pending events run, so
        // that the picture is taken of a laid-out window.
        report.show();
        QApplication::processEvents();
        EXPECT_TRUE(report.grab().save(QDir(dir).filePath(QStringLiteral("receipt-batch-report.png"))));
        return 1;
    });
    sink().expect(BatchAuditQuestion(2), mb::IdYes);
    w->BatchSign();
}

}  // namespace
}  // namespace arap::test
