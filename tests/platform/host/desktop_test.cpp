/*
 * Exercises the main window that hosts the module windows: its work area, command tree, stored
 * placement, closing guard, screenshot and window arrangements. Most tests build a Desktop,
 * install it as the form proxy of the current globals and then open widgets through the free
 * functions, which reach the desktop by way of those globals. Windows are found by object name, so
 * the tests name their widgets before showing them. Where a window closes itself or is closed
 * through its frame, deletion is deferred, and the posted events have to be run before the result
 * is checked. Two tests, on translations and on fitting a place into an area, need no desktop.
 */
#include "platform/host/CommandTree.h"
#include "platform/host/Desktop.h"
#include "platform/host/Translations.h"
#include "platform/suite/Login.h"
#include "shell/Globals.h"
#include "shell/clsTask.h"
#include "shell/windows/WindowRegistry.h"
#include "support/ScriptedSink.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QLineEdit>
#include <QSet>
#include <optional>
#include <gtest/gtest.h>

namespace arap {
namespace {

// A window that can refuse to close. While dirty is true the close event is ignored, which makes
// close() return false and leaves the widget alive.
class Refusing : public QWidget {
public:
    bool dirty = true;

protected:
    void closeEvent(QCloseEvent* e) override { dirty ? e->ignore() : e->accept(); }
};

// Fixture with a fresh desktop, a temporary settings directory and globals made current for the
// length of one test, so no stored placement passes from one test to the next.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desk = std::make_unique<Desktop>();
        // The deleter does nothing because the unique_ptr already owns the desktop; an ordinary
        // shared_ptr would delete it a second time.
        g.gFrmProxy = std::shared_ptr<FormProxy>(desk.get(), [](FormProxy*) {});
        g.settingsDir = dir.path();
        // Comes last, when the proxy and the settings directory are filled in, so the functions
        // that look up the current globals find them complete.
        scope = std::make_unique<GlobalsScope>(g);
    }
    void TearDown() override
    {
        // The scope goes first. The proxy pointer does not keep the desktop alive, so the globals
        // must no longer be current once the desktop is destroyed.
        scope.reset();
        desk.reset();
    }
    QTemporaryDir dir;
    Globals g;
    std::unique_ptr<Desktop> desk;
    std::unique_ptr<GlobalsScope> scope;
};

TEST_F(DesktopTest, ModuleWindowsOpenInTheWorkAreaAndComeToTheFront)
{
    desk->show();
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("frmVouchList"));
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("frmVouchLr"));
    ShowModeless(list);
    ShowModeless(card);
    ASSERT_EQ(desk->workArea()->subWindowList().size(), 2);
    // The window shown last is the active one.
    EXPECT_EQ(desk->GetActiveForm(), card);

    // The lookup by object name ignores case: the window is named frmVouchList.
    EXPECT_TRUE(ActivateForm(QStringLiteral("FRMVOUCHLIST")));
    EXPECT_EQ(desk->workArea()->activeSubWindow()->widget(), list);
    EXPECT_EQ(desk->GetActiveForm(), list);

    // Unloading the window takes its frame in the work area with it.
    QPointer<QWidget> p(card);
    // The widget is gone as soon as UnloadForm returns; unlike the tests that call close(), this
    // one runs no posted events before checking the pointer.
    EXPECT_TRUE(UnloadForm(card));
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(desk->workArea()->subWindowList().size(), 1);
}

TEST_F(DesktopTest, AWindowThatRefusesKeepsItsFrame)
{
    desk->show();
    auto* card = new Refusing;
    card->setObjectName(QStringLiteral("frmCloseLr"));
    ShowModeless(card);
    // The widget ignores its close event, so UnloadForm reports false and must leave both the
    // widget and its frame in place.
    EXPECT_FALSE(UnloadForm(card));
    EXPECT_EQ(desk->workArea()->subWindowList().size(), 1);
    EXPECT_TRUE(IsOpenForm(card));
    // With the refusal lifted, the same call succeeds, which shows that the first attempt left the
    // window in a state that can still be closed.
    card->dirty = false;
    EXPECT_TRUE(UnloadForm(card));
    EXPECT_TRUE(desk->workArea()->subWindowList().isEmpty());
}

