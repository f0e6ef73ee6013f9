#pragma once
// "预收冲应收" / "预付冲应付" (frmYscys): the open advances of one partner
// (first tab) and that partner's open documents of the same side (second
// tab), each listed by its own "过滤" with the partner locked while
// listed; the amount to transfer entered per row, selected, cleared or
// spread from a total ("分摊"), and each list sorted by a header click.
// The rows, conditions and sort are transfers/YscysTransfer's.
#include "platform/suite/PubSvc.h"
#include "shell/clsTask.h"
#include "transfers/TransferHelpers.h"
#include "transfers/YscysTransfer.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace arap {

class VouchList;
class WindowRegistry;

class frmYscys : public QDialog {
    Q_OBJECT
public:
    explicit frmYscys(QWidget* parent = nullptr);
    ~frmYscys() override;

    // Captions of the side, currencies, lists laid out, the login date.
    void Start();
    // Takes over the claim the command took; released when the window closes.
    void adoptClaim(const QString& claim);

    void FindPreClick();  // "过滤" of the advances
    void FindArClick();   // "过滤" of the documents
    void TypeClick();     // cmbType chosen
    // A currency chosen in Combo1 (first = true) or cmbMoney2.
    void CurrencyClick(bool first);
    void AllClick(YscysList list);  // "全选."
    void NoClick(YscysList list);   // "全消."
    void AssignClick();             // "分摊"
    void OkClick();                 // "确定"
    void AutoClick();               // "自动转账"
    // Double-click on a row of a list (as the list counts rows).
    void RowDoubleClick(YscysList list, int row, const QString& field);
    // A header click: sorts with the list's flag, then inverts it.
    void HeaderClick(YscysList list, const QString& field);
    // Sorts list 1 (advances) or 2 (documents) by a column.
    void sort(int index, bool isUp, int column);
    // A field left for `next`: false after the refusal was shown.
    bool LeaveField(QWidget* box, QWidget* next);
    void TabClick(int tab);  // a tab chosen
    void TotalEdited();      // txtTotal typed in
    void TotalLeft();        // txtTotal left

    VouchList& Grid(YscysList list) const { return list == YscysList::Advances ? *SuperGrid1 : *SuperGrid2; }
    const YscysGrid& rows(YscysList list) const { return list == YscysList::Advances ? m_pre : m_docs; }
    QString locked() const { return m_lock.held(); }
    bool normalDir() const { return bNormalDir; }
    bool sortFlag(YscysList list) const { return list == YscysList::Advances ? m_sort1 : m_sort2; }
    static QString fieldOf(YscysList list, int column);

    QTabWidget* SSTab1 = nullptr;
    // Advances tab: partner, department from, person from; the to fields.
    QLineEdit* Edit2[3] = {};
    QLineEdit* EdtCusPre = nullptr;
    QLineEdit* EdtDeptPre = nullptr;
    QLineEdit* EdtPsnPre = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* edtRate = nullptr;
    QComboBox* cmbType = nullptr;
    QLineEdit* txtOrderNo1 = nullptr;
    QLineEdit* txtContractID1 = nullptr;
    // Documents tab: department from (Edit3[1]), person from (Edit3[2]).
    QLineEdit* edtCust2 = nullptr;
    QLineEdit* EdtCusAr = nullptr;
    QLineEdit* Edit3[3] = {};
    QLineEdit* EdtDeptAr = nullptr;
    QLineEdit* EdtPsnAr = nullptr;
    QComboBox* cmbMoney2 = nullptr;
    QLineEdit* edtRate2 = nullptr;
    QLineEdit* txtOrderNo2 = nullptr;
    QLineEdit* txtContractID2 = nullptr;
    QLineEdit* Edit1 = nullptr;  // transfer date
    QLineEdit* txtTotal = nullptr;
    QLabel* lblCust1 = nullptr;
    QLabel* lblMoney1 = nullptr;
    QLabel* lblCust2 = nullptr;
    QLabel* lblMoney2 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* lblDw1 = nullptr;
    QLabel* lblDw2 = nullptr;
    QPushButton* cmdFindPre = nullptr;
    QPushButton* cmdAllPre = nullptr;
    QPushButton* cmdNoPre = nullptr;
    QPushButton* CmdAssignPre = nullptr;
    QPushButton* cmdFindAR = nullptr;
    QPushButton* cmdAllAR = nullptr;
    QPushButton* cmdNoAR = nullptr;
    QPushButton* CmdAssignAr = nullptr;
    QPushButton* CmdAuto = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layOutGrid(YscysList list);
    void fillGrid(YscysList list);
    void emptyGrid(YscysList list);
    void showAmounts(YscysList list);
    void enableSelection(YscysList list, bool on);
    bool checkCell(YscysList list, int row, const QString& field, QString& text);
    bool offsetLines(YscysList list) const;
    bool refuse(QWidget* focus, const QString& text, int flags = 48);
    bool showAnswer(const TransferAnswer& a);
    bool checkListDate(QDate& date);
    // The advances' rate: 1 for the local currency, else the typed one
    // above 0 (refused with the focus on the rate).
    bool checkRate(double& rate);
    QToolButton* buttonOf(const QObject* box) const;
    void showButtonOf(const QObject* box);
    QString partnerCode(const QString& text) const;
    QLineEdit* twinOf(const QLineEdit* box) const;
    bool isPartnerBox(const QObject* box) const;
    bool isDeptBox(const QObject* box) const;
    bool isPersonBox(const QObject* box) const;
    void referContract(QLineEdit* box);
    void referDate();
    int level() const;

    VouchList* SuperGrid1 = nullptr;
    VouchList* SuperGrid2 = nullptr;
    QToolButton* cmdCus = nullptr;
    QToolButton* CmdCusPre = nullptr;
    QToolButton* cmdDeptPre = nullptr;
    QToolButton* cmdDeptPre2 = nullptr;
    QToolButton* cmdPersonPre = nullptr;
    QToolButton* cmdPersonPre2 = nullptr;
    QToolButton* CmdContractID1 = nullptr;
    QToolButton* cmdCust2 = nullptr;
    QToolButton* CmdCusAr = nullptr;
    QToolButton* cmdDeptAR = nullptr;
    QToolButton* cmdDeptAR2 = nullptr;
    QToolButton* cmdPersonAR = nullptr;
    QToolButton* cmdPersonAR2 = nullptr;
    QToolButton* CmdContractID2 = nullptr;
    QToolButton* cmdDate = nullptr;
    QString m_sysId;
    Side m_side = Side::AR;
    YscysGrid m_pre;
    YscysGrid m_docs;
    bool m_docsRed = false;
    bool bNormalDir = true;
    bool m_sort1 = false;
    bool m_sort2 = false;
    PartnerLock m_lock;
    QString sLockDw;  // the partner's text at the last list
    TaskClaim m_claim;
    bool m_leaving = false;
    bool m_closed = false;
};

// "frmYscys", opened modally by 预收冲应收 / 预付冲应付 with the command's claim.
void RegisterYscysWindow(WindowRegistry& registry);

}  // namespace arap
