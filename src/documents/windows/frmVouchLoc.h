#pragma once
// The location dialog of the other-document card ("单据定位条件"): the user
// describes one stored document by number, date, partner, department,
// person, currency, amounts, entering operator and audit state; OK checks
// the entries, finds the first matching document of the card's type and
// direction that the user may read, and leaves its key in LinkID. The card
// keeps one dialog, so the entries stay between uses.
#include "platform/suite/ListCondition.h"
#include "shell/windows/LocateDialog.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class frmVouchLoc : public LocateDialog {
    Q_OBJECT
public:
    explicit frmVouchLoc(QWidget* parent = nullptr);

    // Set by the card before each use.
    QString cVouchType;
    bool bplus = true;

    // Window load: partner caption and help of the side, the currency,
    // operator and auditor lists, the audit-state boxes.
    void Start();
    // OK (cmdOK) and Cancel (cmdCancel).
    void Confirm();
    void CancelClick();
    // The checks of OK in their order; a refusal is shown, focuses its box
    // and answers false. Codes found replace the typed texts.
    bool CheckInput();
    // The location condition of the current entries.
    ListCondition BuildCondition() const;

    QLineEdit* txtVouchID = nullptr;
    QLineEdit* txtVouchDate = nullptr;
    QToolButton* cmdDate = nullptr;
    QLabel* lblDwName = nullptr;
    QLineEdit* txtDwCode = nullptr;
    QToolButton* cmdDw = nullptr;
    QLineEdit* txtDep = nullptr;
    QToolButton* cmdDep = nullptr;
    QLineEdit* txtPsn = nullptr;
    QToolButton* cmdPsn = nullptr;
    QComboBox* CboExchName = nullptr;
    QLineEdit* txtAmount_f = nullptr;
    QLineEdit* txtAmount = nullptr;
    QComboBox* cboOperator = nullptr;
    QCheckBox* chkNoCheck = nullptr;
    QCheckBox* chkChecked = nullptr;
    QComboBox* CboCheckMan = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void referArchive(QLineEdit* box, int kind);
    QString partnerWord() const;

    QString m_sysId;
};

}  // namespace arap
