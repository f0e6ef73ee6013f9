#pragma once
// The login-time objects of a session, made from a login that succeeded:
// SysInfo, the session's one account connection (the login's own) with its
// DbHelper, PubSvc, the general ledger's public object, the command-link
// object and the operator fields of Globals. Start-up and re-register use
// it; so do tests:
//
//   auto login = std::make_shared<Login>(systemUrl);
//   login->LogInWith("AR", {acc, year, user, password, date});
//   InstallLogin(g, login, &reason);
#include "platform/session/Session.h"

#include <QString>
#include <memory>

namespace arap {

class Login;
struct Globals;

// False, with the reason and nothing installed, when an object cannot be
// made (the login then stays as it is).
bool InstallLogin(Globals& g, std::shared_ptr<Login> login, QString* reason = nullptr);
// Log-off: the login logs out and the objects are released.
void ReleaseLogin(Globals& g);

// The session of the module's login state: the login's own (SessionOfLogin)
// when one is installed, then the side, connection, operator and work
// station as Globals holds them, the login-time objects, and where
// messages go (a module message closes the progress window first). Made
// afresh on each call, so a month closed since is seen.
Session SessionOf(const Globals& g);

}  // namespace arap
