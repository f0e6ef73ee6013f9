/*
 * Decides whether a session may run a function and records the running ones as claims in the
 * system database. A request is judged first by right, which may come from a parent function, and
 * then against the claims held by sessions of the same account set, year and subsystem. test only
 * asks, take asks and stores under a lock, and release removes the session's own claim. Rules,
 * names and parents are loaded once on first use and looked up in upper case.
 */
#include "platform/suite/Claims.h"

#include "platform/db/Db.h"
#include "platform/suite/LoginErrors.h"
#include "platform/suite/SessionStore.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace arap {

namespace {

ClaimAnswer refused(int error, QString text) { return {false, error, std::move(text)}; }

// A span of seconds as "90秒", "2分钟", "1小时".
QString timeoutText(qint64 s)
{
    // Picks the largest unit that fits: 60 gives 1 minute, 90 stays in seconds, 3600 gives 1 hour
    // and 5400 gives 90 minutes. From 120 on, odd seconds are cut off, so 150 reads as 2 minutes.
    if (s < 120 && s % 60 != 0) return QStringLiteral("%1秒").arg(s);
    if (s < 7200 && s % 3600 != 0) return QStringLiteral("%1分钟").arg(s / 60);
    return QStringLiteral("%1小时").arg(s / 3600);
}

// "12秒", "5分钟", "2小时": how long ago a time of the system database was.
QString agoText(Db& sys, const QString& then)
{
    const auto parse = [](const QString& t) {
        // The first 19 characters drop any fraction of a second, and both times are taken as UTC,
        // so the difference does not depend on the local time zone.
        QDateTime d = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        d.setTimeZone(QTimeZone::utc());
        return d;
    };
    const QDateTime last = parse(then);
    const QDateTime now = parse(sessions::utcNow(sys));
    // An unreadable time or a last-seen time ahead of now counts as 0 seconds, so the message
    // never shows a negative span.
    const qint64 s = last.isValid() && now.isValid() ? qMax<qint64>(0, last.secsTo(now)) : 0;
    if (s < 60) return QStringLiteral("%1秒").arg(s);
    if (s < 3600) return QStringLiteral("%1分钟").arg(s / 60);
    return QStringLiteral("%1小时").arg(s / 3600);
}

}  // namespace

// Runs its queries once per object, so later changes to the rules or functions are not seen by it.
// The flag is set last; if a query throws, the next call loads again.
void ClaimBook::loadCatalogue()
{
    if (m_loaded) return;
    RecordSet rules = m_sys.query(QStringLiteral("SELECT cCode, cKind FROM arap_ClaimRule"));
    for (; !rules.eof(); rules.moveNext()) {
        const QString kind = rules[QStringLiteral("cKind")].toString().trimmed().toUpper();
        // Only the first letter of the kind counts, and a blank kind becomes X, the same kind that
        // kindOf gives a name without a rule.
        m_rules.insert(rules[QStringLiteral("cCode")].toString().trimmed().toUpper(),
                       kind.isEmpty() ? QChar(u'X') : kind.at(0));
    }
    RecordSet auth = m_sys.query(QStringLiteral("SELECT cAuth_ID, cAuth_Name, cParent FROM UA_Auth"));
    for (; !auth.eof(); auth.moveNext()) {
        const QString id = auth[QStringLiteral("cAuth_ID")].toString().toUpper();
        m_names.insert(id, auth[QStringLiteral("cAuth_Name")].toString());
        const QString parent = auth[QStringLiteral("cParent")].toString().toUpper();
        if (!parent.isEmpty()) m_parent.insert(id, parent);
    }
    m_loaded = true;
}

// Tries the full name, then the name without the subsystem prefix, so one rule "01" can serve
// "AR01" in subsystem AR. An exact rule for "AR01" takes precedence.
QChar ClaimBook::kindOf(const QString& sysId, const QString& name)
{
    loadCatalogue();
    const QString upper = name.trimmed().toUpper();
    if (auto it = m_rules.constFind(upper); it != m_rules.constEnd()) return *it;
    const QString side = sysId.toUpper();
    if (!side.isEmpty() && upper.startsWith(side)) {
        if (auto it = m_rules.constFind(upper.mid(side.size())); it != m_rules.constEnd()) return *it;
    }
    return QChar(u'X');
}

