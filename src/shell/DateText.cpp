/*
 * Checks a typed date and returns it in one fixed form; blank and invalid text both return an
 * empty string, so only the message tells them apart.
 */
#include "shell/DateText.h"

#include "shell/MessageBox.h"

namespace arap {

QString CheckDateText(const QString& text, bool showMessage)
{
    if (text.trimmed().isEmpty()) {
        if (showMessage) SysMsgBox(QStringLiteral("日期不能为空!"), mb::Critical);
        return QString();
    }
    const QDate d = readDate(text, {.time = false, .oneSeparator = true});
    if (!d.isValid()) {
        if (showMessage) SysMsgBox(QStringLiteral("日期非法!"), mb::Critical);
        return QString();
    }
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

}  // namespace arap
