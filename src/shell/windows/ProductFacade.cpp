#include "shell/windows/ProductFacade.h"

#include "platform/db/Db.h"
#include "shell/windows/CardTemplatePrint.h"
#include "shell/windows/Notes.h"
#include "platform/suite/CmdLink.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/mail/windows/frmMailList.h"
#include "platform/ui/ReferDlg.h"
#include "shell/Host.h"
#include "shell/LoginSession.h"
#include "shell/Machine.h"
#include "shell/MessageBox.h"
#include "shell/PortalLine.h"
#include "shell/Startup.h"
#include "shell/TempLocalDb.h"
#include "shell/windows/UserSettings.h"
#include "shell/WorkTables.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WaitWindow.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include "platform/db/PrivateFiles.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcFacade, "arap.facade")

namespace arap {

namespace {

// The splash of an interactive start: the module's name and version and
// the database it works on.
QWidget* makeSplash(const QString& title, const QString& version, const QString& database)
{
    auto* w = new QFrame(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    w->setObjectName(QStringLiteral("frmSplash"));
    w->setFrameShape(QFrame::Box);
    w->setStyleSheet(QStringLiteral("#frmSplash { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2f5d8c, "
                                    "stop:1 #1d3d5f); border: 1px solid #12263b; } QLabel { color: white; }"));
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(36, 28, 36, 22);
    auto* lblTitle = new QLabel(title, w);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 12);
    f.setBold(true);
    lblTitle->setFont(f);
    auto* lblVersion = new QLabel(version, w);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* lblSQL = new QLabel(database, w);
    lblSQL->setObjectName(QStringLiteral("lblSQL"));
    lblSQL->setWordWrap(true);
    auto* lblInfo = new QLabel(QStringLiteral("正在启动，请稍候..."), w);
    lay->addWidget(lblTitle);
    lay->addWidget(lblVersion);
    lay->addSpacing(24);
    lay->addWidget(lblSQL);
    lay->addStretch(1);
    lay->addWidget(lblInfo);
    w->resize(460, 240);
    if (const QScreen* s = QApplication::primaryScreen()) w->move(s->availableGeometry().center() - w->rect().center());
    return w;
}

// Each step of the log-off runs even when the one before failed.
template <typename F>
void step(const char* what, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        qCWarning(lcFacade) << "log-off," << what << ":" << e.what();
    }
}

}  // namespace

QString DatabaseInUseText(const QString& url)
{
    if (url.isEmpty()) return QString();
    const DbUrl u = DbUrl::parse(url);
    if (u.backend == Backend::Sqlite)
        return QStringLiteral("数据库：SQLite ") + QDir::toNativeSeparators(QFileInfo(u.path).absoluteFilePath());
    return QStringLiteral("数据库：PostgreSQL ") + u.display();
}

QString AlreadyRunningText(const QString& appTitle, const QString& userId, const QString& userName)
{
    const QString who = userName.isEmpty() || userName == userId ? userId : userId + QStringLiteral(" ") + userName;
    return QStringLiteral("操作员[%1]的%2已经在运行，不能重复启动。已切换到正在运行的窗口。").arg(who, appTitle);
}

clsProductFacade::clsProductFacade(FacadeEnvironment env)
    : m_env(std::move(env)), m_scope(m_g), m_modalRoute([](QDialog& d) { return ShowModal(&d); })
{
    m_g.dataDir = m_env.dataDir;
    m_g.settingsDir = m_env.settingsDir;
    m_g.gReferRunner = std::make_shared<ReferDlgRunner>();
    InstallMailListWindow();
}

clsProductFacade::~clsProductFacade()
{
    if (m_g.gMainForm) LogOff();
    delete m_splash.data();
    // Whatever a refused or missing log-off left behind goes now.
    if (m_g.gLogin) m_g.gLogin->LogOut();
    m_g.gLogin.reset();
    if (m_g.gTmpLocal) m_g.gTmpLocal->remove();
}

void clsProductFacade::SetSysInterface(QObject* pSys) { m_hostSys = pSys; }

void clsProductFacade::SetReportMgr(std::shared_ptr<IReportMgr> rep) { m_g.gRptMgr = std::move(rep); }

bool clsProductFacade::SetFrmProxy(std::shared_ptr<FormProxy> proxy)
{
    m_g.gFrmProxy = std::move(proxy);
    return false;
}

bool clsProductFacade::SetCommandLine(const QString& cCmd)
{
    m_g.gCmdLine = cCmd;
    return StartModule();
}

