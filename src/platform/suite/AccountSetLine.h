#pragma once
// The line a printed page opens with, naming the account set it comes
// from: "账套：[001]上海恒远机电有限公司" (the account set's name, else the
// company's); empty without system information.
#include "platform/suite/SysInfo.h"

#include <QString>

namespace arap {

inline QString PrintedAccountSetLine(const SysInfo* info)
{
    if (!info || info->AccId().isEmpty()) return QString();
    const QString name = info->AccName().trimmed().isEmpty() ? info->CompanyName() : info->AccName();
    return QStringLiteral("账套：[%1]%2").arg(info->AccId(), name.trimmed());
}

}  // namespace arap
