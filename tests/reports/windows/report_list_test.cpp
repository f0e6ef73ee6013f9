// The report list window and the drill-down chooser as a user works them:
// the nodes and the buttons, deleting (never a standard report; a user
// report whole), opening by name on the current side, the open check, a
// copy, the format editor, the group maintenance and the claims refused.
#include "platform/db/Db.h"
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/reportmgr/windows/ZbglFormatEditor.h"
#include "platform/reportmgr/windows/ZbglMaintDialog.h"
#include "platform/reportmgr/windows/Zorvzbgl.h"
#include "reports/windows/FrmMsg.h"
#include "reports/windows/StdDrillWindows.h"
#include "reports/windows/frmTableManager.h"
#include "shell/CurrentSession.h"
#include "support/LoginFixture.h"
#include "support/ModalScript.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace arap::test {
namespace {

// Does nothing unless ARAP_SCREENSHOT_DIR is set, so an ordinary run neither shows the window nor
// writes a file. The directory is created on demand and a failed save fails the test.
void picture(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w.resize(900, 620);
    w.show();
    // Lets the pending resize, show and paint events run first, so the grab sees the window laid
    // out at its new size.
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name), "PNG"));
}

class ReportListTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        // The desk gets a function, not a session, so the current session is looked up whenever
        // the desk asks for it.
        desk = std::make_shared<RptDesk>([] { return CurrentSession(); });
        // The check ignores its argument and reads the flag at the time of the call, so a test can
        // withdraw the right halfway through. It captures the fixture, so the desk must not be
        // used after the fixture is gone.
        desk->manager().setRightCheck([this](const QString&) { return rightsGiven; });
        g.gRptMgr = desk;
        window = std::make_unique<frmTableManager>();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the window goes while the desk is still there,
        // and the base fixture goes last. The global is cleared as well, so the next test does not
        // find this one's desk in it.
        window.reset();
        g.gRptMgr.reset();
        desk.reset();
        LoginFixture::TearDown();
    }

    Zorvzbgl& list() { return *window->Zorvzbgl1; }
    // The key must name an existing button, as the result is dereferenced unchecked.
    bool enabled(const char* key) { return window->button(QLatin1String(key))->isEnabled(); }
    // Adds up a report's rows over the three definition tables, so 0 means that nothing of it is
    // left in any of them. The table name is put into the text because a placeholder can only
    // stand for a value; the id is bound.
    int rowsOf(int id)
    {
        int n = 0;
        for (const char* t : {"RPT_GlbDEF", "RPT_FldDEF", "RPT_FltDEF"})
            n += db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(QLatin1String(t)), {id}).toInt();
        return n;
    }
    // Looks on the receivables side only, since the same name could exist on another side.
    int idOf(const QString& name)
    {
        return db().scalar(QStringLiteral("SELECT ID FROM RPT_GlbDEF WHERE cSysID = 'AR' AND cName = ?"), {name}).toInt();
    }
    // A user report copied from the balance table into its group.
    int myReport()
    {
        // The group has to be the current node before the copy is made. Afterwards the copy is the
        // current node, and some tests press the buttons straight away without selecting it.
        EXPECT_TRUE(list().SelectNode(QStringLiteral("业务报表")));
        EXPECT_TRUE(list().NewReportAs(QStringLiteral("我的余额表"), QStringLiteral("应收余额表")));
        return idOf(QStringLiteral("我的余额表"));
    }
    // The filter dialog confirmed as it comes.
    static void confirmFilter(ModalScript& modal)
    {
        // Call this before the action that opens the dialog, because the step has to be waiting
        // when the dialog comes up.
        modal.expect(QStringLiteral("ListFilter"), [](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            return d.result();
        });
    }

    std::shared_ptr<RptDesk> desk;
    std::unique_ptr<frmTableManager> window;
    // Read by the desk's right check at each call; true until a test changes it.
    bool rightsGiven = true;
};

