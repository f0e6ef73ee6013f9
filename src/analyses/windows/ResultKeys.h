#pragma once

#include <QAction>
#include <QKeyEvent>
#include <QString>

#include <functional>

namespace arap {

// Ctrl+P prints and F3 (without Ctrl) finds in the analysis lists, as the
// tool bar would, and only while that button is there to press.
inline bool resultListKey(QKeyEvent* e, const std::function<QAction*(const QString&)>& button,
                          const std::function<void(const QString&)>& click,
                          const QString& findKey = QStringLiteral("TB_Find"))
{
    QString key;
    if (e->key() == Qt::Key_P && (e->modifiers() & Qt::ControlModifier)) key = QStringLiteral("TB_Print");
    else if (e->key() == Qt::Key_F3 && !(e->modifiers() & Qt::ControlModifier)) key = findKey;
    if (key.isEmpty()) return false;
    QAction* a = button(key);
    if (a && a->isEnabled() && a->isVisible()) click(key);
    return true;
}

}  // namespace arap
