/*
 * Maps dates to accounting periods and back over a list of date ranges, read from arap_Period or
 * made from the calendar months. A period's number is its place in that list plus one.
 */
#include "platform/db/AccountCalendar.h"

#include "platform/db/Db.h"

namespace arap {

AccountCalendar::AccountCalendar(int year) : m_year(year)
{
    for (int m = 1; m <= 12; ++m) {
        const QDate first(year, m, 1);
        // The last day is the day before the next month's first: for February 2024, 1 March less
        // one day gives 29 February.
        m_periods.append({first, first.addMonths(1).addDays(-1)});
    }
}

AccountCalendar AccountCalendar::load(Db& account, int year)
{
    if (!account.tableExists(QStringLiteral("arap_Period"))) return AccountCalendar(year);
    RecordSet rs = account.query(QStringLiteral("SELECT iPeriod, dBegin, dEnd FROM arap_Period ORDER BY iPeriod"));
    AccountCalendar cal;
    cal.m_year = year;
    for (; !rs.eof(); rs.moveNext()) {
        const QDate b = rs[QStringLiteral("dBegin")].toDate();
        const QDate e = rs[QStringLiteral("dEnd")].toDate();
        if (!b.isValid() || !e.isValid() || e < b) continue;
        cal.m_periods.append({b, e});
    }
    // A table without one usable row counts as no calendar.
    if (cal.m_periods.isEmpty()) return AccountCalendar(year);
    return cal;
}

int AccountCalendar::periodOf(const QDate& date) const
{
    if (!date.isValid()) return 0;
    // Both end days belong to the period; a date in a gap between periods gives 0.
    for (int i = 0; i < m_periods.size(); ++i)
        if (date >= m_periods[i].begin && date <= m_periods[i].end) return i + 1;
    return 0;
}

QDate AccountCalendar::firstDay(int period) const
{
    return period >= 1 && period <= m_periods.size() ? m_periods[period - 1].begin : QDate();
}

QDate AccountCalendar::lastDay(int period) const
{
    return period >= 1 && period <= m_periods.size() ? m_periods[period - 1].end : QDate();
}

}  // namespace arap
