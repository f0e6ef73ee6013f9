#pragma once
// The sign rule every document and posting follows. A document is blue
// (an ordinary one) or red (a reversal); its direction flag bd_c says
// whether it is a debit. On the receivables side a blue document is a
// debit, on the payables side a credit. A side's own documents post into
// its natural ledger column (AR debit, AP credit) with amounts negative
// when the document is red.
#include "platform/db/Money.h"
#include "platform/session/Side.h"

#include <QString>

namespace arap {

// The debit flag of a blue (true) or red document on the side.
constexpr bool debitOf(bool blue, Side side) { return blue != (side == Side::AP); }
// Whether a document with the debit flag is blue on the side.
constexpr bool blueOf(bool debit, Side side) { return debit != (side == Side::AP); }

// The ledger column a side's own documents post into: "D" (iDAmount...)
// on receivables, "C" (iCAmount...) on payables.
inline QString naturalColumn(Side side) { return side == Side::AP ? QStringLiteral("C") : QStringLiteral("D"); }

// An amount or quantity as posted: as is for blue, negated for red.
inline Money signedAmount(const Money& amount, bool blue) { return blue ? amount : -amount; }
constexpr double signedQuantity(double quantity, bool blue) { return blue ? quantity : -quantity; }
// "Z" for blue, "F" for red (the ledger's cSign).
inline QString signText(bool blue) { return blue ? QStringLiteral("Z") : QStringLiteral("F"); }

// Whether a write-off of the settlement document (a receipt "48" or a
// payment "49") reverses its entries: the side's counter kind, a payment
// on receivables or a receipt on payables, settles red documents.
inline bool writeOffReverses(const QString& settlementType, Side side)
{
    return settlementType == (side == Side::AR ? QLatin1String("49") : QLatin1String("48"));
}

}  // namespace arap
