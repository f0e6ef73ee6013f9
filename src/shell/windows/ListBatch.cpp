/*
 * Handles the keys of a list window and offers to save its column widths on unloading.
 */
#include "shell/windows/ListBatch.h"

#include "platform/suite/ColSet.h"
#include "platform/ui/VouchList.h"
#include "shell/MessageBox.h"
#include "shell/windows/CardWindow.h"

#include <QAction>
#include <QKeyEvent>

namespace arap {

bool PressListKey(QKeyEvent* event, const QHash<QString, QAction*>& buttons, const std::function<void(const QString& key)>& click)
{
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        const QAction* filter = buttons.value(QStringLiteral("filter"));
        if (filter && filter->isEnabled() && filter->isVisible()) click(QStringLiteral("Filter"));
        // F3 is used up even when the filter button is missing, disabled or hidden.
        event->accept();
        return true;
    }
    return PressCardKey(event, buttons, click);
}

void KeepChangedWidths(VouchList& grid, ColSet& colSet)
{
    QList<ColItem> layout = colSet.Cols().items();
    if (!grid.widthsChanged(layout)) return;
    if (SysMsgBox(QStringLiteral("是否保存列宽设置?"), mb::YesNo | mb::Question) != mb::IdYes) return;
    grid.takeWidths(layout);
    // The layout is a copy, so answering No changes nothing in colSet. Widths go back by field
    // name, and fields colSet does not know are skipped.
    for (const ColItem& c : layout)
        if (ColItem* item = colSet.Cols().Item(c.FieldName)) item->Width = c.Width;
    colSet.SaveWidths();
}

}  // namespace arap
