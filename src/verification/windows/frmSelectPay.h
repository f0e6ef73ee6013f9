#pragma once
// Payment selection on the payables side: the condition dialog
// "选择付款--条件" (frmFilter), the list of open documents
// "选择付款--单据" (frmSelectPay) where the operator chooses what to pay,
// and the payments per vendor "选择付款--付款单" (frmPayBill) that
// "生成" makes. The list owns the condition, the vendors' locks and the
// claim "AP0503" while it is open.
#include "shell/clsTask.h"
#include "verification/PaySelection.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;

namespace arap {

class BigButtonBar;
class VouchList;

class frmSelectPay : public QWidget {
    Q_OBJECT
public:
    explicit frmSelectPay(QWidget* parent = nullptr);
    ~frmSelectPay() override;

    // The condition, with its defaults on first use.
    clsSelectPay& MyCond();
    bool hasCondition() const { return m_cond != nullptr; }
    // The claim "AP0503", held from the first confirmed condition on.
    TaskClaim& claim() { return m_claim; }

    // (Re)fills the list from the condition and shows the window.
    void FillVouch();
    void ButtonClick(const QString& key);
    // Selects (or deselects) a row as a double click does.
    void ToggleRow(int row);
    void SelectAll(bool on);
    // The condition dialog, modal.
    void ShowFilter();
    // "确认": sorted by vendor, then the payment window.
    void Sure();
    void PrnSet(int type);
    void TBReDraw();
    // Sorts the rows by a column as a header click does.
    void SortBy(int col);

    // The chosen items in the list's order (rows with an amount to pay).
    std::vector<PayItem> ChosenItems() const;
    Money Total() const;

    VouchList& Grid() const { return *sGrid; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QLabel* lblTitle = nullptr;
    QLineEdit* txtSum = nullptr;

    // The column fields, by the grid's column numbers.
    static QString field(int col);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool checkCell(int row, const QString& field, QString& text);
    void netRow(int row);
    void refreshTotal();
    PayItem& itemOf(int row);
    const PayItem& itemOf(int row) const;
    int rowOfItem(size_t index) const;

    VouchList* sGrid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QHash<QString, QAction*> m_buttons;
    std::unique_ptr<clsSelectPay> m_cond;
    std::vector<PayItem> m_items;  // by the hidden column "iItem"
    TaskClaim m_claim;
    bool m_unloaded = false;
};

class WindowRegistry;
// "frmFilter" (the command "AP10209") over the one list window.
void RegisterPaySelectWindows(WindowRegistry& registry);

}  // namespace arap
