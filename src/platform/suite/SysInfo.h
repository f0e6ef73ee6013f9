#pragma once
// The system information of a login (gSysInfo): the side, the account set
// and year, the operator and login date, the accounting calendar, start
// dates and closing state of every system, decimals and the module
// options. Initialised from the login; refreshed after a month is closed or
// reopened. A default-constructed SysInfo with setSysID/setOption serves
// tests that need no database.
#include "platform/db/AccountCalendar.h"
#include "platform/suite/ISysInfo.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace arap {

class Db;
class Login;

class SysInfo : public ISysInfo {
public:
    SysInfo() = default;

    // Reads every value for the login; false when it is not logged in or the
    // account database cannot be read.
    bool Init(Login& login);
    // Reads again from the same login (closing state, options).
    bool Refresh();
    // Reads this side's module options again (one statement), so an option
    // another user saved counts from the next command on. False, with the
    // options kept, when they cannot be read.
    bool RefreshOptions();
    // The connection the values are read and options written on; PubSvc
    // hands it the session's connection. Default: the login's.
    void setConnection(std::shared_ptr<Db> conn) { m_conn = std::move(conn); }

    QString SysID() const override { return m_sysId; }
    QString option(const QString& name) const override;

    QString AccName() const { return m_accName; }
    QString AccId() const { return m_accId; }
    QString CompanyName() const { return m_company; }
    int Year() const { return m_year; }
    QString LocalCurrency() const { return m_localCurrency; }
    QString OperatorId() const { return m_operatorId; }
    QString OperatorName() const { return m_operatorName; }
    QDate LoginDate() const { return m_loginDate; }
    // The period of the login date; 0 outside the year.
    int LoginPeriod() const { return m_calendar.periodOf(m_loginDate); }
    // The account database's connection text (opens DbHelper).
    QString ConnectString() const { return m_connectString; }
    const AccountCalendar& Calendar() const { return m_calendar; }

    // The start date of a system ("GL", "SA", "PU", "AR", "AP"; empty: this
    // side); an invalid date when that system is not in use.
    QDate StartDate(const QString& sys = QString()) const;
    // The period of the start date in this year: 1 when the system started in
    // an earlier year or is not in use, 13 when it starts after this year.
    int FirstPeriod(const QString& sys = QString()) const;
    // The highest closed period; below the first period when none is closed.
    int LastClosedPeriod(const QString& sys = QString()) const;
    // This side's start date (the contract settlement card's enable date).
    QDate EnableDate() const { return StartDate(); }

    int PriceDecimals() const { return aaNumber(QStringLiteral("iStrsPriDecDgt"), 2); }
    int QuantityDecimals() const { return aaNumber(QStringLiteral("iStrsQuanDecDgt"), 2); }
    int TaxRateDecimals() const { return aaNumber(QStringLiteral("iRateDecDgt"), 2); }
    int BillPriceDecimals() const { return aaNumber(QStringLiteral("iBillPrice"), 2); }
    int NumDecimals() const { return aaNumber(QStringLiteral("iNumDecDgt"), 2); }
    int ExchRateDecimals() const { return aaNumber(QStringLiteral("iExchRateDecDgt"), 6); }
    // An 'AA' row of the account set (coding schemes, switches).
    QString AccountOption(const QString& name) const { return m_aa.value(name.toLower()); }

