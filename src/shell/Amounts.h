#pragma once
// Numbers as the windows show them and foreign amounts turned into the
// local currency. Rounding is always half away from zero.
#include "platform/db/Money.h"

#include <QString>

namespace arap {

// The value with at most n decimals (n is held to 0..255): with zeroPad
// exactly n, else trailing zeros and a bare point dropped; no grouping.
// A double is first taken at its shortest exact decimal form, so 1.005
// rounds to 1.01 as it reads.
QString FormatNum(double value, int decimals, bool zeroPad);
QString FormatNum(Money value, int decimals, bool zeroPad);

// A number text of FormatNum with thousands separators in its whole part:
// "-2000000.00" gives "-2,000,000.00". Other texts stay as they are.
QString GroupThousands(const QString& number);

// The local-currency amount of a foreign amount: multiplied by the rate
// when the currency's bCal flag is set, else divided by it, then rounded to
// n decimals (0..4). A rate of 0 counts as 1.
Money ConvertToNat(Money amount, bool multiply, double rate, int decimals);

// ConvertToNat for the named currency of the session's account set: the
// local currency (also an empty name) returns the amount unchanged, not
// rounded; another currency takes its bCal flag (GetExchCal).
Money ToNatAmount(Money amount, const QString& currency, double rate, int decimals);

// An amount written in capital figures for printed cards ("壹佰圆整"):
// rounded to cents; "负" before a negative amount; "整" unless the text
// ends in "分"; zero gives "".
QString ToCapitalDigits(Money amount);

}  // namespace arap
