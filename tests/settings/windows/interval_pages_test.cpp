// The aging, alarm and bad-debt pages of the settings window as a user
// works them: typing ends and names into the grids, the tool bar's add and
// delete, leaving the page, the provision's boxes and confirm, the locks,
// and a write that fails.
#include "platform/db/Db.h"
#include "platform/docsvc/PartnerCredit.h"
#include "settings/windows/BadDebtPage.h"
#include "settings/windows/IntervalGridPage.h"
#include "settings/windows/frmKmset.h"
#include "shell/LoginSession.h"
#include "shell/windows/Forms.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/LoginFixture.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>

namespace arap::test {
namespace {

// Walks the three interval grids of the settings window through edits, deletions and refusals,
// comparing the rows in the grid with the rows in the database. The fixture stores the bad-debt
// method, logs a fresh user in, opens the window and selects a page; helpers then type into cells
// and flatten grids and tables into strings joined by a bar. Prompts are collected in the shared
// sink, which has to be cleared before a step whose messages matter, and questions need their
// answers planned beforehand. Pictures are written only when a directory is given in the
// environment.
void picture(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w.resize(900, 620);
    w.show();
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name), "PNG"));
}

class IntervalPagesTest : public LoginFixture {
protected:
    bool demoCompany() const override { return true; }

    // The scripted modal runner goes into the session state only after the base fixture has set
    // itself up.
    void SetUp() override
    {
        LoginFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
    }
    // The settings window goes first, then the main window, and the session state last. The mark
    // of a refused edit is reset before the deletion, since a test may stop with one pending. The
    // plan check fails a test whose expected question was never asked.
    void TearDown() override
    {
        if (frmKmset* w = window()) {
            w->pendingEditValid = true;
            delete w;
        }
        delete m_main.data();
        sink().verifyPlanUsed();
        LoginFixture::TearDown();
    }
    // Looks the window up by name at each call, so it gives null once the window is deleted.
    frmKmset* window() { return qobject_cast<frmKmset*>(FindForm(QStringLiteral("frmKmset"))); }

