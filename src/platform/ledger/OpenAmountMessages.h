#pragma once
// The answers shared by the writers of open amounts: documents, receipt
// lines and invoice lines (posting) and contract lines (the contract
// settlement component).
#include <QString>

namespace arap {

// A settled amount that does not fit the open amount.
inline const QString kBillHxShort = QStringLiteral("单据未结算金额不足，不能处理。");

}  // namespace arap
