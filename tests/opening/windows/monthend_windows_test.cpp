// The month-end windows on the demo company: the month grid's marking
// rules and texts, the pages and their buttons, the checklist's captions,
// the detail list opened from a checklist row, the re-check before closing
// and cancel closing; messages through the scripted sink.
#include "../MonthEndKit.h"

#include "opening/windows/MonthGrid.h"
#include "opening/windows/frmEnd.h"
#include "opening/windows/frmQXJZ.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/tavoMod.h"
#include "support/ScriptedModal.h"
#include "support/WaitWatch.h"

#include <algorithm>
#include <QCoreApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace arap::test {
namespace {

// Drives the month-end window, its detail list and the cancel-closing window through their own
// methods and widgets, on the fixture's database. A test first arranges start dates, closed months
// or documents, then opens a window and calls its click methods in the order a user would. What
// the windows say is read back from sink(), and modal windows are answered by the plan in
// m_modals. The shared g carries the modal runner and the window registry, so SetUp puts both in
// place before any window opens. Claims are followed as well: a window adopts one, keeps it
// through a refusal and gives it back on success.
class MonthEndWindowTest : public MonthEndFixture {
protected:
    void SetUp() override
    {
        MonthEndFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        // The runner and m_modals are one shared object, so what a test plans on m_modals is what
        // the windows meet.
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterMonthEndWindows(*g.gWindows);
        RegisterCancelClosingWindow(*g.gWindows);
        login();
        options(0, false);
    }
    void TearDown() override
    {
        m_modals->verifyPlanUsed();
        MonthEndFixture::TearDown();
    }
    // The window as the command opens it, holding its claim when asked to.
    std::unique_ptr<frmEnd> open(bool claimed = false)
    {
        auto w = std::make_unique<frmEnd>();
        if (claimed) {
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value. The claim is taken first and then handed to the window before
            // Start.
            EXPECT_TRUE(clsTask().TaskBegin(sysId + "0509"));
            w->adoptClaim(sysId + "0509");
        }
        w->Start();
        return w;
    }
    // Grid row 0 is the heading, so the list starts at row 1 and index 0 is January; mid(0, 3)
    // therefore means January to March.
    QStringList states(const MonthGrid& grid)
    {
        QStringList out;
        for (int r = 1; r <= 12; ++r) out << grid.text(r, 1);
        return out;
    }
    // The message a double-click on month row r shows (empty: none).
    QString mark(frmEnd& w, int r)
    {
        // Emptied first, so that the prompt returned can only come from this MarkMonth and not
        // from an earlier one.
        sink().clear();
        w.MarkMonth(r);
        return sink().shown().empty() ? QString() : sink().shown().back().prompt;
    }
    std::shared_ptr<ScriptedModal> m_modals;
};

TEST_F(MonthEndWindowTest, StartedInMarchOnlyMarchCanBeMarked)
{
    startDate("AR", QDate(kYear, 3, 1));
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("月末处理"));
    EXPECT_EQ(w->SuperGrid1->text(0, 0), QStringLiteral("月    份"));
    EXPECT_EQ(w->SuperGrid1->text(0, 1), QStringLiteral("结账标志"));
    EXPECT_EQ(w->SuperGrid1->text(1, 0), QStringLiteral("一月"));
    EXPECT_EQ(w->SuperGrid1->text(12, 0), QStringLiteral("十二月"));
    EXPECT_EQ(states(*w->SuperGrid1).mid(0, 3), (QStringList{"系统未启用", "系统未启用", ""}));
    // The hidden label carries the number of the month whose turn it is: 3 here, 2 once February
    // is reopened, and 13 when all twelve are closed.
    EXPECT_EQ(w->Label4->text(), QStringLiteral("3"));
    EXPECT_TRUE(w->Label4->isHidden());
    for (QPushButton* b : {w->cmdBack, w->cmdNextTip, w->cmdOK}) EXPECT_FALSE(b->isEnabled());

