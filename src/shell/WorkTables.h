#pragma once
// Names of voucher making's work tables (voucher making owns them).
#include "vouchers/VoucherMaking.h"

#include <QString>

namespace arap {

inline QString WorkTableZD1() { return ZDWorkTable1(); }
inline QString WorkTableZD2() { return ZDWorkTable2(); }

}  // namespace arap
