/*
 * Finds one value in the TAB-separated line: the first matching key wins, and a missing key gives
 * a null string.
 */
#include "platform/suite/CmdLink.h"

#include <QStringList>

namespace arap {

QString CmdLink::field(const QString& key) const
{
    for (const QString& part : m_cmdLine.split(QLatin1Char('\t'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return part.mid(eq + 1).trimmed();
    }
    return QString();
}

}  // namespace arap
