#include "shell/windows/Forms.h"

#include "platform/modal/ScreenRoom.h"
#include "shell/Globals.h"
#include "shell/windows/WindowHelpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace arap {

namespace {

const char* const kSerial = "arapFormSerial";
const char* const kUnloaded = "arapFormUnloaded";
const char* const kModalRun = "arapModalRun";
const char* const kClaim = "arapFormClaim";
const char* const kQuitsOnEscape = "arapQuitsOnEscape";
const char* const kConfirmsByKey = "arapConfirmsByKey";

// Ends a local event loop when the watched window is hidden or destroyed.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* w, QEventLoop* loop) : m_loop(loop)
    {
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, loop, &QEventLoop::quit);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide) m_loop->quit();
        return QObject::eventFilter(o, e);
    }

private:
    QEventLoop* m_loop;
};

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

bool isQuitCaption(QString text)
{
    static const QRegularExpression mnemonic(QStringLiteral("\\(.\\)$"));
    text.remove(QLatin1Char('&')).remove(QLatin1Char(' ')).remove(mnemonic);
    return text == QStringLiteral("退出");
}

// Leaves the window as its 退出 does (a window with edits asks there); a
// 退出 the window has disabled keeps it open; without one the window closes,
// and its close asks what it asks.
void quitWindow(QWidget* window)
{
    for (QAction* a : window->findChildren<QAction*>()) {
        if (!isQuitCaption(a->text()) || !a->isVisible()) continue;
        if (a->isEnabled()) a->trigger();
        return;
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!isQuitCaption(b->text()) || !b->isVisibleTo(window)) continue;
        if (b->isEnabled()) b->click();
        return;
    }
    UnloadForm(window);
}

// Esc that the window and its controls left unused (no edit to give up, no
// list to close) leaves the window. The window sees the key first.
class EscapeQuits : public QObject {
public:
    explicit EscapeQuits(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress || m_inside) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        QPointer<QWidget> window(m_window);
        m_inside = true;
        key->accept();
        QCoreApplication::sendEvent(window, key);
        if (!window) return true;
        m_inside = false;
        if (!key->isAccepted()) quitWindow(window);
        key->accept();
        return true;
    }

private:
    QWidget* m_window;
    bool m_inside = false;
};

// The window's confirm button: "确认" or "确定" (spaced or not), shown and
// of this window rather than of one it holds; the default one first.
QPushButton* confirmButtonOf(QWidget* window)
{
    static const QRegularExpression spaces(QStringLiteral("[\\s&]"));
    QPushButton* found = nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->window() != window || !b->isVisibleTo(window)) continue;
        const QString caption = b->text().remove(spaces);
        if (caption != QStringLiteral("确认") && caption != QStringLiteral("确定")) continue;
        if (b->isDefault()) return b;
        if (!found) found = b;
    }
    return found;
}

// Confirms as the mouse does: the focus goes to the button first, so the
// box being left runs its check; a box that refused keeps the focus and
// nothing is confirmed.
void confirmByKey(QWidget* window)
{
    QPushButton* button = confirmButtonOf(window);
    if (!button || !button->isEnabled()) return;
    QPointer<QPushButton> b(button);
    if (window->focusWidget() != button) button->setFocus(Qt::ShortcutFocusReason);
    if (!b || window->focusWidget() != b || !b->isEnabled() || !b->isVisibleTo(window)) return;
    b->click();
}

// Enter that a box of the window left unused (a list, a drop-down list, a
// tick box) moves on to the next box, as Enter in a field does, rather than
// reaching the dialog's default button: only the button itself, or an
// Enter given to the window as a whole, confirms by Enter. The boxes are
// watched to tell an Enter passed up from one of them.
class EnterMovesOn : public QObject {
public:
    explicit EnterMovesOn(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        for (QWidget* child : window->findChildren<QWidget*>())
            if (!qobject_cast<QPushButton*>(child)) child->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (watched != m_window) {
            // Passed up now or never: a box that used the key ends it here.
            m_fromBox = event;
            QMetaObject::invokeMethod(this, [this] { m_fromBox = nullptr; }, Qt::QueuedConnection);
            return false;
        }
        const bool fromBox = m_fromBox == event;
        m_fromBox = nullptr;
        QWidget* at = m_window->focusWidget();
        if (!fromBox || !at || at == m_window || qobject_cast<QPushButton*>(at) || !m_window->isAncestorOf(at))
            return false;
        FocusNext(at, m_window);
        return true;
    }

private:
    QWidget* m_window;
    const QEvent* m_fromBox = nullptr;
};

}  // namespace

