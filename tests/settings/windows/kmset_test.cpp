// The settings window as an ordinary user meets it: opened by the initial
// settings command on the first page the user may claim, switching pages
// with their claims and loaded marks, leaving grid pages, and the basic
// accounts checked and stored box by box on both sides.
#include "platform/db/Db.h"
#include "platform/host/FormProxy.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "settings/windows/BasicAccountsPage.h"
#include "settings/windows/frmKmset.h"
#include "shell/windows/Forms.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/LoginFixture.h"
#include "support/ModalScript.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedRefer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QSplitter>
#include <QTest>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

namespace arap::test {
namespace {

// Opens the settings window through the menu command or a direct window request, then moves
// between its pages while checking claims, loads, titles and buttons. The fixture sets the side's
// options, logs in and keeps one main window per test; the window under test is always found by
// its form name. Basic accounts are typed into numbered boxes, and each box writes one row of a
// table in which both sides have their own columns. Messages gather in a shared sink, so helpers
// clear it before the step they measure. The last test works with real focus, keys and mouse in a
// shown window.
const QString kNotProvided = QStringLiteral("此功能暂未提供。");

// The host's frame: the settings window is the one the user works in.
class SettingsHost : public FormProxy {
public:
    // Looked up at each call, so the host reports no active form after the window is gone.
    QWidget* GetActiveForm() override { return FindForm(QStringLiteral("frmKmset")); }
    void ShowForm(QWidget* form) override { form->show(); }
    void BringToFront(QWidget*) override {}
    QWidget* frameWindow() override { return nullptr; }
};

// Takes the widget at its present size and does nothing without the directory variable. Unlike a
// picture of a hidden page, it relies on the caller to have sized or shown the window.
void picture(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name), "PNG"));
}

class KmsetTest : public LoginFixture {
protected:
    bool demoCompany() const override { return true; }

    void SetUp() override
    {
        LoginFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
    }
    // The settings window is deleted before the main window, and both before the fixture's session
    // state. Resetting the refused-edit mark first covers tests that end with an edit still open.
    void TearDown() override
    {
        if (frmKmset* w = window()) {
            w->pendingEditValid = true;
            delete w;
        }
        delete m_main.data();
        m_modals->verifyPlanUsed();
        LoginFixture::TearDown();
    }

    // An ordinary user of the side with the rights, the side's options set
    // first; the main window loaded with the settings window registered.
    void as(const QString& side, const QStringList& rights, bool simple = false, int badStyle = 1)
    {
        // Both options are written on each call, so a test that opens several windows does not
        // carry over the model or method of the one before.
        for (const auto& [name, value] : {std::pair{QStringLiteral("SysAppStyle"), simple ? QStringLiteral("1") : QStringLiteral("0")},
                                          std::pair{QStringLiteral("BadAccStyle"), QString::number(badStyle)}})
            db().exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = ?"), {value, side, name});
        // A new user name for each login keeps the rights of one step from mixing with those of
        // the next.
        loginAs(QStringLiteral("u%1").arg(++m_users), QStringLiteral("刘洋"), rights, side);
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterSettingsWindow(*g.gWindows);
        if (!m_main) {
            m_main = new frmMain;
            g.gMainForm = m_main.data();
        }
        // Drops whatever the login and the setup have shown, so a test sees only the prompts of
        // its own steps.
        sink().clear();
    }
    // The command number carries the side, so the same call opens receivables settings as AR10101
    // and payables settings as AP10101.
    void command() { m_main->m_oMenu_OnCommand(g.sysId + QStringLiteral("10101"), QString(), QString(), QString()); }
    frmKmset* window() { return qobject_cast<frmKmset*>(FindForm(QStringLiteral("frmKmset"))); }
    // Opened on the basic accounts by a user with every settings right.
    frmKmset& basic(const QString& side, bool simple = false, int badStyle = 1)
    {
        as(side, {side + QStringLiteral("10101")}, simple, badStyle);
        command();
        frmKmset* w = window();
        EXPECT_TRUE(w);
        // With every right and no rival, the first page that can be claimed is the basic accounts
        // page.
        EXPECT_EQ(w->activePage(), QStringLiteral("ywkm")) << sink().prompts().join('|').toStdString();
        sink().clear();
        return *w;
    }

