#pragma once
// The bad-debt queries (receivables): the summary frmBfind (坏账查询) shows
// the year's reserve at the start, the provision, what occurred, what was
// recovered and the reserve now in one row; the detail frmBdetail
// (坏账详细查询), opened from it, lists the occurrence and recovery rows
// of the ledger by date. Both only read. The summary holds the command's
// claim "AR050604" until it closes.
#include "shell/clsTask.h"

#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QToolBar;

namespace arap {

class BigButtonBar;
class SuperGrid;
class SuperGridView;
class WindowRegistry;

namespace print {
class PrintControl;
}

inline constexpr qint64 kBadQueryHelpId = 34005004;

class frmBfind : public QWidget {
    Q_OBJECT
public:
    explicit frmBfind(QWidget* parent = nullptr);
    ~frmBfind() override;

    // Reads the figures; the window holds the claim until it closes.
    void Start(TaskClaim claim);
    // The summary query again.
    void Refresh();

    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);
    void Grid_DblClick();
    void TBReDraw();

    SuperGrid& grid() const;
    QString cell(int col) const;
    QAction* button(const QString& key) const;
    bool claimHeld() const { return m_claim.held(); }

    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    SuperGridView* SuperGrid1 = nullptr;
    QLabel* Label1 = nullptr;
    print::PrintControl& RTPrn1();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void print(int mode);
    void showDetail();

    TaskClaim m_claim;
    std::unique_ptr<print::PrintControl> m_print;
};

// "frmBfind" (modeless, maximised, with the command's claim).
void RegisterBadQueryWindows(WindowRegistry& registry);

}  // namespace arap
