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

// The byte limit of a column as the schema sizes it; 0 when the column has
// none (or is not a text column). Names compare case-insensitively.
int ColumnByteLimit(const QString& table, const QString& column);

}  // namespace arap
