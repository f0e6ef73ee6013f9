#pragma once
// What every service and editor accepts in a field, checked once below
// them all, whatever window, list or program sent the value: a text within
// its column's byte limit and without NUL (PostgreSQL cannot store it), a
// finite number, an amount whose magnitude stays within kMaxAmount (so no
// sum over the ledger overflows), a date within the given span. Each check
// returns the refusal, naming the field by its caption, or an empty text.
#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace arap {

// Bytes of one character and of a text as column sizes count them: a
// character up to U+007F takes one byte, any other character two.
int ByteWidth(char32_t codePoint);
int TextBytes(const QString& text);

// 999,999,999,999.99: the largest magnitude of an amount.
inline constexpr Money kMaxAmount = Money::fromUnits(9'999'999'999'999'900);

// NUL anywhere, or more bytes than maxBytes (0: no limit).
QString textRefusal(const QString& caption, const QString& text, int maxBytes);
// A magnitude beyond kMaxAmount.
QString amountRefusal(const QString& caption, Money amount);
bool amountInRange(Money amount);
// The refusal of an amount beyond the range, whatever amount it was.
QString amountRangeText(const QString& caption);
// Not a number, or not a finite one ("nan", "inf", "1e999").
QString numberRefusal(const QString& caption, const QString& text);
// A date outside [first, last] (either end may be left invalid: open).
QString dateRefusal(const QString& caption, const QString& text, const QDate& date, const QDate& first,
                    const QDate& last);

// A finite number written with '.' as point; nullopt for anything else,
// infinities and NaN included.
std::optional<double> finiteNumber(const QString& text);

// The byte limit of a column as the schema sizes it; 0 when the column has
// none (or is not a text column). Names compare case-insensitively.
int ColumnByteLimit(const QString& table, const QString& column);

}  // namespace arap
