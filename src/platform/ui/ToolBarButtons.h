#pragma once
// A tool bar built from a table of buttons: each button an action named by
// its key, an empty key a separator.
#include <QHash>
#include <QString>

#include <functional>
#include <span>

class QAction;
class QToolBar;

namespace arap {

struct ToolBarButton {
    const char* key;
    const char* caption;
};

// Adds the table's buttons to the bar; a click calls `click` with the key as
// written. Returns the actions by their key in lower case.
QHash<QString, QAction*> AddToolBarButtons(QToolBar* bar, std::span<const ToolBarButton> buttons,
                                           const std::function<void(const QString& key)>& click);

}  // namespace arap