    // Reads the claims from the system database for the current session only, so a rival's claims
    // do not appear. Sorted, which lets a test compare the whole list.
    QStringList claims()
    {
        QStringList out;
        const RecordSet rs = env->sys().query(QStringLiteral("SELECT cClaim FROM arap_Claim WHERE iSession = ? ORDER BY cClaim"),
                                              {g.gLogin->SessionId()});
        for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, 0).toString();
        return out;
    }
    // The row's four columns: this side's code and name, then the other's.
    QStringList row(const QString& cNum)
    {
        // The row must exist, since the first record is read without a check for an empty result.
        const RecordSet rs = db().query(
            QStringLiteral("SELECT cArCode, cArCodeName, cApCode, cApCodeName FROM Ap_InputCode WHERE cNum = ?"), {cNum});
        // NULL gets a text of its own, because a cleared box stores NULL while a row never filled
        // may hold an empty text.
        const auto text = [&](int c) { return rs.at(0, c).isNull() ? QStringLiteral("<null>") : rs.at(0, c).toString(); };
        // Swaps the column pairs on the payables side, so positions 0 and 1 are the user's own
        // side and mid(2) is the other one in both runs.
        return g.sysId == QLatin1String("AP") ? QStringList{text(2), text(3), text(0), text(1)}
                                              : QStringList{text(0), text(1), text(2), text(3)};
    }
    // Puts the same code on both sides with the made-up names x and y, so a write that strays to
    // the other side shows up as a change. It only updates; the row has to be there already.
    void fillBoth(const QString& cNum, const QString& code)
    {
        db().exec(QStringLiteral("UPDATE Ap_InputCode SET cArCode = ?, cArCodeName = 'x', cApCode = ?, cApCodeName = 'y' "
                                 "WHERE cNum = ?"),
                  {code, code, cNum});
    }
    // Adds a leaf account of the second grade, controlled by the given side. The customer mark is
    // set for AR and the supplier mark for AP, so the account fits only that side's partners.
    void addAccount(const QString& code, const QString& currency, const QString& system)
    {
        db().exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, igrade, bend, cother, cexch_name, bcus, bsup) "
                                 "VALUES (?, ?, 2, 1, ?, ?, ?, ?)"),
                  {code, QStringLiteral("测试") + code, system, currency, system == QLatin1String("AR") ? 1 : 0,
                   system == QLatin1String("AP") ? 1 : 0});
    }
    // Types into box i and leaves it; the refusal shown, or empty.
    QString leave(frmKmset& w, int i, const QString& text)
    {
        // Calls the leave check directly, with no focus involved, so it also works in a window
        // that is not shown. Several prompts would come back joined by a bar.
        sink().clear();
        w.Frame1->Edit1[i]->setText(text);
        w.Frame1->LeaveBox(i);
        return sink().prompts().join(QLatin1Char('|'));
    }
    // A grid page made to load: its grid gets rows and the count of loads.
    void plug(frmKmset& w, const QString& key, int rows = 3)
    {
        frmKmset::Page* p = w.page(key);
        ASSERT_TRUE(p);
        // Replaces the page's own loading with a counter. The row count includes the heading, so
        // the default of 3 gives two lines, and each cell names its place: row 1, column 0 reads
        // "1-0".
        p->load = [this, p, rows, key] {
            ++loads[key];
            SuperGrid& grid = p->grid->grid();
            grid.setCols(4);
            grid.setRows(rows);
            for (int r = 1; r < rows; ++r)
                for (int c = 0; c < 4; ++c) grid.setTextMatrix(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
            return true;
        };
        // Counts presses of add for the page in place of adding a row.
        p->add = [this, key] { ++adds[key]; };
    }

    std::shared_ptr<ScriptedModal> m_modals;
    QPointer<frmMain> m_main;
    // Loads per page key since the start of the test; a page never loaded has no entry at all,
    // which the step table relies on when it compares whole maps.
    QMap<QString, int> loads;
    QMap<QString, int> adds;

private:
    int m_users = 0;
};

TEST_F(KmsetTest, TheCommandOpensOnTheFirstPageTheUserMayClaim)
{
    // Every page held by another session: nothing opens.
    as(QStringLiteral("AR"), {QStringLiteral("AR10101")});
    env->addUser(QStringLiteral("rival"), QStringLiteral("李会计"), {}, true);
    // The rival works on the same side from another computer, so his claims stand against those of
    // the user under test.
    auto rival = env->login(QStringLiteral("rival"), QStringLiteral("AR"), QDate(), QStringLiteral("PC-OTHER"));
    ASSERT_TRUE(rival);
    // These five functions cover every page of the window on this side; leaving one free would let
    // the command open on it.
    for (const char* code : {"0401", "0405", "0403", "0404", "0301"})
        ASSERT_TRUE(rival->FunctionClaim(QStringLiteral("AR") + QLatin1String(code), kClaimTake));
    command();
    EXPECT_FALSE(window());
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("您没有执行[初始设置]的权利！")});
    // Trying the pages one by one must not leave a claim behind.
    EXPECT_TRUE(claims().isEmpty());
    // Released again, or the next part of the test could not claim the alarm page.
    for (const char* code : {"0401", "0405", "0403", "0404", "0301"})
        rival->FunctionClaim(QStringLiteral("AR") + QLatin1String(code), kClaimRelease);

    // Only the alarm right: the alarm page is selected, claimed and shown;
    // the basic-accounts frame stays disabled.
    as(QStringLiteral("AR"), {QStringLiteral("AR0404")});
    command();
    frmKmset* w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->selectedNode(), QStringLiteral("SetAlarm"));
    EXPECT_EQ(claims(), QStringList{QStringLiteral("AR0404")});
    EXPECT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(w->Pages->currentWidget(), w->page(QStringLiteral("SetAlarm"))->control);
    EXPECT_FALSE(w->Frame1->isEnabled());
    EXPECT_EQ(w->activePage(), QStringLiteral("SetAlarm"));
    // The next part logs in on the other side and looks the window up by name, so this one has to
    // be gone.
    delete w;

    // Payables: the command probes "AP0403", the aging page claims "AP0405"
    // and the login's refusal is shown.
    as(QStringLiteral("AP"), {QStringLiteral("AP0403")});
    command();
    w = window();
    ASSERT_TRUE(w);
    // The node stays selected although its page was refused. The selected node and the active page
    // are separate: the latter is still empty below.
    EXPECT_EQ(w->selectedNode(), QStringLiteral("SetZl"));
    ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join('|').toStdString();
    // The mask keeps bits 4 to 6 of the flags, so the comparison does not depend on the lower
    // bits.
    EXPECT_EQ(sink().shown().front().flags & 0x70, 64);
    EXPECT_NE(sink().shown().front().prompt, kNotProvided);
    // The right that let the window open is not held as a claim either.
    EXPECT_TRUE(claims().isEmpty());
    EXPECT_TRUE(w->activePage().isEmpty());
}

