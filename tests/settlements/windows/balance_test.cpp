// The contract settlement card on the demo company's settlements: paging
// over daily and opening settlements, audit with and without the voucher
// question, cancel audit and its refusal, the opening removal moving on,
// the tool bar's states and the claim given back at close.
#include "platform/contract/ContractSettlements.h"
#include "platform/db/Db.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/ctlVoucher.h"
#include "settlements/windows/frmBalance.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "support/DemoSession.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Compared as a whole string by the sink, both when an answer is planned and when a prompt is
// looked for, so it has to match the card's wording exactly.
const QString kVoucherQuestion = QStringLiteral("是否立即制单？");

// Each test drives a real card window through its tool bar actions, then checks the head values,
// the button states, the recorded prompts and the database rows. One card is held at a time in w,
// and open() replaces it.
class BalanceCardTest : public DemoSessionFixture {
protected:
    // The base set-up comes first because the login and the settlements need its demo database;
    // the settlements are dated by kYear.
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor();
        AddDemoSettlements(db(), kYear);
    }
    // The card is closed and destroyed while the demo session still stands, and only then does the
    // base fixture take that down.
    void TearDown() override
    {
        if (w) w->close();
        w.reset();
        DemoSessionFixture::TearDown();
    }

    // The number, the opening flag and the claim must be set before Start(), which loads the card
    // from them. The returned reference lasts until the next open(), which destroys the card it
    // refers to.
    frmBalance& open(const QString& number, bool opening = false, const QString& claim = QString())
    {
        if (w) w->close();
        w = std::make_unique<frmBalance>();
        w->bFirst = opening;
        w->cVouchID = number;
        w->windowClaim = claim;
        w->Start();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    QAction* button(const char* key) { return w->button(QLatin1String(key)); }
    bool on(const char* key) { return button(key)->isEnabled(); }
    // A failed ASSERT leaves only this helper, not the calling test, so the checks after a click
    // still run and may fail in its wake.
    void click(const char* key)
    {
        QAction* a = button(key);
        ASSERT_TRUE(a) << key;
        ASSERT_TRUE(a->isEnabled()) << key;
        a->trigger();
        QApplication::processEvents();
    }
    QString shown() { return w->headValue(QStringLiteral("cBalanceID")); }
    // Books a move of 100 against one line of the settlement, so that it counts as processed
    // further: paging then skips it and cancel audit is refused. Ordering by guid makes the chosen
    // line the same on each run.
    void moveLine(const QString& number)
    {
        const QString guid = db().scalar("SELECT balancesguid FROM CM_Balances WHERE cBalanceID = ? ORDER BY balancesguid",
                                         {number})
                                 .toString();
        db().insertRow("arap_ContractMove", {{"balancesguid", guid}, {"decrmb", Money::fromWhole(100)},
                                             {"decmoney", Money::fromWhole(100)}, {"cprocstyle", "9P"}, {"ccancelno", "HX9"}});
    }
    // Does nothing unless ARAP_SCREENSHOT_DIR is set, so an ordinary run writes no picture.
    void screenshot(const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w->resize(1200, 640);
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QLatin1String(name))));
    }

    std::unique_ptr<frmBalance> w;
};

TEST_F(BalanceCardTest, DailyPagingSkipsSettledAndVoucheredOnes)
{
    moveLine("JS0002");
    // Opened from the list, a partly settled one is shown all the same.
    open("JS0002");
    EXPECT_EQ(shown(), "JS0002");
    EXPECT_EQ(w->titleLabel()->text(), "合同结算单");
    click("Previous");
    EXPECT_EQ(shown(), "JS0001");
    click("Next");
    EXPECT_EQ(shown(), "JS0003") << "paging passes the settled one";
    // Next on the last keeps it and closes Next and Last.
    click("Next");
    EXPECT_EQ(shown(), "JS0003");
    EXPECT_FALSE(on("Next"));
    EXPECT_FALSE(on("Last"));
    EXPECT_TRUE(on("First"));
    click("First");
    EXPECT_EQ(shown(), "JS0001");
    EXPECT_FALSE(on("First"));
    EXPECT_FALSE(on("Previous"));
    EXPECT_TRUE(on("Next"));
    // A voucher takes a settlement out of paging too; openings never come.
    db().exec("UPDATE CM_Balance SET cPZID = 'PZ-7' WHERE cBalanceID = 'JS0003'");
    // JS0002 has a moved line and JS0003 now a voucher, so Last falls back to JS0001, and a move
    // on from there finds no number.
    click("Last");
    EXPECT_EQ(shown(), "JS0001");
    EXPECT_EQ(w->MoveBalanceID("JS0001", 3), "");
    screenshot("contract-settlement-card.png");
}

