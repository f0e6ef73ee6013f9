/*
 * Builds the shared objects of a logged-in session on Globals in a fixed order and turns a failure
 * on the way into a logged reason and false. InstallLogin has to come first, because the start
 * date, the connection and the year used afterwards are read from what it sets up. The start date
 * then decides whether the remaining steps run at all.
 */
#include "shell/Startup.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/suite/VoucherTemplate.h"
#include "shell/ErrorLog.h"
#include "shell/Globals.h"
#include "shell/LoginSession.h"
#include "shell/MessageBox.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartup, "arap.startup")

namespace arap {

std::shared_ptr<SysInfo> sessionSysInfo(const Globals& g) { return g.gSysInfo; }

QString NoStartDateText()
{
    return QStringLiteral("请到[企业门户_控制台_基础设置_基本信息_系统启用]设置本系统的启用日期。");
}

namespace {

// Logs before it looks at reason, so a null reason still leaves a trace; the constant false lets a
// caller return the call directly.
bool giveUp(QString* reason, const QString& why)
{
    qCWarning(lcStartup).noquote() << "login-time initialisation failed:" << why;
    if (reason) *reason = why;
    return false;
}

}  // namespace

bool InitSystem(Globals& g, QString* reason)
{
    if (reason) reason->clear();
    if (!g.gLogin || !g.gLogin->isLoggedIn()) return giveUp(reason, QStringLiteral("尚未登录。"));
    // This share keeps the login alive for the steps below, whatever happens to g.gLogin.
    std::shared_ptr<Login> login = g.gLogin;
    try {
        // The system information, the account connection and its helper,
        // the public service and the general ledger's public object.
        g.gSysInfo.reset();
        QString why;
        if (!InstallLogin(g, login, &why)) return giveUp(reason, QStringLiteral("系统初始化失败：") + why);
        g.gDb.AmtDecimals = 2;
        SysInfo& info = *g.gSysInfo;

        if (!info.StartDate().isValid()) {
            SysMsgBox(NoStartDateText(), mb::Information);
            ReleaseLogin(g);
            // The temporary database closes with the workspace; its file
            // goes at log-off.
            g.gDb.TmpDb.reset();
            // Null leaves *reason empty, as cleared at the top, because the message box has
            // already told the user.
            return giveUp(nullptr, NoStartDateText());
        }
        if (!g.gVouchTpl) g.gVouchTpl = std::make_shared<clsVoucherTemplate>();
        g.gVouchTpl->GetRuleColor(*g.gDb.Conn, g.gRuleColor1, g.gRuleColor2);
        bool closed = false;
        if (!login->YearCarriedForward(info.SysID(), info.Year(), closed))
            return giveUp(reason, QStringLiteral("无法读取年度结转状态：") + login->LastErrorText());
        g.gYearClosed = closed;
        return true;
    } catch (const std::exception& e) {
        // Writing the error log can throw as well; caught here, it leaves the first error as the
        // one reported.
        try {
            WriteErrLog(QStringLiteral("InitSystem"), true, e);
        } catch (const std::exception& logError) {
            qCWarning(lcStartup) << "error log:" << logError.what();
        }
        return giveUp(reason, ExceptionText(QStringLiteral("系统初始化"), e));
    }
}

}  // namespace arap
