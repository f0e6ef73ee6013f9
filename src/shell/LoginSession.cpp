/*
 * Turns a successful login into the shared objects held in Globals, and turns Globals into a
 * Session for the code that works on documents. InstallLogin builds everything in local variables
 * first and stores it only after the last step that can refuse. SessionOf then reads that state on
 * each call, and ReleaseLogin takes it apart again. The objects share the login's own account
 * connection.
 */
#include "shell/LoginSession.h"

#include "platform/db/Error.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/gl/ZzPub.h"
#include "platform/suite/CmdLink.h"
#include "platform/suite/DbHelper.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"

namespace arap {

namespace {

// Lets a check fail in one statement; a caller that passed no reason pointer just gets false.
bool refuse(QString* reason, const QString& text)
{
    if (reason) *reason = text;
    return false;
}

// The module's messages: the progress window closes before a module
// message (not before a plain box), then the installed sink answers.
class WaitClosingSink : public MessageSink {
public:
    WaitClosingSink(std::shared_ptr<MessageSink> sink, std::shared_ptr<IWaitWindow> wait)
        : m_sink(std::move(sink)), m_wait(std::move(wait))
    {
    }
    int show(const QString& prompt, int flags, const QString& caption, bool plain) override
    {
        if (!plain && m_wait && m_wait->isOpen()) m_wait->CloseWait();
        // Without an installed sink the message still gets an answer, from UnansweredMessage.
        return m_sink ? m_sink->show(prompt, flags, caption, plain) : UnansweredMessage(prompt, flags);
    }

private:
    std::shared_ptr<MessageSink> m_sink;
    std::shared_ptr<IWaitWindow> m_wait;
};

}  // namespace

bool InstallLogin(Globals& g, std::shared_ptr<Login> login, QString* reason)
{
    if (!login || !login->isLoggedIn()) return refuse(reason, QStringLiteral("尚未登录。"));
    auto sysInfo = std::make_shared<SysInfo>();
    if (!sysInfo->Init(*login)) return refuse(reason, sysInfo->LastError());

    std::shared_ptr<Db> conn = login->accountDb();
    auto helper = std::make_shared<DbHelper>();
    helper->Attach(conn);

    auto pub = std::make_shared<PubSvc>();
    if (!pub->Init(*login, conn, sysInfo)) return refuse(reason, pub->LastError());

    auto zz = std::make_shared<ZzPub>();
    if (!zz->InitPubs2(login->SysID(), login->DbObject(), *helper, login->AccId(), login->Year(), login->UserName(),
                       login->LoginDate(), login->GLStartText()))
        return refuse(reason, QStringLiteral("总账公共对象初始化失败。"));
    // The voucher interface table lives as long as the login's connection.
    try {
        zz->InitPzTempTbl();
    } catch (const Error& e) {
        return refuse(reason, e.description());
    }

    // Nothing in Globals changes before this point, so each refusal above leaves the former state
    // whole. The pointer is moved, so the lines below must read g.gLogin.
    g.gLogin = std::move(login);
    g.gSysInfo = sysInfo;
    g.gDb.Conn = conn;
    g.gDb.DbHelper = helper;
    g.gPubSvc = pub;
    g.gZzPub = zz;
    // An existing command link is kept when a new login is installed over an old one.
    if (!g.gCmdLink) g.gCmdLink = std::make_shared<CmdLink>();
    g.gDocLockSvc = std::make_shared<DocLockSvc>(g.gLogin);
    g.sysId = g.gLogin->SysID();
    g.appTitle = appTitleFor(g.sysId);
    g.userId = g.gLogin->UserId();
    g.userName = g.gLogin->UserName();
    g.machineName = g.gLogin->MachineName();
    return true;
}

Session SessionOf(const Globals& g)
{
    Session s;
    if (g.gLogin && g.gLogin->isLoggedIn() && g.gSysInfo) {
        // When no session can be made, the reason is dropped and s stays at its defaults; the
        // fields below are filled all the same.
        QString why;
        if (std::optional<Session> made = SessionOfLogin(*g.gLogin, g.gDb.Conn, *g.gSysInfo, why))
            s = std::move(*made);
    } else if (g.gSysInfo) {
        ApplySysInfo(s, *g.gSysInfo);
    }
    s.db = g.gDb.Conn;
    s.side = sideOf(g.sysId);
    // Operator and machine in Globals win over those of the login, but an empty one must not wipe
    // out what the login gave.
    if (!g.userId.isEmpty()) s.operatorId = g.userId;
    if (!g.userName.isEmpty()) s.operatorName = g.userName;
    if (!g.machineName.isEmpty()) s.machineName = g.machineName;
    s.amountDecimals = g.gDb.AmtDecimals;
    s.login = g.gLogin;
    s.sysInfo = g.gSysInfo;
    s.pub = g.gPubSvc;
    s.lockService = g.gDocLockSvc;
    // The lock service of the login: what a lock refused stays readable.
    if (g.gDocLockSvc) s.locks = std::make_shared<DocLockSvcLocks>(g.gDocLockSvc);
    if (g.messageSink || g.gWait) s.messages = std::make_shared<WaitClosingSink>(g.messageSink, g.gWait);
    s.appTitle = g.appTitle;
    s.dataDir = g.dataDir;
    return s;
}

void ReleaseLogin(Globals& g)
{
    // Logging out comes first, while the objects and the connection are still held. The login
    // itself is let go last.
    if (g.gLogin) g.gLogin->LogOut();
    g.gDataSource.reset();
    g.gDocLockSvc.reset();
    g.gPubSvc.reset();
    g.gZzPub.reset();
    g.gSysInfo.reset();
    g.gDb.DbHelper.reset();
    g.gDb.Conn.reset();
    g.gLogin.reset();
}

}  // namespace arap