void ConfirmByKeys(QWidget* window)
{
    if (!window || window->property(kConfirmsByKey).toBool() || !confirmButtonOf(window)) return;
    window->setProperty(kConfirmsByKey, true);
    new EnterMovesOn(window);
    const QPointer<QWidget> w(window);
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
                                    QKeySequence(Qt::ALT | Qt::Key_O)}) {
        auto* shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, [w] {
            if (w) confirmByKey(w);
        });
    }
    if (QPushButton* b = confirmButtonOf(window); b && b->toolTip().isEmpty())
        b->setToolTip(QStringLiteral("Ctrl+Enter, Alt+O"));
}

void QuitOnEscape(QWidget* window)
{
    // A dialog has Esc of its own (it rejects).
    if (!window || qobject_cast<QDialog*>(window) || window->property(kQuitsOnEscape).toBool()) return;
    window->setProperty(kQuitsOnEscape, true);
    new EscapeQuits(window);
}

void RegisterForm(QWidget* form)
{
    if (!form) return;
    qint64 serial = 0;
    if (hasGlobals()) serial = ++globals().formSerial;
    form->setProperty(kSerial, serial);
    form->setProperty(kUnloaded, false);
}

bool IsOpenForm(const QWidget* widget)
{
    return widget && widget->property(kSerial).isValid() && !widget->property(kUnloaded).toBool();
}

QList<QWidget*> Forms()
{
    QList<QWidget*> out;
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (IsOpenForm(w)) out << w;
    std::stable_sort(out.begin(), out.end(), [](const QWidget* a, const QWidget* b) {
        return a->property(kSerial).toLongLong() < b->property(kSerial).toLongLong();
    });
    return out;
}

int FormCount() { return int(Forms().size()); }

QWidget* FindForm(const QString& name)
{
    for (QWidget* w : Forms())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

qint64 LastFormSerial() { return hasGlobals() ? globals().formSerial : 0; }

void HandClaimToForm(const QString& claim, qint64 since)
{
    for (QWidget* w : Forms()) {
        if (w->property(kSerial).toLongLong() <= since || w->property(kModalRun).toBool()) continue;
        w->setProperty(kClaim, claim.toUpper());
        return;
    }
}

QWidget* FormHoldingClaim(const QString& claim)
{
    if (claim.isEmpty()) return nullptr;
    for (QWidget* w : Forms())
        if (w->property(kClaim).toString() == claim.toUpper()) return w;
    return nullptr;
}

bool UnloadForm(QWidget* form)
{
    if (!form) return true;
    QPointer<QWidget> p(form);
    QWidget* frame = form;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()); sub && sub->widget() == form) frame = sub;
    const bool closed = frame->close();
    if (closed && p) p->setProperty(kUnloaded, true);
    // A window deleted on close goes now, so counting windows sees it gone.
    flushDeletes();
    return closed;
}

QWidget* ModalForm()
{
    QWidget* last = nullptr;
    for (QWidget* w : Forms())
        if (w->property(kModalRun).toBool()) last = w;
    return last;
}

int ShowModal(QWidget* window)
{
    if (!window) return 0;
    RegisterForm(window);
    QPointer<QWidget> p(window);
    window->setProperty(kModalRun, true);
    MakeRoomForTitle(*window);
    QuitOnEscape(window);
    ConfirmByKeys(window);
    const qint64 since = LastFormSerial();
    int result = 0;
    if (hasGlobals() && globals().modalRunner) {
        result = globals().modalRunner->run(*window);
    } else if (auto* dlg = qobject_cast<QDialog*>(window)) {
        result = dlg->exec();
    } else {
        window->setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        HideWatcher watcher(window, &loop);
        window->show();
        if (window->isVisible()) loop.exec(QEventLoop::DialogExec);
    }
    if (p) {
        p->setProperty(kUnloaded, true);
        p->setProperty(kModalRun, false);
    }
    // A window the dialog opened (a list after its condition) takes the
    // keyboard now the dialog has gone, not what had it before.
    QWidget* opened = nullptr;
    for (QWidget* w : Forms())
        if (w->property(kSerial).toLongLong() > since && !w->property(kModalRun).toBool() && w->isVisible()) opened = w;
    if (opened) {
        opened->activateWindow();
        (opened->focusWidget() ? opened->focusWidget() : opened)->setFocus(Qt::OtherFocusReason);
    }
    return result;
}

void ShowModeless(QWidget* window)
{
    if (!window) return;
    RegisterForm(window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QuitOnEscape(window);
    ConfirmByKeys(window);
    if (hasGlobals() && globals().gFrmProxy) globals().gFrmProxy->ShowForm(window);
    else window->show();
}

}  // namespace arap
