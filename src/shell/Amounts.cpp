#include "shell/Amounts.h"

#include "platform/lookups/CurrencyLookups.h"
#include "shell/CurrentSession.h"
#include "shell/Lookups.h"

namespace arap {

Money ToNatAmount(Money amount, const QString& currency, double rate, int decimals)
{
    // The windows' local currency: the login's, else the account database's.
    Session s = CurrentSession();
    s.localCurrency = LocalCurrencyName();
    return ToNatAmount(s, amount, currency, rate, decimals);
}

}  // namespace arap
