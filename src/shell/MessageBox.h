#pragma once
// The module's message box as the windows call it. Every message goes
// through SysMsgBox (caption: the application title) into the installed
// session's MessageSink: QMessageBox in the desktop, a scripted sink in
// tests.
#include "platform/session/Messages.h"

#include <QString>
#include <exception>

namespace arap {

class Error;

// The forms without a session read the session the desktop installed; the
// session forms, the flags and answers are in platform/session/Messages.h.
int SysMsgBox(const QString& prompt, int flags = mb::OkOnly);
// The plain box: the application title unless the caller names a caption.
int PlainMsgBox(const QString& prompt, const QString& caption = QString(), int flags = mb::OkOnly);

// Returns the message unchanged; callers pair it with a positive resource
// number of their own. A non-positive number is a programming error.
QString GetResStr(const QString& message, int resourceNumber);

// The text a window shows for a trapped error:
// action + "出现异常，原因为[" + description + "]".
QString ExceptionText(const QString& action, const std::exception& e);
// Logs the error and shows ExceptionText with the given flags.
int ShowException(const QString& action, const std::exception& e, int flags = mb::Exclamation);

// Runs f; a thrown error is shown as ShowException(action, ...) and false
// returned.
template <typename F>
bool Guarded(const QString& action, F&& f)
{
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ShowException(action, e);
        return false;
    }
}

}  // namespace arap
