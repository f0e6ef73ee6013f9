/*
 * Lists one partner's open documents with an amount to move for each, and posts the chosen amounts
 * to another partner. load fills rows and appends two total rows; enter, toggle, selectAll and
 * clearAll then change the move amounts in that shared vector. move runs its checks in order, has
 * request build the posting records from rows with a non-zero amount, and hands them to JZ_BZ. The
 * total rows must stay last, since checkAmounts stops at the first of them.
 */
#include "transfers/BzSheet.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/text/AmountText.h"
#include "posting/MergePosting.h"
#include "posting/PostingQueries.h"

namespace arap {

namespace {

// The product of two such signs is positive only when both amounts are non-zero and lie on the
// same side of zero; checkAmounts builds its tests on that.
int signOf(Money m) { return m > Money() ? 1 : (m < Money() ? -1 : 0); }

Money absOf(Money m) { return m < Money() ? -m : m; }

}  // namespace

// The values equal the kOpen constants of OpenVouchQuery.h: invoices and advances ticked give 1 +
// 4 = 5. With nothing ticked the sum is 0, which as a mask there means receipts and payments, not
// an empty list.
int BzKindMask(bool invoices, bool others, bool advances, bool contracts)
{
    return (invoices ? 1 : 0) + (others ? 2 : 0) + (advances ? 4 : 0) + (contracts ? 8 : 0);
}

void BzSheet::load(const RecordSet& rs, Side s, bool line, const std::function<void(int)>& progress)
{
    side = s;
    byLine = line;
    rows.clear();
    const bool ap = side == Side::AP;
    // On AP type 49 keeps its sign and the other types starting with 4 are red; on AR type 48
    // takes that place.
    const QString ownReceipt = ap ? QStringLiteral("49") : QStringLiteral("48");
    for (int r = 0; r < rs.recordCount(); ++r) {
        BzRow row;
        row.typeCode = rs.at(r, QStringLiteral("cVouchType")).toString();
        const bool receipt = row.typeCode.startsWith(QLatin1Char('4'));
        if (byLine) {
            row.cInvCode = rs.at(r, QStringLiteral("cInvCode")).toString();
            row.invName = rs.at(r, QStringLiteral("cInvName")).toString();
        }
        // Receipts keep their line id in both kinds of list, other rows get a key only in a list
        // by line. In a list by document their subKey stays empty, so request passes 0 as the line
        // id or an empty GUID.
        if (receipt) row.subKey = QString::number(rs.at(r, QStringLiteral("ID")).toInt64());
        else if (byLine && row.typeCode == QLatin1String("60"))
            row.subKey = rs.at(r, QStringLiteral("BalancesGUID")).toString();
        else if (byLine)
            row.subKey = QString::number(rs.at(r, QStringLiteral("ID")).toInt64());
        row.typeName = rs.at(r, QStringLiteral("cTypeName")).toString();
        row.vouchId = rs.at(r, QStringLiteral("cVouchID")).toString();
        row.date = rs.at(r, QStringLiteral("dVouchDate")).toDate();
        row.contractId = rs.at(r, QStringLiteral("cContractID")).toString();
        row.contractName = rs.at(r, QStringLiteral("cContractName")).toString();
        Money amount = rs.at(r, QStringLiteral("iAmount_f")).toMoney();
        Money balance = rs.at(r, QStringLiteral("iRAmount_f")).toMoney();
        if (receipt) {
            row.direction = ap ? kBzDebit : kBzCredit;
            row.red = row.typeCode != ownReceipt;
            if (row.red) {
                // The sign is flipped, not forced: on AR a type 49 balance of 50 becomes -50, and
                // one of -50 becomes 50.
                amount = -amount;
                balance = -balance;
            }
        } else {
            row.direction = ap ? kBzCredit : kBzDebit;
            // A red document shows negative whatever sign its view keeps.
            row.red = rs.at(r, QStringLiteral("cSign")).toString() != QLatin1String("Z");
            if (row.red) {
                amount = -absOf(amount);
                balance = -absOf(balance);
            }
        }
        row.amount = amount;
        row.balance = balance;
        rows.push_back(row);
        // Counts only full hundreds: 250 rows report 100 and 200, with no call at the end.
        if (progress && (r + 1) % 100 == 0) progress(r + 1);
    }
    addTotals();
}

void BzSheet::addTotals()
{
    // The sums are built in local rows and appended after the loop. Appending earlier could
    // invalidate the loop's iterators and would count the totals as documents.
    BzRow debit;
    debit.total = true;
    debit.typeName = kBzDebitTotal;
    debit.direction = kBzDebit;
    BzRow credit = debit;
    credit.typeName = kBzCreditTotal;
    credit.direction = kBzCredit;
    for (const BzRow& r : rows) {
        BzRow& t = r.direction == kBzDebit ? debit : credit;
        t.amount += r.amount;
        t.balance += r.balance;
    }
    debit.move = Money();
    credit.move = Money();
    rows.push_back(debit);
    rows.push_back(credit);
}

int BzSheet::documentCount() const
{
    int n = 0;
    for (const BzRow& r : rows) n += r.total ? 0 : 1;
    return n;
}

BzAnswer BzSheet::enter(int row, const QString& text)
{
    if (!isDocument(row)) return BzAnswer::refuse(QString());
    BzRow& r = rows[size_t(row)];
    const std::optional<Money> typed = readAmount(plainNumberText(text));
    if (!typed) return BzAnswer::refuse(QStringLiteral("并账金额超出金额范围！"), QString(), 16);
    // Rounding comes before the zero test, so an entry that rounds to 0.00 empties the amount and
    // is not refused.
    const Money m = typed->rounded(2);
    if (m.isZero()) {
        r.move.reset();
    } else {
        // The entry must carry the sign of the balance and not exceed it in size: a balance of
        // -200 accepts -50 but refuses 50 and -250.
        if (signOf(m) != signOf(r.balance)) return BzAnswer::refuse(QStringLiteral("并账金额非法！"), QString(), 16);
        if (absOf(m) > absOf(r.balance)) return BzAnswer::refuse(QStringLiteral("并账金额不能大于余额！"), QString(), 16);
        r.move = m;
    }
    sumAmounts();
    return BzAnswer{};
}

void BzSheet::toggle(int row)
{
    if (!isDocument(row)) return;
    BzRow& r = rows[size_t(row)];
    if (r.move) r.move.reset();
    else r.move = r.balance;
    sumAmounts();
}

void BzSheet::selectAll()
{
    // sumAmounts is not needed here: addTotals made each total row's balance the sum of its
    // direction, so copying it gives the right total.
    for (BzRow& r : rows) r.move = r.balance;
}

void BzSheet::clearAll()
{
    for (BzRow& r : rows) {
        // A total row shows 0 when nothing is chosen, while a document row must hold no value at
        // all, because toggle tests for its presence.
        if (r.total) r.move = Money();
        else r.move.reset();
    }
}

void BzSheet::sumAmounts()
{
    Money debit;
    Money credit;
    for (const BzRow& r : rows) {
        // Skipping the total rows keeps the previous totals out of the new sums.
        if (r.total || !r.move) continue;
        (r.direction == kBzDebit ? debit : credit) += *r.move;
    }
    for (BzRow& r : rows)
        if (r.total) r.move = r.direction == kBzDebit ? debit : credit;
}

bool BzSheet::checkAmounts() const
{
    size_t i = 0;
    while (i < rows.size() && !rows[i].total) {
        // Gathers the following lines with the same type name and number into one document. Only
        // neighbours are compared, so the rule depends on load keeping a document's lines
        // together.
        size_t end = i + 1;
        while (end < rows.size() && !rows[end].total && rows[end].typeName.trimmed() == rows[i].typeName.trimmed() &&
               rows[end].vouchId.trimmed() == rows[i].vouchId.trimmed())
            ++end;
        Money b;
        Money m;
        bool some = false;
        bool partial = false;
        for (size_t k = i; k < end; ++k) {
            const Money amount = rows[k].move.value_or(Money());
            b += rows[k].balance;
            m += amount;
            some = some || !amount.isZero();
            partial = partial || amount != rows[k].balance;
        }
        // The chosen sum must point the same way as the document's balance. With lines of 100 and
        // -30 the balance is 70, so choosing only the -30 is refused. A document with no amount
        // chosen passes.
        if (some && signOf(m) * signOf(b) <= 0) return false;
        // With some line not at its full balance, a rest of the balance's sign must remain. For
        // lines of 100 and -30, taking 100 alone leaves -30 and taking 70 of the 100 leaves 0;
        // both are refused, while taking 50 leaves 20 and passes.
        if (partial && signOf(b - m) * signOf(b) <= 0 && some) return false;
        i = end;
    }
    return true;
}

clsNewDJList BzSheet::request(const Session& s, const BzMoveArgs& args, double rate) const
{
    clsNewDJList list;
    for (const BzRow& r : rows) {
        if (r.total || !r.move || r.move->isZero()) continue;
        auto n = std::make_shared<ClsNewDJ>();
        n->dRegDate = args.date;
        n->cVouchType = r.typeCode;
        n->cVouchID = r.vouchId;
        const bool contract = r.typeCode == QLatin1String("60");
        n->cInvCode = contract ? QString() : r.cInvCode;
        // The row's type decides which key field carries subKey, matching the way load filled it:
        // receipt line id, contract GUID or document line id.
        if (r.typeCode.startsWith(QLatin1Char('4'))) n->iClosesID = r.subKey.toLongLong();
        else if (contract) n->GUID = r.subKey;
        else n->iBVid = r.subKey.toLongLong();
        n->iExchRate = rate;
        n->cExch_Name = args.currency;
        n->iAmount_f = *r.move;
        // Each row's own conversion: no rounding is moved between rows.
        n->iAmount = CalcNatMoney(s, n->iAmount_f, n->cExch_Name, n->iExchRate);
        n->cDwCode = args.source;
        n->dVouchDate = r.date;
        list.Add(n);
    }
    return list;
}

BzMoveResult BzSheet::move(const Session& s, const BzMoveArgs& args) const
{
    BzMoveResult out;
    bool any = false;
    for (const BzRow& r : rows) any = any || (!r.total && r.move && !r.move->isZero());
    if (!any) {
        out.answer = BzAnswer::refuse(QStringLiteral("请您选择要并账的单据"));
        return out;
    }
    if (args.target.trimmed().isEmpty()) {
        out.answer = BzAnswer::refuse(QStringLiteral("请您选择输入转入户"), QStringLiteral("edtDw2"));
        return out;
    }
    if (args.source.trimmed() == args.target.trimmed()) {
        out.answer = BzAnswer::refuse(QStringLiteral("转出户与转入户不能相同"), QStringLiteral("edtDw2"));
        return out;
    }
    const QString partners = s.isAp() ? QStringLiteral("SELECT COUNT(*) FROM Vendor WHERE cVenCode = ?")
                                      : QStringLiteral("SELECT COUNT(*) FROM Customer WHERE cCusCode = ?");
    if (s.db->scalar(partners, {args.target.trimmed()}).toInt() == 0) {
        out.answer = BzAnswer::refuse(s.isAp() ? QStringLiteral("供应商非法") : QStringLiteral("客户非法"), QStringLiteral("edtDw2"));
        return out;
    }
    const bool local = args.currency.trimmed().isEmpty() || args.currency == s.localCurrency;
    double rate = 1;
    if (!args.rateText.trimmed().isEmpty()) rate = plainNumberText(args.rateText).toDouble();
    // Text that is not a number converts to 0 and is refused here along with a blank or negative
    // rate. Only the local currency may leave the rate blank, and it then uses 1.
    if (!local && (args.rateText.trimmed().isEmpty() || rate <= 0)) {
        out.answer = BzAnswer::refuse(QStringLiteral("请输入合法汇率！"), QStringLiteral("edtRate"));
        return out;
    }
    if (local) rate = args.rateText.trimmed().isEmpty() ? 1 : rate;
    // A date typed after the list was read is held to the listing's rules.
    const TransferAnswer date = CheckTransferDate(s, args.date, TransferDateWords{}, QStringLiteral("edtDate"));
    if (!date.ok) {
        out.answer = date;
        return out;
    }
    // enter judges one row at a time; only this check looks at all the lines of a document
    // together.
    if (!checkAmounts()) {
        out.answer = BzAnswer::refuse(QStringLiteral("并账金额错误，请重新输入。"), QString(), 16);
        return out;
    }
    clsNewDJList list = request(s, args, rate);
    // Set before the call, so that a posting that throws Error still counts as tried and returns
    // its reason with an empty number.
    out.tried = true;
    bool started = false;
    try {
        out.number = JZ_BZ(s, list, args.target.trimmed(), started);
    } catch (const Error& e) {
        out.number.clear();
        out.reason = e.description();
    }
    return out;
}

}  // namespace arap
