/*
 * Turns the invoice window's fields into terms on the side's invoice view, and writes typed
 * voucher numbers in the form that view stores. Unset fields add nothing, and a pair of boxes adds
 * a term only when exactly one is ticked. The reimbursement boxes count on AP only, the reviewer
 * on AR only. The padding helper also serves the document and receipt conditions.
 */
#include "queries/InvoiceQuery.h"

namespace arap {

// Sign "记" and number " 7 " give "记-0007"; "12345" keeps its five digits and "7a" stays as typed.
// An empty number would give "记-", so callers test for blank first.
QString voucherNumberOfTyped(const QString& sign, const QString& number)
{
    const QString n = number.trimmed();
    bool digits = !n.isEmpty();
    for (const QChar ch : n) digits = digits && ch.isDigit();
    return sign.trimmed() + QLatin1Char('-') + (digits ? n.rightJustified(4, QLatin1Char('0')) : n);
}

QueryCondition invoiceQueryCondition(const InvoiceConditions& c, Side side)
{
    const bool ap = side == Side::AP;
    QueryCondition q;
    if (!c.typeCode.isEmpty()) q.add(QStringLiteral("cVouchType = ?"), {c.typeCode});
    if (!c.currency.isEmpty()) q.add(QStringLiteral("cexch_name = ?"), {c.currency});
    if (!c.numberFrom.trimmed().isEmpty()) q.add(QStringLiteral("cVouchID >= ?"), {c.numberFrom.trimmed()});
    if (!c.numberTo.trimmed().isEmpty()) q.add(QStringLiteral("cVouchID <= ?"), {c.numberTo.trimmed()});
    if (c.dateFrom.isValid()) q.add(QStringLiteral("dVouchDate >= ?"), {c.dateFrom});
    if (c.dateTo.isValid()) q.add(QStringLiteral("dVouchDate <= ?"), {c.dateTo});
    if (!c.partner.isEmpty()) q.add(QStringLiteral("cDwCode = ?"), {c.partner});
    if (!c.department.isEmpty()) addCodePrefix(q, QStringLiteral("cDeptCode"), c.department);
    if (!c.person.isEmpty()) q.add(QStringLiteral("cPerson = ?"), {c.person});
    if (!c.maker.isEmpty()) q.add(QStringLiteral("cOperator = ?"), {c.maker});
    if (!c.purchaseType.isEmpty()) q.add(QStringLiteral("cSPTCode = ?"), {c.purchaseType.left(2)});
    // On AP the id alone is not enough, as two line tables are searched: cLineTable ties each id
    // to its own table. The code is bound twice, once per placeholder.
    if (!c.inventory.isEmpty()) {
        // One row per invoice: those holding a line of the inventory.
        if (ap)
            q.add(QStringLiteral("(cLineTable = 'P' AND LinkID IN (SELECT CAST(l.PBVID AS TEXT) FROM PurBillVouchs l WHERE l.cInvCode = ?))"
                                 " OR (cLineTable = 'O' AND LinkID IN (SELECT CAST(l.PBVID AS TEXT) FROM OM_PurBillVouchs l WHERE l.cInvCode = ?))"),
                  {c.inventory, c.inventory});
        else
            q.add(QStringLiteral("LinkID IN (SELECT CAST(l.SBVID AS TEXT) FROM SaleBillVouchs l WHERE l.cInvCode = ?)"), {c.inventory});
    }
    if (!c.orderNo.isEmpty()) q.add(QStringLiteral("cOrderCode = ?"), {c.orderNo});
    if (!c.payCode.isEmpty()) q.add(QStringLiteral("cPayCode = ?"), {c.payCode});
    if (!c.voucherNo.trimmed().isEmpty())
        q.add(QStringLiteral("cPZNum = ?"), {voucherNumberOfTyped(c.voucherSign, c.voucherNo)});
    if (!c.busType.isEmpty()) {
        // On AR this choice covers two stored spellings, the short and the full one.
        if (!ap && c.busType == QStringLiteral("委托代销"))
            q.add(QStringLiteral("cBusType = ? OR cBusType = ?"), {QStringLiteral("委托"), QStringLiteral("委托代销")});
        else
            q.add(QStringLiteral("cBusType = ?"), {c.busType});
    }
    if (!c.account.isEmpty()) addCodePrefix(q, QStringLiteral("cCode"), c.account);
    // bd_c runs opposite on the two sides: a negative invoice is 1 on AP and 0 on AR.
    if (c.negative) q.add(QStringLiteral("bd_c = ?"), {ap ? (*c.negative ? 1 : 0) : (*c.negative ? 0 : 1)});
    if (c.amountFrom) q.add(QStringLiteral("iAmount >= ?"), {*c.amountFrom});
    if (c.amountTo) q.add(QStringLiteral("iAmount <= ?"), {*c.amountTo});
    if (c.openFrom) q.add(QStringLiteral("iRAmount >= ?"), {*c.openFrom});
    if (c.openTo) q.add(QStringLiteral("iRAmount <= ?"), {*c.openTo});
    if (!c.includeZero) q.add(QStringLiteral("iRAmount_f <> 0"));
    if (c.verified && !c.unverified) q.add(QStringLiteral("(iAmount_f - iRAmount_f) <> 0 AND (iAmount - iRAmount) <> 0"));
    // The exact opposite of the verified term: an invoice whose open amount has moved in only one
    // of the two currencies counts as unverified. The top-level OR means the term must be joined
    // to the others as one bracketed unit.
    if (c.unverified && !c.verified) q.add(QStringLiteral("(iAmount_f - iRAmount_f) = 0 OR (iAmount - iRAmount) = 0"));
    if (ap && c.wholeReimbursed && !c.partReimbursed) q.add(QStringLiteral("dSDate IS NOT NULL"));
    if (ap && c.partReimbursed && !c.wholeReimbursed) q.add(QStringLiteral("dSDate IS NULL"));
    addAuditTerms(q, QStringLiteral("cCheckMan"), c.audited, c.unaudited, c.auditor);
    if (!c.rights.isEmpty()) q.add(c.rights);
    if (!ap && !c.reviewer.isEmpty()) q.add(QStringLiteral("cChecker = ?"), {c.reviewer});
    return q;
}

}  // namespace arap