TEST_F(BalanceCardTest, AuditOffersTheVoucherOnlyForADateNotAfterTheLoginDate)
{
    open("JS0001");
    EXPECT_TRUE(button("Sign")->isVisible());
    EXPECT_FALSE(button("CancelSign")->isVisible());
    // The answer is planned before the click because the question comes up while the action runs.
    // No declines the voucher, yet the audit stands: cAdmin is filled and two detail rows are
    // written.
    sink().expect(kVoucherQuestion, mb::IdNo);
    click("Sign");
    EXPECT_EQ(w->headValue("cAdmin"), "李秀英");
    EXPECT_FALSE(button("Sign")->isVisible());
    EXPECT_TRUE(button("CancelSign")->isVisible());
    EXPECT_TRUE(on("CancelSign"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Ap_Detail WHERE cCancelNo = 'JZ60JS0001' AND cFlag = 'AR'").toInt(), 2);

    // Dated after the login date: no question.
    open("JS0003");
    // Forgets the question asked for JS0001, which would otherwise still be found by sawPrompt
    // below.
    sink().clear();
    click("Sign");
    EXPECT_FALSE(sink().sawPrompt(kVoucherQuestion));
    EXPECT_EQ(w->headValue("cAdmin"), "李秀英");

    // Cancel audit, then a refused one framed with its action word.
    click("CancelSign");
    EXPECT_TRUE(sink().sawPrompt("弃审成功！"));
    EXPECT_EQ(w->headValue("cAdmin"), "");
    open("JS0001");
    // Added after the card has loaded, so the refusal shows that cancel audit looks at the moves
    // when clicked.
    moveLine("JS0001");
    sink().clear();
    click("CancelSign");
    EXPECT_TRUE(sink().sawPrompt("弃审未成功,原因为[已做过后续处理，不能弃审。]")) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(w->headValue("cAdmin"), "李秀英");
    EXPECT_TRUE(claimsHeld().filter("22104").isEmpty());
}

TEST_F(BalanceCardTest, OpeningCardDeletesAndMovesOn)
{
    open("QC0001", true);
    EXPECT_FALSE(button("Sign")->isVisible());
    EXPECT_EQ(button("CancelSign")->text(), "删除");
    EXPECT_TRUE(button("CancelSign")->isVisible());
    EXPECT_TRUE(on("CancelSign"));
    // Closed months keep opening balances.
    g.gSysInfo->setLastClosedPeriod("AR", 1);
    // Changing the closed period does not redraw an open card's bar, so the state is worked out
    // again by hand.
    w->SetToolbarState();
    EXPECT_FALSE(on("CancelSign"));
    g.gSysInfo->setLastClosedPeriod("AR", 0);
    w->SetToolbarState();

    click("CancelSign");
    EXPECT_TRUE(sink().sawPrompt("删除成功！"));
    EXPECT_EQ(shown(), "QC0002") << "the successor";
    EXPECT_FALSE(button("Sign")->isVisible());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Ap_Detail WHERE cCancelNo = 'JZ60QC0001'").toInt(), 0);
    // QC0002 was the last opening settlement left, so this delete has no successor to show.
    click("CancelSign");
    EXPECT_EQ(w->cVouchID, "") << "the last one gone: an empty card";
    for (const char* key : {"Print", "Preview", "Output", "CancelSign", "First", "Previous", "Next", "Last"})
        EXPECT_FALSE(on(key)) << key;
    EXPECT_TRUE(on("Update"));
    EXPECT_TRUE(on("Quit"));

    // Outside the start year no delete is offered.
    db().exec("UPDATE CM_Balance SET cAdmin = '李秀英' WHERE cBalanceID = 'QC0001'");
    // The settlements belong to kYear, so a start date one year earlier puts them outside the
    // start year. It is set before open() so that the new card's bar is built from it.
    g.gSysInfo->setStartDate("AR", QDate(kYear - 1, 1, 1));
    open("QC0001", true);
    EXPECT_FALSE(button("CancelSign")->isVisible());
}

TEST_F(BalanceCardTest, ClaimGivenBackAtClose)
{
    // The task lives to the end of the test, so the claim missing after close() was given back by
    // the card and not by the task's destructor.
    clsTask task;
    ASSERT_TRUE(task.TaskBegin("AR21101"));
    open("JS0001", false, "AR21101");
    EXPECT_TRUE(claimsHeld().contains("AR21101"));
    w->close();
    QApplication::processEvents();
    EXPECT_FALSE(claimsHeld().contains("AR21101"));
}

}  // namespace
}  // namespace arap::test
