#pragma once
// The one place a Session is made from a login: the account connection,
// the operator, work station and login date, the calendar, closing state,
// options and decimals of the login's SysInfo, the login's data rights (as
// the account set's options switch them on), its record-lock service, and
// the display templates of the account database the operator may use.
#include "platform/session/Session.h"

#include <QString>
#include <memory>
#include <optional>

namespace arap {

class Db;
class Login;
class SysInfo;

// The login must outlive the session (its locks are taken through it).
// None, with the reason, when the login is not logged in or a guard cannot
// be made.
std::optional<Session> SessionOfLogin(Login& login, std::shared_ptr<Db> conn, const SysInfo& sysInfo,
                                      QString& errText);

// The session of a document service initialised from a login: a null
// connection becomes the login's account connection and a null SysInfo a
// new one, both handed back.
std::optional<Session> ServiceSessionOfLogin(Login& login, std::shared_ptr<Db>& conn, std::shared_ptr<SysInfo>& sysInfo,
                                             QString& errText);

// The part a SysInfo gives: side, operator name, login date, calendar,
// closing state, local currency, options and decimals.
void ApplySysInfo(Session& s, const SysInfo& sysInfo);

}  // namespace arap