TEST_F(KmsetTest, TheTreeShowsThePagesOfTheSideModelAndBadDebtMethod)
{
    struct Case {
        const char* side;
        bool simple;
        int badStyle;
        QStringList nodes;
        bool badDebtBox;
    };
    // The root and the four account pages are present in every case; the cases differ only in what
    // follows them.
    const QStringList accounts{"z", "ywkm", "kzkm", "cpkm", "jsfskm"};
    // The bad-debt page shows for receivables under methods 1 and 2. Under method 4 it is absent
    // and a box on the basic accounts page appears instead, but only for receivables. The document
    // types page drops out in the simple model on either side.
    const Case cases[] = {
        {"AR", false, 1, accounts + QStringList{"SetBad", "SetZl", "SetAlarm", "SetDj"}, false},
        {"AR", false, 4, accounts + QStringList{"SetZl", "SetAlarm", "SetDj"}, true},
        {"AR", true, 2, accounts + QStringList{"SetBad", "SetZl", "SetAlarm"}, false},
        {"AP", false, 4, accounts + QStringList{"SetZl", "SetAlarm", "SetDj"}, false},
        {"AP", true, 1, accounts + QStringList{"SetZl", "SetAlarm"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 simple %2 method %3").arg(c.side).arg(c.simple).arg(c.badStyle).toStdString());
        frmKmset& w = basic(QLatin1String(c.side), c.simple, c.badStyle);
        EXPECT_EQ(w.nodeKeys(), c.nodes);
        EXPECT_EQ(w.Frame1->shown(4), c.badDebtBox);
        // isVisibleTo asks whether the box would show if the window did, so the window need not be
        // on screen.
        EXPECT_EQ(w.Frame1->Edit1[4]->isVisibleTo(&w), c.badDebtBox);
        // The sales return box is the receivables side's only.
        EXPECT_EQ(w.Frame1->Edit1[16]->isVisibleTo(&w), QLatin1String(c.side) == QLatin1String("AR"));
        // Hidden in all five cases, and therefore skipped by the backward order checked below.
        EXPECT_FALSE(w.Frame1->Edit1[17]->isVisibleTo(&w));
        EXPECT_EQ(w.Frame1->lblReceivable->text(),
                  QLatin1String(c.side) == QLatin1String("AR") ? QStringLiteral("应收科目") : QStringLiteral("应付科目"));
        // Going back passes over hidden boxes: from 6 to 4 when that box is shown, otherwise on to
        // 1.
        EXPECT_EQ(w.Frame1->PreviousBox(6), c.badDebtBox ? 4 : 1);
        // Box 17 is always hidden here and 16 is hidden for payables, so 18 leads back to 16 or to
        // 15.
        EXPECT_EQ(w.Frame1->PreviousBox(18), QLatin1String(c.side) == QLatin1String("AR") ? 16 : 15);
        EXPECT_EQ(w.Frame1->PreviousBox(0), 5);
        // No box comes before this one, which is reported as -1.
        EXPECT_EQ(w.Frame1->PreviousBox(26), -1);
        delete &w;
    }
}

TEST_F(KmsetTest, SwitchingPagesMovesTheClaimAndKeepsLoadedMarks)
{
    frmKmset& w = basic(QStringLiteral("AR"));
    EXPECT_EQ(claims(), QStringList{QStringLiteral("AR0401")});
    EXPECT_EQ(w.title(), QStringLiteral("基本科目设置"));
    for (const char* key : {"kzkm", "cpkm", "SetZl", "SetDj"}) plug(w, QLatin1String(key));

    struct Step {
        const char* key;
        const char* claim;
        // Running totals for the whole test, not the loads of this step alone.
        QMap<QString, int> loads;  // after the step
    };
    using M = QMap<QString, int>;
    // The order of the steps matters, since what was visited before decides whether a page is read
    // again. The second visit to cpkm leaves its count at 1, while kzkm goes from 1 to 2 when it
    // is entered straight from cpkm. SetDj is read again on its second visit.
    const Step steps[] = {
        {"cpkm", "AR0401", M{{"cpkm", 1}}},
        {"SetZl", "AR0403", M{{"cpkm", 1}, {"SetZl", 1}}},
        {"cpkm", "AR0401", M{{"cpkm", 1}, {"SetZl", 1}}},               // read once per opening
        {"kzkm", "AR0401", M{{"cpkm", 1}, {"SetZl", 1}, {"kzkm", 1}}},
        {"SetDj", "AR0301", M{{"cpkm", 1}, {"SetZl", 1}, {"kzkm", 1}, {"SetDj", 1}}},
        {"kzkm", "AR0401", M{{"cpkm", 1}, {"SetZl", 1}, {"kzkm", 1}, {"SetDj", 1}}},  // document types clear none
        {"cpkm", "AR0401", M{{"cpkm", 1}, {"SetZl", 1}, {"kzkm", 1}, {"SetDj", 1}}},
        {"kzkm", "AR0401", M{{"cpkm", 1}, {"SetZl", 1}, {"kzkm", 2}, {"SetDj", 1}}},  // after the product page: again
        {"ywkm", "AR0401", M{{"cpkm", 1}, {"SetZl", 1}, {"kzkm", 2}, {"SetDj", 1}}},
        {"SetDj", "AR0301", M{{"cpkm", 1}, {"SetZl", 1}, {"kzkm", 2}, {"SetDj", 2}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(w.ClickNode(QLatin1String(s.key)));
        // Exactly one claim is held after each step: the old one is given up when the new one is
        // taken, and pages under the same function share it.
        EXPECT_EQ(claims(), QStringList{QLatin1String(s.claim)});
        EXPECT_EQ(loads, s.loads);
        EXPECT_EQ(w.activePage(), QLatin1String(s.key));
        EXPECT_EQ(w.title(), w.page(QLatin1String(s.key))->caption);
        EXPECT_EQ(w.Pages->currentWidget(), w.page(QLatin1String(s.key))->control);
        // Add and delete: the pages with rows to add, here and on the main window.
        const bool adds = QLatin1String(s.key) == QLatin1String("SetZl") || QLatin1String(s.key) == QLatin1String("SetDj");
        EXPECT_EQ(w.Toolbar1->findChild<QAction*>(QStringLiteral("add"))->isEnabled(), adds);
        EXPECT_EQ(m_main->action(QStringLiteral("mnuKmAdd"))->isEnabled(), adds);
        EXPECT_EQ(m_main->action(QStringLiteral("mnuKmDel"))->isEnabled(), adds);
    }
    // The tool bar acts on the page its title names.
    w.Toolbar1_ButtonClick(QStringLiteral("add"));
    // Outside the loop the name means the fixture's counters again. The last step ended on the
    // document types page, so its add is the one called.
    EXPECT_EQ(adds.value(QStringLiteral("SetDj")), 1);

    // The root gives up the claim and changes nothing else.
    QWidget* front = w.Pages->currentWidget();
    // The root has no page of its own, so the click reports failure although nothing is wrong.
    EXPECT_FALSE(w.ClickNode(QStringLiteral("z")));
    EXPECT_TRUE(claims().isEmpty());
    EXPECT_EQ(w.activePage(), QStringLiteral("SetDj"));
    EXPECT_EQ(w.title(), QStringLiteral("单据类型设置"));
    EXPECT_EQ(w.Pages->currentWidget(), front);
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();

    // A page that refuses to load: claimed, said, and the previous page stays.
    db().exec(QStringLiteral("DELETE FROM SettleStyle"));
    EXPECT_FALSE(w.ClickNode(QStringLiteral("jsfskm")));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("请您先设置结算方式")});
    // The refusal comes after the claim was taken, so the claim of the refused page is held while
    // the earlier page stays in front.
    EXPECT_EQ(claims(), QStringList{QStringLiteral("AR0401")});
    EXPECT_EQ(w.Pages->currentWidget(), front);

    // Closing gives every claim up and takes the menu items back.
    w.Toolbar1_ButtonClick(QStringLiteral("exit"));
    // The window is deleted through a posted event, and such events are delivered here explicitly
    // before the checks look for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window());
    EXPECT_TRUE(claims().isEmpty());
    EXPECT_FALSE(m_main->action(QStringLiteral("mnuKmAdd"))->isEnabled());
}

TEST_F(KmsetTest, AGridPageWithARefusedEditOrAnEmptyLastLevelIsNotLeft)
{
    frmKmset& w = basic(QStringLiteral("AP"));
    ASSERT_TRUE(w.ClickNode(QStringLiteral("SetZl")));
    SuperGrid& aging = w.page(QStringLiteral("SetZl"))->grid->grid();
    aging.setCurrentCell(1, 2);
    ASSERT_TRUE(aging.StartEdit());
    // The edit is left open on purpose: the click on another node has to end it and find that 0 is
    // no valid end.
    aging.setEditText(QStringLiteral("0"));

    EXPECT_FALSE(w.ClickNode(QStringLiteral("SetAlarm")));
    // The selection goes back to the page that could not be left, and its claim is held as before.
    EXPECT_EQ(w.selectedNode(), QStringLiteral("SetZl"));
    EXPECT_EQ(w.activePage(), QStringLiteral("SetZl"));
    EXPECT_EQ(claims(), QStringList{QStringLiteral("AP0405")});
    // Closing is refused as well, with the claims already given up.
    EXPECT_FALSE(w.close());
    // The window outlives the refused close, still with the editor open on the bad text.
    EXPECT_TRUE(window());
    EXPECT_TRUE(claims().isEmpty());
    EXPECT_TRUE(aging.editing());

    // A text the page takes lets it go.
    aging.setEditText(QStringLiteral("10"));
    // The click itself commits the open text; no Enter is pressed.
    ASSERT_TRUE(w.ClickNode(QStringLiteral("SetAlarm")));
    EXPECT_EQ(aging.TextMatrix(1, 2), QStringLiteral("10"));
    // A first level named: the open level after it has no name yet.
    SuperGrid& alarm = w.page(QStringLiteral("SetAlarm"))->grid->grid();
    // The rate goes in before the name, as the columns are filled by a user. Closing the first
    // level at 10 is what adds the open one.
    for (const auto& [col, text] : {std::pair{2, QStringLiteral("10")}, std::pair{3, QStringLiteral("一级")}}) {
        alarm.setCurrentCell(1, col);
        ASSERT_TRUE(alarm.StartEdit());
        alarm.setEditText(text);
        ASSERT_TRUE(alarm.EndEdit());
    }
    // The heading, the first level and the open level after it.
    ASSERT_EQ(alarm.Rows(), 3);
    sink().clear();
    EXPECT_FALSE(w.ClickNode(QStringLiteral("ywkm")));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("最后一级的级别名不能为空")});
    EXPECT_EQ(alarm.Row(), 2);
    EXPECT_EQ(alarm.Col(), 3);
    EXPECT_TRUE(alarm.editing());
    EXPECT_EQ(w.selectedNode(), QStringLiteral("SetAlarm"));
    // Typed into the editor that the refusal opened; the next click takes the text and leaves the
    // page.
    alarm.setEditText(QStringLiteral("三级"));
    ASSERT_TRUE(w.ClickNode(QStringLiteral("ywkm")));
    EXPECT_EQ(alarm.TextMatrix(2, 3), QStringLiteral("三级"));
}

