#include "shell/MessageBox.h"

#include "platform/db/Error.h"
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

namespace {

int deliver(const QString& prompt, int flags, const QString& caption, bool plain)
{
    if (!hasGlobals() || !globals().messageSink) {
        // No one to ask: record it and take the answer that changes nothing.
        qCWarning(lcShell).noquote() << "message without a sink:" << prompt;
        return mb::safeAnswer(flags);
    }
    return globals().messageSink->show(prompt, flags, caption, plain);
}

QString title() { return hasGlobals() ? globals().appTitle : QStringLiteral("应收款管理"); }

}  // namespace

int SysMsgBox(const QString& prompt, int flags)
{
    if (hasGlobals() && globals().gWait && globals().gWait->isOpen()) globals().gWait->CloseWait();
    return deliver(prompt, flags, title(), false);
}

int PlainMsgBox(const QString& prompt, const QString& caption, int flags)
{
    return deliver(prompt, flags, caption.isEmpty() ? title() : caption, true);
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
