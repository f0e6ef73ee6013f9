#pragma once
// "收付款单定位条件": the location dialog of the receipt and payment card.
// The user describes one stored bill of the card's type by its head
// values; OK checks them, finds the first matching bill the user may read
// (by number) and leaves its key in LinkID. The card makes a new dialog
// for each use, so every location starts from empty boxes.
#include "platform/suite/ListCondition.h"
#include "shell/windows/LocateDialog.h"

#include <QDialog>
#include <QString>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class frmCloseLoc : public LocateDialog {
    Q_OBJECT
public:
    explicit frmCloseLoc(QWidget* parent = nullptr);

    // Set by the card before Start(): "48" or "49".
    QString cVouchType;

    // Window load: partner caption, icon, the currency, maker and auditor
    // lists, the audit-state boxes.
    void Start();
    // OK (cmdOK) and Cancel (cmdCancel).
    void Confirm();
    void CancelClick();
    // The checks of OK in their order; a refusal is shown, focuses its box
    // and answers false. Codes found replace the typed texts.
    bool CheckInput();
    ListCondition BuildCondition() const;

    // The card's "定位": shows a new dialog for the type; nullopt when it
    // was cancelled, else the key found ("" for none).
    static std::optional<QString> Locate(QWidget* card, const QString& vouchType);

    QLabel* lblDwName = nullptr;
    QLineEdit* txtDwCode = nullptr;
    QToolButton* cmdDw = nullptr;
    QLineEdit* txtVouchDate = nullptr;
    QToolButton* cmdDate = nullptr;
    QLineEdit* txtVouchID = nullptr;
    QComboBox* CboExchName = nullptr;
    QLineEdit* txtAmount_f = nullptr;
    QLineEdit* txtAmount = nullptr;
    QLineEdit* txtDep = nullptr;
    QToolButton* cmdDep = nullptr;
    QLineEdit* txtPsn = nullptr;
    QToolButton* cmdPsn = nullptr;
    QLineEdit* txtSettleStyle = nullptr;
    QToolButton* cmdSettleStyle = nullptr;
    QLineEdit* txtNoteNo = nullptr;
    QLineEdit* txtCode = nullptr;
    QToolButton* cmdCode = nullptr;
    QLineEdit* txtBankAccount = nullptr;
    QLineEdit* txtContractType = nullptr;
    QToolButton* cmdContractType = nullptr;
    QLineEdit* txtContractID = nullptr;
    QToolButton* cmdContractID = nullptr;
    QLineEdit* txtOrderCode = nullptr;
    QComboBox* cboOperator = nullptr;
    QCheckBox* chkChecked = nullptr;
    QCheckBox* chkNoCheck = nullptr;
    QComboBox* CboCheckMan = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString partnerWord() const;

    QString m_sysId;
};

}  // namespace arap
