/*
 * Edits a column layout in a grid and writes it back only on OK. fill puts the columns into cells,
 * editedItems reads the cells back over m_items, and move does both around a swap. A grid row and
 * its m_items index must stay equal, which is why rows are moved only through fill. m_shownSort,
 * set once in the constructor, tells a sort the user chose from one that merely came out of the
 * order text. accept compares the result with the layout and saves when something differs.
 */
#include "platform/ui/ColSetDialog.h"

#include "platform/modal/ExecModal.h"

#include <QComboBox>
#include <QSet>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arap {

namespace {
// Parallel lists: a combo index picks the same entry in both, so a change to one needs the same
// change in the other.
const QStringList kSorts{QString(), QStringLiteral("asc"), QStringLiteral("desc")};
const QStringList kSortNames{QStringLiteral("不排序"), QStringLiteral("升序"), QStringLiteral("降序")};
}  // namespace

ColSetDialog::ColSetDialog(ColSet& colSet, QWidget* parent) : QDialog(parent), m_colSet(colSet)
{
    setObjectName(QStringLiteral("ColSetDialog"));
    setWindowTitle(QStringLiteral("栏目设置"));
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("grdCols"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("显示"), QStringLiteral("栏目名称"), QStringLiteral("宽度"), QStringLiteral("排序")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* up = new QPushButton(QStringLiteral("上移"), this);
    auto* down = new QPushButton(QStringLiteral("下移"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    up->setObjectName(QStringLiteral("cmdUp"));
    down->setObjectName(QStringLiteral("cmdDown"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    ok->setDefault(true);
    connect(up, &QPushButton::clicked, this, &ColSetDialog::moveUp);
    connect(down, &QPushButton::clicked, this, &ColSetDialog::moveDown);
    connect(ok, &QPushButton::clicked, this, &ColSetDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ColSetDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(520, 420);
    // The list is read in the order text's order: show it as the columns'
    // sorts, so that what the dialog shows is what the list does.
    QHash<QString, QString> byOrder;
    // For "dDate desc, cCode" byOrder maps ddate to desc and ccode to asc; a term without a
    // direction counts as ascending.
    for (const QString& term : colSet.OrderText().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = term.simplified().split(QLatin1Char(' '));
        byOrder.insert(words.value(0).toLower(),
                       words.value(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("desc")
                                                                                                : QStringLiteral("asc"));
    }
    for (const ColItem& c : colSet.Cols().items()) {
        const QString own = NormalSort(c.Sort);
        m_shownSort.insert(c.FieldName, own.isEmpty() ? byOrder.value(c.FieldName.toLower()) : own);
    }
    // fill reads m_shownSort, so the map has to be complete first.
    fill(colSet.Cols().items());
}

void ColSetDialog::fill(const QList<ColItem>& items)
{
    m_items = items;
    // Dropping to zero rows first discards the old cells and combo boxes before new ones are set.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(items.size()));
    for (int row = 0; row < items.size(); ++row) {
        const ColItem& c = items[row];
        auto* shown = new QTableWidgetItem;
        shown->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        shown->setCheckState(c.Visible ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(row, 0, shown);
        m_grid->setItem(row, 1, new QTableWidgetItem(c.Caption));
        m_grid->setItem(row, 2, new QTableWidgetItem(QString::number(c.Width)));
        auto* sort = new QComboBox(m_grid);
        sort->addItems(kSortNames);
        const QString sortShown = NormalSort(c.Sort).isEmpty() ? m_shownSort.value(c.FieldName) : NormalSort(c.Sort);
        // indexOf gives -1 for a sort outside the list; the row then shows as unsorted.
        sort->setCurrentIndex(std::max<qsizetype>(0, kSorts.indexOf(sortShown)));
        m_grid->setCellWidget(row, 3, sort);
    }
}

QList<ColItem> ColSetDialog::editedItems() const
{
    // Starting from a copy keeps the fields the grid does not show.
    QList<ColItem> out = m_items;
    for (int row = 0; row < out.size(); ++row) {
        ColItem& c = out[row];
        c.Visible = m_grid->item(row, 0)->checkState() == Qt::Checked;
        c.Caption = m_grid->item(row, 1)->text();
        bool ok = false;
        const int width = m_grid->item(row, 2)->text().trimmed().toInt(&ok);
        // Text that is no number, or a negative one, leaves the old width; 0 is accepted.
        if (ok && width >= 0) c.Width = width;
        const auto* sort = qobject_cast<const QComboBox*>(m_grid->cellWidget(row, 3));
        const QString chosen = sort ? kSorts.value(sort->currentIndex()) : QString();
        // A sort left as shown keeps the column's own setting.
        if (chosen != m_shownSort.value(c.FieldName)) c.Sort = chosen;
    }
    return out;
}

void ColSetDialog::move(int step)
{
    const int row = m_grid->currentRow();
    const int to = row + step;
    // No current row gives -1; the first row cannot go up, nor the last one down.
    if (row < 0 || to < 0 || to >= m_grid->rowCount()) return;
    // Captions and widths typed so far are read back first, since fill rebuilds the cells from
    // items.
    QList<ColItem> items = editedItems();
    items.swapItemsAt(row, to);
    fill(items);
    m_grid->setCurrentCell(to, 1);
}

void ColSetDialog::accept()
{
    QList<ColItem> items = editedItems();
    // Pos is renumbered from the row order, starting at 0.
    for (int i = 0; i < items.size(); ++i) items[i].Pos = i;
    // This refers to the layout's own list, so the comparison below must finish before setItems
    // replaces it.
    const QList<ColItem>& before = m_colSet.Cols().items();
    m_changed = false;
    // Sorts changed: the order text follows them. Columns already in it keep
    // their rank; newly sorted ones follow in the rows' order.
    bool sortsChanged = false;
    QHash<QString, QString> chosenOf;
    QStringList sortedFields;
    for (int row = 0; row < items.size(); ++row) {
        const auto* sort = qobject_cast<const QComboBox*>(m_grid->cellWidget(row, 3));
        const QString chosen = sort ? kSorts.value(sort->currentIndex()) : QString();
        if (chosen != m_shownSort.value(items[row].FieldName)) sortsChanged = true;
        if (chosen.isEmpty()) continue;
        chosenOf.insert(items[row].FieldName.toLower(), chosen);
        sortedFields << items[row].FieldName;
    }
    QStringList order;
    QSet<QString> ranked;
    // Adds a field once, and only if it has a sort now, so a cleared sort drops out of the order
    // text.
    const auto addTerm = [&](const QString& field) {
        const QString key = field.toLower();
        if (!chosenOf.contains(key) || ranked.contains(key)) return;
        ranked.insert(key);
        order << field + (chosenOf.value(key) == QLatin1String("desc") ? QStringLiteral(" DESC") : QString());
    };
    // With "cCode, dDate DESC" in the text and iAmount newly ascending, the result is "cCode,
    // dDate DESC, iAmount"; clearing cCode as well leaves "dDate DESC, iAmount".
    for (const QString& term : m_colSet.OrderText().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = term.simplified().section(QLatin1Char(' '), 0, 0).toLower();
        for (const QString& field : sortedFields)
            if (field.toLower() == key) addTerm(field);
    }
    for (const QString& field : sortedFields) addTerm(field);
    if (sortsChanged) {
        // Once one sort changes, each row's shown sort becomes its own setting, including those
        // that had come from the order text.
        for (int row = 0; row < items.size(); ++row) {
            const auto* sort = qobject_cast<const QComboBox*>(m_grid->cellWidget(row, 3));
            items[row].Sort = sort ? kSorts.value(sort->currentIndex()) : QString();
        }
        m_colSet.setOrderText(order.join(QStringLiteral(", ")));
        m_changed = true;
    }
    // Rows are compared by index, so a mere move shows up as differing field names. value(i)
    // yields a default column where the old list is shorter.
    for (int i = 0; i < items.size(); ++i) {
        const ColItem& a = items[i];
        const ColItem& b = before.value(i);
        if (a.FieldName != b.FieldName || a.Caption != b.Caption || a.Visible != b.Visible || a.Width != b.Width ||
            NormalSort(a.Sort) != NormalSort(b.Sort))
            m_changed = true;
    }
    if (m_changed) {
        // The new columns are set before SaveWidths runs, and the signal goes out last, so
        // listeners find the new layout.
        m_colSet.Cols().setItems(items);
        m_colSet.SaveWidths();
        emit layoutChanged();
    }
    QDialog::accept();
}

bool ColSetDialog::Edit(ColSet& colSet, QWidget* parent)
{
    ColSetDialog d(colSet, parent);
    // OK without any difference also returns false, so the caller can skip a reload.
    return ExecModal(d) == QDialog::Accepted && d.changed();
}

}  // namespace arap
