// Start-up, log-off and re-register of the module through its facade, on a
// small account set: a supervisor and an accountant, the receivables side
// started on the first of the year.
#include "WindowTestFixture.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/host/HostReports.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/suite/VoucherTemplate.h"
#include "shell/ErrorLog.h"
#include "shell/Startup.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ProductFacade.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <optional>

namespace arap::test {
namespace {

// The login date used throughout. The portal lines and the status bar check repeat it as text, so
// a change here has to be made there too.
const QDate kDate(2026, 3, 31);

// The interactive login dialog, answered from a plan: fields to enter, or
// nothing (the user cancels).
class PlannedPrompt : public ILoginPrompt {
public:
    // One entry is used up per ask(), front first; an entry without a value is a planned cancel.
    std::deque<std::optional<LoginFields>> answers;
    // Keeps the error texts handed to the dialog when it is shown again after a refusal.
    QStringList refusalsSeen;
    int asked = 0;
    bool ask(const QList<AccountSetChoice>&, LoginFields& fields, const QString& errorText) override
    {
        ++asked;
        if (!errorText.isEmpty()) refusalsSeen << errorText;
        // An empty queue also counts as a cancel, so a start that asks more often than planned
        // ends instead of hanging. Only a planned cancel is popped, as there is nothing to pop
        // from an empty queue.
        if (answers.empty() || !answers.front()) {
            if (!answers.empty()) answers.pop_front();
            return false;
        }
        fields = *answers.front();
        answers.pop_front();
        return true;
    }
    // The year is fixed at 2026, the year of the account sets these tests create.
    void enter(const QString& acc, const QString& user, const QString& password, const QDate& date = kDate)
    {
        answers.push_back(LoginFields{acc, 2026, user, password, date});
    }
    void cancel() { answers.push_back(std::nullopt); }
};

class RecordingReports : public IReportMgr {
public:
    QStringList open;
    QStringList closed;
    QStringList openReports() const override { return open; }
    // Takes the name out of the open list as well, so openReports() shrinks while the caller is
    // closing reports, as it would with a real host.
    void closeReport(const QString& name) override
    {
        closed << name;
        open.removeOne(name);
    }
};

class Frame : public FormProxy {
public:
    // A plain member, not a heap object: TearDown() must not schedule it for deletion. Its
    // geometry is what log-off stores as the window's place.
    QWidget window;
    QWidget* GetActiveForm() override { return nullptr; }
    void ShowForm(QWidget* form) override { form->show(); }
    void BringToFront(QWidget*) override {}
    QWidget* frameWindow() override { return &window; }
};

// A window with unsaved work: as long as dirty is set it ignores the close event, so
// QWidget::close() returns false and the window stays.
class Refusing : public QWidget {
public:
    explicit Refusing(const QString& name) { setObjectName(name); }
    bool dirty = true;

protected:
    void closeEvent(QCloseEvent* e) override { dirty ? e->ignore() : e->accept(); }
};

// Works on two databases: the system one with users, rights, sessions and claims, and the account
// set's own one. SetUp() fills both and builds a facade but does not start the module, so a test
// can still change the data or the plan before it calls start().
class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys = std::make_unique<TestDatabase>(SchemaKind::System);
        account = std::make_unique<TestDatabase>(SchemaKind::Account);
        sysDb = sys->connect();
        admin::AccountSetSpec spec{QStringLiteral("001"), 2026, QStringLiteral("演示账套"), QStringLiteral("上海演示机械有限公司"),
                                   QStringLiteral("人民币"), account->url()};
        // Registers the account set together with the address of its database, which is how a
        // login on "001" finds it.
        admin::createAccountSet(*sysDb, sys->url(), spec);
        admin::addUser(*sysDb, QStringLiteral("demo"), QStringLiteral("张会计"), false);
        admin::setPassword(*sysDb, QStringLiteral("demo"), QStringLiteral("pw-demo"));
        admin::allowAccountSet(*sysDb, QStringLiteral("demo"), QStringLiteral("001"));
        // The accountant gets the group AR102 and nothing else. The tests of the command tree and
        // of a refused claim rest on this one right.
        admin::grantRight(*sysDb, QStringLiteral("demo"), QStringLiteral("001"), QStringLiteral("AR102"));
        // The supervisor is given neither an account set nor a right, since the flag in the last
        // argument has to be enough for both.
        admin::addUser(*sysDb, QStringLiteral("boss"), QStringLiteral("王主管"), true);
        admin::setPassword(*sysDb, QStringLiteral("boss"), QStringLiteral("pw-boss"));
        accDb = account->connect();
        SetSystemStartDate(*accDb, QStringLiteral("AR"), QDate(2026, 1, 1));

