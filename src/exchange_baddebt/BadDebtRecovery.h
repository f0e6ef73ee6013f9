#pragma once
// A bad-debt recovery of the receivables side: money collected again on a
// debt written off, entered first as an unaudited receipt ("48") of the
// customer. The recovery picks that receipt (its number, balance, rate and
// row version), checks it, and books it: the recovery posting audits the
// receipt under the version read and writes its "9H" rows, and the
// bad-debt reserve rises by the local amount in the same transaction, so a
// failure of either leaves both as they were.
#include "platform/db/Money.h"
#include "platform/ledger/PostingRecords.h"

#include <QDate>
#include <QString>
#include <vector>

namespace arap {

struct Session;

// One receipt the pick list offers: its number and the open amount, in
// its currency, of its receivable lines (kind 0) that no processing holds.
struct RecoveryReceipt {
    QString number;
    Money balance;
};

// The customer's unaudited receipts in the currency (blank: the local one)
// with such lines, under the operator's department rights, by number.
std::vector<RecoveryReceipt> RecoveryReceipts(const Session& s, const QString& customer, const QString& currency);

// What a pick reads of the receipt: its rate and row version as text.
struct RecoveryPick {
    bool found = false;
    double rate = 0;
    QString version;
};
RecoveryPick PickedReceipt(const Session& s, const QString& number);

inline const QString kRecoveryNoReceipts = QStringLiteral("没有合适的收款单!");

// Why the receipt typed cannot be booked in the currency (blank: the local
// one): "结算单" + number + "不存在" / "已被审核", "结算单币种与选择的不同";
// "" when it can.
QString RecoveryReceiptRefusal(const Session& s, const QString& number, const QString& currency);

// The recovery as the dialog holds it, codes looked up.
struct RecoveryHead {
    QString customer;
    QString department;
    QString person;
    QString currency;  // blank: the local one
    double rate = 0;   // the rate field; the local currency books at 1
    QDate date;
    Money amount;      // in the currency
    QString receipt;
    QString version;   // the picked receipt's row version; "" when typed
};

// The request: the receipt, its version, the head, the rate 1 in the local
// currency, and the local amount (CalcNatMoney at the rate in a foreign
// currency).
clsHzsh RecoveryRequest(const Session& s, const RecoveryHead& head);

struct RecoveryBooking {
    QString number;
    QString error;
    bool reserveRaised = false;
};

// Posts the recovery and, unless the method is direct write-off or there
// is no parameter row, raises the reserve by the request's local amount,
// in the posting's transaction.
RecoveryBooking BookRecovery(const Session& s, clsHzsh& request);

}  // namespace arap
