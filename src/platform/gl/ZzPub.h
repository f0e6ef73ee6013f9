#pragma once
// The general ledger's public object (gZzPub): initialised once per login
// with InitPubs2; answers the accounting period of a date and, through
// AccountYMD, the first and last day of a period; checks accounts and reads
// their properties; keeps the voucher interface table of the login's
// connection; and locks general-ledger vouchers for a change.
#include "platform/db/AccountCalendar.h"
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"
#include "platform/gl/GlLedger.h"
#include "platform/gl/accounts/GlAccounts.h"

#include <QDate>
#include <QString>
#include <memory>

namespace arap {

class Db;
class DbHelper;
struct DatabaseObject;
struct Session;

// The store that holds the voucher interface table: the login's connection.
class GlDataMdb {
public:
    // Runs the statement with its values bound; the rows it changed. Throws
    // DbError, and Error when the object has no connection.
    int Execute(const QString& sql, const SqlParams& values = {});
    // The rows of the statement with its values bound. The option is the
    // cursor kind the callers name (4: read forward); every kind reads the
    // same rows. Throws as Execute does.
    RecordSet OpenRecordset(const QString& sql, const SqlParams& values = {}, int option = 4);

private:
    friend class ZzPub;
    std::shared_ptr<Db> m_db;
};

// AccDate(period - 1, 0) is the first day of the period, AccDate(period - 1,
// 1) its last day; an invalid date outside the calendar.
class AccountYmdTable {
public:
    QDate AccDate(int periodIndex, int which) const;
    // "yyyy.MM" of month i + 1 of the login year.
    QString AccMonth(int i) const { return AccMonthText(m_calendar.year(), i + 1); }

private:
    friend class ZzPub;
    AccountCalendar m_calendar;
};

// Creates the voucher interface table (arap_VouchWb) on the connection
// when it has none; rows waiting in it stay. Throws the database's error.
void CreateVoucherInterfaceTable(Db& db);

class ZzPub {
public:
    // Reads the accounting calendar of the year on the helper's connection;
    // false without a connection or for a year outside 1900-9999.
    bool InitPubs2(const QString& sysId, const DatabaseObject& database, DbHelper& dbHelper, const QString& accId,
                   int year, const QString& operatorName, const QDate& loginDate, const QString& glStartText);
    // The period of the date; 0 outside the year.
    int DateToPeriod(const QDate& date) const { return m_ymd.m_calendar.periodOf(date); }
    const AccountYmdTable& AccountYMD() const { return m_ymd; }

    // The voucher interface table: a TEMP table of the login's connection,
    // so one user's "DELETE " + name never touches another's waiting rows.
    QString WbTableName() const { return QStringLiteral("arap_VouchWb"); }
    // Creates the interface table when the connection has none; rows
    // waiting in it stay. Throws Error.
    void InitPzTempTbl();
    GlDataMdb& DataMdb() { return m_dataMdb; }

    // Mode 2 (the one the module uses): the code of the account whose code
    // is the trimmed text, else of the only account of that name; empty
    // otherwise, and for any other mode.
    QString kmCheck(const QString& text, int mode) const;
    // Fills the properties of the account; false (and a not-found record)
    // for an unknown code.
    bool kmCodeToProperties(const QString& code, KmProperties& props) const;
    // One property of the account: 6 its grade (int, 1 for a top account),
    // 7 its balance direction (bool, true for debit), 10 its currency name
    // (text, empty for the local currency), 19 its item class (text, empty
    // when none), 29 whether it has no sub-account (bool). An unknown code
    // gives 0, false or an empty text; any other number an invalid value.
    QVariant kmCodeToProperty(const QString& code, int property) const;
    // The account's name; empty for an unknown code.
    QString kmCodeToName(const QString& code) const;
    // The person's code of the trimmed text, a code first, else a name;
    // empty when no person has it (or without a connection).
    QString ZyCheck(const QString& text) const;
    // Fills the properties of the currency; false (and a not-found record)
    // for an unknown name.
    bool wbNameToProperties(const QString& currency, WbProperties& props) const;
    // The number of grades of the account coding scheme, and the length of
    // a code of grade i + 1 (0 outside the scheme).
    int iCodeGradedef() const;
    int iCodeGrade(int i) const;
    // Entries "code name" of the accounts with customer (kind 15) or vendor
    // (16) accounting, in code order; none for another kind.
    QStringList kmAssToCombo(int kind) const;
    // The output formats the account's book allows (BookTypes); the general
    // list without a code. An unknown code keeps only "金额式".
    QStringList kmBooktypeToBombo(const QString& code = QString()) const;
    // The accounting months of the login year: entry i is period i + 1. The
    // flag is the callers' and changes nothing.
    QStringList AcccountMonthToCombo(bool withYear = false) const;
    QDate StrToDate(const QString& text) const { return GlStrToDate(text); }
    GlGridDef GridDef() const { return GlGridDef(); }
    // The captions of a period's total rows: "本月合计" up to the general
    // ledger's last closed period, else "当前合计"; "本年累计" at the last
    // period given, "累    计" before it, "当前累计" after it. The leaf flag
    // is the callers' and changes nothing.
    QString MonthTotalMsg(int period) const;
    QString YearTotalMsg(int period, int lastPeriod, bool leaf = false) const;
    // The customer's (vendor's) balance on the account and the accounts
    // below it into the period (FillPartnerBalance); the year-to-date
    // amounts only when notFirst is set. False without a connection.
    bool KhFsYeMonth(const QString& code, int period, GlBalanceRecord& balance, const QString& customer, bool notFirst,
                     bool includeUnposted) const;
    bool GysFsYeMonth(const QString& code, int period, GlBalanceRecord& balance, const QString& vendor, bool notFirst,
                      bool includeUnposted) const;
    // The length in bytes, a double-byte character counting two.
    int GenLen(const QString& text) const;

    // Locks the voucher (type "GLPZ", key period|sign|number) for the
    // session until UnLockVouch or the session's end. Refused, the lock
    // service's refusal (holder, operation, machine) goes to the session's
    // message sink with flags 48 and the answer is false. Throws Error when
    // the session has no lock service.
    bool LockOldVouch(const Session& s, int period, const QString& sign, int number, const QString& operation);
    // Releases the voucher's lock; a lock not held does no harm (nor a
    // session without a lock service). False when another session holds it.
    bool UnLockVouch(const Session& s, int period, const QString& sign, int number);
    static QString VoucherLockType() { return QStringLiteral("GLPZ"); }
    static QString VoucherLockKey(int period, const QString& sign, int number);

    QString SysID() const { return m_sysId; }
    QString AccId() const { return m_accId; }
    int Year() const { return m_year; }
    QString OperatorName() const { return m_operator; }
    QDate LoginDate() const { return m_loginDate; }
    QString GLStartText() const { return m_glStartText; }

private:
    AccountYmdTable m_ymd;
    std::shared_ptr<Db> m_db;
    GlDataMdb m_dataMdb;
    QString m_sysId;
    QString m_accId;
    int m_year = 0;
    QString m_operator;
    QDate m_loginDate;
    QString m_glStartText;
};

}  // namespace arap