    // The settings window of a user with every settings right, on the page.
    frmKmset& open(const QString& side, const QString& key, int badStyle = 1)
    {
        // The method is in the table before the user logs in and the window opens. Method 3 gives
        // the bad-debt page its rate lines, method 1 a single rate box.
        db().exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = 'BadAccStyle'"),
                  {QString::number(badStyle), side});
        // Each call logs in under a new name, u1, then u2, because a test may open the window once
        // per side.
        loginAs(QStringLiteral("u%1").arg(++m_users), QStringLiteral("刘洋"), {side + QStringLiteral("10101")}, side);
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterSettingsWindow(*g.gWindows);
        // The main window is made once per test and serves the later logins too.
        if (!m_main) {
            m_main = new frmMain;
            g.gMainForm = m_main.data();
        }
        OpenWindow({QStringLiteral("frmKmset")});
        frmKmset* w = window();
        // A fatal assertion cannot be used here, because it needs a function that returns void.
        EXPECT_TRUE(w);
        w->NodeClick(key);
        // On a mismatch the output lists the prompts shown, which usually tell why the page did
        // not open.
        EXPECT_EQ(w->activePage(), key) << sink().prompts().join('|').toStdString();
        return *w;
    }
    SuperGrid& grid(frmKmset& w, const QString& key) { return w.page(key)->grid->grid(); }

    // Types into the cell and presses Enter; what was shown.
    QStringList type(SuperGrid& grid, int row, int col, const QString& text)
    {
        // Cleared before the cell is selected, so messages caused by leaving the previous cell are
        // part of the result.
        sink().clear();
        grid.setCurrentCell(row, col);
        // A cell that does not open for editing also gives an empty list, so the tests compare the
        // rows as well.
        if (grid.StartEdit()) {
            grid.setEditText(text);
            grid.keyAction(Qt::Key_Return);
        }
        return sink().prompts();
    }
    // Starts at row 1 because row 0 holds the headings. A blank cell stays as an empty piece, so
    // an open interval reads "02|31以上|".
    static QStringList lines(const SuperGrid& grid)
    {
        QStringList out;
        for (int r = 1; r < grid.Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid.Cols(); ++c) cells << grid.TextMatrix(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Gives one string per record in the order of the query, so callers sort by the line number to
    // compare positions.
    QStringList table(const QString& sql, const SqlParams& params = {})
    {
        QStringList out;
        for (RecordSet rs = db().query(sql, params); !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) cells << rs.field(c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The open last interval is stored with 0 days while the grid leaves its cell blank:
    // "02|31以上|0" here against "02|31以上|" from lines().
    QStringList aging(const QString& side)
    {
        return table(QStringLiteral("SELECT cNum, cDays, iCount FROM Ap_BillAge WHERE cFlag = ? ORDER BY cNum"), {side});
    }
    // Finds the action by its object name, so the key must be one that the tool bar has.
    bool actionEnabled(frmKmset& w, const char* key) { return w.Toolbar1->findChild<QAction*>(QLatin1String(key))->isEnabled(); }

    std::shared_ptr<ScriptedModal> m_modals;
    // A guarded pointer: it turns null when the main window is deleted, and open() relies on that
    // to decide whether to build one.
    QPointer<frmMain> m_main;

private:
    int m_users = 0;
};

TEST_F(IntervalPagesTest, AgingIntervalsAreTypedAddedAndDeletedOnBothSides)
{
    // The same steps run on both sides within one database, so the last check can show that the
    // payables pass left the receivables rows alone.
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        frmKmset& w = open(side, QStringLiteral("SetZl"));
        SuperGrid& g4 = grid(w, QStringLiteral("SetZl"));
        EXPECT_EQ(lines(g4), QStringList{QStringLiteral("01|0以上|0")});
        EXPECT_EQ(g4.TextMatrix(0, 2), QStringLiteral("总天数"));
        // The cursor starts on the days column, the one that takes input.
        EXPECT_EQ(g4.Row(), 1);
        EXPECT_EQ(g4.Col(), 2);
        EXPECT_TRUE(actionEnabled(w, "add"));
        // The number and the text are not typed.
        g4.setCurrentCell(1, 1);
        EXPECT_FALSE(g4.StartEdit());

        EXPECT_EQ(type(g4, 1, 2, QStringLiteral("0")), QStringList{QStringLiteral("总天数应大于0")});
        EXPECT_FALSE(w.pendingEditValid);
        // The refusal left the editor open, so the text is corrected in place without starting a
        // new edit.
        g4.setEditText(QStringLiteral("30"));
        g4.keyAction(Qt::Key_Return);
        EXPECT_TRUE(w.pendingEditValid);
        // Closing the first interval at 30 adds an open one that starts at 30 + 1 = 31.
        EXPECT_EQ(lines(g4), (QStringList{"01|1-30|30", "02|31以上|"}));
        EXPECT_EQ(g4.Row(), 2);
        EXPECT_EQ(g4.Col(), 2);
        // The rows are stored as soon as the edit is taken; there is no confirm step on this page.
        EXPECT_EQ(aging(side), (QStringList{"01|1-30|30", "02|31以上|0"}));
        EXPECT_TRUE(type(g4, 2, 2, QStringLiteral("60")).isEmpty());
        EXPECT_TRUE(type(g4, 3, 2, QStringLiteral("90")).isEmpty());
        EXPECT_EQ(aging(side).size(), 4);

        // A refused end keeps the user on the cell, the page and the window.
        EXPECT_EQ(type(g4, 2, 2, QStringLiteral("20")), QStringList{QStringLiteral("总天数应大于30")});
        EXPECT_TRUE(g4.editing());
        // Choosing another page and closing the window both end the open edit first, and both stop
        // when it is refused.
        EXPECT_FALSE(w.ClickNode(QStringLiteral("SetAlarm")));
        EXPECT_FALSE(w.close());
        EXPECT_EQ(w.activePage(), QStringLiteral("SetZl"));
        g4.setEditText(QStringLiteral("60"));
        g4.keyAction(Qt::Key_Return);
        ASSERT_TRUE(w.pendingEditValid);

        // Deleting line 2 of four joins its days to the next interval.
        g4.setCurrentCell(2, 2);
        sink().clear();
        // The answer is planned before the click because the question is asked during it. With 6
        // the deletion goes ahead.
        sink().expect(QStringLiteral("确实要删除序号02的区间吗？"), 6);
        w.Toolbar1_ButtonClick(QStringLiteral("delete"));
        // The ends were 30, 60 and 90. Without 60 the next interval starts at 31, so 61-90 becomes
        // 31-90 and the later lines move up one number. The open text is written with a space
        // after a deletion.
        EXPECT_EQ(lines(g4), (QStringList{"01|1-30|30", "02|31-90|90", "03|91 以上|"}));
        EXPECT_EQ(aging(side), (QStringList{"01|1-30|30", "02|31-90|90", "03|91 以上|0"}));
        sink().clear();
        g4.setCurrentCell(3, 2);
        w.Toolbar1_ButtonClick(QStringLiteral("delete"));
        // The open last line covers everything past the last end and cannot be removed.
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("此行不能删除")});

        // Added in the middle and left empty: offered for removal, the
        // stored rows as before.
        g4.setCurrentCell(2, 2);
        w.Toolbar1_ButtonClick(QStringLiteral("add"));
        EXPECT_TRUE(g4.editing());
        // Add stays off while the new line is unfinished, so a second blank line cannot be
        // started.
        EXPECT_FALSE(actionEnabled(w, "add"));
        // Leaving line 2 derived the open text again, without the blank.
        EXPECT_EQ(lines(g4), (QStringList{"01|1-30|30", "02||", "03|31-90|90", "04|91以上|"}));
        // Planned ahead, because moving the cursor off the blank line is what raises the question.
        sink().expect(QStringLiteral("删除序号为02的区间吗"), 6);
        g4.setCurrentCell(4, 2);
        EXPECT_EQ(lines(g4), (QStringList{"01|1-30|30", "02|31-90|90", "03|91以上|"}));
        // The blank line never reached the table: the same three intervals are stored, only the
        // open text has lost its space.
        EXPECT_EQ(aging(side), (QStringList{"01|1-30|30", "02|31-90|90", "03|91以上|0"}));
        EXPECT_TRUE(actionEnabled(w, "add"));
        // One picture is enough, and a second pass would overwrite it under the same name.
        if (side == QLatin1String("AR")) picture(w, QStringLiteral("settings-aging-intervals.png"));
        // The window is found by name, so this one has to go before the next side opens its own.
        delete &w;
    }
    // Each side keeps its own list.
    EXPECT_EQ(aging(QStringLiteral("AR")).size(), 3);
}

