/*
 * Small stateless helpers that each including source file gets as its own copy, because they sit
 * in an unnamed namespace. newToolbar builds the bar that actionOf later searches by key and
 * setCaptions relabels by position, so the order of the button table matters to callers. isHelpKey
 * and toolbarPressed are tests for a window's key and event handling.
 */
#pragma once
// What the bad-debt summary and detail queries share: their tool bars,
// title band and keys.
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/TitleBand.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <functional>
#include <span>

namespace arap {

Q_DECLARE_LOGGING_CATEGORY(lcBadQueryWindows)

namespace {

inline QToolBar* newToolbar(QWidget* window, std::span<const ToolBarButton> buttons, const std::function<void(const QString&)>& click)
{
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    AddToolBarButtons(bar, buttons, click);
    return bar;
}

// The key is matched against the action's object name without regard to case; a key that is not on
// the bar gives nullptr, so check the result.
inline QAction* actionOf(QToolBar* bar, const QString& key)
{
    for (QAction* a : bar->actions())
        if (a->objectName().compare(key, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

// Captions go to actions by position, and the shorter of the two lists ends the loop: three
// captions on five actions leave the last two unchanged. The big bar is redrawn only while it is
// visible.
inline void setCaptions(QToolBar* bar, BigButtonBar* big, std::span<const char* const> captions)
{
    const QList<QAction*> actions = bar->actions();
    for (int i = 0; i < actions.size() && i < int(captions.size()); ++i) actions[i]->setText(QString::fromUtf8(captions[size_t(i)]));
    if (big && big->isVisible()) big->Redraw();
}

// The header band with the window's title in 宋体 14.25.
inline QFrame* titleBand(QWidget* window, const QString& title, QLabel*& label)
{
    QFrame* band = NewTitleBand(window, title, label);
    label->setObjectName(QStringLiteral("Label1"));
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(14.25);
    label->setFont(f);
    auto* box = new QHBoxLayout(band);
    box->addWidget(label);
    return band;
}

inline bool isHelpKey(const QKeyEvent* event) { return event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier; }

// A press on a tool bar brings the window forward; a right press on the
// standard one opens the main window's tool-bar menu.
inline bool toolbarPressed(QWidget* window, QToolBar* bar, QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress) return false;
    window->raise();
    window->activateWindow();
    const auto* m = static_cast<QMouseEvent*>(event);
    frmMain* main = MainForm();
    if (watched != bar || m->button() != Qt::RightButton || !main || !main->MnuTB) return false;
    const QList<QAction*> items = main->MnuTB->actions();
    // The menu's last item, when checkable, is set to show whether the bar has captions now.
    if (!items.isEmpty() && items.last()->isCheckable())
        items.last()->setChecked(bar->toolButtonStyle() != Qt::ToolButtonIconOnly);
    main->MnuTB->popup(m->globalPosition().toPoint());
    // True tells the caller that the press is used up.
    return true;
}

}  // namespace

}  // namespace arap
