#pragma once
// The accounting calendar: the twelve periods of the year with their first
// and last days, from the general ledger's calendar.
#include <QDialog>

class QPushButton;
class QTableWidget;

namespace arap {

class frmKJYL : public QDialog {
    Q_OBJECT
public:
    explicit frmKJYL(QWidget* parent = nullptr);

    QTableWidget* MsGrid1 = nullptr;
    QPushButton* Command1 = nullptr;
};

}  // namespace arap
