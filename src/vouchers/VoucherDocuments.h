#pragma once
// What the document viewer of voucher making lists: the documents the
// detail-ledger rows of a processing name, or those of the rows a voucher
// carries, each once, in the order the rows were written.
#include <QList>
#include <QString>

namespace arap {

struct Session;

struct ViewedDocument {
    QString type;      // the document type code
    QString typeName;  // its name in Ap_VouchType ("" when it has none)
    QString number;
};

// Whether a business code is a document's own (invoices, other documents,
// receipts and payments, contract settlements), so that its number is a
// document number; processings answer false.
bool IsDocumentCode(const QString& code);

// The documents (and notes) named by the side's ledger rows of the
// processing, as the row's document or as its counter document.
// sysId: "AR" or "AP". Raises the database's error.
QList<ViewedDocument> ProcessingDocuments(const Session& s, const QString& sysId, const QString& cProcStyle,
                                          const QString& cCancelNo);
// The same over the side's ledger rows that carry the voucher.
QList<ViewedDocument> VoucherDocuments(const Session& s, const QString& sysId, const QString& voucherId);

}  // namespace arap
