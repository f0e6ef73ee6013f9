#pragma once
// The list "单据" of the documents a viewer was asked to show.
#include "vouchers/VoucherDocuments.h"

#include <QDialog>
#include <QList>
#include <QString>

class QTableWidget;

namespace arap {

// The list "单据" over the documents given; a double click opens a line's
// card.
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

}  // namespace arap
