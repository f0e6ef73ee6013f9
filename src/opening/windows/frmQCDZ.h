#pragma once
// "期初对账": for every leaf account this side controls, the module's
// opening (the period-0 ledger rows) against the general ledger's, in
// foreign and local currency, the differing accounts coloured, a total row
// of the local amounts. Computed once when loaded. A double-click on an
// account opens the general-ledger reconciliation result for it. Holds the
// claim system id + "0307" the list took until it unloads.
#include "opening/OpeningOps.h"

#include <QList>
#include <QWidget>
#include <cstdint>

namespace arap {

class LedgerSheet;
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

    ZorvGridSP* ZorvGrid1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_sysId;
    QList<OpeningCompareRow> m_rows;
};

// "frmQCDZ": modeless, maximised, with the claim the list handed over.
void RegisterOpeningCompareWindow(WindowRegistry& registry);

}  // namespace arap
