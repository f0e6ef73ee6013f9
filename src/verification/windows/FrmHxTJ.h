#pragma once
// "核销条件" (FrmHxTJ): which receipts (payments) are written off against
// which bills. Confirmed, it checks the entries and builds two conditions,
// one for the settlement documents and one for the bills; by hand it hands
// them to the verification window "单据核销" and hides, automatically it
// runs the automatic write-off over a range of partners and stays open.
// Every typed value reaches the conditions as a bound value.
#include "platform/refer/ReferFilter.h"
#include "shell/clsTask.h"
#include "verification/AutoWriteOff.h"

#include <QDialog>
#include <QVariantMap>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace arap {

class FrmHx;
struct WindowRequest;

class FrmHxTJ : public QDialog {
    Q_OBJECT
public:
    explicit FrmHxTJ(QWidget* parent = nullptr);
    ~FrmHxTJ() override;

    // Set before Start.
    bool IsAuto = false;
    int CancelMode = 1;
    bool bSameHx = true;

    bool OK() const { return m_ok; }
    const ReferFilter& JsdCondition() const { return m_jsd; }
    const ReferFilter& DjCondition() const { return m_dj; }
    // Kept for the automatic run and left out of both conditions there.
    const ReferFilter& settleAmountRange() const { return m_settleAmount; }
    const ReferFilter& billAmountRange() const { return m_billAmount; }
    const ReferFilter& billAccountRange() const { return m_billCode; }

    // Window load: captions of the side, lists, defaults.
    void Start();
    // A settlement document's preset (the card's members, or the
    // verification window's own for its "过滤"): bSameHx, IsAuto,
    // CancelMode, txtDwCode1, CboType, txtDate, CboExchName, SSTab1Pages.
    void Preset(const QVariantMap& members);

    // "确 认" and "取 消".
    void CmdOK();
    void CmdCancel();
    bool CheckConditions();
    bool CheckSideConditions(int side);
    // False after the failure was shown (nothing built then).
    bool BuildConditions();
    // The automatic write-off with the conditions built: its progress, then
    // the report or why there is none.
    void AutoWriteOff();
    // What the automatic run is handed.
    AutoHxConditions autoConditions() const;
    // The type of the settlement documents chosen: "48" or "49".
    QString settleType() const;

    // A field left toward `next`: the checks of partner, department,
    // person and item fields; none toward "取 消" or the field's own button.
    void LeaveField(QLineEdit* box, QWidget* next);
    // The references of the account buttons (side 0, 1, 2; from or to).
    void ReferCode(int side, bool to);
    // The item button of a side.
    void ReferItemOf(int side);

    QTabWidget* SSTab1 = nullptr;
    // 通用
    QRadioButton* OptVdate = nullptr;
    QRadioButton* OptEdate = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cmdDate = nullptr;
    QLineEdit* txtEDate = nullptr;
    QToolButton* cmdEDate = nullptr;
    QLabel* lblDw = nullptr;
    QLineEdit* txtDwCode1 = nullptr;
    QLineEdit* txtDwCode2 = nullptr;
    QToolButton* cmdDw1 = nullptr;
    QToolButton* cmdDw2 = nullptr;
    QLabel* lblDwTo = nullptr;
    QLineEdit* txtDep1 = nullptr;
    QLineEdit* txtDep2 = nullptr;
    QToolButton* cmdDep1 = nullptr;
    QToolButton* cmdDep2 = nullptr;
    QLineEdit* txtPsn1 = nullptr;
    QLineEdit* txtPsn2 = nullptr;
    QToolButton* cmdPsn1 = nullptr;
    QToolButton* cmdPsn2 = nullptr;
    QComboBox* CboExchName = nullptr;
    // 收付款单 (index 0) and 单据 (index 1)
    QComboBox* CboType = nullptr;
    std::array<QLineEdit*, 2> txtVouchID1{};
    std::array<QLineEdit*, 2> txtVouchID2{};
    std::array<QLineEdit*, 2> txtVouchDate1{};
    std::array<QLineEdit*, 2> txtVouchDate2{};
    std::array<QToolButton*, 2> cmdVouchDate1{};
    std::array<QToolButton*, 2> cmdVouchDate2{};
    std::array<QLineEdit*, 2> txtAmount_f1{};
    std::array<QLineEdit*, 2> txtAmount_f2{};
    QLineEdit* txtSSCode = nullptr;
    QToolButton* cmdSSCode = nullptr;
    QLineEdit* txtNote1 = nullptr;
    QLineEdit* txtNote2 = nullptr;
    QLineEdit* txtBank = nullptr;
    QLineEdit* txtAccount = nullptr;
    // 0 settlement account, 1 bill account, 2 controlled account of the
    // settlement documents.
    std::array<QLineEdit*, 3> txtCode1{};
    std::array<QLineEdit*, 3> txtCode2{};
    std::array<QToolButton*, 3> CmdCode1{};
    std::array<QToolButton*, 3> CmdCode2{};
    QLineEdit* txtOrderNo1 = nullptr;
    QLineEdit* txtOrderNo2 = nullptr;
    QLineEdit* txtContractID1 = nullptr;
    QLineEdit* txtContractID2 = nullptr;
    QToolButton* cmdContract1 = nullptr;
    QToolButton* cmdContract2 = nullptr;
    std::array<QComboBox*, 2> cboItemClass{};
    std::array<QLineEdit*, 2> TxtItem{};
    std::array<QToolButton*, 2> cmdItem{};
    QCheckBox* ChkPrePay = nullptr;
    QComboBox* CboVouchName = nullptr;
    QComboBox* CboVouchType = nullptr;
    QLabel* lblExchName2 = nullptr;
    QComboBox* CboExchName2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblProgress = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ap() const;
    QString partnerWord() const;
    // The ranges the automatic run looked at, for its "nothing found".
    QString lookedAt() const;
    void fillVouchNames();
    void fillVouchTypes();
    void copyItemClass(int side);
    // The claim of manual verification: kept when this session holds it.
    bool claim();
    void handOver();
    bool refuse(QWidget* field, const QString& text, int icon);
    bool checkAccount(QLineEdit* box, int side);
    ReferFilter sideCondition(int side);
    QToolButton* buttonOf(const QLineEdit* box) const;

    QString m_sysId;
    bool m_ok = false;
    bool m_loaded = false;
    bool m_leaving = false;
    ReferFilter m_jsd;
    ReferFilter m_dj;
    ReferFilter m_settleAmount;
    ReferFilter m_billAmount;
    ReferFilter m_billCode;
    // Held while the window stays open after an automatic run.
    TaskClaim m_claim;
};

// The conditions of the open verification window, preset from the members
// given (the card's) or from the window itself (its "过滤"), shown modally;
// a confirmation refreshes that window. The window's result.
int ShowHxConditions(FrmHx& hx, const QVariantMap& members = {});
// The commands' road: a new conditions window with the request's members.
int OpenHxConditions(const WindowRequest& request);

}  // namespace arap