        // Made before makeFacade(), which hands this pointer to the facade's environment. Answers
        // can still be added later, because both share the object.
        prompt = std::make_shared<PlannedPrompt>();
        makeFacade();
    }
    void TearDown() override
    {
        // The facade goes first, so that messages shown while it shuts down are still compared
        // with the plan, and the databases are still there for it.
        facade.reset();
        sink->verifyPlanUsed();
        modals->verifyPlanUsed();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &frame->window) w->deleteLater();
        // No event loop runs in the tests, so deferred deletions would stay queued and the windows
        // would leak into the next test. This call carries them out now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void makeFacade()
    {
        // The old facade is destroyed before the new one is built; a plain assignment would let
        // the two exist together for a moment.
        facade.reset();
        FacadeEnvironment env;
        env.systemUrl = sys->url();
        env.loginPrompt = prompt;
        env.lockDir = dir.filePath(QStringLiteral("locks"));
        env.tempDir = dir.path();
        env.dataDir = dir.filePath(QStringLiteral("data"));
        env.settingsDir = dir.filePath(QStringLiteral("settings"));
        facade = std::make_unique<clsProductFacade>(env);
        sink = std::make_shared<ScriptedSink>();
        modals = std::make_shared<ScriptedModal>();
        g().messageSink = sink;
        g().modalRunner = modals;
        // An empty registry: commands find no window until a test adds one, which keeps the real
        // windows out of these tests.
        g().gWindows = std::make_shared<WindowRegistry>();
        facade->SetReportMgr(reports);
        facade->SetFrmProxy(frame);
    }

    Globals& g() { return facade->session(); }
    // Asks for the module's current main window, so it gives null before a start and after
    // log-off. Don't keep the pointer across either.
    frmMain* main() { return MainForm(); }
    // Passing the command line is what starts the module; an empty one means an interactive start.
    bool start(const QString& cmd = QString()) { return facade->SetCommandLine(cmd); }
    int claimsHeld()
    {
        // Counts the claims of all sessions, not just those of the facade under test.
        return sysDb->scalar(QStringLiteral("SELECT count(*) FROM arap_Claim")).toInt();
    }

    // Declared first and therefore destroyed last: the databases, the facade and its files are
    // gone before the folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<TestDatabase> sys;
    std::unique_ptr<TestDatabase> account;
    std::unique_ptr<Db> sysDb;
    std::unique_ptr<Db> accDb;
    std::shared_ptr<PlannedPrompt> prompt;
    std::shared_ptr<RecordingReports> reports = std::make_shared<RecordingReports>();
    std::shared_ptr<Frame> frame = std::make_shared<Frame>();
    std::shared_ptr<ScriptedSink> sink;
    std::shared_ptr<ScriptedModal> modals;
    std::unique_ptr<clsProductFacade> facade;
};

