#include "shell/MessageBox.h"

#include "platform/db/Error.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShell, "arap.shell")

namespace arap {

int mb::safeAnswer(int flags)
{
    switch (buttons(flags)) {
    case OkCancel:
    case YesNoCancel:
    case RetryCancel: return IdCancel;
    case YesNo: return IdNo;
    case AbortRetryIgnore: return IdAbort;
    default: return IdOk;
    }
}

int UnansweredMessage(const QString& prompt, int flags)
{
    // No one to ask: record it and take the answer that changes nothing.
    qCWarning(lcShell).noquote() << "message without a sink:" << prompt;
    return mb::safeAnswer(flags);
}

namespace {

int deliver(const Session& s, const QString& prompt, int flags, const QString& caption, bool plain)
{
    if (!s.messages) return UnansweredMessage(prompt, flags);
    return s.messages->show(prompt, flags, caption, plain);
}

QString title(const Session& s) { return s.appTitle.isEmpty() ? appTitleFor(s.sysId()) : s.appTitle; }

}  // namespace

int SysMsgBox(const Session& s, const QString& prompt, int flags) { return deliver(s, prompt, flags, title(s), false); }

int SysMsgBox(const QString& prompt, int flags)
{
    if (!HasCurrentSession()) return UnansweredMessage(prompt, flags);
    return SysMsgBox(CurrentSession(), prompt, flags);
}

int PlainMsgBox(const Session& s, const QString& prompt, const QString& caption, int flags)
{
    return deliver(s, prompt, flags, caption.isEmpty() ? title(s) : caption, true);
}

int PlainMsgBox(const QString& prompt, const QString& caption, int flags)
{
    if (!HasCurrentSession()) return UnansweredMessage(prompt, flags);
    return PlainMsgBox(CurrentSession(), prompt, caption, flags);
}

QString GetResStr(const QString& message, int resourceNumber)
{
    Q_ASSERT_X(resourceNumber > 0, "GetResStr", "资源号超出范围，程序将暂停以便修改资源号！");
    if (resourceNumber <= 0) qCWarning(lcShell) << "GetResStr: resource number out of range" << resourceNumber;
    return message;
}

QString ExceptionText(const QString& action, const std::exception& e)
{
    QString description;
    if (const auto* err = dynamic_cast<const Error*>(&e)) description = err->description();
    else description = QString::fromUtf8(e.what());
    return action + QStringLiteral("出现异常，原因为[") + description + QStringLiteral("]");
}

int ShowException(const QString& action, const std::exception& e, int flags)
{
    if (const auto* dbe = dynamic_cast<const DbError*>(&e))
        qCWarning(lcShell).noquote() << action << "failed:" << dbe->description() << "| statement:" << dbe->statement()
                                     << "| code" << dbe->nativeCode();
    else
        qCWarning(lcShell).noquote() << action << "failed:" << e.what();
    return SysMsgBox(ExceptionText(action, e), flags);
}

}  // namespace arap