QString ClaimBook::functionName(const QString& authId)
{
    loadCatalogue();
    const QString name = m_names.value(authId.trimmed().toUpper());
    return name.isEmpty() ? authId : name;
}

// Lists the function and its ancestors, nearest first, and ends where no parent is known. The seen
// set stops the walk if parents form a loop. It does not load the catalogue, so callers go through
// needsNoRight first.
QStringList ClaimBook::chainOf(const QString& authId)
{
    QStringList chain;
    QSet<QString> seen;
    for (QString node = authId.trimmed().toUpper(); !node.isEmpty() && !seen.contains(node); node = m_parent.value(node)) {
        seen.insert(node);
        chain << node;
    }
    return chain;
}

// A function that is not in the catalogue needs no right, so only listed functions are restricted.
bool ClaimBook::needsNoRight(const ClaimScope& scope, const QString& authId)
{
    loadCatalogue();
    return scope.supervisor || !m_names.contains(authId.trimmed().toUpper());
}

// A grant on any ancestor is enough. The query gets one placeholder per chain node, and the
// parameters follow in the same order after user and account set.
bool ClaimBook::hasRight(const ClaimScope& scope, const QString& authId)
{
    if (needsNoRight(scope, authId)) return true;
    const QStringList chain = chainOf(authId);
    QStringList marks;
    SqlParams params{scope.userId, scope.accId};
    for (const QString& node : chain) {
        marks << QStringLiteral("?");
        params.push_back(node);
    }
    return m_sys.scalar(QStringLiteral("SELECT count(*) FROM arap_UserRight WHERE cUser_Id = ? AND cAcc_Id = ? "
                                       "AND upper(cAuth_ID) IN (%1)")
                            .arg(marks.join(QStringLiteral(", "))),
                        params)
               .toInt() > 0;
}

// Gives the same verdicts as hasRight but reads the grants once for the whole list. The result
// keeps the ids as the caller spelled them, so the caller can look up its own strings.
QSet<QString> ClaimBook::heldRights(const ClaimScope& scope, const QStringList& authIds)
{
    QSet<QString> held;
    QStringList listed;
    for (const QString& authId : authIds) {
        if (needsNoRight(scope, authId)) held.insert(authId);
        else listed << authId;
    }
    if (listed.isEmpty()) return held;
    QSet<QString> granted;
    RecordSet rs = m_sys.query(QStringLiteral("SELECT cAuth_ID FROM arap_UserRight WHERE cUser_Id = ? AND cAcc_Id = ?"),
                               {scope.userId, scope.accId});
    for (; !rs.eof(); rs.moveNext()) granted.insert(rs[QStringLiteral("cAuth_ID")].toString().toUpper());
    for (const QString& authId : listed) {
        const QStringList chain = chainOf(authId);
        if (std::any_of(chain.cbegin(), chain.cend(), [&](const QString& node) { return granted.contains(node); }))
            held.insert(authId);
    }
    return held;
}