// Checks the whole state a good start leaves behind: the session's values, the private temporary
// database, the status bar, and a command tree cut down to the user's rights.
TEST_F(FacadeTest, AnInteractiveStartLeavesTheModuleReadyWithItsMainWindowHidden)
{
    prompt->enter(QStringLiteral("001"), QStringLiteral("demo"), QStringLiteral("pw-demo"));
    ASSERT_TRUE(start());
    EXPECT_EQ(prompt->asked, 1);
    EXPECT_FALSE(g().gPortal);
    EXPECT_EQ(g().appTitle, QStringLiteral("应收款管理"));
    EXPECT_EQ(g().gAppInfo.Version, QStringLiteral("V3.20"));
    ASSERT_TRUE(g().gLogin && g().gLogin->isLoggedIn());
    ASSERT_TRUE(sessionSysInfo(g()));
    EXPECT_EQ(sessionSysInfo(g())->OperatorName(), QStringLiteral("张会计"));
    ASSERT_TRUE(g().gDb.Conn);
    EXPECT_EQ(g().gDb.AmtDecimals, 2);
    EXPECT_FALSE(g().gYearClosed);
    EXPECT_EQ(g().gRuleColor1, kDefaultRuleColor1);
    EXPECT_EQ(g().gRuleColor2, kDefaultRuleColor2);
    EXPECT_EQ(g().gTmpZD1, QStringLiteral("TmpZD1"));
    EXPECT_EQ(g().gTmpZD2, QStringLiteral("TmpZD2"));
    EXPECT_FALSE(g().machineName.isEmpty());
    EXPECT_TRUE(g().helpFile.endsWith(QStringLiteral("help/应收管理帮助.html")));
    // The private temporary database is open.
    ASSERT_TRUE(g().gDb.TmpDb);
    EXPECT_TRUE(QFileInfo::exists(g().gDb.TmpDbPath));

    ASSERT_TRUE(main());
    // The start builds the main window without showing it.
    EXPECT_FALSE(main()->isVisible());
    EXPECT_EQ(main()->windowTitle(), QStringLiteral("Pelo-应收款管理"));
    EXPECT_EQ(main()->panelText(1), QStringLiteral("账套：[001]演示账套"));
    EXPECT_EQ(main()->panelToolTip(1), QStringLiteral("账套"));
    EXPECT_EQ(main()->panelText(2), QStringLiteral("操作员：张会计"));
    EXPECT_EQ(main()->panelText(3), QStringLiteral("业务日期：2026/03/31"));
    EXPECT_TRUE(main()->action(QStringLiteral("mnuFCXZC"))->isVisible());
    // The accountant holds the daily work only: the tree shows just that.
    const QDomElement top = main()->gMenuXml.documentElement().firstChildElement(QStringLiteral("node"));
    EXPECT_EQ(top.attribute(QStringLiteral("id")), QStringLiteral("AR102"));
    // The accountant's one right leaves one top node. A second one would mean that functions
    // without a right are listed.
    EXPECT_TRUE(top.nextSiblingElement(QStringLiteral("node")).isNull());
    EXPECT_FALSE(facade->splash());
    // The form proxy is kept although the answer is False.
    EXPECT_FALSE(facade->SetFrmProxy(frame));
    EXPECT_EQ(g().gFrmProxy, frame);
}

TEST_F(FacadeTest, ASupervisorIsNamedSoInTheStatusBar)
{
    prompt->enter(QStringLiteral("001"), QStringLiteral("boss"), QStringLiteral("pw-boss"));
    ASSERT_TRUE(start());
    EXPECT_EQ(main()->panelText(2), QStringLiteral("操作员：王主管(账套主管)"));
}

TEST_F(FacadeTest, APortalStartLogsInWithTheTicketAndShowsNoDialogOrSplash)
{
    QString ticket;
    {
        // A separate login plays the portal and issues the ticket. It is gone at the end of the
        // block, so the ticket has to be good without the session that issued it.
        Login portal(sys->url());
        ASSERT_TRUE(portal.LogInWith(QStringLiteral("AR"), {QStringLiteral("001"), 2026, QStringLiteral("demo"),
                                                            QStringLiteral("pw-demo"), kDate}));
        ticket = portal.IssueTicket(kDate);
    }
    // Only the part between the braces counts, split at its TABs into account set, year, user,
    // date, ticket and general ledger text. The words before and after the braces are there to
    // show that they are passed over.
    ASSERT_TRUE(start(QStringLiteral("-L ignored {001\t2026\tdemo\t2026-03-31\t") + ticket
                      + QStringLiteral("\tgl text} ignored")));
    // The ticket takes the place of the password, so the dialog is not needed.
    EXPECT_EQ(prompt->asked, 0);
    EXPECT_TRUE(g().gPortal);
    EXPECT_EQ(g().gLogin->GLStartText(), QStringLiteral("gl text"));
    // In a portal start both forms of the re-register command are hidden, while leaving the module
    // stays possible.
    EXPECT_FALSE(main()->action(QStringLiteral("mnuFCXZC"))->isVisible());
    EXPECT_FALSE(main()->action(QStringLiteral("mnuFCXZCBar"))->isVisible());
    EXPECT_TRUE(main()->action(QStringLiteral("mnuFileExit"))->isVisible());
}

