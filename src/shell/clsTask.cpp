/*
 * Takes and gives back function claims through a login, with messages, and wraps a held claim in a
 * move-only guard. Taking goes in two steps, a test and then the claim itself, and either can
 * refuse. The guard stores just the claim's name, and an empty name means nothing is held; moving,
 * handing over and releasing all rest on that.
 */
#include "shell/clsTask.h"

#include "platform/db/Error.h"
#include "platform/suite/Login.h"
#include "platform/suite/LoginErrors.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/RunningWindows.h"

namespace arap {

Login& clsTask::login() const
{
    if (m_login) return *m_login;
    const std::shared_ptr<Login> login = CurrentSession().login;
    if (!login) throw Error(50000, QStringLiteral("clsTask"), QStringLiteral("尚未登录"));
    // The reference relies on the session keeping its own share of the login.
    return *login;
}

bool clsTask::TaskBegin(const QString& name, QString* message, bool show)
{
    try {
        Login& l = login();
        l.ClearError();
        if (!l.FunctionClaim(name, kClaimTest)) {
            // Our own window runs under it: that window comes forward.
            if (show && l.LastErrorNumber() == loginerr::ClaimHeld) BringRunningWindowFront(name);
            if (show) SysMsgBox(l.LastErrorText(), mb::Information);
            l.ClearError();
            return false;
        }
        if (l.FunctionClaim(name, kClaimTake)) return true;
        // The claim can be lost to another holder between the test and the take, so the refusal is
        // looked at again here.
        if (show && l.LastErrorNumber() == loginerr::ClaimHeld) BringRunningWindowFront(name);
        if (show) {
            if (!message) SysMsgBox(l.LastErrorText(), mb::Information);
            else *message = l.LastErrorText();
        }
        return false;
    } catch (const std::exception& e) {
        PlainMsgBox(ExceptionText(QStringLiteral("功能申请"), e), QString(), mb::Critical);
        return false;
    }
}

bool clsTask::TaskEnd(const QString& name)
{
    try {
        Login& l = login();
        const bool released = l.FunctionClaim(name, kClaimRelease);
        // A refused release may leave an error on the login; cleared, it cannot be mistaken for a
        // later call's.
        l.ClearError();
        return released;
    } catch (const std::exception& e) {
        PlainMsgBox(ExceptionText(QStringLiteral("功能释放"), e), QString(), mb::Critical);
        return false;
    }
}

TaskClaim& TaskClaim::operator=(TaskClaim&& other) noexcept
{
    if (this != &other) {
        // The claim held so far goes back before its name is overwritten; otherwise nobody would
        // release it.
        release();
        m_name = std::exchange(other.m_name, QString());
    }
    return *this;
}

TaskClaim TaskClaim::take(const QString& name)
{
    TaskClaim c;
    if (clsTask().TaskBegin(name)) c.m_name = name;
    return c;
}

TaskClaim TaskClaim::adopt(const QString& name)
{
    TaskClaim c;
    c.m_name = name;
    return c;
}

void TaskClaim::release()
{
    // The name is emptied before TaskEnd runs, so a second release or the destructor finds nothing
    // to give back.
    const QString name = std::exchange(m_name, QString());
    if (!name.isEmpty() && HasCurrentSession() && CurrentSession().login) clsTask().TaskEnd(name);
}

}  // namespace arap
