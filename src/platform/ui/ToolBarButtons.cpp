#include "platform/ui/ToolBarButtons.h"

#include <QAction>
#include <QToolBar>

namespace arap {

QHash<QString, QAction*> AddToolBarButtons(QToolBar* bar, std::span<const ToolBarButton> buttons,
                                           const std::function<void(const QString& key)>& click)
{
    QHash<QString, QAction*> actions;
    for (const ToolBarButton& b : buttons) {
        const QString key = QLatin1String(b.key);
        if (key.isEmpty()) {
            bar->addSeparator();
            continue;
        }
        QAction* a = bar->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(key);
        a->setToolTip(a->text());
        QObject::connect(a, &QAction::triggered, bar, [click, key] { click(key); });
        actions.insert(key.toLower(), a);
    }
    return actions;
}

}  // namespace arap
