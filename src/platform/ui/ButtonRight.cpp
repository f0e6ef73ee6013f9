/*
 * Hides a tool bar's forbidden buttons by matching object names against the keys from
 * HiddenButtons, first among its actions, then among its child button widgets.
 */
#include "platform/ui/ButtonRight.h"

#include "platform/db/Error.h"
#include "platform/suite/ButtonRights.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

namespace arap {

int ButtonRight::apply(const QString& key, Login& login, QWidget* toolBar)
{
    if (!toolBar) return 0;
    QStringList hidden;
    try {
        hidden = HiddenButtons(login, key);
    } catch (const Error&) {
        // Nothing has been hidden yet at this point, so a failed read of the rights leaves the bar
        // untouched.
        return 0;
    }
    int count = 0;
    const auto named = [&hidden](const QString& name) { return !name.isEmpty() && hidden.contains(name, Qt::CaseInsensitive); };
    for (QAction* a : toolBar->actions())
        if (named(a->objectName())) {
            a->setVisible(false);
            ++count;
        }
    for (QAbstractButton* b : toolBar->findChildren<QAbstractButton*>())
        if (named(b->objectName()) && b->isVisibleTo(toolBar)) {
            b->setVisible(false);
            ++count;
        }
    return count;
}

}  // namespace arap