TEST_F(ReportListTest, NodesDriveTheButtonsAndAStandardReportIsNeverDeleted)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("报表管理"));
    EXPECT_EQ(window->property("HelpContextID").toLongLong(), 99350022);
    EXPECT_FALSE(enabled("New"));
    EXPECT_FALSE(enabled("Delete"));
    QStringList tips;
    for (const char* k : {"New", "Delete", "Open", "Quit"}) tips << window->button(QLatin1String(k))->toolTip();
    EXPECT_EQ(tips, (QStringList{"新建", "删除", "打开", "退出"}));
    EXPECT_EQ(window->button(QStringLiteral("Format"))->property("resourceId").toInt(), 1132);

    ASSERT_TRUE(list().SelectNode(QStringLiteral("业务报表")));
    EXPECT_EQ(list().NodeKind(), Zorvzbgl::kGroupNode);
    EXPECT_GT(list().GroupNo(), 0);
    EXPECT_TRUE(enabled("New"));
    EXPECT_FALSE(enabled("Delete"));
    EXPECT_FALSE(enabled("Open"));

    ASSERT_TRUE(list().SelectNode(QStringLiteral("应收余额表")));
    EXPECT_TRUE(enabled("Delete") && enabled("Open"));
    const int id = idOf(QStringLiteral("应收余额表"));
    const int before = rowsOf(id);
    window->Toolbar1_ButtonClick(QStringLiteral("Delete"));
    // An assertion that stops the test, because front() on an empty list would be undefined.
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("报表“应收余额表”为系统固定报表，不能删除！"));
    EXPECT_EQ(sink().shown().front().flags, 64);
    EXPECT_EQ(sink().shown().front().caption, QStringLiteral("删除报表"));
    EXPECT_EQ(rowsOf(id), before);
    // Nor through the definitions themselves.
    EXPECT_THROW(rptdefs::Remove(db(), id), std::exception);
    EXPECT_EQ(rowsOf(id), before);
    picture(*window, QStringLiteral("report_list.png"));
}

TEST_F(ReportListTest, NewCopiesAReportAndDeleteRemovesItWhole)
{
    const int id = myReport();
    ASSERT_GT(id, 0);
    EXPECT_EQ(list().ReportName(), QStringLiteral("我的余额表"));
    const std::optional<RptDefinition> copy = rptdefs::Find(db(), QStringLiteral("AR"), QStringLiteral("我的余额表"));
    const std::optional<RptDefinition> from = rptdefs::Find(db(), QStringLiteral("AR"), QStringLiteral("应收余额表"));
    ASSERT_TRUE(copy && from);
    EXPECT_NE(copy->id, from->id);
    // The copy of a standard report is not itself standard, which is why the deletion below can go
    // through.
    EXPECT_FALSE(copy->system);
    EXPECT_EQ(copy->group, QStringLiteral("业务报表"));
    EXPECT_EQ(copy->fields.size(), from->fields.size());
    EXPECT_EQ(copy->filters.size(), from->filters.size());
    // A name the side has already is refused.
    EXPECT_FALSE(list().NewReportAs(QStringLiteral("应收明细账"), QStringLiteral("应收余额表")));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("报表[应收明细账]已存在。")));

    ASSERT_TRUE(list().SelectNode(QStringLiteral("我的余额表")));
    // The answer is queued before the click and matched on a part of the prompt. Answering No must
    // leave the rows in place.
    sink().expect(QStringLiteral("删除后将无法恢复"), mb::IdNo);
    window->Toolbar1_ButtonClick(QStringLiteral("Delete"));
    EXPECT_GT(rowsOf(id), 0);
    // Drops the first question, so that front() below is the second one. The node is still current
    // after the No, so it need not be selected again.
    sink().clear();
    sink().expect(QStringLiteral("报表“我的余额表”删除后将无法恢复！是否继续"), mb::IdYes);
    window->Toolbar1_ButtonClick(QStringLiteral("Delete"));
    EXPECT_EQ(sink().shown().front().flags, 20);
    EXPECT_EQ(rowsOf(id), 0);
    EXPECT_FALSE(list().SelectNode(QStringLiteral("我的余额表")));
    sink().verifyPlanUsed();
}

