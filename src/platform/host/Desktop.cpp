/*
 * Builds the main window from an MDI area for forms, a dock with the command tree and a status
 * bar, and can also draw that window with the others over it into one image. A command picked in
 * the tree goes out again as commandChosen. Forms come in through ShowForm, which gives each a
 * subwindow; activating, tiling and lookup then work from the area's own subwindow list, so no
 * second list has to be kept in step. Closing first asks m_closeGuard.
 */
#include "platform/host/Desktop.h"

#include "platform/host/CommandTree.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>

namespace arap {

namespace {

// The work area: a quiet background with the module's name while no
// window is open.
class WorkArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;
    // An empty title suppresses the subtitle as well. These are plain fields, so setting them
    // repaints nothing; setBanner asks for the update itself.
    QString title;
    QString subtitle;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QMdiArea::paintEvent(e);
        if (title.isEmpty()) return;
        // A scroll area's paint event belongs to its viewport, so the painter has to be opened on
        // that and not on the area.
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const QRect r = viewport()->rect();
        QFont big = font();
        big.setPointSize(30);
        big.setBold(true);
        p.setFont(big);
        p.setPen(QColor(0xA9, 0xBB, 0xCD));
        // The title's band ends two fifths down and the subtitle starts 8 pixels below it. With a
        // height of 700, mid is 280: the title fills 220 to 280 and the subtitle starts at 288.
        const int mid = r.height() * 2 / 5;
        p.drawText(QRect(0, mid - 60, r.width(), 60), Qt::AlignCenter, title);
        QFont small = font();
        small.setPointSize(12);
        p.setFont(small);
        p.setPen(QColor(0x8A, 0x9D, 0xB1));
        p.drawText(QRect(0, mid + 8, r.width(), 160), Qt::AlignHCenter | Qt::AlignTop, subtitle);
    }
};

}  // namespace

Desktop::Desktop(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmDesktop"));
    m_area = new WorkArea(this);
    m_area->setObjectName(QStringLiteral("WorkArea"));
    m_area->setViewMode(QMdiArea::SubWindowView);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QLinearGradient bg(0, 0, 0, 900);
    bg.setColorAt(0, QColor(0xEE, 0xF2, 0xF7));
    bg.setColorAt(1, QColor(0xD9, 0xE2, 0xEC));
    m_area->setBackground(bg);
    setCentralWidget(m_area);

    m_dock = new QDockWidget(QStringLiteral("业务导航"), this);
    m_dock->setObjectName(QStringLiteral("CommandDock"));
    // Shown and hidden through the module's "显示命令窗口" item only.
    m_dock->setFeatures(QDockWidget::DockWidgetMovable);
    m_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_tree = new CommandTree(m_dock);
    m_tree->setObjectName(QStringLiteral("HostCommandTree"));
    m_tree->setMinimumWidth(220);
    m_dock->setWidget(m_tree);
    addDockWidget(Qt::LeftDockWidgetArea, m_dock);
    connect(m_tree, &CommandTree::OnCommand, this, &Desktop::commandChosen);

    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("DesktopStatus"));
    // The first panel has stretch 2 against 1 for the other two, so it gets the larger share of
    // the spare width.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(sb);
        m_panels[i]->setContentsMargins(6, 0, 12, 0);
        sb->addWidget(m_panels[i], i == 0 ? 2 : 1);
    }
    m_dbLabel = new QLabel(sb);
    m_dbLabel->setContentsMargins(6, 0, 6, 0);
    // A permanent widget stays in sight while a temporary status message covers the panels added
    // above.
    sb->addPermanentWidget(m_dbLabel);
    resize(1200, 760);
}

Desktop::~Desktop() = default;

// A modal dialog comes before any subwindow. When the area has no active subwindow, the topmost
// one is taken, which stacking order puts last. Null means that no form is open.
QWidget* Desktop::GetActiveForm()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QMdiSubWindow* sub = m_area->activeSubWindow()) return sub->widget();
    const QList<QMdiSubWindow*> subs = m_area->subWindowList(QMdiArea::StackingOrder);
    return subs.isEmpty() ? nullptr : subs.last()->widget();
}

