#pragma once
// The bad-debt recovery's pick list of unaudited receipts (收款单参照).
#include "exchange_baddebt/BadDebtRecovery.h"

#include <QDialog>

#include <vector>

class QPushButton;

namespace arap {

class FrozenColumns;
class SuperGrid;
class SuperGridView;

// The pick list "收款单参照": one row per receipt, number and balance.
class frmKmRef : public QDialog {
    Q_OBJECT
public:
    explicit frmKmRef(QWidget* parent = nullptr);
    ~frmKmRef() override;

    void SetReceipts(const std::vector<RecoveryReceipt>& receipts);
    SuperGrid& grid() const;
    int receiptCount() const;
    QString cell(int row, int col) const;
    void setCurrentRow(int row);
    // The fixed column, kept in view while the list scrolls sideways.
    FrozenColumns* frozen() const { return m_frozen; }

    // 确定 (and a double click): the selected receipt is taken; nothing
    // happens without one. 取消: the pick is undone.
    void cmdOk_Click();
    void cmdCancel_Click();
    bool picked() const { return m_picked; }
    bool cancelled() const { return m_cancelled; }
    QString number() const { return m_number; }
    QString balance() const { return m_balance; }

    SuperGridView* MSFlexGrid1 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrozenColumns* m_frozen = nullptr;
    bool m_picked = false;
    bool m_cancelled = false;
    QString m_number;
    QString m_balance;
};

}  // namespace arap
