#pragma once
// What the account-book list, its format editor and its group dialog
// share: telling the user.
#include "platform/session/Messages.h"
#include "platform/session/Session.h"

#include <QString>
#include <exception>

namespace arap {

namespace {

inline void tell(const Session& s, const QString& text, int flags = mb::Exclamation) { SysMsgBox(s, text, flags); }

inline QString reason(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

}  // namespace arap
