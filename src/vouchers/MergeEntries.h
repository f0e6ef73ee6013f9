#pragma once
// Entries of merges ("BZ") and red-letter offsets ("9N"): one entry per
// ledger row of the processing, on the row's side and amount, on the
// account of the document the row concerns, bound to the accounts this side
// controls. No counter entry: the rows of one processing balance each
// other (the merge per processing, the offset per partner).
#include "platform/db/RecordSet.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

namespace arap {

// A merge: this side's rows without a voucher, in ledger order; the
// account is the row's own, else the partner's advance account (receipts
// and payments) or receivable (payable) account, kept only when this side
// controls it; the rate follows from the amounts when none is stored.
// Its rows are ReadUnvoucheredRows'.
void MakeMergeEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries);
void BuildMergeFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

// An offset: this side's rows, with a voucher or not, in ledger order; the
// account is the one recorded on the document (invoice line, other
// document, receipt line, contract line), else the partner's.
RecordSet ReadOffsetRows(EntryLookups& k, const clsZD& request);
void MakeOffsetEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries);
void BuildOffsetFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

}  // namespace arap
