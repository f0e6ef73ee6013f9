#pragma once
// The year of an account database: its accounting calendar (arap_Period),
// the month-closing rows (GL_mend) and the start dates of the systems
// (AccInformation, "d" + system id + "StartDate").
#include <QDate>
#include <QString>

namespace arap {

class Db;

// The systems that have a start date.
bool isStartDateSystem(const QString& sysId);

// Writes the twelve calendar months of the year as periods 1-12, replacing
// any calendar there was, and makes sure every period has its GL_mend row.
// Throws Error for a year outside 1900-9998.
void BuildAccountCalendar(Db& account, int year);

// Sets (or with an invalid date clears) a system's start date. When the
// date lies in the calendar's year, the system's months before it count as
// closed (its GL_mend flag is set for them); a date after the calendar's
// last day is refused. Throws Error for an unknown system.
void SetSystemStartDate(Db& account, const QString& sysId, const QDate& date);

// The stored start date; invalid when the system is not in use.
QDate SystemStartDate(Db& account, const QString& sysId);

// The period of a system's start date: 1 when it started in an earlier
// year or is not in use, 13 when it starts after the year.
int FirstPeriodOf(Db& account, const QString& sysId);

// A system's last closed month as its GL_mend flags say: the last flagged
// period, 0 when that lies before the system's first period (the months
// before a start are flagged without being closed).
int ClosedMonthOfFlags(Db& account, const QString& sysId);

}  // namespace arap