TEST_F(ReportListTest, FailedDeletionLeavesEveryDefinition)
{
    const int id = myReport();
    const int before = rowsOf(id);
    // The callback counts its calls: the first makes it 1 and returns, the second makes it 2 and
    // throws. The removal thus breaks off partway, and an unchanged row total shows that no part
    // of it remained.
    int statements = 0;
    EXPECT_THROW(rptdefs::Remove(db(), id,
                                 [&](const QString&) {
                                     if (++statements == 2) throw std::runtime_error("injected");
                                 }),
                 std::exception);
    EXPECT_EQ(rowsOf(id), before);
}

TEST_F(ReportListTest, OpenGoesByNameToTheCurrentSidesReport)
{
    ModalScript modal;
    ASSERT_TRUE(list().SelectNode(QStringLiteral("应收明细账")));
    // A zero or non-numeric id opens nothing.
    for (const char* id : {"0", "abc", " "}) {
        // Overwrites the id kept on the tree item only; the definition in the database is
        // untouched.
        list().tree()->currentItem()->setData(0, Qt::UserRole + 1, QString::fromLatin1(id));
        window->Toolbar1_ButtonClick(QStringLiteral("Open"));
        window->Toolbar1_ButtonClick(QStringLiteral("Format"));
    }
    EXPECT_TRUE(desk->manager().openReports().isEmpty());

    // The payables' name on the receivables side opens the receivables' ledger.
    list().Refresh();
    ASSERT_TRUE(list().SelectNode(QStringLiteral("应收明细账")));
    // Only the shown text changes and the id under it stays valid, so this open gets past the
    // check that stopped the three above.
    list().tree()->currentItem()->setText(0, QStringLiteral("应付明细账"));
    confirmFilter(modal);
    window->Toolbar1_ButtonClick(QStringLiteral("Open"));
    EXPECT_EQ(desk->manager().openReports(), QStringList{QStringLiteral("应收明细账")});
    modal.verifyPlanUsed();

    // A user report the open check refuses: nothing, and no message.
    myReport();
    // Withdrawn only after the copy is made, so that the refusal concerns opening and not
    // creating. The copy is the current node here.
    rightsGiven = false;
    sink().clear();
    window->Toolbar1_ButtonClick(QStringLiteral("Open"));
    window->Toolbar1_ButtonClick(QStringLiteral("Format"));
    EXPECT_TRUE(sink().shown().empty());
    EXPECT_EQ(desk->manager().openReports(), QStringList{QStringLiteral("应收明细账")});
    desk->manager().newLogin();
}

TEST_F(ReportListTest, TheFormatEditorsSaveShowsInTheNextOpen)
{
    myReport();
    ZbglFormatEditor editor;
    ASSERT_TRUE(editor.Load(CurrentSession(), QStringLiteral("我的余额表"), QStringLiteral("AR"), QString()));
    QTableWidget* grid = editor.grid();
    // Rows 0 to 2 are edited or read below, so a shorter grid must stop the test here.
    ASSERT_GT(grid->rowCount(), 3);
    const QString first = grid->item(0, 0)->text();
    const QString second = grid->item(1, 0)->text();
    // Columns 1 to 4 hold caption, width, visibility and grouping. The checks at the end expect
    // them back as 名称, 1800, not visible and a TpyGroup of 2.
    grid->item(1, 1)->setText(QStringLiteral("名称"));
    grid->item(1, 2)->setText(QStringLiteral("1800"));
    grid->item(1, 3)->setCheckState(Qt::Unchecked);
    grid->item(1, 4)->setCheckState(Qt::Checked);
    // Moves row 1 up to row 0 with its edits, so the second field is saved first and the former
    // first field follows it.
    editor.Move(1, -1);
    // Row 2 took no part in the move. A width that is not a number makes Save refuse, while -1 is
    // accepted.
    grid->item(2, 2)->setText(QStringLiteral("宽"));
    EXPECT_FALSE(editor.Save());
    grid->item(2, 2)->setText(QStringLiteral("-1"));
    ASSERT_TRUE(editor.Save());

    // Read back from the database, not from the editor, so it shows what the next open would get.
    const RptFormat f = rptdefs::Find(db(), QStringLiteral("AR"), QStringLiteral("我的余额表"))->format();
    EXPECT_EQ(f.cols.at(0).Name, second);
    EXPECT_EQ(f.cols.at(1).Name, first);
    EXPECT_EQ(f.cols.at(0).caption, QStringLiteral("名称"));
    EXPECT_EQ(f.cols.at(0).width, 1800);
    EXPECT_FALSE(f.cols.at(0).visible);
    EXPECT_EQ(f.cols.at(0).TpyGroup, 2);
    // The standard report it was copied from keeps its own.
    EXPECT_EQ(rptdefs::Find(db(), QStringLiteral("AR"), QStringLiteral("应收余额表"))->format().cols.at(0).Name, first);
}

