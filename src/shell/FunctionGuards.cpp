/*
 * Holds checks that run before a command and the step that follows a month's closing. The refusal
 * functions return the text to show, empty meaning allowed, and leave showing it to the caller;
 * SetMaxCloseMonth shows its own message.
 */
#include "shell/FunctionGuards.h"

#include "platform/db/Db.h"
#include "platform/gl/ZzPub.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Startup.h"

#include <QHash>
#include <QSet>
#include <QVariant>
#include <algorithm>

namespace arap {

QString LoginPeriodRefusal(const Globals& g)
{
    const auto info = sessionSysInfo(g);
    if (!info) return QStringLiteral("系统登录在启用日期之前，不能执行此项功能！");
    // The period is worked out from the login date when the ledger object is there, else the
    // login's stored period is used.
    const int period = g.gZzPub ? g.gZzPub->DateToPeriod(info->LoginDate()) : info->LoginPeriod();
    if (period < info->FirstPeriod()) return QStringLiteral("系统登录在启用日期之前，不能执行此项功能！");
    // The last closed period itself is refused: with period 5 closed, a login in 5 is turned away
    // and one in 6 may work.
    if (info->LastClosedPeriod() >= period) return QStringLiteral("系统登录月份已经结账，不能执行此项功能！");
    return QString();
}

QString CommandRightRefusal(Login& login, const QString& cMenuId)
{
    const QString id = cMenuId.trimmed().toUpper();
    if (login.HasRight(id)) return QString();
    // A right on a function below the command (one page of the settings,
    // say) offers the command too.
    if (const auto sys = login.systemDb()) {
        // Maps each function to its parent. Ids are trimmed and put in upper case here, in the
        // grants and in the id asked for, as the lookups compare exactly.
        QHash<QString, QString> parent;
        const RecordSet auth = sys->query(QStringLiteral("SELECT cAuth_ID, cParent FROM UA_Auth"));
        for (int r = 0; r < auth.recordCount(); ++r)
            parent.insert(auth.at(r, 0).toString().trimmed().toUpper(), auth.at(r, 1).toString().trimmed().toUpper());
        const RecordSet granted = sys->query(
            QStringLiteral("SELECT cAuth_ID FROM arap_UserRight WHERE cUser_Id = ? AND cAcc_Id = ?"),
            {login.UserId(), login.AccId()});
        for (int r = 0; r < granted.recordCount(); ++r) {
            // Climbs from a granted function towards the root: if C is granted, its parent is B
            // and B's parent is A, then asking for A succeeds. An id without a known parent gives
            // an empty node and ends the climb; seen ends it when the parents form a loop.
            QSet<QString> seen;
            for (QString node = granted.at(r, 0).toString().trimmed().toUpper(); !node.isEmpty() && !seen.contains(node);
                 node = parent.value(node)) {
                if (node == id) return QString();
                seen.insert(node);
            }
        }
    }
    return QStringLiteral("您没有[%1]的权限，不能执行此项功能。").arg(login.FunctionName(id));
}

QString BadDebtSetupText()
{
    return QStringLiteral("请您先进行坏账的初始设置\n"
                          "请在 设置 ▸ 初始设置 ▸ 坏账准备设置 中按选项里的“坏账处理方式”填写提取比率"
                          "（账龄分析法填写账龄区间及比率）和科目，保存后再执行此项功能。");
}

std::optional<BadDebtPara> ReadBadDebtPara(Db& db)
{
    const RecordSet rs = db.query(QStringLiteral("SELECT iJtStyle, dJtDate FROM Ar_BadPara"));
    // No row means not set up, which differs from a row whose dJtDate is empty.
    if (rs.isEmpty()) return std::nullopt;
    BadDebtPara p;
    p.iJtStyle = rs.at(0, QStringLiteral("iJtStyle")).toInt();
    p.dJtDate = rs.at(0, QStringLiteral("dJtDate")).toString().trimmed();
    return p;
}

bool HasBadDebtAges(Db& db) { return db.scalar(QStringLiteral("SELECT 1 FROM Ar_BadAge LIMIT 1")).isValid(); }

bool SetMaxCloseMonth()
{
    const Session s = CurrentSession();
    const std::shared_ptr<SysInfo> info = s.sysInfo;
    bool ok = false;
    if (info && s.login) {
        // With period 3 closed and first period 1 this gives 4; with 0 closed and first period 5
        // it gives 5.
        QVariant value = std::max(info->LastClosedPeriod() + 1, info->FirstPeriod());
        ok = s.login->GetAccInfo(202, value);
    }
    if (!ok) {
        SysMsgBox(QStringLiteral("设置最大结账月失败,错误原因为[Login对象的GetAccInfo(202,vValue)方法返回False。]"),
                  mb::Information);
        return false;
    }
    // Reached only when info exists, since ok stays false without it. The object is shared, so its
    // other holders see the new values as well.
    info->Refresh();
    return true;
}

}  // namespace arap