TEST_F(KmsetTest, OpenedFromTheAgingAnalysisOrWithoutAPage)
{
    as(QStringLiteral("AR"), {QStringLiteral("AR10101")});
    WindowRequest r;
    r.name = QStringLiteral("frmKmset");
    // This member makes the window open on the aging page, though the user has the right to every
    // page and would otherwise start on the basic accounts.
    r.members.insert(QStringLiteral("ZLFX"), true);
    OpenWindow(r);
    frmKmset* w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->selectedNode(), QStringLiteral("SetZl"));
    EXPECT_EQ(w->title(), QStringLiteral("账龄区间设置"));
    EXPECT_EQ(claims(), QStringList{QStringLiteral("AR0403")});
    EXPECT_TRUE(sink().prompts().isEmpty());
    EXPECT_EQ(w->Pages->currentWidget(), w->page(QStringLiteral("SetZl"))->control);
    w->Toolbar1_ButtonClick(QStringLiteral("exit"));
    // Delivers the pending deletion, so that the second request below opens a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window());

    // Without a page: the frame shows nothing stored and cannot be edited
    // until a page is selected.
    fillBoth(QStringLiteral("31"), QStringLiteral("112201"));
    // A request without members selects no page, unlike the menu command.
    OpenWindow({QStringLiteral("frmKmset")});
    w = window();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Frame1->isEnabled());
    // Row 31 belongs to box 6 and was filled above, yet nothing is read until the page is chosen.
    EXPECT_TRUE(w->Frame1->Edit1[6]->text().isEmpty());
    w->NodeClick(QStringLiteral("ywkm"));
    EXPECT_TRUE(w->Frame1->isEnabled());
    EXPECT_EQ(w->Frame1->Edit1[6]->text(), QStringLiteral("112201"));

    // An empty table is reported; the boxes keep what they show.
    db().exec(QStringLiteral("DELETE FROM Ap_InputCode"));
    sink().clear();
    // Choosing the same node again reads the table again, and that is where the missing rows are
    // noticed.
    w->NodeClick(QStringLiteral("ywkm"));
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("数据库异常，请更新")});
    EXPECT_EQ(w->Frame1->Edit1[6]->text(), QStringLiteral("112201"));
}

