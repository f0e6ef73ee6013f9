#pragma once
// A function claim of the session's login for the span of the guard, as
// voucher making takes them: refusals shown as the claim service words
// them, a fault of the service shown as the module's claim messages. A
// session without a login (filled by hand) has no claims to take.
#include "platform/session/Session.h"

#include <QString>
#include <exception>

namespace arap {

// The description of an Error, else the exception's text.
QString VoucherErrorText(const std::exception& e);

class VoucherClaim {
public:
    VoucherClaim(const Session& s, const QString& name);
    ~VoucherClaim();
    VoucherClaim(const VoucherClaim&) = delete;
    VoucherClaim& operator=(const VoucherClaim&) = delete;

    bool held() const { return m_held; }

private:
    const Session& m_s;
    QString m_name;
    bool m_held = false;
};

}  // namespace arap
