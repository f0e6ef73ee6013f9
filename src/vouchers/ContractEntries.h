#pragma once
// Entries of a contract settlement: per balance line the contract account
// and, where the line carries tax, the tax account, on the side opposite
// to the partner; then per line the partner's account. The rows are read
// first and the entries made from the rows handed in.
#include "platform/db/RecordSet.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

namespace arap {

// The settlement's balance lines from the side's view, by their key.
RecordSet ReadContractRows(EntryLookups& k, const clsZD& request);
void MakeContractEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries);
void BuildContractFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

// The contract account: the side's basic account "51"; empty when unset.
QString GetContractKm(EntryLookups& k);

}  // namespace arap
