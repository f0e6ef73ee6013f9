/*
 * Keeps the year of an account database: it writes the twelve periods, stores when each system
 * starts, and answers which period is a system's first and which its last closed. The calendar has
 * to be built before a start date is set, because the date is placed by looking it up in
 * arap_Period. Setting a start flags the months before it in GL_mend, and ClosedMonthOfFlags later
 * discounts those same flags by asking for the first period.
 */
#include "platform/suite/AccountYear.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

#include <QStringList>

namespace arap {

namespace {

constexpr int kAccountYearError = 50031;

// Writer and reader both build the name here, "dARStartDate" for AR, so they meet on the same
// AccInformation row.
QString startDateName(const QString& sysId) { return QStringLiteral("d") + sysId + QStringLiteral("StartDate"); }

// Row ids as the readers of the two sides expect them; other systems share "00".
QString startDateId(const QString& sysId)
{
    if (sysId == QLatin1String("AR")) return QStringLiteral("11");
    if (sysId == QLatin1String("AP")) return QStringLiteral("09");
    return QStringLiteral("00");
}

// The month-closing column of a system; empty for a system without one.
QString mendColumn(const QString& sysId)
{
    // CM has a start date but is not in this list, so its start date is stored without flagging
    // months. The match is case-sensitive.
    static const QStringList withColumn{QStringLiteral("AR"), QStringLiteral("AP"), QStringLiteral("GL"),
                                        QStringLiteral("SA"), QStringLiteral("PU")};
    return withColumn.contains(sysId) ? QStringLiteral("bFlag_") + sysId : QString();
}

// Runs before the id is used to build a row name, so an unknown system leaves no stray setting
// behind.
void requireStartDateSystem(const QString& sysId, const QString& source)
{
    if (!isStartDateSystem(sysId))
        throw Error(kAccountYearError, source, QStringLiteral("系统[%1]没有启用日期").arg(sysId));
}

}  // namespace

bool isStartDateSystem(const QString& sysId)
{
    static const QStringList systems{QStringLiteral("AR"), QStringLiteral("AP"), QStringLiteral("GL"),
                                     QStringLiteral("SA"), QStringLiteral("PU"), QStringLiteral("CM")};
    return systems.contains(sysId);
}

void BuildAccountCalendar(Db& account, int year)
{
    // December's end is reached by way of 1 January of the next year, so 9998 is the last year
    // whose calculation stays within four-digit years.
    if (year < 1900 || year > 9998)
        throw Error(kAccountYearError, QStringLiteral("BuildAccountCalendar"),
                    QStringLiteral("会计年度[%1]不合法").arg(year));
    Transaction t(account);
    account.exec(QStringLiteral("DELETE FROM arap_Period"));
    for (int month = 1; month <= 12; ++month) {
        const QDate first(year, month, 1);
        // The last day is the first of the next month less one day, which covers leap years: 1
        // February 2024 goes to 1 March and back to 29 February.
        account.insertRow(QStringLiteral("arap_Period"), {{QStringLiteral("iPeriod"), month},
                                                          {QStringLiteral("dBegin"), first},
                                                          {QStringLiteral("dEnd"), first.addMonths(1).addDays(-1)}});
        // Existing rows are left alone, so rebuilding the calendar keeps the closing flags already
        // set.
        account.exec(QStringLiteral("INSERT INTO GL_mend (iPeriod) VALUES (?) ON CONFLICT (iPeriod) DO NOTHING"),
                     {month});
    }
    t.commit();
}

void SetSystemStartDate(Db& account, const QString& sysId, const QDate& date)
{
    const QString source = QStringLiteral("SetSystemStartDate");
    requireStartDateSystem(sysId, source);
    Transaction t(account);
    // Zero means no months to flag. It stays so when the date is cleared, lies before the
    // calendar, or there is no calendar.
    int startPeriod = 0;
    if (date.isValid()) {
        RecordSet year = account.query(QStringLiteral("SELECT min(dBegin) AS dFirst, max(dEnd) AS dLast FROM arap_Period"));
        const QDate first = year[QStringLiteral("dFirst")].toDate();
        const QDate last = year[QStringLiteral("dLast")].toDate();
        // An empty calendar yields invalid first and last days, so neither this refusal nor the
        // lookup below applies and the date is just stored.
        if (last.isValid() && date > last)
            throw Error(kAccountYearError, source,
                        QStringLiteral("启用日期[%1]在本会计年度之后").arg(dateText(date)));
        if (first.isValid() && date >= first)
            startPeriod = account.scalar(QStringLiteral("SELECT iPeriod FROM arap_Period WHERE dBegin <= ? AND dEnd >= ?"),
                                         {date, date}).toInt();
    }
    account.exec(QStringLiteral("INSERT INTO AccInformation (cSysID, cID, cName, cCaption, cValue) VALUES (?, ?, ?, ?, ?) "
                                "ON CONFLICT (cSysID, cName) DO UPDATE SET cValue = excluded.cValue"),
                 {sysId, startDateId(sysId), startDateName(sysId), QStringLiteral("启用日期"),
                  date.isValid() ? dateText(date) : QString()});
    // Months before the start are never worked in: they count as closed.
    const QString column = mendColumn(sysId);
    // A start on 15 March gives period 3 and flags 1 and 2; a start in period 1 flags nothing. The
    // column name cannot be bound, hence the identifier check.
    if (startPeriod > 1 && !column.isEmpty() && Db::isPlainIdentifier(column))
        account.exec(QStringLiteral("UPDATE GL_mend SET %1 = 1 WHERE iPeriod < ?").arg(column), {startPeriod});
    t.commit();
}

QDate SystemStartDate(Db& account, const QString& sysId)
{
    requireStartDateSystem(sysId, QStringLiteral("SystemStartDate"));
    return dateFromText(account.scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = ?"),
                                       {sysId, startDateName(sysId)}).toString());
}

int FirstPeriodOf(Db& account, const QString& sysId)
{
    const QDate start = SystemStartDate(account, sysId);
    if (!start.isValid()) return 1;
    // Finds the period that contains the day, so a start in mid-month counts from that whole
    // month.
    const QVariant period =
        account.scalar(QStringLiteral("SELECT iPeriod FROM arap_Period WHERE dBegin <= ? AND dEnd >= ?"), {start, start});
    if (period.isValid() && !period.isNull()) return period.toInt();
    const QDate last = account.scalar(QStringLiteral("SELECT max(dEnd) FROM arap_Period")).toDate();
    // Outside the calendar only a start after its last day gives 13, one past the twelve periods.
    // An earlier start or an empty calendar gives 1.
    return last.isValid() && start > last ? 13 : 1;
}

int ClosedMonthOfFlags(Db& account, const QString& sysId)
{
    const QString column = mendColumn(sysId);
    if (column.isEmpty() || !Db::isPlainIdentifier(column))
        throw Error(kAccountYearError, QStringLiteral("ClosedMonthOfFlags"), QStringLiteral("系统[%1]没有结账标志").arg(sysId));
    // With no flagged row the maximum is null and reads as 0, which is below any first period and
    // so returns 0.
    const int flagged = account.scalar(QStringLiteral("SELECT max(iPeriod) FROM GL_mend WHERE %1 = 1").arg(column)).toInt();
    // For a start in May, periods 1 to 4 are flagged: the maximum 4 is below 5 and gives 0. Once
    // May is flagged too, the result is 5.
    return flagged >= FirstPeriodOf(account, sysId) ? flagged : 0;
}

}  // namespace arap