bool clsProductFacade::takeInstanceLock(const QString& userId)
{
    QString dir = m_env.lockDir;
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    MakePrivateDir(dir);
    // One lock per module user and side: two operators sharing a computer
    // account each run their own. The user id is hashed into the name so no
    // id makes an odd path, and the socket path stays short.
    const QByteArray key = QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    m_instanceName = QDir(dir).filePath(QStringLiteral("arap-%1-%2").arg(m_g.sysId, QString::fromLatin1(key)));
    m_instanceLock = std::make_unique<QLockFile>(m_instanceName + QStringLiteral(".lock"));
    // A lock left by a crashed instance is taken over.
    m_instanceLock->setStaleLockTime(0);
    if (!m_instanceLock->tryLock(0)) {
        m_instanceLock.reset();
        return false;
    }
    // A later start of the same user and side calls here to bring this
    // instance's window forward.
    const QString socket = m_instanceName + QStringLiteral(".sock");
    QLocalServer::removeServer(socket);
    m_instanceServer = std::make_unique<QLocalServer>();
    m_instanceServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_instanceServer->listen(socket)) {
        QObject::connect(m_instanceServer.get(), &QLocalServer::newConnection, m_instanceServer.get(), [this] {
            while (QLocalSocket* peer = m_instanceServer->nextPendingConnection()) {
                QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                peer->close();
                bringForward();
            }
        });
    } else {
        qCInfo(lcFacade) << "no call-back for a second start:" << m_instanceServer->errorString();
        m_instanceServer.reset();
    }
    return true;
}

void clsProductFacade::callRunningInstance() const
{
    if (m_instanceName.isEmpty()) return;
    QLocalSocket socket;
    socket.connectToServer(m_instanceName + QStringLiteral(".sock"));
    if (socket.waitForConnected(500)) socket.disconnectFromServer();
}

void clsProductFacade::bringForward()
{
    QWidget* w = m_g.gFrmProxy ? m_g.gFrmProxy->frameWindow() : nullptr;
    if (!w) w = qobject_cast<QWidget*>(m_g.gMainForm.data());
    if (!w || !w->isVisible()) return;
    if (w->isMinimized()) w->showNormal();
    w->raise();
    // Where the window system lets a program take the focus.
    w->activateWindow();
}

void clsProductFacade::abandonStart()
{
    if (m_splash) {
        m_splash->close();
        delete m_splash.data();
    }
    QCoreApplication::processEvents();
    if (m_g.gLogin) m_g.gLogin->LogOut();
    m_g.gLogin.reset();
    // The module did not start: a later start of the user may.
    m_instanceServer.reset();
    m_instanceLock.reset();
}

bool clsProductFacade::StartModule()
{
    Globals& g = m_g;
    try {
        // 2-3. Side, title and version.
        g.sysId = sideText(sideOf(m_env.sysId));
        g.gAppInfo.Title = appTitleFor(g.sysId);
        g.gAppInfo.Version = QStringLiteral("V3.20");
        // Not the application's display name: the window system would add
        // it to every title, which already names the side.
        g.appTitle = g.gAppInfo.Title;
        // 4. Resources.
        if (!HasFreeResources(15)) {
            PlainMsgBox(QStringLiteral("系统资源不足,请退出不用的程序或功能后再试"), QString(), mb::Exclamation);
            return false;
        }
        // 5. The temporary local database, new for this session.
        if (g.gTmpLocal) g.gTmpLocal->remove();
        g.gTmpLocal = TempLocalDb::create(g.sysId, m_env.tempDir);
        g.gDb.TmpDb = g.gTmpLocal->db();
        g.gDb.TmpDbPath = g.gTmpLocal->path();

        // 6. Log in: from the portal's command line, or interactively.
        g.gLogin = std::make_shared<Login>(m_env.systemUrl);
        g.gLogin->setPrompt(m_env.loginPrompt);
        g.gLogin->setMachineName(GetMachineName().left(40));
        bool ok = false;
        if (IsPortalCommandLine(g.gCmdLine)) {
            g.gPortal = true;
            const PortalLogin p = ParsePortalLine(g.gCmdLine);
            ok = g.gLogin->LogIn(g.sysId, p.fields[0], p.fields[1], p.fields[2], p.fields[3], p.fields[4], p.remainder,
                                 QString());
        } else {
            g.gPortal = false;
            ok = g.gLogin->LogIn(g.sysId, QString(), QString(), QString(), QString(), QString(), QString(), QString());
        }
        // 1. One instance per module user and side. The user is known only
        // once logged in: a second start says so, brings the running window
        // forward and ends like a refused login.
        const bool second = ok && !m_instanceLock && !takeInstanceLock(g.gLogin->UserId());
        if (second) {
            qCInfo(lcFacade) << "the module runs already for this user and side";
            callRunningInstance();
            SysMsgBox(AlreadyRunningText(g.appTitle, g.gLogin->UserId(), g.gLogin->UserName()), mb::Information);
        }
        // 7. Refused or cancelled.
        if (!ok || second) {
            if (!ok && g.gLogin->LastErrorNumber() != loginerr::Cancelled)
                SysMsgBox(g.gLogin->LastErrorText(), mb::Exclamation);
            g.gLogin->ClearError();
            g.gLogin->LogOut();
            g.gLogin.reset();
            g.gDb.TmpDb.reset();
            g.gDb.TmpDbPath.clear();
            g.gTmpLocal->remove();
            g.gTmpLocal.reset();
            return false;
        }
        // 8. Help file.
        g.helpFile = QDir(g.gLogin->InstallPath())
                         .filePath(QStringLiteral("help/") + g.gLogin->SubSysName() + QStringLiteral("管理帮助.html"));
        // 9. Splash, showing the account database the login opened.
        if (!g.gPortal) {
            m_splash = makeSplash(g.appTitle, g.gAppInfo.Version, DatabaseInUseText(g.gLogin->AccountConnectString()));
            m_splash->show();
            QCoreApplication::processEvents();
        }
        // 10. The login-time objects.
        QString reason;
        if (!InitSystem(g, &reason)) {
            if (!reason.isEmpty()) qCWarning(lcFacade).noquote() << "start-up ends:" << reason;
            abandonStart();
            return false;
        }
        // Card printing through the card templates.
        if (!g.gCardPrint) g.gCardPrint = std::make_shared<CardTemplatePrint>();
        // 11. The main window: loaded, shown and hidden at once.
        auto* main = new frmMain;
        g.gMainForm = main;
        main->RefreshMainWindow();
        // Shown so that it is fully made, without ever reaching the screen.
        main->setAttribute(Qt::WA_DontShowOnScreen);
        main->show();
        main->hide();
        main->setAttribute(Qt::WA_DontShowOnScreen, false);
        // 12.
        if (m_splash) {
            m_splash->close();
            delete m_splash.data();
        }
        // 13. Today's reminder notes.
        if (auto sys = g.gLogin->systemDb()) NoteShow(*sys, g.gLogin->UserId(), g.gLogin->LoginDate());
        // 14. Computer name and the work tables of voucher making.
        g.machineName = GetMachineName();
        g.gTmpZD1 = WorkTableZD1();
        g.gTmpZD2 = WorkTableZD2();
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcFacade) << "start-up ends:" << e.what();
        if (auto* main = qobject_cast<frmMain*>(g.gMainForm.data())) delete main;
        abandonStart();
        return false;
    }
}

