#pragma once
// Entries of an invoice settled in cash when it was entered ("XJ"): one
// voucher for the whole business. Each partner-side row of the processing
// (flag 0) gives an entry on the account its invoice line was booked to,
// bound to the accounts this side controls; each money row (flag 5) an
// entry on its settlement style's account, debit on receivables and credit
// on payables; and each line of the invoice a revenue (sales return) or
// purchase entry and a tax entry, free, also when their amount is 0.
#include "platform/db/RecordSet.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

namespace arap {

// The processing's rows of this side and the settled invoice's lines.
struct CashSettleRows {
    RecordSet partner;  // flag 0, ledger order
    RecordSet money;    // flag 5, ledger order
    RecordSet lines;    // the invoice of the first money row, line order
    int invoiceKind = 0;  // GetVouchKind of the invoice's type
};
CashSettleRows ReadCashSettleRows(EntryLookups& k, const clsZD& request);
// True when the invoice's line entries were made; false when there is no
// money row, the invoice has no lines or is of no invoice kind.
bool MakeCashSettleEntries(EntryLookups& k, const clsZD& request, CashSettleRows rows, clsFLList& entries);
bool BuildCashSettleFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

}  // namespace arap
