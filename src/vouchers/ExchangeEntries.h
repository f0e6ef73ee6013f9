#pragma once
// Entries of exchange differences ("9M"). The revaluation leaves, per
// document, ledger rows with the local difference on the document's side;
// each row of this side still without a voucher gives one entry on the
// document's account, bound to the accounts this side controls, and the
// exchange gain/loss account (basic row "02") takes the counter side: a
// credit for the debited differences and a debit for the credited ones.
//
// Also what the merge and red-letter offset entries share with them: the
// account and item recorded on a document line, and the fields of an entry
// that stands for one ledger row of a processing.
#include "platform/db/RecordSet.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

#include <QString>

namespace arap {

// The account recorded on a document line of a purchase invoice ("01" -
// "06", by line id), a sales invoice ("26" - "29", by line id), an other
// document ("R*", "P*": the head's, by type and number) or a receipt or
// payment ("48", "49", by line id); the line's item class and code go into
// the references. Without such a line the account is empty and the
// references keep what they held; any other type reads nothing.
QString GetLineKmItem(EntryLookups& k, const QString& type, const QString& number, QString& itemClass,
                      QString& itemCode, qint64 lineId);

// What a document line records: its account, item class and item code
// (Null as empty); found false when there is no such line.
struct RecordedLine {
    bool found = false;
    QString account;
    QString itemClass;
    QString itemCode;
};
// An invoice line of a kind (1 sales, 2 purchase, 9 outsourcing) by its id.
RecordedLine InvoiceLineAccount(EntryLookups& k, int kind, qint64 lineId);
// A contract line of the view of a side flag ("AR", "AP") by its key.
RecordedLine ContractLineAccount(EntryLookups& k, const QString& flag, const QString& guid);
// The project-item steps on an entry whose account is set: the class of
// the account (attribute 9) with the source's own class, code and
// inventory.
void SetAccountItem(EntryLookups& k, clsFL& entry, const QString& ownClass, const QString& ownCode, const QString& inventory);

// The fields every entry of a processing's ledger row takes from the row
// (the record set stands on it): idoc 0, the row's document as bill sign
// and number, its memo, its amounts on both sides as they stand, its
// department, person and partner (by the session's side), its flag as
// link flag, the link to its counter document, and its user-defined items.
clsFL ProcessingRowEntry(EntryLookups& k, const clsZD& request, const RecordSet& row);
// The link of a row's counter document (cCoVouchType): other documents by
// cLink, invoice lines, receipt and payment lines, contract lines (the
// row's side's view); none for any other type (outsourcing invoices).
void SetCounterLinks(clsFL& entry, const RecordSet& row);
// The contract lines' view of a side flag; empty for any other flag.
QString BalanceViewOf(const QString& flag);

// The rows of this side of the processing without a voucher, in ledger
// order (exchange differences and merges).
RecordSet ReadUnvoucheredRows(EntryLookups& k, const clsZD& request);
void MakeExchangeEntries(EntryLookups& k, const clsZD& request, RecordSet rows, clsFLList& entries);
void BuildExchangeFL(EntryLookups& k, const clsZD& request, clsFLList& entries);

}  // namespace arap
