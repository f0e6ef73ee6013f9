#pragma once
// The named system lock "SYSLOCK2" that a write-off batch, a transfer, a
// note operation and a bad-debt occurrence hold from their first step to
// their last. It is a function claim of the login (take and release), so
// it lives in the system database and goes with a dead session.
//
// Held while the guard lives. Another session's hold is waited for, as a
// brief record lock is, before the guard answers refused with the login's
// refusal text. Only a lock the guard took is given back: releasing on a
// refusal would free another user's lock. A session filled by hand (no
// login) takes it without asking anyone.
//
//   SystemLock lock(session);
//   if (!lock.held()) return fail(lock.refusal());
#include "platform/suite/DocLockSvc.h"

#include <QString>
#include <memory>

namespace arap {

class Login;
struct Session;

inline const QString kSystemLockName = QStringLiteral("SYSLOCK2");

class SystemLock {
public:
    // Tries for up to waitMs while another session holds the lock. Throws
    // Error when the system database fails (nothing is held then).
    explicit SystemLock(const Session& s, int waitMs = kWriteLockWaitMs,
                        LockWaitClock clock = LockWaitClock::system());
    ~SystemLock();
    SystemLock(const SystemLock&) = delete;
    SystemLock& operator=(const SystemLock&) = delete;

    bool held() const { return m_held; }
    explicit operator bool() const { return m_held; }
    // Why the lock was refused; empty when held.
    const QString& refusal() const { return m_refusal; }
    // Gives the lock back now when this guard took it; afterwards held()
    // is false. Never throws: a release that fails leaves the lock to the
    // session's end.
    void release();

private:
    std::shared_ptr<Login> m_login;
    bool m_held = false;
    bool m_taken = false;  // taken by this guard, so ours to give back
    QString m_refusal;
};

}  // namespace arap
