/*
 * Takes and releases record locks as rows of arap_Lock, where a unique key over account set, year,
 * type and key lets a single session win. lock() repeats tryLock(), and each try either gets all
 * its keys or rolls back; it pauses for another try only while the lock in the way is brief.
 * tryLock() and unlock() look at what stands in their way through holder(). The calls that touch
 * the database go through sys(), which insists on a logged-in session.
 */
#include "platform/suite/DocLockSvc.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/Login.h"
#include "platform/suite/SessionStore.h"

#include <QElapsedTimer>
#include <QThread>

namespace arap {

namespace {
// Pause between two tries at a lock held for a write.
constexpr int kLockPollMs = 20;
}  // namespace

DocLockSvc::DocLockSvc(std::shared_ptr<Login> login) : m_login(std::move(login)) {}

// Asked for at each call instead of being kept, because the login can end while this object lives
// on.
Db& DocLockSvc::sys()
{
    if (!m_login || !m_login->isLoggedIn() || !m_login->systemDb())
        throw Error(kLockSessionLost, QStringLiteral("DocLockSvc"), QStringLiteral("尚未登录，不能使用记录锁"));
    return *m_login->systemDb();
}

LockWaitClock LockWaitClock::system()
{
    // Shared ownership keeps the timer alive after this function returns, and copies of the clock
    // go on counting from the same start. The readings are milliseconds since that start, so only
    // their differences mean anything.
    const auto started = std::make_shared<QElapsedTimer>();
    started->start();
    return {[started] { return started->elapsed(); }, [](int ms) { QThread::msleep(ms); }};
}

bool DocLockSvc::lock(const QString& type, const QString& operation, const QString& operatorName,
                      const QString& machine, const QStringList& keys, LockSpan span)
{
    m_lastRefusal.clear();
    Db& db = sys();
    // Must come before the first try: a lasting lock left by a dead session would otherwise refuse
    // this one at once.
    sessions::releaseDeadSessions(db);
    // Set once for the whole call, not for each key: with pauses of 20 ms, 3000 ms leave room for
    // about 150 tries at most, however many keys are met in turn.
    const qint64 deadline = m_clock.nowMs() + kWriteLockWaitMs;
    for (;;) {
        const std::optional<LockHolder> h = tryLock(db, type, operation, operatorName, machine, keys, span);
        if (!h) return true;
        // A write ends in moments: its lock is waited for, a window's is not.
        if (h->brief && m_clock.nowMs() < deadline) {
            m_clock.sleepMs(kLockPollMs);
            continue;
        }
        // Session 0 marks the placeholder tryLock() makes when the holder vanished; it has no
        // operator or machine, so the text names just the key.
        m_lastRefusal = h->session != 0 ? refusalText(*h) : QStringLiteral("[%1]已被锁定").arg(h->key);
        return false;
    }
}

std::optional<LockHolder> DocLockSvc::tryLock(Db& db, const QString& type, const QString& operation,
                                              const QString& operatorName, const QString& machine,
                                              const QStringList& keys, LockSpan span)
{
    const qint64 session = m_login->SessionId();
    // Each try ends its own transaction before lock() sleeps, so none stays open during the wait.
    Transaction t(db);
    // A session declared dead has lost its locks; it may not take new ones
    // as if nothing happened.
    if (!sessions::isAlive(db, session))
        throw Error(kLockSessionLost, QStringLiteral("DocLockSvc"), QStringLiteral("本次登录已失效，请重新登录"));
    const QString now = sessions::utcNow(db);
    const int brief = span == LockSpan::Write ? 1 : 0;
    for (const QString& key : keys) {
        // The insert is itself the test: a taken key adds 0 rows instead of failing, which leaves
        // no gap between looking and taking.
        const int added = db.exec(
            QStringLiteral("INSERT INTO arap_Lock (cAcc_Id, iYear, cType, cKey, iSession, cOperation, cOperator, "
                           "cMachine, dTaken, bBrief) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                           "ON CONFLICT (cAcc_Id, iYear, cType, cKey) DO NOTHING"),
            {m_login->AccId(), m_login->Year(), type, key, session, operation, operatorName, machine, now, brief});
        if (added > 0) continue;
        std::optional<LockHolder> h = holder(type, key);
        // The session's earlier row stays as first written: a key held as Lasting and asked for
        // again as Write keeps bBrief 0. A key listed twice passes here too.
        if (h && h->session == session) continue;
        // Refused: the keys locked by this try go back with the rollback.
        // A holder gone between the insert and the look has just released
        // it: worth another try, as a write's lock is.
        if (!h) {
            h = LockHolder{};
            h->type = type;
            h->key = key;
            h->brief = true;
        }
        t.rollback();
        return h;
    }
    t.commit();
    return std::nullopt;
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
        // The delete took this session's row, so one still found belongs to another session. With
        // key A held here and B elsewhere, A is released, B stays and the answer is false; a key
        // nobody holds counts as released.
        const std::optional<LockHolder> h = holder(type, key);
        if (h) all = false;
    }
    t.commit();
    return all;
}

std::optional<LockHolder> DocLockSvc::holder(const QString& type, const QString& key)
{
    const RecordSet rs = sys().query(
        QStringLiteral("SELECT iSession, cOperation, cOperator, cMachine, dTaken, bBrief FROM arap_Lock "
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
    h.brief = rs[QStringLiteral("bBrief")].toInt64() != 0;
    return h;
}

QString DocLockSvc::refusalText(const LockHolder& h)
{
    return QStringLiteral("[%1]已被用户[%2]在计算机[%3]上锁定(%4)").arg(h.key, h.operatorName, h.machine, h.operation);
}

}  // namespace arap
