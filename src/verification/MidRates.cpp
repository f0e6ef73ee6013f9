/*
 * Converts amounts between a currency, the middle currency and the local currency with rates found
 * by a linear search of the table, multiplying or dividing as a flag on the rows says and raising
 * when a currency has no row.
 */
#include "verification/MidRates.h"

#include "platform/db/Error.h"

namespace arap {

MidRateTable::MidRateTable(QString middle, QString local, Money tolerance, std::vector<Entry> entries)
    : m_middle(std::move(middle)), m_local(std::move(local)), m_tolerance(tolerance), m_entries(std::move(entries))
{
}

const MidRateTable::Entry& MidRateTable::entry(const QString& currency) const
{
    for (const Entry& e : m_entries)
        if (e.currency == currency) return e;
    throw Error(kMidRateError, QStringLiteral("GetMidRate"), currency + QStringLiteral("的中间币种汇率没有设置！"));
}

bool MidRateTable::multiplies(const QString& currency) const
{
    // The local currency has no flag of its own: the middle currency's counts.
    if (currency == m_local) {
        for (const Entry& e : m_entries)
            if (e.currency == m_middle) return e.multiplies;
        return false;
    }
    return entry(currency).multiplies;
}

double MidRateTable::GetMidRate(const QString& currency, bool toMiddle) const
{
    const Entry& e = entry(currency);
    return toMiddle ? e.toMiddle : e.toLocal;
}

Money MidRateTable::ToMidAmount(Money amount, const QString& currency, bool toward) const
{
    const double rate = GetMidRate(currency, true);
    const bool mul = multiplies(currency);
    // The way back inverts the way there: with the multiply flag set and a rate of 7, 10 goes
    // toward the middle as 10 x 7 = 70 and returns as 70 / 7 = 10; with the flag clear the two
    // operations swap.
    return mul == toward ? amount.multipliedBy(rate, 4) : amount.dividedBy(rate, 4);
}

Money MidRateTable::ToLocalByMidRate(Money amount, const QString& currency) const
{
    const double rate = GetMidRate(currency, false);
    if (rate == 0) return Money();
    return entry(currency).multiplies ? amount.multipliedBy(rate, 2) : amount.dividedBy(rate, 2);
}

}  // namespace arap
