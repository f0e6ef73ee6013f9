/*
 * Keeps the write-off sheet consistent while the user fills it. Two grids hold text cells, one for
 * settlement lines and one for bills, and each edit, toggle or allocation is a rule that writes
 * through put, collects the changed cells and then sums the totals again. Bill amounts are limited
 * by the settlement total less what other bills took, so the settlement side comes first. bSameHx
 * decides whether amounts are kept in one currency or also in a middle currency, which needs mid
 * to be set. Discount rates depend on dHxDate, so it has to be known before bills load.
 */
#include "verification/HxSheet.h"

#include "platform/db/Error.h"
#include "platform/db/RecordSet.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/suite/CashDiscount.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/text/AmountText.h"
#include "verification/MidExch.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace arap {

namespace {

constexpr int kHxError = 50510;

const QString cSettle = QStringLiteral("iSettle");
const QString cMid = QStringLiteral("iSettleMid");
const QString cZk = QStringLiteral("iZk");
const QString cBalance = QStringLiteral("iRAmount_f");
const QString cRate = QStringLiteral("iZkRate");
const QString cCanZk = QStringLiteral("iCanZk");

QString fmt(Money v) { return v.toGroupedString(2); }

// Reads the grouped text that fmt writes as well as what the user types. The totals rely on an
// empty cell reading as zero.
std::optional<Money> typed(const QString& text) { return readAmount(plainNumberText(text)); }

double rateOf(const HxRow& row, const QString& column)
{
    // Throws on text that is no number, so inside a rule a bad rate cell ends in a refusal instead
    // of counting as 0.
    const auto v = readNumber(plainNumberText(row.cell(column)));
    if (!v) throw Error(kHxError, QStringLiteral("HxSheet"), QStringLiteral("%1不是数值：%2").arg(column, row.cell(column)));
    return *v;
}

// An empty text with flags 0 refuses without a message, as for columns that can't be edited. clear
// tells the caller to empty the typed text.
HxAnswer refused(const QString& text, int flags, bool clear = false)
{
    HxAnswer a;
    a.accepted = false;
    a.text = text;
    a.flags = flags;
    a.clearText = clear;
    return a;
}

// Runs a rule; a run-time error refuses it with its description, keeping
// what the rule wrote before it (allocation goes as far as it got).
HxAnswer guarded(const std::function<HxAnswer(std::vector<HxCell>&)>& rule)
{
    std::vector<HxCell> changed;
    try {
        HxAnswer a = rule(changed);
        // A rule that refuses by its return value reports no changed cells, so rules have to make
        // their refusals before their first put. Only a thrown error hands back cells already
        // written.
        if (a.accepted) a.changed = std::move(changed);
        return a;
    } catch (const Error& e) {
        HxAnswer a = refused(e.description(), mb::Critical);
        a.changed = std::move(changed);
        return a;
    }
}

// An edit of an amount cell: a text that is no amount is refused and
// emptied; otherwise the rule runs on the amount as the cell shows it.
HxAnswer amountEdit(const QString& text, const std::function<HxAnswer(Money, std::vector<HxCell>&)>& rule)
{
    const auto value = typed(text);
    if (!value) return refused(hx::kNotAmount, mb::Critical, true);
    // Rounded before the rule sees it, so limits are tested on the amount that will be shown:
    // 12.344 is tested and stored as 12.34.
    const Money v = value->rounded(2);
    return guarded([&](std::vector<HxCell>& changed) { return rule(v, changed); });
}

// The discount in the middle currency held to what the balance leaves
// beside the settled amount; nullopt when the settled amount alone is
// above the balance.
std::optional<Money> heldDiscount(Money midBalance, Money settledMid, Money discountMid)
{
    // With a balance of 100 and 98 settled, a discount of 5 is cut to 2. With 101 settled the cut
    // gives -1, which is the sign that the settled amount is too large by itself.
    if (midBalance < settledMid + discountMid) discountMid = midBalance - settledMid;
    if (discountMid < Money()) return std::nullopt;
    return discountMid;
}

// Picks the rows PresetSettle fills by itself. Rows of another kind stay empty until the user
// selects them.
bool isSettleKind(const QString& kind)
{
    const QString k = kind.trimmed();
    return k == QStringLiteral("应收款") || k == QStringLiteral("应付款");
}

QString fieldText(const QString& name, const Field& f)
{
    // Dates get the one form GetDiscountRate parses, and amounts the grouped form typed reads
    // back. Field names are compared in lower case, so the case used by the query doesn't matter.
    if (f.isNull()) return QString();
    const QString n = name.toLower();
    if (n == QLatin1String("iamount_f") || n == QLatin1String("iamount") || n == QLatin1String("iramount_f") ||
        n == QLatin1String("iramount"))
        return fmt(f.toMoney());
    if (n == QLatin1String("dvouchdate") || n == QLatin1String("dexpiredate") || n == QLatin1String("caccountpdate")) {
        const QDate d = f.toDate();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : f.toString();
    }
    return f.toString();
}

}  // namespace