TEST_F(KmsetTest, BasicAccountsAreCheckedAndStoredBoxByBoxOnBothSides)
{
    struct Case {
        const char* name;
        int box;
        const char* text;
        const char* refusal;  // null: stored
        // The row of the accounts table that the box writes; box 6 belongs to row 31 and box 0 to
        // row 01.
        const char* cNum;
        const char* code;     // stored on this side (after the case)
        // For a stored case this is the expected name column, which receives the account's
        // currency. It is not compared for refused cases; there the whole row has to equal what it
        // was before.
        const char* currency;
    };
    // Box 7 holds 112202 (USD) on the receivables side, 220202 on the
    // payables side, when each case starts.
    const std::vector<Case> ar = {
        {"local receivable", 6, "112201", nullptr, "31", "112201", "人民币"},
        {"foreign receivable takes its currency", 8, "112203", nullptr, "33", "112203", "欧元"},
        {"unknown account", 0, "9999", "科目9999不存在", "01", "660304", "x"},
        {"not a leaf", 6, "1122", "本科目应为末级科目", "31", "112201", "x"},
        {"same foreign account", 8, "112202", "应收外币科目不能相同", "33", "112201", "x"},
        {"same currency", 9, "112204", "应收外币科目币种不应相同", "34", "112201", "x"},
        {"controlled by the other side", 6, "220201", "本科目应为应收受控科目", "31", "112201", "x"},
        {"a partner box takes local currency only", 10, "112202", "本科目应为本币科目", "41", "112201", "x"},
        {"a foreign box takes foreign currency only", 11, "2203", "本科目应为外币科目", "42", "112201", "x"},
        {"other box: currency first", 0, "112202", "本科目应为本币科目", "01", "660304", "x"},
        {"other box: own control", 0, "112201", "本科目不应是应收受控科目", "01", "660304", "x"},
        {"other box: the other's control", 26, "220201", "本科目不应是应付受控科目", "49", "112201", "x"},
        {"note account", 18, "1121", nullptr, "06", "1121", "人民币"},
        {"sales revenue", 14, "6001", nullptr, "11", "6001", "人民币"},
        {"an account by its name", 1, "汇兑损益", nullptr, "02", "660302", "人民币"},
        {"empty box clears the side's row", 0, " ", nullptr, "01", "<null>", "<null>"},
    };
    // Boxes 14 and 15 write rows 21 and 22 on this side, while box 14 goes to row 11 for
    // receivables. The foreign advance case fails because box 11 already shows 220203.
    const std::vector<Case> ap = {
        {"local payable", 6, "220201", nullptr, "31", "220201", "人民币"},
        {"purchase is row 21", 14, "1402", nullptr, "21", "1402", "人民币"},
        {"tax is row 22", 15, "22210101", nullptr, "22", "22210101", "人民币"},
        {"controlled by the other side", 6, "112201", "本科目应为应付受控科目", "31", "112201", "x"},
        {"same foreign account", 9, "220202", "应付外币科目不能相同", "34", "112201", "x"},
        {"same foreign advance", 12, "220203", "预付外币科目不能相同", "43", "112201", "x"},
        {"other box: own control", 0, "220201", "本科目不应是应付受控科目", "01", "660304", "x"},
        {"other box: the other's control", 27, "112201", "本科目不应是应收受控科目", "50", "112201", "x"},
        {"empty box clears the side's row", 6, "", nullptr, "31", "<null>", "<null>"},
    };
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        const bool isAr = side == QLatin1String("AR");
        // These rows start with known codes on both sides, so a refused account that got stored,
        // or a write to the wrong columns, cannot go unnoticed.
        for (const char* cNum : {"01", "31", "33", "34", "41", "42", "43", "49", "50"}) {
            const QString n = QLatin1String(cNum);
            fillBoth(n, n == QLatin1String("01") ? QStringLiteral("660304") : QStringLiteral("112201"));
        }
        // Needed by the case of equal currencies: a second dollar account beside the one that box
        // 7 shows.
        addAccount(isAr ? QStringLiteral("112204") : QStringLiteral("220204"), QStringLiteral("美元"), side);
        frmKmset& w = basic(side);
        // Only shown, never left, so nothing is stored for boxes 7 and 11. The checks for equal
        // accounts go by what the other boxes show.
        w.Frame1->Edit1[7]->setText(isAr ? QStringLiteral("112202") : QStringLiteral("220202"));
        w.Frame1->Edit1[11]->setText(QStringLiteral("220203"));
        for (const Case& c : isAr ? ar : ap) {
            SCOPED_TRACE(c.name);
            // Taken just before each case, as earlier cases may have changed the same row.
            const QStringList before = row(QLatin1String(c.cNum));
            const QString shown = leave(w, c.box, QString::fromUtf8(c.text));
            EXPECT_EQ(shown, c.refusal ? QString::fromUtf8(c.refusal) : QString());
            const QStringList after = row(QLatin1String(c.cNum));
            // The other side's two columns never change.
            EXPECT_EQ(after.mid(2), before.mid(2));
            if (c.refusal) {
                EXPECT_EQ(after, before);
                // A refused text does not stay in the box, although the stored row keeps its old
                // account.
                EXPECT_TRUE(w.Frame1->Edit1[c.box]->text().isEmpty());
                EXPECT_EQ(sink().shown().front().flags, 48);
            } else {
                // The code and the currency are written together. An account typed by its name is
                // stored under its code, as with 660302.
                EXPECT_EQ(after.mid(0, 2), (QStringList{QString::fromUtf8(c.code), QString::fromUtf8(c.currency)}));
            }
        }
        // Rows of the other side are neither shown nor written.
        EXPECT_EQ(row(isAr ? QStringLiteral("21") : QStringLiteral("11")).at(0), QString());
        // The payables pass opens its own window under the same form name.
        delete &w;
    }
}

