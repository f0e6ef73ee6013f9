/*
 * Builds report lines from trimmed parts, putting a separator in only when text already stands
 * before it, and joins them with line breaks.
 */
#include "shell/WrittenReport.h"

namespace arap {

QString WrittenLine(const QString& kind, const QString& number, const QString& documents)
{
    QString line = kind.trimmed();
    if (!number.trimmed().isEmpty()) line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + number.trimmed();
    if (!documents.trimmed().isEmpty()) line += (line.isEmpty() ? QString() : QStringLiteral("：")) + documents.trimmed();
    return line;
}

QString WrittenLine(const QString& kind, const QString& number, const QString& documents, const Money& amount)
{
    const QString line = WrittenLine(kind, number, documents);
    // With the three texts empty the line is just the amount part, without a leading comma.
    return line + (line.isEmpty() ? QString() : QStringLiteral("，")) + QStringLiteral("金额 ") + amount.toGroupedString(2);
}

QString WrittenReport(const QString& head, const QStringList& lines, const QString& tail)
{
    QStringList out{head};
    for (qsizetype i = 0; i < lines.size() && i < kWrittenLinesShown; ++i) out << lines.at(i);
    // 15 lines give the first 12 and then "……另有 3 项"; exactly 12 give no such line.
    if (lines.size() > kWrittenLinesShown)
        out << QStringLiteral("……另有 %1 项").arg(lines.size() - kWrittenLinesShown);
    if (!tail.isEmpty()) out << tail;
    return out.join(u'\n');
}

}  // namespace arap
