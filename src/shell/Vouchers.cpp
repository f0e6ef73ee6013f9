#include "shell/Vouchers.h"

#include "shell/CurrentSession.h"

namespace arap {

bool MakeProcPZ(const QString& cProcStyle, const QString& cCancelNo, const QString& cVouchID)
{
    return MakeProcPZ(CurrentSession(), cProcStyle, cCancelNo, cVouchID);
}

}  // namespace arap
