/*
 * Lays a second table view over the left edge of the first and keeps the two in step. sync copies
 * the whole state at once; after that, signals from the view's headers carry single changes
 * through followColumn and followRow, and place recomputes the overlay's position. Widths flow
 * both ways, so m_following marks the changes this class makes itself and stops them from being
 * written back. The view needs its model before sync can show the overlay.
 */
#include "platform/ui/FrozenColumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace arap {

FrozenColumns::FrozenColumns(QTableView* view) : QObject(view), m_view(view)
{
    m_frozen = new QTableView(view);
    m_frozen->setObjectName(view->objectName() + QStringLiteral("_frozen"));
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->verticalHeader()->hide();
    // Both vertical scroll bars must count in the same unit, rows or pixels, because their values
    // are copied to each other.
    m_frozen->setVerticalScrollMode(view->verticalScrollMode());
    m_frozen->hide();

    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int, int size) { followColumn(col, size); });
    connect(view->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { followRow(row, size); });
    // A kept column widened on the kept part widens the view's.
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // A size of 0 means a hidden section, not a width the user chose.
        if (m_following || !m_view || col >= m_count || size == 0) return;
        m_view->setColumnWidth(col, size);
    });
    // The two connections do not loop: a scroll bar emits valueChanged only when its value really
    // changes.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(), &QScrollBar::setValue);
    // The kept part's clicks are the view's.
    connect(m_frozen, &QAbstractItemView::clicked, view, [this](const QModelIndex& i) {
        if (m_view) {
            // The overlay takes no focus itself, so a click on it hands the keyboard to the view.
            m_view->setFocus(Qt::MouseFocusReason);
            emit m_view->clicked(i);
        }
    });
    connect(m_frozen, &QAbstractItemView::doubleClicked, view, [this](const QModelIndex& i) {
        if (m_view) emit m_view->doubleClicked(i);
    });
    connect(m_frozen, &QAbstractItemView::activated, view, [this](const QModelIndex& i) {
        if (m_view) emit m_view->activated(i);
    });
    // The viewport can change size while the view does not, for instance when a scroll bar
    // appears, so both are watched.
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

void FrozenColumns::setCount(int n)
{
    m_count = qMax(0, n);
    sync();
}

int FrozenColumns::frozenWidth() const
{
    int width = 0;
    if (!m_view || !m_frozen->model()) return 0;
    for (int c = 0; c < m_count && c < m_frozen->model()->columnCount(); ++c)
        if (!m_view->isColumnHidden(c)) width += m_view->columnWidth(c);
    return width;
}

void FrozenColumns::sync()
{
    if (!m_view) return;
    QAbstractItemModel* model = m_view->model();
    if (!model || m_count == 0) {
        m_frozen->hide();
        return;
    }
    m_following = true;
    if (m_frozen->model() != model) {
        m_frozen->setModel(model);
        // A reset or new columns show every column of the kept part again.
        connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumns::sync, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenColumns::sync, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &FrozenColumns::sync, Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::layoutChanged, this, &FrozenColumns::sync, Qt::UniqueConnection);
    }
    if (m_frozen->selectionModel() != m_view->selectionModel()) {
        // setModel gives the overlay a selection model of its own, so the shared one is set after
        // it; a selection then shows in both views.
        m_frozen->setSelectionModel(m_view->selectionModel());
        connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &FrozenColumns::keepCurrentInSight,
                Qt::UniqueConnection);
    }
    m_frozen->setSelectionBehavior(m_view->selectionBehavior());
    m_frozen->setSelectionMode(m_view->selectionMode());
    m_frozen->setWordWrap(m_view->wordWrap());
    m_frozen->setFont(m_view->font());
    m_frozen->setPalette(m_view->palette());
    m_frozen->setStyleSheet(m_view->styleSheet());
    m_frozen->setShowGrid(m_view->showGrid());
    m_frozen->horizontalHeader()->setVisible(m_view->horizontalHeader()->isVisible());
    m_frozen->horizontalHeader()->setDefaultAlignment(m_view->horizontalHeader()->defaultAlignment());
    m_frozen->verticalHeader()->setDefaultSectionSize(m_view->verticalHeader()->defaultSectionSize());
    for (int c = 0; c < model->columnCount(); ++c) {
        // With m_count 2 and five columns, columns 2 to 4 are hidden here and stay in the view.
        const bool hidden = c >= m_count || m_view->isColumnHidden(c);
        m_frozen->setColumnHidden(c, hidden);
        if (!hidden) {
            m_frozen->setColumnWidth(c, m_view->columnWidth(c));
            m_frozen->horizontalHeader()->setSectionResizeMode(c, m_view->horizontalHeader()->sectionResizeMode(c));
        }
    }
    // Rows are touched only where they differ, which spares a long list needless relayout.
    for (int r = 0; r < model->rowCount(); ++r) {
        const bool hidden = m_view->isRowHidden(r);
        if (m_frozen->isRowHidden(r) != hidden) m_frozen->setRowHidden(r, hidden);
        if (!hidden && m_frozen->rowHeight(r) != m_view->rowHeight(r)) m_frozen->setRowHeight(r, m_view->rowHeight(r));
    }
    m_following = false;
    place();
}

