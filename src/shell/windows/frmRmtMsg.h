#pragma once
// "提示": the outcome of a batch in three counts (selected, succeeded,
// failed) and ">>" for the list of failures. Kinds 1 to 3 count the rows
// the batch put into the failure list; the remote import (kind 0) counts
// the received exchange file's bills.
#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;

namespace arap {

class Db;
class RecordSet;
class frmNoImport;

class frmRmtMsg : public QDialog {
    Q_OBJECT
public:
    // Kinds: 0 remote import, 1 audit, 2 cancel audit, 3 transfer.
    explicit frmRmtMsg(frmNoImport& failures, QWidget* parent = nullptr);
    ~frmRmtMsg() override;

    int iType = 0;
    // The number of documents the batch selected (kinds 1 to 3).
    int g_iSelectedCount = 0;
    // The exchange file of a remote import (kind 0).
    QString cDBName;
    // Kind 0 reads the file through the connection the remote list opened
    // (and checked) when it hands one over; otherwise it opens cDBName.
    void setExchange(std::unique_ptr<Db> file);

    // Loads the counts and shows the window modally.
    int Show();
    bool isOpen() const { return m_open; }

    int selectedCount() const { return m_selected; }
    int succeededCount() const { return m_succeeded; }
    int failedCount() const { return m_failed; }

    void reject() override;

private:
    void Form_Load();
    void cmdFailed_Click();
    void cmdOK_Click();
    void queryUnload();
    void setLabels();

    frmNoImport& m_failures;
    QLabel* m_lblSelected;
    QLabel* m_lblSuccess;
    QLabel* m_lblFailed;
    QPushButton* m_cmdFailed;
    QPushButton* m_cmdOK;
    std::unique_ptr<Db> m_exchange;
    bool m_open = false;
    int m_selected = 0;
    int m_succeeded = 0;
    int m_failed = 0;
};

// The cells of one failed bill of an exchange file, TAB-separated, in the
// order of the import's failure list.
QString ImportFailureRow(const RecordSet& rs);

}  // namespace arap
