#pragma once
// Entries of a write-off ("9P"): one entry per ledger row of the processing
// on the session's side, cash-discount rows first, then the currency
// difference, then the rows in the order they were written. Discount and
// difference entries go to the basic accounts and stay free; every other
// entry goes to the account its counter document was booked with, bound
// to the accounts this side controls, with the amounts of its row on both
// sides as the row holds them.
//
// The builder reads its rows first and makes its entries from the rows
// handed in.
#include "platform/db/RecordSet.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

namespace arap {

// The processing's rows of the session's side, by iFlag descending, then
// Auto_ID.
RecordSet ReadWriteOffRows(EntryLookups& k, const clsZD& request);
void MakeWriteOffEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries);
void BuildWriteOffFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

}  // namespace arap