QObject* clsProductFacade::CallFunction(const QString& cMenuId, const QString& cMenuName, const QString& cAuthId,
                                        const QString& cCmdLine)
{
    if (m_g.gCmdLink) m_g.gCmdLink->SetCmdLine(cCmdLine);
    if (QObject* main = m_g.gMainForm.data())
        QMetaObject::invokeMethod(main, "m_oMenu_OnCommand", Q_ARG(QString, cMenuId), Q_ARG(QString, cMenuName),
                                  Q_ARG(QString, cAuthId), Q_ARG(QString, cCmdLine));
    return nullptr;
}

bool clsProductFacade::LogOff()
{
    m_g.gLogOffDone = false;
    QPointer<QObject> main = m_g.gMainForm;
    // Nothing started, nothing to refuse.
    if (!main) return true;
    static_cast<QWidget*>(main.data())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_g.gLogOffDone;
}

void ReleaseSession(Globals& g)
{
    auto* main = qobject_cast<frmMain*>(g.gMainForm.data());
    // 2. The main window's place, unless it is minimised. The module's main
    // window is the host's frame the user sees.
    step("position", [&] {
        QWidget* frame = g.gFrmProxy ? g.gFrmProxy->frameWindow() : nullptr;
        if (!frame) frame = main;
        if (!frame || frame->isMinimized()) return;
        const QRect r = frame->geometry();
        auto s = OpenUserSettings();
        s->beginGroup(QStringLiteral("Settings"));
        s->setValue(QStringLiteral("MainLeft"), QString::number(r.left() * 15));
        s->setValue(QStringLiteral("MainTop"), QString::number(r.top() * 15));
        s->setValue(QStringLiteral("MainWidth"), QString::number(r.width() * 15));
        s->setValue(QStringLiteral("MainHeight"), QString::number(r.height() * 15));
        s->endGroup();
    });
    // 3. Log out: the session's claims and locks end.
    step("log out", [&] {
        if (g.gLogin) g.gLogin->LogOut();
    });
    // 4. The temporary local database.
    step("temporary database", [&] {
        g.gDb.TmpDb.reset();
        if (g.gTmpLocal) g.gTmpLocal->remove();
        g.gTmpLocal.reset();
        g.gDb.TmpDbPath.clear();
    });
    // 5. The timer.
    step("timer", [&] {
        if (main) main->Timer1->stop();
    });
    // 6. The session's objects.
    step("objects", [&] {
        g.gRptMgr.reset();
        CloseWait();
        g.gVouchTpl.reset();
    });
    // 7. The login-time objects and the account connection.
    step("login objects", [&] { ReleaseLogin(g); });
    g.gLogOffDone = true;
}

}  // namespace arap
