#pragma once
// Read-only code and name lookups over the archives and the module's
// tables, on the session's account connection. Each reads the first row of
// one statement (values bound, never put into the SQL text) and says "not
// found" with the default its callers rely on; a Null value counts as not
// found. A name flag of 0 asks for the name, any other value for the code.
// Database failures pass to the caller.
#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

// The session's side and its letter ("R" or "P").
QString SideId();
QString SideLetter();
// The account set's local currency name: the login's, else the account
// database's (AccInformation 'AA' cBaseExch).
QString LocalCurrencyName();
// True when the module option reads as switched on ("True", "1", "-1").
bool OptionOn(const QString& name);

struct DeptRecord {
    QString cDepCode;
    QString cDepName;
    int iDepGrade = 0;
    bool bDepEnd = false;
};

struct ProductInfo {
    QString cSysID;
    QString cVersion;
    QString cLangID;
};

// Departments and persons.
QString GetDeptName(const QString& code);
// Fills the record and returns true; leaves it untouched when not found.
bool GetDeptInfo(const QString& code, DeptRecord& record);
bool IsDeptEnd(const QString& code);  // false when there is no such department
QString GetPersonName(const QString& code);

// Settlement styles and their accounts.
QString GetSSName(const QString& code);
QString GetSSCode(const QString& name);
bool IsSSEnd(const QString& code);  // true when there is no such style
// The account of the style in the currency on this side; without a
// currency, the local currency's account.
QString GetSStyleKm(const QString& settleStyle, const QString& currency = QString());

// Currencies.
int GetExchDec(const QString& currency);     // 1 when unknown or stored 0
int GetExchDigits(const QString& currency);  // 2 when unknown
bool GetExchCal(const QString& currency);    // false when unknown
QString GetExchNameCode(const QString& text, int flag);

// Inventories and their classes.
QString GetInvCode(const QString& name);
QString GetInvName(const QString& code);
QString GetInvCCode(const QString& code);
QString GetInvCodeName(const QString& text, int flag);
QString GetInvClass(const QString& text, int flag);
// The end date; 9999-12-31 when it is Null, an invalid date without a row.
QDate GetInvEndDate(const QString& code);
// The reference cost (receivables) or price (payables); 0 when unknown.
double GetInvRefCost(const QString& code);

// Classes, districts and item classes (the class look-ups are those of
// platform/lookups/ClassLookups.h on the login's connection).
QString GetCusClass(const QString& text, int flag);
QString GetVenClass(const QString& text, int flag);
QString GetDwClass(const QString& text, int flag);
QString GetDistrictClass(const QString& text, int flag);
QString GetItemClassName(const QString& text, int flag);

// Partners.
QString GetCusName(const QString& text);
QString GetCusCode(const QString& text);
QString GetVenName(const QString& text);
QString GetVenCode(const QString& text);
QString GetCustomerClassCode(const QString& code);
QString GetVendorClassCode(const QString& code);
QString GetCusDistrict(const QString& code);
QString GetVenDistrict(const QString& code);
// The partner's department and person on this side; false with both empty
// when there is no such partner.
bool GetDwDeptPerson(const QString& code, QString& department, QString& person);

// Banks, payment conditions and due dates.
QString GetBankName(const QString& code);
QString GetBankCode(const QString& name);
QString GetPayName(const QString& code);
QString GetPayCode(const QString& name);
int GetPayCreditDays(const QString& code);
int GetCusCreditDays(const QString& code);
int GetVenCreditDays(const QString& code);
QDate AddCusCreditDays(const QString& code, const QDate& date);
QDate AddVenCreditDays(const QString& code, const QDate& date);
// The date plus the condition's credit days; the date itself when unknown.
QDate GetDueDate(const QDate& date, const QString& payCode);
// The cash-discount rate (per cent) for a payment `days` after the
// document date; 0 with the option DispCurAgio off or no matching term.
// The code is trimmed in place.
double GetAgioRate(QString& payCode, int days);

// Accounts and summaries.
QString GetAccountName(const QString& code);
// The stored summary text of an id or text; the text itself when unknown.
QString GetDigest(const QString& text);
// The user's caption of a user-defined item; nullopt when unset.
std::optional<QString> GetUserDefName(const QString& cls, const QString& item);

// Document types.
// cTypeName (codeFlag 0) or cTypeCode of the type on the side of the letter
// (default this side's; "9E" always receivables).
QString GetVouchTypeName(const QString& codeOrName, int codeFlag, const QString& sideLetter = QString());
QString GetVouchTypeClass(const QString& codeOrName);
// 1 sales, 2 purchase, 3 other receivable, 4 other payable, 5 receipt,
// 6 payment, 7 note, 8 contract settlement, 9 outsourcing; 0 otherwise.
int GetVouchKind(const QString& typeCode);
// The leaf flag of an archive code. Kinds: 1 department, 3 account,
// 23 settlement style, 26 customer class, 27 vendor class, 28 district
// class, 29 inventory class; any other kind throws.
bool IsEndCode(const QString& code, int kind);

// The name of a function of the function list, read on the login's system
// database; "此项功能" when it is not listed.
QString GetAuthName(const QString& authId);

// Documents.
QString GetCoVouchType(const QString& vouchType, const QString& number);
bool VouchExists(const QString& number, const QString& vouchType);
bool IsVouchAudited(const QString& vouchType, const QString& number);
bool IsCloseBillVerified(qint64 id);
QString GetCloseLineAccount(qint64 lineId);

// The entries the combo fillers add, in order (windows/LookupCombos.h).
QStringList ExchComboEntries(bool withAll);
QStringList ItemClassComboEntries(const QString& itemClass, bool withBlank);
QStringList VouchTypeComboEntries(const QString& listKind);
QStringList SSNameComboEntries();
// The leaf accounts this side controls ("所有科目" is the window's).
QStringList ArApAccountComboEntries();
// The names of the account sets of the login's account information list.
QStringList AccInfoListEntries();

void GetProductInfo(ProductInfo& info);
QString GetLangId();

}  // namespace arap
