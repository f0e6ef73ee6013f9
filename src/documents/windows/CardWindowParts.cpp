#include "documents/windows/CardWindowParts.h"

#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"

namespace arap::vouchcard {

QString cardSysId() { return hasGlobals() ? globals().sysId : QStringLiteral("AR"); }

bool isLoginCurrency(const QString& currency)
{
    const Globals& g = globals();
    const QString local = g.gSysInfo ? g.gSysInfo->LocalCurrency() : QStringLiteral("人民币");
    return currency.isEmpty() || currency == local;
}

}  // namespace arap::vouchcard
