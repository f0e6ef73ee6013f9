#pragma once
// The detail query frmBdetail (坏账详细查询), opened from the summary
// frmBfind: the occurrence and recovery rows of the ledger by date; it
// only reads.
#include <QWidget>

class QAction;
class QLabel;
class QToolBar;

namespace arap {

class BigButtonBar;
class VouchList;

class frmBdetail : public QWidget {
    Q_OBJECT
public:
    explicit frmBdetail(QWidget* parent = nullptr);
    ~frmBdetail() override;

    // The detail query: the rows are read a window at a time.
    void Refresh();

    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);
    void TBReDraw();

    VouchList& list() const { return *SuperGrid1; }
    // The data rows read so far and their shown cells.
    int rowCount() const;
    QString cell(int row, const QString& field) const;
    QAction* button(const QString& key) const;

    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    VouchList* SuperGrid1 = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hideTotals();
};

}  // namespace arap
