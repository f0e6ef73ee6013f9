// Saving the sheet: the totals checked, the rows paired into a write-off
// batch in grid order, the batch posted.
#include "platform/db/Error.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/text/AmountText.h"
#include "verification/HxSheet.h"

#include <algorithm>

namespace arap {

namespace {

// Amounts in the row's own currency; cMid holds the amounts in the middle currency, which are used
// when the two grids differ in currency.
const QString cSettle = QStringLiteral("iSettle");
const QString cMid = QStringLiteral("iSettleMid");

QDate dateOf(const QString& text)
{
    // Text in neither form gives an invalid date, not an error.
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
    return d;
}

bool flagOf(const QString& text)
{
    // Text outside these four spellings counts as false, an empty cell included.
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("-1") || t == QStringLiteral("是");
}

double rateOf(const QString& text)
{
    // Unreadable text gives 0 instead of an error, and addClose then turns 0 into a rate of 1.
    const auto v = readNumber(plainNumberText(text));
    return v ? *v : 0.0;
}

// Who a pairing writes off; the first pairing of a bill row differs from
// the one made before it.
struct PairId {
    // Compared field by field. For a contract row paired by line the GUID tells rows apart, for
    // others the numeric id does.
    QString type, number, guid;
    qint64 invId = 0;
    bool operator==(const PairId&) const = default;
};

// The state carried from one settlement line to the next.
struct Pairing {
    // First bill row that may still have something to pair. billRest is what remains of that row,
    // 0 when the next one is to be begun. Both outlive a settlement line, so a bill split between
    // two lines goes on where the first one stopped.
    size_t start = 0;
    Money billRest;
    std::optional<PairId> last;
};

std::shared_ptr<cLsCancel> newBatch(const HxSheet& sheet)
{
    auto e = std::make_shared<cLsCancel>();
    e->dHxDate = sheet.dHxDate;
    e->cRPFlag = sheet.cRPFlag;
    e->cDwCode = sheet.cDwCode;
    e->bSameHx = sheet.bSameHx;
    return e;
}

std::shared_ptr<clsClose> addClose(const Session& s, cLsCancel& e, const HxRow& r)
{
    // The key joins type, number and line id, so two lines of one settlement document stay
    // separate. dropIfUnpaired removes the line by this key.
    auto c = e.oCloses->Add(r.cell(QStringLiteral("cVouchType")) + r.cell(QStringLiteral("cVouchID")) +
                            r.cell(QStringLiteral("ID")));
    c->cDwCode = r.cell(QStringLiteral("cDwCode"));
    c->cExchName = r.cell(QStringLiteral("cExch_Name"));
    c->cJSDNum = r.cell(QStringLiteral("cVouchID"));
    c->cRPFlag = r.cell(QStringLiteral("cVouchType"));
    c->dJSDDate = dateOf(r.cell(QStringLiteral("dVouchDate")));
    c->bPrePay = flagOf(r.cell(QStringLiteral("bPrePay")));
    const double rate = rateOf(r.cell(QStringLiteral("iExchRate")));
    c->iExchRate = rate == 0 ? 1.0 : rate;
    c->iJsdHxAmount_f = HxSheet::amountOf(r, cSettle);
    // Converted at the line's own rate. BuildCloses does this again when bills cover only part of
    // the line.
    c->iJsdHxAmount = ToNatAmount(s, c->iJsdHxAmount_f, c->cExchName, c->iExchRate, 2);
    c->ID = r.cell(QStringLiteral("ID")).trimmed().toLongLong();
    return c;
}

// A pairing of the line with a bill row; whether it is the row's first.
std::shared_ptr<Vouch> addVouch(clsClose& c, const HxRow& b, bool lineLevel, Pairing& p, bool& first)
{
    const QString type = b.cell(QStringLiteral("cVouchType"));
    const bool contract = type == QLatin1String("60");
    auto v = c.vouchs().Add(type + b.cell(QStringLiteral("cVouchID")) + b.cell(QStringLiteral("cInvCode")) +
                            b.cell(QStringLiteral("ID")));
    v->cVouchType = type;
    v->cVouchCode = b.cell(QStringLiteral("cVouchID"));
    v->dVouchDate = dateOf(b.cell(QStringLiteral("dVouchDate")));
    v->cAccountPDate = dateOf(b.cell(QStringLiteral("cAccountPDate")));
    // The invoice code is left empty for contracts because BuildCloseEntries refuses a filled one
    // on anything but an invoice.
    v->cInvCode = contract ? QString() : b.cell(QStringLiteral("cInvCode"));
    v->cDeptCode = b.cell(QStringLiteral("cDeptCode"));
    v->cPerson = b.cell(QStringLiteral("cPerson"));
    v->cDigest = b.cell(QStringLiteral("cDigest"));
    v->cOrderNo = b.cell(QStringLiteral("cOrderNo"));
    v->cExchName = b.cell(QStringLiteral("cExch_Name"));
    // loadBills put the balance row's GUID into the ID column for these rows, so reading it as a
    // number would lose it.
    if (contract && lineLevel) v->GUID = b.cell(QStringLiteral("ID")).trimmed();
    else v->iInvID = b.cell(QStringLiteral("ID")).trimmed().toLongLong();
    const PairId id{v->cVouchType, v->cVouchCode, v->GUID.toString(), v->iInvID};
    // Compared with the pairing before it, also across settlement lines. A bill of 100 paid by two
    // lines is first only at the first one, so its discount is given once.
    first = !p.last || !(*p.last == id);
    p.last = id;
    return v;
}

// A line that found nothing left to pair stays open instead of reaching
// the engine empty.
void dropIfUnpaired(cLsCancel& e, const clsClose& c)
{
    // Works on the count of pairings, so it has to run after the loop over the bill rows.
    if (c.vouchCount() == 0) e.oCloses->Remove(c.Key);
}

}  // namespace

HxCheck HxSheet::CheckBeforeSave() const
{
    HxCheck out;
    try {
        // The totals are compared in the bills' own currency only when both grids share it;
        // otherwise the middle currency makes them comparable.
        const QString column = bSameHx ? cSettle : cMid;
        const Money a = amountOf(bills.totals, column);
        if (a <= Money()) return HxCheck{HxCheck::Refuse, hx::kNothingSettled, mb::Critical};
        const Money b = amountOf(settle.totals, column);
        if (!bSameHx) {
            const Money diff = a > b ? a - b : b - a;
            // A difference equal to the tolerance still passes: with 0.05 allowed, 100.00 against
            // 99.95 is accepted and 99.94 is not.
            if (diff > tolerance()) return HxCheck{HxCheck::Refuse, hx::kTotalsDiffer, mb::Critical};
        } else if (CancelMode == 1) {
            if (a != b) return HxCheck{HxCheck::Refuse, hx::kTotalsDiffer, mb::Critical};
        } else {
            // Bills above the settlement are refused. Bills below it leave a rest, and the user is
            // asked whether to keep it as an advance.
            if (a > b) return HxCheck{HxCheck::Refuse, hx::kTotalsDiffer, mb::Critical};
            if (a < b) return HxCheck{HxCheck::Ask, hx::restAsAdvanceQuestion(side), mb::YesNo | mb::Question};
        }
    } catch (const Error& e) {
        return HxCheck{HxCheck::Refuse, e.description(), mb::Critical};
    }
    return out;
}

std::shared_ptr<cLsCancel> HxSheet::BuildCloses(const Session& s) const
{
    // Walks both grids once, in order. Lines of 100 and 50 against bills of 70 and 80: the first
    // line takes 70 and 30, the second finds 50 left of the second bill and takes it.
    auto e = newBatch(*this);
    Pairing p;
    for (const HxRow& r : settle.rows) {
        const Money amount = amountOf(r, cSettle);
        if (amount.isZero()) continue;
        const auto c = addClose(s, *e, r);
        Money lineRest = amount;
        for (size_t i = p.start; i < bills.rows.size(); ++i) {
            const HxRow& b = bills.rows[i];
            const Money settled = amountOf(b, cSettle);
            if (settled.isZero()) continue;
            if (lineRest <= Money()) break;
            // An empty rest means that this row is begun now. Otherwise it holds what an earlier
            // line left of it and must not be reset.
            if (p.billRest <= Money()) p.billRest = settled;
            const Money x = std::min(p.billRest, lineRest);
            bool first = false;
            const auto v = addVouch(*c, b, lineLevel, p, first);
            v->iCancelAmount_f = x;
            v->iCancelAmount = ToNatAmount(s, x, c->cExchName, c->iExchRate, 2);
            if (first) {
                v->iDisAmount_f = amountOf(b, QStringLiteral("iZk"));
                // The local discount is a difference, so cancelled amount and discount add up to
                // the conversion of their sum. At a multiplying rate of 1.004, 1.00 and a discount
                // of 1.00 convert to 2.01 together: 1.00 for the first, 1.01 for the discount.
                if (!v->iDisAmount_f.isZero())
                    v->iDisAmount = ToNatAmount(s, x + v->iDisAmount_f, c->cExchName, c->iExchRate, 2) - v->iCancelAmount;
            }
            v->iExchRate = c->iExchRate;
            lineRest -= x;
            p.billRest -= x;
            // A bill row used up is never paired again.
            p.start = p.billRest <= Money() ? i + 1 : i;
        }
        // The bills ran out before the line did: a line of 100 against bills of 80 settles 80, and
        // the other 20 goes into the ipreamount fields below. A fully paired line gets 0 there.
        if (lineRest > Money()) {
            c->iJsdHxAmount_f = amount - lineRest;
            c->iJsdHxAmount = ToNatAmount(s, c->iJsdHxAmount_f, c->cExchName, c->iExchRate, 2);
        }
        c->ipreamount_f = amount - c->iJsdHxAmount_f;
        c->ipreamount = ToNatAmount(s, c->ipreamount_f, c->cExchName, c->iExchRate, 2);
        dropIfUnpaired(*e, *c);
    }
    return e;
}

std::shared_ptr<cLsCancel> HxSheet::BuildClosesMid(const Session& s) const
{
    // Tested before the first row, so no batch is begun without middle rates.
    if (!mid) throw Error(kMidRateError, QStringLiteral("GetMidRate"), QStringLiteral("中间币种没有设置!"));
    auto e = newBatch(*this);
    const Money tol = tolerance();
    // The last line that is used takes a rest within the tolerance.
    int lastLine = -1;
    // Rows without a middle amount are passed over here as in the main loop, so lastLine is always
    // one that gets paired.
    for (int i = 0; i < int(settle.rows.size()); ++i)
        if (!amountOf(settle.rows[size_t(i)], cMid).isZero()) lastLine = i;
    const bool middleIsLocal = mid->middleCurrency() == s.localCurrency;
    // What each bill row has been paired for so far, in its own currency.
    std::vector<Money> paid(bills.rows.size());
    Pairing p;
    for (int li = 0; li < int(settle.rows.size()); ++li) {
        const HxRow& r = settle.rows[size_t(li)];
        const Money amount = amountOf(r, cMid);
        if (amount.isZero()) continue;
        const bool last = li == lastLine;
        const auto c = addClose(s, *e, r);
        c->iConvertDiff = Money();
        Money lineRest = amount;
        for (size_t i = p.start; i < bills.rows.size(); ++i) {
            const HxRow& b = bills.rows[i];
            const Money settled = amountOf(b, cSettle);
            if (settled.isZero()) continue;
            if (lineRest <= Money()) {
                // A line with nothing left stops here, except the last one: it goes on to the
                // remaining bills while it is overdrawn by no more than the tolerance.
                if (!last || tol.isZero() || lineRest + tol < Money()) break;
            }
            if (p.billRest <= Money()) {
                p.billRest = amountOf(b, cMid);
                paid[i] = Money();
            }
            Money v = std::min(p.billRest, lineRest);
            if (last) {
                const Money diff = lineRest > p.billRest ? lineRest - p.billRest : p.billRest - lineRest;
                // With 99.98 left on the last line, 100.00 on the bill and a tolerance of 0.05,
                // the bill is taken whole and the line ends at -0.02. Otherwise 0.02 of the bill
                // would stay unpaired.
                if (lineRest <= Money() || (!diff.isZero() && diff < tol)) v = p.billRest;
            }
            bool first = false;
            const auto vouch = addVouch(*c, b, lineLevel, p, first);
            // The last piece of a bill row takes what is left of it, so the
            // pieces add up to the settled amount exactly.
            const bool usedUp = p.billRest - v <= Money();
            // A bill of 100.00 worth 30.00 in the middle currency, paid as 10.00 and 20.00, gives
            // 33.33 and then 100.00 - 33.33 = 66.67. Two separate conversions could miss the total
            // by a cent.
            const Money cancelF = usedUp ? settled - paid[i] : settled.mulDiv(v, amountOf(b, cMid), 2);
            vouch->iCancelAmount_f = cancelF;
            if (first) vouch->iDisAmount_f = amountOf(b, QStringLiteral("iZk"));
            const QString billCur = b.cell(QStringLiteral("cExch_Name"));
            if (billCur != c->cExchName) {
                // When the middle currency is the local one, the paired piece already is the local
                // amount; otherwise it is converted from the bill's currency at the middle rate.
                // Bills in the line's own currency use the line's rate below instead.
                vouch->iCancelAmount = middleIsLocal ? v : mid->ToLocalByMidRate(cancelF, billCur);
                vouch->iDisAmount = mid->ToLocalByMidRate(vouch->iDisAmount_f, billCur);
                vouch->iExchRate = mid->GetMidRate(billCur, false);
            } else {
                vouch->iCancelAmount = ToNatAmount(s, cancelF, billCur, c->iExchRate, 2);
                vouch->iDisAmount = ToNatAmount(s, vouch->iDisAmount_f, billCur, c->iExchRate, 2);
                vouch->iExchRate = c->iExchRate;
            }
            paid[i] += cancelF;
            lineRest -= v;
            p.billRest -= v;
            p.start = p.billRest <= Money() ? i + 1 : i;
        }
        dropIfUnpaired(*e, *c);
    }
    return e;
}

HxSaved HxSheet::SaveWriteOff(const Session& s, bool restAsAdvance) const
{
    HxSaved out;
    // Checked again on each call. A caller that gets ask set puts the question to the user and
    // calls again with restAsAdvance true; a refusal can't be passed that way.
    const HxCheck check = CheckBeforeSave();
    if (check.kind == HxCheck::Refuse || (check.kind == HxCheck::Ask && !restAsAdvance)) {
        out.ask = check.kind == HxCheck::Ask;
        out.text = check.text;
        out.flags = check.flags;
        return out;
    }
    try {
        out.batch = bSameHx ? BuildCloses(s) : BuildClosesMid(s);
        out.batch->bSameHx = bSameHx;
        QString errMsg;
        // Posting can fail by returning false with a text or by throwing. Both end in posted
        // false, a text and the critical flag; the batch that was built stays in the result.
        out.posted = out.batch->AP_JZ_HX(s, errMsg, true);
        if (!out.posted) {
            out.text = errMsg;
            out.flags = mb::Critical;
        }
    } catch (const Error& e) {
        out.posted = false;
        out.text = e.description();
        out.flags = mb::Critical;
    }
    return out;
}

}  // namespace arap
