#pragma once
// Voucher making as the cards call it, on the session the desktop
// installed (vouchers/VoucherMaking.h has the session forms).
#include "vouchers/VoucherMaking.h"

#include <QString>

namespace arap {

bool MakeProcPZ(const QString& cProcStyle, const QString& cCancelNo, const QString& cVouchID);

}  // namespace arap