// Writes nothing and does not clear dead sessions; test and take do that beforehand. The right is
// checked before the claims, so a user without it learns nothing about who is working.
ClaimAnswer ClaimBook::judge(const ClaimScope& scope, const QString& name)
{
    const QString function = functionName(name);
    if (!hasRight(scope, name))
        return refused(loginerr::NoRight, QStringLiteral("您没有[%1]的权限，不能执行此项功能。").arg(function));

    // Oldest claims come first, so the refusal names the earliest conflicting holder. The left
    // join keeps a claim whose user has no UA_User row, and the message then shows the user id.
    RecordSet held = m_sys.query(
        QStringLiteral("SELECT c.cClaim, c.iSession, s.cMachine, s.cUser_Id, s.dLastSeen, u.cUser_Name FROM arap_Claim c "
                       "JOIN arap_Session s ON s.iSession = c.iSession "
                       "LEFT JOIN UA_User u ON u.cUser_Id = s.cUser_Id "
                       "WHERE c.cAcc_Id = ? AND c.iYear = ? AND upper(s.cSysID) = upper(?) ORDER BY c.dTaken"),
        {scope.accId, scope.year, scope.sysId});
    const QString upper = name.toUpper();
    const QChar kind = kindOf(scope.sysId, name);
    for (; !held.eof(); held.moveNext()) {
        const QString other = held[QStringLiteral("cClaim")].toString();
        const bool mine = held[QStringLiteral("iSession")].toInt64() == scope.session;
        // The session's own claims block only a second entry under the same name; its other claims
        // are passed over even if their kind is A.
        if (mine) {
            if (other.toUpper() == upper)
                return refused(loginerr::ClaimHeld, QStringLiteral("[%1]已经在本机运行，不能重复进入。").arg(function));
            continue;
        }
        const QChar otherKind = kindOf(scope.sysId, other);
        // Kind A on either side excludes everything. Otherwise only equal names collide, and kind
        // S lets even those run side by side; two different functions of kind X do not conflict.
        const bool conflict = kind == u'A' || otherKind == u'A' || (other.toUpper() == upper && kind != u'S');
        if (!conflict) continue;
        QString user = held[QStringLiteral("cUser_Name")].toString();
        if (user.isEmpty()) user = held[QStringLiteral("cUser_Id")].toString();
        const QString machine = held[QStringLiteral("cMachine")].toString();
        const QString otherFunction = functionName(other);
        // How long ago the holder was last seen, and when a silent one is let go.
        const QString seen = QStringLiteral("（该登录最后响应于%1前，%2无响应即自动释放），请稍后再试。")
                                 .arg(agoText(m_sys, held[QStringLiteral("dLastSeen")].toString()),
                                      timeoutText(sessions::setting(m_sys, QStringLiteral("SessionTimeout"),
                                                                    sessions::kDefaultTimeoutSeconds)));
        if (other.toUpper() == upper)
            return refused(loginerr::ClaimConflict,
                           QStringLiteral("[%1]正被用户[%2]在机器[%3]上使用").arg(function, user, machine) + seen);
        return refused(loginerr::ClaimConflict,
                       QStringLiteral("用户[%1]正在机器[%2]上使用[%3]，与[%4]互斥").arg(user, machine, otherFunction, function)
                           + seen);
    }
    return {true, loginerr::None, QString()};
}

ClaimAnswer ClaimBook::test(const ClaimScope& scope, const QString& name)
{
    // Without this, a claim left by a session that no longer responds would still count as a
    // conflict.
    sessions::releaseDeadSessions(m_sys);
    return judge(scope, name.trimmed());
}

// The session check, the judgement and the insert all follow the lock, so two takers cannot both
// find the function free and both store a claim. A refusal returns before the commit and inserts
// nothing.
ClaimAnswer ClaimBook::take(const ClaimScope& scope, const QString& name)
{
    const QString claim = name.trimmed();
    sessions::releaseDeadSessions(m_sys);
    Transaction t(m_sys);
    // Serialises takers of one account set: a row lock on PostgreSQL; on
    // SQLite the transaction itself already holds the write lock.
    m_sys.exec(QStringLiteral("UPDATE arap_AccountSet SET cAcc_Id = cAcc_Id WHERE cAcc_Id = ? AND iYear = ?"),
               {scope.accId, scope.year});
    // A session can have been released for silence, and a claim for it would then have no live
    // holder.
    if (!sessions::isAlive(m_sys, scope.session))
        return refused(loginerr::SessionLost, QStringLiteral("本次登录已因长时间无响应而失效，请重新注册。"));
    ClaimAnswer answer = judge(scope, claim);
    if (!answer.granted) return answer;
    m_sys.exec(QStringLiteral("INSERT INTO arap_Claim (cAcc_Id, iYear, cClaim, iSession, dTaken) VALUES (?, ?, ?, ?, %1)")
                   .arg(m_sys.dialect().utcNow()),
               {scope.accId, scope.year, claim, scope.session});
    t.commit();
    return answer;
}

// Deletes only within the given session, so it cannot free another login's claim. The number of
// deleted rows decides the answer, and the name is matched without regard to case, as in judge.
ClaimAnswer ClaimBook::release(const ClaimScope& scope, const QString& name)
{
    const int n = m_sys.exec(QStringLiteral("DELETE FROM arap_Claim WHERE cAcc_Id = ? AND iYear = ? AND iSession = ? "
                                            "AND upper(cClaim) = upper(?)"),
                             {scope.accId, scope.year, scope.session, name.trimmed()});
    if (n > 0) return {true, loginerr::None, QString()};
    return refused(loginerr::ClaimNotHeld, QStringLiteral("[%1]未被申请，无需释放。").arg(functionName(name.trimmed())));
}

}  // namespace arap
