/*
 * Turns open documents of two sides into one transfer request and checks the date it would post
 * on. YscyfCondition says which documents to query, YscyfGrid::load makes rows of the result, and
 * YscyfRequest makes entries from the amounts entered there; YscyfAllocate needs no grid and takes
 * its entries straight from two record sets. Either way the own side lands in CDJlist1 and the
 * counterpart in CDJlist2, and PostYscyf sends the request on. None of these calls
 * CheckYscyfSides, so the caller has to run it before posting.
 */
#include "transfers/YscyfTransfer.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "posting/PostingQueries.h"
#include "platform/suite/AccountYear.h"
#include "posting/TransferPosting.h"
#include "transfers/TransferHelpers.h"

namespace arap {

namespace {

Side otherSide(Side s) { return s == Side::AP ? Side::AR : Side::AP; }

QString text(const RecordSet& rs, int r, const char* column) { return rs.at(r, QLatin1String(column)).toString(); }

// The request entries of one grid.
void fillList(const Session& s, const YscyfHead& h, const YscyfGrid& g, bool own, clsDJList& list)
{
    const QString flag = own ? s.sysId() : sideText(otherSide(s.side));
    for (const YscyfRow& r : g.rows) {
        if (!r.amount || r.amount->isZero()) continue;
        auto d = std::make_shared<clsDJ>(s);
        d->cVouchType = r.typeCode;
        d->cVouchID = r.vouchId;
        // What subKey holds was decided in load, so h.pre must match the advances flag the grid
        // was loaded with. In that mode it is a numeric ID, for type 60 a BalancesGUID, and for
        // other lines an ID that goes in only together with a product. Rows listed by document
        // have an empty column7 and go in with type and number alone.
        if (h.pre) {
            d->iInvID = r.subKey.toLongLong();
        } else if (r.typeCode == QLatin1String("60")) {
            if (!r.subKey.isEmpty()) d->GUID = r.subKey;
        } else if (!r.column7.isEmpty()) {
            d->cInvCode = ProductOfLine(s, g.side, r.typeCode, r.subKey, r.column7);
            d->iInvID = r.subKey.toLongLong();
        }
        d->iAmount_f = *r.amount;
        d->iAmount = CalcNatMoney(s, d->iAmount_f, h.currency, h.rate);
        // The local amount is worked out on the amount as entered and then both are negated, so an
        // entry and its negated twin differ in sign only.
        if (h.negative) {
            d->iAmount_f = -d->iAmount_f;
            d->iAmount = -d->iAmount;
        }
        d->cExch_Name = h.currency;
        d->cDwCode = own ? h.custCode : h.vendCode;
        d->cFlag = flag;
        list.Add(d);
    }
    const Money total = g.amountTotal();
    // Entries converted one by one can miss the converted total: rounded to two decimals, three
    // entries of 1.00 at rate 0.333 give 0.33 each, 0.99 together, while 3.00 gives 1.00. The
    // total is negated along with the entries so that the two can be compared.
    PlaceLocalRest(s, list, h.negative ? -total : total, h.currency, h.rate);
}

// Open rows in order until the total is used up; the foreign sum chosen.
Money allocate(const Session& s, const YscyfHead& h, Money total, const RecordSet& rs, int level, bool own,
               clsDJList& list)
{
    const QString flag = own ? s.sysId() : sideText(otherSide(s.side));
    Money rest = total;
    Money foreign;
    for (int r = 0; r < rs.recordCount() && !rest.isZero(); ++r) {
        auto d = std::make_shared<clsDJ>(s);
        d->cDwCode = own ? h.custCode : h.vendCode;
        d->cExch_Name = h.currency;
        d->cVouchID = text(rs, r, "cVouchID");
        d->cVouchType = text(rs, r, "cVouchType");
        const Money open = rs.at(r, QStringLiteral("iRAmount_f")).toMoney();
        // With a total of 100 and open amounts of 60 and 70, the first row gives 60 and the second
        // 40, and the loop ends. A negative open amount is below the rest, so it is taken whole
        // and raises the rest: after -20 there are 120 still to find.
        const Money take = open < rest ? open : rest;
        rest -= take;
        foreign += take;
        d->iAmount_f = take;
        d->iAmount = CalcNatMoney(s, take, h.currency, h.rate);
        if (h.negative) {
            d->iAmount_f = -d->iAmount_f;
            d->iAmount = -d->iAmount;
        }
        d->iInvID = rs.at(r, QStringLiteral("ID")).toInt64();
        if (level == kYscyfByLine) {
            if (d->cVouchType != QLatin1String("60")) d->cInvCode = text(rs, r, "cInvCode");
            const QString key = text(rs, r, "BalancesGUID");
            if (!key.isEmpty()) d->GUID = key;
        }
        d->cFlag = flag;
        list.Add(d);
    }
    // Compared with what was really taken, not with total, since the rows may run out first.
    PlaceLocalRest(s, list, h.negative ? -foreign : foreign, h.currency, h.rate);
    return foreign;
}

}  // namespace

void YscyfGrid::load(const RecordSet& rs, Side s, int lvl, bool advances)
{
    side = s;
    level = lvl;
    rows.clear();
    const bool byLine = level == kYscyfByLine;
    for (int r = 0; r < rs.recordCount(); ++r) {
        YscyfRow row;
        row.typeCode = text(rs, r, "cVouchType");
        if (advances) row.subKey = text(rs, r, "ID");
        else if (byLine && row.typeCode == QLatin1String("60")) row.subKey = text(rs, r, "BalancesGUID");
        else if (byLine) row.subKey = text(rs, r, "ID");
        row.typeName = text(rs, r, "cTypeName");
        row.vouchId = text(rs, r, "cVouchID");
        row.date = rs.at(r, QStringLiteral("dVouchDate")).toDate();
        row.contractId = text(rs, r, "cContractID");
        row.contractName = text(rs, r, "cContractName");
        if (advances) {
            // fillList does not read column7 when h.pre is set, so these words are not taken for a
            // product name.
            const bool pre = rs.at(r, QStringLiteral("bPrePay")).toInt() != 0;
            if (side == Side::AR) row.column7 = pre ? QStringLiteral("预收款") : QStringLiteral("应收款");
            else row.column7 = pre ? QStringLiteral("预付款") : QStringLiteral("应付款");
        } else if (byLine) {
            row.column7 = text(rs, r, "cInvName");
        }
        row.balance = rs.at(r, QStringLiteral("iRAmount_f")).toMoney();
        rows.push_back(row);
    }
}

Money YscyfGrid::balanceTotal() const
{
    Money t;
    for (const YscyfRow& r : rows) t += r.balance;
    return t;
}

QString YscyfAdvanceType(Side queried, bool negative)
{
    // The negative flag swaps the types: without it AR gives 48 and AP 49, with it AR gives 49 and
    // AP 48.
    const bool receipt = (queried == Side::AR) != negative;
    return receipt ? QStringLiteral("48") : QStringLiteral("49");
}

ReferFilter YscyfCondition(const YscyfFilter& f)
{
    ReferFilter c = ReferFilter::equal(QStringLiteral("cDwCode"), f.partner);
    c.andAtMost(QStringLiteral("dVouchDate"), f.date.toString(QStringLiteral("yyyy-MM-dd")));
    if (!f.dept.isEmpty()) c.andEqual(QStringLiteral("cDeptCode"), f.dept);
    if (!f.person.isEmpty()) c.andEqual(QStringLiteral("cPerson"), f.person);
    c.andEqual(QStringLiteral("cExch_Name"), f.currency.trimmed());
    if (f.advances) c.andEqual(QStringLiteral("cVouchType"), YscyfAdvanceType(f.side, f.negative));
    else c.andEqual(QStringLiteral("cSign"), f.negative ? QStringLiteral("F") : QStringLiteral("Z"));
    if (!f.contract.trimmed().isEmpty()) c.andEqual(QStringLiteral("cContractID"), f.contract.trimmed());
    return c;
}

namespace {
clsZZ headOf(const YscyfHead& h)
{
    clsZZ z;
    z.bPre = h.pre;
    z.cCustCode = h.custCode;
    z.cVendCode = h.vendCode;
    z.cDeptCode = h.deptCode;
    z.cPerson = h.person;
    z.cExch_Name = h.currency;
    z.iExchRate = h.rate;
    z.dDate = h.date;
    return z;
}
}  // namespace

clsZZ YscyfRequest(const Session& s, const YscyfHead& head, const YscyfGrid& own, const YscyfGrid& counterpart)
{
    clsZZ z = headOf(head);
    fillList(s, head, own, true, *z.CDJlist1);
    fillList(s, head, counterpart, false, *z.CDJlist2);
    return z;
}

YscyfAutoPlan YscyfAllocate(const Session& s, const YscyfHead& head, Money total, const RecordSet& own, int ownLevel,
                            const RecordSet& counterpart, int counterpartLevel)
{
    YscyfAutoPlan p;
    p.request = headOf(head);
    p.ownSum = allocate(s, head, total, own, ownLevel, true, *p.request.CDJlist1);
    p.counterpartSum = allocate(s, head, total, counterpart, counterpartLevel, false, *p.request.CDJlist2);
    // Each side is offered the full total by itself. For a total of 100, sums of 60 and 80 raise
    // the question with 80 in it, while 100 and 80 raise none.
    if (p.found() && p.ownSum < total && p.counterpartSum < total) {
        const Money larger = p.ownSum > p.counterpartSum ? p.ownSum : p.counterpartSum;
        p.question = QStringLiteral("本次可以用来转账的单据总余额小于您所输的转账总金额，") + QStringLiteral("若继续将根据转账总金额") +
                     larger.toGroupedString(2) + QStringLiteral("进行转账");
    }
    return p;
}

TransferAnswer CheckYscyfSides(const Session& s, const QDate& date, bool ownToo, const QString& focusField)
{
    const QString own = s.sysId();
    const QString other = sideText(otherSide(s.side));
    const QString otherWord = s.side == Side::AP ? QStringLiteral("应收") : QStringLiteral("应付");
    const auto refuse = [&](const QString& text) { return TransferAnswer::refuse(text, focusField, 64); };
    const auto beforeStart = [&](const QString& side) -> QString {
        const QDate start = SystemStartDate(*s.db, side);
        if (!start.isValid() || start.year() != s.calendar.year()) return QString();
        // Only the month of the start counts: a start on the 15th of month 3 still lets the first
        // day of period 3 through.
        const QDate first = s.calendar.firstDay(start.month());
        if (first.isValid() && first > date)
            return QStringLiteral("转账日期应大于等于系统启用日期") + first.toString(QStringLiteral("yyyy-MM-dd"));
        return QString();
    };
    QString text = ownToo ? beforeStart(own) : QString();
    if (!text.isEmpty()) return refuse(text);
    if (!SystemStartDate(*s.db, other).isValid()) return refuse(otherWord + QStringLiteral("系统未启用，不能转账"));
    text = beforeStart(other);
    if (!text.isEmpty()) return refuse(text);
    // An invalid date becomes period 0. ClosedPeriodOf gives 0 when no month is closed, so such a
    // date is refused as closed even then. For a real date, a closed period of 4 refuses period 4
    // and lets 5 pass.
    const int period = date.isValid() ? s.calendar.periodOf(date) : 0;
    const QString closed = QStringLiteral("转账日期所在月已结账，请重新输入日期");
    if (ownToo && ClosedPeriodOf(s, own) >= period) return refuse(closed);
    if (ClosedPeriodOf(s, other) >= period) return refuse(otherWord + closed);
    return TransferAnswer{};
}

QString YscyfCode(Side side) { return side == Side::AP ? QStringLiteral("9J") : QStringLiteral("9I"); }

// The code follows the session's side, so the request must have been built under a session of that
// same side, with its own documents in CDJlist1.
QString PostYscyf(const Session& s, clsZZ& request, QString& reason)
{
    return PostTransfer(s, YscyfCode(s.side), request, reason);
}

}  // namespace arap
