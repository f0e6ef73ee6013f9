#pragma once
// The accounting calendar of an account set's year: periods 1 to 12 with
// their first and last days, from arap_Period; the calendar months of the
// year when the account set keeps no calendar of its own.
#include <QDate>
#include <QList>

namespace arap {

class Db;

class AccountCalendar {
public:
    AccountCalendar() = default;
    // The calendar months of the year.
    explicit AccountCalendar(int year);
    static AccountCalendar load(Db& account, int year);

    int year() const { return m_year; }
    int periodCount() const { return int(m_periods.size()); }
    bool isEmpty() const { return m_periods.isEmpty(); }
    // The period holding the date; 0 outside the year.
    int periodOf(const QDate& date) const;
    // First and last day of a period; an invalid date outside 1..count.
    QDate firstDay(int period) const;
    QDate lastDay(int period) const;
    QDate yearBegin() const { return firstDay(1); }
    QDate yearEnd() const { return lastDay(periodCount()); }

private:
    struct Period {
        QDate begin;
        QDate end;
    };
    int m_year = 0;
    QList<Period> m_periods;
};

}  // namespace arap
