#pragma once
// Amounts and numbers as text: shown by the windows, carried by cards and
// rowsets, typed by the user; foreign amounts turned into the local
// currency. Rounding is always half away from zero.
#include "platform/db/Money.h"

#include <QString>
#include <optional>

namespace arap {

// The value with at most n decimals (n is held to 0..255): with zeroPad
// exactly n, else trailing zeros and a bare point dropped; no grouping.
// A double is first taken at its shortest exact decimal form, so 1.005
// rounds to 1.01 as it reads.
QString FormatNum(double value, int decimals, bool zeroPad);
QString FormatNum(Money value, int decimals, bool zeroPad);

// An amount as rowsets carry it: two decimals at least, the third and
// fourth only when they are used ("12.50", "0.125").
QString rowAmountText(Money value);

// The text without blanks around it and without group separators (',' and
// the full-width '，'), as a grid cell may hold a number.
QString plainNumberText(QString text);

// A typed or carried amount: blank is zero; up to four decimals, more are
// rounded in the C locale's form. nullopt when the text is no amount.
std::optional<Money> readAmount(const QString& text);
// A rate, quantity or price: blank is zero; nullopt when the text is no
// finite number.
std::optional<double> readNumber(const QString& text);

// The local-currency amount of a foreign amount: multiplied by the rate
// when the currency's bCal flag is set, else divided by it, then rounded to
// n decimals (0..4). A rate of 0 counts as 1.
Money ConvertToNat(Money amount, bool multiply, double rate, int decimals);

// An amount written in capital figures for printed cards ("壹佰圆整"):
// rounded to cents; "负" before a negative amount; "整" unless the text
// ends in "分"; zero gives "".
QString ToCapitalDigits(Money amount);

}  // namespace arap
