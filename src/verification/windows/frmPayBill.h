#pragma once
// The payments per vendor "选择付款--付款单" that "生成" makes from the
// items chosen in frmSelectPay.
#include "verification/PaySelection.h"

#include <QDialog>
#include <QPointer>
#include <vector>

class QPushButton;

namespace arap {

class VouchList;
class frmSelectPay;

class frmPayBill : public QDialog {
    Q_OBJECT
public:
    explicit frmPayBill(frmSelectPay* list, QWidget* parent = nullptr);

    // The vendor rows from the list's chosen items.
    void Start();
    // "生成".
    bool GeneratePayments();
    // Sorts the rows by a column as a header click does.
    void SortBy(int col);

    VouchList& Grid() const { return *sGrid; }
    QPushButton* cmdSure = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool checkCell(int row, const QString& field, QString& text);

    QPointer<frmSelectPay> m_list;
    VouchList* sGrid = nullptr;
    std::vector<PayItem> m_items;
};

}  // namespace arap