namespace hx {
QString restAsAdvanceQuestion(Side side)
{
    return side == Side::AP ? QStringLiteral("是否将剩余金额作为预付款处理") : QStringLiteral("是否将剩余金额作为预收款处理");
}
}  // namespace hx

Money HxSheet::amountOf(const HxRow& row, const QString& column)
{
    // Throws instead of returning 0, so a damaged cell stops a rule or a save and can't slip into
    // a total.
    const auto v = typed(row.cell(column));
    if (!v) throw Error(kHxError, QStringLiteral("HxSheet"), QStringLiteral("%1不是金额：%2").arg(column, row.cell(column)));
    return *v;
}

void HxSheet::put(HxGridKind g, int row, const QString& column, const QString& text, std::vector<HxCell>& changed)
{
    HxGrid& gr = grid(g);
    HxRow& r = row == kTotalsRow ? gr.totals : gr.rows[size_t(row)];
    // A cell whose text stays the same is not reported. One written twice in a rule is listed
    // once, and since the list holds positions and not texts, its final text is the one in the
    // grid.
    if (r.cell(column) == text) return;
    r.setCell(column, text);
    const HxCell c{g, row, column};
    if (std::find(changed.begin(), changed.end(), c) == changed.end()) changed.push_back(c);
}

void HxSheet::putAmount(HxGridKind g, int row, const QString& column, Money v, std::vector<HxCell>& changed)
{
    put(g, row, column, fmt(v), changed);
}

void HxSheet::sumColumn(HxGridKind g, const QString& column, std::vector<HxCell>* changed)
{
    // A sum of 0 leaves the total empty. Without a list from the caller the total is still
    // written, but the change is not reported.
    Money sum;
    for (const HxRow& r : grid(g).rows) sum += amountOf(r, column);
    std::vector<HxCell> ignored;
    put(g, kTotalsRow, column, sum.isZero() ? QString() : fmt(sum), changed ? *changed : ignored);
}

// Every amount column's total: a rule that changes one cell may clear
// others beside it, and a total left behind would mislead the save.
void HxSheet::sumAll(HxGridKind g, std::vector<HxCell>& changed)
{
    sumColumn(g, cSettle, &changed);
    sumColumn(g, cMid, &changed);
    if (g == HxGridKind::Bill) sumColumn(g, cZk, &changed);
}

// Without a middle currency nothing is tolerated, and a negative setting counts by its size.
Money HxSheet::tolerance() const
{
    const Money t = mid ? mid->tolerance() : Money();
    return t < Money() ? -t : t;
}

Money HxSheet::toMid(Money amount, const HxRow& row) const
{
    // Throws rather than passing the amount on unconverted. Inside a rule guarded turns this into
    // a refusal.
    if (!mid) throw Error(kMidRateError, QStringLiteral("GetMidRate"), QStringLiteral("中间币种没有设置!"));
    return mid->ToMidAmount(amount, row.cell(QStringLiteral("cExch_Name")), true).rounded(2);
}

