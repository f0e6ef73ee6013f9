#pragma once
// Entries of other receivable and payable documents and of receipts and
// payments. A document gives one entry for its head on the partner's
// account, bound to the accounts this side controls, then one free entry
// per line on the line's own account. A receipt or payment gives one entry
// on its settlement account (bank, cash or note), then one entry per line
// on the partner's receivable, advance or fee account.
//
// Each builder reads its rows first and makes its entries from the rows
// handed in, so the entry making is tested on rows of any shape.
#include "platform/db/RecordSet.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

namespace arap {

// The head of the document (at most one row) and its lines in line order.
struct DocumentRows {
    RecordSet head;
    RecordSet lines;
};
DocumentRows ReadDocumentRows(EntryLookups& k, const clsZD& request);
void MakeDocumentEntries(EntryLookups& k, const clsZD& request, DocumentRows rows, clsFLList& entries);
void BuildDocumentFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

// The bill's lines, each with its head's columns, of the session's side.
RecordSet ReadReceiptRows(EntryLookups& k, const clsZD& request);
void MakeReceiptEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries);
void BuildReceiptFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

}  // namespace arap
