#pragma once
// The forecast's result window; the claim system id + "060305" is held
// from a confirmation until it closes.
#include "analyses/Forecast.h"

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

class FrmYsSkYc2 : public QWidget {
    Q_OBJECT
public:
    explicit FrmYsSkYc2(QWidget* parent = nullptr);
    ~FrmYsSkYc2() override;
    static FrmYsSkYc2* instance();
    static FrmYsSkYc2* openInstance();

    // The forecast condition; detail and document mode are read from the
    // toggles at each load.
    ForecastCondition condition;

    void LoadData();
    void HeadRedraw();
    void CombOutClick();
    void CombItemClick();
    void RefreshForecastButtons();
    void PrnSet(int prntype);
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    LedgerSheet& sheet() const;
    int dataRows() const;
    // The column query's answer in its own numbering (no abbreviation and
    // no period columns).
    void ColumnQuery(int col, bool& shown) const;

    QLabel *Label5, *LblItem, *LblExch, *txtexch, *LblRQ, *txtjzrq, *LblCaption;
    QComboBox *CombItem, *CombOut;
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
    void FillForecastGrid();
    QHash<QString, QAction*> m_buttons;
    QString m_sysId;
    bool m_closing = false;
};

}  // namespace arap
