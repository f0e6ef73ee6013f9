// The document filter on the demo company: its lists and defaults per
// side, the checks of its entries, the condition it builds, the linked
// start, "确认" twice and the batch audit with its report.
#include "platform/db/Db.h"
#include "platform/suite/CmdLink.h"
#include "platform/suite/ListCondition.h"
#include "settlements/windows/frmReport.h"
#include "settlements/windows/frmVouchTJ.h"
#include "shell/DateText.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Each test logs in, opens the filter window and works its boxes directly. Confirmed conditions
// are collected as texts in place of opening a list, so the tests read what the window hands on.
class VouchTJTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        // The session and the test share the runner: the window reaches it through the session,
        // and the test plans the answers on it.
        g.modalRunner = m_modals;
    }
    // The window is dropped before the plan is checked and before the session it works on ends.
    void TearDown() override
    {
        w.reset();
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    frmVouchTJ& open()
    {
        w = std::make_unique<frmVouchTJ>();
        // Set before Start, so that no list window can open in place of the collected text.
        w->listOpener = [this](const QString& condition) { conditions << condition; };
        w->Start();
        return *w;
    }
    // Built and parsed afresh at each call, so it shows the boxes as they stand at that moment.
    ListCondition condition() { return *ListCondition::fromXml(w->BuildConditionText()); }
    // A receivable of 100 for C001 in June, audited by checker when given.
    void addDocument(const char* number, const QVariant& checker = QVariant())
    {
        // The link is the type followed by the number: "0001" gives R00001. Without a checker the
        // column gets a null, which the counts below treat as unaudited.
        db().insertRow(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), QStringLiteral("R0") + QLatin1String(number)},
                                                    {QStringLiteral("cFlag"), "AR"},
                                                    {QStringLiteral("cVouchType"), "R0"},
                                                    {QStringLiteral("cVouchID"), number},
                                                    {QStringLiteral("dVouchDate"), "2025-06-10"},
                                                    {QStringLiteral("cDwCode"), "C001"},
                                                    {QStringLiteral("cexch_name"), "人民币"},
                                                    {QStringLiteral("iExchRate"), 1.0},
                                                    {QStringLiteral("iAmount"), Money::fromWhole(100)},
                                                    {QStringLiteral("iAmount_f"), Money::fromWhole(100)},
                                                    {QStringLiteral("cCheckMan"), checker},
                                                    {QStringLiteral("bd_c"), 1}});
    }

    std::unique_ptr<frmVouchTJ> w;
    std::shared_ptr<ScriptedModal> m_modals;
    QStringList conditions;
};

TEST_F(VouchTJTest, TheEmptyKindOffersOnlyAllAndEveryRangeIsWrittenEvenEmpty)
{
    loginSupervisor();
    open();
    // The first kind is the empty one. It leaves the type list with its single entry and locked,
    // as there is nothing to choose.
    EXPECT_EQ(w->CboVouchName->currentIndex(), 0);
    ASSERT_EQ(w->CboVouchType->count(), 1);
    EXPECT_EQ(w->CboVouchType->currentText(), QStringLiteral("全部"));
    EXPECT_FALSE(w->CboVouchType->isEnabled());
    EXPECT_FALSE(w->txtVouchDate1->text().isEmpty());  // the login period's first day
    EXPECT_TRUE(w->chkNoCheck->isChecked());
    EXPECT_FALSE(w->chkChecked->isChecked());
    EXPECT_FALSE(w->CboCheckMan->isEnabled());

    const ListCondition c = condition();
    EXPECT_EQ(c.attribute(QStringLiteral("type")), QStringLiteral("1"));
    EXPECT_EQ(c.attribute(QStringLiteral("bReport")), QStringLiteral("TRUE"));
    EXPECT_EQ(c.element(QStringLiteral("cTypeClass"))->value, QStringLiteral("0"));
    // A type that was not chosen is left out altogether. The ranges behave differently: their
    // elements are present even when both ends are empty.
    EXPECT_FALSE(c.element(QStringLiteral("cVouchType")));
    for (const char* range : {"cDwCode", "cVouchID", "iAmount_f", "iAmount"}) {
        const auto e = c.element(QLatin1String(range));
        // Asserted and not just expected, because the next line reads through it.
        ASSERT_TRUE(e) << range;
        EXPECT_FALSE(e->start || e->end) << range;
    }
    EXPECT_EQ(c.element(QStringLiteral("dVouchDate"))->start, w->txtVouchDate1->text());
    // The receivables side still writes the hidden settlement boxes.
    EXPECT_EQ(c.element(QStringLiteral("bSettled"))->value, QStringLiteral("1"));
    EXPECT_EQ(c.element(QStringLiteral("bNoSettled"))->value, QStringLiteral("0"));
    EXPECT_EQ(c.element(QStringLiteral("bNoChecked"))->value, QStringLiteral("1"));

    // Invoices: "全部" and the sales types, sent by code.
    w->CboVouchName->setCurrentIndex(1);
    // Qt raises activated only for a choice made by the user, not for setCurrentIndex, so the test
    // raises it by hand to make the window refill the type list.
    emit w->CboVouchName->activated(1);
    EXPECT_TRUE(w->CboVouchType->isEnabled());
    EXPECT_EQ(w->CboVouchType->count(), 5);
    w->CboVouchType->setCurrentIndex(2);
    // The third entry is sent as its code and not as the text it shows, while the class follows
    // the kind that was chosen.
    EXPECT_EQ(condition().element(QStringLiteral("cVouchType"))->value, QStringLiteral("27"));
    EXPECT_EQ(condition().element(QStringLiteral("cTypeClass"))->value, QStringLiteral("1"));
}

