#pragma once
// Entries of invoices. A sales invoice credits revenue (or sales return)
// and output tax line by line and debits the customer's receivable line by
// line; a purchase or outsourcing invoice debits purchase and input tax
// line by line, then credits the vendor's payable line by line.
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

#include <QString>

namespace arap {

// The entries of the sales invoice (type and number of the request).
void BuildSaleFL(EntryLookups& k, const clsZD& request, clsFLList& entries);
// The entries of the purchase or outsourcing invoice of the request.
void BuildPurchaseFL(EntryLookups& k, const clsZD& request, clsFLList& entries);
// The inventory's specification; empty when there is no such inventory.
QString GetInvStd(EntryLookups& k, const QString& inventory);

}  // namespace arap
