#pragma once
// The message at the end of a posting, the bad-debt accrual mark, the
// checker of a document and the voucher link of a purchase invoice's own
// posting. They run on the session's connection in the caller's
// transaction and pass database errors up.
#include "platform/db/Money.h"
#include "posting/OpenAmounts.h"

#include <QString>

namespace arap {

struct Session;
struct clsDJ;

inline const QString kPostDone = QStringLiteral("记账完毕！");
inline const QString kPostFailed = QStringLiteral("记账失败！");
inline const QString kAccrualNotRun = QStringLiteral("坏账计提未执行！");

// "记账完毕！" as information, or "记账失败！" as an error.
void ShowPostResult(const Session& s, bool ok);

// Records an accrual on the provision row: the login date, the amount and
// "9F". Without a row nothing is written and the answer is refused with
// "坏账计提未执行！".
DocAnswer recordAccrual(const Session& s, Money amount);
// The same as "1" when recorded, else "" with the refusal in message;
// show says it ("记账完毕！" or the refusal) in a message box.
QString JZ_JT(const Session& s, Money amount, bool show, QString& message);
inline QString JZ_JT(const Session& s, Money amount, bool show = true)
{
    QString message;
    return JZ_JT(s, amount, show, message);
}

// The payment terms of an invoice or other document (see GetPayCond).
inline QString GetPayCode(const Session& s, const QString& type, const QString& number)
{
    return GetPayCond(s, type, number);
}

// Sets the operator as the document's checker (set) or clears it, raising
// the document's Zorvts. Kinds without a checker column change nothing.
// Always true.
bool SetDocChecker(const Session& s, const clsDJ& doc, bool set);

// Copies a purchase invoice's voucher link into the rows of its own
// posting (or its cash settlement) on this side, and the voucher line's
// account, period and item onto the ordinary rows. " " when the invoice
// carries a link, "" when it carries none.
QString LinkPurInvoiceVoucher(const Session& s, const QString& type, const QString& number);

}  // namespace arap