Money HxSheet::fromMid(Money amount, const HxRow& row) const
{
    if (!mid) throw Error(kMidRateError, QStringLiteral("GetMidRate"), QStringLiteral("中间币种没有设置!"));
    // The way back, also rounded to 2 places. Going there and back can therefore miss the starting
    // amount by a cent, and callers hold the result to the balance or the earlier amount.
    return mid->ToMidAmount(amount, row.cell(QStringLiteral("cExch_Name")), false).rounded(2);
}

// ---- filling -------------------------------------------------------------

void HxSheet::loadSettle(RecordSet rs)
{
    // Starts from a new grid, which drops the old rows and totals along with what had been settled
    // in them.
    settle = HxGrid();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        HxRow r;
        for (const QString& name : rs.fieldNames()) r.setCell(name, fieldText(name, rs[name]));
        settle.rows.push_back(r);
    }
}

void HxSheet::loadBills(const Session& s, RecordSet rs)
{
    bills = HxGrid();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        HxRow r;
        for (const QString& name : rs.fieldNames()) r.setCell(name, fieldText(name, rs[name]));
        // A contract row is told apart by its balance row, not by an id.
        if (lineLevel && r.cell(QStringLiteral("cVouchType")) == QLatin1String("60") && rs.hasField(QStringLiteral("BalancesGUID")))
            r.setCell(QStringLiteral("ID"), rs[QStringLiteral("BalancesGUID")].toString());
        // Rate and possible discount are worked out from the row's cells, so this has to follow
        // the loop that fills them. The later rules read these two cells and don't ask for the
        // terms again.
        r.setCell(cRate, QString::number(GetDiscountRate(s, r)));
        r.setCell(cCanZk, fmt(GetCanDiscount(s, r)));
        bills.rows.push_back(r);
    }
}

double HxSheet::GetDiscountRate(const Session& s, const HxRow& bill) const
{
    const QDate date = QDate::fromString(bill.cell(QStringLiteral("dVouchDate")), QStringLiteral("yyyy-MM-dd"));
    // Counts the days from the bill's date to the write-off date. If either date is missing the
    // bill is treated as 0 days old.
    const int days = date.isValid() && dHxDate.isValid() ? int(date.daysTo(dHxDate)) : 0;
    const double rate = GetAgioRate(s, bill.cell(QStringLiteral("cPayCode")), days);
    const auto balance = typed(bill.cell(cBalance));
    // A bill with a balance of 0 or below, or with an unreadable one, gets no discount.
    return balance && *balance > Money() && rate > 0 ? rate : 0.0;
}

Money HxSheet::GetCanDiscount(const Session& s, const HxRow& bill) const
{
    const double rate = GetDiscountRate(s, bill);
    if (rate <= 0) return Money();
    // A balance of 1000.00 at 2 percent allows 20.00. The result has 4 places, but loadBills
    // stores it in the cell with 2.
    return amountOf(bill, cBalance).multipliedBy(rate / 100.0, 4);
}

// ---- the settlement grid -------------------------------------------------

HxAnswer HxSheet::PresetSettle()
{
    // Fills the chosen kinds with their full balance, plus the middle amount when the currencies
    // differ. The totals are summed once after the loop.
    return guarded([&](std::vector<HxCell>& changed) {
        for (int i = 0; i < int(settle.rows.size()); ++i) {
            const HxRow& r = settle.rows[size_t(i)];
            if (!isSettleKind(r.cell(QStringLiteral("iType")))) continue;
            const Money balance = amountOf(r, cBalance);
            putAmount(HxGridKind::Settle, i, cSettle, balance, changed);
            if (!bSameHx) putAmount(HxGridKind::Settle, i, cMid, toMid(balance, r), changed);
        }
        sumAll(HxGridKind::Settle, changed);
        return HxAnswer();
    });
}