TEST_F(FacadeTest, PortalLinesThatAreNotQuiteRight)
{
    // Fewer than five TABs: a silent failure, no dialog.
    EXPECT_FALSE(start(QStringLiteral("-L{001\t2026\tdemo\t2026-03-31}")));
    // The line does begin with "-L" and so counts as a portal start. Its three TABs are too few,
    // and it must end there instead of falling back to the dialog.
    EXPECT_EQ(prompt->asked, 0);
    EXPECT_TRUE(sink->shown().empty());
    EXPECT_FALSE(g().gLogin);

    // A leading blank or a small l: an interactive start after all.
    for (const QString& line : {QStringLiteral(" -L{001\t2026\tdemo\t2026-03-31\tx\t}"),
                                QStringLiteral("-l{001\t2026\tdemo\t2026-03-31\tx\t}")}) {
        SCOPED_TRACE(line.toStdString());
        // These two lines have their five TABs, so only the prefix is at fault. The counter is set
        // back because both passes expect exactly one question.
        prompt->asked = 0;
        prompt->cancel();
        EXPECT_FALSE(start(line));
        EXPECT_EQ(prompt->asked, 1);
        EXPECT_FALSE(g().gPortal);
    }
    EXPECT_TRUE(sink->shown().empty());
}

TEST_F(FacadeTest, ACancelledLoginEndsSilentlyAndRemovesTheTemporaryDatabase)
{
    prompt->cancel();
    EXPECT_FALSE(start());
    EXPECT_TRUE(sink->shown().empty());
    EXPECT_FALSE(g().gLogin);
    // The temporary database is created before the login is asked for, so a cancel has to undo it
    // along with the main window and the session.
    EXPECT_FALSE(main());
    EXPECT_FALSE(g().gDb.TmpDb);
    // Nothing of the session is left in the temporary folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("arap-AR-*")}, QDir::Dirs).isEmpty());
}

TEST_F(FacadeTest, ARefusedLoginShowsTheLoginsText)
{
    admin::setDisabled(*sysDb, QStringLiteral("demo"), true);
    // Enough for three tries. A further question would find the queue empty and count as a cancel.
    for (int i = 0; i < 3; ++i) prompt->enter(QStringLiteral("001"), QStringLiteral("demo"), QStringLiteral("pw-demo"));
    // One message is planned for all the refusals, and it must carry the login's own text, here
    // that the user is disabled.
    sink->expect(QStringLiteral("已被停用"), mb::IdOk);
    EXPECT_FALSE(start());
    ASSERT_EQ(sink->shown().size(), 1u);
    EXPECT_EQ(sink->shown()[0].flags, mb::Exclamation);
    EXPECT_FALSE(g().gLogin);
    EXPECT_EQ(claimsHeld(), 0);
    // No row may stay behind in the session table, or the user would seem to be still at work.
    EXPECT_EQ(sysDb->scalar(QStringLiteral("SELECT count(*) FROM arap_Session")).toInt(), 0);
}

TEST_F(FacadeTest, WithoutAStartDateTheModuleSaysWhereToSetItAndDoesNotStart)
{
    // A null date takes back the start date that SetUp() entered.
    SetSystemStartDate(*accDb, QStringLiteral("AR"), QDate());
    prompt->enter(QStringLiteral("001"), QStringLiteral("demo"), QStringLiteral("pw-demo"));
    sink->expect(NoStartDateText(), mb::IdOk);
    EXPECT_FALSE(start());
    ASSERT_EQ(sink->shown().size(), 1u);
    EXPECT_EQ(sink->shown()[0].flags, mb::Information);
    EXPECT_FALSE(g().gLogin);
    EXPECT_FALSE(main());
    EXPECT_FALSE(facade->splash());
    // Name and password are right, so the login is accepted and only then is the missing date
    // found. This shows that the start logs off again before it gives up.
    EXPECT_EQ(sysDb->scalar(QStringLiteral("SELECT count(*) FROM arap_Session")).toInt(), 0);
}

