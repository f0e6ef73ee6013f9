#pragma once
// "收款单过滤条件" / "付款单过滤条件": the criteria of the receipt and
// payment list. "确认" hands the list-query condition to the list; "批审"
// audits every unaudited receipt and payment of the condition in one
// transaction and shows the report of the batch.
#include "platform/suite/ListCondition.h"

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class frmReport;
class WindowRegistry;

class frmCloseTJ : public QDialog {
    Q_OBJECT
public:
    explicit frmCloseTJ(QWidget* parent = nullptr);
    ~frmCloseTJ() override;

    // Window load: captions and help of the side, the lists, the start
    // values.
    void Start();
    bool CheckInput();
    ListCondition BuildCondition() const;
    // "确认", "批审" and "取消".
    void Confirm();
    void BatchSign();
    void CancelClick();

    // Where "确认" sends its condition (the list's XmlCondition and
    // LoadVDate); by default the window "frmClose" opens with it.
    std::function<void(const QString& condition)> listOpener;
    // The report of the batch while it is shown (tests read it).
    frmReport* lastReport() const { return m_report; }

    QLineEdit* txtDwCode1 = nullptr;
    QLineEdit* txtDwCode2 = nullptr;
    QToolButton* cmdDw1 = nullptr;
    QToolButton* cmdDw2 = nullptr;
    QLineEdit* txtVouchDate1 = nullptr;
    QLineEdit* txtVouchDate2 = nullptr;
    QToolButton* cmdDate1 = nullptr;
    QToolButton* cmdDate2 = nullptr;
    QLineEdit* txtVouchID1 = nullptr;
    QLineEdit* txtVouchID2 = nullptr;
    QComboBox* CboExchName = nullptr;
    QLineEdit* txtAmount_f1 = nullptr;
    QLineEdit* txtAmount_f2 = nullptr;
    QLineEdit* txtAmount1 = nullptr;
    QLineEdit* txtAmount2 = nullptr;
    QLineEdit* txtDep = nullptr;
    QToolButton* cmdDep = nullptr;
    QLineEdit* txtPsn = nullptr;
    QToolButton* cmdPsn = nullptr;
    QLineEdit* txtSettleStyle = nullptr;
    QToolButton* cmdSettleStyle = nullptr;
    QLineEdit* txtNoteNo1 = nullptr;
    QLineEdit* txtNoteNo2 = nullptr;
    QLineEdit* txtCode = nullptr;
    QToolButton* cmdCode = nullptr;
    QLineEdit* txtBankAccount = nullptr;
    QLineEdit* txtOrderCode1 = nullptr;
    QLineEdit* txtOrderCode2 = nullptr;
    QLineEdit* txtContractType = nullptr;
    QToolButton* cmdContractType = nullptr;
    QLineEdit* txtContractID1 = nullptr;
    QToolButton* cmdContractID1 = nullptr;
    QLineEdit* txtContractID2 = nullptr;
    QToolButton* cmdContractID2 = nullptr;
    QCheckBox* chkNoCheck = nullptr;
    QCheckBox* chkChecked = nullptr;
    QComboBox* CboCheckMan = nullptr;
    QCheckBox* chkReceive = nullptr;
    QCheckBox* chkPayment = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSign = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ap() const;
    QString partnerWord() const;

    QString m_sysId;
    frmReport* m_report = nullptr;
};

// The windows "frmCloseTJ" (the receipt audit command opens it) and
// "frmClose" of the registry.
void RegisterReceiptListWindows(WindowRegistry& registry);

}  // namespace arap