TEST_F(IntervalPagesTest, TheCommandOpensOnTheAgingPageWithAddAndDelete)
{
    // The open interval is seeded with 0 days, as the page itself stores it; the grid must show
    // that cell blank.
    db().exec(QStringLiteral("INSERT INTO Ap_BillAge (cFlag, cNum, iCount, cDays) VALUES ('AR', '01', 30, '1-30'), "
                             "('AR', '02', 0, '31以上')"));
    // This user holds only the aging right of the receivables side, so the command has to pick the
    // aging page by itself.
    loginAs(QStringLiteral("aging"), QStringLiteral("张林"), {QStringLiteral("AR0403")});
    g.gWindows = std::make_shared<WindowRegistry>();
    RegisterSettingsWindow(*g.gWindows);
    m_main = new frmMain;
    g.gMainForm = m_main.data();
    // Goes through the main window's menu command instead of open(), which would select the page
    // explicitly.
    m_main->m_oMenu_OnCommand(QStringLiteral("AR10101"), QString(), QString(), QString());
    frmKmset* w = window();
    ASSERT_TRUE(w);
    QApplication::processEvents();
    EXPECT_EQ(w->activePage(), QStringLiteral("SetZl"));
    EXPECT_EQ(lines(grid(*w, QStringLiteral("SetZl"))), (QStringList{"01|1-30|30", "02|31以上|"}));
    EXPECT_TRUE(actionEnabled(*w, "add"));
    EXPECT_TRUE(actionEnabled(*w, "delete"));
    // The main window's own menu item follows the page together with the tool bar.
    EXPECT_TRUE(m_main->action(QStringLiteral("mnuKmAdd"))->isEnabled());
}

