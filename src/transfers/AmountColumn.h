#pragma once
// The amount column of the transfer grids: a data row's balance and the
// amount to transfer, the check of a typed amount, the offset of a
// document's negative lines, the double-click toggle, the total, and the
// spread of a typed total over the rows. Plain functions over the data rows
// (the total row is the caller's); messages carry the caller's flags.
#include "platform/db/Money.h"
#include "platform/text/AmountText.h"
#include "transfers/TransferHelpers.h"

#include <QString>
#include <optional>
#include <vector>

namespace arap {

struct AmountRow {
    QString typeName;
    QString vouchId;
    Money balance;
    std::optional<Money> amount;  // none: the cell is empty
};

// The amount as the cell shows it ("##,##0.00"), empty for an empty cell.
QString AmountCellText(const std::optional<Money>& amount);

// A typed amount for data row `row`: not 0 and above the balance, or below
// 0, is refused ("转账金额应小于余额" / "转账金额应大于0") and leaves the row
// as it was. Accepted, the row keeps it (an empty text as 0); with
// offsetLines the document's negative lines follow (OffsetNegativeLines).
template <class Row>
TransferAnswer EnterTransferAmount(std::vector<Row>& rows, int row, const QString& text, bool offsetLines, int flags = 64);

// The negative lines of row's document (rows of the same trimmed type name
// and number) take what the positive lines with an amount carry, each at
// most its balance; with nothing left their cells are emptied.
template <class Row>
void OffsetNegativeLines(std::vector<Row>& rows, int row);

// Double-click: an amount present and not 0 is emptied, else the balance
// taken; then the amount is checked (the answer says whether it would have
// been refused; the amount stays either way).
template <class Row>
TransferAnswer ToggleTransferAmount(std::vector<Row>& rows, int row, bool offsetLines, int flags = 64);

// The sum of the non-zero amounts.
template <class Row>
Money TransferAmountTotal(const std::vector<Row>& rows);

// Every amount emptied.
template <class Row>
void ClearTransferAmounts(std::vector<Row>& rows);

// The total spread over the rows in their order: each row takes the rest
// while it is below its balance, else its balance (a negative balance is
// taken whole and raises the rest). The amounts there were are emptied
// first. Gives the sum spread.
template <class Row>
Money SpreadTransferTotal(std::vector<Row>& rows, Money total);

// "分摊" over two grids: when both already carry a total above 0 both are
// emptied; otherwise the total is spread over each.
template <class Row>
void SpreadTransferTotals(std::vector<Row>& own, std::vector<Row>& counterpart, Money total);

// The check of a typed amount against its row's balance.
TransferAnswer CheckTransferAmount(Money typed, Money balance, int flags = 64);

// ---------------------------------------------------------------------------

template <class Row>
void OffsetNegativeLines(std::vector<Row>& rows, int row)
{
    if (row < 0 || row >= int(rows.size())) return;
    const QString type = rows[size_t(row)].typeName.trimmed();
    const QString number = rows[size_t(row)].vouchId.trimmed();
    const auto same = [&](const Row& r) { return r.typeName.trimmed() == type && r.vouchId.trimmed() == number; };
    Money s;
    for (const Row& r : rows)
        if (same(r) && r.balance > Money() && r.amount) s += *r.amount;
    for (Row& r : rows) {
        if (!same(r) || r.balance >= Money()) continue;
        if (s > Money()) {
            const Money take = s + r.balance < Money() ? -s : r.balance;
            r.amount = take;
            s += take;
        } else {
            r.amount.reset();
        }
    }
}

template <class Row>
TransferAnswer EnterTransferAmount(std::vector<Row>& rows, int row, const QString& text, bool offsetLines, int flags)
{
    if (row < 0 || row >= int(rows.size())) return TransferAnswer::refuse(QString());
    Row& r = rows[size_t(row)];
    const std::optional<Money> typed = readAmount(plainNumberText(text));
    if (!typed) return TransferAnswer::refuse(QStringLiteral("转账金额应大于0"), QString(), flags);
    const Money m = typed->rounded(2);
    const TransferAnswer a = CheckTransferAmount(m, r.balance, flags);
    if (!a.ok) return a;
    r.amount = m;
    if (offsetLines) OffsetNegativeLines(rows, row);
    return a;
}

template <class Row>
TransferAnswer ToggleTransferAmount(std::vector<Row>& rows, int row, bool offsetLines, int flags)
{
    if (row < 0 || row >= int(rows.size())) return TransferAnswer::refuse(QString());
    Row& r = rows[size_t(row)];
    if (r.amount && !r.amount->isZero()) r.amount.reset();
    else r.amount = r.balance;
    const TransferAnswer a = CheckTransferAmount(r.amount.value_or(Money()), r.balance, flags);
    if (a.ok) {
        if (!r.amount) r.amount = Money();
        if (offsetLines) OffsetNegativeLines(rows, row);
    }
    return a;
}

template <class Row>
Money TransferAmountTotal(const std::vector<Row>& rows)
{
    Money t;
    for (const Row& r : rows)
        if (r.amount) t += *r.amount;
    return t;
}

template <class Row>
void ClearTransferAmounts(std::vector<Row>& rows)
{
    for (Row& r : rows) r.amount.reset();
}

template <class Row>
Money SpreadTransferTotal(std::vector<Row>& rows, Money total)
{
    ClearTransferAmounts(rows);
    Money rest = total;
    Money spread;
    for (Row& r : rows) {
        if (rest.isZero()) break;
        const Money take = rest < r.balance ? rest : r.balance;
        r.amount = take;
        rest -= take;
        spread += take;
    }
    return spread;
}

template <class Row>
void SpreadTransferTotals(std::vector<Row>& own, std::vector<Row>& counterpart, Money total)
{
    if (TransferAmountTotal(own) > Money() && TransferAmountTotal(counterpart) > Money()) {
        ClearTransferAmounts(own);
        ClearTransferAmounts(counterpart);
        return;
    }
    SpreadTransferTotal(own, total);
    SpreadTransferTotal(counterpart, total);
}

}  // namespace arap
