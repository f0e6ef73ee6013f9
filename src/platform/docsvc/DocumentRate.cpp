/*
 * Picks the exchange rate of a document: a blank or local currency gives 1 before the database is
 * asked, so only foreign codes, trimmed, reach the rate lookups.
 */
#include "platform/docsvc/DocumentRate.h"

#include "platform/lookups/CurrencyLookups.h"

namespace arap {

bool isSessionCurrency(const Session& s, const QString& currency)
{
    const QString c = currency.trimmed();
    return c.isEmpty() || c == s.localCurrency;
}

double documentRate(const Session& s, const QString& currency, const QDate& date)
{
    if (isSessionCurrency(s, currency)) return 1.0;
    return s.fixedExch ? periodRate(*s.db, currency.trimmed(), s.calendar.periodOf(date))
                       : dailyRate(*s.db, currency.trimmed(), date);
}

}  // namespace arap
