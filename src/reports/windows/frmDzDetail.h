#pragma once
// The reconciliation's detail window "对账明细".
#include <QDialog>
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

class frmDzDetail : public QDialog {
    Q_OBJECT
public:
    explicit frmDzDetail(QWidget* parent = nullptr);
    ~frmDzDetail() override;

    QString sXml;
    // Fills the grid; always false.
    bool Run();
    void CombOut_Click();
    void TBReDraw();
    bool ColWidthAllowed(int col, bool gridAnswer) const;
    // The drill text of a row as the detail writes it.
    QString drillText(int row) const;
    void VoucherDrill(int row = -1);
    void DocumentDrill(int row = -1);
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    // Data rows below the two header rows.
    int dataRows() const;

    QLabel *LabSum, *lblWL, *lblFz, *Lblkm, *LblCaption;
    QComboBox* CombOut;
    ZorvGridSP* ZorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;

private:
    print::PrintControl& PrintControl1();
    void printGrid(int mode);
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<print::PrintControl> m_print;
    QString m_sysId;
    int m_style = 0;
};

}  // namespace arap
