#pragma once
// Entries of bad debts (receivables): the provision from the bad-debt
// parameters, an occurrence's credits on the documents written off with
// one debit on the provision account, and a recovery's receipt with its
// lines and the reinstated receivables credited back to the provision.
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

namespace arap {

// The text a recovery ends with when its receipt's head is gone.
QString RecoveryReceiptMissing(const QString& number);

// "9F": a credit on the provision account and a debit on its contra
// account, both of the last provision's amount (negative as stored). No
// parameters: "未执行坏账计提！" through the session's messages, no entry.
void BuildBadDebtProvisionFL(EntryLookups& k, const clsZD& request, clsFLList& entries);
// "9G": per ledger row a credit on the account the document was booked
// to, then one debit of their sums on the provision account (else basic
// account "05").
void BuildBadDebtOccurrenceFL(EntryLookups& k, const clsZD& request, clsFLList& entries);
// "9H": a debit of the receipt on its account, then per ledger row from
// the receipt's own row on an entry on the line's receivable; a row that
// reinstates a receivable is followed by its credit on the provision
// account. A receipt head not found ends the building with an error.
void BuildBadDebtRecoveryFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

}  // namespace arap
