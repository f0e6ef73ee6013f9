/*
 * Formats an optional amount as cell text and checks a typed amount against its row's balance.
 */
#include "transfers/AmountColumn.h"

namespace arap {

QString AmountCellText(const std::optional<Money>& amount) { return amount ? amount->toGroupedString(2) : QString(); }

TransferAnswer CheckTransferAmount(Money typed, Money balance, int flags)
{
    // Tested first, since 0 is above a balance of -50 and would be refused.
    if (typed.isZero()) return TransferAnswer{};
    if (typed > balance) return TransferAnswer::refuse(QStringLiteral("转账金额应小于余额"), QString(), flags);
    if (typed < Money()) return TransferAnswer::refuse(QStringLiteral("转账金额应大于0"), QString(), flags);
    return TransferAnswer{};
}

}  // namespace arap
