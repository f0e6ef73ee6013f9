#pragma once
// The room a window has on the screen it shows on, so dialogs sized for
// their content (a preview, a reference list, a result list) never outgrow
// the screen and never cut their title.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace arap {

// The screen's area for windows (less the task bar), less a title bar.
QRect ScreenRoom(const QWidget* w);
// The width a title bar needs for the window's title, its icon and buttons.
int TitleRoom(const QWidget& w);
// Sizes the window to `wanted`, at least its title's room, within the
// screen's room.
void ResizeWithinScreen(QWidget& w, const QSize& wanted);
// Moves the window to `at`, shifted back so that the whole of it (its
// buttons too) lies within the screen's room.
void MoveWithinScreen(QWidget& w, const QPoint& at);
// Widens a window about to show (as laid out or as sized) to its title's
// room; the modal helpers call it for every window they run.
void MakeRoomForTitle(QWidget& w);

}  // namespace arap
