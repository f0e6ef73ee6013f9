#pragma once
// "账套参数设置": the module options on three tabs ("常规", "凭证",
// "权限与预警"). It opens read-only; 编辑 takes the edit claim (system id +
// "0808B") and unlocks the frames and 确定, which builds the options
// document (ModuleOptions.h) and saves every option at once. A refusal is
// shown and the dialog stays as it is, still holding the edit claim; both
// claims go when it closes.
#include "settings/ModuleOptions.h"
#include "shell/clsTask.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace arap {

class frmAccParaSet : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kHelpAr = 34001001;
    static constexpr qint64 kHelpAp = 35001001;

    explicit frmAccParaSet(QWidget* parent = nullptr);
    ~frmAccParaSet() override;

    // The claim the opening command took (system id + "0808"); given back
    // when the dialog closes.
    void adoptClaim(const QString& claim);
    // Window load: wording and lists of the side, every option shown,
    // everything read-only.
    void Start();
    // "编辑": false when the edit claim is refused (it has said why).
    bool Edit();
    // "确定": true when the options were saved and the dialog closed.
    bool Save();
    // "帮助".
    void Help();

    // What the controls hold now.
    OptionForm formValues() const;
    bool editing() const { return m_editClaim.held(); }

    QTabWidget* SSTab1 = nullptr;
    QGroupBox* Frame1 = nullptr;  // 常规
    QGroupBox* Frame3 = nullptr;  // 凭证
    QGroupBox* Frame2 = nullptr;  // 权限与预警
    QLabel* Label1 = nullptr;
    QComboBox* cboApHXStyle = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* cboCtlKMRefer = nullptr;
    QComboBox* cboSaPuKMRefer = nullptr;
    QComboBox* cboMakeShtFs = nullptr;
    QComboBox* cboCtlMakeShtFs = nullptr;
    QComboBox* cboExchStyle = nullptr;
    QComboBox* cboRegDateRefer = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* cboBadAccStyle = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* cboExpenseType = nullptr;
    QLabel* Label13 = nullptr;
    QRadioButton* optDetail = nullptr;
    QRadioButton* optSimple = nullptr;
    QCheckBox* chkDispCurAgio = nullptr;
    QCheckBox* chkIsRemote = nullptr;
    QLineEdit* txtRemoteID = nullptr;
    QCheckBox* chkAllZDMonthEnd = nullptr;
    QCheckBox* chkUniteDiffDirection = nullptr;
    QCheckBox* chkHXNeedZd = nullptr;
    QCheckBox* chkYscysNeedZd = nullptr;
    QCheckBox* chkRedStrikeNeedZd = nullptr;
    QCheckBox* chkCustAuthCtrl = nullptr;
    QCheckBox* chkDeptAuthCtrl = nullptr;
    QCheckBox* chkDispInfoONBill = nullptr;
    QCheckBox* chkCreditCtrl = nullptr;
    QCheckBox* chkAlertType = nullptr;
    QRadioButton* optXYBJ = nullptr;
    QRadioButton* optZKBJ = nullptr;
    QLineEdit* txtAlertDays = nullptr;
    QSpinBox* UpDown1 = nullptr;
    QCheckBox* chkCreditAlertRefer = nullptr;
    QCheckBox* chkZeroCredit = nullptr;
    QLineEdit* txtCreditRate = nullptr;
    QCheckBox* chkCheckRegister = nullptr;
    QGroupBox* fraTax = nullptr;
    QCheckBox* chkCtrlTax = nullptr;
    QLabel* lblSingle = nullptr;
    QLineEdit* txtSingle = nullptr;
    QLabel* lblTotal = nullptr;
    QLineEdit* txtTotal = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void showOptions(const OptionForm& f);
    void followTaxBox();
    bool ap() const;

    QString m_sysId;
    QString m_storedRemoteId;
    // The sales (AR) or purchase (AP) system is in use: the tax box and
    // tolerances stay as loaded.
    bool m_taxLocked = false;
    bool m_loading = false;
    TaskClaim m_claim;
    TaskClaim m_editClaim;
};

// The window "frmAccParaSet" of the registry (the options command opens it
// modally with its claim).
class WindowRegistry;
void RegisterOptionsWindow(WindowRegistry& registry);

}  // namespace arap
