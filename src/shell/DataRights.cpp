/*
 * Decides whether the user may use a typed customer, vendor or department. The text is turned into
 * a code and a name through the public service, and the code is put to a rights service made for
 * that one check. Blank text is allowed before the session is even read, so it passes without a
 * login.
 */
#include "shell/DataRights.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/RightsSvc.h"
#include "shell/CurrentSession.h"
#include "shell/Lookups.h"

namespace arap {

namespace {

// Shared by the missing public service and the missing login; the source and the text tell them
// apart.
constexpr int kAuthError = 50303;

PubSvc& pubSvc(const Session& s)
{
    if (!s.pub) throw Error(kAuthError, QStringLiteral("CheckDwAuth"), QStringLiteral("公共服务未初始化"));
    return *s.pub;
}

// A module option of a side: this side's from the login, the other side's
// from the account set.
bool sideOptionOn(const Session& s, Side side, const QString& name)
{
    if (side == s.side) return OptionOn(name);
    const QString v = s.db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = ?"),
                                         {sideText(side), name})
                          .toString()
                          .trimmed();
    // "True" in any case, "1" and "-1" count as on; other text, empty included, counts as off.
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1")
           || v == QLatin1String("-1");
}

// Only an exact "R" reads; a lower-case "r" is worded as writing.
QString accessWord(const QString& access) { return access == QLatin1String("R") ? QStringLiteral("读") : QStringLiteral("写"); }

AuthAnswer refused(const QString& what, const QString& code, const QString& name, const QString& access)
{
    AuthAnswer a;
    a.allowed = false;
    a.code = code;
    a.name = name;
    // The four values go in with one arg call, so a percent sign inside a name is not taken for a
    // placeholder.
    a.message = QStringLiteral("您没有使用%1[%2 %3]%4的权限。").arg(what, code, name, accessWord(access));
    return a;
}

}  // namespace

std::unique_ptr<RightsSvc> NewRightsSvc()
{
    const Session s = CurrentSession();
    if (!s.login || !s.login->isLoggedIn())
        throw Error(kAuthError, QStringLiteral("RightsSvc"), QStringLiteral("尚未登录，不能判断数据权限"));
    return std::make_unique<RightsSvc>(s.login->systemDb(), s.db,
                                       RightsScope{s.login->AccId(), s.login->UserId(), s.login->IsSupervisor(), s.sysId()});
}

AuthAnswer CheckDwAuthText(const QString& text, const QString& sysId, const QString& access)
{
    if (text.trimmed().isEmpty()) return {};
    const Session s = CurrentSession();
    // A side named by its text, else this one; another text names no side.
    const std::optional<Side> side = sysId.trimmed().isEmpty() ? std::optional<Side>(s.side) : sideFromText(sysId);
    // Made before the option is looked at, so non-blank text throws when no one is logged in even
    // if the option is off.
    const std::unique_ptr<RightsSvc> rights = NewRightsSvc();
    PubSvc::Archive archive;
    QString table;
    QString what;
    // An unknown side text leaves side empty, which equals neither AR nor AP and ends in the
    // allowed answer below. The dereference is reached only after the comparison has shown that a
    // value is there.
    if (side == Side::AR && sideOptionOn(s, *side, QStringLiteral("CustAuthCtrl"))) {
        archive = PubSvc::Archive::Customer;
        table = QStringLiteral("Customer");
        what = QStringLiteral("客户");
    } else if (side == Side::AP && sideOptionOn(s, *side, QStringLiteral("VendAuthCtrl"))) {
        archive = PubSvc::Archive::Vendor;
        table = QStringLiteral("Vendor");
        what = QStringLiteral("供应商");
    } else {
        return {};
    }
    const QString code = pubSvc(s).CodeName(archive, text, PubSvc::kToCode);
    const QString name = code.isEmpty() ? QString() : pubSvc(s).CodeName(archive, code, PubSvc::kCodeToName);
    if (rights->check(table, code, access)) return {true, code, name, QString()};
    return refused(what, code, name, access);
}

AuthAnswer CheckDeptAuthText(const QString& text, const QString& access)
{
    if (text.trimmed().isEmpty()) return {};
    const Session s = CurrentSession();
    // Looked up before the option is tested, so the answer carries code and name even with the
    // control off; the partner check returns both empty in that case.
    const QString code = pubSvc(s).CodeName(PubSvc::Archive::Department, text, PubSvc::kToCode);
    const QString name = code.isEmpty() ? QString() : pubSvc(s).CodeName(PubSvc::Archive::Department, code, PubSvc::kCodeToName);
    const std::unique_ptr<RightsSvc> rights = NewRightsSvc();
    if (!sideOptionOn(s, s.side, QStringLiteral("DeptAuthCtrl"))) return {true, code, name, QString()};
    if (rights->check(QStringLiteral("Department"), code, access)) return {true, code, name, QString()};
    return refused(QStringLiteral("部门"), code, name, access);
}

}  // namespace arap
