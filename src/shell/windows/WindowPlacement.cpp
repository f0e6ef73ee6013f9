/*
 * Opens a window at a fitting place and remembers where it was left. ShowPlaced shows the form
 * first so that its frame exists, has FitPlace work out the place from the settings or the size
 * hint, and attaches a PlacementKeeper that stores the place on close. Loading and storing share
 * the group named by PlacementKey, so the form needs its object name before ShowPlaced. The
 * geometry is the frame's: the MDI subwindow if there is one, otherwise the form itself.
 */
#include "shell/windows/WindowPlacement.h"

#include "shell/Globals.h"
#include "shell/windows/Forms.h"
#include "shell/windows/UserSettings.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <optional>

namespace arap {

namespace {

QWidget* frameOf(QWidget* form)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    return sub ? static_cast<QWidget*>(sub) : form;
}

QRect areaOf(QWidget* frame)
{
    // A subwindow is positioned relative to the viewport, whose rectangle starts at (0, 0), while
    // a free window uses screen coordinates; the area must match the frame's own system.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && sub->mdiArea()) return sub->mdiArea()->viewport()->rect();
    const QScreen* screen = frame->screen();
    return screen ? screen->availableGeometry() : QRect();
}

std::optional<WindowPlace> keptPlace(const QString& key)
{
    auto s = OpenUserSettings();
    s->beginGroup(key);
    std::optional<WindowPlace> kept;
    const QSize size = s->value(QStringLiteral("Size")).toSize();
    // Without a usable size the whole entry is ignored, and the window opens as if nothing had
    // been kept.
    if (size.isValid() && !size.isEmpty()) {
        WindowPlace p;
        p.geometry = QRect(s->value(QStringLiteral("Position")).toPoint(), size);
        p.maximized = s->value(QStringLiteral("Maximized")).toBool();
        kept = p;
    }
    s->endGroup();
    return kept;
}

// Keeps the window's place when it closes (even a close the window then
// refuses: the place is the operator's either way).
class PlacementKeeper : public QObject {
public:
    // The form owns the keeper, so the filter lives exactly as long as the form.
    PlacementKeeper(QWidget* form, QString key) : QObject(form), m_key(std::move(key)) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the close before the form does, while the frame still has its geometry;
        // returning false lets the event go on.
        if (event->type() == QEvent::Close) save(frameOf(static_cast<QWidget*>(watched)));
        return false;
    }

private:
    void save(const QWidget* frame) const
    {
        auto s = OpenUserSettings();
        s->beginGroup(m_key);
        const bool maximized = frame->isMaximized();
        s->setValue(QStringLiteral("Maximized"), maximized);
        // A maximised frame keeps the size it had before.
        if (!maximized && !frame->isMinimized()) {
            s->setValue(QStringLiteral("Size"), frame->size());
            s->setValue(QStringLiteral("Position"), frame->pos());
        }
        s->endGroup();
    }

    QString m_key;
};

}  // namespace

QString PlacementKey(const QString& windowName, const QString& userId)
{
    return QStringLiteral("Placement/%1_%2").arg(windowName, userId);
}

WindowPlace FitPlace(const QRect& area, const QRect& frame, const QSize& wanted, bool askMaximized, const WindowPlace* kept)
{
    WindowPlace p;
    if (kept) {
        p = *kept;
    } else {
        p.geometry = QRect(frame.topLeft(), wanted.isValid() ? wanted : frame.size());
        // A wanted 1200 x 700 in an area 1000 wide asks for maximising; an invalid wanted size has
        // negative sides and never does.
        p.maximized = askMaximized || (area.isValid() && (wanted.width() > area.width() || wanted.height() > area.height()));
    }
    if (!area.isValid()) return p;
    QRect g = p.geometry;
    // Shrinking comes before moving, otherwise the upper bound below could fall under the lower
    // one.
    g.setSize(g.size().boundedTo(area.size()));
    // QRect's right edge is inclusive: in an area from 0 to 999 a frame 400 wide may start at 600
    // at most, so a kept left of 900 becomes 600.
    g.moveTo(qBound(area.left(), g.left(), area.right() - g.width() + 1),
             qBound(area.top(), g.top(), area.bottom() - g.height() + 1));
    p.geometry = g;
    return p;
}

void ShowPlaced(QWidget* window)
{
    if (!window) return;
    // Read before showing, because the flag is cleared below for a framed form.
    const bool askMaximized = window->windowState().testFlag(Qt::WindowMaximized);
    const QSize hint = window->sizeHint();
    ShowModeless(window);
    QWidget* frame = frameOf(window);
    QSize wanted = hint;
    if (frame != window) {
        // The form inside a frame is never maximised itself: its frame is.
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
        // The hint covers only the form, so the frame's borders are added: a frame of 816 x 639
        // around a form of 800 x 600 adds 16 x 39. A negative difference counts as 0.
        wanted += (frame->size() - window->size()).expandedTo(QSize(0, 0));
    }
    const QString key = PlacementKey(window->objectName(), hasGlobals() ? globals().userId : QString());
    const std::optional<WindowPlace> kept = keptPlace(key);
    const WindowPlace p = FitPlace(areaOf(frame), frame->geometry(), wanted, askMaximized, kept ? &*kept : nullptr);
    if (p.maximized) {
        // The normal geometry is set first, so that restoring the maximised frame has a fitting
        // size to return to.
        frame->setGeometry(p.geometry);
        frame->showMaximized();
    } else {
        if (frame->isMaximized()) frame->showNormal();
        frame->setGeometry(p.geometry);
    }
    new PlacementKeeper(window, key);
}

}  // namespace arap
