#pragma once
// The attachment window of one document: the files kept with it, added
// from a file chooser, removed, or saved elsewhere. A request with
// bclosecard 1 (an audited document) opens it read only. Refusals of the
// attachment service are reported through refused(); the owner shows them.
#include "platform/docsvc/VouchAttach.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableWidget;

namespace arap {

class AttachmentDialog : public QDialog {
    Q_OBJECT
public:
    // request: the attachment request (VouchAttach) of the document.
    AttachmentDialog(std::shared_ptr<Db> db, QString request, QWidget* parent = nullptr);

    // Asked before a file is removed (its name); removal goes ahead
    // without asking when unset.
    std::function<bool(const QString& fileName)> confirmRemove;

    bool readOnly() const { return m_readOnly; }
    QTableWidget* fileList() const { return m_list; }
    // The attachments as listed.
    const QList<Attachment>& attachments() const { return m_files; }
    // The service's text from the last operation that failed.
    QString lastError() const { return m_error; }

    // Reads the list again; false with lastError when the service refused.
    bool refresh();
    // Adds the file at path under its own name.
    bool addFile(const QString& path);
    // Removes the attachment in the row.
    bool removeRow(int row);
    // Writes the attachment in the row to path.
    bool saveRow(int row, const QString& path);

signals:
    void refused(const QString& message);

private:
    // The buttons: each asks for what it needs (file chooser, selection).
    void chooseAndAdd();
    void removeCurrent();
    void chooseAndSave();
    void updateButtons();
    bool fail(const QString& text);

    VouchAttach m_service;
    QString m_request;
    bool m_readOnly = false;
    QList<Attachment> m_files;
    QString m_error;
    QTableWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_save = nullptr;
};

}  // namespace arap
