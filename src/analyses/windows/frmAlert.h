#pragma once
// The due-date and discount alert list ("报警单").
#include "analyses/AlertQuery.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace arap {

class BigButtonBar;
class LedgerSheet;
class ZorvGridSP;
namespace print {
class PrintControl;
}

class frmAlert : public QWidget {
    Q_OBJECT
public:
    explicit frmAlert(QWidget* parent = nullptr);
    ~frmAlert() override;
    static frmAlert* instance();
    static frmAlert* openInstance();

    std::optional<AlertCondition> oAlert;
    bool bReQuery = false;
    // Loads the list of the current condition and shows the window (the
    // record's ShowMe); false when the query failed or there was nothing
    // to show, the claim then released.
    bool ShowMe(bool bShowNull);
    void CombItemClick();
    // Opens the document of the row (the current one for -1).
    void OpenDocument(int row = -1);
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    QString headerXml() const;
    bool loading() const;

    QLabel *LblCaption, *lblTitle, *LblItem, *LblExch, *txtexch, *LblRQ, *txtjzrq;
    QComboBox* CombItem;
    ZorvGridSP* ZorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitAlertColumns();
    print::PrintControl& PrintControl1();
    void printGrid(int mode);
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<print::PrintControl> m_print;
    QString m_sysId;
};

}  // namespace arap
