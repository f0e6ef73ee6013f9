#pragma once
// The provision by age (账龄分析法) of this year's bad-debt provision: the
// intervals with their balances, the amount booked into the parameter row
// and its voucher offered. The command's claim "AR050601" is held while
// the window is open.
#include "shell/clsTask.h"

#include <QDialog>
#include <memory>

class QAction;
class QFrame;
class QLineEdit;
class QToolBar;

namespace arap {

class BigButtonBar;
class SuperGrid;
class SuperGridView;

namespace print {
class PrintControl;
}

class frmAge2 : public QDialog {
    Q_OBJECT
public:
    explicit frmAge2(QWidget* parent = nullptr);
    ~frmAge2() override;

    // Reads the intervals with their balances and the reserve.
    void Start(TaskClaim claim);

    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);
    void TBReDraw();

    SuperGrid& grid() const;
    QAction* button(const QString& key) const;
    bool claimHeld() const { return m_claim.held(); }
    // Closed by its buttons (a modal run may never have shown it).
    bool closed() const { return m_closed; }

    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    SuperGridView* SuperGrid1 = nullptr;
    QFrame* Frame1 = nullptr;
    QLineEdit* Edit1 = nullptr;  // 坏账准备余额
    QLineEdit* Edit2 = nullptr;  // 本次提取
    print::PrintControl& PrintControl1();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void balanceTaken(int row, int col);
    void refreshTotal();
    void book();
    void print(int mode);
    void finish(int result);

    TaskClaim m_claim;
    std::unique_ptr<print::PrintControl> m_print;
    bool m_closed = false;
};

}  // namespace arap
