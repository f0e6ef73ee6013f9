#pragma once
// What the month-end window and its detail list share: help ids, twips and
// the read-only tables.
#include <QAbstractItemView>
#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>

namespace arap::monthend {

inline constexpr int kHelpAr = 34008002;
inline constexpr int kHelpAp = 35007002;

// Twips to pixels at the forms' 15 twips a pixel.
inline int px(int twips) { return twips / 15; }

inline QTableWidget* readOnlyTable(QWidget* parent, const QStringList& headers)
{
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

// Row 0 is the header; rows from 1 the table's rows.
inline QString cellText(const QTableWidget* t, int r, int col)
{
    if (r == 0) {
        const QTableWidgetItem* h = t->horizontalHeaderItem(col);
        return h ? h->text() : QString();
    }
    const QTableWidgetItem* cell = t->item(r - 1, col);
    return cell ? cell->text() : QString();
}

}  // namespace arap::monthend
