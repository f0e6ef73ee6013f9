#pragma once
// The debt analysis's result window; the claim system id + "060303" is
// held from a confirmation until it closes.
#include "analyses/DebtAnalysis.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace arap {

class BigButtonBar;
class LedgerSheet;
class ZorvGridSP;
namespace print {
class ReportPrinter;
}

class Frmysqkfx2 : public QWidget {
    Q_OBJECT
public:
    explicit Frmysqkfx2(QWidget* parent = nullptr);
    ~Frmysqkfx2() override;
    static Frmysqkfx2* instance();
    static Frmysqkfx2* openInstance();

    // The analysis request.
    QString FLTable, MXTable, FLCode, FLName, FLAbbName, CXXM, CXAbbXM;
    bool QH = false;
    bool mx = false;

    void HeadRedraw();
    void TBReDraw();
    void Form_Resize();
    void PrnSet(int prntype);
    // The item list's click: the selected item and the detail columns, and
    // a run of the engine.
    void CombItemClick();
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    // The column query's answer for a column; the grid's own for others.
    void ColumnQuery(int col, bool& shown) const;
    // Result rows below the two header rows.
    int dataRows() const;

    QLabel *Label5, *LblItem, *LblExch, *txtexch, *LblRQ, *txtjzrq;
    QComboBox* CombItem;
    ZorvGridSP* zorvGrid1;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QWidget* Picture1 = nullptr;
    print::ReportPrinter* RTPrn1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DebtRequest request() const;
    static QString chkText(bool ap, int part);
    void fill(const DebtSettings& o, const DebtColumns& detail);
    QHash<QString, QAction*> m_buttons;
    QString m_sysId;
    bool m_closing = false;
};

}  // namespace arap