HxAnswer HxSheet::SelectAllSettle()
{
    // Unlike PresetSettle this doesn't look at the row's kind, so advances are taken as well.
    return guarded([&](std::vector<HxCell>& changed) {
        for (int i = 0; i < int(settle.rows.size()); ++i) {
            const HxRow& r = settle.rows[size_t(i)];
            const Money balance = amountOf(r, cBalance);
            putAmount(HxGridKind::Settle, i, cSettle, balance, changed);
            if (!bSameHx) putAmount(HxGridKind::Settle, i, cMid, toMid(balance, r), changed);
        }
        sumAll(HxGridKind::Settle, changed);
        return HxAnswer();
    });
}

HxAnswer HxSheet::ClearAllSettle()
{
    return guarded([&](std::vector<HxCell>& changed) {
        // The loop begins at the totals row, so the totals are emptied with the rows and need no
        // new sum. Bill rows are left as they are.
        for (int i = kTotalsRow; i < int(settle.rows.size()); ++i) {
            put(HxGridKind::Settle, i, cSettle, QString(), changed);
            put(HxGridKind::Settle, i, cMid, QString(), changed);
        }
        return HxAnswer();
    });
}

HxAnswer HxSheet::editSettle(int row, const QString& column, const QString& text)
{
    // A row outside the grid and a column that can't be edited are refused without a text. The
    // middle column counts as such in a same-currency sheet.
    if (row < 0 || row >= int(settle.rows.size())) return refused(QString(), 0);
    if (column.compare(cSettle, Qt::CaseInsensitive) == 0) return editSettleAmount(row, false, text);
    if (column.compare(cMid, Qt::CaseInsensitive) == 0 && !bSameHx) return editSettleAmount(row, true, text);
    if (column.compare(QLatin1String("iExchRate"), Qt::CaseInsensitive) == 0) {
        // A rate is taken as typed, but only a number above 0: it prices
        // every local amount of the line's write-off.
        const auto rate = readNumber(plainNumberText(text));
        if (!rate || *rate <= 0) return refused(hx::kBadRate, mb::Exclamation);
        // Nor one no rate column holds: it would price the write-off with
        // amounts beyond any column.
        if (!std::isfinite(*rate) || *rate > kLargestRate) return refused(kRateRangeRule, mb::Information);
        return guarded([&](std::vector<HxCell>& changed) {
            // The rate is kept as the user wrote it; BuildCloses reads it again when it prices the
            // line. No amount on the sheet changes.
            put(HxGridKind::Settle, row, QStringLiteral("iExchRate"), text.trimmed(), changed);
            return HxAnswer();
        });
    }
    return refused(QString(), 0);
}

HxAnswer HxSheet::editSettleAmount(int row, bool middle, const QString& text)
{
    return amountEdit(text, [&](Money v, std::vector<HxCell>& changed) {
        const HxRow& r = settle.rows[size_t(row)];
        // One rule for both columns: the edited one is own, and the other follows by conversion.
        const QString own = middle ? cMid : cSettle;
        const QString other = middle ? cSettle : cMid;
        if (v.isZero()) {
            put(HxGridKind::Settle, row, own, QString(), changed);
            put(HxGridKind::Settle, row, other, QString(), changed);
        } else {
            if (v < Money()) return refused(hx::kNegativeSettle, mb::Exclamation);
            const Money balance = amountOf(r, cBalance);
            // Compared in the currency of the edited column, so the balance is converted first
            // when a middle amount was typed.
            if (v > (middle ? toMid(balance, r) : balance)) return refused(hx::kAboveBalance, mb::Exclamation);
            // Converted before the first cell is written. If the conversion throws, neither amount
            // has changed.
            const QString otherText = bSameHx ? QString() : fmt(middle ? fromMid(v, r) : toMid(v, r));
            putAmount(HxGridKind::Settle, row, own, v, changed);
            if (!bSameHx) put(HxGridKind::Settle, row, other, otherText, changed);
        }
        sumAll(HxGridKind::Settle, changed);
        return HxAnswer();
    });
}

