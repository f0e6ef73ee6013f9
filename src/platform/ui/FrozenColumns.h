#pragma once
// Keeps a table view's leading columns in view while the others scroll
// sideways: a second view over the same model and selection lies over the
// left edge of the first and shows only those columns, with the same
// widths, hidden rows and columns, row heights and vertical position.
// Widening a kept column in either view widens it in both; clicks and
// double clicks on the kept part reach the view as its own.
//
// The view's own hidden rows and columns and widths are followed as they
// change; call sync() after anything else that changes its layout (a new
// header height, a new resize mode).
#include <QObject>
#include <QPointer>

class QTableView;
class QModelIndex;

namespace arap {

class FrozenColumns : public QObject {
    Q_OBJECT
public:
    // Attached to the view for its life; no column is kept until count().
    explicit FrozenColumns(QTableView* view);

    // The number of leading columns kept in view; 0 keeps none.
    int count() const { return m_count; }
    void setCount(int n);

    // The view over the kept columns (shown only while any is kept).
    QTableView* frozenView() const { return m_frozen; }
    // Its width in pixels: the kept columns that show.
    int frozenWidth() const;

    void sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void followColumn(int col, int newSize);
    void followRow(int row, int newSize);
    // The view keeps its current cell clear of the kept part.
    void keepCurrentInSight(const QModelIndex& current);

    QPointer<QTableView> m_view;
    QTableView* m_frozen = nullptr;
    int m_count = 0;
    bool m_following = false;
};

}  // namespace arap
