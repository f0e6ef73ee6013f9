#pragma once
// Voucher making as the windows call it, on the session the desktop
// installed, with the host the windows installed (the wait window and the
// voucher editor's host window); vouchers/VoucherMaking.h has the session
// forms.
#include "vouchers/VoucherMaking.h"

#include <QString>
#include <functional>
#include <memory>

namespace arap {

using VoucherMakingHostMaker = std::function<std::unique_ptr<VoucherMakingHost>()>;

// Installs how a voucher-making run gets its host; answers the one it
// replaces. Until one is installed, a run opens no editor ("此功能暂未提供。").
VoucherMakingHostMaker InstallVoucherMakingHost(VoucherMakingHostMaker maker);

bool MakeProcPZ(const QString& cProcStyle, const QString& cCancelNo, const QString& cVouchID);
bool MakePZ(clsZDList& requests);

}  // namespace arap