HxAnswer HxSheet::toggleSettle(int row)
{
    if (row < 0 || row >= int(settle.rows.size())) return refused(QString(), 0);
    return guarded([&](std::vector<HxCell>& changed) {
        const HxRow& r = settle.rows[size_t(row)];
        const Money balance = amountOf(r, cBalance);
        // Both new texts are worked out before either is written, because r refers to the row
        // being changed. An empty cell gets the balance, a filled one is emptied.
        const QString settleText = r.cell(cSettle).isEmpty() ? fmt(balance) : QString();
        const QString midText = bSameHx || !r.cell(cMid).isEmpty() ? QString() : fmt(toMid(balance, r));
        put(HxGridKind::Settle, row, cSettle, settleText, changed);
        if (!bSameHx) put(HxGridKind::Settle, row, cMid, midText, changed);
        sumAll(HxGridKind::Settle, changed);
        return HxAnswer();
    });
}

// ---- the bill grid -------------------------------------------------------

Money HxSheet::GetSettleRest(int billRow) const
{
    // What this bill may take: with 100 settled in total and 70 on the other bills it is 30. The
    // bill's own present amount is left out, so it can be typed again. The result can be negative
    // when the others took more.
    Money rest = amountOf(settle.totals, cSettle);
    for (int i = 0; i < int(bills.rows.size()); ++i)
        if (i != billRow) rest -= amountOf(bills.rows[size_t(i)], cSettle);
    return rest;
}

Money HxSheet::GetSettleRestMid(int billRow) const
{
    // The same rest in the middle currency, which different-currency rules use because bills in
    // several currencies can't be summed directly.
    Money rest = amountOf(settle.totals, cMid);
    for (int i = 0; i < int(bills.rows.size()); ++i)
        if (i != billRow) rest -= amountOf(bills.rows[size_t(i)], cMid);
    return rest;
}

// Settled plus discount never above the balance: the discount gives way.
void HxSheet::capDiscount(int row, std::vector<HxCell>& changed)
{
    const HxRow& r = bills.rows[size_t(row)];
    const Money balance = amountOf(r, cBalance);
    const Money settled = amountOf(r, cSettle);
    // With a balance of 100, 99 settled and a discount of 3, the discount falls to 1. It reads the
    // cells, so settled amount and discount must be written before the call; the settled amount is
    // not changed.
    if (balance < settled + amountOf(r, cZk)) {
        const Money zk = balance - settled;
        putAmount(HxGridKind::Bill, row, cZk, zk < Money() ? Money() : zk, changed);
    }
}

HxAnswer HxSheet::editBill(int row, const QString& column, const QString& text)
{
    if (row < 0 || row >= int(bills.rows.size())) return refused(QString(), 0);
    if (column.compare(cZk, Qt::CaseInsensitive) == 0) return editDiscount(row, text);
    if (column.compare(cSettle, Qt::CaseInsensitive) == 0) return editBillSettle(row, text);
    if (column.compare(cMid, Qt::CaseInsensitive) == 0 && !bSameHx) return editBillSettleMid(row, text);
    return refused(QString(), 0);
}

