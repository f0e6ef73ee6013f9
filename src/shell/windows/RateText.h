#pragma once
// How exchange rates read in the windows: with the currency's own rate
// decimals, else the account set's. The local currency's rate is no
// exception, so it reads "1.0000" like the others, neither "1" nor
// "1.00000000".
#include <QString>

namespace arap {

int ExchRateDecimals(const QString& currency = QString());
// A list's rate column format: the account set's rate decimals.
QString ExchRateFormat();
QString ExchRateText(double rate, int decimals);

}  // namespace arap
