#pragma once
// The login-time initialisation shared by start-up and re-register, and the
// pieces of start-up that need no window.
#include <QString>
#include <memory>

namespace arap {

struct Globals;
class SysInfo;

// The system information of the session, or none.
std::shared_ptr<SysInfo> sessionSysInfo(const Globals& g);

// The message when this side has no start date.
QString NoStartDateText();

// Builds the login-time objects of g from g.gLogin (InstallLogin: the
// system information, the account connection, the public service, the
// general ledger's object), the amount decimals, and, with a start date of
// this side, the template server's rule colours and whether the year is
// carried forward. Without a start date it says so, logs out and releases
// the login. An error on the way ends it with false; the reason is logged
// and given in *reason (empty when the user was already told).
bool InitSystem(Globals& g, QString* reason = nullptr);

}  // namespace arap
