#include "platform/suite/SessionStore.h"

#include "platform/db/Db.h"

namespace arap::sessions {

int setting(Db& sys, const QString& name, int fallback)
{
    bool ok = false;
    const int v = sys.scalar(QStringLiteral("SELECT cValue FROM arap_SysSetting WHERE cName = ?"), {name})
                      .toString()
                      .trimmed()
                      .toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

QString utcNow(Db& sys, int offsetSeconds)
{
    return sys.scalar(QStringLiteral("SELECT ") + sys.dialect().utcNow(QStringLiteral("?")), {offsetSeconds}).toString();
}

int releaseDeadSessions(Db& sys)
{
    const int timeout = setting(sys, QStringLiteral("SessionTimeout"), kDefaultTimeoutSeconds);
    Transaction t(sys);
    // A heartbeat stamped ahead of the database's clock (a clock that was
    // ahead, or set back since) would keep a stopped session alive for as
    // long again: its silence counts from now on.
    sys.exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = %1 WHERE dLastSeen > %1").arg(sys.dialect().utcNow()));
    const QString cutoff = utcNow(sys, -timeout);
    // Claims and locks of sessions that timed out or are gone altogether,
    // then the sessions.
    const QString unheld =
        QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM arap_Session s WHERE s.iSession = %1.iSession AND s.dLastSeen >= ?)");
    sys.exec(QStringLiteral("DELETE FROM arap_Claim") + unheld.arg(QStringLiteral("arap_Claim")), {cutoff});
    sys.exec(QStringLiteral("DELETE FROM arap_Lock") + unheld.arg(QStringLiteral("arap_Lock")), {cutoff});
    const int ended = sys.exec(QStringLiteral("DELETE FROM arap_Session WHERE dLastSeen < ?"), {cutoff});
    t.commit();
    return ended;
}

void endSession(Db& sys, qint64 session)
{
    Transaction t(sys);
    sys.exec(QStringLiteral("DELETE FROM arap_Claim WHERE iSession = ?"), {session});
    sys.exec(QStringLiteral("DELETE FROM arap_Lock WHERE iSession = ?"), {session});
    sys.exec(QStringLiteral("DELETE FROM arap_Session WHERE iSession = ?"), {session});
    t.commit();
}

bool isAlive(Db& sys, qint64 session)
{
    return sys.scalar(QStringLiteral("SELECT count(*) FROM arap_Session WHERE iSession = ?"), {session}).toInt() > 0;
}

}  // namespace arap::sessions
