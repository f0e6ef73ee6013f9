/*
 * The constructor tests and then takes the claim, and m_name is set only after both succeed, so
 * the destructor releases only what was taken. An exception from the login becomes a message, and
 * held() stays false.
 */
#include "vouchers/VoucherClaim.h"

#include "platform/db/Error.h"
#include "platform/session/Messages.h"
#include "platform/suite/Login.h"

namespace arap {

QString VoucherErrorText(const std::exception& e)
{
    if (const auto* err = dynamic_cast<const Error*>(&e)) return err->description();
    return QString::fromUtf8(e.what());
}

VoucherClaim::VoucherClaim(const Session& s, const QString& name) : m_s(s)
{
    if (!s.login) {
        // Counts as held but leaves m_name empty, so the destructor has nothing to release.
        m_held = true;
        return;
    }
    Login& login = *s.login;
    try {
        login.ClearError();
        if (login.FunctionClaim(name, kClaimTest) && login.FunctionClaim(name, kClaimTake)) {
            m_name = name;
            m_held = true;
            return;
        }
        // A refusal of either step lands here; its text is read before ClearError.
        SysMsgBox(s, login.LastErrorText(), mb::Information);
        login.ClearError();
    } catch (const std::exception& e) {
        SysMsgBox(s, QStringLiteral("功能申请出现异常，原因为[") + VoucherErrorText(e) + QLatin1Char(']'), mb::Critical);
    }
}

VoucherClaim::~VoucherClaim()
{
    if (m_name.isEmpty() || !m_s.login) return;
    try {
        m_s.login->FunctionClaim(m_name, kClaimRelease);
        m_s.login->ClearError();
    } catch (const std::exception& e) {
        SysMsgBox(m_s, QStringLiteral("功能释放出现异常，原因为[") + VoucherErrorText(e) + QLatin1Char(']'), mb::Critical);
    }
}

}  // namespace arap