HxAnswer HxSheet::editDiscount(int row, const QString& text)
{
    return amountEdit(text, [&](Money f, std::vector<HxCell>& changed) {
        const HxRow& r = bills.rows[size_t(row)];
        if (f < Money()) return refused(hx::kNegativeDiscount, mb::Exclamation);
        const Money balance = amountOf(r, cBalance);
        if (f >= balance) return refused(hx::kDiscountNotBelow, mb::Exclamation);
        Money m = amountOf(r, cSettle);
        // Here the settled amount gives way, not the typed discount: on a balance of 100 fully
        // settled, a discount of 5 lowers it to 95. A smaller settled amount that leaves room is
        // kept and never raised.
        if (balance < f + m) m = balance - f;
        const QString zkText = f.isZero() ? QString() : fmt(f);
        if (bSameHx) {
            // Never below 0, even where the other bills took more than the total.
            const Money settled = std::max(Money(), std::min(m, GetSettleRest(row)));
            put(HxGridKind::Bill, row, cZk, zkText, changed);
            putAmount(HxGridKind::Bill, row, cSettle, settled, changed);
        } else {
            const Money settledMid = std::max(Money(), std::min(toMid(m, r), GetSettleRestMid(row)));
            // The amount converted back is held to m, since rounding could otherwise push settled
            // plus discount a cent above the balance.
            const Money settled = std::min(fromMid(settledMid, r), m);
            put(HxGridKind::Bill, row, cZk, zkText, changed);
            putAmount(HxGridKind::Bill, row, cSettle, settled, changed);
            putAmount(HxGridKind::Bill, row, cMid, settledMid, changed);
        }
        sumAll(HxGridKind::Bill, changed);
        return HxAnswer();
    });
}

// Clearing a bill's settled amount clears its discount and middle amount.
HxAnswer HxSheet::clearBill(int row, std::vector<HxCell>& changed)
{
    // Shared by an amount typed as 0 and by toggling a filled row. The totals are included, so
    // callers return its answer directly.
    put(HxGridKind::Bill, row, cSettle, QString(), changed);
    put(HxGridKind::Bill, row, cZk, QString(), changed);
    put(HxGridKind::Bill, row, cMid, QString(), changed);
    sumAll(HxGridKind::Bill, changed);
    return HxAnswer();
}

HxAnswer HxSheet::editBillSettle(int row, const QString& text)
{
    return amountEdit(text, [&](Money d, std::vector<HxCell>& changed) {
        const HxRow& r = bills.rows[size_t(row)];
        if (d.isZero()) return clearBill(row, changed);
        if (d < Money()) return refused(hx::kNegativeSettle, mb::Exclamation);
        const Money balance = amountOf(r, cBalance);
        if (bSameHx) {
            if (d > GetSettleRest(row)) return refused(hx::kSettleShort, mb::Exclamation);
            const Money avail = amountOf(r, cCanZk);
            // The discount follows the share paid: with a balance of 100 and 2 allowed, paying 98
            // earns 2 and paying 49 earns 1. Paying 100 would earn 2.04, so it is cut to 0 below,
            // and paying 101 is refused.
            Money discount = d.mulDiv(avail, balance - avail, 2);
            if (balance < d + discount) {
                discount = balance - d;
                if (discount < Money()) return refused(hx::kAboveBillBalance, mb::Exclamation);
            }
            putAmount(HxGridKind::Bill, row, cZk, discount, changed);
            putAmount(HxGridKind::Bill, row, cSettle, d, changed);
        } else {
            const Money m = toMid(d, r);
            // The tolerance is granted here so that rounding in the conversion doesn't refuse an
            // amount that matches the rest.
            if (m - tolerance() > GetSettleRestMid(row)) return refused(hx::kSettleShort, mb::Exclamation);
            if (d > balance) return refused(hx::kAboveBillBalance, mb::Exclamation);
            const Money midBalance = toMid(balance, r);
            // In this branch the discount is the rate applied to the settled amount: 98 at 2
            // percent gives 1.96. It is limited in the middle currency first and once more in the
            // bill's currency, as each conversion rounds.
            const auto discountMid = heldDiscount(midBalance, m, toMid(d.multipliedBy(rateOf(r, cRate) / 100.0, 2), r));
            if (!discountMid) return refused(hx::kAboveBillBalance, mb::Exclamation);
            const Money discount = std::min(fromMid(*discountMid, r), balance - d);
            putAmount(HxGridKind::Bill, row, cZk, discount, changed);
            putAmount(HxGridKind::Bill, row, cSettle, d, changed);
            putAmount(HxGridKind::Bill, row, cMid, m, changed);
        }
        sumAll(HxGridKind::Bill, changed);
        return HxAnswer();
    });
}

