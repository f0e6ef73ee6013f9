#pragma once
// "期初对账": for every leaf account this side controls, the module's
// opening (the period-0 ledger rows) against the general ledger's, in
// foreign and local currency, the differing accounts coloured, a total row
// of the local amounts, and of the foreign ones while every opening row is
// in one currency. Computed once when loaded. A double-click on an
// account opens the general-ledger reconciliation result for it. Holds the
// claim system id + "0307" the list took until it unloads.
#include "opening/OpeningOps.h"

#include <QList>
#include <QWidget>
#include <cstdint>
#include <memory>

class QLabel;
class QToolBar;

namespace arap {

class LedgerSheet;
namespace print {
class PrintControl;
}
class WindowRegistry;
class ZorvGridSP;

// The back colour of an account whose openings differ (14085870).
inline constexpr std::uint32_t kQcDiffers = 0xEEEED6;

class frmQCDZ : public QWidget {
    Q_OBJECT
public:
    explicit frmQCDZ(QWidget* parent = nullptr);
    ~frmQCDZ() override;

    // Grid layout and rows.
    void Start();
    void FillCompareGrid();
    // The drill on a grid row; the total row does nothing.
    void Drill(int row);
    LedgerSheet& sheet() const;
    const QList<OpeningCompareRow>& accounts() const { return m_rows; }

    // 打印 (print) and 退出 (quit).
    void ButtonClick(const QString& key);

    QToolBar* Toolbar1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblPeriod = nullptr;
    ZorvGridSP* ZorvGrid1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    print::PrintControl& PrintControl1();

    QString m_sysId;
    QList<OpeningCompareRow> m_rows;
    std::unique_ptr<print::PrintControl> m_print;
};

// "frmQCDZ": modeless, maximised, with the claim the list handed over.
void RegisterOpeningCompareWindow(WindowRegistry& registry);

}  // namespace arap