// A window that closes itself (its Quit button) takes its frame along,
// maximised or not, so no empty frame is left covering the work area.
TEST_F(DesktopTest, AWindowClosingItselfTakesItsFrameAlong)
{
    desk->show();
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("frmVouchLr"));
        // With this attribute an accepted close also deletes the widget, so nothing but close() is
        // needed to start the clean-up.
        card->setAttribute(Qt::WA_DeleteOnClose, true);
        ShowModeless(card);
        ASSERT_EQ(desk->workArea()->subWindowList().size(), 1);
        if (maximised) desk->workArea()->subWindowList().first()->showMaximized();
        QPointer<QWidget> p(card);
        EXPECT_TRUE(card->close());
        // Deletion on close is posted as a DeferredDelete event that waits for the event loop. The
        // test runs no loop of its own, so the event is sent by hand, and processEvents() then
        // handles whatever follows from it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(p.isNull());
        EXPECT_TRUE(desk->workArea()->subWindowList().isEmpty());
    }
}

TEST_F(DesktopTest, TheCommandTreeRaisesTheChosenCommand)
{
    QDomDocument menu;
    // One group, AR101, holding one command, AR1010307. The tree's first top-level item is the
    // group.
    ASSERT_TRUE(menu.setContent(QStringLiteral(
        "<Menu SysID='AR'><node id='AR101' name='设置'><node id='AR1010307' name='客户档案' auth='AR1010307' "
        "cmdline=''/></node></Menu>")));
    desk->setMenu(menu);
    QSignalSpy spy(desk.get(), &Desktop::commandChosen);
    CommandTree* tree = desk->commandTree();
    tree->runItem(tree->topLevelItem(0));  // a group raises nothing
    EXPECT_EQ(spy.count(), 0);
    // The search ignores case, while the signal below carries the identifier as the menu spells
    // it.
    QTreeWidgetItem* leaf = tree->findCommand(QStringLiteral("ar1010307"));
    ASSERT_TRUE(leaf);
    tree->runItem(leaf);
    // The spy still holds a count of 0 from the group, so the one signal here comes from the
    // command.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("AR1010307"));
    EXPECT_EQ(spy[0][1].toString(), QStringLiteral("客户档案"));
}

TEST_F(DesktopTest, RemembersItsPlaceInTwips)
{
    // With nothing stored there is no place to restore, and the call says so by returning false.
    EXPECT_FALSE(desk->restoreGeometryFrom(*OpenUserSettings()));
    {
        // The block ends the settings object before the settings are opened again, so the values
        // are written by the time they are read.
        auto s = OpenUserSettings();
        s->setValue(QStringLiteral("Settings/MainLeft"), QStringLiteral("1500"));
        s->setValue(QStringLiteral("Settings/MainTop"), QStringLiteral("750"));
        s->setValue(QStringLiteral("Settings/MainWidth"), QStringLiteral("15000"));
        s->setValue(QStringLiteral("Settings/MainHeight"), QStringLiteral("9000"));
    }
    EXPECT_TRUE(desk->restoreGeometryFrom(*OpenUserSettings()));
    // The stored numbers are twips at 15 to the pixel: 15000 / 15 = 1000 and 9000 / 15 = 600. The
    // position is not compared.
    EXPECT_EQ(desk->geometry().size(), QSize(1000, 600));
}

TEST_F(DesktopTest, TheClosingGuardCanKeepTheDesktopOpen)
{
    desk->show();
    bool allow = false;
    // The guard captures the flag by reference, so changing it later alters the answer without
    // setting a new guard.
    desk->setCloseGuard([&] { return allow; });
    // A guard that returns false makes close() fail and keeps the window visible.
    EXPECT_FALSE(desk->close());
    EXPECT_TRUE(desk->isVisible());
    allow = true;
    EXPECT_TRUE(desk->close());
}

TEST_F(DesktopTest, TheScreenshotShowsAnOpenModalWindowOnTop)
{
    desk->resize(900, 600);
    desk->setWindowTitle(QStringLiteral("Pelo-应收款管理"));
    desk->show();
    QDialog dlg(desk.get());
    dlg.setObjectName(QStringLiteral("frmTypeSel"));
    dlg.setWindowTitle(QStringLiteral("单据类别"));
    dlg.resize(300, 200);
    // The dialog is filled with one plain colour, so a single pixel is enough to recognise it in
    // the picture.
    dlg.setAutoFillBackground(true);
    QPalette pal = dlg.palette();
    pal.setColor(QPalette::Window, QColor(200, 30, 30));
    dlg.setPalette(pal);

    QImage shot;
    // exec() blocks until the dialog ends, so the picture has to be taken from inside its event
    // loop. The zero timer fires once that loop runs, and reject() then lets exec() return.
    QTimer::singleShot(0, &dlg, [&] {
        shot = RenderDesktop(desk.get());
        dlg.reject();
    });
    dlg.exec();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 900);
    EXPECT_GE(shot.height(), 600);
    // The dialog stands over the desktop's middle.
    const QColor mid = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    // A 300 by 200 dialog centred over a 900 by 600 desktop covers about 300 to 600 across and 200
    // to 400 down, so the middle at 450, 300 lies well inside it. Any other colour means that the
    // dialog was left out or drawn beneath.
    EXPECT_EQ(mid, QColor(200, 30, 30));
}