TEST_F(FacadeTest, TheSplashShowsTheDatabaseActuallyInUse)
{
    SetSystemStartDate(*accDb, QStringLiteral("AR"), QDate());
    prompt->enter(QStringLiteral("001"), QStringLiteral("demo"), QStringLiteral("pw-demo"));
    // The splash is gone by the time start() returns, so it has to be read while the start is
    // still running. The message about the missing start date is such a moment: show() looks for
    // the visible splash and then passes the call on, so the plan still answers it.
    struct SplashProbe : ScriptedSink {
        QString seen;
        int show(const QString& p, int f, const QString& c, bool plain) override
        {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmSplash") && w->isVisible())
                    seen = w->findChild<QLabel*>(QStringLiteral("lblSQL"))->text();
            return ScriptedSink::show(p, f, c, plain);
        }
    };
    auto probe = std::make_shared<SplashProbe>();
    probe->expect(NoStartDateText(), mb::IdOk);
    // Replaces the sink made by makeFacade(). TearDown() checks only that other one, which is why
    // the probe's plan is verified by hand at the end.
    g().messageSink = probe;
    EXPECT_FALSE(start());
    const DbUrl url = DbUrl::parse(account->url());
    // SQLite has no database name, so the file name is expected there; other backends show the
    // name from their address.
    const QString expected = url.backend == Backend::Sqlite ? QFileInfo(url.path).fileName() : url.database;
    EXPECT_TRUE(probe->seen.contains(expected)) << probe->seen.toStdString();
    EXPECT_FALSE(probe->seen.contains(QStringLiteral("SQL Server")));
    probe->verifyPlanUsed();
}

TEST_F(FacadeTest, AnErrorAfterTheConnectionIsOpenEndsTheStartWithAReason)
{
    // Fails on a call made once the database connection is open, so the start has a login and a
    // connection to give back.
    class BrokenTemplates : public clsVoucherTemplate {
    public:
        void GetRuleColor(Db&, quint32&, quint32&) override
        {
            throw Error(50201, QStringLiteral("GetRuleColor"), QStringLiteral("模版表不可读"));
        }
    };
    // Set before start(), which uses a template object already in the session instead of making
    // its own.
    g().gVouchTpl = std::make_shared<BrokenTemplates>();
    prompt->enter(QStringLiteral("001"), QStringLiteral("demo"), QStringLiteral("pw-demo"));
    EXPECT_FALSE(start());
    // Nothing is shown to the user for such an error; the log is the only place with the reason,
    // which is why its content is checked below.
    EXPECT_TRUE(sink->shown().empty());
    EXPECT_FALSE(g().gLogin);
    EXPECT_FALSE(main());
    // The reason is in the error log.
    QFile log(ErrorLogPath(g().dataDir));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("InitSystem")));
    EXPECT_TRUE(text.contains(QStringLiteral("模版表不可读")));
}

TEST_F(FacadeTest, ASecondInstanceOfTheSameUserAndSideDoesNotStart)
{
    prompt->enter(QStringLiteral("001"), QStringLiteral("demo"), QStringLiteral("pw-demo"));
    ASSERT_TRUE(start());
    FacadeEnvironment env;
    env.systemUrl = sys->url();
    env.loginPrompt = prompt;
    // Sharing the lock folder is what makes the two facades see each other. With a folder of its
    // own the second would start.
    env.lockDir = dir.filePath(QStringLiteral("locks"));
    env.tempDir = dir.path();
    {
        clsProductFacade second(env);
        auto quiet = std::make_shared<ScriptedSink>();
        second.session().messageSink = quiet;
        const int asked = prompt->asked;
        EXPECT_FALSE(second.SetCommandLine(QString()));
        // The refusal comes before the login dialog, so it cannot depend on the name that would be
        // entered there.
        EXPECT_EQ(prompt->asked, asked);
        EXPECT_TRUE(quiet->shown().empty());
    }
    // The payables side is another module.
    env.sysId = QStringLiteral("AP");
    clsProductFacade payables(env);
    payables.session().messageSink = std::make_shared<ScriptedSink>();
    prompt->cancel();
    EXPECT_FALSE(payables.SetCommandLine(QString()));
    // The cancel was used up, which proves that the login was reached. The False of the call above
    // would look the same if the lock had refused it.
    EXPECT_EQ(prompt->answers.size(), 0u);  // it got as far as the login
}

