#pragma once
// The module's message box. Every message goes through SysMsgBox (caption:
// the application title) into the session's MessageSink: QMessageBox in the
// desktop, a scripted sink in tests.
#include "platform/session/MessageSink.h"

#include <QString>
#include <exception>

namespace arap {

class Error;
struct Session;

// Standard message-box flags and answers.
namespace mb {
inline constexpr int OkOnly = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int DefaultButton2 = 256;
inline constexpr int SystemModal = 4096;

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdAbort = 3;
inline constexpr int IdRetry = 4;
inline constexpr int IdIgnore = 5;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

inline int buttons(int flags) { return flags & 0x7; }
// The answer that changes nothing: Cancel, No or OK.
int safeAnswer(int flags);
}  // namespace mb

int SysMsgBox(const QString& prompt, int flags = mb::OkOnly);
// The plain box: the application title unless the caller names a caption.
int PlainMsgBox(const QString& prompt, const QString& caption = QString(), int flags = mb::OkOnly);
// The same through a given session's sink (engines, tests).
int SysMsgBox(const Session& s, const QString& prompt, int flags = mb::OkOnly);
int PlainMsgBox(const Session& s, const QString& prompt, const QString& caption = QString(), int flags = mb::OkOnly);
// The answer when no sink is there: logged, and the answer that changes
// nothing.
int UnansweredMessage(const QString& prompt, int flags);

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
