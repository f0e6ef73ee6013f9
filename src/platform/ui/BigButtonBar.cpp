/*
 * Shares one set of QAction objects between a tool bar and a second bar of large buttons. Because
 * the actions are shared, an icon set or a separator hidden through one bar shows in both. The
 * actions' object names are the keys that select the pictures. Redraw takes the button list again
 * before it collapses separators; after the large bar is shown or hidden, arrange has to run so
 * that the tool bar takes the opposite state.
 */
#include "platform/ui/BigButtonBar.h"

#include <QAction>
#include <QBoxLayout>
#include <QHash>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace arap {

namespace {

// The picture size of the large buttons (display style 2).
constexpr int kLargeSize = 32;

}  // namespace

QIcon BigButtonBar::picture(const QWidget* window, const QString& key)
{
    // Buttons that do the same thing on cards and lists share a picture:
    // "update" and "refresh" both load again, "vouch" and "balance" both
    // open the row's card.
    static const QHash<QString, QStyle::StandardPixmap> pictures{
        {"print", QStyle::SP_DialogSaveButton},      {"preview", QStyle::SP_FileDialogContentsView},
        {"output", QStyle::SP_DriveFDIcon},          {"out", QStyle::SP_DriveFDIcon},
        {"exit", QStyle::SP_DialogCloseButton},          {"copy", QStyle::SP_FileDialogNewFolder},
        {"add", QStyle::SP_FileIcon},                {"modify", QStyle::SP_FileDialogDetailedView},
        {"delete", QStyle::SP_TrashIcon},            {"save", QStyle::SP_DialogApplyButton},
        {"cancel", QStyle::SP_DialogCancelButton},   {"sign", QStyle::SP_DialogYesButton},
        {"cancelsign", QStyle::SP_DialogNoButton},   {"viewea", QStyle::SP_FileDialogInfoView},
        {"addline", QStyle::SP_ArrowDown},           {"delline", QStyle::SP_ArrowUp},
        {"locate", QStyle::SP_FileDialogStart},      {"first", QStyle::SP_MediaSkipBackward},
        {"previous", QStyle::SP_MediaSeekBackward},  {"next", QStyle::SP_MediaSeekForward},
        {"last", QStyle::SP_MediaSkipForward},       {"hx", QStyle::SP_DialogResetButton},
        {"chg", QStyle::SP_BrowserReload},           {"register", QStyle::SP_FileDialogListView},
        {"update", QStyle::SP_BrowserReload},        {"refresh", QStyle::SP_BrowserReload},
        {"help", QStyle::SP_DialogHelpButton},       {"quit", QStyle::SP_DialogCloseButton},
        {"appendix", QStyle::SP_DirOpenIcon},        {"selectall", QStyle::SP_DialogOkButton},
        {"cancelall", QStyle::SP_BrowserStop},       {"filter", QStyle::SP_MessageBoxQuestion},
        {"vouch", QStyle::SP_FileLinkIcon},          {"balance", QStyle::SP_FileLinkIcon},
        {"contract", QStyle::SP_MessageBoxInformation}, {"column", QStyle::SP_TitleBarMaxButton},
    };
    // The table's keys are lower case, so the lookup folds the case first.
    const auto it = pictures.constFind(key.toLower());
    if (it == pictures.constEnd()) return QIcon();
    QIcon icon = window->style()->standardIcon(*it);
    // An icon never grows past its largest picture: give it a large one,
    // so the large bar shows large buttons.
    QSize largest;
    // An unset QSize has width -1, so the first size wins; an icon that reports no sizes leaves
    // largest invalid and is returned unchanged. With 16 and 24 available, the 24 pixel picture is
    // scaled to 32 and added.
    for (const QSize& s : icon.availableSizes())
        if (s.width() > largest.width()) largest = s;
    if (largest.isValid() && largest.width() < kLargeSize)
        icon.addPixmap(icon.pixmap(largest).scaled(kLargeSize, kLargeSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return icon;
}

BigButtonBar::BigButtonBar(QToolBar* bar, QWidget* parent) : QToolBar(parent), m_bar(bar)
{
    setObjectName(QStringLiteral("CTBCtrl1"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    SetDisplayStyle(2);
    takeButtons();
    // Hidden explicitly before it enters the layout, since a layout shows child widgets that were
    // not.
    hide();
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) {
        const int at = box->indexOf(bar);
        // A tool bar at index 2 puts this bar at 3. A tool bar outside the layout gives -1, and
        // this bar goes to the top.
        box->insertWidget(at < 0 ? 0 : at + 1, this);
    }
}

void BigButtonBar::SetDisplayStyle(int style)
{
    const int size = style == 2 ? kLargeSize : m_bar->style()->pixelMetric(QStyle::PM_ToolBarIconSize);
    setIconSize(QSize(size, size));
}

void BigButtonBar::takeButtons()
{
    const QList<QAction*> buttons = m_bar->actions();
    // An action that already has an icon keeps it.
    for (QAction* a : buttons)
        if (!a->isSeparator() && a->icon().isNull()) a->setIcon(picture(m_bar, a->objectName()));
    // Rebuilding drops the tool buttons, so it happens only when the list or its order differs.
    if (actions() != buttons) {
        clear();
        addActions(buttons);
    }
    // A button with a drop-down drops it from its arrow, as on the tool bar.
    for (QAction* a : buttons)
        if (a->menu())
            if (auto* b = qobject_cast<QToolButton*>(widgetForAction(a))) b->setPopupMode(QToolButton::MenuButtonPopup);
}

void BigButtonBar::Redraw()
{
    takeButtons();
    collapseSeparators();
}

void BigButtonBar::collapseSeparators()
{
    bool shownSince = false;
    // With print, separator, hidden copy, separator, exit, the first separator shows because print
    // precedes it, and the second hides because only copy lies between.
    for (QAction* act : m_bar->actions()) {
        if (act->isSeparator()) {
            act->setVisible(shownSince);
            shownSince = false;
        } else {
            shownSince = shownSince || act->isVisible();
        }
    }
}

void BigButtonBar::followBigButtonItem(bool ticked)
{
    // The bar is hidden while its icon size changes, and arrange comes last because it reads the
    // new hidden state.
    setVisible(false);
    SetDisplayStyle(ticked ? 2 : 1);
    setVisible(!ticked);
    arrange();
}

void BigButtonBar::arrange()
{
    // isHidden is the bar's own flag, so this works before the window itself is on screen, when
    // isVisible would still be false.
    m_bar->setVisible(isHidden());
    if (QLayout* l = parentWidget()->layout()) l->activate();
}

}  // namespace arap