TEST_F(IntervalPagesTest, AlarmLevelsNeedANameAndAreFoundByTheCreditLookupAtOnce)
{
    frmKmset& w = open(QStringLiteral("AR"), QStringLiteral("SetAlarm"));
    SuperGrid& g5 = grid(w, QStringLiteral("SetAlarm"));
    // The columns are number, range, rate and level name; the name of the untouched first level is
    // a single space, not an empty text.
    EXPECT_EQ(lines(g5), QStringList{QStringLiteral("01|0 以上|0| ")});
    EXPECT_TRUE(type(g5, 1, 2, QStringLiteral("10")).isEmpty());
    // Enter went on to the name.
    EXPECT_EQ(g5.Col(), 3);
    EXPECT_TRUE(type(g5, 1, 3, QStringLiteral("正常")).isEmpty());
    // Levels share their boundary: after 0-10% the next starts at 10%, not 11% as whole days
    // would.
    EXPECT_EQ(lines(g5), (QStringList{"01|0-10%|10|正常", "02|10%以上||"}));

    // The last level needs its name before the page is left.
    sink().clear();
    EXPECT_FALSE(w.ClickNode(QStringLiteral("SetZl")));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("最后一级的级别名不能为空")});
    EXPECT_TRUE(g5.editing());
    // The refusal moves the cursor to the nameless level and opens its editor, so the name can be
    // typed straight away.
    EXPECT_EQ(g5.Row(), 2);
    g5.setEditText(QStringLiteral("关注"));
    g5.keyAction(Qt::Key_Return);
    EXPECT_TRUE(type(g5, 2, 2, QStringLiteral("30")).isEmpty());
    EXPECT_TRUE(type(g5, 3, 3, QStringLiteral("危险")).isEmpty());
    EXPECT_EQ(lines(g5), (QStringList{"01|0-10%|10|正常", "02|10%-30%|30|关注", "03|30%以上||危险"}));
    const Session s = SessionOf(g);
    // The lookup takes a fraction and gives the range text, not the level name: 0.2 is 20% and
    // falls between 10 and 30, 0.45 lies past the last end.
    EXPECT_EQ(GetAlarmRate(s, 0.2), QStringLiteral("10%-30%"));
    EXPECT_EQ(GetAlarmRate(s, 0.45), QStringLiteral("30%以上"));

    // Level 1 already has this name.
    EXPECT_EQ(type(g5, 3, 3, QStringLiteral("正常")), QStringList{QStringLiteral("级别名称重复")});
    g5.CancelEdit();
    EXPECT_EQ(type(g5, 2, 2, QStringLiteral("5")), QStringList{QStringLiteral("总比率应大于10")});
    g5.CancelEdit();
    // Marks the edit state valid by hand, so the steps after this start without a refusal pending.
    w.pendingEditValid = true;
    picture(w, QStringLiteral("settings-alarm-levels.png"));

    // A write that fails is told and the page shows what is stored.
    g5.setCurrentCell(3, 3);
    sink().clear();
    // With the column renamed, the statement that stores the levels fails in the database.
    db().exec(QStringLiteral("ALTER TABLE Ap_AlarmSet RENAME COLUMN iRate TO iGone"));
    ASSERT_TRUE(g5.StartEdit());
    g5.setEditText(QStringLiteral("严重"));
    g5.keyAction(Qt::Key_Return);
    // The prompts are kept before the column gets its name back, so that the restoring statement
    // cannot affect them.
    const QStringList shown = sink().prompts();
    db().exec(QStringLiteral("ALTER TABLE Ap_AlarmSet RENAME COLUMN iGone TO iRate"));
    // Fatal, because the checks after it read the first prompt.
    ASSERT_EQ(sink().shown().size(), 1u) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.at(0).startsWith(QStringLiteral("保存设置出现异常，原因为["))) << shown.at(0).toStdString();
    EXPECT_EQ(sink().shown().front().flags, 16);
    // The third level shows its stored name again, not the text just typed.
    EXPECT_EQ(lines(g5), (QStringList{"01|0-10%|10|正常", "02|10%-30%|30|关注", "03|30%以上||危险"}));
    EXPECT_EQ(GetAlarmRate(s, 0.45), QStringLiteral("30%以上"));
    EXPECT_EQ(table(QStringLiteral("SELECT cClassName FROM Ap_AlarmSet WHERE cFlag = 'AR' ORDER BY cNum")),
              (QStringList{"正常", "关注", "危险"}));
}