// Begins every test with the accountant logged in and a visible host window of known place and
// size, from which the stored position can be worked out.
class Started : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        frame->window.setGeometry(30, 40, 1000, 700);
        frame->window.show();
        prompt->enter(QStringLiteral("001"), QStringLiteral("demo"), QStringLiteral("pw-demo"));
        ASSERT_TRUE(start());
    }
    QWidget* open(const QString& name)
    {
        auto* w = new QWidget;
        // Named before it is shown, as the code that closes windows tells by the name which ones
        // may stay.
        w->setObjectName(name);
        // The pointer is not owned by the test: closing the forms destroys the window, so callers
        // that look at it later keep it in a QPointer.
        ShowModeless(w);
        return w;
    }
    // Opens the file anew at each call, so the test reads what has been stored and not an earlier
    // state.
    QSettings settings() { return QSettings(UserSettingsPath(), QSettings::IniFormat); }
};

// Windows are closed in the order they were opened, and the walk stops at the first that refuses.
// Nothing of the session may be given up before the last window has agreed, so a refused log-off
// leaves a working module.
TEST_F(Started, LogOffRefusedByAWindowThenAccepted)
{
    QPointer<QWidget> list = open(QStringLiteral("frmVouchList"));
    auto* card = new Refusing(QStringLiteral("frmVouchLr"));
    ShowModeless(card);
    QPointer<QWidget> later = open(QStringLiteral("frmHxTJ"));
    // Kept aside, because the path in the session is gone after log-off and the check for the
    // deleted file needs it.
    const QString tmp = g().gDb.TmpDbPath;

    EXPECT_FALSE(facade->LogOff());
    EXPECT_FALSE(g().gLogOffDone);
    // The window before the refusing one is gone, the rest stay.
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(IsOpenForm(card));
    EXPECT_TRUE(later);
    ASSERT_TRUE(main());
    EXPECT_TRUE(g().gLogin && g().gLogin->isLoggedIn());
    EXPECT_TRUE(QFileInfo::exists(tmp));

    card->dirty = false;
    // The second try goes through the windows that are left and only then drops login, connection
    // and temporary file.
    EXPECT_TRUE(facade->LogOff());
    EXPECT_TRUE(g().gLogOffDone);
    EXPECT_TRUE(later.isNull());
    EXPECT_FALSE(g().gMainForm);
    EXPECT_FALSE(g().gLogin);
    EXPECT_FALSE(g().gDb.Conn);
    EXPECT_FALSE(g().gSysInfo);
    EXPECT_FALSE(QFileInfo::exists(tmp));
    EXPECT_EQ(sysDb->scalar(QStringLiteral("SELECT count(*) FROM arap_Session")).toInt(), 0);
    // The main window's place, in twips.
    auto s = settings();
    // There are 15 twips to a pixel here: left 30 gives 450 and width 1000 gives 15000.
    EXPECT_EQ(s.value(QStringLiteral("Settings/MainLeft")).toString(), QStringLiteral("450"));
    EXPECT_EQ(s.value(QStringLiteral("Settings/MainWidth")).toString(), QStringLiteral("15000"));
}

