#pragma once
// "制单查询" (frmZdCX): which documents and processings without voucher
// the voucher-making list shows. The user ticks kinds and narrows them;
// "确定" checks the fields, claims voucher making (system id + "0402", on
// the payables side "AP0403" for purchase invoices and cash settlements),
// loads every ticked kind's statements into the list window and shows it.
// Every typed value reaches the statements bound.
#include "vouchers/ZdStatements.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace arap {

class WindowRegistry;

class frmZdCX : public QDialog {
    Q_OBJECT
public:
    explicit frmZdCX(QWidget* parent = nullptr);

    // Window load: lists, captions of the side, defaults, entry 0 ticked.
    void Start();
    // The voucher-making type of each entry of the kind list.
    QStringList entryTypes() const { return m_types; }
    bool isTicked(int entry) const;
    // Ticks or unticks an entry as the user does (the tick rules follow).
    void setTicked(int entry, bool on);
    // "确定" and "取消".
    void OkClick();
    // A field left toward `next`: dates and the person are checked there;
    // false after the refusal was shown (the focus stays).
    bool LeaveField(QLineEdit* box, QWidget* next);

    QListWidget* List1 = nullptr;
    QLabel* lblDw = nullptr;
    QLineEdit* edtDw = nullptr;
    QToolButton* cmdDw = nullptr;
    QLineEdit* edtDept = nullptr;
    QToolButton* cmdDept = nullptr;
    QLineEdit* edtPsn = nullptr;
    QToolButton* cmdPsn = nullptr;
    QLineEdit* EdtSStyle = nullptr;
    QToolButton* CmdSStyle = nullptr;
    QLineEdit* edtNum1 = nullptr;
    QLineEdit* edtNum2 = nullptr;
    QLineEdit* edtDate1 = nullptr;
    QToolButton* cmdDate1 = nullptr;
    QLineEdit* edtDate2 = nullptr;
    QToolButton* cmdDate2 = nullptr;
    QLineEdit* edtAmount1 = nullptr;
    QLineEdit* edtAmount2 = nullptr;
    QComboBox* cmbBZ = nullptr;
    QComboBox* cboCheckMan = nullptr;
    QComboBox* cboOperator = nullptr;
    QLabel* lblSaleType = nullptr;
    QComboBox* cboSaleType = nullptr;
    QLineEdit* txtOrderCode1 = nullptr;
    QLineEdit* txtOrderCode2 = nullptr;
    QLineEdit* txtContractType = nullptr;
    QToolButton* cmdContractType = nullptr;
    QLineEdit* txtContractID1 = nullptr;
    QToolButton* cmdContractID1 = nullptr;
    QLineEdit* txtContractID2 = nullptr;
    QToolButton* cmdContractID2 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tickChanged(QListWidgetItem* item);
    // Steps 1-8 of "确定": the condition, or false after the refusal.
    bool checkFields(ZdCondition& c, std::optional<Money>& lower, std::optional<Money>& upper);
    bool load(const ZdCondition& c, std::optional<Money> lower, std::optional<Money> upper);
    QToolButton* buttonOf(const QLineEdit* box) const;
    void showButtonOf(const QLineEdit* box);

    QString m_sysId;
    QStringList m_types;
    bool m_leaving = false;
    bool m_ticking = false;
};

// Registers "frmZdCX" (the command system id + "10208") and the viewer's
// windows of voucher making.
void RegisterZdWindows(WindowRegistry& registry);

}  // namespace arap
