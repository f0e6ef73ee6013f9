#include "posting/SystemLock.h"

#include "platform/session/Session.h"
#include "platform/suite/Login.h"

#include <QLoggingCategory>
#include <exception>
#include <utility>

namespace arap {

namespace {
Q_LOGGING_CATEGORY(lcSystemLock, "arap.posting.systemlock")
// Pause between two tries while another session holds the lock.
constexpr int kPollMs = 20;
}  // namespace

SystemLock::SystemLock(const Session& s, int waitMs, LockWaitClock clock) : m_login(s.login)
{
    if (!m_login) {
        m_held = true;
        return;
    }
    const qint64 deadline = clock.nowMs() + waitMs;
    for (;;) {
        m_login->ClearError();
        if (m_login->FunctionClaim(kSystemLockName, kClaimTake)) {
            m_held = m_taken = true;
            return;
        }
        const int error = m_login->LastErrorNumber();
        // This session holds it already (a posting inside another): held,
        // and the outer holder gives it back.
        if (error == loginerr::ClaimHeld) {
            m_login->ClearError();
            m_held = true;
            return;
        }
        // Only another session's hold ends by itself; a missing right or
        // login does not.
        if (error != loginerr::ClaimConflict || clock.nowMs() >= deadline) break;
        clock.sleepMs(kPollMs);
    }
    m_refusal = m_login->LastErrorText();
    m_login->ClearError();
}

SystemLock::~SystemLock() { release(); }

void SystemLock::release()
{
    const bool taken = std::exchange(m_taken, false);
    m_held = false;
    if (!taken) return;
    try {
        if (!m_login->FunctionClaim(kSystemLockName, kClaimRelease))
            qCWarning(lcSystemLock).noquote() << "release refused:" << m_login->LastErrorText();
        m_login->ClearError();
    } catch (const std::exception& e) {
        // The lock then goes with the session.
        qCWarning(lcSystemLock) << "release failed:" << e.what();
    }
}

}  // namespace arap
