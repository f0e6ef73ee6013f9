#pragma once
// The general ledger's public object (gZzPub): initialised once per login
// with InitPubs2; answers the accounting period of a date and, through
// AccountYMD, the first and last day of a period. Its other members come
// with the general-ledger layer.
#include "platform/db/AccountCalendar.h"

#include <QDate>
#include <QString>

namespace arap {

class DbHelper;
struct DatabaseObject;

// AccDate(period - 1, 0) is the first day of the period, AccDate(period - 1,
// 1) its last day; an invalid date outside the calendar.
class AccountYmdTable {
public:
    QDate AccDate(int periodIndex, int which) const;

private:
    friend class ZzPub;
    AccountCalendar m_calendar;
};

class ZzPub {
public:
    // Reads the accounting calendar of the year on the helper's connection;
    // false without a connection or for a year outside 1900-9999.
    bool InitPubs2(const QString& sysId, const DatabaseObject& database, DbHelper& dbHelper, const QString& accId,
                   int year, const QString& operatorName, const QDate& loginDate, const QString& glStartText);
    // The period of the date; 0 outside the year.
    int DateToPeriod(const QDate& date) const { return m_ymd.m_calendar.periodOf(date); }
    const AccountYmdTable& AccountYMD() const { return m_ymd; }

    QString SysID() const { return m_sysId; }
    QString AccId() const { return m_accId; }
    int Year() const { return m_year; }
    QString OperatorName() const { return m_operator; }
    QDate LoginDate() const { return m_loginDate; }
    QString GLStartText() const { return m_glStartText; }

private:
    AccountYmdTable m_ymd;
    QString m_sysId;
    QString m_accId;
    int m_year = 0;
    QString m_operator;
    QDate m_loginDate;
    QString m_glStartText;
};

}  // namespace arap