    // The module options, one getter each.
    int ApHXStyle() const { return number(QStringLiteral("ApHXStyle"), 2); }
    int CtlKMRefer() const { return number(QStringLiteral("CtlKMRefer"), 1); }
    int SaPuKMRefer() const { return number(QStringLiteral("SaPuKMRefer"), 1); }
    int MakeShtFs() const { return number(QStringLiteral("MakeShtFs"), 1); }
    int CtlMakeShtFs() const { return number(QStringLiteral("CtlMakeShtFs"), 1); }
    int ExchStyle() const { return number(QStringLiteral("ExchStyle"), 1); }
    int RegDateRefer() const { return number(QStringLiteral("RegDateRefer"), 0); }
    int BadAccStyle() const { return number(QStringLiteral("BadAccStyle"), 1); }
    QString ExpenseType() const { return option(QStringLiteral("ExpenseType")); }
    // True for the simple accounting model.
    bool SysAppStyle() const { return option(QStringLiteral("SysAppStyle")).trimmed() == QLatin1String("1"); }
    bool DispCurAgio() const { return flag(QStringLiteral("DispCurAgio")); }
    bool IsRemote() const { return flag(QStringLiteral("IsRemote")); }
    QString RemoteID() const { return option(QStringLiteral("RemoteID")); }
    bool AllZDMonthEnd() const { return flag(QStringLiteral("AllZDMonthEnd")); }
    bool UniteDiffDirection() const { return flag(QStringLiteral("UniteDiffDirection")); }
    bool HXNeedZd() const { return flag(QStringLiteral("HXNeedZd")); }
    bool YscysNeedZd() const { return flag(QStringLiteral("YscysNeedZd")); }
    bool RedStrikeNeedZd() const { return flag(QStringLiteral("RedStrikeNeedZd")); }
    bool CustAuthCtrl() const { return flag(QStringLiteral("CustAuthCtrl")); }
    bool VendAuthCtrl() const { return flag(QStringLiteral("VendAuthCtrl")); }
    bool DeptAuthCtrl() const { return flag(QStringLiteral("DeptAuthCtrl")); }
    bool DispInfoONBill() const { return flag(QStringLiteral("DispInfoONBill")); }
    bool CreditCtrl() const { return flag(QStringLiteral("CreditCtrl")); }
    int AlertType() const { return number(QStringLiteral("AlertType"), 2); }
    int AlertDays() const { return number(QStringLiteral("AlertDays"), 0); }
    int CreditAlertRefer() const { return number(QStringLiteral("CreditAlertRefer"), 2); }
    // Payables: while set, settling purchase invoice lines leaves their
    // settlement date (dInDate) alone. No options window offers it yet.
    bool KeepInDate() const { return flag(QStringLiteral("KeepInDate")); }
    // The payables' own KeepInDate, whichever side is logged in: a transfer
    // posted on the receivables side settles payables lines too.
    bool PayablesKeepInDate() const
    {
        return m_sysId.compare(QLatin1String("AP"), Qt::CaseInsensitive) == 0 ? KeepInDate() : m_apKeepInDate;
    }
    double CreditRate() const;
    bool bCheckRegister() const { return flag(QStringLiteral("bCheckRegister")); }
    bool bChangTaxRate() const { return flag(QStringLiteral("bChangTaxRate")); }
    bool bControlTax() const { return flag(QStringLiteral("bControlTax")); }
    QString cTaxBanlance() const { return option(QStringLiteral("cTaxBanlance")); }
    QString cTotalTaxBan() const { return option(QStringLiteral("cTotalTaxBan")); }
    QString iSingleTax() const { return option(QStringLiteral("iSingleTax")); }
    QString iSumTax() const { return option(QStringLiteral("iSumTax")); }
    // The partner data-rights option of the side (CustAuthCtrl or VendAuthCtrl).
    bool PartnerAuthCtrl() const;
    // The login's data-rights switch text of the options as read now:
    // "customer=True,department=False" (AP: "vendor=...").
    QString DataRightSwitchText() const;

    // The option names of a side, in the order the options document lists them.
    static QStringList OptionNames(const QString& sysId);
    // Saves the options document (root "root", one "option" per option with
    // "name" and "value") for the login's side in one transaction. False,
    // with nothing written, for another account set, an unknown option or a
    // value of the wrong kind.
    bool SaveOptions(const QString& optionsXml, Login& login);
    QString LastError() const { return m_lastError; }

    // For tests without a database.
    void setSysID(const QString& sysId) { m_sysId = sysId; }
    void setOption(const QString& name, const QString& value) { m_options.insert(name.toLower(), value); }
    void setPayablesKeepInDate(bool keep) { m_apKeepInDate = keep; }
    void setStartDate(const QString& sys, const QDate& date) { m_startDates.insert(sys.trimmed().toUpper(), date); }
    void setLastClosedPeriod(const QString& sys, int period) { m_lastClosed.insert(sys.trimmed().toUpper(), period); }

private:
    bool load();
    Db* conn() const;
    int number(const QString& name, int fallback) const;
    bool flag(const QString& name) const;
    int aaNumber(const QString& name, int fallback) const;

    Login* m_login = nullptr;
    std::shared_ptr<Db> m_conn;
    QString m_lastError;

    QString m_sysId = QStringLiteral("AR");
    QString m_accId;
    QString m_accName;
    QString m_company;
    int m_year = 0;
    QString m_localCurrency;
    QString m_operatorId;
    QString m_operatorName;
    QDate m_loginDate;
    QString m_connectString;
    AccountCalendar m_calendar;
    QHash<QString, QString> m_options;  // keys in lower case
    bool m_apKeepInDate = false;
    QHash<QString, QString> m_aa;
    QHash<QString, QDate> m_startDates;
    QHash<QString, int> m_lastClosed;
};

}  // namespace arap
