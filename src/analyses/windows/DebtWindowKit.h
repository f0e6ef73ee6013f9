/*
 * Constants and side tests for the debt analysis windows, all derived from the current system id,
 * with AR as the fallback.
 */
#pragma once
// What the debt analysis windows share.
#include "shell/Globals.h"
#include "shell/windows/WindowHelpers.h"

namespace arap {

namespace {

const QString kClaim = QStringLiteral("060303");
const QString kTitle = QStringLiteral("欠款分析");
inline QString sysIdNow() { return hasGlobals() && !globals().sysId.isEmpty() ? globals().sysId : QStringLiteral("AR"); }
// Any id other than "AP" counts as the receivables side.
inline Side sideOf(const QString& sysId) { return sysId == QLatin1String("AP") ? Side::AP : Side::AR; }
inline qint64 helpId(const QString& sysId) { return sysId == QLatin1String("AP") ? 35009005 : 34010006; }

}  // namespace

}  // namespace arap
