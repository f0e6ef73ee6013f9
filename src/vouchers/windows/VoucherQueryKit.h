#pragma once
// What the voucher query's dialog and list share: the side.
#include "shell/Globals.h"

#include <QString>

namespace arap {

namespace {

inline QString sysIdNow() { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }
inline bool onAp(const QString& sysId) { return sysId == QLatin1String("AP"); }

}  // namespace

}  // namespace arap
