#pragma once
// The contract settlement card ("合同结算单"): shows one settlement of the
// side read-only on the card control, pages through the daily or the
// opening settlements, prints them, audits and cancels the audit of a daily
// one (offering its voucher) and removes an opening one. The opener takes
// the claim "21101", sets the public members and calls Start().
#include "platform/contract/CBusJSD.h"
#include "shell/clsTask.h"

#include <QDomDocument>
#include <QHash>
#include <QWidget>

class QAction;
class QLabel;
class QToolBar;

namespace arap {

class ctlVoucher;
class WindowRegistry;

class frmBalance : public QWidget {
    Q_OBJECT
public:
    explicit frmBalance(QWidget* parent = nullptr);
    ~frmBalance() override;

    // Set by the opener before Start().
    bool bFirst = false;  // an opening settlement
    QString cVouchID;
    QString windowClaim;  // "21101", given back at close
    int VT_ID = 0;
    int VT_ID_Prn = 0;

    void Start();
    // Loads the settlement, after paging when enLoc is 1 first, 2
    // previous, 3 next or 4 last; bChange takes an empty paging result.
    bool InitVouch(int enLoc, bool bChange);
    // The number paging from strBalanceID reaches, "" when none.
    QString MoveBalanceID(const QString& strBalanceID, int enLoc);
    // Audit (false) or cancel audit / opening removal (true).
    bool SignVoucher(bool bCancel);
    void SetToolbarState();
    void ButtonClick(const QString& key);

    ctlVoucher* card() const { return m_card; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QLabel* titleLabel() const { return lblTitle; }
    QString headValue(const QString& key) const;
    bool atFirst() const { return m_atFirst; }
    bool atLast() const { return m_atLast; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString sysId() const;
    void printCard(const QString& how);

    CBusJSD m_bus;
    QDomDocument m_head;
    QDomDocument m_body;
    bool m_atFirst = false;
    bool m_atLast = false;
    TaskClaim m_windowClaim;

    QToolBar* Toolbar1 = nullptr;
    QHash<QString, QAction*> m_buttons;
    QLabel* lblTitle = nullptr;
    ctlVoucher* m_card = nullptr;
};

// Enters the settlement card ("frmBalance") into the registry.
void RegisterContractSettlementWindows(WindowRegistry& registry);

}  // namespace arap
