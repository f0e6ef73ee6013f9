#pragma once
// The list "凭证查询" of the vouchers this side's voucher making made, one
// row per voucher; it holds the claim frmPZ handed it until it closes.
#include "shell/clsTask.h"
#include "vouchers/VoucherQuery.h"
#include "vouchers/VoucherUndo.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QToolBar;

namespace arap {

class BigButtonBar;
class VouchList;

class frmPZCX1 : public QWidget {
    Q_OBJECT
public:
    explicit frmPZCX1(QWidget* parent = nullptr);
    ~frmPZCX1() override;

    // The claim the dialog took; given back when the list closes.
    void setClaim(TaskClaim claim);
    void releaseClaim() { m_claim.release(); }
    // The vouchers of the conditions; "凭证总数：" + n + " 张".
    void Fill(const RecordSet& rows);
    void ButtonClick(const QString& key);
    // View the voucher of the row (double click, "凭证").
    void ViewVoucher(int row);
    // The list with its total: 0 prints, 1 previews, 2 outputs to a file.
    void PrintList(int mode);

    VouchList& SpGrid() const { return *m_grid; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QLabel* lblTitle = nullptr;
    QLabel* lblNum = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The current data row, 0 when none.
    int current() const;
    ListedVoucher listedAt(int row) const;
    void dropRow(int row);

    VouchList* m_grid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QFrame* m_panel = nullptr;
    QHash<QString, QAction*> m_buttons;
    QString m_sysId;
    TaskClaim m_claim;
};

}  // namespace arap
