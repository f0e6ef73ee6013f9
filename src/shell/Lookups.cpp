/*
 * Answers small questions about the account's master data and documents: names for codes, codes
 * for names, flags, dates, credit days and the entries of combo boxes. Most functions run one
 * parameterised query through OpenRs or hand the work to the platform lookups with OpenDb(). The
 * helpers first() and text() fold a missing row and a Null into one "not found" answer, so callers
 * mostly get an empty string, zero or false instead of an error. Where the receivables or payables
 * side matters, it is taken from CurrentSession() at the time of the call.
 */
#include "shell/Lookups.h"

#include "platform/db/Error.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/suite/CashDiscount.h"
#include "platform/lookups/ClassLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "shell/CurrentSession.h"
#include "shell/RsHelpers.h"

namespace arap {

namespace {

// Stands between code and name in combo entries, as in "00  所有类型".
const QString kEntrySeparator = QStringLiteral("  ");

// The column of the first row; nullopt when there is no row or it is Null.
std::optional<Field> first(const QString& sql, const SqlParams& params, const QString& column)
{
    const RecordSet rs = OpenRs(sql, params);
    if (rs.eof()) return std::nullopt;
    const Field f = rs[column];
    if (f.isNull()) return std::nullopt;
    return f;
}

// An unknown key, a Null and an empty column all come back as the empty string, so callers cannot
// tell them apart.
QString text(const QString& sql, const SqlParams& params, const QString& column)
{
    const auto f = first(sql, params, column);
    return f ? f->toString() : QString();
}

// A lookup of a name or code matched on either column.
QString nameOrCode(const QString& table, const QString& codeColumn, const QString& nameColumn,
                   const QString& value, int flag)
{
    // Flag 0 asks for the name, any other value for the code. The value is bound twice because it
    // is tested against both columns. Table and column names are put into the SQL text itself, as
    // a placeholder cannot stand for an identifier, so they must be the program's own literals.
    const QString column = flag == 0 ? nameColumn : codeColumn;
    return text(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? OR %4 = ? LIMIT 1")
                    .arg(column, table, codeColumn, nameColumn),
                {value, value}, column);
}

// Only upper case passes; callers have to convert first.
bool isSideLetter(const QString& s) { return s == QLatin1String("R") || s == QLatin1String("P"); }

bool isOwnDocumentType(const QString& type) { return isFamily(type, DocFamily::OtherDocument); }

// No row, Null and blanks alone all count as not set.
bool isSet(const std::optional<Field>& f) { return f && !f->toString().trimmed().isEmpty(); }

}  // namespace

QString SideId() { return CurrentSession().sysId(); }

QString SideLetter() { return CurrentSession().letter(); }

QString LocalCurrencyName()
{
    const Session s = CurrentSession();
    // The login's system information answers first; the database is asked only when that is
    // missing or has no currency.
    if (s.sysInfo && !s.sysInfo->LocalCurrency().isEmpty()) return s.sysInfo->LocalCurrency();
    return storedLocalCurrency(OpenDb());
}

bool OptionOn(const QString& name)
{
    const Session s = CurrentSession();
    if (!s.sysInfo) return false;
    // On is "True" in any case, "1" or "-1". Anything else is off, including an empty value, "2"
    // or a session without system information.
    const QString v = s.sysInfo->option(name).trimmed();
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1")
           || v == QLatin1String("-1");
}

QString GetDeptName(const QString& code) { return archiveName(OpenDb(), Archive::Department, code); }

bool GetDeptInfo(const QString& code, DeptRecord& record)
{
    const RecordSet rs = OpenRs(
        QStringLiteral("SELECT cDepCode, cDepName, iDepGrade, bDepEnd FROM Department WHERE cDepCode = ? LIMIT 1"),
        {code});
    // An unknown code leaves the caller's record as it was, so the result must be tested before
    // the record is read.
    if (rs.eof()) return false;
    record.cDepCode = rs[QStringLiteral("cDepCode")].toString();
    record.cDepName = rs[QStringLiteral("cDepName")].toString();
    record.iDepGrade = rs[QStringLiteral("iDepGrade")].toInt();
    record.bDepEnd = rs[QStringLiteral("bDepEnd")].toBool();
    return true;
}

bool IsDeptEnd(const QString& code)
{
    const auto f = first(QStringLiteral("SELECT bDepEnd FROM Department WHERE cDepCode = ? LIMIT 1"), {code},
                         QStringLiteral("bDepEnd"));
    // An unknown department and a Null flag both count as not an end department.
    return f && f->toBool();
}

QString GetPersonName(const QString& code) { return archiveName(OpenDb(), Archive::Person, code); }

QString GetSSName(const QString& code)
{
    // The code is trimmed before it is compared, so padding from an input field does no harm. The
    // query matches whole codes only.
    return text(QStringLiteral("SELECT cSSName FROM SettleStyle WHERE cSSCode = ? LIMIT 1"), {code.trimmed()},
                QStringLiteral("cSSName"));
}

QString GetSSCode(const QString& name)
{
    return text(QStringLiteral("SELECT cSSCode FROM SettleStyle WHERE cSSName = ? LIMIT 1"), {name.trimmed()},
                QStringLiteral("cSSCode"));
}

bool IsSSEnd(const QString& code)
{
    const RecordSet rs = OpenRs(QStringLiteral("SELECT bSSEnd FROM SettleStyle WHERE cSSCode = ? LIMIT 1"), {code});
    // An unknown settlement style counts as an end one here. IsEndCode with kind 23 reads the same
    // column but answers false for an unknown code, so the two are not interchangeable.
    if (rs.eof()) return true;
    return rs[QStringLiteral("bSSEnd")].toBool();
}

QString GetSStyleKm(const QString& settleStyle, const QString& currency)
{
    // Without a currency the local currency's account is meant: the note
    // bills built by posting take their account from here.
    const QString exch = currency.isEmpty() ? LocalCurrencyName() : currency;
    return settleStyleAccount(OpenDb(), SideId(), settleStyle, exch);
}

int GetExchDec(const QString& currency)
{
    // Never returns 0: a currency without decimals and an unknown currency both give 1.
    // GetExchDigits differs on both, giving 0 for the first and 2 for the second.
    const int dec = currencyDecimals(OpenDb(), currency).value_or(0);
    return dec == 0 ? 1 : dec;
}

int GetExchDigits(const QString& currency) { return currencyDecimals(OpenDb(), currency).value_or(2); }

bool GetExchCal(const QString& currency) { return multipliesRate(OpenDb(), currency); }

QString GetExchNameCode(const QString& text, int flag)
{
    return nameOrCode(QStringLiteral("foreigncurrency"), QStringLiteral("cExch_Code"), QStringLiteral("cExch_Name"),
                      GetCodePart(text), flag);
}

// With several items of the same name one of them is returned; the query sets no order, so which
// one is not fixed.
QString GetInvCode(const QString& name)
{
    return text(QStringLiteral("SELECT cInvCode FROM Inventory WHERE cInvName = ? LIMIT 1"), {name},
                QStringLiteral("cInvCode"));
}

QString GetInvName(const QString& code)
{
    return text(QStringLiteral("SELECT cInvName FROM Inventory WHERE cInvCode = ? LIMIT 1"), {code},
                QStringLiteral("cInvName"));
}

QString GetInvCCode(const QString& code)
{
    return text(QStringLiteral("SELECT cInvCCode FROM Inventory WHERE cInvCode = ? LIMIT 1"), {code},
                QStringLiteral("cInvCCode"));
}

// The connection as first argument selects another overload, which does the work; the same pattern
// serves the class lookups below.
QString GetInvCodeName(const QString& value, int flag) { return GetInvCodeName(OpenDb(), value, flag); }

QString GetInvClass(const QString& value, int flag) { return GetInvClass(OpenDb(), value, flag); }

QDate GetInvEndDate(const QString& code)
{
    const RecordSet rs = OpenRs(QStringLiteral("SELECT dEDate FROM Inventory WHERE cInvCode = ? LIMIT 1"), {code});
    // There are three outcomes: an invalid date for an unknown item, the last day of the year 9999
    // for an item without an end date, and otherwise the stored date. A plain comparison therefore
    // works for open-ended items, but unknown ones need isValid().
    if (rs.eof()) return QDate();
    const Field f = rs[QStringLiteral("dEDate")];
    return f.isNull() ? QDate(9999, 12, 31) : f.toDate();
}

double GetInvRefCost(const QString& code)
{
    // Payables read iInvSPrice, receivables iInvSCost. The name is used both in the SQL and to
    // fetch the field, so the two cannot drift apart. An unknown item and a Null both give 0.0.
    const QString column = CurrentSession().side == Side::AP ? QStringLiteral("iInvSPrice") : QStringLiteral("iInvSCost");
    const auto f =
        first(QStringLiteral("SELECT %1 FROM Inventory WHERE cInvCode = ? LIMIT 1").arg(column), {code}, column);
    return f ? f->toDouble() : 0.0;
}

QString GetCusClass(const QString& value, int flag) { return GetCusClass(OpenDb(), value, flag); }

QString GetVenClass(const QString& value, int flag) { return GetVenClass(OpenDb(), value, flag); }

QString GetDwClass(const QString& value, int flag) { return GetDwClass(CurrentSession(), value, flag); }

QString GetDistrictClass(const QString& value, int flag) { return GetDistrictClass(OpenDb(), value, flag); }

QString GetItemClassName(const QString& value, int flag)
{
    return nameOrCode(QStringLiteral("fitem"), QStringLiteral("citem_class"), QStringLiteral("citem_name"), value,
                      flag);
}

QString GetCusName(const QString& value)
{
    // The value may be a code or an abbreviated name. The full name is not tried, so passing one
    // in finds nothing unless it equals one of those two.
    return text(QStringLiteral("SELECT cCusName FROM Customer WHERE cCusCode = ? OR cCusAbbName = ? LIMIT 1"),
                {value, value}, QStringLiteral("cCusName"));
}

QString GetCusCode(const QString& value)
{
    // The extra test keeps an empty value from matching, through the full-name column, customers
    // whose full name is blank.
    return text(QStringLiteral("SELECT cCusCode FROM Customer WHERE (cCusName = ? AND cCusName <> '') "
                               "OR cCusAbbName = ? LIMIT 1"),
                {value, value}, QStringLiteral("cCusCode"));
}

QString GetVenName(const QString& value)
{
    // Works for vendors as GetCusName does for customers: code or abbreviated name in, full name
    // out.
    return text(QStringLiteral("SELECT cVenName FROM Vendor WHERE cVenCode = ? OR cVenAbbName = ? LIMIT 1"),
                {value, value}, QStringLiteral("cVenName"));
}

QString GetVenCode(const QString& value)
{
    // The blank-name test serves the same purpose as in GetCusCode.
    return text(QStringLiteral("SELECT cVenCode FROM Vendor WHERE (cVenName = ? AND cVenName <> '') "
                               "OR cVenAbbName = ? LIMIT 1"),
                {value, value}, QStringLiteral("cVenCode"));
}

QString GetCustomerClassCode(const QString& code)
{
    return text(QStringLiteral("SELECT cCCCode FROM Customer WHERE cCusCode = ? LIMIT 1"), {code},
                QStringLiteral("cCCCode"));
}

QString GetVendorClassCode(const QString& code)
{
    return text(QStringLiteral("SELECT cVCCode FROM Vendor WHERE cVenCode = ? LIMIT 1"), {code},
                QStringLiteral("cVCCode"));
}

QString GetCusDistrict(const QString& code)
{
    return text(QStringLiteral("SELECT cDCCode FROM Customer WHERE cCusCode = ? LIMIT 1"), {code},
                QStringLiteral("cDCCode"));
}

QString GetVenDistrict(const QString& code)
{
    return text(QStringLiteral("SELECT cDCCode FROM Vendor WHERE cVenCode = ? LIMIT 1"), {code},
                QStringLiteral("cDCCode"));
}

bool GetDwDeptPerson(const QString& code, QString& department, QString& person)
{
    // The second argument is true on the payables side. Both outputs are written even when no
    // partner is found, so nothing from an earlier call stays in them.
    const auto partner = readPartner(OpenDb(), CurrentSession().side == Side::AP, code);
    department = partner ? partner->department : QString();
    person = partner ? partner->person : QString();
    return partner.has_value();
}

QString GetBankName(const QString& code)
{
    return text(QStringLiteral("SELECT cBName FROM Bank WHERE cBCode = ? LIMIT 1"), {code}, QStringLiteral("cBName"));
}

QString GetBankCode(const QString& name)
{
    return text(QStringLiteral("SELECT cBCode FROM Bank WHERE cBName = ? LIMIT 1"), {name}, QStringLiteral("cBCode"));
}

QString GetPayName(const QString& code) { return archiveName(OpenDb(), Archive::PayCondition, code.trimmed()); }

QString GetPayCode(const QString& name)
{
    return text(QStringLiteral("SELECT cPayCode FROM PayCondition WHERE cPayName = ? LIMIT 1"), {name.trimmed()},
                QStringLiteral("cPayCode"));
}

int GetPayCreditDays(const QString& code)
{
    const auto f = first(QStringLiteral("SELECT iPayCreDays FROM PayCondition WHERE cPayCode = ? LIMIT 1"),
                         {code.trimmed()}, QStringLiteral("iPayCreDays"));
    // Zero stands for an unknown condition, a Null and a condition of no days alike.
    return f ? f->toInt() : 0;
}

int GetCusCreditDays(const QString& code)
{
    // A customer without a payment condition has the condition "0".
    const auto f = first(QStringLiteral("SELECT p.iPayCreDays FROM Customer c JOIN PayCondition p "
                                        "ON p.cPayCode = COALESCE(c.cCusPayCond, '0') WHERE c.cCusCode = ? LIMIT 1"),
                         {code}, QStringLiteral("iPayCreDays"));
    return f ? f->toInt() : 0;
}

int GetVenCreditDays(const QString& code)
{
    // Unlike the customer query there is no default condition: a vendor with a Null condition
    // joins no row and gets 0 days, even if condition "0" carries some.
    const auto f = first(QStringLiteral("SELECT p.iPayCreDays FROM Vendor v JOIN PayCondition p "
                                        "ON p.cPayCode = v.cVenPayCond WHERE v.cVenCode = ? LIMIT 1"),
                         {code}, QStringLiteral("iPayCreDays"));
    return f ? f->toInt() : 0;
}

// An unknown customer has 0 credit days, so the date comes back unchanged.
QDate AddCusCreditDays(const QString& code, const QDate& date) { return date.addDays(GetCusCreditDays(code)); }

QDate AddVenCreditDays(const QString& code, const QDate& date) { return date.addDays(GetVenCreditDays(code)); }

QDate GetDueDate(const QDate& date, const QString& payCode)
{
    const auto f = first(QStringLiteral("SELECT iPayCreDays FROM PayCondition WHERE cPayCode = ? LIMIT 1"), {payCode},
                         QStringLiteral("iPayCreDays"));
    // Days are calendar days: 31 January plus 30 in a common year is 2 March. An unknown condition
    // leaves the date as it is. The code is compared untrimmed here, unlike in GetPayCreditDays.
    return f ? date.addDays(f->toInt()) : date;
}

double GetAgioRate(QString& payCode, int days)
{
    // The parameter is a reference, so the caller's own variable is trimmed too.
    payCode = payCode.trimmed();
    return GetAgioRate(CurrentSession(), payCode, days);
}

QString GetAccountName(const QString& code) { return archiveName(OpenDb(), Archive::Account, code); }

QString GetDigest(const QString& value)
{
    const auto f = first(QStringLiteral("SELECT ctext FROM GL_bDigest WHERE cid = ? OR ctext = ? LIMIT 1"),
                         {value, value}, QStringLiteral("ctext"));
    // Text that is no stored digest is handed back unchanged, so free wording passes through. A
    // digest id gives its text.
    return f ? f->toString() : value;
}

std::optional<QString> GetUserDefName(const QString& cls, const QString& item)
{
    const QString name = text(QStringLiteral("SELECT CitemName FROM userdef WHERE cClass = ? AND cItem = ? LIMIT 1"),
                              {cls, item}, QStringLiteral("CitemName"));
    // A row with an empty name is treated like no row, so a result that is present is never empty.
    if (name.isEmpty()) return std::nullopt;
    return name;
}

QString GetVouchTypeName(const QString& codeOrName, int codeFlag, const QString& sideLetter)
{
    const QString value = codeOrName.trimmed();
    QString letter = sideLetter.isEmpty() ? SideLetter() : sideLetter;
    // This overrides the letter the caller passed and must come before the checks below, which
    // then accept it.
    if (value == QLatin1String("9E")) letter = QStringLiteral("R");  // endorsement is a receivables processing
    letter = letter.toUpper();
    // Anything other than R or P falls back to the session's side. A passed "r" has become "R" by
    // now and is kept; "X" is replaced.
    if (!isSideLetter(letter)) letter = SideLetter();
    // The letter is looked for anywhere in cFlag, so a type flagged for both sides is found from
    // either: "%R%" matches "R" as well as "RP".
    const RecordSet rs = OpenRs(QStringLiteral("SELECT cTypeName, cTypeCode FROM Ap_VouchType "
                                               "WHERE (cTypeCode = ? OR cTypeName = ?) AND cFlag LIKE ? LIMIT 1"),
                                {value, value, u'%' + letter + u'%'});
    if (rs.eof()) return QString();
    return rs[codeFlag == 0 ? QStringLiteral("cTypeName") : QStringLiteral("cTypeCode")].toString();
}

QString GetVouchTypeClass(const QString& codeOrName)
{
    // Takes the value untrimmed and uses the session's side for every type, without the exception
    // GetVouchTypeName makes for "9E".
    return text(QStringLiteral("SELECT cTypeClass FROM Ap_VouchType WHERE (cTypeCode = ? OR cTypeName = ?) "
                               "AND cFlag LIKE ? LIMIT 1"),
                {codeOrName, codeOrName, u'%' + SideLetter() + u'%'}, QStringLiteral("cTypeClass"));
}

bool IsEndCode(const QString& code, int kind)
{
    // Inside this function the struct hides the Archive enumeration used by the name lookups
    // above.
    struct Archive { int kind; const char* table; const char* codeColumn; const char* flagColumn; };
    static const Archive archives[] = {
        {1, "Department", "cDepCode", "bDepEnd"},       {3, "code", "ccode", "bend"},
        {23, "SettleStyle", "cSSCode", "bSSEnd"},       {26, "CustomerClass", "cCCCode", "bCCEnd"},
        {27, "VendorClass", "cVCCode", "bVCEnd"},       {28, "DistrictClass", "cDCCode", "bDCEnd"},
        {29, "InventoryClass", "cInvCCode", "bInvCEnd"},
    };
    for (const Archive& a : archives) {
        if (a.kind != kind) continue;
        const QString flag = QLatin1String(a.flagColumn);
        // Kind 3, for instance, becomes "SELECT bend FROM code WHERE ccode = ? LIMIT 1". The names
        // come from the table above and only the code is bound.
        const auto f = first(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                                 .arg(flag, QLatin1String(a.table), QLatin1String(a.codeColumn)),
                             {code}, flag);
        // An unknown code or a Null flag answers false, the same as a code that has lower levels.
        return f && f->toBool();
    }
    // A kind outside the table is a programming error and raises one; returning false would look
    // like a real answer about the code.
    throw Error(50200, QStringLiteral("IsEndCode"), QStringLiteral("不能判断末级的档案类别 %1").arg(kind));
}

QString GetAuthName(const QString& authId)
{
    const std::shared_ptr<Login> login = CurrentSession().login;
    // The names of functions are read from the system database, not from the account's, so a login
    // with that connection is required.
    if (!login || !login->systemDb())
        throw Error(50201, QStringLiteral("GetAuthName"), QStringLiteral("尚未登录"));
    const QString name = login->systemDb()
                             ->scalar(QStringLiteral("SELECT cAuth_Name FROM UA_Auth WHERE cAuth_ID = ?"), {authId})
                             .toString();
    // Without a stored name a general wording is returned, so a message built with it still reads
    // well.
    return name.isEmpty() ? QStringLiteral("此项功能") : name;
}

QString GetCoVouchType(const QString& vouchType, const QString& number)
{
    // Only types of the OtherDocument family are looked up in Ap_Vouch; the rest give an empty
    // string without a query.
    if (!isOwnDocumentType(vouchType)) return QString();
    return text(QStringLiteral("SELECT cCoVouchType FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ? LIMIT 1"),
                {vouchType, number}, QStringLiteral("cCoVouchType"));
}

bool VouchExists(const QString& number, const QString& vouchType)
{
    QString sql;
    // The order is binding: each statement below has the number as its first placeholder and the
    // type as its second. The side, where it is used, is appended as the third.
    SqlParams params{number, vouchType};
    // Outsourcing invoices are not looked up here.
    const DocKind* kind = docKind(vouchType);
    if (kind && kind->head && kind->family != DocFamily::OutsourcingInvoice) {
        // Names from the table of kinds only.
        sql = QStringLiteral("SELECT 1 AS x FROM %1 WHERE %2 = ? AND %3 = ?")
                  .arg(kind->headTableName(), kind->numberColumn, kind->typeColumn);
        // A kind of both sides is looked up on this side's rows.
        if (kind->sides == KindSides::Both && !kind->sideColumn.isEmpty()) {
            // Text and parameter have to be added together, or the count of placeholders no longer
            // fits. Without this condition a document of the other side with the same number and
            // type would count as existing.
            sql += QStringLiteral(" AND %1 = ?").arg(kind->sideColumn);
            params.push_back(SideId());
        }
    } else if (vouchType == QLatin1String("50") || vouchType == QLatin1String("51")) {
        // Reached by types 50 and 51 when the table of kinds gave them no usable head. Notes of
        // both sides share one table, hence the test on cFlag.
        sql = QStringLiteral("SELECT 1 AS x FROM Ap_Note WHERE cVouchID = ? AND cVouchType = ? AND cFlag = ?");
        params.push_back(SideId());
    } else if (vouchType == QLatin1String("80")) {
        sql = QStringLiteral("SELECT 1 AS x FROM Ap_Detail WHERE cVouchID = ? AND cVouchType = ? AND cFlag = ?");
        params.push_back(SideId());
    } else {
        // An unknown type answers false without touching the database.
        return false;
    }
    // One row is enough to prove existence, so the limit is added here once for all three
    // statements.
    return !OpenRs(sql + QStringLiteral(" LIMIT 1"), params).eof();
}

bool IsVouchAudited(const QString& vouchType, const QString& number)
{
    const DocKind* kind = docKind(vouchType);
    // Receipts, payments and outsourcing invoices answer false here.
    if (!kind || !kind->head || kind->family == DocFamily::ReceiptPayment
        || kind->family == DocFamily::OutsourcingInvoice)
        return false;
    // Audited means that the checker column holds something other than blanks. The placeholders
    // run type, then number, the reverse of VouchExists, and the parameters follow that order.
    return isSet(first(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? LIMIT 1")
                           .arg(kind->checkerColumn, kind->headTableName(), kind->typeColumn, kind->numberColumn),
                       {vouchType, number}, kind->checkerColumn));
}

bool IsCloseBillVerified(qint64 id)
{
    // Verified means cCancelMan is filled; an unknown id answers false.
    return isSet(first(QStringLiteral("SELECT cCancelMan FROM Ap_CloseBill WHERE Auto_ID = ? LIMIT 1"), {id},
                       QStringLiteral("cCancelMan")));
}

QString GetCloseLineAccount(qint64 lineId)
{
    return text(QStringLiteral("SELECT cKm FROM Ap_CloseBills WHERE ID = ? LIMIT 1"), {lineId}, QStringLiteral("cKm"));
}

QStringList ExchComboEntries(bool withAll)
{
    QStringList entries;
    if (withAll) entries << QStringLiteral("所有币种");
    // The local currency stands at index 0, or at index 1 behind the entry for all currencies when
    // withAll is set.
    entries << LocalCurrencyName();
    // COALESCE lets currencies with a Null iotherused into the list; a bare comparison with Null
    // would drop them.
    const RecordSet rs = OpenRs(QStringLiteral("SELECT cExch_Name FROM foreigncurrency "
                                               "WHERE COALESCE(iotherused, 0) <> -1 ORDER BY cExch_Name"));
    for (int r = 0; r < rs.recordCount(); ++r) entries << rs.at(r, QStringLiteral("cExch_Name")).toString();
    return entries;
}

QStringList ItemClassComboEntries(const QString& itemClass, bool withBlank)
{
    QStringList entries;
    // The blank entry comes first, so that choosing no item class is possible.
    if (withBlank) entries << QString();
    const RecordSet rs =
        itemClass.isEmpty()
            ? OpenRs(QStringLiteral("SELECT cItem_Class, cItem_Name FROM fitem ORDER BY cItem_Class"))
            : OpenRs(QStringLiteral("SELECT cItem_Class, cItem_Name FROM fitem WHERE cItem_Class = ?"), {itemClass});
    for (int r = 0; r < rs.recordCount(); ++r)
        entries << rs.at(r, QStringLiteral("cItem_Class")).toString() + kEntrySeparator
                       + rs.at(r, QStringLiteral("cItem_Name")).toString();
    return entries;
}

QStringList VouchTypeComboEntries(const QString& listKind)
{
    static const QList<std::pair<QString, QString>> prefixes = {
        {QStringLiteral("CGFP"), QStringLiteral("0")}, {QStringLiteral("XSFP"), QStringLiteral("2")},
        {QStringLiteral("YSD"), QStringLiteral("R")},  {QStringLiteral("YFD"), QStringLiteral("P")},
        {QStringLiteral("JSD"), QStringLiteral("4")},
    };
    // A list kind not in the table leaves the prefix empty, and the pattern "%" then lists the
    // types of all prefixes. "XSFP" gives "2%", which keeps to codes that begin with 2.
    QString prefix;
    for (const auto& [kind, p] : prefixes)
        if (kind == listKind) prefix = p;
    // This entry is there even when the query finds no types, so the list is never empty.
    QStringList entries{QStringLiteral("00") + kEntrySeparator + QStringLiteral("所有类型")};
    const RecordSet rs = OpenRs(QStringLiteral("SELECT cTypeCode, cTypeName FROM Ap_VouchType "
                                               "WHERE cTypeCode LIKE ? AND cTypeCode <> 'ZZ' ORDER BY cTypeCode"),
                                {prefix + u'%'});
    for (int r = 0; r < rs.recordCount(); ++r)
        entries << rs.at(r, QStringLiteral("cTypeCode")).toString() + kEntrySeparator
                       + rs.at(r, QStringLiteral("cTypeName")).toString();
    return entries;
}

QStringList SSNameComboEntries()
{
    QStringList entries;
    // Sorted by code although only names are shown; GetSSCode leads from a chosen name back to its
    // code.
    const RecordSet rs = OpenRs(QStringLiteral("SELECT cSSName FROM SettleStyle ORDER BY cSSCode"));
    for (int r = 0; r < rs.recordCount(); ++r) entries << rs.at(r, QStringLiteral("cSSName")).toString();
    return entries;
}

QStringList ArApAccountComboEntries()
{
    QStringList entries;
    // Accounts qualify when cother equals the session's side id and they are end accounts, so a
    // heading account cannot be picked.
    const RecordSet rs = OpenRs(QStringLiteral("SELECT ccode, ccode_name FROM code WHERE cother = ? AND bend <> 0 "
                                               "ORDER BY ccode"),
                                {SideId()});
    for (int r = 0; r < rs.recordCount(); ++r)
        entries << rs.at(r, QStringLiteral("ccode")).toString() + kEntrySeparator
                       + rs.at(r, QStringLiteral("ccode_name")).toString();
    return entries;
}

QStringList AccInfoListEntries()
{
    const std::shared_ptr<Login> login = CurrentSession().login;
    QVariant info;
    // Without a login, or when the query for accounts fails, the list is simply empty; no error is
    // raised.
    if (!login || !login->GetAccInfo(120, info)) return {};
    // A count, then the rows: number, name, year, company.
    const QVariantList parts = info.toList();
    QStringList entries;
    if (parts.size() < 2) return entries;
    for (const QVariant& row : parts.at(1).toList()) {
        const QStringList columns = row.toStringList();
        // Column 1 is the account's name. A row with fewer than two columns is passed over, since
        // at(1) requires that column to exist.
        if (columns.size() > 1) entries << columns.at(1);
    }
    return entries;
}

void GetProductInfo(ProductInfo& info)
{
    // The values are constants and do not follow the session's side.
    info.cSysID = QStringLiteral("AR");
    info.cVersion = QStringLiteral("8.0");
    info.cLangID = QStringLiteral("CN");
}

QString GetLangId() { return QStringLiteral("CN"); }

}  // namespace arap
