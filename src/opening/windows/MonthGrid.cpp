/*
 * Keeps a fixed grid of twelve months whose items are created once in the constructor and
 * rewritten by each load. load derives every state from the first period and the last closed one,
 * then moves the current row to the month to act on. Callers count rows with the header as row 0,
 * while the table's items count from 0, so each access shifts by one.
 */
#include "opening/windows/MonthGrid.h"

#include "opening/MonthEnd.h"

#include <QHeaderView>

namespace arap {

MonthGrid::MonthGrid(QWidget* parent) : QTableWidget(12, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("月    份"), QStringLiteral("结账标志")});
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 2; ++c) {
            // Every cell gets its item here because load uses the state item without a null test
            // and setText skips a cell that has none.
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            setItem(r, c, item);
        }
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit monthDoubleClicked(row + 1); });
}

QString MonthGrid::monthName(int month) { return MonthName(month); }

QSize MonthGrid::sizeHint() const
{
    const int rows = verticalHeader()->defaultSectionSize() * rowCount();
    const int widest = qMax(fontMetrics().horizontalAdvance(kMonthNotStarted), fontMetrics().horizontalAdvance(QStringLiteral("十二月")));
    return QSize(2 * (widest + 24) + 2 * frameWidth(), horizontalHeader()->sizeHint().height() + rows + 2 * frameWidth());
}

void MonthGrid::load(int firstPeriod, int lastClosed, bool reopen)
{
    for (int m = 1; m <= 12; ++m) {
        setText(m, 0, monthName(m));
        QTableWidgetItem* state = item(m - 1, 1);
        // The colour is reset first, since a repeated load may find the month still red from an
        // earlier closing.
        state->setForeground(palette().text());
        // With firstPeriod 3 and lastClosed 4, months 1-2 are not started, 3-4 closed and 5-12
        // empty; the current row is month 5, or 4 with reopen.
        if (m < firstPeriod) {
            state->setText(kMonthNotStarted);
        } else if (m <= lastClosed) {
            state->setText(kMonthClosed);
            state->setForeground(QColor(255, 0, 0));
        } else {
            state->setText(QString());
        }
    }
    // Month 13 (all closed) or 0 (reopen with nothing closed) falls outside the range and leaves
    // the current row alone.
    const int month = reopen ? lastClosed : qMax(lastClosed + 1, firstPeriod);
    if (month >= 1 && month <= 12) {
        setCurrentCell(month - 1, 0);
        scrollToItem(item(month - 1, 0), QAbstractItemView::EnsureVisible);
    }
}

QString MonthGrid::text(int row, int col) const
{
    if (row == 0) {
        const QTableWidgetItem* h = horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* cell = item(row - 1, col);
    return cell ? cell->text() : QString();
}

void MonthGrid::setText(int row, int col, const QString& text)
{
    if (QTableWidgetItem* cell = row >= 1 ? item(row - 1, col) : nullptr) cell->setText(text);
}

// rowAt gives -1 where no row lies, which makes the result 0.
int MonthGrid::topRow() const { return rowAt(0) + 1; }

}  // namespace arap
