#pragma once
// The rules every entry builder follows: the header fields of a new entry,
// sides and quantities, the currency rule, partner and project item, the
// edit switches handed to the voucher editor, the user-defined items, and
// the product and note accounts of the settings.
#include "platform/db/Money.h"
#include "platform/db/RecordSet.h"
#include "vouchers/EntryLookups.h"
#include "vouchers/VoucherRecords.h"

#include <QString>

namespace arap {

struct Session;

// The edit switches of one entry, copied into the fields of the same names.
struct EditFlags {
    bool bvouchedit = false;
    bool bvouchAddordele = false;
    bool bvouchmoneyhold = false;
    bool bvalueedit = false;
    bool bcodeedit = false;
    QString ccodecontrol;
    bool bPCSedit = false;
    bool bDeptedit = false;
    bool bItemedit = false;
    bool bCusSupInput = false;
};

// The switches of a business code's kind and a selector: an entry on the
// partner's controlled account (selector the system id, "AR" or "AP") is
// bound to the accounts this side controls with its amount locked, a free
// entry (empty selector) may take any account but the controlled ones.
// Receipts and payments are bound with "KZ" or an empty selector;
// processings are free only with "KZ". The system id is always the
// session's own, whichever side the selector names.
void GetEditFlags(const Session& s, const QString& code, const QString& selector, EditFlags& flags);
// Copies the switches into the entry; an entry free of both sides'
// controlled accounts may have its partner and person changed.
void ApplyEditFlags(clsFL& entry, const EditFlags& flags);

// cDefine1 ... cDefine16 of the entry from the columns of those names of
// the row the record set stands on (Null and absent columns: empty texts).
void CopyDefines(clsFL& entry, const RecordSet& row);

// The Ap_Detail columns the write-off and transfer builders read of a
// processing's ledger rows, as a SELECT list.
QString ProcessingLedgerColumns();

// A new entry of the request with the fields every builder sets alike:
// coutsign the request's voucher-making type, coutno_id its batch as a
// number, coutbillsign and coutid its business code and document number,
// cSign its voucher type, idoc 1, and the links cProcNo (the batch),
// cProcStyle and cCancelNo.
clsFL NewEntry(const clsZD& request);

// The amount on one side, the other side's fields 0; a quantity goes to
// the same side.
void SetDebit(clsFL& entry, Money local, Money foreign, double quantity = 0);
void SetCredit(clsFL& entry, Money local, Money foreign, double quantity = 0);

// nfrat: 0 when the row's currency is the session's local currency, else
// the row's rate (a row without currency counts as foreign).
double EntryRate(const Session& s, const QString& currency, double rate);

// The partner of a row of the side flag: a customer for "AR", else a
// supplier.
void SetPartner(clsFL& entry, const QString& flag, const QString& partner);

// The project item of an entry from its account's item class and the
// row's own item class, item code and inventory: an account kept by
// inventory ("ch") takes the inventory as item, an account without class
// keeps the row's class and item, a row item of class "97" is mapped into
// the account's class (GetInvItem).
void SetEntryItem(clsFL& entry, const QString& accountClass, const QString& rowClass, const QString& rowCode,
                  const QString& inventory);
// Maps an item of class "97" into the account's item class through the
// project-management component. There is none: class and code stay.
void GetInvItem(const QString& itemCode, QString& itemClass, QString& code, bool flag, const QString& account);

// The product accounts of an inventory by the option SaPuKMRefer: 2 the
// inventory's own row, otherwise the row of its class or, failing that,
// of each shorter prefix of the class, a shorter one filling only codes
// still empty. GetInvKmCodes then fills what is still empty from the basic
// accounts ("11", "12", "13" on receivables, "21", "22" on payables).
void GetInvKmCode(EntryLookups& k, const QString& inventory, ProductAccounts& accounts);
void GetInvKmCodes(EntryLookups& k, const QString& inventory, ProductAccounts& accounts);
// The empty product accounts from the basic accounts.
void FillBasicProductAccounts(EntryLookups& k, ProductAccounts& accounts);

// The note account of a note type: basic row "06" for "50", "07" for "51";
// empty for any other type.
QString GetInputKm(EntryLookups& k, const QString& noteType);

}  // namespace arap
