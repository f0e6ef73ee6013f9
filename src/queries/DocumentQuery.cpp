/*
 * Turns the filled fields of the document window and of the receipt and payment window into
 * ordered query terms; a field left empty adds no term. Column names and operators are fixed here
 * and typed values travel as parameters, while the rights condition goes in as finished text. The
 * document terms name the view's columns bare; the receipt terms qualify theirs, because that
 * statement joins several tables. Receipt amount ranges become HAVING terms, since they test sums
 * that exist only after grouping.
 */
#include "queries/DocumentQuery.h"

#include "queries/InvoiceQuery.h"

namespace arap {

namespace {

// The terms both windows state alike, on the columns of their statement
// (the document view's names, or the receipt head's with its table).
void addDefines(QueryCondition& q, const HeadDefines& d, const QString& table)
{
    // Items count from 1 and HeadDefines shifts the index itself, so n = 1 reads items[0] and
    // names column cDefine1.
    for (int n = 1; n <= 16; ++n) {
        const QString typed = d[n];
        if (typed.isEmpty()) continue;
        const QString column = table + QStringLiteral("cDefine%1").arg(n);
        if (HeadDefines::isNumber(n)) {
            // Checked as an amount on leaving and at OK: compared as a number.
            QString t = typed.trimmed();
            t.remove(QLatin1Char(','));
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (ok) q.add(column + QStringLiteral(" = ?"), {v});
            else q.add(QStringLiteral("1 = 0"));
        } else if (HeadDefines::isDate(n)) {
            // Stored as the cards write dates.
            QString t = typed.trimmed();
            // "2024/03/05" is bound as "2024-03-05"; text that forms no date is bound as typed.
            t.replace(QLatin1Char('/'), QLatin1Char('-'));
            const QDate date = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
            q.add(column + QStringLiteral(" = ?"), {date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : typed});
        } else {
            q.add(column + QStringLiteral(" = ?"), {typed});
        }
    }
}

}  // namespace

QueryCondition documentQueryCondition(const DocumentConditions& c, Side side)
{
    Q_UNUSED(side);
    QueryCondition q;
    // The flag decides, not the code: a chosen name without a code still restricts the list
    // instead of meaning all types.
    if (c.typeChosen) q.add(QStringLiteral("cVouchType = ?"), {c.typeCode});
    if (!c.currency.isEmpty()) q.add(QStringLiteral("cexch_name = ?"), {c.currency});
    if (!c.numberFrom.trimmed().isEmpty()) q.add(QStringLiteral("cVouchID >= ?"), {c.numberFrom.trimmed()});
    if (!c.numberTo.trimmed().isEmpty()) q.add(QStringLiteral("cVouchID <= ?"), {c.numberTo.trimmed()});
    if (c.dateFrom.isValid()) q.add(QStringLiteral("dVouchDate >= ?"), {c.dateFrom});
    if (c.dateTo.isValid()) q.add(QStringLiteral("dVouchDate <= ?"), {c.dateTo});
    if (!c.partner.isEmpty()) q.add(QStringLiteral("cDwCode = ?"), {c.partner});
    if (!c.department.isEmpty()) addCodePrefix(q, QStringLiteral("cDeptCode"), c.department);
    if (!c.person.isEmpty()) q.add(QStringLiteral("cPerson = ?"), {c.person});
    if (!c.maker.isEmpty()) q.add(QStringLiteral("cOperator = ?"), {c.maker});
    if (!c.payCode.isEmpty()) q.add(QStringLiteral("cPayCode = ?"), {c.payCode});
    // The optional is tested for presence, not value, so a typed 0 is a real bound: amountFrom 0
    // adds iAmount >= 0.
    if (c.amountFrom) q.add(QStringLiteral("iAmount >= ?"), {*c.amountFrom});
    if (c.amountTo) q.add(QStringLiteral("iAmount <= ?"), {*c.amountTo});
    if (c.openFrom) q.add(QStringLiteral("iRAmount >= ?"), {*c.openFrom});
    if (c.openTo) q.add(QStringLiteral("iRAmount <= ?"), {*c.openTo});
    if (!c.voucherNo.trimmed().isEmpty())
        q.add(QStringLiteral("cPZNum = ?"), {voucherNumberOfTyped(c.voucherSign, c.voucherNo)});
    if (!c.includeZero) q.add(QStringLiteral("iRAmount_f <> 0"));
    // A document of 100 with 60 still open counts as verified, because the two amounts differ.
    // Both boxes ticked, or neither, adds no term.
    if (c.verified && !c.unverified) q.add(QStringLiteral("iAmount_f <> iRAmount_f"));
    if (c.unverified && !c.verified) q.add(QStringLiteral("iAmount_f = iRAmount_f"));
    addDefines(q, c.defines, QString());
    addAuditTerms(q, QStringLiteral("cCheckMan"), c.audited, c.unaudited, c.auditor);
    if (!c.rights.isEmpty()) q.add(c.rights);
    return q;
}

QueryCondition receiptQueryCondition(const ReceiptConditions& c, Side side)
{
    const bool ap = side == Side::AP;
    // The statement also reads the lines and the voucher row g, so head columns carry their table
    // name to stay unambiguous.
    const QString h = QStringLiteral("Ap_CloseBill.");
    QueryCondition q;
    if (c.typeChosen) q.add(h + QStringLiteral("cVouchType = ?"), {c.typeCode});
    if (!c.currency.isEmpty()) q.add(h + QStringLiteral("cexch_name = ?"), {c.currency});
    // Here the name in cCancelMan decides, not the amounts. COALESCE makes NULL count as empty; a
    // bare comparison with NULL is unknown and would drop those receipts from both choices.
    if (c.verified && !c.unverified) q.add(QStringLiteral("COALESCE(Ap_CloseBill.cCancelMan, '') <> ''"));
    if (c.unverified && !c.verified) q.add(QStringLiteral("COALESCE(Ap_CloseBill.cCancelMan, '') = ''"));
    addAuditTerms(q, h + QStringLiteral("cCheckMan"), c.audited, c.unaudited, c.auditor);
    if (!(c.ownKind && c.advance && c.expense)) {
        // At least one kind is always ticked (the window's kind rule).
        QString kinds;
        // The digits are written out because one placeholder binds one value, not a list. Own kind
        // and expense without advance gives IN (0, 2).
        if (c.ownKind && c.advance) kinds = QStringLiteral("0, 1");
        else if (c.ownKind && c.expense) kinds = QStringLiteral("0, 2");
        else if (c.ownKind) kinds = QStringLiteral("0");
        else if (c.advance && c.expense) kinds = QStringLiteral("1, 2");
        else if (c.advance) kinds = QStringLiteral("1");
        else kinds = QStringLiteral("2");
        // This filters lines before they are grouped, so the sums shrink with it: a receipt with
        // 100 on a line of iType 0 and 50 on one of iType 1 counts as 100 when only 0 is ticked.
        q.add(QStringLiteral("Ap_CloseBills.iType IN (%1)").arg(kinds));
    }
    if (!c.numberFrom.trimmed().isEmpty()) q.add(h + QStringLiteral("cVouchID >= ?"), {c.numberFrom.trimmed()});
    if (!c.numberTo.trimmed().isEmpty()) q.add(h + QStringLiteral("cVouchID <= ?"), {c.numberTo.trimmed()});
    if (!c.noteFrom.isEmpty()) q.add(h + QStringLiteral("cNoteNo >= ?"), {c.noteFrom});
    if (!c.noteTo.isEmpty()) q.add(h + QStringLiteral("cNoteNo <= ?"), {c.noteTo});
    if (c.dateFrom.isValid()) q.add(h + QStringLiteral("dVouchDate >= ?"), {c.dateFrom});
    if (c.dateTo.isValid()) q.add(h + QStringLiteral("dVouchDate <= ?"), {c.dateTo});
    if (!c.partner.isEmpty()) q.add(h + QStringLiteral("cDwCode = ?"), {c.partner});
    if (!c.department.isEmpty()) addCodePrefix(q, h + QStringLiteral("cDeptCode"), c.department);
    if (!c.person.isEmpty()) q.add(h + QStringLiteral("cPerson = ?"), {c.person});
    if (!c.maker.isEmpty()) q.add(h + QStringLiteral("cOperator = ?"), {c.maker});
    // Tests the same column as the verified boxes, so a verifier together with "unverified" alone
    // finds nothing.
    if (!c.verifier.isEmpty()) q.add(h + QStringLiteral("cCancelMan = ?"), {c.verifier});
    if (!c.settleStyle.isEmpty()) addCodePrefix(q, h + QStringLiteral("cSSCode"), c.settleStyle);
    // Tests the open amount stored on the head, not the sum of the lines that openFrom and openTo
    // are compared with.
    if (!c.includeZero) q.add(h + QStringLiteral("iRAmount_f <> 0"));
    if (!c.orderFrom.isEmpty()) q.add(h + QStringLiteral("cOrderNo >= ?"), {c.orderFrom});
    if (!c.orderTo.isEmpty()) q.add(h + QStringLiteral("cOrderNo <= ?"), {c.orderTo});
    if (!c.contractType.isEmpty()) q.add(h + QStringLiteral("cContractType = ?"), {c.contractType});
    if (!c.contractFrom.isEmpty()) q.add(h + QStringLiteral("cContractID >= ?"), {c.contractFrom});
    if (!c.contractTo.isEmpty()) q.add(h + QStringLiteral("cContractID <= ?"), {c.contractTo});
    addDefines(q, c.defines, h);
    // The number is built from the joined voucher row in the form voucherNumberOfTyped gives: sign
    // 记 and ino_id 7 make "记-0007". A receipt without a voucher yields NULL, which equals nothing,
    // so it drops out.
    if (!c.voucherNo.trimmed().isEmpty())
        q.add(QStringLiteral("CASE WHEN g.csign IS NULL THEN NULL ELSE g.csign || '-' || %1 END = ?")
                  .arg(paddedNumberSql(QStringLiteral("g.ino_id"))),
              {voucherNumberOfTyped(c.voucherSign, c.voucherNo)});
    if (!c.rights.isEmpty()) q.add(c.rights);
    // Without COALESCE a NULL flag would make the comparison unknown and hide the row.
    if (ap) q.add(QStringLiteral("COALESCE(Ap_CloseBill.cSrcFlag, '') <> 'P'"));
    // The grouping is the statement's own; the ranges test the signed sums.
    const QString own = ap ? QStringLiteral("'49'") : QStringLiteral("'48'");
    // The sign follows the side: on AR a "48" document with lines of 100 and 50 sums to 150, a
    // "49" document with a line of 30 to -30. It has to stay in step with the sums of
    // receiptQuerySelect, or the ranges would test other amounts than the list shows.
    const auto sum = [&](const char* column) {
        return QStringLiteral("SUM(CASE WHEN Ap_CloseBill.cVouchType = %1 THEN Ap_CloseBills.%2 ELSE -Ap_CloseBills.%2 END)")
            .arg(own, QLatin1String(column));
    };
    if (c.amountFrom) q.addHaving(sum("iAmt") + QStringLiteral(" >= ?"), {*c.amountFrom});
    if (c.amountTo) q.addHaving(sum("iAmt") + QStringLiteral(" <= ?"), {*c.amountTo});
    if (c.openFrom) q.addHaving(sum("iRAmt") + QStringLiteral(" >= ?"), {*c.openFrom});
    if (c.openTo) q.addHaving(sum("iRAmt") + QStringLiteral(" <= ?"), {*c.openTo});
    return q;
}

}  // namespace arap