TEST_F(Started, LogOffWaitsForTheMailListAndKeepsNoPlaceWhenMinimised)
{
    main()->setMailListOpen(true);
    EXPECT_FALSE(facade->LogOff());
    EXPECT_TRUE(main());
    // Set back so that the second log-off depends on the minimised window alone.
    main()->setMailListOpen(false);
    frame->window.showMinimized();
    EXPECT_TRUE(facade->LogOff());
    // A minimised window has no useful place, so none is stored, and the next start does not come
    // up in a wrong spot.
    EXPECT_FALSE(settings().contains(QStringLiteral("Settings/MainLeft")));
}

TEST_F(Started, AClosingWindowThatTakesAnotherWithItRestartsTheWalk)
{
    // The child is opened ahead of its parent and another window after both, so a walk over a
    // fixed list could come upon a window that is already destroyed.
    QPointer<QWidget> child = open(QStringLiteral("frmHx"));
    auto* parent = new QWidget;
    parent->setObjectName(QStringLiteral("frmHxTJ"));
    ShowModeless(parent);
    // Closing the condition window closes its result window too.
    QObject::connect(parent, &QObject::destroyed, [child] {
        // The guard covers the case that the child has already been closed by the walk itself; the
        // QPointer is null then.
        if (child) UnloadForm(child);
    });
    QPointer<QWidget> other = open(QStringLiteral("frmVouchList"));
    EXPECT_TRUE(CloseOtherWindows());
    EXPECT_TRUE(child.isNull());
    EXPECT_TRUE(other.isNull());
    // Only the main window is left: the walk spares it and has missed none of the others, in spite
    // of the list changing on the way.
    EXPECT_EQ(Forms(), QList<QWidget*>{main()});
}

TEST_F(Started, ReRegisterKeepsTheShellWindowsAndClosesTheHostsReports)
{
    QPointer<QWidget> background = open(QStringLiteral("frmBackground"));
    QPointer<QWidget> flow = open(QStringLiteral("frmFlow"));
    QPointer<QWidget> flt = open(QStringLiteral("frmFloat"));
    QPointer<QWidget> card = open(QStringLiteral("frmVouchLr"));
    reports->open = {QStringLiteral("应收总账表"), QStringLiteral("应收余额表"), QStringLiteral("应收明细账")};
    const auto before = sessionSysInfo(g());

    prompt->enter(QStringLiteral("001"), QStringLiteral("boss"), QStringLiteral("pw-boss"));
    // Swaps the login inside the running module. The three shell windows stay, the work window and
    // the host's reports go, and the status bar follows the new user.
    main()->ReRegister();
    EXPECT_TRUE(background && flow && flt);
    EXPECT_TRUE(card.isNull());
    // Closed from the last to the first. closeReport() shortens the list, and going forward by
    // index would skip a report after each one removed.
    EXPECT_EQ(reports->closed,
              (QStringList{QStringLiteral("应收明细账"), QStringLiteral("应收余额表"), QStringLiteral("应收总账表")}));
    EXPECT_NE(sessionSysInfo(g()), before);
    EXPECT_EQ(g().gLogin->UserId(), QStringLiteral("boss"));
    // The session of the previous user must end with the change, not only at the end of the
    // module.
    EXPECT_EQ(sysDb->scalar(QStringLiteral("SELECT count(*) FROM arap_Session WHERE cUser_Id = ?"), {QStringLiteral("demo")})
                  .toInt(),
              0);
    EXPECT_EQ(main()->panelText(2), QStringLiteral("操作员：王主管(账套主管)"));
    EXPECT_EQ(g().gTmpZD1, QStringLiteral("TmpZD1"));
}

TEST_F(Started, ReRegisterCancelledOrRefusedKeepsTheOldLogin)
{
    // Kept for comparison: finding the same object afterwards shows that the session was not
    // rebuilt and put back.
    const auto before = sessionSysInfo(g());
    prompt->cancel();
    main()->ReRegister();
    EXPECT_EQ(sessionSysInfo(g()), before);
    EXPECT_TRUE(g().gLogin->isLoggedIn());
    EXPECT_TRUE(sink->shown().empty());

    // A refusal is shown and the dialog comes again.
    for (int i = 0; i < 3; ++i) prompt->enter(QStringLiteral("001"), QStringLiteral("demo"), QStringLiteral("wrong"));
    // Three wrong passwords lead to the message, after which the dialog comes up again; this
    // fourth answer ends it.
    prompt->cancel();
    sink->expect(QStringLiteral("口令不正确"), mb::IdOk);
    main()->ReRegister();
    ASSERT_EQ(sink->shown().size(), 1u);
    EXPECT_EQ(sink->shown()[0].flags, mb::Critical);
    EXPECT_EQ(sessionSysInfo(g()), before);
    EXPECT_EQ(main()->panelText(2), QStringLiteral("操作员：张会计"));
}

