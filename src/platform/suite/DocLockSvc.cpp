#include "platform/suite/DocLockSvc.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/Login.h"
#include "platform/suite/SessionStore.h"

namespace arap {

DocLockSvc::DocLockSvc(std::shared_ptr<Login> login) : m_login(std::move(login)) {}

Db& DocLockSvc::sys()
{
    if (!m_login || !m_login->isLoggedIn() || !m_login->systemDb())
        throw Error(kLockSessionLost, QStringLiteral("DocLockSvc"), QStringLiteral("尚未登录，不能使用记录锁"));
    return *m_login->systemDb();
}

bool DocLockSvc::lock(const QString& type, const QString& operation, const QString& operatorName,
                      const QString& machine, const QStringList& keys)
{
    m_lastRefusal.clear();
    Db& db = sys();
    const qint64 session = m_login->SessionId();
    sessions::releaseDeadSessions(db);
    Transaction t(db);
    // A session declared dead has lost its locks; it may not take new ones
    // as if nothing happened.
    if (!sessions::isAlive(db, session))
        throw Error(kLockSessionLost, QStringLiteral("DocLockSvc"), QStringLiteral("本次登录已失效，请重新登录"));
    const QString now = sessions::utcNow(db);
    for (const QString& key : keys) {
        const int added = db.exec(
            QStringLiteral("INSERT INTO arap_Lock (cAcc_Id, iYear, cType, cKey, iSession, cOperation, cOperator, "
                           "cMachine, dTaken) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                           "ON CONFLICT (cAcc_Id, iYear, cType, cKey) DO NOTHING"),
            {m_login->AccId(), m_login->Year(), type, key, session, operation, operatorName, machine, now});
        if (added > 0) continue;
        const std::optional<LockHolder> h = holder(type, key);
        if (h && h->session == session) continue;
        // Refused: the keys locked by this call go back with the rollback.
        m_lastRefusal = h ? refusalText(*h) : QStringLiteral("[%1]已被锁定").arg(key);
        t.rollback();
        return false;
    }
    t.commit();
    return true;
}

bool DocLockSvc::unlock(const QString& type, const QStringList& keys)
{
    bool all = true;
    Db& db = sys();
    Transaction t(db);
    for (const QString& key : keys) {
        db.exec(QStringLiteral("DELETE FROM arap_Lock WHERE cAcc_Id = ? AND iYear = ? AND cType = ? AND cKey = ? "
                               "AND iSession = ?"),
                {m_login->AccId(), m_login->Year(), type, key, m_login->SessionId()});
        const std::optional<LockHolder> h = holder(type, key);
        if (h) all = false;
    }
    t.commit();
    return all;
}

std::optional<LockHolder> DocLockSvc::holder(const QString& type, const QString& key)
{
    const RecordSet rs = sys().query(
        QStringLiteral("SELECT iSession, cOperation, cOperator, cMachine, dTaken FROM arap_Lock "
                       "WHERE cAcc_Id = ? AND iYear = ? AND cType = ? AND cKey = ?"),
        {m_login->AccId(), m_login->Year(), type, key});
    if (rs.eof()) return std::nullopt;
    LockHolder h;
    h.type = type;
    h.key = key;
    h.session = rs[QStringLiteral("iSession")].toInt64();
    h.operation = rs[QStringLiteral("cOperation")].toString();
    h.operatorName = rs[QStringLiteral("cOperator")].toString();
    h.machine = rs[QStringLiteral("cMachine")].toString();
    h.taken = rs[QStringLiteral("dTaken")].toString();
    return h;
}

QString DocLockSvc::refusalText(const LockHolder& h)
{
    return QStringLiteral("[%1]已被用户[%2]在计算机[%3]上锁定(%4)").arg(h.key, h.operatorName, h.machine, h.operation);
}

}  // namespace arap
