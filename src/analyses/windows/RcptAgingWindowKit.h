#pragma once
// What the receipt aging windows share.
#include "platform/suite/SysInfo.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/windows/WindowHelpers.h"

namespace arap {

namespace {

const QString kClaim = QStringLiteral("060302");
inline QString sysIdNow() { return hasGlobals() && !globals().sysId.isEmpty() ? globals().sysId : QStringLiteral("AR"); }
inline bool isAp(const QString& sysId) { return sysId == QLatin1String("AP"); }
inline QString titleOf(const QString& sysId) { return isAp(sysId) ? QStringLiteral("付款账龄分析") : QStringLiteral("收款账龄分析"); }
inline qint64 helpId(const QString& sysId) { return isAp(sysId) ? 350009006 : 34010005; }
inline QString partnerWord(const QString& sysId) { return isAp(sysId) ? QStringLiteral("供应商") : QStringLiteral("客户"); }

// A date box's text as the dialog keeps it: "yyyy-MM-dd"; empty when it is no date.
inline QString normalDate(const QString& text) { return QString(CheckDateText(text, false)).replace(u'/', u'-'); }

inline bool isSession() { return HasCurrentSession(); }

}  // namespace

}  // namespace arap
