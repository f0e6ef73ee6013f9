#pragma once
// Where cards and lists open: at the size their content asks for (the
// window's size hint), maximised in the main window when they asked for it
// or when that size does not fit; an operator's own size, position and
// maximised state of a window come back the next time, and a window always
// opens inside the work area (or the screen without a host).
#include <QRect>
#include <QString>

class QWidget;

namespace arap {

struct WindowPlace {
    QRect geometry;  // of the frame, in the work area's coordinates
    bool maximized = false;
};

// The place of a frame of wanted size in an area: a kept place when there
// is one, moved and shrunk into the area; else the wanted size at the
// frame's position, maximised when asked or when it does not fit.
WindowPlace FitPlace(const QRect& area, const QRect& frame, const QSize& wanted, bool askMaximized,
                     const WindowPlace* kept);

// Shows a modeless window (as ShowModeless) placed as above; its place is
// kept when it closes, under its object name and the operator.
void ShowPlaced(QWidget* window);

// The settings group a window's place is kept under for the operator.
QString PlacementKey(const QString& windowName, const QString& userId);

}  // namespace arap
