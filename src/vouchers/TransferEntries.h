#pragma once
// Entries of a transfer ("9I" - "9L"): one entry per ledger row of the
// processing on both ledgers, but the offset rows (iFlag 6) of a document
// the transfer created. Each entry goes to the account its counter document
// was booked with, on the row's side, bound with its amount locked to the
// controlled accounts of the ledger that document belongs to.
//
// The builder reads its rows first and makes its entries from the rows
// handed in.
#include "platform/db/RecordSet.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

namespace arap {

// The processing's rows of both ledgers in Auto_ID order.
RecordSet ReadTransferRows(EntryLookups& k, const clsZD& request);
void MakeTransferEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries);
void BuildTransferFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

}  // namespace arap
