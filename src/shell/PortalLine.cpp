#include "shell/PortalLine.h"

#include "platform/db/Error.h"

namespace arap {

namespace {

// Blanks only: a TAB at either end still separates a field.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' ')) ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

[[noreturn]] void bad(const QString& why)
{
    throw Error(5, QStringLiteral("StartModule"), why);
}

}  // namespace

bool IsPortalCommandLine(const QString& commandLine) { return commandLine.startsWith(QLatin1String("-L")); }

PortalLogin ParsePortalLine(const QString& commandLine)
{
    const QString line = trimBlanks(commandLine);
    const qsizetype open = line.indexOf(QLatin1Char('{'));
    const qsizetype close = line.indexOf(QLatin1Char('}'));
    if (open < 0 || close < 0 || close < open) bad(QStringLiteral("门户登录参数缺少{}"));
    const QString inner = trimBlanks(line.mid(open + 1, close - open - 1));
    PortalLogin p;
    qsizetype from = 0;
    for (int i = 0; i < 5; ++i) {
        const qsizetype tab = inner.indexOf(QLatin1Char('\t'), from);
        if (tab < 0) bad(QStringLiteral("门户登录参数不足"));
        p.fields << inner.mid(from, tab - from);
        from = tab + 1;
    }
    p.remainder = inner.mid(from);
    return p;
}

}  // namespace arap