TEST_F(VouchTJTest, ChecksPartnersDatesAmountsAndTheCouplings)
{
    loginSupervisor();
    open();
    w->txtDwCode1->setText(QStringLiteral("上海东方机电设备有限公司"));
    w->txtVouchDate1->setText(QStringLiteral("2025.3.5"));
    w->txtAmount1->setText(QStringLiteral("1,234.50"));
    // The check also rewrites the boxes: the name becomes its code and the date its normal form.
    // The condition is therefore built from checked entries, so the order of the two matters.
    ASSERT_TRUE(w->CheckInput());
    EXPECT_EQ(w->txtDwCode1->text(), QStringLiteral("C001"));
    EXPECT_EQ(w->txtVouchDate1->text(), CheckDateText(QStringLiteral("2025-3-5"), false));  // normalised
    // The amount loses its grouping comma and its closing zero on the way into the condition.
    EXPECT_EQ(condition().element(QStringLiteral("iAmount"))->start, QStringLiteral("1234.5"));

    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* message;
    };
    // One bad entry for each sort of check: partner, date, amount, department and clerk.
    const Case cases[] = {
        {w->txtDwCode2, "没有这个客户", "客户非法！"},
        {w->txtVouchDate2, "1752-12-31", "日期非法！"},
        {w->txtAmount_f1, "12x", "金额不合法！"},
        {w->txtDep, "nowhere", "部门非法！"},
        {w->txtPsn, "nobody", "业务员非法！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The messages of the case before are cleared, so that only this case can supply the
        // expected one.
        sink().clear();
        c.box->setText(QString::fromUtf8(c.typed));
        EXPECT_FALSE(w->CheckInput());
        EXPECT_TRUE(sink().sawPrompt(QString::fromUtf8(c.message)));
        // The box is emptied again, or the next case could be refused because of this one. An
        // empty box passes, as the check after the loop shows.
        c.box->clear();
    }
    ASSERT_TRUE(w->CheckInput());

    // One box of each pair stays ticked; the auditor only with 已审核.
    w->chkChecked->setChecked(true);
    EXPECT_TRUE(w->CboCheckMan->isEnabled());
    w->CboCheckMan->setCurrentIndex(1);
    // The other box of the pair was ticked all along, so it merely stays so. The auditor goes back
    // to the first entry, as a choice made for audited documents no longer applies.
    w->chkChecked->setChecked(false);
    EXPECT_TRUE(w->chkNoCheck->isChecked());
    EXPECT_EQ(w->CboCheckMan->currentIndex(), 0);
    // Now the last tick of the pair is taken away, and the window answers by ticking the other
    // box. Otherwise the filter would ask for neither state.
    w->chkNoCheck->setChecked(false);
    EXPECT_TRUE(w->chkChecked->isChecked());
    w->chkSettled->setChecked(false);
    EXPECT_TRUE(w->chkNoSettle->isChecked());
    w->chkNoSettle->setChecked(false);
    EXPECT_TRUE(w->chkSettled->isChecked());
}

