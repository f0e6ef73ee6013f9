#pragma once
// The command line of a start from the host's portal: "-L" at the first
// character, then between the first "{" and the first "}" five fields and
// a remainder, separated by TAB characters.
#include <QString>
#include <QStringList>

namespace arap {

struct PortalLogin {
    QStringList fields;  // exactly five
    QString remainder;   // everything after the fifth TAB
};

// True when the line begins with "-L" (case-sensitive, no leading blank).
bool IsPortalCommandLine(const QString& commandLine);
// Cuts the fields out of a portal line. Throws Error when the braces are
// missing or hold fewer than five TABs.
PortalLogin ParsePortalLine(const QString& commandLine);

}  // namespace arap
