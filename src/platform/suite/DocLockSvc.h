#pragma once
// Record locks: a lock type and a key held by one session of an account set
// and year, kept in the system database (arap_Lock) so every work station
// sees them. A lock lasts until its session releases it, logs out or is
// declared dead for want of a heartbeat; locks of dead sessions are cleared
// before every judgement, so a crashed desktop never blocks a colleague.
//
// A lock taken for the span of one write (LockSpan::Write) is released
// before the service call returns; another session meeting it waits, up to
// kWriteLockWaitMs, instead of refusing its user for a lock about to go. A
// lock held while a window works (LockSpan::Lasting) is refused at once.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace arap {

class Db;
class Login;

// A lock as held, for the refused user.
struct LockHolder {
    QString type;
    QString key;
    qint64 session = 0;
    QString operation;
    QString operatorName;
    QString machine;
    QString taken;  // UTC "yyyy-MM-dd HH:mm:ss"
    bool brief = false;  // held for the span of one write
};

inline constexpr int kLockSessionLost = 50301;
// How long a lock held for another session's write is waited for.
inline constexpr int kWriteLockWaitMs = 3000;

enum class LockSpan {
    Lasting,  // until released: a window's work
    Write,    // the span of one write of a service
};

// The clock and the pause of the wait, replaceable so a test runs the wait
// without waiting.
struct LockWaitClock {
    std::function<qint64()> nowMs;
    std::function<void(int ms)> sleepMs;
    static LockWaitClock system();
};

class DocLockSvc {
public:
    // Locks of the login's account set and year, held by its session (the
    // session the login has at each call).
    explicit DocLockSvc(std::shared_ptr<Login> login);

    // Locks every key of the type for this session, or none of them: false
    // when another session holds one, and lastRefusal() names it. A key
    // this session holds already counts as locked. A key held for another
    // session's write is waited for, up to kWriteLockWaitMs. Throws when
    // this session has been declared dead.
    bool lock(const QString& type, const QString& operation, const QString& operatorName, const QString& machine,
              const QStringList& keys, LockSpan span = LockSpan::Lasting);
    // Releases the keys this session holds; a key held by another session
    // is never freed and makes the answer false.
    bool unlock(const QString& type, const QStringList& keys);
    // The live lock on a key, if any.
    std::optional<LockHolder> holder(const QString& type, const QString& key);
    // The text of the last refusal: the key, who holds it and where.
    QString lastRefusal() const { return m_lastRefusal; }

    const std::shared_ptr<Login>& login() const { return m_login; }
    static QString refusalText(const LockHolder& holder);
    void setWaitClock(LockWaitClock clock) { m_clock = std::move(clock); }

private:
    Db& sys();
    // One try at every key; the conflicting holder when refused.
    std::optional<LockHolder> tryLock(Db& db, const QString& type, const QString& operation,
                                      const QString& operatorName, const QString& machine, const QStringList& keys,
                                      LockSpan span);

    std::shared_ptr<Login> m_login;
    QString m_lastRefusal;
    LockWaitClock m_clock = LockWaitClock::system();
};

}  // namespace arap
