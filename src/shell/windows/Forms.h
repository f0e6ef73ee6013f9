#pragma once
// The module's windows: the collection of open windows in load order, how a
// window is unloaded, and the two ways one is shown. Every window of the
// module opens through ShowModal or ShowModeless, which enter it into the
// collection.
#include "platform/host/FormProxy.h"

#include <QList>
#include <QString>

class QWidget;

namespace arap {

// Runs a modal window in place of its own event loop; tests install a
// scripted one. Returns the window's result.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    virtual int run(QWidget& window) = 0;
};

// Enters a window into the module's collection (done by ShowModal and
// ShowModeless; the main window enters itself).
void RegisterForm(QWidget* form);
bool IsOpenForm(const QWidget* widget);
// The open windows of the module, in the order they were loaded.
QList<QWidget*> Forms();
int FormCount();
// The open window of that name (compared without regard to case), or none.
QWidget* FindForm(const QString& name);
// A claim handed over to a window when it opened: the first window loaded
// after the load serial `since` that is open and not modal takes it; the
// window holding one is found again by the claim (any case).
qint64 LastFormSerial();
void HandClaimToForm(const QString& claim, qint64 since);
QWidget* FormHoldingClaim(const QString& claim);
// Unloads a window (its frame in the host's work area, when it has one):
// false when the window refused to close.
bool UnloadForm(QWidget* form);

// Esc leaves the window as its 退出 does, unless the window or the control
// with the focus uses the key itself (done for every window shown through
// ShowModal and ShowModeless; a dialog rejects on Esc by itself).
void QuitOnEscape(QWidget* window);

// Ctrl+Enter (either Enter key) and Alt+O confirm a window that has a
// "确认" or "确定" button from whatever box holds the focus, as a click on
// the button does after the box is left (done for every window shown
// through ShowModal and ShowModeless).
void ConfirmByKeys(QWidget* window);

// The module's window being shown through ShowModal now (the innermost
// when one opened another), or none.
QWidget* ModalForm();

// Shows a window modally and returns its result once it is closed; the
// window belongs to the caller and counts as unloaded afterwards.
int ShowModal(QWidget* window);
// Shows a window modeless in the host's work area (or on its own without a
// host); it is deleted when it closes.
void ShowModeless(QWidget* window);

}  // namespace arap
