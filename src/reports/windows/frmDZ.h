#pragma once
// The reconciliation's result window "对账结果".
#include "reports/windows/ReconciliationGrid.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>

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

class frmDZ : public QWidget {
    Q_OBJECT
public:
    explicit frmDZ(QWidget* parent = nullptr);
    ~frmDZ() override;
    static frmDZ* instance();
    static frmDZ* openInstance();

    QString sXml;
    // Runs the reconciliation and shows the window; always false.
    bool Run();
    void CombItem_Click();
    void CombOut_Click();
    void TBReDraw();
    void Form_Resize();
    // Whether the user may change a column's width.
    bool ColWidthAllowed(int col) const;
    // The drill on a row (the current one for -1).
    void Drill(int row = -1);
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    bool openingMode() const { return m_opening; }
    // The state of a record, subtotal or total row by the run's checks:
    // debits, credits (outside opening mode) and closing figures that
    // differ; the openings never count.
    bool unbalanced(const DzTotals& t, bool byAccount) const;

    QLabel *LabSum, *LblCaption, *LabItem, *lblColor, *lblSign, *LabPeriod, *LblPeriod;
    QComboBox *CombItem, *CombOut;
    ZorvGridSP* ZorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    print::PrintControl& PrintControl1();
    void printGrid(int mode);
    QString rowText(const QStringList& leading, const DzTotals& t) const;
    bool isHiddenInOpening(int col) const;
    // The format's answer for a value column: shown, hidden, or no answer
    // (an unknown format).
    int formatShows(int col) const;

    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<print::PrintControl> m_print;
    QString m_sysId;
    int m_style = 0;
    int m_lead = 3;
    bool m_foreign = false;
    bool m_quantity = false;
    bool m_dept = false;
    bool m_item = false;
    bool m_opening = false;
    bool m_closing = false;
};

}  // namespace arap
