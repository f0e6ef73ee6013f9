#include "shell/MessageBox.h"

#include "platform/db/Error.h"
#include "shell/CurrentSession.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShell, "arap.shell")

namespace arap {

int SysMsgBox(const QString& prompt, int flags)
{
    if (!HasCurrentSession()) return UnansweredMessage(prompt, flags);
    return SysMsgBox(CurrentSession(), prompt, flags);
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