void Desktop::ShowForm(QWidget* form)
{
    QMdiSubWindow* sub = m_area->addSubWindow(form);
    // The form is a child of its frame, so closing the frame deletes both.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(form->windowIcon());
    // A window closing itself goes without its frame, which would be left
    // empty (covering the work area when maximised).
    connect(form, &QObject::destroyed, sub, &QWidget::close, Qt::QueuedConnection);
    // The keyboard goes back to the command tree once the window the user
    // worked in has closed and no other took its place.
    QPointer<QWidget> tree = m_tree;
    // When the desktop is torn down, the tree or the area may go before a form does, so the
    // handler holds guarded pointers and tests them.
    QPointer<QMdiArea> area = m_area;
    connect(form, &QObject::destroyed, this, [tree, area] {
        if (!tree) return;
        // The check waits for the event loop, because while the form is being destroyed its frame
        // may still be in the area and count as current.
        QTimer::singleShot(0, tree, [tree, area] {
            if (area && area->currentSubWindow()) return;
            tree->setFocus(Qt::OtherFocusReason);
        });
    });
    form->show();
    sub->show();
    // Activation comes after show(), since the area does not activate a hidden subwindow.
    m_area->setActiveSubWindow(sub);
}

// A form in the area is activated there, and restored first if minimised. Any other form is taken
// to have a window of its own, which is raised instead.
void Desktop::BringToFront(QWidget* form)
{
    for (QMdiSubWindow* sub : m_area->subWindowList()) {
        if (sub->widget() != form) continue;
        if (sub->isMinimized()) sub->showNormal();
        m_area->setActiveSubWindow(sub);
        return;
    }
    form->window()->raise();
    form->window()->activateWindow();
}

bool Desktop::HasForms() { return !m_area->subWindowList().isEmpty(); }

void Desktop::ArrangeForms(FormArrangement how)
{
    if (how == FormArrangement::Cascade) {
        m_area->cascadeSubWindows();
        return;
    }
    const QRect area = m_area->viewport()->rect();
    QList<QMdiSubWindow*> shown, icons;
    // Hidden subwindows take no part. The rest are split by state and keep the order they were
    // created in, so repeated tiling gives the same places.
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isVisible()) continue;
        (sub->isMinimized() ? icons : shown) << sub;
    }
    if (how == FormArrangement::ArrangeIcons) {
        // The minimised ones in a row along the bottom, wrapping upwards.
        int x = 0, y = area.bottom() + 1;
        // In an area 500 wide and 400 high, icons of 200 by 30 go to (0, 370) and (200, 370); the
        // third would reach 600, so it wraps to (0, 340). The x > 0 test lets an icon wider than
        // the area still have a row.
        for (QMdiSubWindow* sub : icons) {
            const QSize size = sub->size();
            if (x > 0 && x + size.width() > area.width()) {
                x = 0;
                y -= size.height();
            }
            sub->move(x, y - size.height());
            x += size.width();
        }
        return;
    }
    if (shown.isEmpty()) return;
    // Horizontal tiling stacks the windows as bands across the whole width;
    // vertical tiling sets them side by side. Minimised ones stay as they are.
    const bool bands = how == FormArrangement::TileHorizontal;
    // Both edges of a band come from the same formula, so rounding leaves no gap and the last band
    // reaches the end. Three windows in a height of 100 start at 0, 33 and 66 and are 33, 33 and
    // 34 high.
    const int n = int(shown.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = shown.at(i);
        if (sub->isMaximized()) sub->showNormal();
        const QRect r = bands ? QRect(0, area.height() * i / n, area.width(), area.height() * (i + 1) / n - area.height() * i / n)
                              : QRect(area.width() * i / n, 0, area.width() * (i + 1) / n - area.width() * i / n, area.height());
        sub->setGeometry(r);
    }
}

void Desktop::setBanner(const QString& title, const QString& subtitle)
{
    // The cast holds because the constructor puts a WorkArea into m_area.
    auto* area = static_cast<WorkArea*>(m_area);
    area->title = title;
    area->subtitle = subtitle;
    area->viewport()->update();
}

void Desktop::setMenu(const QDomDocument& menu) { m_tree->SetMenu(menu); }

QDomDocument Desktop::ReloadMenu(const QString& sysId, const QDomDocument& menu)
{
    (void)sysId;
    setMenu(menu);
    return menu;
}

// The menu bar does not take ownership of the menus; they stay with whoever made them.
void Desktop::adoptMenus(const QList<QMenu*>& menus)
{
    menuBar()->clear();
    for (QMenu* m : menus) menuBar()->addMenu(m);
}

void Desktop::setStatusTexts(const QStringList& texts, const QStringList& toolTips)
{
    // value() gives an empty string past the end of a list, so a short list blanks the remaining
    // panels and entries after the third are ignored.
    for (int i = 0; i < 3; ++i) {
        m_panels[i]->setText(texts.value(i));
        m_panels[i]->setToolTip(toolTips.value(i));
    }
}

