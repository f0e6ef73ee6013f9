// The shell's own windows: About, the accounting calendar and the web
// window, and the appearance settings of the desktop.
#include "WindowTestFixture.h"
#include "arap-desk/ModuleWindows.h"
#include "platform/db/Db.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/Login.h"
#include "shell/windows/Appearance.h"
#include "shell/LoginSession.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmAbout.h"
#include "shell/windows/frmBrowser.h"
#include "shell/windows/frmKJYL.h"
#include "shell/windows/frmMain.h"
#include "support/LoginEnv.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>

namespace arap::test {

// Takes the addresses the web window hands to the user's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in the order the addresses arrive. The web test clears it between steps, so its sizes
    // and indexes count from the last clear.
    QList<QUrl> urls;
public slots:
    // Qt looks this slot up by the name string given in SetUp, so a rename here has to be made
    // there too, and it must keep taking a single QUrl.
    void open(const QUrl& url) { urls << url; }
};

namespace {

// Gives each test settings paths inside its own temporary directory and sends http and https
// addresses to the catcher, so no test starts a real browser for them.
class ShellWindowsTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base runs first, so nothing it does to g can overwrite the two paths set below.
        WindowTest::SetUp();
        g.settingsDir = dir.filePath(QStringLiteral("settings"));
        // Only the path is set. The file itself does not exist until writeSystemSettings runs, and
        // the "no file" case depends on that.
        g.systemSettingsFile = dir.filePath(QStringLiteral("system.ini"));
        // Qt keeps one handler per scheme for the whole process. Schemes other than these two are
        // not routed to the catcher.
        for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "open");
    }
    void TearDown() override
    {
        // The registration outlives a single test unless it is taken back, and the catcher goes
        // away with this fixture object.
        for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        WindowTest::TearDown();
    }
    // Each call replaces the whole file, because WriteOnly on its own truncates. The text is
    // flushed when f is destroyed on return, so a read straight after the call sees it. The ASSERT
    // needs a void function and leaves only this helper, not the calling test.
    void writeSystemSettings(const QByteArray& text)
    {
        QFile f(g.systemSettingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir dir;
    UrlCatcher catcher;
};

TEST_F(ShellWindowsTest, AppearanceComesFromTheSystemSettingsFileOrItsDefaults)
{
    struct Case {
        const char* name;
        QByteArray file;  // empty: no file at all
        bool bigButton;
        int style;
        bool userDefine;
        int fontSize;
        const char* text;
    };
    // A key that is absent falls back to big buttons, style 1, no own title and size 16. The
    // letter for the toolbar style is taken in either case: "p" gives small buttons. Text that
    // does not parse also gives the default, so "Style=big" ends as 1 and "yes" does not count as
    // true. A value under a different section is ignored, which is why the last row still has big
    // buttons.
    const Case cases[] = {
        {"no file", QByteArray(), true, 1, false, 16, "OrvellePelo-中小企业管理软件"},
        {"small buttons in lower case", "[SOFTWARE\\Orvelle\\Kelm\\V3.200\\Appearance]\nToolbar Style=p\nStyle=2\n", false,
         2, false, 16, "OrvellePelo-中小企业管理软件"},
        {"own title", "[SOFTWARE\\Orvelle\\Kelm\\V3.200\\Appearance]\nOther User Define=true\n"
                      "Other Text Content=华东机械, 欢迎\nOther Text FontSize=22\nToolbar Style=T\n",
         true, 1, true, 22, "华东机械, 欢迎"},
        {"values that are not numbers", "[SOFTWARE\\Orvelle\\Kelm\\V3.200\\Appearance]\nStyle=big\n"
                                        "Other Text FontSize=large\nOther User Define=yes\n",
         true, 1, false, 16, "OrvellePelo-中小企业管理软件"},
        {"another key only", "[SOFTWARE\\Orvelle\\Kelm\\V3.200\\Other]\nToolbar Style=P\n", true, 1, false, 16,
         "OrvellePelo-中小企业管理软件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row without a file writes nothing, so a file left by an earlier row would otherwise be
        // read in its place.
        QFile::remove(g.systemSettingsFile);
        if (!c.file.isEmpty()) writeSystemSettings(c.file);
        // Starts from the opposite of the expected flag, and from a style no row expects, so the
        // checks pass only if ReadAppearance really assigns both.
        g.gBigButton = !c.bigButton;
        g.gAppearanceStyle = 99;
        ReadAppearance();
        EXPECT_EQ(g.gBigButton, c.bigButton);
        EXPECT_EQ(g.gAppearanceStyle, c.style);
        EXPECT_EQ(g.gAppearance.UserDefine, c.userDefine);
        EXPECT_EQ(g.gAppearance.TextFontSize, c.fontSize);
        EXPECT_EQ(g.gAppearance.TextContent, QString::fromUtf8(c.text));
        // No row sets a font name, so the default is expected every time.
        EXPECT_EQ(g.gAppearance.TextFontName, QStringLiteral("宋体"));
    }
    // A value is cut to 128 characters.
    writeSystemSettings("[SOFTWARE\\Orvelle\\Kelm\\V3.200\\Appearance]\nOther Picture Path=" + QByteArray(300, 'a') + "\n");
    EXPECT_EQ(RegReadMachine(kAppearanceKey, QStringLiteral("Other Picture Path")).size(), 128);
    // The main window reads it at load: the big-button item shows the opposite.
    writeSystemSettings("[SOFTWARE\\Orvelle\\Kelm\\V3.200\\Appearance]\nToolbar Style=P\n");
    // The last row of the table left the flag true and ReadAppearance has not been called since,
    // so a false flag after this line comes from building the window.
    frmMain main;
    EXPECT_FALSE(g.gBigButton);
}

TEST_F(ShellWindowsTest, TheAboutBoxNamesTheModuleAndShowsTheSystemInformation)
{
    g.sysId = QStringLiteral("AP");
    // Set before the box is built, since the title label carries this text between "Jorb-" and
    // "V3.20".
    g.appTitle = QStringLiteral("应付款管理");
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 OrvellePelo-中小企业管理软件"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Jorb-应付款管理V3.20"));
    EXPECT_FALSE(about.picIcon->pixmap().isNull());
    EXPECT_EQ(about.cmdSysInfo->text(), QStringLiteral("系统信息(&S)…"));

    QString shown;
    // The handler must be in place before the click, because the window comes up while click() is
    // still running. The text is copied out here so that it can be checked afterwards.
    modals().expect(QStringLiteral("frmSysInfo"), [&](QWidget& w) {
        shown = w.findChild<QPlainTextEdit*>(QStringLiteral("txtSysInfo"))->toPlainText();
        return 0;
    });
    about.cmdSysInfo->click();
    // qVersion() is the version of the Qt library loaded at run time, so the check follows the
    // installed library and not the headers.
    EXPECT_TRUE(shown.contains(QString::fromLatin1(qVersion()))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("操作系统")));
    about.cmdOK->click();
    EXPECT_EQ(about.result(), int(QDialog::Accepted));
}

