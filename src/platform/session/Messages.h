#pragma once
// The module's message box on a given session: every message goes through
// the session's MessageSink (QMessageBox in the desktop, a scripted sink in
// tests) with the application title as its caption. Engines that must ask
// or tell the user call these; the windows' forms without a session are in
// shell/MessageBox.h.
#include "platform/session/MessageSink.h"
#include "platform/session/Side.h"

#include <QString>

namespace arap {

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

// The application title of a side ("应收款管理" / "应付款管理").
QString sideAppTitle(Side side);

// The box through the session's sink, captioned with the session's title
// (its appTitle, else the side's).
int SysMsgBox(const Session& s, const QString& prompt, int flags = mb::OkOnly);
// The plain box: the session's title unless the caller names a caption.
int PlainMsgBox(const Session& s, const QString& prompt, const QString& caption = QString(), int flags = mb::OkOnly);
// The answer when no sink is there: logged, and the answer that changes
// nothing.
int UnansweredMessage(const QString& prompt, int flags);

}  // namespace arap