TEST_F(IntervalPagesTest, TheProvisionByAgeIsTypedConfirmedAndThenLocked)
{
    frmKmset& w = open(QStringLiteral("AR"), QStringLiteral("SetBad"), 3);
    auto* page = qobject_cast<BadDebtPage*>(w.Frame2);
    ASSERT_TRUE(page);
    EXPECT_EQ(w.Pages->currentWidget(), page);
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(page->Edit2[0]->isHidden());
    EXPECT_FALSE(page->SuperGrid6->isHidden());
    EXPECT_TRUE(actionEnabled(w, "add"));
    SuperGrid& g6 = grid(w, QStringLiteral("SetBad"));
    EXPECT_EQ(lines(g6), QStringList{QStringLiteral("01|0 以上|0|0")});

    page->Edit2[1]->setText(QStringLiteral("1000"));
    page->Edit2[2]->setText(QStringLiteral("1231"));
    page->Edit2[3]->setText(QStringLiteral("6701"));
    sink().clear();
    // With only the untouched first line, which has no days, there are no intervals to provide
    // for, and the confirm is refused.
    EXPECT_FALSE(page->Confirm());
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("请您先进行账龄区间设置")});

    // This list starts at 0, so the first interval reads 0-30 where the aging page has 1-30; the
    // next starts at 31 on both.
    EXPECT_TRUE(type(g6, 1, 2, QStringLiteral("30")).isEmpty());
    EXPECT_TRUE(type(g6, 1, 3, QStringLiteral("5")).isEmpty());
    EXPECT_TRUE(type(g6, 2, 2, QStringLiteral("90")).isEmpty());
    // 101 is refused, and the 100 typed into the same open editor is taken.
    EXPECT_EQ(type(g6, 2, 3, QStringLiteral("101")), QStringList{QStringLiteral("计提比率应小于100")});
    g6.setEditText(QStringLiteral("100"));
    g6.keyAction(Qt::Key_Return);
    // The open last line needs a rate as well, though it has no end.
    EXPECT_TRUE(type(g6, 3, 3, QStringLiteral("100")).isEmpty());
    EXPECT_EQ(lines(g6), (QStringList{"01|0-30|30|5", "02|31-90|90|100", "03|91以上||100"}));
    EXPECT_EQ(table(QStringLiteral("SELECT cNum, cDays, iCount, iRate FROM Ar_BadAge ORDER BY cNum")),
              (QStringList{"01|0-30|30|5", "02|31-90|90|100", "03|91以上|0|100"}));

    sink().clear();
    EXPECT_TRUE(page->Confirm());
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("储存完毕")});
    // The stored row begins with the method, 3, followed by the accounts of boxes 2 and 3.
    EXPECT_EQ(table(QStringLiteral("SELECT iJtStyle, cHzCode, cDyCode, cProcStyle FROM Ar_BadPara")),
              QStringList{QStringLiteral("3|1231|6701|9F")});
    picture(w, QStringLiteral("settings-bad-debt-by-age.png"));

    // The provision made: read again, the page is read only.
    db().exec(QStringLiteral("UPDATE Ar_BadPara SET dJtDate = '2025-06-30'"));
    // The page is left and entered again because the provision date is looked at when the page is
    // read.
    ASSERT_TRUE(w.ClickNode(QStringLiteral("SetZl")));
    sink().clear();
    // The notice does not stop the page from opening; the click still succeeds.
    ASSERT_TRUE(w.ClickNode(QStringLiteral("SetBad")));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("本年度已计提过坏账,您将不能修改参数")});
    EXPECT_FALSE(page->Edit2[1]->isEnabled());
    EXPECT_FALSE(page->Command3->isEnabled());
    g6.setCurrentCell(1, 3);
    EXPECT_FALSE(g6.StartEdit());
    // Neither button asks anything or changes a row, as the two counts of three below confirm.
    w.Toolbar1_ButtonClick(QStringLiteral("add"));
    w.Toolbar1_ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(lines(g6).size(), 3);
    EXPECT_EQ(table(QStringLiteral("SELECT cNum FROM Ar_BadAge")).size(), 3);
}