void Desktop::setDatabaseText(const QString& text)
{
    m_dbLabel->setText(text);
    m_dbLabel->setToolTip(text);
}

// Panels are numbered from 1 here, so panel 1 reads m_panels[0]; a number outside 1 to 3 gives an
// empty string.
QString Desktop::statusText(int panel) const { return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->text() : QString(); }

// Takes over a saved position and size only when all four values are present, read as whole
// numbers and give a positive size. Otherwise it returns false and the geometry stays as it was.
bool Desktop::restoreGeometryFrom(QSettings& settings)
{
    QSettings* s = &settings;
    s->beginGroup(QStringLiteral("Settings"));
    bool okL = false, okT = false, okW = false, okH = false;
    const int left = s->value(QStringLiteral("MainLeft")).toString().toInt(&okL);
    const int top = s->value(QStringLiteral("MainTop")).toString().toInt(&okT);
    const int width = s->value(QStringLiteral("MainWidth")).toString().toInt(&okW);
    const int height = s->value(QStringLiteral("MainHeight")).toString().toInt(&okH);
    // The group is closed before the early return, so the caller's settings object comes back at
    // the level it was passed in.
    s->endGroup();
    if (!(okL && okT && okW && okH) || width <= 0 || height <= 0) return false;
    // The stored values are in twips and are converted to pixels here.
    QRect r(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
    // A position off every screen (another monitor set-up) is not taken.
    if (const QScreen* screen = QApplication::screenAt(r.center()); !screen) r.moveTopLeft(QPoint(0, 0));
    setGeometry(r);
    return true;
}

// Without a guard the window closes freely; a guard that answers false keeps it open.
void Desktop::closeEvent(QCloseEvent* event)
{
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

namespace {

constexpr int kTitleHeight = 26;

// A window's title bar, as a window manager would draw it.
void drawFrame(QPainter& p, const QRect& client, const QString& title, bool active)
{
    // The bar sits above the client area and is one pixel wider on each side. A client at (1, 26)
    // and 800 wide gets a bar at (0, 0) that is 802 wide.
    const QRect bar(client.left() - 1, client.top() - kTitleHeight, client.width() + 2, kTitleHeight);
    p.fillRect(bar, active ? QColor(0x2F, 0x5D, 0x8C) : QColor(0x8A, 0x99, 0xA8));
    p.setPen(QColor(0x55, 0x66, 0x77));
    p.drawRect(QRect(bar.topLeft(), QPoint(bar.right(), client.bottom() + 1)));
    p.setPen(Qt::white);
    QFont f = QApplication::font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(bar.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
}

}  // namespace

QImage RenderDesktop(QWidget* desktop)
{
    const QSize inner = desktop->size();
    // Leaves room for the title bar above and a one-pixel edge on the other sides: a desktop of
    // 1200 by 760 gives an image of 1202 by 787.
    QImage img(inner.width() + 2, inner.height() + kTitleHeight + 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0x55, 0x66, 0x77));
    QPainter p(&img);
    const QPoint origin(1, kTitleHeight);
    p.drawPixmap(origin, desktop->grab());
    // The desktop's bar has the active colour only while no modal window is open.
    drawFrame(p, QRect(origin, inner), desktop->windowTitle(), QApplication::activeModalWidget() == nullptr);

    // Other visible windows: ordinary ones first, modal ones over them, the
    // active modal window last.
    QList<QWidget*> others;
    QList<QWidget*> modal;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == desktop || !w->isVisible() || w->isMinimized() || w->windowType() == Qt::ToolTip ||
            w->windowType() == Qt::Popup)
            continue;
        (w->isModal() ? modal : others) << w;
    }
    // Later windows are painted over earlier ones, so the active modal window is moved to the end
    // of its list.
    if (QWidget* active = QApplication::activeModalWidget(); active && modal.removeOne(active)) modal << active;
    const QPoint base = desktop->geometry().topLeft();
    for (QWidget* w : others + modal) {
        // Screen coordinates become image coordinates. With the desktop at (100, 50), a dialog at
        // (300, 250) lands at (201, 226).
        QRect r(w->geometry().topLeft() - base + origin, w->size());
        // A window placed outside the desktop is shown centred on it.
        if (!QRect(origin, inner).contains(r.topLeft()) || r.top() - kTitleHeight < 0)
            r.moveCenter(QRect(origin, inner).center());
        drawFrame(p, r, w->windowTitle(), w == QApplication::activeModalWidget());
        p.drawPixmap(r.topLeft(), w->grab());
    }
    // Painting ends before the image is returned, so no painter is still active on it.
    p.end();
    return img;
}

}  // namespace arap
