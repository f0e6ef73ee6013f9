#include "shell/CancelNo.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Procedures.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"

namespace arap {

QString GetCancelNo(const QString& kind, const QString& side, const QString& sysId, const QString& remoteId,
                    const CancelNoProcedure& procedure)
{
    const QString flag = side.isEmpty() ? sysId : side;
    for (int i = 0; i < kCancelNoAttempts; ++i) {
        const QString n = procedure(kind, flag, remoteId).trimmed();
        if (!n.isEmpty()) return n;
    }
    throw Error(kCancelNoError, QStringLiteral("GetCancelNo"),
                QStringLiteral("未能取得处理号（类型 %1，%2）").arg(kind, flag));
}

QString GetCancelNo(const QString& kind, const QString& side)
{
    Globals& g = globals();
    if (!g.gDb.Conn) throw Error(kCancelNoError, QStringLiteral("GetCancelNo"), QStringLiteral("数据库连接未打开"));
    const QString sysId = g.gSysInfo ? g.gSysInfo->SysID() : g.sysId;
    const QString remoteId = g.gSysInfo ? g.gSysInfo->option(QStringLiteral("RemoteID")) : QString();
    Db& db = *g.gDb.Conn;
    return GetCancelNo(kind, side, sysId, remoteId, [&db](const QString& t, const QString& f, const QString& id) {
        return Ap_Proc_CancelNo(db, t, f, id);
    });
}

}  // namespace arap
