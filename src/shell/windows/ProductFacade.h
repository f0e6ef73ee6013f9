#pragma once
// The module's entry for the host: the host creates the facade, hands over
// its objects, starts the module with a command line, sends every command
// of the module's command tree through it and at the end logs off.
#include "platform/modal/ExecModal.h"
#include "shell/Globals.h"

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace arap {

class FormProxy;
class IReportMgr;
class ILoginPrompt;

// What the host tells the module besides the command line.
struct FacadeEnvironment {
    // The system database the login uses (SQLite file or PostgreSQL URL).
    QString systemUrl;
    // "AR", or "AP" when the host asks for the payables side.
    QString sysId = QStringLiteral("AR");
    // The interactive login dialog.
    std::shared_ptr<ILoginPrompt> loginPrompt;
    // Folder of the per-user lock that marks a running instance (default:
    // the user's runtime folder).
    QString lockDir;
    // Parent folder of the temporary local database's private folder
    // (default: the system's temporary folder).
    QString tempDir;
    // The user's data folder (error.log) and settings folder.
    QString dataDir;
    QString settingsDir;
};

class clsProductFacade {
public:
    // Installs the session's Globals for the facade's lifetime.
    explicit clsProductFacade(FacadeEnvironment env);
    ~clsProductFacade();
    clsProductFacade(const clsProductFacade&) = delete;
    clsProductFacade& operator=(const clsProductFacade&) = delete;

    Globals& session() { return m_g; }

    void SetSysInterface(QObject* pSys);
    void SetReportMgr(std::shared_ptr<IReportMgr> rep);
    // Keeps the proxy; answers False, as the host expects.
    bool SetFrmProxy(std::shared_ptr<FormProxy> proxy);
    void setBrontalParam() {}
    // Keeps the command line and starts the module: True when it is ready.
    bool SetCommandLine(const QString& cCmd);
    // Hands a command of the tree to the main window's dispatcher. Only
    // valid after SetCommandLine returned True.
    QObject* CallFunction(const QString& cMenuId, const QString& cMenuName, const QString& cAuthId,
                          const QString& cCmdLine);
    // Unloads the main window (and with it every window of the module):
    // True when the log-off ran to its end.
    bool LogOff();

    // The splash window of an interactive start, while it shows.
    QWidget* splash() const { return m_splash; }

private:
    bool StartModule();
    bool takeInstanceLock();
    void abandonStart();

    FacadeEnvironment m_env;
    Globals m_g;
    GlobalsScope m_scope;
    std::unique_ptr<QLockFile> m_instanceLock;
    QPointer<QObject> m_hostSys;
    QPointer<QWidget> m_splash;
    // Modal windows of the platform layers (print, format dialogs) open
    // through ShowModal like every other window of the module.
    ModalHandlerScope m_modalRoute;
};

// The log-off steps run by the main window's unload; each step's failure
// leaves the next ones to run. Sets gLogOffDone.
void ReleaseSession(Globals& g);

// The text the splash and the About box show for the database in use.
QString DatabaseInUseText(const QString& url);

}  // namespace arap