TEST_F(Started, ReRegisterOnAYearWithoutStartDateLogsOff)
{
    // A second account set that is given no start date. Logging in works, but the module cannot
    // run on it, and by then the old login has been given up, so log-off is the only way out.
    auto other = std::make_unique<TestDatabase>(SchemaKind::Account);
    admin::AccountSetSpec spec{QStringLiteral("002"), 2026, QStringLiteral("新账套"), QStringLiteral("新公司"),
                               QStringLiteral("人民币"), other->url()};
    admin::createAccountSet(*sysDb, sys->url(), spec);
    prompt->enter(QStringLiteral("002"), QStringLiteral("boss"), QStringLiteral("pw-boss"));
    sink->expect(NoStartDateText(), mb::IdOk);
    // Attached before the call, since the main window unloads itself during ReRegister().
    QSignalSpy unloaded(main(), &frmMain::unloaded);
    main()->ReRegister();
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_TRUE(g().gLogOffDone);
    EXPECT_FALSE(g().gLogin);
    // The window is still inside its own ReRegister() when it unloads, so its deletion is
    // deferred. The queue is emptied here, and only then is main() null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main());
    // The second database is local to this test and would otherwise go before the facade, which
    // the fixture destroys later. The facade is therefore ended first.
    facade.reset();
    other.reset();
}

TEST_F(Started, CommandsReachTheDispatcherAndWindowsNotThereYetSaySo)
{
    // Options without the right: the claim is refused with the login's text.
    sink->expect(QStringLiteral("权限"), mb::IdOk);
    // The accountant's AR102 does not cover AR10107, so the claim is refused.
    facade->CallFunction(QStringLiteral("AR10107"), QStringLiteral("选项"), QStringLiteral("AR10107"), QString());
    ASSERT_EQ(sink->shown().size(), 1u);
    EXPECT_EQ(sink->shown()[0].flags, mb::Information);
    // With it: the claim is taken, and given back when no window opens.
    admin::grantRight(*sysDb, QStringLiteral("demo"), QStringLiteral("001"), QStringLiteral("AR10107"));
    // The right was written directly to the system database. The running login has to notice it at
    // the next command, without logging in again.
    sink->clear();
    sink->expect(QStringLiteral("此功能暂未提供。"), mb::IdOk);
    // Sent in lower case on purpose, as the way through the facade must accept either case too.
    facade->CallFunction(QStringLiteral("ar10107"), QStringLiteral("选项"), QStringLiteral("AR10107"), QString());
    ASSERT_EQ(sink->shown().size(), 1u);
    EXPECT_TRUE(sink->shown()[0].plain);
    EXPECT_EQ(claimsHeld(), 0);

    WindowRequest seen;
    // The handler only copies the request. Its return value is the window's result, and the checks
    // below read the copy once the call is over.
    g().gWindows->add(QStringLiteral("frmTypeSel"), [&](const WindowRequest& r) {
        seen = r;
        return 1;
    });
    facade->CallFunction(QStringLiteral("AR1020101"), QStringLiteral("应收单据录入"), QStringLiteral("AR1020101"),
                         QStringLiteral("line"));
    EXPECT_EQ(seen.name, QStringLiteral("frmTypeSel"));
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.cmdLine, QStringLiteral("line"));
    // Compared as a QVariant, so a member that was not passed, which gives an invalid value, would
    // fail and not pass for false.
    EXPECT_EQ(seen.members.value(QStringLiteral("bFirst")), QVariant(false));
}

}  // namespace
}  // namespace arap::test
