#pragma once
// Merges ("BZ"): open balances of documents of one partner move to another
// partner of the same side. Per merge row the ledger rows that make the
// line's balance are read in balance groups (by line when the option
// ApHXStyle is 3, else per document grouped and ordered by item, line,
// receipt line and contract row), and each group with a foreign balance
// gets a pair of rows: one taking the amount off the source partner, one
// putting it on the target. No document's open amount changes.
//
// The merge holds "SYSLOCK2" and runs in one transaction, so it is written
// whole or not at all. Each group takes at most its balance and the rest
// goes on to the next; a pair that would carry no amount is not written.
#include "platform/ledger/PostingRecords.h"

#include <QString>

namespace arap {

struct Session;

inline const QString kMergeShort = QStringLiteral("单据未结算金额不足，不能处理。");
inline constexpr int kMergeError = 50420;

// The processing number; "" when "SYSLOCK2" is held by another session
// (nothing drawn or written). Sets flag on entry. A merge row's iAmount and
// iAmount_f fall by what it moved and iAmount_s takes the quantity moved.
// Raises, after the rollback, when the database fails or an amount is left
// over after a row's last group (kMergeShort); a row without any ledger
// rows moves nothing. A group moved whole in foreign moves its whole local
// balance, and what the row's conversion leaves beyond it is dropped.
QString JZ_BZ(const Session& s, clsNewDJList& rows, const QString& target, bool& flag);

}  // namespace arap