HxAnswer HxSheet::editBillSettleMid(int row, const QString& text)
{
    return amountEdit(text, [&](Money d, std::vector<HxCell>& changed) {
        const HxRow& r = bills.rows[size_t(row)];
        if (d.isZero()) return clearBill(row, changed);
        if (d < Money()) return refused(hx::kNegativeSettle, mb::Exclamation);
        if (d - tolerance() > GetSettleRestMid(row)) return refused(hx::kSettleShort, mb::Exclamation);
        const Money balance = amountOf(r, cBalance);
        const Money midBalance = toMid(balance, r);
        // The typed amount is already in the middle currency, so the discount is taken from it
        // directly and only the balance has to be converted for the limit.
        const auto discountMid = heldDiscount(midBalance, d, d.multipliedBy(rateOf(r, cRate) / 100.0, 2));
        if (!discountMid) return refused(hx::kAboveBillBalance, mb::Exclamation);
        // Converted back, rounding may pass the balance by a cent: held to it.
        const Money settled = std::min(fromMid(d, r), balance);
        // Limited by what the balance leaves beside the settled amount, so the two can't pass it
        // together after rounding.
        const Money discount = std::min(fromMid(*discountMid, r), balance - settled);
        putAmount(HxGridKind::Bill, row, cZk, discount, changed);
        putAmount(HxGridKind::Bill, row, cSettle, settled, changed);
        // The middle amount follows the bill amount as shown.
        putAmount(HxGridKind::Bill, row, cMid, toMid(settled, r), changed);
        sumAll(HxGridKind::Bill, changed);
        return HxAnswer();
    });
}

HxAnswer HxSheet::toggleBill(int row)
{
    if (row < 0 || row >= int(bills.rows.size())) return refused(QString(), 0);
    return guarded([&](std::vector<HxCell>& changed) {
        const HxRow& r = bills.rows[size_t(row)];
        // One filled cell is enough for the row to count as filled, so a row with only a discount
        // is cleared as well.
        const bool filled = !r.cell(cSettle).isEmpty() || !r.cell(cZk).isEmpty() || (!bSameHx && !r.cell(cMid).isEmpty());
        if (filled) return clearBill(row, changed);
        const Money bal = amountOf(r, cBalance);
        const double rate = rateOf(r, cRate);
        if (bSameHx) {
            const Money rest = GetSettleRest(row);
            // Nothing left to settle or a negative balance is accepted without a change and
            // without a message.
            if (rest <= Money() || bal < Money()) return HxAnswer();
            // A balance of 1000 at 2 percent settles 980, and the share formula below then gives a
            // discount of 20. If the rest is smaller, the discount shrinks with it.
            const Money settled = std::min(bal.multipliedBy((100.0 - rate) / 100.0, 2), rest);
            const Money avail = amountOf(r, cCanZk);
            putAmount(HxGridKind::Bill, row, cSettle, settled, changed);
            putAmount(HxGridKind::Bill, row, cZk, settled.mulDiv(avail, bal - avail, 2), changed);
        } else {
            // A rest of exactly 0 has nothing to settle either.
            const Money restMid = GetSettleRestMid(row);
            const Money midBal = toMid(bal, r);
            if (restMid <= Money() || midBal < Money()) return HxAnswer();
            // The balance is split so that amount plus discount make it up: 1000 at 2 percent
            // gives 1000 / 1.02 = 980.39 and a discount of 19.61.
            const Money settledMid = std::min(midBal.dividedBy(1.0 + rate / 100.0, 2), restMid);
            const Money discountMid = settledMid.multipliedBy(rate / 100.0, 2);
            putAmount(HxGridKind::Bill, row, cMid, settledMid, changed);
            putAmount(HxGridKind::Bill, row, cSettle, std::min(fromMid(settledMid, r), bal), changed);
            putAmount(HxGridKind::Bill, row, cZk, fromMid(discountMid, r), changed);
        }
        // Runs after both cells are written and trims a discount that rounding made too large.
        capDiscount(row, changed);
        sumAll(HxGridKind::Bill, changed);
        return HxAnswer();
    });
}

