#pragma once
// Which tool-bar buttons the logged-in operator may not see: a button
// listed for the button-rights key ("Vou_AR_AR04", ...) needs its function
// right; the window hides the buttons named here.
#include <QString>
#include <QStringList>

namespace arap {

class Login;

// The keys of the buttons to hide for the login; empty when every button
// may show (also for a supervisor).
QStringList HiddenButtons(Login& login, const QString& key);

}  // namespace arap
