#include "shell/LoginSession.h"

#include "platform/gl/ZzPub.h"
#include "platform/suite/CmdLink.h"
#include "platform/suite/DbHelper.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"

namespace arap {

namespace {

bool refuse(QString* reason, const QString& text)
{
    if (reason) *reason = text;
    return false;
}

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

    g.gLogin = std::move(login);
    g.gSysInfo = sysInfo;
    g.gDb.Conn = conn;
    g.gDb.DbHelper = helper;
    g.gPubSvc = pub;
    g.gZzPub = zz;
    if (!g.gCmdLink) g.gCmdLink = std::make_shared<CmdLink>();
    g.gDocLockSvc = std::make_shared<DocLockSvc>(g.gLogin);
    g.sysId = g.gLogin->SysID();
    g.appTitle = appTitleFor(g.sysId);
    g.userId = g.gLogin->UserId();
    g.userName = g.gLogin->UserName();
    g.machineName = g.gLogin->MachineName();
    return true;
}

void ReleaseLogin(Globals& g)
{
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
