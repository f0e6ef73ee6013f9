#pragma once
// Direction words of ledger balances and display patterns of numbers.
// Balances are debit minus credit on both sides; the ledgers show the
// word "借", "贷" or "平" beside the amount without its sign.
#include "platform/db/Money.h"

#include <QString>
#include <QVariant>

namespace arap {

// "借" above 0, "贷" below 0, "平" at 0 and for Null (or an invalid or
// non-numeric value). Money, integers, doubles and numeric texts count.
QString GetBalanceDir(const QVariant& value);
QString GetBalanceDir(Money value);

// The direction of the amount, which comes back unsigned; the credit flag
// is cleared first and set only for a credit balance, so the caller can
// turn the companion foreign and quantity values.
QString AbsBalanceDir(Money& amount, bool& credit);

// "##0" / "##,##0" for no decimals, else "##0." / "##,##0." followed by
// that many zeros: with separators when they are wanted.
QString GetNumFormat(int decimals, bool separators = false);

// The value in a pattern of GetNumFormat's kind (or "#,##0.00"): the
// pattern's decimals, grouped when it holds a ",".
QString FormatNumber(double value, const QString& pattern);
// An amount cell: "#,##0.00", empty for 0.
QString AmountCell(Money amount);

}  // namespace arap
