#pragma once
// The document viewer of voucher making: a document's card, the note card
// for a note, and for a processing or a voucher the small list "单据" of
// the documents its detail-ledger rows name, where a double click opens a
// document's card. Cards open in their browse state under the claim their
// own lists take, so the viewer lets nobody do more than those lists do.
#include "vouchers/VoucherDocuments.h"

#include <QDialog>
#include <QList>

class QTableWidget;

namespace arap {

// The list "单据" over the documents given.
class frmDjList : public QDialog {
    Q_OBJECT
public:
    frmDjList(QString sysId, QList<ViewedDocument> documents, QWidget* parent = nullptr);

    const QList<ViewedDocument>& documents() const { return m_documents; }
    // Opens the document of a line of the list (0 the first).
    void OpenRow(int row);

    QTableWidget* Grid = nullptr;

private:
    QString m_sysId;
    QList<ViewedDocument> m_documents;
};

// Shows one document or note (type, number), for a processing code the
// list of the documents its rows name. sysId: "AR" or "AP".
void DjList2(const QString& sysId, const QString& code, const QString& number);
// The list of the documents of the rows that carry the voucher.
void DjList(const QString& sysId, const QString& voucherId);
// Opens the card of one listed document: a note on the note card, read
// only ("frmPJadd"), any other document on the card its type opens.
void OpenViewedDocument(const QString& sysId, const QString& type, const QString& number);

}  // namespace arap
