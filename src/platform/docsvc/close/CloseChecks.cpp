// What a receipt or payment must be before it is saved: one of the two
// types, its fields hold values of their kinds, partner, date, currency
// and amounts are there, its month is open, the archives it names exist
// and the operator may write them, a foreign currency has a rate, the
// amounts are magnitudes and the lines add up to the head.
#include "platform/docsvc/DocFields.h"
#include "platform/docsvc/DocGuards.h"
#include "platform/docsvc/DocNumbering.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"

namespace arap::closebill {

namespace {

// An absent or unreadable amount counts as zero here, so the field kinds have to be checked before
// any amount is read.
Money amountOf(const RowValues& row, const QString& field) { return readAmount(row.value(field)).value_or(Money()); }

// Returns the first reason found, or an empty string when the head passes. The head is not const
// because a bill in the local currency has its rate rewritten.
QString headRefusal(const Session& s, RowValues& h)
{
    Db& db = *s.db;
    const QString type = h.value(QStringLiteral("cVouchType")).trimmed();
    if (type != kReceipt && type != kPayment) return QStringLiteral("单据类型[") + type + QStringLiteral("]不正确！");
    const Columns& columns = headColumns(s.side);
    if (const QString missing = missingRefusal(h, columns); !missing.isEmpty()) return missing;
    const QString dateText_ = h.value(QStringLiteral("dVouchDate")).trimmed();
    const QDate date = readDate(dateText_);
    // Which dates are allowed depends on the head's own bStartFlag, so the flag must be set before
    // the check.
    if (!documentDateAllowed(s.calendar, date, xmlFlag(h.value(QStringLiteral("bStartFlag")))))
        return QStringLiteral("单据日期[") + dateText_ + QStringLiteral("]不正确！");
    // Runs before the amounts are read: otherwise a text that is no number would come through
    // amountOf as zero and be refused for the wrong reason.
    if (const QString bad = valueRefusal(h, columns); !bad.isEmpty()) return bad;
    // A receipt posts in its own month: a closed one can never take it.
    const int period = s.calendar.periodOf(date);
    // With month 3 the last closed, period 3 is refused and period 4 passes. A date whose period
    // is zero or less skips this test.
    if (period > 0 && period <= s.lastClosedPeriod) return kDateMonthClosed;

    const QString partner = h.value(QStringLiteral("cDwCode")).trimmed();
    // Looked up without a test for blank, unlike the optional codes below, because cDwCode is a
    // required column.
    if (!archiveHas(db, partnerArchive(s.isAp()), partner))
        return (s.isAp() ? QStringLiteral("供应商[") : QStringLiteral("客户[")) + partner + QStringLiteral("]不存在！");
    const QString dept = h.value(QStringLiteral("cDeptCode")).trimmed();
    if (!dept.isEmpty() && !archiveHas(db, Archive::Department, dept)) return QStringLiteral("部门[") + dept + QStringLiteral("]不存在！");
    const QString person = h.value(QStringLiteral("cPerson")).trimmed();
    if (!person.isEmpty() && !archiveHas(db, Archive::Person, person))
        return QStringLiteral("业务员[") + person + QStringLiteral("]不存在！");
    const QString style = h.value(QStringLiteral("cSSCode")).trimmed();
    if (!style.isEmpty() && !archiveHas(db, Archive::SettleStyle, style))
        return QStringLiteral("结算方式[") + style + QStringLiteral("]不存在！");

    const QString currency = h.value(QStringLiteral("cexch_name")).trimmed();
    if (!isLocalCurrency(s, currency) && !foreignCurrencyExists(db, currency))
        return QStringLiteral("币种[") + currency + QStringLiteral("]不存在！");
    // In the local currency whatever rate was sent is replaced by 1. In a foreign one an absent or
    // unreadable rate counts as 0 and is refused like a negative one.
    if (isLocalCurrency(s, currency)) h.set(QStringLiteral("iExchRate"), QStringLiteral("1"));
    else if (readNumber(h.value(QStringLiteral("iExchRate"))).value_or(0) <= 0) return kForeignNeedsRate;

    const Money amount = amountOf(h, QStringLiteral("iAmount"));
    const Money amountF = amountOf(h, QStringLiteral("iAmount_f"));
    // The head needs both amounts: 100.00 foreign with 0.00 local is refused. Lines are treated
    // more leniently below.
    if (amount.isZero() || amountF.isZero()) return QStringLiteral("金额不能为零！");
    if (amount < Money() || amountF < Money()) return QStringLiteral("金额不能为负数！");
    return QString();
}

// Each kept line checked and tidied; the lines add up to the head.
QString linesRefusal(const Session& s, DocRows& d)
{
    Db& db = *s.db;
    const PartnerColumns p = partnerColumns(s.isAp());
    Money sum;
    Money sumF;
    int lineNo = 0;
    for (RowValues& l : d.lines) {
        if (isDeletedLine(l)) continue;
        ++lineNo;
        const QString at = QStringLiteral("第") + QString::number(lineNo) + QStringLiteral("行");
        // The name in cType is consulted only when iType is blank; a filled but wrong iType is
        // refused even if cType is right.
        int kind = kindOf(s.side, l.value(QStringLiteral("iType")));
        if (kind < 0 && l.value(QStringLiteral("iType")).trimmed().isEmpty()) kind = kindOf(s.side, l.value(QStringLiteral("cType")));
        if (kind < 0) return at + QStringLiteral("款项类型不正确！");
        // Either field may have held the number or the name, so both are rewritten to agree.
        l.set(QStringLiteral("iType"), QString::number(kind));
        l.set(QStringLiteral("cType"), kindName(s.side, kind));
        // Must come before the archive lookup and before checkBill gathers the partners, as both
        // expect a code on every kept line.
        if (l.value(QStringLiteral("cCusVen")).trimmed().isEmpty()) {
            l.set(QStringLiteral("cCusVen"), d.head.value(QStringLiteral("cDwCode")));
            l.set(p.abbr, d.head.value(p.abbr));
        }
        const QString partner = l.value(QStringLiteral("cCusVen")).trimmed();
        if (!archiveHas(db, partnerArchive(s.isAp()), partner))
            return at + (s.isAp() ? QStringLiteral("供应商[") : QStringLiteral("客户[")) + partner + QStringLiteral("]不存在！");
        const QString account = l.value(QStringLiteral("cKm")).trimmed();
        if (!account.isEmpty() && !archiveHas(db, Archive::Account, account))
            return at + QStringLiteral("科目[") + account + QStringLiteral("]不存在！");
        // Placed after the kind is rewritten: iType is an integer column, and it may have arrived
        // as a name.
        if (const QString bad = valueRefusal(l, lineColumns()); !bad.isEmpty()) return at + bad;
        const Money lm = amountOf(l, QStringLiteral("iAmt"));
        const Money lf = amountOf(l, QStringLiteral("iAmt_f"));
        // Refused only when both are zero, so a small foreign amount that rounds to 0.00 local can
        // still stand on a line.
        if (lm.isZero() && lf.isZero()) return at + QStringLiteral("金额不能为零！");
        if (lm < Money() || lf < Money()) return at + QStringLiteral("金额不能为负数！");
        // What the service keeps: the line open in full, advances marked.
        l.set(QStringLiteral("iRAmt"), rowAmountText(lm));
        l.set(QStringLiteral("iRAmt_f"), rowAmountText(lf));
        l.set(QStringLiteral("bPrePay"), kind == kAdvanceKind ? QStringLiteral("1") : QStringLiteral("0"));
        sum += lm;
        sumF += lf;
    }
    // Both totals must match exactly, without tolerance: a head of 100.00 with lines of 60.00 and
    // 39.99 is refused. A body with no kept line also ends here, because its sum is zero and the
    // head's amounts are not.
    if (sum != amountOf(d.head, QStringLiteral("iAmount")) || sumF != amountOf(d.head, QStringLiteral("iAmount_f")))
        return kUnbalanced;
    return QString();
}

}  // namespace

// An empty result means the bill may be saved. The head goes first because lines borrow its
// partner and are summed against it; rights and number follow. Values filled in on the way stay in
// d even when a later step refuses.
QString checkBill(const Session& s, DocRows& d, bool isNew, const QString& provisional)
{
    RowValues& h = d.head;
    if (const QString r = headRefusal(s, h); !r.isEmpty()) return r;
    if (const QString r = linesRefusal(s, d); !r.isEmpty()) return r;
    QStringList partners;
    for (const RowValues& l : d.lines)
        if (!isDeletedLine(l)) partners << l.value(QStringLiteral("cCusVen")).trimmed();
    if (const QString r = billRightRefusal(s, h.value(QStringLiteral("cDwCode")).trimmed(),
                                           h.value(QStringLiteral("cDeptCode")).trimmed(), partners);
        !r.isEmpty())
        return r;

    const QString type = h.value(QStringLiteral("cVouchType")).trimmed();
    const QString number = h.value(QStringLiteral("cVouchID")).trimmed();
    // Applies to modified bills too, while an empty number passes.
    if (number.size() > 30) return QStringLiteral("单据编号不能超过30个字符！");
    if (isNew && !number.isEmpty()) {
        const NumberRule rule = readNumberRule(s, numberKind(s.side, type));
        // A number equal to the provisional one shown on the card does not count as typed and is
        // not looked up. Any other number does, provided the rule allows typing.
        const bool typed = rule.allowsTyping() && number != provisional;
        // Numbers are compared within one side and one type, so a receipt and a payment may share
        // one. Opening and daily bills are not told apart, so they draw on the same numbers.
        if (typed && !rule.retake
            && s.db->scalar(QStringLiteral("SELECT 1 FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ?"),
                            {s.sysId(), type, number})
                   .isValid())
            return kDuplicateNumber;
    }
    return QString();
}

// Reads the stored head, not the one sent. The bank and claim centre reasons hold for every
// caller; deleting and byNote matter only for a source type beginning with 5.
QString sourceRefusal(const RecordSet& stored, bool deleting, bool byNote)
{
    if (stored[QStringLiteral("bFromBank")].toBool()) return kFromBank;
    if (stored[QStringLiteral("bToBank")].toBool()) return kToBank;
    const QString source = stored[QStringLiteral("cCoVouchType")].toString().trimmed();
    // Such a bill can still be modified, and deleted when the caller passes byNote; only a direct
    // delete is stopped.
    if (deleting && !byNote && source.startsWith(QLatin1Char('5'))) return kNoteBill;
    if (source.compare(QLatin1String("WH"), Qt::CaseInsensitive) == 0) return kClaimCentre;
    return QString();
}

// The department is tested once, with the head's partner; other line partners are tested with an
// empty department. The comparison is exact, so callers pass trimmed codes.
QString billRightRefusal(const Session& s, const QString& partner, const QString& department, const QStringList& linePartners)
{
    if (const QString r = writeRightRefusal(s, partner, department); !r.isEmpty()) return r;
    for (const QString& p : linePartners)
        if (p != partner)
            if (const QString r = writeRightRefusal(s, p, QString()); !r.isEmpty()) return r;
    return QString();
}

}  // namespace arap::closebill
