#pragma once
// Audits by name and in batches. The processing list calls the audit and
// cancel audit of a document kind by name (SignEntry); the document
// filter's batch audit audits every unaudited document of a condition.
//
// A batch runs in the caller's transaction, each document through its
// family's service inside a savepoint: a document the service refuses is
// passed over, its writes undone; a fault stops the batch, and the caller
// then rolls the whole kind back. The audited documents come back as a
// rowset (one z:row each, with cTypeName, cVouchID, cDwCode, cCusName on
// the receivables side or cVenName on the payables side, cexch_name,
// iExchRate, iAmount_f, iAmount).
#include "platform/session/Session.h"

#include <QString>

namespace arap {

// Audit and cancel audit of an other document by its audit condition
// (type 0, cLink, Zorvts, cVouchType, cVouchID).
bool Sign_ApVouch(const Session& s, const QString& condition, QString& text);
bool CancelSign_ApVouch(const Session& s, const QString& condition, QString& text);

// Audit and cancel audit of a receipt or payment by its audit condition
// (type 0, iID, cVouchType, cVouchID; located by iID, else by type and
// number). A text given to the audit is the approval opinion of a payment
// under approval; the answer comes back in the text ("TRUE" when the last
// step audited it).
bool Sign_CloseBill(const Session& s, const QString& condition, QString& text);
bool CancelSign_CloseBill(const Session& s, const QString& condition, QString& text);

using SignEntry = bool (*)(const Session&, const QString&, QString&);
// The entry of that name: Sign_ApVouch, CancelSign_ApVouch, Sign_SaleBill,
// CancelSign_SaleBill, Sign_PurBill, CancelSign_PurBill, Sign_CloseBill,
// CancelSign_CloseBill, Sign_ApNote, CancelSign_ApNote; null otherwise.
// Each takes an opening document's condition too (bFirst true; notes
// carry none): its sign writes the rows of period 0, its cancel takes them
// back by type and number, also after the document row was deleted.
SignEntry FindSignEntry(const QString& name);

struct BatchAnswer {
    bool ok = false;      // false: a fault; the caller rolls back
    QString rowset;       // the audited documents
    int audited = 0;
    int passedOver = 0;   // refused by their service
    QString error;        // the fault's description
};

// The sales invoices (receivables side) of the condition.
BatchAnswer BatchSign_SaleBill(const Session& s, const QString& condition);
// The purchase invoices ("PU") or outsourcing invoices ("OM") of the
// condition, by its root attribute csubid.
BatchAnswer BatchSign_PurBill(const Session& s, const QString& condition);
// The other documents of the condition.
BatchAnswer BatchSign_ApVouch(const Session& s, const QString& condition);
// The daily receipts and payments of the condition (the receipt filter's
// elements); payments whose approval is not complete, cash-settled bills
// and bills the service refuses are passed over.
BatchAnswer BatchSign_CloseBill(const Session& s, const QString& condition);

// How many documents each batch above would take up now: the unaudited
// documents of the condition and kind the operator may write (their
// services may still pass some over). Faults are thrown.
int CountBatchSign_SaleBill(const Session& s, const QString& condition);
int CountBatchSign_PurBill(const Session& s, const QString& condition);
int CountBatchSign_ApVouch(const Session& s, const QString& condition);
int CountBatchSign_CloseBill(const Session& s, const QString& condition);

}  // namespace arap