TEST_F(IntervalPagesTest, TheProvisionRateIsConfirmedWithItsAccounts)
{
    frmKmset& w = open(QStringLiteral("AR"), QStringLiteral("SetBad"), 1);
    auto* page = qobject_cast<BadDebtPage*>(w.Frame2);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->Edit2[0]->isHidden());
    EXPECT_TRUE(page->SuperGrid6->isHidden());
    // Methods 1 and 2 have no rate lines: add and delete are off.
    EXPECT_FALSE(actionEnabled(w, "add"));
    EXPECT_FALSE(actionEnabled(w, "delete"));
    EXPECT_TRUE(page->Edit2[1]->text().isEmpty());

    // Leaving a box: a non-leaf account is refused and emptied; one the
    // receivables side controls passes, and the confirm refuses it.
    sink().clear();
    page->Edit2[2]->setText(QStringLiteral("1122"));
    EXPECT_FALSE(page->LeaveBox(2));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("本科目应为末级科目")});
    EXPECT_TRUE(page->Edit2[2]->text().isEmpty());
    page->Edit2[2]->setText(QStringLiteral("112201"));
    // Leaving the box checks less than the confirm does, so this account gets through here and is
    // caught there.
    EXPECT_TRUE(page->LeaveBox(2));
    page->Edit2[0]->setText(QStringLiteral("0.5"));
    page->Edit2[1]->setText(QStringLiteral("1000"));
    sink().clear();
    EXPECT_FALSE(page->Confirm());
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("科目不应是应收受控科目")});
    // The confirm empties the box at fault; the rate and the balance typed before it stay.
    EXPECT_TRUE(page->Edit2[2]->text().isEmpty());
    page->Edit2[2]->setText(QStringLiteral("1231"));
    EXPECT_TRUE(page->Confirm());
    picture(w, QStringLiteral("settings-bad-debt-rate.png"));

    // Read again: the rate below 1 with three decimals, the balance with two.
    ASSERT_TRUE(w.ClickNode(QStringLiteral("SetAlarm")));
    ASSERT_TRUE(w.ClickNode(QStringLiteral("SetBad")));
    EXPECT_EQ(page->Edit2[0]->text(), QStringLiteral("0.500"));
    EXPECT_EQ(page->Edit2[1]->text(), QStringLiteral("1000.00"));
    EXPECT_EQ(page->Edit2[2]->text(), QStringLiteral("1231"));
    // A bad debt occurred: locked.
    db().exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cDwCode, cProcStyle) "
                             "VALUES ('AR', 'R0', '1', 'C1', '9H')"));
    // A detour over another page, so that the bad-debt page is read again with the new detail row.
    ASSERT_TRUE(w.ClickNode(QStringLiteral("SetAlarm")));
    sink().clear();
    ASSERT_TRUE(w.ClickNode(QStringLiteral("SetBad")));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("本年度已发生过坏账,您将不能修改参数")});
    EXPECT_FALSE(page->Edit2[0]->isEnabled());
    // The confirm refuses by itself, even when it is called without its button.
    EXPECT_FALSE(page->Confirm());
}

}  // namespace
}  // namespace arap::test
