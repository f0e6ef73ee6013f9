#pragma once
// "红票对冲条件" (FrmRedTJ): which red documents are set against which blue
// ones. Confirmed, it checks the entries and builds the two conditions
// (transfers/RedConditions.h): by hand it hands them to the manual offset
// window "frmRed" and hides, automatically it runs the automatic offset and
// stays open. Every typed value reaches the conditions as a bound value.
#include "platform/refer/ReferFilter.h"
#include "shell/clsTask.h"
#include "transfers/RedConditions.h"

#include <QDialog>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace arap {

class WindowRegistry;

inline const QString kRedClaimSuffix = QStringLiteral("050503");
inline const QString kRedWindow = QStringLiteral("frmRed");

class FrmRedTJ : public QDialog {
    Q_OBJECT
public:
    explicit FrmRedTJ(QWidget* parent = nullptr);
    ~FrmRedTJ() override;

    // Set before Start.
    bool IsAuto = false;
    int CancelMode = 0;

    bool OK() const { return m_ok; }
    const ReferFilter& RedCondition() const { return m_red; }
    const ReferFilter& BlueCondition() const { return m_blue; }
    // The entries the conditions were built from (after an accepted OK).
    const RedConditionTerms& terms() const { return m_terms; }

    // Window load: captions of the side, the road's fields, lists, defaults.
    void Start();

    // "确 认" and "取 消".
    void CmdOK();
    void CmdCancel();
    bool CheckConditions();
    bool CheckSideConditions(int side);
    // False after the failure was shown (nothing built then).
    bool BuildConditions();
    // The automatic offset over the conditions (the hook's; without one
    // "此功能暂未提供。").
    void AutoRedOffset();
    using AutoHook = std::function<void(FrmRedTJ&)>;
    static void setAutoRedOffset(AutoHook hook);

    // A field left toward `next`: the checks of partner, department,
    // person and item fields; none toward "取 消" or the field's own button.
    void LeaveField(QLineEdit* box, QWidget* next);
    // The item button of a side; a class chosen on a side.
    void ReferItemOf(int side);
    void ItemClassChosen(int side);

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
    QLineEdit* TxtRate = nullptr;
    QComboBox* CboDirection = nullptr;
    QLineEdit* txtDate = nullptr;
    QToolButton* cmdDate = nullptr;
    QTabWidget* SSTab1 = nullptr;
    // Red side (index 0) and blue side (index 1).
    std::array<QComboBox*, 2> CboVouchName{};
    std::array<QComboBox*, 2> CboVouchType{};
    std::array<QLineEdit*, 2> txtVouchDate1{};
    std::array<QLineEdit*, 2> txtVouchDate2{};
    std::array<QToolButton*, 2> cmdDate1{};
    std::array<QToolButton*, 2> cmdDate2{};
    std::array<QLineEdit*, 2> txtVouchID1{};
    std::array<QLineEdit*, 2> txtVouchID2{};
    std::array<QLabel*, 2> lblAmount{};
    std::array<QLabel*, 2> lblAmountTo{};
    std::array<QLineEdit*, 2> txtAmount_f1{};
    std::array<QLineEdit*, 2> txtAmount_f2{};
    std::array<QLineEdit*, 2> txtContractID1{};
    std::array<QLineEdit*, 2> txtContractID2{};
    std::array<QToolButton*, 2> cmdContractID1{};
    std::array<QToolButton*, 2> cmdContractID2{};
    std::array<QComboBox*, 2> cboItemClass{};
    std::array<QLineEdit*, 2> TxtItem{};
    std::array<QToolButton*, 2> cmdItem{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* LblProgress = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool ap() const;
    QString partnerWord() const;
    void fillVouchNames();
    void fillVouchTypes(int side);
    void currencyChosen();
    bool refuse(QWidget* field, const QString& text, int flags);
    QToolButton* buttonOf(const QLineEdit* box) const;
    RedSideTerms sideTerms(int side) const;
    void handOver();

    QString m_sysId;
    bool m_ok = false;
    bool m_leaving = false;
    ReferFilter m_red;
    ReferFilter m_blue;
    RedConditionTerms m_terms;
    // Taken at the first accepted OK, released and retaken at each later
    // one; given back when the window goes.
    TaskClaim m_claim;
};

// The commands' window "FrmRedTJ", a new one per command.
void RegisterRedOffsetWindows(WindowRegistry& registry);

}  // namespace arap
