// The tool bar of the list windows: its buttons in order with their
// pictures and tips, the large-button bar carrying the same buttons (a
// large button runs the list's handler), and the groups of buttons the
// operator's rights hide closing up their separators.
#include "platform/db/Db.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/DemoSystem.h"
#include "settlements/windows/frmBalanceList.h"
#include "settlements/windows/frmClose.h"
#include "settlements/windows/frmVouch.h"
#include "shell/Globals.h"
#include "shell/windows/frmMain.h"
#include "support/DemoSession.h"

#include <QAction>
#include <QImage>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace arap::test {
namespace {

class ListToolBarTest : public DemoSessionFixture {
protected:
    // Logs in an operator of the demo account set with just these rights.
    void loginOperator(const QString& id, const QStringList& rights)
    {
        {
            const std::unique_ptr<Db> sys = system->connect();
            if (sys->scalar(QStringLiteral("SELECT count(*) FROM UA_User WHERE cUser_Id = ?"), {id}).toInt() == 0) {
                admin::addUser(*sys, id, id, false);
                admin::setPassword(*sys, id, QStringLiteral("pw-") + id);
                admin::allowAccountSet(*sys, id, demo::kAccId);
                for (const QString& r : rights) admin::grantRight(*sys, id, demo::kAccId, r);
            }
        }
        loginAs(id);
    }
    // The shown entries of the bar: keys, "|" for a separator.
    static std::string shown(const QToolBar& bar)
    {
        QStringList out;
        for (QAction* a : bar.actions())
            if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        return out.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_F(ListToolBarTest, TheBarShowsTheListsButtonsAndClosesUpTheGroupsRightsHide)
{
    using Make = std::function<std::unique_ptr<ListWindow>()>;
    const Make vouch = [] { return std::make_unique<frmVouch>(); };
    const Make close = [] { return std::make_unique<frmClose>(); };
    const Make balance = [] { return std::make_unique<frmBalanceList>(); };
    const std::string all =
        "Print Preview Output | Add Delete | SelectAll CancelAll Sign CancelSign | Filter Locate | Vouch Column Refresh | Help Quit";
    // Without the entry and audit rights the groups they empty leave one
    // separator.
    const std::string viewing = "Print Preview Output | SelectAll CancelAll | Filter Locate | Vouch Column Refresh | Help Quit";
    const struct {
        const char* name;
        const char* operatorId;  // none: the supervisor
        QStringList rights;
        Make make;
        std::string expected;
    } cases[] = {
        {"document list, supervisor", nullptr, {}, vouch, all},
        {"document list, entry only", "clerk", {QStringLiteral("AR0501")}, vouch,
         "Print Preview Output | Add Delete | SelectAll CancelAll | Filter Locate | Vouch Column Refresh | Help Quit"},
        {"document list, viewing", "viewer", {}, vouch, viewing},
        {"receipt list, viewing", "viewer", {}, close, viewing},
        // The settlement list has no rights key: every button stays.
        {"settlement list, viewing", "viewer", {}, balance,
         "Print Preview Output | SelectAll CancelAll Sign CancelSign | Filter Locate | Balance Contract Column Refresh | Help "
         "Quit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.operatorId) loginOperator(QLatin1String(c.operatorId), c.rights);
        else loginSupervisor();
        std::unique_ptr<ListWindow> w = c.make();
        w->Start();
        QToolBar* bar = w->toolBar();
        QToolBar* big = w->bigButtonBar();
        EXPECT_EQ(shown(*bar), c.expected);
        EXPECT_EQ(big->objectName(), "CTBCtrl1");
        EXPECT_EQ(big->actions(), bar->actions()) << "the large buttons are the same buttons";

        // Every button has its own picture and its caption as tip.
        QSet<QByteArray> pictures;
        int buttons = 0;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            ++buttons;
            EXPECT_EQ(a->toolTip(), a->text()) << a->objectName().toStdString();
            ASSERT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
            const QImage image = a->icon().pixmap(16, 16).toImage();
            pictures.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        }
        EXPECT_EQ(pictures.size(), buttons) << "two buttons share a picture";

        // Shown, the large bar replaces the tool bar and its buttons act.
        w->show();
        big->show();
        w->Form_Resize();
        EXPECT_FALSE(bar->isVisible());
        big->hide();
        w->Form_Resize();
        EXPECT_TRUE(bar->isVisible());
        big->show();
        w->Form_Resize();
        auto* quit = qobject_cast<QToolButton*>(big->widgetForAction(w->button(QStringLiteral("Quit"))));
        ASSERT_NE(quit, nullptr);
        quit->click();
        EXPECT_FALSE(w->isVisible()) << "the large Quit unloads the list";
    }
}

// A list opens with the bar the main window's "显示大按钮" asks for: the
// large bar while the item is unticked, the tool bar while it is ticked.
TEST_F(ListToolBarTest, ANewListShowsTheBarTheMainWindowsBigButtonItemAsks)
{
    loginSupervisor();
    frmMain main;
    globals().gMainForm = &main;
    QAction* item = main.findChild<QAction*>(QStringLiteral("mnuBigButton"));
    ASSERT_NE(item, nullptr);
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        item->setChecked(ticked);
        EXPECT_EQ(BigButtonTicked(), ticked);
        frmVouch w;
        w.Start();
        w.show();
        w.Form_Resize();
        EXPECT_EQ(w.bigButtonBar()->isVisible(), !ticked);
        EXPECT_EQ(w.toolBar()->isVisible(), ticked);
        w.hide();
    }
    globals().gMainForm.clear();
    EXPECT_TRUE(BigButtonTicked()) << "without a main window the item is as designed: ticked";
}

}  // namespace
}  // namespace arap::test
