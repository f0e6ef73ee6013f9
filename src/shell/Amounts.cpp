#include "shell/Amounts.h"

#include "shell/Lookups.h"

namespace arap {

Money ToNatAmount(Money amount, const QString& currency, double rate, int decimals)
{
    const QString name = currency.trimmed();
    if (name.isEmpty() || name == LocalCurrencyName()) return amount;
    return ConvertToNat(amount, GetExchCal(name), rate, decimals);
}

}  // namespace arap
