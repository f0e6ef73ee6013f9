/*
 * Passes a message to the session's MessageSink and returns the answer. SysMsgBox and PlainMsgBox
 * differ in the caption and the plain flag, and both go through deliver. Without a sink, deliver
 * takes UnansweredMessage instead, which logs the prompt and answers by the kind of buttons.
 */
#include "platform/session/Messages.h"

#include "platform/session/Session.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMessages, "arap.messages")

namespace arap {

int mb::safeAnswer(int flags)
{
    // Only the low three bits name the buttons, so icon flags do not matter: YesNo with Question
    // is 4 + 32 = 36, 36 & 7 is 4, and the answer is IdNo.
    switch (buttons(flags)) {
    case OkCancel:
    case YesNoCancel:
    case RetryCancel: return IdCancel;
    case YesNo: return IdNo;
    case AbortRetryIgnore: return IdAbort;
    default: return IdOk;
    }
}

QString sideAppTitle(Side side)
{
    return side == Side::AP ? QStringLiteral("应付款管理") : QStringLiteral("应收款管理");
}

int UnansweredMessage(const QString& prompt, int flags)
{
    // No one to ask: record it and take the answer that changes nothing.
    qCWarning(lcMessages).noquote() << "message without a sink:" << prompt;
    return mb::safeAnswer(flags);
}

namespace {

int deliver(const Session& s, const QString& prompt, int flags, const QString& caption, bool plain)
{
    if (!s.messages) return UnansweredMessage(prompt, flags);
    return s.messages->show(prompt, flags, caption, plain);
}

QString title(const Session& s) { return s.appTitle.isEmpty() ? sideAppTitle(s.side) : s.appTitle; }

}  // namespace

int SysMsgBox(const Session& s, const QString& prompt, int flags) { return deliver(s, prompt, flags, title(s), false); }

int PlainMsgBox(const Session& s, const QString& prompt, const QString& caption, int flags)
{
    return deliver(s, prompt, flags, caption.isEmpty() ? title(s) : caption, true);
}

}  // namespace arap