TEST_F(ShellWindowsTest, TheCalendarListsTwelvePeriodsOfTheGeneralLedgersCalendar)
{
    LoginEnv env;
    env.addUser(QStringLiteral("boss"), QStringLiteral("王主管"), {}, true);
    {
        // Periods from the 26th of the month before to the 25th; the
        // receivables start in May.
        auto acc = env.account();
        // Clears whatever periods the account already has, so that the grid's twelve rows can only
        // be the ones inserted below.
        acc->exec(QStringLiteral("DELETE FROM arap_Period"));
        for (int p = 1; p <= 12; ++p) {
            // Each begin is counted from the same first date. Period 1 runs from 2024-12-26 to
            // 2025-01-25 and period 12 from 2025-11-26 to 2025-12-25. Every month has a 26th, so
            // addMonths never has to shorten a date.
            const QDate begin = QDate(2024, 12, 26).addMonths(p - 1);
            acc->insertRow(QStringLiteral("arap_Period"), {{QStringLiteral("iPeriod"), p},
                                                           {QStringLiteral("dBegin"), begin},
                                                           {QStringLiteral("dEnd"), begin.addMonths(1).addDays(-1)}});
        }
        // This date falls in period 5 (26 April to 25 May), yet the calendar must still list the
        // four periods before it.
        SetSystemStartDate(*acc, QStringLiteral("AR"), QDate(2025, 5, 1));
    }
    auto login = env.login(QStringLiteral("boss"), QStringLiteral("AR"), QDate(2025, 6, 1));
    ASSERT_TRUE(login);
    ASSERT_TRUE(InstallLogin(g, login));

    frmKJYL cal;
    EXPECT_EQ(cal.windowTitle(), QStringLiteral("会计日历"));
    // The column headings are not counted as a row, so period 1 is row 0. The counts are asserted
    // because item() returns null outside the grid and the row helper below dereferences it.
    ASSERT_EQ(cal.MsGrid1->rowCount(), 12);
    ASSERT_EQ(cal.MsGrid1->columnCount(), 3);
    EXPECT_EQ(cal.MsGrid1->horizontalHeaderItem(1)->text(), QStringLiteral("开始日期"));
    const auto row = [&](int r) {
        return QStringList{cal.MsGrid1->item(r, 0)->text(), cal.MsGrid1->item(r, 1)->text(),
                           cal.MsGrid1->item(r, 2)->text()};
    };
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("01"), QStringLiteral("2024.12.26"), QStringLiteral("2025.01.25")}));
    EXPECT_EQ(row(11), (QStringList{QStringLiteral("12"), QStringLiteral("2025.11.26"), QStringLiteral("2025.12.25")}));
    // The cursor starts on the begin date of the first period, although the login date of 1 June
    // lies in period 6.
    EXPECT_EQ(cal.MsGrid1->currentRow(), 0);
    EXPECT_EQ(cal.MsGrid1->currentColumn(), 1);
    cal.Command1->click();
    EXPECT_EQ(cal.result(), int(QDialog::Rejected));
}

