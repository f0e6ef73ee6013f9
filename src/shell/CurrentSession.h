#pragma once
// The session the desktop installed, for the module helpers the windows
// call by name (lookups, amounts, claims, messages ...). Engine code takes
// its session as a parameter and never reads this.
#include "platform/session/Session.h"

namespace arap {

// Made from the installed login state (SessionOf); throws when the module
// has not started.
Session CurrentSession();
bool HasCurrentSession();

}  // namespace arap