// Each box shows its account's name path beside it, following what is
// stored; the three foreign columns each carry a caption.
TEST_F(KmsetTest, EachAccountBoxShowsItsAccountsNameAndTheForeignColumnsTheirCaptions)
{
    // Filled before the window opens, so the names have to appear from the stored codes without
    // anything being typed.
    fillBoth(QStringLiteral("31"), QStringLiteral("112201"));
    fillBoth(QStringLiteral("01"), QStringLiteral("660304"));
    frmKmset& w = basic(QStringLiteral("AR"));
    BasicAccountsPage& f = *w.Frame1;
    const auto name = [&](int box) { return f.NameLabel[box]->text(); };
    // Read from the table instead of written out, so the check follows whatever name the account
    // has there.
    const QString discount = db().scalar(QStringLiteral("SELECT ccode_name FROM code WHERE ccode = '660304'")).toString();
    EXPECT_EQ(name(6), QStringLiteral("应收账款/人民币"));
    // Only the end of the path is compared: the account's own name after the last slash.
    EXPECT_TRUE(name(0).endsWith(QLatin1Char('/') + discount)) << name(0).toStdString();
    const struct {
        int box;
        const char* typed;
        const char* shown;
    } steps[] = {
        {7, "112202", "应收账款/美元"},
        {8, "9999", ""},     // refused: the box is emptied, so is its name
        {6, "", ""},         // cleared
    };
    // Each step leaves a different box; the name beside it must follow whether the account was
    // stored, refused or cleared.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        leave(w, s.box, QString::fromUtf8(s.typed));
        EXPECT_EQ(name(s.box), QString::fromUtf8(s.shown));
    }
    for (int c = 1; c <= 3; ++c) {
        // The captions are found by object name, numbered from 1 to 3.
        auto* caption = f.findChild<QLabel*>(QStringLiteral("lblForeign_%1").arg(c));
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->text(), QStringLiteral("外币%1").arg(c));
    }
    delete &w;
}

TEST_F(KmsetTest, TheSimpleModelAsksPartnerAccountsOfTheSidesPartners)
{
    struct Case {
        const char* side;
        int box;
        const char* text;
        const char* refusal;
    };
    // In the simple model the kind of partner decides, not the control: receivables boxes want
    // customer accounts and payables boxes supplier accounts. So 1123 is refused on the first side
    // and taken on the second. The cases are grouped by side so that each side needs one window.
    const Case cases[] = {
        {"AR", 6, "2203", nullptr},                   // customers, though controlled by receivables
        {"AR", 18, "1123", "科目应为客户往来科目"},     // vendors only
        {"AR", 7, "112202", nullptr},
        {"AP", 6, "1123", nullptr},
        {"AP", 5, "1121", "科目应为供应商往来科目"},
        {"AP", 10, "100201", "科目应为供应商往来科目"},
    };
    QString side;
    frmKmset* w = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 box %2 %3").arg(c.side).arg(c.box).arg(c.text).toStdString());
        // Only a change of side opens a new window. Deleting the null pointer on the first round
        // does nothing.
        if (side != QLatin1String(c.side)) {
            delete w;
            side = QLatin1String(c.side);
            w = &basic(side, true);
        }
        EXPECT_EQ(leave(*w, c.box, QLatin1String(c.text)), c.refusal ? QString::fromUtf8(c.refusal) : QString());
    }
}