TEST_F(ShellWindowsTest, TheWebWindowOpensAddressesInTheBrowserAndKeepsEachOnceAtTheTop)
{
    // No start address by default: nothing opens at load.
    {
        // Built and destroyed inside its own block, before a start address is stored.
        frmBrowser idle;
        EXPECT_TRUE(catcher.urls.isEmpty());
        EXPECT_EQ(idle.windowTitle(), QStringLiteral("网上Orvelle"));
        EXPECT_TRUE(idle.addresses().isEmpty());
    }
    // Has to be stored before the next window is built, since the address is opened during
    // construction.
    OpenUserSettings()->setValue(QStringLiteral("Browser/StartAddress"), QStringLiteral("https://www.example.com/"));
    frmBrowser web;
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first(), QUrl(QStringLiteral("https://www.example.com/")));
    EXPECT_EQ(web.windowTitle(), QStringLiteral("https://www.example.com/"));

    EXPECT_TRUE(web.Navigate(QStringLiteral("www.example.org")));
    EXPECT_TRUE(web.Navigate(QStringLiteral("https://www.example.com/")));
    EXPECT_EQ(web.addresses(), (QStringList{QStringLiteral("https://www.example.com/"),
                                            QStringLiteral("http://www.example.org")}));
    // Enter in the address box.
    web.cboAddress->setEditText(QStringLiteral("http://www.example.org"));
    // Filling the box is not the same as pressing Enter, so the signal is emitted by hand in place
    // of a key press.
    emit web.cboAddress->lineEdit()->returnPressed();
    EXPECT_EQ(web.addresses().first(), QStringLiteral("http://www.example.org"));
    EXPECT_EQ(web.addresses().size(), 2);

    // Back and forward walk the pages opened.
    catcher.urls.clear();
    // The last two pages opened were com and then org, so back hands over com and forward org.
    // Both go to the browser again, hence two new addresses in the catcher.
    web.GoBack();
    web.GoForward();
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls.at(0), QUrl(QStringLiteral("https://www.example.com/")));
    EXPECT_EQ(catcher.urls.at(1), QUrl(QStringLiteral("http://www.example.org")));

    // Only web addresses leave the program.
    catcher.urls.clear();
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c"}) {
        SCOPED_TRACE(address);
        // Emptied each round, so that every refused address must bring exactly one message of its
        // own.
        sink().clear();
        EXPECT_FALSE(web.Navigate(QLatin1String(address)));
        EXPECT_EQ(sink().shown().size(), 1u);
    }
    EXPECT_TRUE(catcher.urls.isEmpty());
}

