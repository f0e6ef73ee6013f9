#include "platform/host/CommandTree.h"
#include "platform/host/Desktop.h"
#include "shell/Globals.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace arap {
namespace {

class Refusing : public QWidget {
public:
    bool dirty = true;

protected:
    void closeEvent(QCloseEvent* e) override { dirty ? e->ignore() : e->accept(); }
};

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desk = std::make_unique<Desktop>();
        g.gFrmProxy = std::shared_ptr<FormProxy>(desk.get(), [](FormProxy*) {});
        g.settingsDir = dir.path();
        scope = std::make_unique<GlobalsScope>(g);
    }
    void TearDown() override
    {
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
    EXPECT_EQ(desk->GetActiveForm(), card);

    EXPECT_TRUE(ActivateForm(QStringLiteral("FRMVOUCHLIST")));
    EXPECT_EQ(desk->workArea()->activeSubWindow()->widget(), list);
    EXPECT_EQ(desk->GetActiveForm(), list);

    // Unloading the window takes its frame in the work area with it.
    QPointer<QWidget> p(card);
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
    EXPECT_FALSE(UnloadForm(card));
    EXPECT_EQ(desk->workArea()->subWindowList().size(), 1);
    EXPECT_TRUE(IsOpenForm(card));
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
        card->setAttribute(Qt::WA_DeleteOnClose, true);
        ShowModeless(card);
        ASSERT_EQ(desk->workArea()->subWindowList().size(), 1);
        if (maximised) desk->workArea()->subWindowList().first()->showMaximized();
        QPointer<QWidget> p(card);
        EXPECT_TRUE(card->close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(p.isNull());
        EXPECT_TRUE(desk->workArea()->subWindowList().isEmpty());
    }
}

TEST_F(DesktopTest, TheCommandTreeRaisesTheChosenCommand)
{
    QDomDocument menu;
    ASSERT_TRUE(menu.setContent(QStringLiteral(
        "<Menu SysID='AR'><node id='AR101' name='设置'><node id='AR1010307' name='客户档案' auth='AR1010307' "
        "cmdline=''/></node></Menu>")));
    desk->setMenu(menu);
    QSignalSpy spy(desk.get(), &Desktop::commandChosen);
    CommandTree* tree = desk->commandTree();
    tree->runItem(tree->topLevelItem(0));  // a group raises nothing
    EXPECT_EQ(spy.count(), 0);
    QTreeWidgetItem* leaf = tree->findCommand(QStringLiteral("ar1010307"));
    ASSERT_TRUE(leaf);
    tree->runItem(leaf);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("AR1010307"));
    EXPECT_EQ(spy[0][1].toString(), QStringLiteral("客户档案"));
}

TEST_F(DesktopTest, RemembersItsPlaceInTwips)
{
    EXPECT_FALSE(desk->restoreGeometryFrom(*OpenUserSettings()));
    {
        auto s = OpenUserSettings();
        s->setValue(QStringLiteral("Settings/MainLeft"), QStringLiteral("1500"));
        s->setValue(QStringLiteral("Settings/MainTop"), QStringLiteral("750"));
        s->setValue(QStringLiteral("Settings/MainWidth"), QStringLiteral("15000"));
        s->setValue(QStringLiteral("Settings/MainHeight"), QStringLiteral("9000"));
    }
    EXPECT_TRUE(desk->restoreGeometryFrom(*OpenUserSettings()));
    EXPECT_EQ(desk->geometry().size(), QSize(1000, 600));
}

TEST_F(DesktopTest, TheClosingGuardCanKeepTheDesktopOpen)
{
    desk->show();
    bool allow = false;
    desk->setCloseGuard([&] { return allow; });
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
    dlg.setAutoFillBackground(true);
    QPalette pal = dlg.palette();
    pal.setColor(QPalette::Window, QColor(200, 30, 30));
    dlg.setPalette(pal);

    QImage shot;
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
    EXPECT_EQ(mid, QColor(200, 30, 30));
}

}  // namespace
}  // namespace arap
