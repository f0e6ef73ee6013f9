/*
 * Turns the conditions of the invoice, document and receipt queries into SQL with bound
 * parameters, and looks up vouchers and opening amounts. Terms are collected in a QueryCondition;
 * composeDocQuery joins them into a DocQueryStatement, which text() gives as one string and feed()
 * passes to a RowFeed. Invoices and documents read chosen columns from the source named by
 * queryKindInfo, while receipts use a fixed, grouped statement over several tables. Parameters
 * must be appended in the order in which their question marks stand in the text.
 */
#include "queries/DocQuery.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

namespace arap {

// Each term gets its own parentheses because it may contain OR, as in (a = ?) AND (b IS NULL OR b
// = ''); without them AND would bind tighter and change the result. Parameters are added behind
// those already in params, term by term. No terms give an empty string, which composeDocQuery
// tests for.
QString QueryCondition::joined(const QList<QueryTerm>& terms, SqlParams& params)
{
    QStringList parts;
    for (const QueryTerm& t : terms) {
        parts << QLatin1Char('(') + t.sql + QLatin1Char(')');
        params.insert(params.end(), t.params.begin(), t.params.end());
    }
    return parts.join(QStringLiteral(" AND "));
}

// Case and outer blanks do not matter, so " jsd " gives Receipts; an unknown text gives nullopt.
// displayTypeOf is the way back.
std::optional<QueryKind> queryKindOfDisplay(const QString& displayType)
{
    const QString t = displayType.trimmed().toUpper();
    if (t == QLatin1String("FP")) return QueryKind::Invoices;
    if (t == QLatin1String("DJ")) return QueryKind::Documents;
    if (t == QLatin1String("JSD")) return QueryKind::Receipts;
    return std::nullopt;
}

QString displayTypeOf(QueryKind kind)
{
    switch (kind) {
    case QueryKind::Invoices: return QStringLiteral("FP");
    case QueryKind::Documents: return QStringLiteral("DJ");
    case QueryKind::Receipts: return QStringLiteral("JSD");
    }
    return QString();
}

// The last value of each set is a code that queryClaimCodes lists too, so the two must change
// together. composeDocQuery puts layoutKey after FROM.
QueryKindInfo queryKindInfo(QueryKind kind, Side side)
{
    const bool ap = side == Side::AP;
    switch (kind) {
    case QueryKind::Invoices:
        return {ap ? QStringLiteral("Ap_PurBill") : QStringLiteral("Ap_SalBill"), ap ? 99300010 : 99350010,
                ap ? QStringLiteral("Vou_AP_FP") : QStringLiteral("Vou_AR_FP"), QStringLiteral("060101")};
    case QueryKind::Documents:
        return {ap ? QStringLiteral("Ap_APVch") : QStringLiteral("Ap_ARVch"), ap ? 99300011 : 99350011,
                ap ? QStringLiteral("Vou_AP_YFDCX") : QStringLiteral("Vou_AR_YSDCX"), QStringLiteral("060102")};
    case QueryKind::Receipts:
        return {ap ? QStringLiteral("Ap_Payment2") : QStringLiteral("Ap_Receive2"), ap ? 99300012 : 99350012,
                ap ? QStringLiteral("Vou_AP_JSD") : QStringLiteral("Vou_AR_JSD"), QStringLiteral("060103")};
    }
    return {};
}

QStringList queryClaimCodes() { return {QStringLiteral("060101"), QStringLiteral("060102"), QStringLiteral("060103")}; }

QString DocQueryStatement::text() const
{
    return order.isEmpty() ? select : select + QStringLiteral(" ORDER BY ") + order;
}

// An empty from marks the receipt statement, whose grouping is part of select and which therefore
// goes over whole. order is passed without the words ORDER BY, which text() adds for itself.
RowFeed DocQueryStatement::feed(Db& db) const
{
    if (!from.isEmpty()) return RowFeed(db, columns, from, order, params);
    return RowFeed(db, select, order, params);
}

// Pads to four digits inside SQL: 7 gives 0007, 123 gives 0123, and 12345 stays as it is.
// voucherNumberText does the same in C++, so both must keep the same width.
QString paddedNumberSql(const QString& column)
{
    return QStringLiteral("CASE WHEN %1 < 10 THEN '000' WHEN %1 < 100 THEN '00' WHEN %1 < 1000 THEN '0' ELSE '' END"
                          " || CAST(%1 AS TEXT)")
        .arg(column);
}

// Compares the leading characters instead of using LIKE, so % and _ in a prefix count as plain
// characters. Prefix 01 binds 2 and 01, and finds 0102 but not 1001.
void addCodePrefix(QueryCondition& q, const QString& column, const QString& prefix)
{
    q.add(QStringLiteral("substr(%1, 1, ?) = ?").arg(column), {int(prefix.length()), prefix});
}

// Neither flag, or both without an auditor, adds no term. Both with an auditor keep the unaudited
// rows and that auditor's own; unaudited alone ignores the auditor.
void addAuditTerms(QueryCondition& q, const QString& column, bool audited, bool unaudited, const QString& auditor)
{
    if (unaudited && !audited) q.add(QStringLiteral("%1 IS NULL OR %1 = ''").arg(column));
    if (audited && !unaudited) {
        if (!auditor.isEmpty()) q.add(QStringLiteral("%1 = ?").arg(column), {auditor});
        else q.add(QStringLiteral("%1 <> ''").arg(column));
    }
    if (audited && unaudited && !auditor.isEmpty())
        q.add(QStringLiteral("%1 IS NULL OR %1 = '' OR %1 = ?").arg(column), {auditor});
}

QString voucherNumberText(const QString& sign, int number)
{
    return sign + QLatin1Char('-') + QString::number(number).rightJustified(4, QLatin1Char('0'));
}

// The text ends inside its WHERE, so that composeDocQuery can append further AND terms and then
// the GROUP BY. Head columns outside the grouping repeat on each line of a receipt, so MAX just
// picks the repeated value.
QString receiptQuerySelect(Side side)
{
    const bool ap = side == Side::AP;
    const QString own = ap ? QStringLiteral("'49'") : QStringLiteral("'48'");
    const QString partner = ap ? QStringLiteral("Vendor") : QStringLiteral("Customer");
    const QString name = ap ? QStringLiteral("cVenName") : QStringLiteral("cCusName");
    const QString abbName = ap ? QStringLiteral("cVenAbbName") : QStringLiteral("cCusAbbName");
    const QString code = ap ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode");
    // The side's own type counts as plus, another type as minus: for AP, a line of 100 adds 100 on
    // type 49 and -100 on type 48.
    const auto signedSum = [&](const QString& column, const QString& as) {
        return QStringLiteral("CAST(SUM(CASE WHEN Ap_CloseBill.cVouchType = %1 THEN Ap_CloseBills.%2 ELSE -Ap_CloseBills.%2 END) AS BIGINT) AS %3")
            .arg(own, column, as);
    };
    const auto head = [](const char* column) {
        return QStringLiteral("MAX(Ap_CloseBill.%1) AS %1").arg(QLatin1String(column));
    };
    QStringList cols;
    cols << QStringLiteral("Ap_CloseBill.cVouchType") << QStringLiteral("MAX(Ap_VouchType.cTypeName) AS cTypeName")
         << QStringLiteral("Ap_CloseBill.cVouchID") << head("dVouchDate")
         << QStringLiteral("MAX(CASE WHEN %1.%2 <> '' THEN %1.%2 ELSE %1.%3 END) AS cDwName").arg(partner, name, abbName)
         << QStringLiteral("MAX(%1.%2) AS cDwAbbName").arg(partner, abbName) << QStringLiteral("Ap_CloseBill.cDwCode")
         << QStringLiteral("MAX(Ap_CloseBill.cexch_name) AS cExch_Name")
         << QStringLiteral("MAX(SettleStyle.cSSName) AS cSSName") << head("iExchRate")
         << signedSum(QStringLiteral("iAmt_f"), QStringLiteral("iAmount_f"))
         << signedSum(QStringLiteral("iRAmt_f"), QStringLiteral("iRAmount_f"))
         << signedSum(QStringLiteral("iAmt"), QStringLiteral("iAmount"))
         << signedSum(QStringLiteral("iRAmt"), QStringLiteral("iRAmount"))
         << QStringLiteral("MAX(Department.cDepName) AS cDepName") << head("cDeptCode")
         << QStringLiteral("MAX(Person.cPersonName) AS cPersonName") << head("cPerson") << head("cNoteNo")
         << head("cBankAccount") << QStringLiteral("MAX(g.doutbilldate) AS doutbilldate")
         << QStringLiteral("MAX(CASE WHEN g.csign IS NULL THEN NULL ELSE g.csign || '-' || %1 END) AS cPZNum")
                .arg(paddedNumberSql(QStringLiteral("g.ino_id")))
         << head("cOperator") << head("cCancelMan") << head("cCode") << head("cDigest") << head("cCheckMan")
         << QStringLiteral("MAX(Ap_CloseBill.iID) AS LinkID") << head("cBank") << head("bFromBank") << head("bToBank")
         << head("bSure");
    for (int i = 1; i <= 16; ++i) cols << QStringLiteral("MAX(Ap_CloseBill.cDefine%1) AS cDefine%1").arg(i);
    cols << head("cOrderNo") << head("cNatBank") << head("cNatBankAccount");
    // arg() acts on the FROM part alone, and leaves the % in 'A%' as it is because no digit
    // follows. The test inid = 1 keeps the join from multiplying amounts: with three voucher lines
    // they would be summed three times. Its IS NULL branch keeps receipts that have no voucher.
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(
               " FROM Ap_CloseBill INNER JOIN Ap_CloseBills ON Ap_CloseBill.iID = Ap_CloseBills.iID"
               " LEFT JOIN Ap_VouchType ON Ap_CloseBill.cVouchType = Ap_VouchType.cTypeCode"
               " LEFT JOIN %1 ON Ap_CloseBill.cDwCode = %1.%2"
               " LEFT JOIN Department ON Ap_CloseBill.cDeptCode = Department.cDepCode"
               " LEFT JOIN Person ON Ap_CloseBill.cPerson = Person.cPersonCode"
               " LEFT JOIN SettleStyle ON Ap_CloseBill.cSSCode = SettleStyle.cSSCode"
               " LEFT JOIN (SELECT DISTINCT iperiod, csign, ino_id, inid, dbill_date, ibook, coutno_id, doutbilldate"
               " FROM GL_accvouch WHERE coutsysname LIKE 'A%') g ON Ap_CloseBill.cPZID = g.coutno_id"
               " WHERE Ap_CloseBill.cFlag = '%3' AND (g.inid = 1 OR g.inid IS NULL) AND Ap_CloseBill.iPayForOther < 2")
               .arg(partner, code, sideText(side));
}

QString receiptQueryGroupBy(Side side)
{
    return QStringLiteral(" GROUP BY Ap_CloseBill.cDwCode, Ap_CloseBill.cVouchType, Ap_CloseBill.cVouchID, %1.iid")
        .arg(side == Side::AP ? QStringLiteral("Vendor") : QStringLiteral("Customer"));
}

DocQueryStatement composeDocQuery(QueryKind kind, Side side, const QString& selectList, const QString& orderText,
                                  const QueryCondition& condition)
{
    DocQueryStatement st;
    const QString where = QueryCondition::joined(condition.terms(), st.params);
    const QString order = orderText.trimmed();
    if (kind == QueryKind::Receipts) {
        st.select = receiptQuerySelect(side);
        if (!where.isEmpty()) st.select += QStringLiteral(" AND ") + where;
        st.select += receiptQueryGroupBy(side);
        // Joined after the WHERE terms, as HAVING stands later in the text; swapping the two calls
        // would bind values to the wrong question marks.
        const QString having = QueryCondition::joined(condition.having(), st.params);
        if (!having.isEmpty()) st.select += QStringLiteral(" HAVING ") + having;
        // The added columns are grouping keys, so they settle ties in the chosen order. Without an
        // order text none is set.
        if (!order.isEmpty()) st.order = order + QStringLiteral(", cVouchType, cVouchID, cDwCode");
        return st;
    }
    // Column names cannot be bound as parameters and go into the text directly, so each has to be
    // a plain identifier.
    for (const QString& c : selectList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!Db::isPlainIdentifier(c.trimmed()))
            throw Error(5, QStringLiteral("composeDocQuery"), QStringLiteral("栏目非法：") + c.trimmed());
    // An empty list splits into no parts, so the loop above does not catch it.
    if (selectList.trimmed().isEmpty()) throw Error(5, QStringLiteral("composeDocQuery"), QStringLiteral("栏目为空"));
    st.columns = selectList.trimmed();
    st.from = QStringLiteral("FROM ") + queryKindInfo(kind, side).layoutKey;
    if (!where.isEmpty()) st.from += QStringLiteral(" WHERE ") + where;
    st.select = QStringLiteral("SELECT ") + st.columns + QLatin1Char(' ') + st.from;
    if (!order.isEmpty()) st.order = order + QStringLiteral(", cVouchType, iLinkKey");
    return st;
}

// Splits at the first dash, undoing voucherNumberText: 记-0012 gives 记 and 12. Without a dash the
// outputs stay untouched; when the number does not parse or the sign is empty, they have already
// been written, so use them only after true.
bool splitVoucherNumber(const QString& pzNum, QString& sign, int& number)
{
    const qsizetype dash = pzNum.indexOf(QLatin1Char('-'));
    if (dash < 0) return false;
    sign = pzNum.left(dash).trimmed();
    bool ok = false;
    number = pzNum.mid(dash + 1).trimmed().toInt(&ok);
    return ok && !sign.isEmpty();
}

// Looks a voucher up by the values the receipt list shows: its doutbilldate and the two parts of
// cPZNum. A voucher has several lines, and the order by inid takes the keys from the lowest one.
std::optional<GlVoucherKeys> findListedVoucher(Db& db, const QString& voucherDate, const QString& sign, int number)
{
    const RecordSet rs = db.query(QStringLiteral("SELECT coutsysname, iPeriod, coutsign, coutno_id FROM GL_accvouch "
                                                 "WHERE doutbilldate = ? AND csign = ? AND ino_id = ? ORDER BY inid LIMIT 1"),
                                  {voucherDate, sign, number});
    if (rs.eof()) return std::nullopt;
    return GlVoucherKeys{rs.field(0).toString(), rs.field(1).toInt(), rs.field(2).toString(), rs.field(3).toString()};
}

std::optional<OpeningSums> openingSums(Db& db, const QString& sysId, const QString& typeCode, const QString& number)
{
    const RecordSet rs = db.query(QStringLiteral("SELECT SUM(iDAmount_f + iCAmount_f) AS iAmount_f, SUM(iDAmount + iCAmount) AS iAmount "
                                                 "FROM Ap_Detail WHERE iPeriod = 0 AND cVouchType = ? AND cVouchID = ? AND cFlag = ?"),
                                  {typeCode, number, sysId});
    if (rs.eof()) return std::nullopt;
    const Field f = rs.field(0);
    const Field l = rs.field(1);
    // SUM without GROUP BY returns one row even when nothing matched, with NULL in both columns,
    // so this test and not eof() detects missing opening rows.
    if (f.isNull() && l.isNull()) return std::nullopt;
    // The query selects the _f sum first, but the result takes it second.
    return OpeningSums{l.toMoney(), f.toMoney()};
}

}  // namespace arap
