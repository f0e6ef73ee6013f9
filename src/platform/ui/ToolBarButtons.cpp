#include "platform/ui/ToolBarButtons.h"

#include <QAction>
#include <QKeySequence>
#include <QToolBar>

namespace arap {

namespace {

// The list windows' everyday buttons by Alt and a letter, the same in every
// window; none of them is a mnemonic of the desktop's menu bar.
QKeySequence altKeyOf(const QString& caption)
{
    static const QHash<QString, QKeySequence> keys = {
        {QStringLiteral("全选"), QKeySequence(Qt::ALT | Qt::Key_A)},
        {QStringLiteral("全消"), QKeySequence(Qt::ALT | Qt::Key_N)},
        {QStringLiteral("确认"), QKeySequence(Qt::ALT | Qt::Key_O)},
        {QStringLiteral("制单"), QKeySequence(Qt::ALT | Qt::Key_Z)},
        {QStringLiteral("冲销"), QKeySequence(Qt::ALT | Qt::Key_R)},
    };
    return keys.value(caption);
}

}  // namespace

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
        if (const QKeySequence alt = altKeyOf(a->text()); !alt.isEmpty()) a->setShortcut(alt);
        QObject::connect(a, &QAction::triggered, bar, [click, key] { click(key); });
        actions.insert(key.toLower(), a);
    }
    return actions;
}

}  // namespace arap
