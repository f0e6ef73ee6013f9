#pragma once
// The detail list of month-end's checklist ("月末处理详细").
#include "opening/MonthEnd.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;

namespace arap {

// The documents behind one checklist row, read only; each choice of the
// combo reads them again.
class frmEndMX : public QDialog {
    Q_OBJECT
public:
    explicit frmEndMX(QWidget* parent = nullptr);

    // The entries for month m; nothing is listed until an entry is chosen.
    void Start(int m);
    // Fills the grid with one kind's list.
    void LoadEndDetail(EndKind kind);
    // Cell text of grid row r (1-based; 0 the header).
    QString text(int r, int col) const;
    int rows() const;

    QLabel* lblType = nullptr;
    QComboBox* cmbType = nullptr;
    QTableWidget* SuperGrid1 = nullptr;

private:
    int m_month = 0;
    bool m_withContracts = false;
};

}  // namespace arap
