#pragma once
// What the processing lists do on their keys and when they unload: the
// column widths kept.
#include <QHash>
#include <QString>
#include <functional>

class QAction;
class QKeyEvent;

namespace arap {

class ColSet;
class VouchList;

// A key press on a list window: F3 presses "Filter", the card keys
// (Ctrl+P, Ctrl+F3 ...) their buttons, each only while enabled and shown.
// True when the press was such a key (the event is then accepted).
bool PressListKey(QKeyEvent* event, const QHash<QString, QAction*>& buttons,
                  const std::function<void(const QString& key)>& click);

// When a shown column's width changed, asks "是否保存列宽设置?" and keeps
// the widths on Yes.
void KeepChangedWidths(VouchList& grid, ColSet& colSet);

}  // namespace arap