HxAnswer HxSheet::Allocate()
{
    return guarded([&](std::vector<HxCell>& changed) {
        // Earlier amounts go first, totals row included, so the allocation starts from the
        // settlement total and not from a rest.
        for (int i = kTotalsRow; i < int(bills.rows.size()); ++i) {
            put(HxGridKind::Bill, i, cZk, QString(), changed);
            put(HxGridKind::Bill, i, cSettle, QString(), changed);
        }
        Money rest = amountOf(settle.totals, cSettle);
        try {
            // Rows are served in grid order until the rest is gone. With 1500 to spread over two
            // bills of 1000, the first at 2 percent, the first settles 980 with a discount of 20
            // and the second 520.
            for (int i = 0; i < int(bills.rows.size()) && rest > Money(); ++i) {
                const HxRow& r = bills.rows[size_t(i)];
                const Money bal = amountOf(r, cBalance);
                const double rate = rateOf(r, cRate);
                const Money settled = std::min(bal.multipliedBy(1.0 - rate / 100.0, 2), rest);
                const Money avail = amountOf(r, cCanZk);
                putAmount(HxGridKind::Bill, i, cSettle, settled, changed);
                putAmount(HxGridKind::Bill, i, cZk, settled.mulDiv(avail, bal - avail, 2), changed);
                capDiscount(i, changed);
                // The discount doesn't use up the settlement, so only the settled amount is taken
                // off. A negative balance goes in as a negative amount and raises the rest for the
                // bills after it.
                rest -= settled;
            }
        } catch (const Error&) {
            // The rows filled so far stay, so the totals are brought in line with them before the
            // error goes on to guarded, which reports it along with the changed cells.
            sumAll(HxGridKind::Bill, changed);
            throw;
        }
        sumAll(HxGridKind::Bill, changed);
        // The discount total shows also when it is 0.
        if (bills.totals.cell(cZk).isEmpty()) put(HxGridKind::Bill, kTotalsRow, cZk, fmt(Money()), changed);
        return HxAnswer();
    });
}

HxAnswer HxSheet::AllocateMid()
{
    return guarded([&](std::vector<HxCell>& changed) {
        // Clears the middle column as well, since the rest is counted in that currency.
        for (int i = kTotalsRow; i < int(bills.rows.size()); ++i) {
            put(HxGridKind::Bill, i, cZk, QString(), changed);
            put(HxGridKind::Bill, i, cSettle, QString(), changed);
            put(HxGridKind::Bill, i, cMid, QString(), changed);
        }
        Money restMid = amountOf(settle.totals, cMid);
        try {
            for (int i = 0; i < int(bills.rows.size()) && restMid > Money(); ++i) {
                const HxRow& r = bills.rows[size_t(i)];
                const Money bal = amountOf(r, cBalance);
                const double rate = rateOf(r, cRate);
                // Uses the same split as toggleBill, with the balance converted first. The rest
                // runs in the middle currency, so bills of different currencies can share one
                // settlement total.
                const Money settledMid = std::min(toMid(bal, r).dividedBy(1.0 + rate / 100.0, 2), restMid);
                putAmount(HxGridKind::Bill, i, cMid, settledMid, changed);
                putAmount(HxGridKind::Bill, i, cSettle, std::min(fromMid(settledMid, r), bal), changed);
                putAmount(HxGridKind::Bill, i, cZk, fromMid(settledMid.multipliedBy(rate / 100.0, 2), r), changed);
                // Amount and discount were converted and rounded separately, so their sum can pass
                // the balance; the discount absorbs that.
                capDiscount(i, changed);
                restMid -= settledMid;
            }
        } catch (const Error&) {
            // As in Allocate, the totals have to match the rows already filled before the error
            // leaves the rule.
            sumAll(HxGridKind::Bill, changed);
            throw;
        }
        sumAll(HxGridKind::Bill, changed);
        return HxAnswer();
    });
}

}  // namespace arap