TEST_F(KmsetTest, TheReferenceWritesTheChosenAccountAtOnceAndACancelChecksTheText)
{
    frmKmset& w = basic(QStringLiteral("AR"));
    auto refer = std::make_shared<ScriptedReferRunner>();
    // From here on the reference dialog is answered by the script.
    g.gReferRunner = refer;

    w.Frame1->Edit1[6]->setText(QStringLiteral("1122"));
    // Plans the answer for the reference opened on the text 1122: the entry at index 1, the second
    // one offered.
    refer->choose(QStringLiteral("1122"), {1});
    w.Frame1->Reference(6);
    const QStringList offered = Column(refer->last().shown, QStringLiteral("ccode"));
    // Fatal, because the second entry is read right after it.
    ASSERT_GT(offered.size(), 1);
    EXPECT_EQ(w.Frame1->Edit1[6]->text(), offered.at(1));
    // The choice is stored without leaving the box.
    EXPECT_EQ(row(QStringLiteral("31")).at(0), offered.at(1));

    sink().clear();
    w.Frame1->Edit1[6]->setText(QStringLiteral("1122"));
    refer->cancel(QStringLiteral("1122"));
    // After a cancel the text in the box is checked as if the box had been left; 1122 has accounts
    // below it and is refused.
    w.Frame1->Reference(6);
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("本科目应为末级科目")});
    // The account from the first choice is still stored, since the refusal wrote nothing.
    EXPECT_EQ(row(QStringLiteral("31")).at(0), offered.at(1));
}

TEST_F(KmsetTest, AFailedUpdateIsShownAndTheBoxShowsWhatIsStored)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        fillBoth(QStringLiteral("31"), side == QLatin1String("AR") ? QStringLiteral("112201") : QStringLiteral("220201"));
        frmKmset& w = basic(side);
        // This gives ARCodeName, and with the c in front cARCodeName. Column names in SQL do not
        // depend on case, so it meets the column written as cArCodeName elsewhere.
        const QString column = side + QStringLiteral("CodeName");
        db().exec(QStringLiteral("ALTER TABLE Ap_InputCode RENAME COLUMN c%1 TO cGone").arg(column));
        // The account itself is acceptable on its side, so the only thing that can fail is the
        // write.
        leave(w, 6, side == QLatin1String("AR") ? QStringLiteral("2203") : QStringLiteral("1123"));
        // Exactly one message, and fatal because the next checks read it.
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_TRUE(sink().shown().front().prompt.startsWith(QStringLiteral("保存设置出现异常，原因为[")))
            << sink().shown().front().prompt.toStdString();
        EXPECT_EQ(sink().shown().front().flags, 16);
        // The box returns to the account set up before the window opened, not to the one just
        // typed.
        EXPECT_EQ(w.Frame1->Edit1[6]->text(), side == QLatin1String("AR") ? QStringLiteral("112201") : QStringLiteral("220201"));
        // Put back before the next side, whose setup writes the same table.
        db().exec(QStringLiteral("ALTER TABLE Ap_InputCode RENAME COLUMN cGone TO c%1").arg(column));
        delete &w;
    }
}

TEST_F(KmsetTest, PrintingTakesThePagesGridAndSkipsASingleLine)
{
    frmKmset& w = basic(QStringLiteral("AP"));
    // Two rows make the heading and a single line, the case that is skipped.
    plug(w, QStringLiteral("SetAlarm"), 2);
    ASSERT_TRUE(w.ClickNode(QStringLiteral("SetAlarm")));
    test::ModalScript modal;
    // The header and one line: nothing happens at all.
    w.Toolbar1_ButtonClick(QStringLiteral("out"));
    // No dialog was opened for it, neither a file dialog nor a message.
    EXPECT_TRUE(modal.seen().isEmpty());
    EXPECT_TRUE(sink().shown().empty());

    SuperGrid& grid = w.page(QStringLiteral("SetAlarm"))->grid->grid();
    // One more line is enough to make the grid worth writing out. The cells are set directly,
    // without going through the page.
    grid.setRows(3);
    grid.setTextMatrix(0, 0, QStringLiteral("序号"));
    grid.setTextMatrix(2, 0, QStringLiteral("02"));
    grid.setTextMatrix(2, 3, QStringLiteral("二级"));
    // A column of width 0 must be left out of the file.
    grid.setColwidth(2, 0);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("alarm.csv"));
    // The plan names the class of the dialog it answers, which is why the cast inside is allowed.
    modal.expect(QStringLiteral("QFileDialog"), [csv](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(csv);
        return int(QDialog::Accepted);
    });
    w.Toolbar1_ButtonClick(QStringLiteral("out"));
    modal.verifyPlanUsed();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("序号"))) << text.toStdString();
    // The first line was filled by plug() as 1-0 to 1-3; the text 1-2 is missing because its
    // column has no width.
    EXPECT_TRUE(text.contains(QStringLiteral("1-0,1-1,1-3"))) << text.toStdString();
    // The number 02 is written as a formula, ="02", with its quotes doubled for the file, so a
    // spreadsheet keeps the leading zero. The empty piece after it is column 1, which was never
    // filled in this row.
    EXPECT_TRUE(text.contains(QStringLiteral("\"=\"\"02\"\"\",,二级"))) << text.toStdString();
    // The basic accounts print nothing.
    ASSERT_TRUE(w.ClickNode(QStringLiteral("ywkm")));
    w.Toolbar1_ButtonClick(QStringLiteral("print"));
    EXPECT_TRUE(sink().shown().empty());
}

