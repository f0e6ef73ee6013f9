#pragma once
// What the transfer windows share beyond the engine's helpers: the lock of
// the partner a list is filled for, the checks of the typed total, the
// lookups of typed archive texts and the date field.
#include "platform/suite/PubSvc.h"

#include <QDate>
#include <QString>
#include <optional>

class QLineEdit;

namespace arap {

class PartnerLock;

// Locks the partner a list is about to be filled for: a text other than the
// one locked last (or none locked) takes the lock of its code. Refused
// (another user holds it): "<text>被其他用户锁定" with the flags, the field
// shows the last locked text again, false. Granted: lockedText takes the
// text.
bool LockListedPartner(PartnerLock& lock, QString& lockedText, QLineEdit* box, const QString& code,
                       const QString& title, int flags);

// The typed total: a text that is no amount gives "转账总金额超出范围" (0)
// and is emptied.
void CheckTypedTotal(QLineEdit* total);
// The total left: below 0 "转账总金额不能小于0" (0), no amount
// "转账总金额超出范围" (0), both emptied; an amount shown as "##,##0.00".
void CheckLeftTotal(QLineEdit* total);
// The total as an amount (0 when empty or none).
Money TypedTotal(const QLineEdit* total);

// The code of a typed archive text (empty when blank or unknown).
QString ArchiveCodeOf(PubSvc::Archive archive, const QString& text);

// The date of the field as CheckDateText reads it; none when it is none.
std::optional<QDate> DateOfBox(const QLineEdit* box);

}  // namespace arap
