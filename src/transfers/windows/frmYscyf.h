#pragma once
// "应收冲应付" / "应付冲应收" (frmYscyf): the open documents of the own
// partner (first tab) and of the counterpart of the other side (second
// tab), each listed by its own "过滤" and locked while listed; the amounts
// entered or spread ("分摊") are posted as one processing ("确定"), or a
// typed total is spent over both sides' documents ("自动转账"). The rows,
// the request and the allocation are transfers/YscyfTransfer's.
#include "platform/suite/PubSvc.h"
#include "shell/clsTask.h"
#include "transfers/TransferHelpers.h"
#include "transfers/YscyfTransfer.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace arap {

class VouchList;
class WindowRegistry;

class frmYscyf : public QDialog {
    Q_OBJECT
public:
    explicit frmYscyf(QWidget* parent = nullptr);
    ~frmYscyf() override;

    // Captions of the side, currencies, grids laid out, the login date.
    void Start();
    // Takes over the claim the command took; released when the window closes.
    void adoptClaim(const QString& claim);

    void FindOwnClick();    // "过滤" of the own tab
    void FindOtherClick();  // "过滤" of the counterpart tab
    void AllClick();        // "分摊"
    void OkClick();         // "确定"
    void AutoClick();       // "自动转账"
    // A currency chosen in the own (own = true) or the counterpart list.
    void CurrencyClick(bool own);
    void ModeClick();  // Opt1 / Opt2 chosen
    void SignClick();  // "负单据" ticked or unticked
    // Double-click on a data row of a grid (as the grid counts rows).
    void RowDoubleClick(bool own, int row, const QString& field);
    // A field left for `next`: false after the refusal was shown.
    bool LeaveField(QWidget* box, QWidget* next);
    void TotalEdited();  // txtTotal typed in
    bool TotalLeft();    // txtTotal left

    VouchList& Grid(bool own) const { return own ? *SuperGrid1 : *SuperGrid2; }
    const YscyfGrid& rows(bool own) const { return own ? m_own : m_other; }
    QString lockedOwn() const { return m_lock1.held(); }
    QString lockedOther() const { return m_lock2.held(); }

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* Edit2[4] = {};  // own partner, department, rate, person
    QLineEdit* Edit3[3] = {};  // counterpart partner, department, person
    QComboBox* Combo1 = nullptr;
    QComboBox* CmbMoney2 = nullptr;
    QLineEdit* edtRate2 = nullptr;
    QLineEdit* txtContractID1 = nullptr;
    QLineEdit* txtContractID2 = nullptr;
    QLineEdit* Edit1 = nullptr;  // date
    QLineEdit* txtTotal = nullptr;
    QRadioButton* Opt1 = nullptr;
    QRadioButton* Opt2 = nullptr;
    QCheckBox* chkSign = nullptr;
    QLabel* lblMoney1 = nullptr;
    QLabel* lblMoney2 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* lblDw1 = nullptr;
    QLabel* lblDw2 = nullptr;
    QPushButton* cmdFindAr = nullptr;
    QPushButton* cmdAllAr = nullptr;
    QPushButton* cmdFindAp = nullptr;
    QPushButton* cmdAllAp = nullptr;
    QPushButton* cmdAuto = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layOutGrid(VouchList* grid);
    void showColumn7();
    void fillGrid(bool own);
    void emptyGrids();
    void showAmounts(bool own);
    void finishTransfer();
    bool checkCell(bool own, int row, const QString& field, QString& text);
    bool refuse(QWidget* focus, const QString& text, int flags = 64);
    bool showAnswer(const TransferAnswer& a);
    QToolButton* buttonOf(const QObject* box) const;
    void showButtonOf(const QObject* box);
    QString codeOf(PubSvc::Archive archive, const QString& text) const;
    QString ownCode() const;
    QString otherCode() const;
    std::optional<QDate> dateOfField() const;
    bool dateOrRefuse(QDate& date);
    void referContract(bool own);
    void referDate();
    bool lockFor(PartnerLock& lock, QString& lockedText, QLineEdit* box, const QString& code);
    YscyfHead headOf(const QDate& date) const;
    int ownLevel() const;
    int otherLevel() const;

    VouchList* SuperGrid1 = nullptr;
    VouchList* SuperGrid2 = nullptr;
    QToolButton* cmdCus = nullptr;
    QToolButton* cmdDeptAR = nullptr;
    QToolButton* cmdPersonAR = nullptr;
    QToolButton* cmdSup = nullptr;
    QToolButton* cmdDeptAP = nullptr;
    QToolButton* cmdPersonAP = nullptr;
    QToolButton* CmdContractID1 = nullptr;
    QToolButton* CmdContractID2 = nullptr;
    QToolButton* cmdDate = nullptr;
    QString m_sysId;
    QString m_otherId;
    Side m_side = Side::AR;
    YscyfGrid m_own;
    YscyfGrid m_other;
    PartnerLock m_lock1;
    PartnerLock m_lock2;
    QString sLockDw1;  // the own partner's text at its last list
    QString sLockDw2;
    TaskClaim m_claim;
    bool m_leaving = false;
    bool m_closed = false;
};

// "frmYscyf", opened modally by 应收冲应付 / 应付冲应收 with the command's claim.
void RegisterYscyfWindow(WindowRegistry& registry);

}  // namespace arap