TEST_F(ShellWindowsTest, TheMainWindowsMenusOpenTheShellWindows)
{
    // The registry is created and filled before the main window, whose menu items open the windows
    // registered in it.
    g.gWindows = std::make_shared<WindowRegistry>();
    RegisterModuleWindows(*g.gWindows);
    frmMain main;
    modals().expect(QStringLiteral("frmKJYL"), 0);
    main.action(QStringLiteral("mnuCanlendar"))->trigger();
    modals().expect(QStringLiteral("frmAbout"), 0);
    main.action(QStringLiteral("mnuHelpAbout"))->trigger();
    EXPECT_EQ(modals().shown(), (QStringList{QStringLiteral("frmKJYL"), QStringLiteral("frmAbout")}));
    main.action(QStringLiteral("mnuHelpWWW"))->trigger();
    // The second trigger must not leave a second web window: the count below expects one visible
    // window.
    main.action(QStringLiteral("mnuHelpWWW"))->trigger();
    int webWindows = 0;
    // The menu action hands back no window, so it is found by object name among the top-level
    // widgets. Hidden ones are left out of the count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmBrowser") && w->isVisible()) ++webWindows;
    EXPECT_EQ(webWindows, 1);
    EXPECT_TRUE(sink().shown().empty());
}

// The window menu's arrangements are offered while a window is open in the
// host's work area and hand the choice to the host.
TEST_F(ShellWindowsTest, TheWindowMenuArrangesTheOpenWindows)
{
    // A host that opens nothing: HasForms answers from a flag the test sets, and ArrangeForms
    // records what it was asked. GetActiveForm stays null, so the menu items have to follow
    // HasForms.
    struct Host : FormProxy {
        bool forms = false;
        QList<FormArrangement> asked;
        QWidget* GetActiveForm() override { return nullptr; }
        void ShowForm(QWidget* form) override { form->show(); }
        void BringToFront(QWidget*) override {}
        QWidget* frameWindow() override { return nullptr; }
        bool HasForms() override { return forms; }
        void ArrangeForms(FormArrangement how) override { asked << how; }
    };
    // The test keeps its own pointer beside the one in g, to switch the flag and read the record
    // while the main window uses the same host.
    auto host = std::make_shared<Host>();
    g.gFrmProxy = host;
    frmMain main;
    QMenu* win = main.findChild<QMenu*>(QStringLiteral("mnuWindow"));
    ASSERT_NE(win, nullptr);
    // The order of this table is also the order expected in the host's record at the end.
    const struct {
        const char* item;
        FormArrangement how;
    } items[] = {{"mnuWindowTileHorizontal", FormArrangement::TileHorizontal},
                 {"mnuWindowTileVertical", FormArrangement::TileVertical},
                 {"mnuWindowCascade", FormArrangement::Cascade},
                 {"mnuWindowArrangeIcons", FormArrangement::ArrangeIcons}};
    // False comes first, so the loop ends with forms open and the items enabled for the triggers
    // that follow.
    for (const bool open : {false, true}) {
        host->forms = open;
        // The items are brought up to date when the menu is about to show. The signal is emitted
        // by hand because the menu is never popped up here.
        emit win->aboutToShow();
        for (const auto& i : items) EXPECT_EQ(main.action(QLatin1String(i.item))->isEnabled(), open) << i.item;
    }
    for (const auto& i : items) main.action(QLatin1String(i.item))->trigger();
    // Comparing the whole list also catches a choice passed on twice, left out or sent in the
    // wrong order.
    EXPECT_EQ(host->asked, (QList<FormArrangement>{FormArrangement::TileHorizontal, FormArrangement::TileVertical,
                                                   FormArrangement::Cascade, FormArrangement::ArrangeIcons}));
}

}  // namespace
}  // namespace arap::test

#include "shell_windows_test.moc"
