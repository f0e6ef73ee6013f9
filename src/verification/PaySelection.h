#pragma once
// Payment selection on the payables side: the condition the operator
// chooses (vendors, payment date, currency and rate, department, person,
// digest), the open payable documents of those vendors with the cash
// discount their terms grant at the payment date, and the payments made
// for what the operator chose: per vendor one payment, audited and written
// off against exactly the chosen documents, all in one transaction.
#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace arap {

struct Session;

// Number of the errors the selection raises.
inline constexpr int kPaySelectError = 50600;

inline const QString kPaySelectClaim = QStringLiteral("AP0503");
inline const QString kVendorLockType = QStringLiteral("91");
inline const QString kSettleLockOperation = QStringLiteral("结算");
inline const QString kPaymentsTooLarge = QStringLiteral("对同一供应商的付款金额太大，试着分多次付款！");
inline const QString kPaymentsFailed = QStringLiteral("付款单生成失败。");

// The largest amount the document services take.
inline const Money kLargestPayment = Money::fromCents(99999999999999);

class clsSelectPay {
public:
    clsSelectPay() = default;
    // The defaults of a new selection: the login date, the local currency.
    explicit clsSelectPay(const Session& s);

    QDate dPayDate;
    QDate dVouchDate;    // kept, narrows nothing
    QString cArriveDate;  // "YYYY/MM/DD" or empty: documents due after it are left out
    bool bDisCount = false;
    QString cExchName;
    double iExchRate = 1;
    QString cDeptCode;  // a prefix; empty: all
    QString cPerson;
    QString cDigest;

    // The code under itself; a code chosen twice raises.
    QString AddVendor(const QString& code);
    // By position (from 1) or by code; absent ones are ignored.
    void Remove(long index);
    void Remove(const QString& code);
    // "" when there is none.
    QString Vendors(long index) const;
    QString Vendors(const QString& code) const;
    long VendorCount() const { return long(m_vends.size()); }
    const QStringList& Vends() const { return m_vends; }
    void setVends(const QStringList& codes);

private:
    QStringList m_vends;
};

// One open document (or document line) of the list.
struct PayListRow {
    QString cDwCode, cDwName;
    QString cVouchType, cTypeName, cVouchID;
    QString cInvCode, cInvName;  // by line only
    qint64 iBVid = 0;            // by line: the invoice line
    QString balancesGuid;        // by line: the contract row of a "60"
    QDate dVouchDate;
    QDate cAccountPDate;
    QString cDeptCode, cDepName, cPerson, cPersonName, cDigest;
    QString cExchName;
    QString cPayCode;
    Money iAmount_f;
    Money iRAmount_f;
    double agioRate = 0;  // per cent, 0: none (also for a negative balance)
    Money available;      // the discount the terms grant; 0: none

    // By line: the line's key (the contract row for "60", else the line).
    QString lineKey() const;
};

// The open documents of the chosen vendors in the selection's currency,
// one per document or per line as ApHXStyle says, in vendor, type, number
// and line order: blue rows of iFlag below 3, receipts and payments left
// out, balance not 0, narrowed by department prefix, person and the
// operator's department rights; then those due after the due-date limit
// (documents without a due date stay) and, when asked, those without
// discount left out.
std::vector<PayListRow> SelectPayRows(const Session& s, const clsSelectPay& cond);
bool PaysByLine(const Session& s);

// The vendors the condition dialog offers, "code  abbreviation" in code
// order: with vendor rights on, those the operator may write.
QStringList PayVendorTexts(const Session& s, bool rightsOn);
// The leaf settlement styles, "code  name" in code order.
QStringList PaySettleStyles(const Session& s);

// What the operator chose to pay of one list row.
struct PayItem {
    PayListRow row;
    Money discount;  // foreign, 0: none
    Money pay;       // foreign; a negative line carries its negative share
};

// Nets the negative lines of the document of row `at` against what its
// positive rows pay: each negative row takes its balance while the total
// lasts, never more than what is left, else nothing.
void NetDocument(std::vector<PayItem>& items, size_t at);

// One payment to make.
struct PayBillRow {
    QString cDwCode;
    QString cDwName;
    Money total;      // foreign, the sum of the vendor's amounts to pay
    QString cSSCode;  // settlement style
    QString cNoteNo;
    QString cCode;  // account; empty: none
};

// The vendors' payments in order of their first row, those whose total is
// 0 left out. A total beyond kLargestPayment stops the listing there: that
// vendor and the later ones get no row and `message` says why.
std::vector<PayBillRow> PayBillRows(const std::vector<PayItem>& items, QString& message);

// The rate the payments carry: the condition's rounded to the currency's
// rate decimals; 1 for the local currency.
double PaymentRate(const Session& s, const clsSelectPay& cond);

// Makes the payments in one transaction: per row a payment "49" through
// the document service; with an approval flow for payments it is only
// saved (bEAFControl); otherwise it is audited and written off against the
// vendor's chosen items with their discounts. An account that is not a
// leaf of the chart open to the side is refused before anything is saved.
// Any failure rolls every
// payment back and answers false with the reason. `made` counts the
// payments.
// What one payment of a run is: its vendor, number and total, and the
// write-off it was posted under (empty under the approval flow).
struct MadePayment {
    QString cDwCode;
    QString cVouchID;
    Money total;
    QString cCancelNo;
};

bool GeneratePayments(const Session& s, const clsSelectPay& cond, const std::vector<PayBillRow>& bills,
                      const std::vector<PayItem>& items, int& made, bool& approval, QString& errText,
                      std::vector<MadePayment>* payments = nullptr);

}  // namespace arap