TEST_F(VouchTJTest, APayablesLinkedStartPreselectsTheInvoice)
{
    loginSupervisor(QStringLiteral("AP"));
    // The command line holds name=value pairs parted by tabs. It has to be set before the window
    // starts, because Start reads it and leaves it empty, so that it works only once.
    g.gCmdLink->SetCmdLine(QStringLiteral("FromFunction=PUM030605\tVouchNo=0000012"));
    open();
    EXPECT_EQ(w->CboVouchName->currentText(), QStringLiteral("采购发票"));
    EXPECT_EQ(w->CboVouchType->currentText(), QStringLiteral("采购普通发票"));
    EXPECT_EQ(w->CboDirection->currentText(), QStringLiteral("负向"));
    // The same number at both ends narrows the range to the one document, and the date is left
    // empty so that the period cannot hide it.
    EXPECT_EQ(w->txtVouchID1->text(), QStringLiteral("0000012"));
    EXPECT_EQ(w->txtVouchID2->text(), QStringLiteral("0000012"));
    EXPECT_TRUE(w->txtVouchDate1->text().isEmpty());
    EXPECT_TRUE(w->chkNoSettle->isChecked());
    EXPECT_TRUE(g.gCmdLink->CmdLine().isEmpty());
    const ListCondition c = condition();
    // On this side the type goes out as a text, shorter than the one in the list, where the
    // receivables side sends a code.
    EXPECT_EQ(c.element(QStringLiteral("cVouchType"))->value, QStringLiteral("普通发票"));
    EXPECT_EQ(c.element(QStringLiteral("bplus"))->value, QStringLiteral("0"));
    EXPECT_FALSE(c.element(QStringLiteral("cChecker")));

    // A partner the payables side does not know.
    w->txtDwCode1->setText(QStringLiteral("C001"));
    EXPECT_FALSE(w->CheckInput());
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("供应商非法！")));
}

TEST_F(VouchTJTest, ConfirmTwiceRetakesTheListsClaimAndHandsOnTheCondition)
{
    loginSupervisor();
    open();
    w->Confirm();
    w->txtVouchID1->setText(QStringLiteral("0002"));
    // The window stays usable after the first confirmation. The claim taken then must not turn the
    // second one away, so no message may have been shown.
    w->Confirm();
    ASSERT_EQ(conditions.size(), 2);
    EXPECT_EQ(ListCondition::fromXml(conditions[1])->element(QStringLiteral("cVouchID"))->start, QStringLiteral("0002"));
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AR21102")));
    EXPECT_TRUE(sink().shown().empty());
}

TEST_F(VouchTJTest, BatchAuditOfDocumentsReportsItsCountsAndReleasesItsClaim)
{
    loginSupervisor();
    for (const char* number : {"0001", "0002"}) addDocument(number);
    open();
    w->CboVouchName->setCurrentIndex(2);
    // As above, the signal is raised by hand, so that the window takes up the new kind before the
    // audit starts.
    emit w->CboVouchName->activated(2);
    QString text;
    // The report opens while BatchSign is still running, so its text is read here and kept in the
    // local variable. Both answers must be planned before the call.
    m_modals->expect(QStringLiteral("frmReport"), [&text](QWidget& report) {
        text = report.findChild<QLabel*>(QStringLiteral("lblMsg"))->text();
        return 1;
    });
    sink().expect(BatchAuditQuestion(2), mb::IdYes);
    w->BatchSign();
    // Both kinds are reported, each on its own line, even where the count is 0.
    EXPECT_EQ(text, QStringLiteral("本次审核成功销售发票:[0]张\r\n本次审核成功应收单:[2]张"));
    // Null and empty checkers both count as unaudited, so 2 means that both documents were given
    // one.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Ap_Vouch WHERE COALESCE(cCheckMan, '') <> ''")).toInt(), 2);
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR050101")));
}

TEST_F(VouchTJTest, BatchAuditSaysHowManyItWillAuditAndNoLeavesThemAsTheyAre)
{
    loginSupervisor();
    addDocument("0001");
    addDocument("0002");
    // Already audited, so the question must speak of 2 documents and not of 3.
    addDocument("0003", QStringLiteral("刘洋"));
    open();
    w->CboVouchName->setCurrentIndex(2);
    emit w->CboVouchName->activated(2);
    // Two unaudited documents: the question says so; No audits nothing and
    // shows no report.
    sink().expect(BatchAuditQuestion(2), mb::IdNo);
    w->BatchSign();
    // After a No the table looks just as if nothing had been asked, so this check is what proves
    // that the question came up.
    sink().verifyPlanUsed();
    // The one audited document is the one that had its checker from the start.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Ap_Vouch WHERE COALESCE(cCheckMan, '') <> ''")).toInt(), 1);
    // The claim is given back after a No as well, not only after a completed audit.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR050101")));
}

}  // namespace
}  // namespace arap::test
