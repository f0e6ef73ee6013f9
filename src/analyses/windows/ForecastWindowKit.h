/*
 * Side-dependent constants and texts for the forecast windows, chosen from the current system id.
 */
#pragma once
// What the forecast windows share.
#include "shell/Globals.h"
#include "shell/windows/WindowHelpers.h"

namespace arap {

namespace {

// The debt kit defines the same names in the same namespace, so one source can include only one of
// the two.
const QString kClaim = QStringLiteral("060305");
inline QString sysIdNow() { return hasGlobals() && !globals().sysId.isEmpty() ? globals().sysId : QStringLiteral("AR"); }
inline Side sideOf(const QString& sysId) { return sysId == QLatin1String("AP") ? Side::AP : Side::AR; }
inline bool isAp(const QString& sysId) { return sysId == QLatin1String("AP"); }
inline qint64 helpId(const QString& sysId) { return isAp(sysId) ? 35009007 : 34010008; }
inline QString titleOf(const QString& sysId) { return isAp(sysId) ? QStringLiteral("付款预测") : QStringLiteral("收款预测"); }

}  // namespace

}  // namespace arap