// The user's own way: typing into the boxes and moving on with the keys,
// the reference button beside the box with the focus, the page chosen in
// the tree, the large buttons and a larger window.
TEST_F(KmsetTest, AUserTypesAccountsMovesWithTheKeysAndTogglesTheLargeButtons)
{
    // Installed before the window opens and taken out at the end of the test, so the other tests
    // run without this host.
    g.gFrmProxy = std::make_shared<SettingsHost>();
    frmKmset& w = basic(QStringLiteral("AR"));
    w.show();
    // Focus and key events need an active window, so the test waits for it and stops if it never
    // comes.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    BasicAccountsPage& f = *w.Frame1;

    f.Edit1[6]->setFocus();
    QApplication::processEvents();
    // The reference button shows only beside the box that has the focus; after Tab it is hidden
    // again.
    EXPECT_TRUE(f.Command5[6]->isVisibleTo(&w));
    QTest::keyClicks(f.Edit1[6], QStringLiteral("112201"));
    QTest::keyClick(f.Edit1[6], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1[7]);
    EXPECT_FALSE(f.Command5[6]->isVisibleTo(&w));
    // Moving the focus away stored the account, with no direct call to the leave check.
    EXPECT_EQ(row(QStringLiteral("31")).mid(0, 2), (QStringList{QStringLiteral("112201"), QStringLiteral("人民币")}));

    QTest::keyClicks(f.Edit1[7], QStringLiteral("112202"));
    // Enter stores and moves on just as Tab does; the Up key pressed next returns here from the
    // box it reached.
    QTest::keyClick(f.Edit1[7], Qt::Key_Return);
    EXPECT_EQ(row(QStringLiteral("32")).mid(0, 2), (QStringList{QStringLiteral("112202"), QStringLiteral("美元")}));
    // Up at the start of a box goes back in the keyboard order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1[7]);
    // A refused account: told, emptied, and the box keeps the focus.
    f.Edit1[10]->setFocus();
    QTest::keyClicks(f.Edit1[10], QStringLiteral("1122"));
    QTest::keyClick(f.Edit1[10], Qt::Key_Return);
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("本科目应为末级科目")});
    // The focus stays where the refusal happened, so the correct account can be typed at once.
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1[10]);
    EXPECT_TRUE(f.Edit1[10]->text().isEmpty());
    QTest::keyClicks(f.Edit1[10], QStringLiteral("2203"));
    // From box 1 Enter goes on to the currency-conversion box.
    f.Edit1[1]->setFocus();
    // Setting the focus to another box was enough to store box 10 in row 41.
    EXPECT_EQ(row(QStringLiteral("41")).at(0), QStringLiteral("2203"));
    QTest::keyClicks(f.Edit1[1], QStringLiteral("660302"));
    QTest::keyClick(f.Edit1[1], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.Edit1[26]);
    picture(w, QStringLiteral("settings-basic-accounts.png"));

    // The tree by the mouse: the box being left is stored first.
    QTest::keyClicks(f.Edit1[26], QStringLiteral("660302"));
    // The tree item is found by its visible caption, the one for the alarm levels.
    QTreeWidgetItem* alarm = w.TreeView1->findItems(QStringLiteral("报警级别设置"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(alarm);
    sink().clear();
    // The item's rectangle is in the coordinates of the viewport, so the click goes there and not
    // to the tree itself.
    QTest::mouseClick(w.TreeView1->viewport(), Qt::LeftButton, {}, w.TreeView1->visualItemRect(alarm).center());
    EXPECT_EQ(row(QStringLiteral("49")).at(0), QStringLiteral("660302"));
    EXPECT_EQ(w.selectedNode(), QStringLiteral("SetAlarm"));
    // The account left behind was acceptable and the page could be claimed, so nothing is said.
    EXPECT_TRUE(sink().prompts().isEmpty());

    // The large buttons: the main window's item chooses the bar.
    QAction* big = m_main->action(QStringLiteral("mnuBigButton"));
    // The state before the click. The item may start either way, so the checks are written
    // relative to it.
    const bool ticked = big->isChecked();
    big->trigger();
    // The two bars exclude each other: CTBCtrl1 shows while the item is unticked, Toolbar1 while
    // it is ticked. If it starts unticked, this click ticks it and Toolbar1 appears.
    EXPECT_EQ(w.CTBCtrl1->isVisible(), ticked);
    EXPECT_EQ(w.Toolbar1->isVisible(), !ticked);
    w.resize(900, 640);
    // The file name follows the item's state, so the two calls give two pictures whatever the
    // starting state was.
    const auto shot = [&] {
        picture(w, big->isChecked() ? QStringLiteral("settings-big-button-ticked.png")
                                    : QStringLiteral("settings-big-button-unticked.png"));
    };
    shot();
    big->trigger();
    EXPECT_EQ(w.CTBCtrl1->isVisible(), !ticked);
    shot();
    // The page area grows with the window, the tree keeps its width.
    w.resize(1100, 700);
    // The layout has to settle before the widths are measured.
    QApplication::processEvents();
    const int tree = w.TreeView1->width();
    const int pages = w.Pages->width();
    w.resize(1300, 760);
    QApplication::processEvents();
    EXPECT_EQ(w.TreeView1->width(), tree);
    // The window grew from 1100 to 1300, and all 200 pixels must go to the pages.
    EXPECT_EQ(w.Pages->width(), pages + 200);
    g.gFrmProxy.reset();
}

}  // namespace
}  // namespace arap::test
