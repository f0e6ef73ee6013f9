#pragma once
// "远程传输条件": what the mail component's new outgoing mail carries. The
// user narrows down the receipts (AR) or payments (AP) offered for sending
// and ticks which master data travel with them; "确 认" checks the fields,
// hands the choice to the remote list window and fills its send list.
// "取 消", Esc and the close box abandon the new mail.
#include "remote/RemoteTransfer.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace arap {

class MailComponent;
class WindowRegistry;
class frmRmtLst;

class frmRemoteTJ : public QDialog {
    Q_OBJECT
public:
    explicit frmRemoteTJ(QWidget* parent = nullptr);
    ~frmRemoteTJ() override;

    // The new mail's attachment, handed to the list window.
    QString cDBName;
    // The mail component told when the mail is abandoned.
    QPointer<MailComponent> farMail;

    // Icon, help, captions and lists of the side; the defaults.
    void Form_Load();
    // The six checks in order; a failing one shows its text and puts the
    // focus on its field.
    bool CheckInput();
    // The condition and the master-data choice as the fields hold them.
    SendCondition BuildCondition() const;
    SendChoice BuildChoice() const;
    // "确 认": checks, hands over, closes and fills the list window.
    void cmdOK_Click();
    // The list window filled by the last "确 认" (tests read it).
    frmRmtLst* listWindow() const;

    QLabel* lblDw = nullptr;
    QLineEdit* txtDwCode = nullptr;
    QToolButton* cmdDw = nullptr;
    QComboBox* cboVouchType = nullptr;
    QLineEdit* txtVouchID1 = nullptr;
    QLineEdit* txtVouchID2 = nullptr;
    QLineEdit* txtVouchDate1 = nullptr;
    QLineEdit* txtVouchDate2 = nullptr;
    QToolButton* cmdVDate1 = nullptr;
    QToolButton* cmdVDate2 = nullptr;
    QLineEdit* txtJE1 = nullptr;
    QLineEdit* txtJE2 = nullptr;
    QLineEdit* txtYE1 = nullptr;
    QLineEdit* txtYE2 = nullptr;
    QLineEdit* txtDep = nullptr;
    QToolButton* cmdDep = nullptr;
    QLineEdit* txtPsn = nullptr;
    QToolButton* cmdPsn = nullptr;
    QLineEdit* txtSSCode = nullptr;
    QToolButton* cmdSSCode = nullptr;
    QComboBox* cboExchName = nullptr;
    QComboBox* cboZDR = nullptr;
    QComboBox* cboHXR = nullptr;
    QComboBox* cboSHR = nullptr;
    QCheckBox* ChkNoCheck = nullptr;
    QCheckBox* ChkChecked = nullptr;
    QCheckBox* chkNoCancel = nullptr;
    QCheckBox* chkCanceled = nullptr;
    QCheckBox* chkNoSend = nullptr;
    QCheckBox* chkSended = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* cmdAll = nullptr;
    QPushButton* cmdNone = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ap() const;
    void fillList(frmRmtLst& list, const SendCondition& condition);
    void endMail();

    QString m_sysId;
    bool m_confirmed = false;
    bool m_ended = false;
    QPointer<frmRmtLst> m_list;
};

// "frmRemoteTJ" (modal; member cDBName).
void RegisterRemoteSendWindow(WindowRegistry& registry);

}  // namespace arap
