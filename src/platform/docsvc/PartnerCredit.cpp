/*
 * Answers credit questions about a customer or vendor with sums over the ledger, the unaudited
 * documents and the unaudited receipts. dueStatements is the one source of the due amount:
 * dueAmount runs its statements and combines them, while PartnerFigureStatements hands out the
 * same texts with the ledger balance added. CustomerCreditFigures sets the due amount beside the
 * credit line, and CreditLineRefusal judges a further document by the two. The remaining functions
 * are single lookups of terms, alarm bands and latest dates and amounts.
 */
#include "platform/docsvc/PartnerCredit.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"

namespace arap {

namespace {

// SUM over no rows gives null, so the figure of a partner without rows is whatever
// Money::fromVariant makes of a null.
Money sumOf(const Session& s, const QString& sql, const SqlParams& params)
{
    return Money::fromVariant(s.db->scalar(sql, params));
}

// Debit minus credit on both sides. The posted figure of kApDue is credit minus debit, so for a
// vendor the two run in opposite directions and must not be added together. This text also keeps
// the 9H rows that the due amount leaves out.
const QString kPartnerBalance = QStringLiteral("SELECT CAST(SUM(iDAmount) - SUM(iCAmount) AS BIGINT) FROM Ap_Detail "
                                              "WHERE cFlag = ? AND iFlag < 3 AND cDwCode = ?");

// The four figures of a due amount; the side's own receipt kind lowers it.
struct DueSql {
    const char* posted;
    const char* documents;
    // Binds the partner code alone, while the other two texts bind the side flag first;
    // dueStatements has to supply the values to match.
    const char* invoices;
};

// Documents and invoices count only while nobody has audited them. An audited one has its own rows
// in the ledger, so the posted figure holds it already and it would otherwise count twice.
constexpr DueSql kArDue{
    "SELECT CAST(SUM(iDAmount - iCAmount) AS BIGINT) FROM Ap_Detail "
    "WHERE cProcStyle <> '9H' AND iFlag < 3 AND cFlag = ? AND cDwCode = ?",
    "SELECT CAST(SUM(CASE WHEN bd_c = 1 THEN iRAmount ELSE -iRAmount END) AS BIGINT) FROM Ap_Vouch "
    "WHERE COALESCE(cCheckMan, '') = '' AND cFlag = ? AND cDwCode = ?",
    "SELECT CAST(SUM(l.iNatSum) AS BIGINT) FROM SaleBillVouch h INNER JOIN SaleBillVouchs l ON h.SBVID = l.SBVID "
    "WHERE COALESCE(h.cVerifier, '') = '' AND COALESCE(h.cInvalider, '') = '' AND h.cCusCode = ?"};
// The payables twin: unaudited purchase invoices count while iNetLock is 0.
constexpr DueSql kApDue{
    "SELECT CAST(SUM(iCAmount - iDAmount) AS BIGINT) FROM Ap_Detail "
    "WHERE cProcStyle <> '9H' AND iFlag < 3 AND cFlag = ? AND cDwCode = ?",
    "SELECT CAST(SUM(CASE WHEN bd_c <> 1 THEN iRAmount ELSE -iRAmount END) AS BIGINT) FROM Ap_Vouch "
    "WHERE COALESCE(cCheckMan, '') = '' AND cFlag = ? AND cDwCode = ?",
    "SELECT CAST(SUM(l.iSum) AS BIGINT) FROM PurBillVouch h INNER JOIN PurBillVouchs l ON h.PBVID = l.PBVID "
    "WHERE COALESCE(h.cPBVVerifier, '') = '' AND h.cVenCode = ? AND h.iNetLock = 0"};

// The due amount's statements in order; the last one lowers it.
QList<PartnerStatement> dueStatements(Side side, const QString& code)
{
    const DueSql& q = side == Side::AP ? kApDue : kArDue;
    const QString flag = sideText(side);
    // In the last statement the side's own receipt type counts plus and other types count minus.
    // As the whole sum is subtracted later, 50 of the own type and 10 of another lower the due
    // amount by 40.
    return {{QString::fromLatin1(q.posted), {flag, code}},
            {QString::fromLatin1(q.documents), {flag, code}},
            {QString::fromLatin1(q.invoices), {code}},
            {QStringLiteral("SELECT CAST(SUM(CASE WHEN b.cVouchType = ? THEN a.iRAmt ELSE -a.iRAmt END) AS BIGINT) "
                            "FROM Ap_CloseBills a INNER JOIN Ap_CloseBill b ON a.iID = b.iID "
                            "WHERE a.iType < 2 AND b.cFlag = ? AND COALESCE(b.cCheckMan, '') = '' "
                            "AND COALESCE(b.cCancelNo, '') = '' AND b.cDwCode = ?"),
             {ownReceiptType(side), flag, code}}};
}

Money dueAmount(const Session& s, Side side, const QString& code)
{
    const QList<PartnerStatement> q = dueStatements(side, code);
    Money due;
    for (int i = 0; i < q.size(); ++i) {
        const Money part = sumOf(s, q[i].sql, q[i].params);
        // The sign depends on position alone, so a new statement that raises the amount must stand
        // before the last one. Parts of 100, 20, 30 and 15 give 100 + 20 + 30 - 15 = 135.
        if (i + 1 < q.size()) due += part;
        else due -= part;
    }
    return due;
}

QDate dateOf(const QVariant& v)
{
    // Ten characters keep the date and leave a time of day behind. MAX over no rows is null and
    // becomes an invalid date, which the amount functions test before they query.
    return v.isNull() ? QDate() : dateFromText(v.toString().left(10));
}

}  // namespace

Money GetArDueAmount(const Session& s, const QString& customer) { return dueAmount(s, Side::AR, customer); }

Money GetApDueAmount(const Session& s, const QString& vendor) { return dueAmount(s, Side::AP, vendor); }

PartnerCreditRecord GetDwCredit(const Session& s, const QString& partner)
{
    // Both queries rename their columns to grade, line and days, so the reading below serves
    // vendors and customers alike. An unknown partner gets the record's default values.
    const RecordSet rs = s.isAp()
        ? s.db->query(QStringLiteral("SELECT iVenCreGrade AS grade, iVenCreLine AS line, iVenCreDate AS days "
                                     "FROM Vendor WHERE cVenCode = ?"),
                      {partner})
        : s.db->query(QStringLiteral("SELECT cCusCreGrade AS grade, iCusCreLine AS line, iCusCreDate AS days "
                                     "FROM Customer WHERE cCusCode = ?"),
                      {partner});
    PartnerCreditRecord r;
    if (rs.isEmpty()) return r;
    r.grade = rs[QStringLiteral("grade")].toString();
    r.line = rs[QStringLiteral("line")].toMoney();
    r.days = rs[QStringLiteral("days")].toInt();
    return r;
}

QString GetAlarmRate(const Session& s, double ratio)
{
    // The ratio is a fraction and the bands are in percent, so 0.25 is looked up as 25. The lower
    // end belongs to the band and the upper does not: a band from 20 to 25 misses 25, one from 25
    // to 30 takes it. An iRate1 of 0 leaves the band open above. Where bands overlap, the lowest
    // iRate wins, then the lowest cNum.
    const double percent = ratio * 100;
    const RecordSet rs = s.db->query(QStringLiteral("SELECT iRate2 FROM Ap_AlarmSet WHERE cFlag = ? AND iRate <= ? "
                                                    "AND (iRate1 > ? OR iRate1 = 0) ORDER BY iRate, cNum LIMIT 1"),
                                     {s.sysId(), percent, percent});
    return rs.isEmpty() ? QString() : rs[QStringLiteral("iRate2")].toString();
}

Money GetCreLine(const Session& s, const QString& customer)
{
    return sumOf(s, QStringLiteral("SELECT iCusCreLine FROM Customer WHERE cCusCode = ?"), {customer});
}

QDate GetLastSaleDate(const Session& s, const QString& customer)
{
    return dateOf(s.db->scalar(QStringLiteral("SELECT MAX(dDate) FROM SaleBillVouch WHERE cCusCode = ?"), {customer}));
}

Money GetSaleAmount(const Session& s, const QString& customer)
{
    // The result covers the whole latest day, not one invoice: two invoices of 300 and 200 on that
    // date give 500.
    const QDate last = GetLastSaleDate(s, customer);
    if (!last.isValid()) return Money();
    return sumOf(s,
                 QStringLiteral("SELECT CAST(SUM(l.iNatSum) AS BIGINT) FROM SaleBillVouch h "
                                "INNER JOIN SaleBillVouchs l ON h.SBVID = l.SBVID WHERE h.dDate = ? AND h.cCusCode = ?"),
                 {last, customer});
}

Money GetCusBalance(const Session& s, const QString& partner)
{
    // An empty code asks for the balance of the whole side and is not matched against cDwCode.
    if (partner.isEmpty())
        return sumOf(s, QStringLiteral("SELECT CAST(SUM(iDAmount) - SUM(iCAmount) AS BIGINT) FROM Ap_Detail "
                                       "WHERE cFlag = ? AND iFlag < 3"),
                     {s.sysId()});
    return sumOf(s, kPartnerBalance, {s.sysId(), partner});
}

QList<PartnerStatement> PartnerFigureStatements(Side side, const QString& partner)
{
    // The order matters to whoever runs these: the first three raise the due amount, the fourth
    // lowers it, and the fifth is the separate ledger balance.
    QList<PartnerStatement> all = dueStatements(side, partner);
    all.append({kPartnerBalance, {sideText(side), partner}});
    return all;
}

QDate GetLastPayDate(const Session& s, const QString& partner)
{
    return dateOf(s.db->scalar(QStringLiteral("SELECT MAX(dVouchDate) FROM Ap_CloseBill "
                                              "WHERE cDwCode = ? AND cVouchType = '48' AND cFlag = ?"),
                               {partner, s.sysId()}));
}

Money GetLastPayAmount(const Session& s, const QString& partner)
{
    // As with sales, all matching rows of the latest date are added up, and a partner without one
    // gets a default Money.
    const QDate last = GetLastPayDate(s, partner);
    if (!last.isValid()) return Money();
    return sumOf(s,
                 QStringLiteral("SELECT CAST(SUM(iAmount) AS BIGINT) FROM Ap_CloseBill "
                                "WHERE cDwCode = ? AND cVouchType = '48' AND cFlag = ? AND dVouchDate = ?"),
                 {partner, s.sysId(), last});
}

CustomerCredit CustomerCreditFigures(const Session& s, const QString& customer, qint64 invoiceLeftOut)
{
    CustomerCredit c;
    c.line = GetCreLine(s, customer);
    // A credit line of 0 switches the control off; it does not mean that the customer has no
    // credit.
    c.controlled = c.line > Money();
    // The sum taken off below repeats the conditions of the invoice figure in kArDue. If the two
    // drifted apart, an invoice that this balance never counted, such as an audited one, could be
    // subtracted from it.
    c.balance = GetArDueAmount(s, customer);
    // The stored invoice being modified counts in the due amount while it
    // is unaudited; the card adds the amount it now holds.
    if (invoiceLeftOut != 0)
        c.balance -= sumOf(s,
                           QStringLiteral("SELECT CAST(SUM(l.iNatSum) AS BIGINT) FROM SaleBillVouch h "
                                          "INNER JOIN SaleBillVouchs l ON h.SBVID = l.SBVID WHERE h.SBVID = ? "
                                          "AND h.cCusCode = ? AND COALESCE(h.cVerifier, '') = '' "
                                          "AND COALESCE(h.cInvalider, '') = ''"),
                           {invoiceLeftOut, customer});
    return c;
}

QString CreditLineRefusal(const CustomerCredit& credit, Money total, bool blue)
{
    // Reaching the line exactly is allowed: with a line of 1000 and a balance of 900, a document
    // of 100 passes and one of 100.01 is refused. Red documents are not checked.
    if (!blue || !credit.controlled || credit.balance + total <= credit.line) return QString();
    return QStringLiteral("该客户的应收款余额[") + credit.balance.toGroupedString(2) + QStringLiteral("]加上该单据的金额[")
           + total.toGroupedString(2) + QStringLiteral("]超出信用额度[") + credit.line.toGroupedString(2)
           + QStringLiteral("]。");
}

}  // namespace arap
