#pragma once
// The middle-currency rate table (ap_MidExch) on the session's account
// set: read for a middle currency, turned into the rates a different-
// currency verification converts with, and rewritten as a whole.
#include "platform/db/Money.h"
#include "platform/text/FieldRules.h"
#include "verification/MidRates.h"

#include <QString>
#include <memory>
#include <vector>

namespace arap {

struct Session;

// Errors of loading the rates (source "initMid").
inline constexpr int kMidNotSetError = 10002;
inline constexpr int kMidSettleNotSetError = 10003;
inline const QString kMidNotSet = QStringLiteral("中间币种没有设置!");
inline const QString kMidSettleNotSet = QStringLiteral("结算单币种的中间币种没有设置!");

// Rows of a rate the rule refuses are refused whole (Error, nothing
// written).
struct MidExchRow {
    QString currency;
    double toMiddle = 0;
    double toLocal = 0;
};

struct MidExchRows {
    std::vector<MidExchRow> rows;  // by currency
    Money tolerance;               // the last row's allowed difference
};

MidExchRows ReadMidExch(const Session& s, const QString& middle);

// What a typed rate may be: a positive number of at most kLargestRate (the
// rate columns hold no more). 0 keeps the table's own "汇率不能为0!".
inline constexpr int kRateRuleError = 50930;
inline const QString kRateRangeRule = QStringLiteral("汇率必须是大于0且不超过1000000的数。");
QString RateRefusal(double rate);

// The rates of a verification of a settlement document in settleCurrency
// at settleRate (0 as 1): the document's own rate replaces its currency's
// local rate; with the local currency in the middle a currency's middle
// rate is its local one. Raises kMidSettleNotSetError when no row has
// the settlement currency.
std::shared_ptr<MidRateTable> MidRatesOf(const Session& s, const QString& middle, const MidExchRows& table,
                                         const QString& settleCurrency, double settleRate);

// The decimals a rate of the currency is kept with: its iDec, the middle
// currency's for the local currency; at least 1.
int MidRateDecimals(const Session& s, const QString& currency, const QString& middle);

// Replaces the middle currency's rows by the given ones (each rate taken
// to its currency's decimals) in one transaction: a failure leaves the
// rows as they were, and a second writer waits for the first.
void SaveMidExch(const Session& s, const QString& middle, const std::vector<MidExchRow>& rows, Money tolerance);

}  // namespace arap
