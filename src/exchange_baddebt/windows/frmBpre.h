#pragma once
// The provision windows of this year's bad-debt provision (receivables):
// frmBpre for the percentage of sales (销售收入百分比法) and of receivables
// (应收账款百分比法), frmAge2 for the provision by age (账龄分析法). Each
// shows what the provision would be, lets the user overwrite the bases,
// books the amount into the parameter row and offers its voucher. The
// command's claim "AR050601" is held while the window is open.
#include "shell/clsTask.h"

#include <QWidget>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QToolBar;

namespace arap {

class BigButtonBar;
class SuperGrid;
class SuperGridView;
class WindowRegistry;

namespace print {
class PrintControl;
}

inline constexpr qint64 kProvisionHelpId = 34005001;

class frmBpre : public QWidget {
    Q_OBJECT
public:
    explicit frmBpre(QWidget* parent = nullptr);
    ~frmBpre() override;

    // The layout the command chose: "^ caption |^ caption ..." (five
    // columns: the percentage of receivables with its reserve).
    void SetLayout(const QString& header);
    // Reads the bases and the parameters into the data row; the window
    // holds the claim until it closes.
    void Start(TaskClaim claim);

    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);
    void TBReDraw();

    bool receivables() const { return m_cols == 5; }
    SuperGrid& grid() const;
    QString cell(int col) const;
    QAction* button(const QString& key) const;

    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    SuperGridView* SuperGrid1 = nullptr;
    // "成功" or "失败": whether the last check of the base let it go.
    QLabel* Label1 = nullptr;
    print::PrintControl& RTPrn1();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkBase(const QString& text, bool& cancel, int row, int col);
    void baseTaken(int row, int col);
    void lockAllButBase();
    void book();
    void print(int mode);

    int m_cols = 3;
    TaskClaim m_claim;
    std::unique_ptr<print::PrintControl> m_print;
};

// "frmBpre" (modeless, the layout in the members "GridHeader" and
// "Caption") and "frmAge2" (modal).
void RegisterProvisionWindows(WindowRegistry& registry);

}  // namespace arap
