/*
 * Finds type classes through a memo and draws processing numbers with a bounded number of
 * attempts. The session overload of GetCancelNo settles the system id and site, then passes the
 * database call as a lambda to the overload holding the retry loop. GetCancelNos runs its own
 * loop, since a batch is accepted or dropped whole.
 */
#include "platform/ledger/PostingLookups.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/NumberRules.h"
#include "platform/db/Procedures.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"

namespace arap {

QString GetTypeClass(const Session& s, const QString& type)
{
    if (s.typeMemo) return s.typeMemo->typeClass(*s.db, type);
    // Without a session memo, a local one serves this call alone and is gone on return.
    DocTypeMemo once;
    return once.typeClass(*s.db, type);
}

QString GetCancelNo(const QString& kind, const QString& side, const QString& sysId, const QString& remoteId,
                    const CancelNoProcedure& procedure)
{
    const QString flag = side.isEmpty() ? sysId : side;
    for (int i = 0; i < kCancelNoAttempts; ++i) {
        // Trimming comes before the test, so an answer of blanks uses up an attempt; an exception
        // ends the loop at once.
        const QString n = procedure(kind, flag, remoteId).trimmed();
        if (!n.isEmpty()) return n;
    }
    throw Error(kCancelNoError, QStringLiteral("GetCancelNo"),
                QStringLiteral("未能取得处理号（类型 %1，%2）").arg(kind, flag));
}

QString GetCancelNo(const Session& s, const QString& kind, const QString& side)
{
    if (!s.db) throw Error(kCancelNoError, QStringLiteral("GetCancelNo"), QStringLiteral("数据库连接未打开"));
    const QString sysId = s.sysInfo ? s.sysInfo->SysID() : s.sysId();
    const QString remoteId = s.sysInfo ? s.sysInfo->RemoteID() : QString();
    Db& db = *s.db;
    return GetCancelNo(kind, side, sysId, remoteId, [&db](const QString& t, const QString& f, const QString& id) {
        return Ap_Proc_CancelNo(db, t, f, id);
    });
}

QStringList GetCancelNos(const Session& s, const QString& kind, int count, const QString& side)
{
    // A count of zero or less returns before the connection check, so it raises nothing even
    // without a database.
    if (count <= 0) return {};
    if (count == 1) return {GetCancelNo(s, kind, side)};
    if (!s.db) throw Error(kCancelNoError, QStringLiteral("GetCancelNo"), QStringLiteral("数据库连接未打开"));
    const QString sysId = s.sysInfo ? s.sysInfo->SysID() : s.sysId();
    const QString remoteId = s.sysInfo ? s.sysInfo->RemoteID() : QString();
    const QString flag = side.isEmpty() ? sysId : side;
    for (int i = 0; i < kCancelNoAttempts; ++i) {
        QStringList n = Ap_Proc_CancelNos(*s.db, kind, flag, remoteId, count);
        for (QString& one : n) one = one.trimmed();
        // The size test must come first: it keeps first() off an empty list, as count is at least
        // 2 here.
        if (n.size() == count && !n.first().isEmpty()) return n;
    }
    throw Error(kCancelNoError, QStringLiteral("GetCancelNo"), QStringLiteral("未能取得处理号（类型 %1，%2）").arg(kind, flag));
}

}  // namespace arap
