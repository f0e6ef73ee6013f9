#include "shell/Machine.h"

#include <QSysInfo>

namespace arap {

QString CutMachineName(const QString& name)
{
    int bytes = 0;
    qsizetype n = 0;
    for (; n < name.size(); ++n) {
        const int w = name.at(n).unicode() > 0x7F ? 2 : 1;
        if (bytes + w > 128) break;
        bytes += w;
    }
    return name.left(n);
}

QString GetMachineName() { return CutMachineName(QSysInfo::machineHostName()); }

}  // namespace arap
