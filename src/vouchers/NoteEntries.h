#pragma once
// Entries of commercial notes. An operation ("9A" settlement, "9B"
// interest, "9C" transfer out, "9D" discount, "9E" endorsement) gives up to
// four entries: the operation's counter account, the note account, the
// interest account and the charges account, each on the side its code and
// the module's side give it. An endorsement without counter account stands
// on the payables it offset, one entry per ledger row, instead. A returned
// note ("TP") gives the payable it restores and the note coming back.
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

namespace arap {

void BuildNoteFL(EntryLookups& k, const clsZD& request, clsFLList& entries);
void BuildNoteReturnFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

}  // namespace arap
