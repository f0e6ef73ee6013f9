/*
 * Works out rates, local amounts and archive codes from the text of a card's fields. localAmount
 * settles the local currency and unusable rates itself and leaves the arithmetic and the range
 * check to convertedToLocal.
 */
#include "platform/docsvc/DocFields.h"

#include "platform/db/Error.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/text/FieldRules.h"

namespace arap {

namespace {

// A local amount that a conversion carried beyond the range.
constexpr int kAmountRangeError = 50202;

}  // namespace

bool isLocalCurrency(const Session& s, const QString& currency)
{
    const QString c = currency.trimmed();
    return c.isEmpty() || c == s.localCurrency;
}

double currentRate(const Session& s, const QString& currency, const QString& date)
{
    if (isLocalCurrency(s, currency)) return 1.0;
    const QDate d = readDate(date);
    return s.fixedExch ? periodRate(*s.db, currency, s.calendar.periodOf(d)) : dailyRate(*s.db, currency, d);
}

// Fifteen significant digits keep binary noise out of the text: 7.1 stays 7.1, where seventeen
// would give 7.0999999999999996.
QString rateText(double rate) { return QString::number(rate, 'g', 15); }

std::optional<Money> localAmount(const Session& s, const Money& foreign, const QString& currency, const QString& rate)
{
    if (isLocalCurrency(s, currency)) return foreign;
    const auto r = readNumber(rate);
    if (!r || *r <= 0) return std::nullopt;
    // The currency decides the direction: 100 at rate 8 becomes 800 when it multiplies and 12.5
    // when it divides.
    return convertedToLocal(foreign, multipliesRate(*s.db, currency.trimmed()), *r, s.amountDecimals,
                            QStringLiteral("本币金额"));
}

Money convertedToLocal(const Money& amount, bool multiply, double rate, int decimals, const QString& caption)
{
    Money local;
    // The conversion can fail outright or return an amount outside the range; both end in the same
    // Error, so callers handle one case.
    try {
        local = ConvertToNat(amount, multiply, rate, decimals);
    } catch (const Error&) {
        throw Error(kAmountRangeError, QStringLiteral("DocFields"), amountRangeText(caption));
    }
    if (!amountInRange(local)) throw Error(kAmountRangeError, QStringLiteral("DocFields"), amountRangeText(caption));
    return local;
}

std::optional<QString> typedArchiveCode(Db& db, Archive archive, const QString& text, const QString& what,
                                        QString& errText)
{
    const QString t = text.trimmed();
    // A blank text has to leave before the lookup, whose empty result means that nothing matched.
    if (t.isEmpty()) return QString();
    const QString code = findArchiveCode(db, archive, t);
    if (code.isEmpty()) {
        errText = what + u'[' + t + QStringLiteral("]不存在！");
        return std::nullopt;
    }
    return code;
}

}  // namespace arap