    struct Case {
        int row;
        QString message;
        QString state;  // of row 3 afterwards
        bool next;
    };
    // The cases share one window, so their order matters. The refusals come first, while row 3 is
    // still blank; then row 3 is clicked three times and goes to Y, blank and Y again. A refusal
    // for a later month names the month before it: row 4 gives March, row 12 November.
    const Case cases[] = {
        {1, "一月系统未启用", "", false}, {4, "三月未结账", "", false}, {12, "十一月未结账", "", false},
        {3, "", "Y", true},           {3, "", "", false},          {3, "", "Y", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(mark(*w, c.row), c.message);
        // mark() empties the sink, so after a silent case there is no last message and back()
        // would be undefined.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(sink().shown().back().flags, 48);
        }
        EXPECT_EQ(w->SuperGrid1->text(3, 1), c.state);
        EXPECT_EQ(w->cmdNextTip->isEnabled(), c.next);
    }
}

TEST_F(MonthEndWindowTest, ClosedMonthsAreRedAndAllClosedMarksNothing)
{
    closedThrough(4);
    auto w = open();
    EXPECT_EQ(states(*w->SuperGrid1).mid(0, 6), (QStringList{"已结账", "已结账", "已结账", "已结账", "", ""}));
    // item() counts the table's own rows from zero without the heading, so item(1, 1) is February,
    // while text(1, 1) is January.
    EXPECT_EQ(w->SuperGrid1->item(1, 1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(mark(*w, 2), QStringLiteral("二月已结账"));
    // June is refused because May is still open; May, the first month after the four closed ones,
    // is then accepted without a message.
    EXPECT_EQ(mark(*w, 6), QStringLiteral("五月未结账"));
    EXPECT_EQ(mark(*w, 5), QString());
    EXPECT_EQ(w->SuperGrid1->text(5, 1), QStringLiteral("Y"));

    // A new window is opened for the new state; the first one, with May marked, is not used again.
    closedThrough(12);
    auto all = open();
    EXPECT_EQ(all->Label4->text(), QStringLiteral("13"));
    for (int r = 1; r <= 12; ++r) EXPECT_EQ(mark(*all, r), MonthGrid::monthName(r) + "已结账");
    EXPECT_FALSE(all->cmdNextTip->isEnabled());
}

TEST_F(MonthEndWindowTest, PagesCaptionsAndButtons)
{
    auto w = open();
    ASSERT_EQ(w->checklistRows(), 6);
    EXPECT_EQ(w->checklistText(0, 0), QStringLiteral("处理类型"));
    EXPECT_EQ(w->checklistText(0, 1), QStringLiteral("处理情况"));
    EXPECT_EQ(w->checklistText(1, 0), QStringLiteral("截止到本月应收单据全部记账"));
    EXPECT_EQ(w->checklistText(2, 0), QStringLiteral("截止到本月收款单据全部记账"));
    EXPECT_TRUE(w->SuperGrid2->isHidden());

    // Stored after the window was opened but before Next. The checklist is run by NextClick, so
    // row 2 still finds this unrecorded receipt, and that single failing row is enough to keep OK
    // disabled.
    receipt("SK1", 1, false);
    w->MarkMonth(1);
    w->NextClick();
    EXPECT_TRUE(w->SuperGrid1->isHidden());
    EXPECT_TRUE(w->Picture1->isHidden());
    EXPECT_FALSE(w->SuperGrid2->isHidden());
    EXPECT_FALSE(w->cmdNextTip->isEnabled());
    EXPECT_TRUE(w->cmdBack->isEnabled());
    EXPECT_EQ(w->checklistText(2, 1), QStringLiteral("否"));
    EXPECT_EQ(w->checklistText(1, 1), QStringLiteral("是"));
    EXPECT_FALSE(w->cmdOK->isEnabled());

    // Going back keeps the mark on January and leaves Next enabled, which is why the second
    // NextClick below needs no new MarkMonth.
    w->BackClick();
    EXPECT_FALSE(w->SuperGrid1->isHidden());
    EXPECT_TRUE(w->SuperGrid2->isHidden());
    EXPECT_FALSE(w->cmdBack->isEnabled());
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_TRUE(w->cmdNextTip->isEnabled());
    EXPECT_EQ(w->SuperGrid1->text(1, 1), QStringLiteral("Y"));

    // Each Next runs the checklist again.
    db().exec("UPDATE Ap_CloseBill SET cCheckMan = '李秀英'");
    w->NextClick();
    EXPECT_EQ(w->checklistText(2, 1), QStringLiteral("是"));
    EXPECT_TRUE(w->cmdOK->isEnabled());

    // With contract management: seven rows, the second the contracts'.
    startDate("CM", QDate(kYear, 1, 1));
    // The contract row is inserted as row 2, so the rows after it move down by one: the receipts,
    // row 2 without contracts, become row 3.
    auto cm = open();
    ASSERT_EQ(cm->checklistRows(), 7);
    EXPECT_EQ(cm->checklistText(2, 0), QStringLiteral("截止到本月合同结算单全部记账"));
}

TEST_F(MonthEndWindowTest, OkChecksAgainThenClosesAndReleasesTheClaim)
{
    auto w = open(true);
    // Every month in view, and every row of the checklist after Next.
    w->show();
    // Lets the pending layout and show events run, as the geometry measured next is not settled
    // before that.
    QCoreApplication::processEvents();
    // Table row 11 is December. Its top plus its height is its lower edge, which must lie within
    // the viewport.
    EXPECT_GE(w->SuperGrid1->viewport()->height(), w->SuperGrid1->rowViewportPosition(11) + w->SuperGrid1->rowHeight(11));
    w->MarkMonth(1);
    w->NextClick();
    QCoreApplication::processEvents();
    // Serves as the zero-based table index of the last row: six rows give 5.
    const int last = w->checklistRows() - 1;
    EXPECT_GE(w->SuperGrid2->viewport()->height(), w->SuperGrid2->rowViewportPosition(last) + w->SuperGrid2->rowHeight(last));
    ASSERT_TRUE(w->cmdOK->isEnabled());
    // Entered by someone else meanwhile.
    document("D1", day(1, 9), false);
    // The checklist had passed before D1 was stored, so OK must not rely on the earlier result. It
    // checks again, shows the new answer in row 1, disables itself and leaves the month open; the
    // claim stays with the window so that the user can go on.
    w->OkClick();
    EXPECT_EQ(sink().prompts(), QStringList{"1月份：结账检查结果已变化，请重新检查。"});
    EXPECT_EQ(sink().shown().back().flags, 48);
    EXPECT_EQ(w->checklistText(1, 1), QStringLiteral("否"));
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_EQ(flag(1), 0);
    EXPECT_EQ(claimsHeld(), QStringList{"AR0509"});

    db().exec("UPDATE Ap_Vouch SET cCheckMan = '李秀英'");
    // With the document now recorded, another Next is needed to enable OK again. The sink is
    // emptied after it, so the prompts compared at the end hold only the success message.
    w->NextClick();
    sink().clear();
    {
        // The closing's checklist counts its tests in the wait window, which
        // is gone before the answer shows.
        const WaitWatch watch;
        w->OkClick();
        const QString total = QString::number(last + 1);
        // value(0) yields an empty string if no text was seen, so a missing wait window fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(watch.seen().value(0), QStringLiteral("正在结账1月份……"));
        // Row 0 of the list is its heading: the first test is counted 0 of all.
        const auto firstCounted = std::find_if(watch.seen().begin(), watch.seen().end(), [](const QString& t) {
            return t.startsWith(QStringLiteral("正在检查1月份："));
        });
        // Fatal, since the iterator is dereferenced on the next line.
        ASSERT_NE(firstCounted, watch.seen().end()) << watch.seen().join(u';').toStdString();
        EXPECT_TRUE(firstCounted->endsWith(QStringLiteral(" 0/") + total)) << firstCounted->toStdString();
        // With six rows, last is 5 and the total 6, so this looks for the text of row 5 followed
        // by "5/6".
        EXPECT_TRUE(watch.seen().contains(QStringLiteral("正在检查1月份：%1 %2/%3").arg(w->checklistText(last, 0)).arg(last).arg(total)))
            << watch.seen().join(u';').toStdString();
        EXPECT_FALSE(WaitWatch::open());
    }
    EXPECT_EQ(sink().prompts(), QStringList{"1月份结账成功"});
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    EXPECT_EQ(flag(1), 1);
    EXPECT_TRUE(claimsHeld().isEmpty());
}

TEST_F(MonthEndWindowTest, ChecklistRowOpensItsDetailList)
{
    startDate("CM", QDate(kYear, 1, 1));
    receipt("SK1", 1, false);
    contract("JS1", day(1, 8), false);
    auto w = open();
    w->MarkMonth(1);
    w->NextClick();

    struct Case {
        int row;
        QString entry;
        QStringList numbers;
    };
    // Checklist rows count from 1 and the entries of cmbType from 0, so row 7 selects index 6.
    // Nothing was stored for that row, and its list must be empty.
    const Case cases[] = {
        {2, "截止到本月未记账合同结算单", {"JS1"}},
        {3, "截止到本月未记账收款单据", {"SK1"}},
        {7, "截止到本月未制单其他处理", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Planned before the double-click, which opens the window and runs this function while it
        // is open; the captured c is therefore still alive.
        m_modals->expect(QStringLiteral("frmEndMX"), [&](QWidget& window) {
            auto& mx = static_cast<frmEndMX&>(window);
            EXPECT_EQ(mx.windowTitle(), QStringLiteral("月末处理详细"));
            EXPECT_EQ(mx.cmbType->count(), 7);
            EXPECT_EQ(mx.cmbType->currentIndex(), c.row - 1);
            EXPECT_EQ(mx.cmbType->currentText(), c.entry);
            QStringList numbers;
            for (int r = 1; r <= mx.rows(); ++r) numbers << mx.text(r, 1);
            EXPECT_EQ(numbers, c.numbers);
            return 0;
        });
        w->ChecklistDoubleClick(c.row);
    }
}

TEST_F(MonthEndWindowTest, DetailListColumnsAndChoice)
{
    login("AP");
    receipt("FK1", 1, false);
    document("P1", day(1, 4), false);
    frmEndMX mx;
    mx.Start(1);
    EXPECT_EQ(mx.cmbType->count(), 6);
    // Start alone fills no rows, although FK1 and P1 are both stored; they appear once an entry is
    // chosen in cmbType.
    EXPECT_EQ(mx.rows(), 0);
    const QStringList headers{"单据类型", "单据编号", "日    期", "供应商名称", "余    额"};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(mx.text(0, c), headers.at(c));
    EXPECT_TRUE(mx.SuperGrid1->isColumnHidden(4));

    mx.cmbType->setCurrentIndex(1);
    ASSERT_EQ(mx.rows(), 1);
    EXPECT_EQ(mx.text(1, 1), QStringLiteral("FK1"));
    EXPECT_TRUE(mx.text(1, 3).startsWith(QStringLiteral("V001 ")));
    // A choice reads the database again.
    receipt("FK2", 1, false);
    // Going to entry 0 and back is needed: setting the index that is already current emits no
    // change signal, so FK2 would not be read.
    mx.cmbType->setCurrentIndex(0);
    EXPECT_EQ(mx.text(1, 1), QStringLiteral("P1"));
    mx.cmbType->setCurrentIndex(1);
    EXPECT_EQ(mx.rows(), 2);
    EXPECT_TRUE(mx.SuperGrid1->isColumnHidden(4));
}

TEST_F(MonthEndWindowTest, CancelClosingReopensTheLastMonth)
{
    closedThrough(2);
    {
        frmQXJZ w;
        ASSERT_TRUE(clsTask().TaskBegin("AR0806"));
        w.adoptClaim("AR0806");
        w.Start();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("取消结账"));
        EXPECT_EQ(states(*w.SpGrid).mid(0, 3), (QStringList{"已结账", "已结账", ""}));
        // The month to reopen is the current one, and every month is in view.
        EXPECT_EQ(w.SpGrid->currentRow(), 1);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_GE(w.SpGrid->viewport()->height(), w.SpGrid->rowViewportPosition(11) + w.SpGrid->rowHeight(11));
        // The first row at position 0 shows that the grid has not scrolled; together with the
        // check above, all twelve months are visible at once.
        EXPECT_EQ(w.SpGrid->rowViewportPosition(0), 0);
        // Carried forward: refused, the window stays.
        g.gLogin->systemDb()->exec("UPDATE arap_SysState SET bCarriedForward = 1 WHERE cAcc_Id = ? AND iYear = ?",
                                   {g.gLogin->AccId(), kYear});
        // The refusal neither accepts the dialog nor gives up the claim, so the same window can
        // try again once the mark is removed.
        w.OkClick();
        EXPECT_EQ(sink().prompts(), QStringList{"本年数据已经结转，不能取消结账。"});
        EXPECT_NE(w.result(), int(QDialog::Accepted));
        EXPECT_EQ(claimsHeld(), QStringList{"AR0806"});

        g.gLogin->systemDb()->exec("UPDATE arap_SysState SET bCarriedForward = 0");
        sink().clear();
        w.OkClick();
        EXPECT_EQ(sink().prompts(), QStringList{"2月份取消结账成功"});
        EXPECT_EQ(sink().shown().back().flags, 64);
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
        // Checked while the window still exists, so it is the successful OK that releases the
        // claim and not the destructor.
        EXPECT_TRUE(claimsHeld().isEmpty());
    }
    // Only the last closed month is reopened: February goes back to 0, January stays closed, and
    // the login month is now 1.
    EXPECT_EQ(flag(2), 0);
    EXPECT_EQ(flag(1), 1);
    EXPECT_EQ(loginMonth(), 1);
    // The month-end window offers February again.
    auto w = open();
    EXPECT_EQ(w->Label4->text(), QStringLiteral("2"));
}

// The command's guard: nothing closed gives the warning and the claim back;
// with a month closed the window opens holding the claim.
TEST_F(MonthEndWindowTest, CancelClosingCommandGuard)
{
    ASSERT_TRUE(clsTask().TaskBegin("AR0806"));
    // The caller takes the claim and the command disposes of it. No window is planned yet, as this
    // call must end with the message alone.
    OpenCancelClosing();
    EXPECT_EQ(sink().prompts(), QStringList{"本年度没有结账"});
    EXPECT_EQ(sink().shown().back().flags, 48);
    EXPECT_TRUE(claimsHeld().isEmpty());

    closedThrough(1);
    // The claim is looked at from inside the open window. Returning 0 without pressing OK leaves
    // January closed, and the command still gives the claim back afterwards.
    m_modals->expect(QStringLiteral("frmQXJZ"), [this](QWidget& window) {
        EXPECT_EQ(claimsHeld(), QStringList{"AR0806"});
        EXPECT_EQ(static_cast<frmQXJZ&>(window).SpGrid->text(1, 1), QStringLiteral("已结账"));
        return 0;
    });
    // Taken anew, because the first call already gave the claim back.
    ASSERT_TRUE(clsTask().TaskBegin("AR0806"));
    OpenCancelClosing();
    EXPECT_TRUE(claimsHeld().isEmpty());
    EXPECT_EQ(flag(1), 1);
}

}  // namespace
}  // namespace arap::test
