#pragma once
// Bad debts on the receivables side: the occurrence ("9G") credits the
// documents declared lost to the customer and lowers their open amounts;
// the recovery ("9H") audits a receipt entered for money collected again,
// credits each of its lines and reinstates the customer's receivable lines
// by a debit, settling them at once. Both draw a processing number of kind
// "HZ" and run in one transaction that begins before anything is read;
// neither touches the bad-debt reserve itself (the occurrence's caller
// writes it inside the transaction). Any failure rolls everything back
// (the number drawn stays used) and answers "".
#include "platform/ledger/PostingRecords.h"

#include <QString>
#include <functional>

namespace arap {

struct Session;

inline const QString kRecoveryReceiptGone = QStringLiteral("结算单不存在或已被其他人操作。");

// The occurrence under "SYSLOCK2". "" with nothing drawn or written when
// the request names no document; "" with the reason in errText when a
// document cannot be loaded or lowered, the lock is refused or the
// contract-balance service refuses. The direction flag is not used.
QString JZ_HZFS(const Session& s, clsHzfs& request, bool direction, QString& errText);
inline QString JZ_HZFS(const Session& s, clsHzfs& request, QString& errText)
{
    return JZ_HZFS(s, request, false, errText);
}
// The same, with a write of the caller's (the bad-debt reserve) made in
// the posting's transaction just before it commits, given the number: a
// throw there rolls the posting back like any other failure.
QString JZ_HZFS(const Session& s, clsHzfs& request, QString& errText,
                const std::function<void(const QString& number)>& alsoWrite);

// The recovery, guarded by the receipt's version (request.Zorvts) rather
// than by the system lock: a receipt gone, audited or changed since it was
// read answers "" with kRecoveryReceiptGone. The amount booked
// (request.iAmount, iAmount_f) is recorded under the number in
// Ar_BadRecovery, which the undo reads to give the reserve back.
QString JZ_HZSH(const Session& s, clsHzsh& request, QString& errText);
// The same, with the caller's write (the reserve) made in the posting's
// transaction before it commits; a throw there rolls the posting back.
QString JZ_HZSH(const Session& s, clsHzsh& request, QString& errText,
                const std::function<void(const QString& number)>& alsoWrite);

}  // namespace arap
