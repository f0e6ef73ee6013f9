#pragma once
// Numbers as the windows show them and foreign amounts turned into the
// local currency; the text forms live below the services
// (platform/text/AmountText.h).
#include "platform/text/AmountText.h"

#include <QString>

namespace arap {

// ConvertToNat for the named currency of the session's account set: the
// local currency (also an empty name) returns the amount unchanged, not
// rounded; another currency takes its bCal flag (GetExchCal).
Money ToNatAmount(Money amount, const QString& currency, double rate, int decimals);

}  // namespace arap
