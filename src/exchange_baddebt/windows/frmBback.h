#pragma once
// The bad-debt recovery (坏账收回, receivables): the dialog frmBback takes
// the customer, date, currency, rate, amount, department, person and the
// unaudited receipt that holds the money, picked in frmKmRef (which gives
// the receipt's balance, rate and row version), and books the recovery.
// The dialog holds the claim "AR050603" until it closes.
#include "exchange_baddebt/BadDebtRecovery.h"
#include "exchange_baddebt/windows/frmKmRef.h"
#include "shell/clsTask.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class WindowRegistry;

inline constexpr qint64 kRecoveryHelpId = 34005003;

class frmBback : public QDialog {
    Q_OBJECT
public:
    explicit frmBback(QWidget* parent = nullptr);
    ~frmBback() override;

    // The login date, the currencies (the first chosen); the dialog holds
    // the claim until it closes.
    void Start(TaskClaim claim);

    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdJsd_Click();
    void Combo1_Click();
    // A field left for `next`: false after its refusal was shown.
    bool LeaveField(QWidget* field, QWidget* next);

    // The picked receipt's row version ("" until a pick).
    const QString& Zorvts() const { return m_version; }
    bool claimHeld() const { return m_claim.held(); }
    // Closed by its buttons (a modal run may never have shown it).
    bool closed() const { return m_closed; }

    // customer, date, amount, department, person, receipt number
    std::array<QLineEdit*, 6> Edit1{};
    QComboBox* Combo1 = nullptr;
    QLineEdit* edtRate = nullptr;
    QToolButton* cmdCust = nullptr;
    QToolButton* cmdDate = nullptr;
    QToolButton* cmdDept = nullptr;
    QToolButton* cmdPerson = nullptr;
    QToolButton* cmdJsd = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool refuse(QWidget* focus, const QString& text);
    // The rights' refusal in a "提示" box, the field emptied and refocused.
    bool refuseRight(QLineEdit* box, const QString& text);
    bool checkCustomer(QLineEdit* box, bool atConfirm);
    bool checkDepartment(QLineEdit* box, bool atConfirm);
    bool localCurrency() const;
    QToolButton* buttonOf(const QObject* field) const;
    void showButtonOf(const QObject* field);
    void updateJsd();
    void finish(int result);

    bool m_leaving = false;
    bool m_closed = false;
    QString m_version;
    QString m_pickedNumber;
    TaskClaim m_claim;
};

// "frmBback" (modal, with the command's claim).
void RegisterRecoveryWindows(WindowRegistry& registry);

}  // namespace arap
