#pragma once
// The undo of one processing without voucher: its checks, then in one
// transaction on the session's connection the rows deleted, the open
// amounts given back (through UpdateBillHx and so the open-items writer,
// each code by its own sign rules), the documents it created deleted, the
// note register and the bad-debt reserve put back and its contract
// movements removed. A document's own posting is undone by its family's
// cancel audit. Nothing is shown: the answer carries the text and flags.
#include "posting/UndoChecks.h"

#include <QString>

namespace arap {

struct Session;

inline constexpr int kUndoError = 50430;
// A refusal of the contract-balance service.
inline constexpr int kContractUndoError = 50004;
inline const QString kContractUndoSource = QStringLiteral("APUnJZ_Cancel");

// Checks and undoes the processing. Done when committed; refused with the
// checks' answer (nothing started), silently when a branch finds nothing
// to undo, or with an error's description (48) after the roll-back.
UndoAnswer CancelProc(const Session& s, const QString& procStyle, const QString& cancelNo);

// Deletes the processing's ledger rows: both sides for "9I", "9J" and
// "9E", the payables for "TP", this side for every other code.
bool DeleteProcRows(const Session& s, const QString& procStyle, const QString& cancelNo);

// Undoes a ledger processing in the caller's transaction: merges lose
// their rows only; a recovery reopens its receipt and unaudits it; a
// write-off restores its counter documents; the rest restore their own
// documents, delete what they created and raise the reserve for an
// occurrence. Failures raise Error.
bool UndoProc(const Session& s, const QString& procStyle, const QString& cancelNo);

// Undoes a note processing in the caller's transaction: the note's open
// amount, its history row and, for a transfer out or a returned note, the
// document made; an endorsement undoes its ledger rows too. False when the
// processing has no history row on this side (undone meanwhile); failures
// raise Error.
bool UndoNoteProc(const Session& s, const QString& procStyle, const QString& cancelNo);

// Takes back the provision booking of the bad-debt parameters in a
// transaction of its own: refused without a booking (silently), with a
// voucher ("已转账,不能恢复") or in a closed month.
UndoAnswer UndoAccrual(const Session& s);

}  // namespace arap
