#pragma once
// What the shell needs of the system information before the login layer is
// at hand: the side and the module options. SysInfo implements it.
#include "platform/session/Side.h"

#include <QString>

namespace arap {

class ISysInfo {
public:
    virtual ~ISysInfo() = default;
    virtual QString SysID() const = 0;
    // A module option's stored text ("" when absent).
    virtual QString option(const QString& name) const = 0;
    Side side() const { return sideOf(SysID()); }
};

}  // namespace arap