void FrozenColumns::followColumn(int col, int newSize)
{
    if (!m_view || m_count == 0 || col >= m_count || !m_frozen->model()) return;
    // The resize below makes the overlay's header signal back; the flag keeps that from setting
    // the view's width again.
    m_following = true;
    // Hiding a column sizes it to 0 first.
    const bool hidden = newSize == 0 || m_view->isColumnHidden(col);
    m_frozen->setColumnHidden(col, hidden);
    if (!hidden) m_frozen->setColumnWidth(col, newSize);
    m_following = false;
    place();
}

void FrozenColumns::followRow(int row, int newSize)
{
    if (!m_view || m_count == 0 || !m_frozen->model()) return;
    const bool hidden = newSize == 0 || m_view->isRowHidden(row);
    // The overlay's row header has no connection back to the view, so no guard is needed here.
    m_frozen->setRowHidden(row, hidden);
    if (!hidden) m_frozen->setRowHeight(row, newSize);
}

void FrozenColumns::place()
{
    if (!m_view) return;
    const int width = frozenWidth();
    if (m_count == 0 || width == 0) {
        m_frozen->hide();
        return;
    }
    const int frame = m_view->frameWidth();
    // With a frame of 1, a row header of 30 and kept columns of 80 and 120, the overlay starts at
    // 31 and is 200 wide; a 24 pixel header over a 300 pixel viewport makes it 324 high.
    const int left = frame + (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
    const int head = m_view->horizontalHeader()->isVisible() ? m_view->horizontalHeader()->height() : 0;
    m_frozen->horizontalHeader()->setFixedHeight(head);
    m_frozen->setGeometry(left, frame, width, m_view->viewport()->height() + head);
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
    m_frozen->show();
    m_frozen->raise();
}

void FrozenColumns::keepCurrentInSight(const QModelIndex& current)
{
    // Kept columns show on the overlay itself and need no scrolling.
    if (!m_view || !current.isValid() || current.column() < m_count) return;
    // A current cell that went under the kept part scrolls out from under it.
    const QRect cell = m_view->visualRect(current);
    const int kept = frozenWidth();
    if (cell.isValid() && cell.left() < kept) {
        QScrollBar* bar = m_view->horizontalScrollBar();
        // With 200 pixels kept and the cell's left edge at 150, the bar goes back by 50; this
        // counts on a bar that moves in pixels.
        bar->setValue(bar->value() - (kept - cell.left()));
    }
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        if (m_count > 0) place();
        break;
    default: break;
    }
    // The base class returns false, so the event still reaches the view; this filter only listens.
    return QObject::eventFilter(watched, event);
}

}  // namespace arap
