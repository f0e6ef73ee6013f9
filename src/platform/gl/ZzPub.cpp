#include "platform/gl/ZzPub.h"

#include "platform/db/Error.h"
#include "platform/suite/DbHelper.h"
#include "platform/suite/Login.h"

namespace arap {

QDate AccountYmdTable::AccDate(int periodIndex, int which) const
{
    return which == 0 ? m_calendar.firstDay(periodIndex + 1) : m_calendar.lastDay(periodIndex + 1);
}

bool ZzPub::InitPubs2(const QString& sysId, const DatabaseObject& database, DbHelper& dbHelper, const QString& accId,
                      int year, const QString& operatorName, const QDate& loginDate, const QString& glStartText)
{
    Q_UNUSED(database);
    if (!dbHelper.Connection() || year < 1900 || year > 9999) return false;
    try {
        m_ymd.m_calendar = AccountCalendar::load(*dbHelper.Connection(), year);
    } catch (const Error&) {
        return false;
    }
    m_sysId = sysId;
    m_accId = accId;
    m_year = year;
    m_operator = operatorName;
    m_loginDate = loginDate;
    m_glStartText = glStartText;
    return true;
}

}  // namespace arap
