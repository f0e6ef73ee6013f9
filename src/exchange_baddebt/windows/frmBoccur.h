#pragma once
// The bad-debt occurrence (坏账发生, receivables): the condition dialog
// frmBoccur takes the head of the occurrence and the conditions on the
// customer's open documents, locks the customer and fills the loss list
// frmBlost, where the amounts are entered and booked. The dialog stays
// loaded, hidden, while the list is open: it holds the head the booking
// reads, the customer's lock and the claim "AR050602"; closing the list
// unloads it.
#include "exchange_baddebt/BadDebtOccurrence.h"
#include "shell/clsTask.h"
#include "transfers/TransferHelpers.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace arap {

class BigButtonBar;
class SuperGrid;
class SuperGridView;
class WindowRegistry;
class frmBlost;

inline constexpr qint64 kOccurrenceHelpId = 34005002;
inline constexpr int kOccurrenceShortTwips = 2295;
inline constexpr int kOccurrenceTallTwips = 4335;

class frmBoccur : public QDialog {
    Q_OBJECT
public:
    explicit frmBoccur(QWidget* parent = nullptr);
    ~frmBoccur() override;

    // Defaults: the login date, the currencies (the first chosen), the
    // kinds (the blank one chosen); the dialog holds the claim until it
    // unloads.
    void Start(TaskClaim claim);

    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdSuper_Click();
    void Combo1_Click();
    void CboVouchName_Click();
    // A field left for `next`: false after its refusal was shown.
    bool LeaveField(QWidget* field, QWidget* next);

    // The height the dialog has, in twips: short with the head only.
    int heightTwips() const { return m_tall ? kOccurrenceTallTwips : kOccurrenceShortTwips; }
    // The text of the customer field for which the lock is held.
    const QString& lockedCustomer() const { return m_lockedText; }
    frmBlost* list() const;
    // The head of the occurrence as the fields hold it (codes looked up).
    OccurrenceHead head() const;
    bool localCurrency() const;
    // Unload: the customer's lock and the claim go.
    void unload();

    std::array<QLineEdit*, 4> Edit1{};  // customer, date, department, person
    QComboBox* Combo1 = nullptr;
    QLineEdit* edtRate = nullptr;
    QComboBox* CboVouchName = nullptr;
    QComboBox* Combo2 = nullptr;
    QLineEdit* txtBh1 = nullptr;
    QLineEdit* txtBh2 = nullptr;
    QLineEdit* txtDate1 = nullptr;
    QLineEdit* txtDate2 = nullptr;
    QLineEdit* txtDqr1 = nullptr;
    QLineEdit* txtDqr2 = nullptr;
    QLineEdit* txtYe1 = nullptr;
    QLineEdit* txtYe2 = nullptr;
    QToolButton* cmdCust = nullptr;
    QToolButton* cmdDate = nullptr;
    QToolButton* cmdDept = nullptr;
    QToolButton* cmdPerson = nullptr;
    QToolButton* cmdDate1 = nullptr;
    QToolButton* cmdDate2 = nullptr;
    QToolButton* cmdEDate1 = nullptr;
    QToolButton* cmdEDate2 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSuper = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool refuse(QWidget* focus, const QString& text, int flags = 64);
    bool checkDate();
    QToolButton* buttonOf(const QObject* field) const;
    void showButtonOf(const QObject* field);
    void referDate(QLineEdit* box);
    void applyHeight();
    void warnReversed(QLineEdit* from, QLineEdit* to, QLineEdit* focus);
    QString code(int archive, const QString& text) const;

    bool m_tall = false;
    bool m_leaving = false;
    bool m_unloaded = false;
    PartnerLock m_lock{Side::AR, QStringLiteral("坏账")};
    QString m_lockedText;
    TaskClaim m_claim;
    QPointer<frmBlost> m_list;
};

// "frmBoccur" (modal, with the command's claim) and the list it opens.
void RegisterOccurrenceWindows(WindowRegistry& registry);

}  // namespace arap
