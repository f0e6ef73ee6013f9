/*
 * Turns a login and its SysInfo into a Session. ServiceSessionOfLogin fills in a missing
 * connection and SysInfo, then hands over to SessionOfLogin, which copies the login's identity,
 * lays the SysInfo settings over it through ApplySysInfo, and last attaches rights, locks and
 * templates. A refusal comes back as an empty optional with the reason in errText.
 */
#include "platform/docsvc/SessionOfLogin.h"

#include "platform/db/Error.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/StoredCardTemplates.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/RightsSvc.h"
#include "platform/suite/SysInfo.h"

namespace arap {

void ApplySysInfo(Session& s, const SysInfo& sysInfo)
{
    s.side = sideOf(sysInfo.SysID());
    // An empty name keeps the one already in the session, which SessionOfLogin took from the
    // login.
    if (!sysInfo.OperatorName().isEmpty()) s.operatorName = sysInfo.OperatorName();
    s.loginDate = sysInfo.LoginDate();
    s.calendar = sysInfo.Calendar();
    // A negative period is stored as 0.
    s.lastClosedPeriod = qMax(0, sysInfo.LastClosedPeriod());
    if (!sysInfo.LocalCurrency().isEmpty()) s.localCurrency = sysInfo.LocalCurrency();
    s.regDateRefer = sysInfo.RegDateRefer();
    s.SaPuKMRefer = sysInfo.SaPuKMRefer();
    s.SysAppStyle = sysInfo.SysAppStyle();
    s.BadAccStyle = sysInfo.BadAccStyle();
    // Only the text False, in any case, turns this off; an empty or unknown value leaves it on.
    s.fixedExch = sysInfo.AccountOption(QStringLiteral("bFixedExch")).compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
    s.quantityDecimals = sysInfo.QuantityDecimals();
}

std::shared_ptr<DocRights> RightsOfLogin(Login& login, std::shared_ptr<Db> conn, Side side, bool partnersOn,
                                         bool departmentsOn)
{
    return std::make_shared<RightsSvcDocRights>(
        std::make_shared<RightsSvc>(login.systemDb(), conn,
                                    RightsScope{login.AccId(), login.UserId(), login.IsSupervisor(), sideText(side)}),
        side, partnersOn, departmentsOn);
}

std::optional<Session> SessionOfLogin(Login& login, std::shared_ptr<Db> conn, const SysInfo& sysInfo,
                                      QString& errText)
{
    errText.clear();
    if (!login.isLoggedIn()) {
        errText = QStringLiteral("尚未登录。");
        return std::nullopt;
    }
    if (!conn) conn = login.accountDb();
    Session s;
    s.db = conn;
    s.operatorId = login.UserId();
    s.operatorName = login.UserName();
    s.machineName = login.MachineName();
    // Must follow the login's name, which a SysInfo name may replace, and precede the rights,
    // which are built from s.side.
    ApplySysInfo(s, sysInfo);

    // The deleter of held does nothing, so dropping the lock service never deletes the caller's
    // login. Only Error becomes a refusal; other exceptions pass through.
    try {
        // The caller keeps the login for the session's life.
        const std::shared_ptr<Login> held(&login, [](Login*) {});
        s.rights = RightsOfLogin(login, conn, s.side, sysInfo.PartnerAuthCtrl(), sysInfo.DeptAuthCtrl());
        s.locks = std::make_shared<DocLockSvcLocks>(std::make_shared<DocLockSvc>(held));
    } catch (const Error& e) {
        errText = e.description();
        return std::nullopt;
    }
    s.templates = std::make_shared<StoredCardTemplates>(conn, login.UserId(), login.IsSupervisor());
    return s;
}

std::optional<Session> ServiceSessionOfLogin(Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo,
                                             QString& errText)
{
    errText.clear();
    if (login.isLoggedIn()) {
        if (!conn) conn = login.accountDb();
        if (!sysInfo) {
            sysInfo = std::make_shared<SysInfo>();
            if (!sysInfo->Init(login)) {
                errText = sysInfo->LastError();
                return std::nullopt;
            }
        }
    }
    // Without a login SessionOfLogin says so.
    return SessionOfLogin(login, conn, sysInfo ? *sysInfo : SysInfo(), errText);
}

}  // namespace arap
