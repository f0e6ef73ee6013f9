/*
 * Fits windows to the screen they show on. ScreenRoom gives the usable area and TitleRoom the
 * width a caption needs. The functions that resize or move a window take their limits from these
 * two, and the screen's room wins when a title would need more than it.
 */
#include "platform/modal/ScreenRoom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace arap {

namespace {

// A window manager's title bar: its height, and what its icon and three
// buttons take beside the title.
constexpr int kTitleBarHeight = 30;
constexpr int kTitleBarButtons = 120;

}  // namespace

QRect ScreenRoom(const QWidget* w)
{
    const QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return QRect(0, 0, 1280, 800 - kTitleBarHeight);
    return screen->availableGeometry().adjusted(0, kTitleBarHeight, 0, 0);
}

int TitleRoom(const QWidget& w)
{
    if (w.windowTitle().isEmpty()) return 0;
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(w.windowTitle()) + kTitleBarButtons;
}

void ResizeWithinScreen(QWidget& w, const QSize& wanted)
{
    const QSize room = ScreenRoom(&w).size();
    w.resize(qMin(qMax(wanted.width(), TitleRoom(w)), room.width()), qMin(wanted.height(), room.height()));
}

void MoveWithinScreen(QWidget& w, const QPoint& at)
{
    const QRect room = ScreenRoom(&w);
    const QSize size = w.testAttribute(Qt::WA_Resized) ? w.size() : w.sizeHint();
    // QRect::right() is left plus width less one, hence the + 1. In a room from 0 to 1919, a
    // window 400 wide asked for at 1800 lands on 1520; one wider than the room starts at its left
    // edge.
    const int x = qMax(room.left(), qMin(at.x(), room.right() + 1 - size.width()));
    const int y = qMax(room.top(), qMin(at.y(), room.bottom() + 1 - size.height()));
    w.move(x, y);
}

void MakeRoomForTitle(QWidget& w)
{
    if (!w.isWindow()) return;
    const int need = qMin(TitleRoom(w), ScreenRoom(&w).width());
    // Not sized yet: it would show at its layout's size.
    const QSize now = w.testAttribute(Qt::WA_Resized) ? w.size() : w.sizeHint();
    if (!now.isValid() || now.width() >= need) return;
    w.resize(need, now.height());
}

}  // namespace arap