TEST_F(ReportListTest, GroupsAreMaintainedAndTheClaimsRefusedAreShown)
{
    ZbglMaintDialog maint;
    maint.Load(CurrentSession(), QStringLiteral("AR"), QStringLiteral("业务报表"));
    EXPECT_EQ(maint.list()->currentItem()->text(), QStringLiteral("业务报表"));
    EXPECT_TRUE(maint.AddGroup(QStringLiteral("我的报表")));
    // The same name a second time is refused.
    EXPECT_FALSE(maint.AddGroup(QStringLiteral("我的报表")));
    EXPECT_TRUE(maint.RenameGroup(QStringLiteral("我的报表"), QStringLiteral("月报")));
    // A group that holds reports stays.
    EXPECT_FALSE(maint.RemoveGroup(QStringLiteral("业务报表")));
    EXPECT_TRUE(maint.RemoveGroup(QStringLiteral("月报")));
    QStringList names;
    for (int i = 0; i < maint.list()->count(); ++i) names << maint.list()->item(i)->text();
    // Adding, renaming and removing leaves the list as it began, with no trace of either name.
    EXPECT_EQ(names, QStringList{QStringLiteral("业务报表")});
    // Renaming a group carries its reports along.
    EXPECT_TRUE(maint.RenameGroup(QStringLiteral("业务报表"), QStringLiteral("标准报表")));
    EXPECT_EQ(rptdefs::Find(db(), QStringLiteral("AR"), QStringLiteral("应收总账表"))->group, QStringLiteral("标准报表"));

    // "demo" holds no right to "AS11RP": refused and told, no dialog.
    list().Refresh();
    ASSERT_TRUE(list().SelectNode(QStringLiteral("标准报表")));
    sink().clear();
    // No step is queued, as no dialog is expected. The messages were cleared just before, so any
    // found afterwards come from this request and not from the refusals above.
    ModalScript modal;
    window->Zorvzbgl1_MaintRequest();
    EXPECT_FALSE(sink().shown().empty());

    // The contract claim of the drill-down, refused the same way.
    sink().clear();
    EXPECT_FALSE(DeskDrillViewers().claim(QStringLiteral("AR060108")));
    EXPECT_FALSE(sink().shown().empty());
}

TEST_F(ReportListTest, TheChooserOffersFourLinesAndClosingChoosesNothing)
{
    ModalScript modal;
    QStringList offered;
    // The steps are used in the order queued: the first choose() is read and rejected, the second
    // picks a line.
    modal.expect(QStringLiteral("FrmMsg"), [&](QDialog& d) {
        auto& m = static_cast<FrmMsg&>(d);
        EXPECT_EQ(m.windowTitle(), QStringLiteral("联查对话框"));
        for (int i = 0; i < m.List1->count(); ++i) offered << m.List1->item(i)->text();
        return int(QDialog::Rejected);
    });
    modal.expect(QStringLiteral("FrmMsg"), [](QDialog& d) {
        auto& m = static_cast<FrmMsg&>(d);
        // Emits the signal by hand in place of a mouse click. One click is enough to close the
        // dialog, and index 2, counted from 0, is the third line, 联查凭证.
        emit m.List1->itemClicked(m.List1->item(2));
        EXPECT_FALSE(m.isVisible());
        return m.result();
    });
    const QStringList lines{"联查余额表", "联查单据", "联查凭证", "联查合同"};
    DeskDrillViewers viewers;
    // Closing the dialog gives an empty string, which the caller can tell from each of the lines
    // offered.
    EXPECT_EQ(viewers.choose(lines), QString());
    EXPECT_EQ(offered, lines);
    EXPECT_EQ(viewers.choose(lines), QStringLiteral("联查凭证"));
    modal.verifyPlanUsed();
}

}  // namespace
}  // namespace arap::test
