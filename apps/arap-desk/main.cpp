// arap-desk: the desktop that hosts the receivables/payables module. It
// creates the module's facade, hands it the desktop's objects, starts it
// (login dialog, a scripted login, or a portal ticket), shows its command
// tree beside the work area and keeps the session's heartbeat.
#include "DeskOptions.h"
#include "ModuleWindows.h"

#include "platform/host/CommandTree.h"
#include "platform/host/Desktop.h"
#include "platform/host/LoginDialog.h"
#include "platform/host/ScriptedLogin.h"
#include "platform/host/Translations.h"
#include "platform/db/Db.h"
#include "platform/db/PrivateFiles.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/suite/Login.h"
#include "platform/ui/ReferDlg.h"
#include "platform/suite/ProgramStart.h"
#include "platform/suite/Secrets.h"
#include "platform/suite/SysInfo.h"
#include "reports/windows/StdDrillWindows.h"
#include "shell/CommandTable.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ProductFacade.h"
#include "shell/windows/QtMessageSink.h"
#include "shell/windows/RptPrinting.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeWidgetItem>
#include <csignal>
#include <cstdio>
#include <functional>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace arap;

namespace {

void applyLook(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal = app.palette();
    pal.setColor(QPalette::Window, QColor(0xF3, 0xF5, 0xF8));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF9, 0xFB));
    pal.setColor(QPalette::Button, QColor(0xEC, 0xEF, 0xF3));
    pal.setColor(QPalette::Highlight, QColor(0x2F, 0x5D, 0x8C));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    app.setPalette(pal);
    for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"}) {
        if (QFontDatabase::families().contains(QString::fromLatin1(family))) {
            QFont f(QString::fromLatin1(family));
            f.setPointSize(10);
            app.setFont(f);
            break;
        }
    }
    app.setStyleSheet(QStringLiteral(
        "QDockWidget::title { background: #2f5d8c; color: white; padding: 5px 8px; }"
        "QTreeWidget#HostCommandTree { border: none; background: #fbfcfd; }"
        "QTreeWidget#HostCommandTree::item { padding: 3px 2px; }"
        "QStatusBar { background: #e6ebf1; border-top: 1px solid #c9d3de; }"
        "QMenuBar { background: #f7f9fb; border-bottom: 1px solid #d5dde6; }"));
}

// Where nobody can answer a window (no display, a picture run), a refusal
// goes to the terminal only.
bool canShowWindows(const arapdesk::DeskOptions& o)
{
    const QString platform = QGuiApplication::platformName();
    return o.screenshot.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// Answers every question with the answer that changes nothing and shows no
// window: once the picture is taken nobody is there to look.
class NobodyThere : public MessageSink, public ModalRunner {
public:
    int show(const QString&, int flags, const QString&, bool) override { return mb::safeAnswer(flags); }
    int run(QWidget&) override { return QDialog::Rejected; }
};

// SIGTERM and SIGINT (a shutdown, a kill, Ctrl+C in the terminal) end the
// desktop as 退出 does, so its claims, locks and session go at once rather
// than after the session time-out. The handler only writes a byte; the
// event loop does the rest.
int gStopPipe[2] = {-1, -1};

void onStopSignal(int sig)
{
    const char c = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(gStopPipe[0], &c, 1);
}

// Calls `stop` with the signal's number from the event loop; false when the
// signals cannot be caught (the desktop then runs without).
bool catchStopSignals(QObject* owner, std::function<void(int)> stop)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gStopPipe) != 0) return false;
    auto* notifier = new QSocketNotifier(gStopPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier, stop = std::move(stop)] {
        char c = 0;
        if (::read(gStopPipe[1], &c, 1) != 1) return;
        notifier->setEnabled(false);
        stop(static_cast<unsigned char>(c));
    });
    struct sigaction sa = {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // A starter that blocked them (the mask is inherited) would otherwise
    // leave a desktop nobody can stop but with SIGKILL.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0
        && ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr) == 0;
}