TEST(Translations, QtsOwnButtonsSpeakChinese)
{
    // The translations go in before the box is made, because the buttons take their texts when
    // they are created.
    ASSERT_TRUE(InstallChineseTranslations(*qApp));
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("确定"));
    // The mnemonic mark is removed and two characters are compared, because a translated button
    // may carry its shortcut letter after the word, as in 取消(C).
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')).left(2), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')).left(2), QStringLiteral("保存"));
}

// A card whose content asks for a size of its own.
class Sized : public QWidget {
public:
    // The name is set at construction because ShowPlaced is called on the new widget at once and
    // the placement is found again by that name.
    Sized(const QString& name, QSize hint) : m_hint(hint) { setObjectName(name); }
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

TEST(WindowPlacement, FitPlaceKeepsWindowsInsideTheArea)
{
    const QRect area(0, 0, 1000, 700);
    struct Case {
        const char* name;
        QRect frame;
        QSize wanted;
        bool askMax;
        // Empty when no place was stored; FitPlace is then given a null pointer.
        std::optional<WindowPlace> kept;
        QRect geometry;
        bool maximized;
    };
    // A frame that sticks out is moved before it is cut. At 600, 400 a window of 800 by 500 would
    // reach 1400 and 900, so it goes back to 1000 - 800 = 200 and 700 - 500 = 200. A width of 1200
    // is cut to 1000 and the window is marked maximised. The last kept place moves from -300 to 0,
    // shrinks from 1400 to 1000 wide, and its top goes from 900 to 700 - 300 = 400.
    const Case cases[] = {
        {"the wanted size where it stands", {20, 30, 100, 100}, {800, 500}, false, {}, {20, 30, 800, 500}, false},
        {"pushed back inside", {600, 400, 100, 100}, {800, 500}, false, {}, {200, 200, 800, 500}, false},
        {"too wide: maximised", {0, 0, 100, 100}, {1200, 500}, false, {}, {0, 0, 1000, 500}, true},
        {"asked maximised", {0, 0, 100, 100}, {300, 200}, true, {}, {0, 0, 300, 200}, true},
        {"a kept place wins", {0, 0, 100, 100}, {800, 500}, false, WindowPlace{{50, 60, 400, 300}, false}, {50, 60, 400, 300}, false},
        {"a kept place off the area comes back", {0, 0, 100, 100}, {800, 500}, false,
         WindowPlace{{-300, 900, 1400, 300}, true}, {0, 400, 1000, 300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The geometry is checked for maximised windows too, since it is the size they return to.
        const WindowPlace p = FitPlace(area, c.frame, c.wanted, c.askMax, c.kept ? &*c.kept : nullptr);
        EXPECT_EQ(p.geometry, c.geometry);
        EXPECT_EQ(p.maximized, c.maximized);
    }
}

TEST_F(DesktopTest, CardsOpenAtTheirSizeAndComeBackWhereTheOperatorLeftThem)
{
    desk->resize(1280, 900);
    desk->show();
    // Lets the resize and the layout take effect, so that the viewport size read below is the real
    // one.
    QApplication::processEvents();
    // Places are kept for each operator, so the user has to be set before the first window is
    // opened.
    g.userId = QStringLiteral("demo");
    const QSize area = desk->workArea()->viewport()->size();
    // The size stays below the work area by 40 and 60 pixels, which leaves room for the frame; a
    // card too large for the area would open maximised and fail the check below.
    const QSize hint(qMin(700, area.width() - 40), qMin(420, area.height() - 60));

    auto* card = new Sized(QStringLiteral("frmCloseLr"), hint);
    ShowPlaced(card);
    QMdiSubWindow* frame = desk->workArea()->subWindowList().value(0);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_GE(card->width(), hint.width());
    EXPECT_GE(card->height(), hint.height());
    EXPECT_TRUE(desk->workArea()->viewport()->rect().contains(frame->geometry()));

    // Moved and made smaller, then closed: it opens there again.
    frame->setGeometry(30, 40, 500, 300);
    // The geometry is read back instead of assumed, since the frame may adjust what it was asked
    // for.
    const QRect left = frame->geometry();
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    auto* again = new Sized(QStringLiteral("frmCloseLr"), hint);
    ShowPlaced(again);
    // The first frame was deleted with its card, so the pointer must be fetched again. value(0)
    // gives null on an empty list, which the ASSERT catches.
    frame = desk->workArea()->subWindowList().value(0);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->geometry(), left);

    // Maximised, closed: maximised again; another operator has his own.
    frame->showMaximized();
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ShowPlaced(new Sized(QStringLiteral("frmCloseLr"), hint));
    EXPECT_TRUE(desk->workArea()->subWindowList().value(0)->isMaximized());
    // The windows are closed while the user is still demo, so the place stored on closing goes to
    // that operator. Changing the user first would file it under the other one.
    desk->workArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    g.userId = QStringLiteral("other");
    ShowPlaced(new Sized(QStringLiteral("frmCloseLr"), hint));
    // The second operator has no stored place, so the card opens at its own size although demo
    // left it maximised.
    EXPECT_FALSE(desk->workArea()->subWindowList().value(0)->isMaximized());
}

TEST_F(DesktopTest, TheCommandTreeHasTheKeyboardOnceAWindowCloses)
{
    desk->show();
    QApplication::processEvents();
    // A line edit takes the keyboard focus, so closing it really leaves the focus to be given to
    // something else.
    auto* card = new QLineEdit;
    card->setObjectName(QStringLiteral("frmBill"));
    ShowModeless(card);
    card->setFocus();
    QApplication::processEvents();
    desk->workArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // A second round handles events that were posted during the first.
    QApplication::processEvents();
    // Asks the desktop for its own focus widget, which does not depend on the desktop being the
    // active window of the system.
    EXPECT_EQ(desk->focusWidget(), desk->commandTree());
}

// A login holding each claim once: taking one this login holds already is
// refused as running here.
class HeldOnce : public Login {
public:
    // The database is in memory, so the stub needs no server and leaves no file behind.
    HeldOnce() : Login(QStringLiteral("sqlite::memory:")) {}
    QSet<QString> held;

    // Releasing reports whether the claim was held. Any other mode is refused while it is held; if
    // it is free, kClaimTake records it and the remaining modes merely report success.
    bool FunctionClaim(const QString& name, int mode, int) override
    {
        // Names are kept in upper case, so ar22101 meets the claim held as AR22101, while the
        // message repeats the name as it was given.
        const QString key = name.toUpper();
        if (mode == kClaimRelease) return held.remove(key);
        if (held.contains(key))
            return fail(loginerr::ClaimHeld, QStringLiteral("[%1]已经在本机运行，不能重复进入。").arg(name));
        if (mode == kClaimTake) held.insert(key);
        return true;
    }
};

// Entering again what runs already (the receipt card behind the maximised
// list) brings the running window forward beside the refusal; a claim that
// no window holds brings nothing forward.
TEST_F(DesktopTest, ASecondEntryBringsTheRunningWindowForward)
{
    auto sink = std::make_shared<test::ScriptedSink>();
    g.messageSink = sink;
    g.gLogin = std::make_shared<HeldOnce>();
    g.gWindows = std::make_shared<WindowRegistry>();
    QPointer<QWidget> card;
    // The opener builds the card and returns 1, the value that OpenWindow is expected to pass on.
    g.gWindows->add(QStringLiteral("frmCloseLr"), [&](const WindowRequest&) {
        card = new QWidget;
        card->setObjectName(QStringLiteral("frmCloseLr"));
        ShowModeless(card);
        return 1;
    });
    desk->show();
    TaskClaim claim = TaskClaim::take(QStringLiteral("AR22101"));
    ASSERT_TRUE(claim.held());
    WindowRequest r;
    r.name = QStringLiteral("frmCloseLr");
    // The claim travels with the request, which ties it to the window about to open. This tie lets
    // a later refusal find the card.
    r.claim = claim.handOver();
    ASSERT_EQ(OpenWindow(r), 1);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("frmClose"));
    ShowModeless(list);
    // The maximised list now covers the card, so bringing the card forward makes a visible
    // difference.
    desk->workArea()->activeSubWindow()->showMaximized();
    ASSERT_EQ(desk->GetActiveForm(), list);

    // The refusal does two things: it shows the message and it raises the window that belongs to
    // the claim.
    EXPECT_FALSE(TaskClaim::take(QStringLiteral("ar22101")).held());
    EXPECT_EQ(desk->GetActiveForm(), card.data());
    ASSERT_EQ(sink->shown().size(), 1u);
    EXPECT_EQ(sink->shown()[0].prompt, QStringLiteral("[ar22101]已经在本机运行，不能重复进入。"));

    ActivateForm(QStringLiteral("frmClose"));
    // This claim is held in a variable and not handed to any window, so the refusal on the next
    // line has nothing to raise and the list stays in front.
    TaskClaim other = TaskClaim::take(QStringLiteral("AR0509"));
    EXPECT_FALSE(TaskClaim::take(QStringLiteral("AR0509")).held());
    EXPECT_EQ(desk->GetActiveForm(), list);
    EXPECT_EQ(sink->shown().size(), 2u);
}

// The window menu's arrangements over the work area: bands across the
// width, columns side by side, a cascade, and the minimised ones along the
// bottom; a maximised window gives up its size to take part.
TEST_F(DesktopTest, TheArrangementsShareTheWorkArea)
{
    desk->show();
    EXPECT_FALSE(desk->HasForms());
    QList<QWidget*> forms;
    for (const char* name : {"frmVouchList", "frmVouchLr", "frmCloseLr"}) {
        forms << new QWidget;
        forms.last()->setObjectName(QLatin1String(name));
        ShowModeless(forms.last());
    }
    EXPECT_TRUE(desk->HasForms());
    // Creation order keeps each index on the same window, whatever the activations and
    // arrangements do to the stacking order.
    const QList<QMdiSubWindow*> subs = desk->workArea()->subWindowList(QMdiArea::CreationOrder);
    const QRect area = desk->workArea()->viewport()->rect();
    const auto frames = [&] {
        QList<QRect> out;
        for (QMdiSubWindow* s : subs) out << s->geometry();
        return out;
    };
    for (const bool bands : {true, false}) {
        SCOPED_TRACE(bands ? "horizontal" : "vertical");
        // Maximised afresh before each arrangement, so both directions have to bring the window
        // back to normal size first.
        subs.last()->showMaximized();
        desk->ArrangeForms(bands ? FormArrangement::TileHorizontal : FormArrangement::TileVertical);
        const QList<QRect> r = frames();
        int covered = 0;
        for (int i = 0; i < r.size(); ++i) {
            EXPECT_FALSE(subs[i]->isMaximized());
            EXPECT_EQ(bands ? r[i].width() : r[i].height(), bands ? area.width() : area.height());
            // QRect::bottom() is top + height - 1, so a band from 0 with height 200 ends at 199
            // and the next must start at 200. The same holds for right().
            if (i > 0) EXPECT_EQ(bands ? r[i].top() : r[i].left(), bands ? r[i - 1].bottom() + 1 : r[i - 1].right() + 1);
            covered += bands ? r[i].height() : r[i].width();
        }
        // Together with the touching edges this shows that the windows fill the area without a
        // gap, including pixels left over when three windows do not divide it evenly.
        EXPECT_EQ(covered, bands ? area.height() : area.width());
    }
    desk->ArrangeForms(FormArrangement::Cascade);
    const QList<QRect> c = frames();
    // Checks just the direction of the cascade, right and down, and leaves the step between
    // windows open.
    EXPECT_LT(c[0].topLeft().x(), c[1].topLeft().x());
    EXPECT_LT(c[1].topLeft().y(), c[2].topLeft().y());

    subs[0]->showMinimized();
    subs[2]->showMinimized();
    // Moved away from the corner, so the arrangement has to bring it back for the checks below to
    // hold.
    subs[0]->move(200, 10);
    desk->ArrangeForms(FormArrangement::ArrangeIcons);
    EXPECT_EQ(subs[0]->geometry().bottom(), area.bottom());
    EXPECT_EQ(subs[0]->x(), 0);
    EXPECT_EQ(subs[2]->geometry().bottom(), area.bottom());
    // The window in the middle is not minimised and takes no room in the row, so the third one's
    // icon follows the first directly.
    EXPECT_EQ(subs[2]->x(), subs[0]->width());
}

}  // namespace
}  // namespace arap
