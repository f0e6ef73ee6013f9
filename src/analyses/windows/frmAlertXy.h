/*
 * Declares the list window that holds one credit condition, shows its result in a grid and prints
 * it. The condition must be in oAlert before ShowMe is called; closing the window clears it.
 */
#pragma once
// The credit alert list ("信用报警单").
#include "analyses/CreditAlert.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QToolBar;

namespace arap {

class BigButtonBar;
class LedgerSheet;
class ZorvGridSP;
namespace print {
class PrintControl;
}

class frmAlertXy : public QWidget {
    Q_OBJECT
public:
    explicit frmAlertXy(QWidget* parent = nullptr);
    ~frmAlertXy() override;
    static frmAlertXy* instance();
    static frmAlertXy* openInstance();

    // Empty until the dialog confirms; ShowMe returns false without it.
    std::optional<CreditAlertCondition> oAlert;
    bool ShowMe(bool bShowNull);
    // Headers and widths in tenths of the grid's width, alignment 0.
    void InitColWidth();
    void ButtonClick(const QString& key);
    // Keys are looked up in lower case; an unknown key gives a null action.
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    QString headerXml() const;

    QLabel *LblCaption, *lblTitle, *LblExch, *txtexch, *LblRQ, *txtjzrq;
    ZorvGridSP* ZorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    print::PrintControl& PrintControl1();
    void printGrid(int mode);
    QHash<QString, QAction*> m_buttons;
    // Stays null until PrintControl1() is first called, so use that method and not the member.
    std::unique_ptr<print::PrintControl> m_print;
    QString m_sysId;
};

}  // namespace arap