// From here on every question gets the answer that changes nothing, and
// the dialogs open now are dismissed.
void answerNobodyAndDismissDialogs(Globals& g)
{
    auto nobody = std::make_shared<NobodyThere>();
    g.messageSink = nobody;
    g.modalRunner = nobody;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        else modal->close();
        if (QApplication::activeModalWidget() == modal) break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("arap-desk"));
    QApplication::setOrganizationName(QStringLiteral("arap"));

    arapdesk::DeskOptions o;
    QString error;
    if (!arapdesk::ParseDeskOptions(QApplication::arguments(), o, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return error.contains(QLatin1String("Usage:")) ? 0 : 2;
    }
    applyLook(app);
    InstallChineseTranslations(app);
    // A system database that is not there is never created by accident.
    if (const QString missing = Db::missingText(o.dbUrl, SchemaKind::System); !missing.isEmpty()) {
        std::fprintf(stderr, "arap-desk: %s\n", qPrintable(missing));
        if (canShowWindows(o)) QMessageBox::critical(nullptr, appTitleFor(o.side), missing);
        return 1;
    }
    MakePrivateDir(o.dataDir);

    Desktop desk;
    FacadeEnvironment env;
    env.systemUrl = o.dbUrl;
    env.sysId = o.side;
    env.dataDir = o.dataDir;
    QString commandLine;
    if (!o.portalTicket.isEmpty()) {
        commandLine = arapdesk::PortalCommandLine(o.account, o.loginDate.year(), o.user, o.loginDate, o.portalTicket);
    } else if (o.scriptedLogin()) {
        QString readError;
        QString password = ReadPassword(o.passwordFile, &readError);
        if (!readError.isEmpty()) {
            std::fprintf(stderr, "arap-desk: cannot read the password: %s\n", qPrintable(readError));
            return 2;
        }
        env.loginPrompt = std::make_shared<ScriptedLoginPrompt>(o.account, 0, o.user, password, o.loginDate);
        secrets::wipe(password);
    } else {
        env.loginPrompt = std::make_shared<QtLoginPrompt>(nullptr);
    }

    clsProductFacade facade(env);
    Globals& g = facade.session();
    g.messageSink = std::make_shared<QtMessageSink>();
    g.gWindows = std::make_shared<WindowRegistry>();
    RegisterModuleWindows(*g.gWindows);
    // The report manager: its windows over the desktop, printing through the
    // module's grid printing, references through the desktop's dialog.
    auto reports = std::make_shared<RptDesk>([] { return CurrentSession(); });
    reports->setPrinter(PrintReportTable);
    reports->setReferRunner(std::make_shared<ReferDlgRunner>());
    reports->setWindowShower([&desk](QWidget* w) { desk.ShowForm(w); });
    InstallStandardReportWindows(reports->manager());
    reports->setHelp([&g](const QString& helpPath) {
        ShowHelp(QApplication::activeWindow(), helpPath.isEmpty() ? g.helpFile : helpPath, 0);
    });
    facade.SetSysInterface(&desk);
    facade.SetReportMgr(reports);
    facade.SetFrmProxy(std::shared_ptr<FormProxy>(&desk, [](FormProxy*) {}));

    // --screenshot: the picture is taken once things settle (or while a
    // modal window waits), then the program ends.
    bool shotWritten = false;
    QTimer shot;
    shot.setSingleShot(true);
    if (!o.screenshot.isEmpty()) {
        QObject::connect(&shot, &QTimer::timeout, [&] {
            // Still starting up (the splash): look again a little later.
            if (!desk.isVisible() && !QApplication::activeModalWidget()) {
                shot.start(500);
                return;
            }
            QImage img;
            if (desk.isVisible()) {
                img = RenderDesktop(&desk);
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                img = modal->grab().toImage();  // still at the login
            }
            shotWritten = !img.isNull() && img.save(o.screenshot, "PNG");
            if (!shotWritten) std::fprintf(stderr, "arap-desk: cannot write %s\n", qPrintable(o.screenshot));
            answerNobodyAndDismissDialogs(g);
            QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
        });
        shot.start(4000);
    }

    if (!facade.SetCommandLine(commandLine)) return shotWritten ? 0 : 1;

    frmMain* main = MainForm();
    bool loggedOff = false;
    auto mirror = [&] {
        if (!MainForm()) return;
        desk.setStatusTexts({main->panelText(1), main->panelText(2), main->panelText(3)},
                            {main->panelToolTip(1), main->panelToolTip(2), main->panelToolTip(3)});
        QString title = main->windowTitle();
        if (g.gSysInfo) title += QStringLiteral(" — ") + g.gSysInfo->CompanyName();
        desk.setWindowTitle(title);
        if (g.gLogin) desk.setDatabaseText(DatabaseInUseText(g.gLogin->AccountConnectString()));
        if (g.gSysInfo)
            desk.setBanner(g.appTitle, g.gSysInfo->CompanyName() + QStringLiteral("\n") + QStringLiteral("账套 [")
                                           + g.gSysInfo->AccId() + QStringLiteral("] ") + g.gSysInfo->AccName()
                                           + QStringLiteral(" · ") + QString::number(g.gSysInfo->Year())
                                           + QStringLiteral(" 年度\n\n请在左侧“业务导航”中选择要处理的业务"));
    };
    mirror();
    desk.setMenu(main->gMenuXml);
    desk.adoptMenus(main->menus());
    QObject::connect(main, &frmMain::statusTextsChanged, &desk, mirror);
    QObject::connect(main, &frmMain::menuRebuilt, &desk, [&] { desk.setMenu(main->gMenuXml); });
    QObject::connect(main, &frmMain::commandTreeShown, &desk, [&](bool on) { desk.commandDock()->setVisible(on); });
    QObject::connect(main, &frmMain::statusBarShown, &desk, [&](bool on) { desk.statusBar()->setVisible(on); });
    QObject::connect(main, &frmMain::unloaded, &desk, [&] {
        loggedOff = true;
        QTimer::singleShot(0, &desk, &QWidget::close);
    });
    QObject::connect(&desk, &Desktop::commandChosen, &desk,
                     [&](const QString& id, const QString& name, const QString& auth, const QString& line) {
                         facade.CallFunction(id, name, auth, line);
                     });
    desk.setCloseGuard([&] { return loggedOff || facade.LogOff(); });

    // Stopped by a signal: every question gets the answer that changes
    // nothing, the module logs off as on 退出, and the session ends even
    // where a window refused to close.
    if (!catchStopSignals(&desk, [&](int sig) {
            std::fprintf(stderr, "arap-desk: signal %d, logging off\n", sig);
            answerNobodyAndDismissDialogs(g);
            // Once the closed windows' loops have unwound.
            QTimer::singleShot(0, &desk, [&, sig] {
                if (!loggedOff) loggedOff = facade.LogOff();
                if (g.gLogin) g.gLogin->LogOut();
                loggedOff = true;
                QCoreApplication::exit(128 + sig);
            });
        }))
        std::fprintf(stderr, "arap-desk: SIGTERM and SIGINT are not caught\n");

    // The session stays alive while the desktop runs.
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (g.gLogin) g.gLogin->Heartbeat();
    });
    if (g.gLogin) heartbeat.start(qMax(5, g.gLogin->HeartbeatIntervalSeconds()) * 1000);

    if (!o.screenshot.isEmpty()) {
        desk.resize(1280, 800);
    } else if (!desk.restoreGeometryFrom(*OpenUserSettings())) {
        desk.resize(1280, 800);
    }
    desk.show();

    // --open: the commands run one after the other once the desktop shows.
    QTimer::singleShot(0, &desk, [&] {
        // A modal window an --open leaves waiting is in the picture.
        if (!o.screenshot.isEmpty()) shot.start(1500);
        for (const QString& id : o.open) {
            if (shotWritten || loggedOff) break;
            if (!FindCommand(id)) {
                const QString text = QStringLiteral("没有编号为[%1]的命令。").arg(id);
                std::fprintf(stderr, "arap-desk: %s\n", qPrintable(text));
                SysMsgBox(text, mb::Exclamation);
                continue;
            }
            QTreeWidgetItem* item = desk.commandTree()->findCommand(id);
            facade.CallFunction(id.toUpper(), item ? item->text(0) : QString(), id.toUpper(), QString());
        }
        if (!o.screenshot.isEmpty() && !shotWritten) shot.start(300);
    });

    const int rc = app.exec();
    if (!loggedOff && MainForm()) facade.LogOff();
    if (!o.screenshot.isEmpty()) return shotWritten ? 0 : 1;
    return rc;
}
