#pragma once
// What every service and editor accepts in a field, checked once below
// them all, whatever window, list or program sent the value: a text within
// its column's byte limit (ByteText's count) and without NUL, which
// PostgreSQL cannot store; an amount whose magnitude stays within
// kMaxAmount, so no sum over the ledger overflows. Each check returns the
// refusal, naming the field by its caption, or an empty text. Numbers that
// are not finite are no numbers to readNumber (AmountText.h).
#include "platform/db/Money.h"

#include <QString>

namespace arap {

// 999,999,999,999.99: the largest magnitude of an amount.
inline constexpr Money kMaxAmount = Money::fromUnits(9'999'999'999'999'900);

// NUL anywhere, or more bytes than maxBytes (0: no limit).
QString textRefusal(const QString& caption, const QString& text, int maxBytes);
// A magnitude beyond kMaxAmount.
QString amountRefusal(const QString& caption, Money amount);
bool amountInRange(Money amount);
// The refusal of an amount beyond the range, whatever amount it was.
QString amountRangeText(const QString& caption);

// Control characters (below U+0020) anywhere: a name or bank typed or
// received is one line of plain text.
QString controlCharRefusal(const QString& caption, const QString& text);

// An amount typed to the cent: a plain decimal (group separators allowed)
// of at most two decimals within kMaxAmount, and not below 0 unless
// negative is allowed. The refusal names the field; empty text reads 0.
QString centsAmountRefusal(const QString& caption, const QString& text, bool negativeAllowed, Money* out);

// 1,000,000: the largest exchange rate the module keeps.
inline constexpr double kLargestRate = 1000000;
// A rate that is no finite number above 0 and at most kLargestRate.
QString rateRefusal(const QString& caption, double rate);
// A typed rate: a plain decimal ("7.1234", not "1,000.5", "1.2.3", "0x10"
// or "1e20") within the rate's range; out holds it when accepted.
QString rateTextRefusal(const QString& caption, const QString& text, double* out);

// The byte limit of a column as the schema sizes it; 0 when the column has
// none (or is not a text column). Names compare case-insensitively.
int ColumnByteLimit(const QString& table, const QString& column);

}  // namespace arap
