// The statements follow the fixed text of each kind; what the user typed
// only ever travels as a bound value.
#include "vouchers/ZdStatements.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"

namespace arap {

namespace {

// Statement text with its values in the order of their marks.
struct Sql {
    QString text;
    // Values are matched to the ? marks by position, so text and values have to be appended in the
    // same order throughout a statement.
    SqlParams params;

    // For text without a ? mark; it adds no value, so a mark in t would shift the ones after it.
    Sql& operator+=(const QString& t)
    {
        text += t;
        return *this;
    }
    // t holds one mark per value.
    Sql& bind(const QString& t, std::initializer_list<QString> values)
    {
        text += t;
        for (const QString& v : values) params.push_back(v);
        return *this;
    }
    // An empty value adds neither text nor parameter, which is how an unfilled condition drops out
    // of the statement. The text must hold exactly one mark.
    Sql& when(const QString& value, const QString& t)
    {
        if (!value.isEmpty()) bind(t, {value});
        return *this;
    }
};

// Makes a LIKE pattern that matches codes beginning with the typed text, with its wildcards taken
// literally. "1_2%" becomes "1\_2\%%", where only the last % is a wildcard. The statement has to
// name the backslash in an ESCAPE clause.
QString likePrefix(const QString& code)
{
    QString out = code;
    // The backslash is doubled first; done later, it would also double the ones put before % and
    // _.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return out + QLatin1Char('%');
}

// Holds one mark, for the archive name; whoever uses it must bind archive() at that place.
const QString kPartnerRight = QStringLiteral("CAST(cAuthID AS TEXT) IN (SELECT cAuthID FROM arap_SessRight WHERE cArchive = ?)");
// Holds no mark, and consists of bare "or" terms, so it needs parentheses or a "case when" around
// it before it is joined to other conditions. Rows without a department pass.
const QString kDeptRight = QStringLiteral(
    "cDeptCode is null or cDeptCode = '' or cDeptCode IN (SELECT cAuthID FROM arap_SessRight WHERE cArchive = 'Department')");

// Builds the statements of one voucher kind for one side. compose() picks the method by type; that
// method writes the select, join and open WHERE, then calls tail() for the shared conditions and,
// where it groups, rights() behind the HAVING. Later pieces begin with "and", so this order is
// what keeps the text valid and the values in step with their marks.
class Composer {
public:
    Composer(const Session& s, QString type, const ZdCondition& c)
        : m_type(std::move(type)), m_c(c), m_ap(s.side == Side::AP), m_sysId(m_ap ? QStringLiteral("AP") : QStringLiteral("AR"))
    {
        // Without sysInfo the three switches stay false, so write-offs and the transfers that
        // depend on a switch yield no rows.
        if (s.sysInfo) {
            m_hx = s.sysInfo->HXNeedZd();
            m_ys = s.sysInfo->YscysNeedZd();
            m_red = s.sysInfo->RedStrikeNeedZd();
        }
    }

    QList<ZdStatement> compose() const;

private:
    QString view() const { return m_ap ? QStringLiteral("Ap_DetailVend") : QStringLiteral("Ap_DetailCust"); }
    QString archive() const { return m_ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"); }
    // Tells whether a filter on columns outside the ledger view is set, and so whether the join
    // that supplies them is needed.
    bool any(std::initializer_list<QString> values) const
    {
        for (const QString& v : values)
            if (!v.isEmpty()) return true;
        return false;
    }
    // The shared tail W.
    void tail(Sql& q) const;
    // The rights clauses H of a grouped statement.
    void rights(Sql& q) const;
    void grouped(Sql& q, const QString& groupBy) const
    {
        // "Having 1=1" is always true; it gives the rights clauses something to follow with "and",
        // and keeps the text valid when no rights apply.
        q += QStringLiteral(" GROUP BY ") + groupBy + QStringLiteral(" Having 1=1");
        rights(q);
        // Lists the processings by the last ledger row of their group.
        q += QStringLiteral(" Order by Max(Auto_ID)");
    }
    // The aliases are the field names ReadZdLines looks up, so a rename has to be made in both
    // places. cProcStyle and cCancelNo are selected without an aggregate and therefore belong in
    // the GROUP BY of the statements that start with this head.
    static QString head()
    {
        return QStringLiteral("SELECT cProcStyle,max(cTypeName) as cProcStyle1,cCancelNo as cCancelNo1,cProcStyle as cVouchType1,"
                              "max(cVouchID) as cVouchID1,max(dregDate) AS dVouchDate1,max(cDwName) AS cDwCode1,"
                              "max(cDepName) AS cDeptCode1,max(cPersonName) AS cPerson1,sum(iDAmount+iCAmount) AS iAmount1");
    }
    Sql invoices() const;
    Sql documents() const;
    Sql receipts() const;
    Sql writeOffs() const;
    Sql notes() const;
    Sql exchange() const;
    Sql transfers() const;
    Sql merges() const;
    Sql cashSettlements() const;
    Sql badDebts() const;

    QString m_type;
    // A reference, not a copy: the condition has to live as long as the Composer. ZdStatements
    // builds and uses the object in one expression, which meets this.
    const ZdCondition& m_c;
    bool m_ap;
    QString m_sysId;
    bool m_hx = false, m_ys = false, m_red = false;
};

// Needs a WHERE already open before it. The conditions work on single ledger rows before grouping,
// so a sum covers only the rows that pass: with a department filter, rows of other departments in
// the same processing do not count toward iAmount1.
void Composer::tail(Sql& q) const
{
    // Leaves out rows that already carry a voucher.
    q += QStringLiteral(" and cPzID is null ");
    // Notes are read from their own views and go without the period test; for the other kinds rows
    // of period 0 or below are left out.
    if (m_type != QLatin1String("PJ")) q += QStringLiteral(" and iperiod>0 ");
    q.when(m_c.partner, QStringLiteral(" and cDwCode=? "));
    q.when(m_c.department, QStringLiteral(" and cDeptCode=?"));
    q.when(m_c.person, QStringLiteral(" and cPerson=?"));
    if (!m_c.currency.isEmpty()) {
        // Cash settlements join invoice tables to the ledger view, so the currency column is named
        // with its alias. On the payable side the invoice may sit in either of two tables, and the
        // same value is bound twice, once for each mark.
        if (m_type == QLatin1String("XJ") && !m_ap) q.bind(QStringLiteral(" and a.cexch_name=?"), {m_c.currency});
        else if (m_type == QLatin1String("XJ")) q.bind(QStringLiteral(" and (b.cexch_name=? or d.cexch_name=?) "), {m_c.currency, m_c.currency});
        else q.bind(QStringLiteral(" and cexch_name=?"), {m_c.currency});
    }
    // These kinds are searched by processing number, the others by document number; the same two
    // input fields serve both.
    const bool byProcessing = m_type == QLatin1String("SY") || m_type == QLatin1String("ZZ") || m_type == QLatin1String("HZ");
    q.when(m_c.number1, byProcessing ? QStringLiteral(" and cCancelNo >=?  ") : QStringLiteral(" and cVouchID >=? "));
    q.when(m_c.number2, byProcessing ? QStringLiteral(" and cCancelNo <=?  ") : QStringLiteral(" and cVouchID <=? "));
    const bool notes = m_type == QLatin1String("PJ");
    // The note views are filtered by dDate, the ledger views by dRegDate. Both ends of the range
    // are included.
    q.when(m_c.date1, notes ? QStringLiteral(" and dDate >=?  ") : QStringLiteral(" and dRegDate >=?  "));
    q.when(m_c.date2, notes ? QStringLiteral(" and dDate <=? ") : QStringLiteral(" and dRegDate <=? "));
    // A prefix match: a settlement style of "2" also finds "201". For kinds other than these two
    // the condition is ignored.
    if (!m_c.settleStyle.isEmpty() && (m_type == QLatin1String("RP") || m_type == QLatin1String("XJ")))
        q.bind(QStringLiteral(" and cSSCode Like ? ESCAPE '\\'"), {likePrefix(m_c.settleStyle)});
}

// Judges a whole processing, not single rows. A row within the rights gives 0 and one outside
// gives 1, so rows of 0, 0 and 1 have a maximum of 1 and the entire group is dropped, rather than
// shown with a partial amount.
void Composer::rights(Sql& q) const
{
    if (m_c.partnerRights) {
        // Bad-debt provisions (9F) pass the partner test whatever their partner; other rows of
        // this kind are checked as usual.
        const QString provisions = m_type == QLatin1String("HZ") ? QStringLiteral("cProcStyle='9F' or ") : QString();
        q.bind(QStringLiteral(" and Max(case when ") + provisions + kPartnerRight + QStringLiteral(" then 0 else 1 end)=0"),
               {archive()});
    }
    if (m_c.deptRights) q += QStringLiteral(" and max(case when ") + kDeptRight + QStringLiteral(" then 0 else 1 end) =0");
}

Sql Composer::invoices() const
{
    Sql q;
    q += head() + QStringLiteral(" FROM ") + view();
    // The invoice header is joined only when one of its columns is filtered. The join is an inner
    // one, so ledger rows without a matching header drop out in that case.
    const bool joined = any({m_c.auditor, m_c.maker, m_c.typeCode, m_c.order1, m_c.order2});
    const bool ap = m_ap;
    // The subquery renames type and number to VType and VID. The unqualified cVouchType and
    // cVouchID in the head and the tail then still mean the ledger view and are not ambiguous.
    if (joined && !ap)
        q += QStringLiteral(" INNER JOIN (Select cVouchType As VType,cSBVCode As VID,cVerifier,cMaker,cSTCode,cSOCode From SaleBillVouch) a "
                            "ON Ap_DetailCust.cVouchID=a.VID and Ap_DetailCust.cVouchType=a.VType");
    if (joined && ap)
        q += QStringLiteral(" INNER JOIN (Select cPBVBillType As VType,cPBVCode As VID,cPBVVerifier,cPBVMaker,cPTCode,cOrderCode "
                            "From PurBillVouch) a ON Ap_DetailVend.cVouchType=a.VType and Ap_DetailVend.cVouchID=a.VID");
    // The payable condition is in parentheses because "and" binds tighter than "or"; without them
    // the tail would restrict only the codes beginning with 1.
    q += ap ? QStringLiteral(" WHERE (cProcStyle like '0%' or cProcStyle like '1%')") : QStringLiteral(" WHERE cProcStyle like '2%'");
    tail(q);
    q.when(m_c.auditor, ap ? QStringLiteral(" and cPBVVerifier=?") : QStringLiteral(" and cVerifier=?"));
    q.when(m_c.maker, ap ? QStringLiteral(" and cPBVMaker=?") : QStringLiteral(" and cMaker=?"));
    q.when(m_c.typeCode, ap ? QStringLiteral(" and cPTCode=?") : QStringLiteral(" and cSTCode=?"));
    q.when(m_c.order1, ap ? QStringLiteral(" and cOrderCode>=?") : QStringLiteral(" and cSOCode>=?"));
    q.when(m_c.order2, ap ? QStringLiteral(" and cOrderCode<=?") : QStringLiteral(" and cSOCode<=?"));
    grouped(q, QStringLiteral("cProcStyle,cCancelNo"));
    return q;
}

Sql Composer::documents() const
{
    Sql q;
    q += head() + QStringLiteral(" FROM ") + view();
    if (any({m_c.auditor, m_c.maker}))
        q += QStringLiteral(" INNER JOIN (Select cVouchType As VType,cVouchID As VID,cCheckMan,cOperator From Ap_Vouch) a ON ")
             + QStringLiteral(" %1.cVouchType=a.VType and %1.cVouchID=a.VID").arg(view());
    // The last letter of the side's code gives the pattern: "AR" becomes 'R%' and "AP" becomes
    // 'P%'. It comes from a fixed text, so it can be written into the statement directly.
    q += QStringLiteral(" WHERE cProcStyle like '") + m_sysId.right(1) + QStringLiteral("%'");
    tail(q);
    q.when(m_c.auditor, QStringLiteral(" and cCheckMan=?"));
    q.when(m_c.maker, QStringLiteral(" and a.cOperator=?"));
    grouped(q, QStringLiteral("cProcStyle,cCancelNo"));
    return q;
}

// Has a select list of its own: the type name is taken without an aggregate, which is why
// cTypename stands in the GROUP BY as well.
Sql Composer::receipts() const
{
    Sql q;
    q += QStringLiteral("Select cProcStyle,cTypeName As cProcStyle1,cCancelNo As cCancelNo1,max(cVouchType) as cVouchtype1,"
                        "max(cVouchID) as cVouchID1,max(dregDate) AS dVouchDate1,max(cDwName) AS cDwCode1,"
                        "max(cDepName) AS cDeptCode1,max(cPersonName) AS cPerson1,sum(iDAmount+iCAmount) AS iAmount1  From ")
         + view();
    if (any({m_c.auditor, m_c.maker, m_c.order1, m_c.order2}))
        q.bind(QStringLiteral(" INNER JOIN (Select cVouchType As VType,cVouchID As VID,cCheckMan,cOperator,cOrderNo As OrderID "
                              "From Ap_CloseBill Where cFlag=?) a ON")
                   + QStringLiteral(" %1.cVouchType=a.VType and %1.cVouchID=a.VID").arg(view()),
               {m_sysId});
    q += QStringLiteral(" Where cProcStyle Like '4%'");
    tail(q);
    q.when(m_c.auditor, QStringLiteral(" and cCheckMan=?"));
    q.when(m_c.maker, QStringLiteral(" and a.cOperator=?"));
    q += QStringLiteral(" and iflag=6 ");
    // OrderID exists only inside the join, and the test above therefore counts the order numbers
    // among the reasons to join. The contract columns below come from the view and need no join.
    q.when(m_c.order1, QStringLiteral(" and OrderID>=?"));
    q.when(m_c.order2, QStringLiteral(" and OrderID<=?"));
    q.when(m_c.contractType, QStringLiteral(" and cContractType=?"));
    q.when(m_c.contract1, QStringLiteral(" and cContractID>=?"));
    q.when(m_c.contract2, QStringLiteral(" and cContractID<=?"));
    grouped(q, QStringLiteral("cProcStyle,cCancelNo,cTypename"));
    return q;
}

// One line per write-off, built from rows with iFlag below 3 whose counter type differs from their
// own type. Rows listed in arap_NoVoucher are left out. The amount is the debit sum on the payable
// side and the credit sum on the receivable side.
Sql Composer::writeOffs() const
{
    Sql q;
    q += QStringLiteral("select '9P' as cProcStyle, '核销' as cProcStyle1,cCancelNo as cCancelNo1,max(cVouchType) as cVouchtype1,"
                        "max(cVouchID) as cVouchID1,max(dregDate) AS dVouchDate1,max(cDwName) AS cDwCode1,"
                        "max(cDepName) AS cDeptCode1,max(cPersonName) AS cPerson1,")
         + (m_ap ? QStringLiteral("sum(iDAmount)") : QStringLiteral("sum(iCAmount)")) + QStringLiteral(" AS iAmount1 FROM ") + view()
         + QStringLiteral(" where cprocstyle='9P' and cCoVouchType<>cVouchType and iFlag < 3 ")
         + QStringLiteral(" and Auto_ID not in (select Auto_ID from arap_NoVoucher) ");
    tail(q);
    // With the switch off this reads "0=1": the statement still runs and has the same columns, but
    // returns no rows.
    q += QStringLiteral(" and ") + (m_hx ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral("=1");
    grouped(q, QStringLiteral("cCancelNo"));
    return q;
}

// Reads the note view row by row without grouping, so the rights are plain row conditions here and
// rights() is not used. The amount is iIntrest for 9B and iAmount2 for the rest.
Sql Composer::notes() const
{
    Sql q;
    q += QStringLiteral("Select cProcStyle,b.cTypeName as cProcStyle1,cCancelNo as cCancelNo1,cVouchType as cVouchType1,"
                        "cVouchID as cVouchID1,dDate as dVouchDate1,cDwName as cDwCode1,cDepName as cDeptCode1,"
                        "cPersonName as cPerson1,(case when cProcStyle='9B' then iIntrest else iAmount2 end) as iAmount1  From ")
         + (m_ap ? QStringLiteral("Ap_NoteVend") : QStringLiteral("Ap_NoteCust"))
         + QStringLiteral(" a LEFT JOIN Ap_VouchType b On a.cProcStyle=b.cTypeCode Where cProcStyle is not null ");
    tail(q);
    if (m_c.partnerRights) q.bind(QStringLiteral(" and ") + kPartnerRight, {archive()});
    // The parentheses hold the "or" terms of kDeptRight together; without them a row with an empty
    // department would pass whatever the other conditions say.
    if (m_c.deptRights) q += QStringLiteral(" and (") + kDeptRight + QStringLiteral(")");
    q += QStringLiteral(" ORDER BY ID");
    return q;
}

// The payable side turns the sign around: debits of 100 and credits of 30 show as 70 for
// receivables and as -70 for payables.
Sql Composer::exchange() const
{
    Sql q;
    q += QStringLiteral("SELECT '9M' as cProcStyle,'汇兑损益' as cProcStyle1,cCancelNo as cCancelNo1,max(cVouchType) as cVouchtype1,"
                        "max(cVouchID) as cVouchID1,max(dregDate) AS dVouchDate1,max(cDwName) AS cDwCode1,"
                        "max(cDepName) AS cDeptCode1,max(cPersonName) AS cPerson1,")
         + (m_ap ? QStringLiteral("-") : QString()) + QStringLiteral("sum(iDAmount-iCAmount) AS iAmount1 FROM ") + view()
         + QStringLiteral(" WHERE cProcStyle='9M' ");
    tail(q);
    grouped(q, QStringLiteral("cCancelNo"));
    return q;
}

Sql Composer::transfers() const
{
    Sql q;
    q += QStringLiteral("Select cProcStyle,");
    // The last label needs no test of its own, because the WHERE below admits just three codes and
    // the other two are named first.
    q += m_ap ? QStringLiteral("(case when cProcStyle='9J' then '应付冲应收' else (case when cProcStyle='9L' then '预付冲应付' "
                               "else '红票对冲' end) end) as cProcStyle1,")
              : QStringLiteral("(case when cProcStyle='9I' then '应收冲应付' else (case when cProcStyle='9K' then '预收冲应收' "
                               "else '红票对冲' end) end) as cProcStyle1,");
    // Counts one side of each transfer so that the two sides do not cancel out. For 9K and 9L the
    // rows of type 4x count with their sign reversed and the others as 0: a receipt row of -500
    // against an invoice row of 500 gives 500. For 9N only rows with cSign 'F', or type 49 for AR
    // and 48 for AP, are added; 9I and 9J add debit and credit of their rows.
    q += QStringLiteral(
        "cCancelNo as cCancelNo1,max(dregDate) AS dVouchDate1,max(cVouchType) as cVouchtype1,max(cVouchID) as cVouchID1,"
        "max(cDwName) AS cDwCode1,max(cDepName) AS cDeptCode1,max(cPersonName) AS cPerson1,"
        "sum(case when(cProcStyle='9K' or cProcStyle='9L') and cVouchType like '4%' then -iDAmount-iCAmount else "
        "(case when cProcStyle='9I' or cProcStyle='9J' then iDAmount+iCAmount else (case when cProcStyle='9N' "
        "and (cSign='F' or (cVouchType='49' and cFlag='AR') or (cVouchType='48' and cFlag='AP')) then iDAmount+iCAmount "
        "else 0 end) end) end) as iAmount1");
    // The outer parenthesis opened here is closed just before "AND iFlag<3", so that condition and
    // the tail apply to all three codes.
    q += m_ap ? QStringLiteral(" FROM Ap_detailVend WHERE (cProcStyle='9J' OR (cProcStyle='9L' and ")
              : QStringLiteral(" FROM Ap_detailCust WHERE (cProcStyle='9I' OR (cProcStyle='9K' and ");
    // The setting for advances governs 9K or 9L, the one for red offsets governs 9N; a setting
    // that is off turns its part into "0=1". 9I and 9J depend on neither.
    q += (m_ys ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral("=1) OR (cProcStyle='9N' and ")
         + (m_red ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral("=1)) AND iFlag<3 ");
    tail(q);
    grouped(q, QStringLiteral("cProcStyle, cCancelNo"));
    return q;
}

Sql Composer::merges() const
{
    Sql q;
    q += QStringLiteral("SELECT 'BZ' as cProcStyle,'并账' as cProcStyle1,cCancelNo as cCancelNo1,max(cVouchType) as cVouchType1,"
                        "MAX(cVouchID) as cVouchID1,MAX(dregDate) AS dVouchDate1,MAX(cDwName) AS cDwCode1,"
                        "MAX(cDepName) AS cDeptCode1,MAX(cPersonName) AS cPerson1,");
    // Without a partner both sides of the merge are in the group and would net out, so only rows
    // with a positive total count, added or subtracted by their sign and type. Rows of -300 and
    // +300, both with cSign 'Z', give 300. With a partner filter the rows are that partner's own
    // and the plain sum is shown, here -300 or 300.
    q += m_c.partner.isEmpty()
             ? QStringLiteral("sum(case when iDAmount+iCAmount>0 then case when cSign='Z' or (cFlag='AR' and cVouchType='48') "
                              "or (cFlag='AP' and cVouchType='49') then iDAmount+iCAmount else -iDAmount-iCAmount end else 0 end)")
             : QStringLiteral("sum(iDAmount+iCAmount)");
    q += QStringLiteral(" AS iAmount1 FROM ") + view() + QStringLiteral(" WHERE cProcStyle='BZ' ");
    tail(q);
    grouped(q, QStringLiteral("cProcStyle, cCancelNo"));
    return q;
}

// One line per cancel number from rows of iflag 5, with two more columns than the other kinds, for
// the settled invoice's type and number. The invoice tables are joined in every case, so the
// filters need no test for a join.
Sql Composer::cashSettlements() const
{
    Sql q;
    q += QStringLiteral("select 'XJ' as cProcStyle,'现结' as cProcStyle1,max(cCancelNo) as cCancelNo1,max(a.cTypeName) as cVouchType1,"
                        "max(cVouchID) as cVouchID1,max(dregDate) AS dVouchDate1,max(cDwName) AS cDwCode1,"
                        "max(cDepName) AS cDeptCode1,max(cPersonName) AS cPerson1,");
    if (!m_ap) {
        // On the receivable side the invoice must exist and carry a verifier, since the join is an
        // inner one and cVerifier may not be empty.
        q += QStringLiteral("sum(iCAmount)  AS iAmount1,max(c.cTypeName) as cCoVouchType,max(ccoVouchID) as cCoVouchID "
                            "from (Ap_DetailCust a INNER JOIN SaleBillVouch b ON a.cCoVouchType=b.cVouchType and "
                            "a.cCoVouchID=b.cSBVCode) left join ap_vouchtype c on a.ccovouchtype=c.cTypeCode "
                            "Where iflag=5 and cProcStyle ='XJ' and b.cVerifier<>''");
        tail(q);
        q.when(m_c.auditor, QStringLiteral(" and cVerifier=?"));
        q.when(m_c.maker, QStringLiteral(" and cMaker=?"));
        q.when(m_c.typeCode, QStringLiteral(" and cSTCode=?"));
        q.when(m_c.order1, QStringLiteral(" and cSOCode>=?"));
        q.when(m_c.order2, QStringLiteral(" and cSOCode<=?"));
    } else {
        // The invoice may be in PurBillVouch or in Om_PurBillVouch, so both are joined loosely; a
        // settlement that matches neither stays in the list unless a filter asks for invoice
        // columns.
        q += QStringLiteral("sum(iDAmount)  AS iAmount1,max(c.cTypeName) as cCoVouchType,max(ccoVouchID) as cCoVouchID "
                            "from (Ap_DetailVend a Left JOIN PurBillVouch b ON a.cCoVouchType=b.cPBVBillType and "
                            "a.cCoVouchID=b.cPBVCode Left JOIN Om_PurBillVouch d ON a.cCoVouchType=d.cPBVBillType and "
                            "a.cCoVouchID=d.cPBVCode) left join ap_vouchtype c on a.ccovouchtype=c.cTypeCode "
                            "where iflag=5 and cProcStyle ='XJ'");
        tail(q);
        // Accepts a match in either invoice table. Column names come from the literals below,
        // while the value is bound once for each of the two marks.
        const auto either = [&](const QString& value, const char* column) {
            if (!value.isEmpty()) q.bind(QStringLiteral(" and (b.%1=? or d.%1=?)").arg(QLatin1String(column)), {value, value});
        };
        either(m_c.auditor, "cPBVVerifier");
        either(m_c.maker, "cPBVMaker");
        either(m_c.typeCode, "cPTCode");
        // Both invoice tables carry an order number: the settled invoice's.
        q.when(m_c.order1, QStringLiteral(" and COALESCE(b.cOrderCode, d.cOrderCode)>=?"));
        q.when(m_c.order2, QStringLiteral(" and COALESCE(b.cOrderCode, d.cOrderCode)<=?"));
    }
    // Written out instead of calling grouped(), as this kind has no ORDER BY.
    q += QStringLiteral(" group by ccancelno Having 1=1");
    rights(q);
    return q;
}

// Reads the customer view directly, as compose() reaches it for the receivable side only.
// Recoveries (9H) show their debit sum, provisions (9F) and losses (9G) their credit sum.
Sql Composer::badDebts() const
{
    Sql q;
    q += QStringLiteral("SELECT cProcStyle,(case when cProcStyle='9F' then '计提坏账' else (case when cProcStyle='9G' then "
                        "'坏账发生' else '坏账收回' end) end) as cProcStyle1,cCancelNo as cCancelNo1,max(cTypeName) as cVouchType1,"
                        "max(cVouchID) as cVouchID1,max(dregDate) AS dVouchDate1,max(cDwName) AS cDwCode1,"
                        "max(cDepName) AS cDeptCode1,max(cPersonName) AS cPerson1,sum(case when cProcStyle='9H' then iDAmount "
                        "else iCAmount end) AS iAmount1 FROM Ap_detailCust WHERE (cProcStyle='9F' OR cProcStyle='9G' OR "
                        "cProcStyle='9H') and iperiod> 0 ");
    tail(q);
    grouped(q, QStringLiteral("cProcStyle, cCancelNo"));
    return q;
}

// A kind that does not belong to the side, such as "PU" for receivables, and an unknown kind give
// an empty list, so callers have to expect zero, one or two statements.
QList<ZdStatement> Composer::compose() const
{
    Sql q;
    const QString& t = m_type;
    if (t == QLatin1String("SA") && !m_ap) q = invoices();
    else if (t == QLatin1String("PU") && m_ap) q = invoices();
    else if (t == m_sysId) q = documents();
    else if (t == QLatin1String("RP")) q = receipts();
    else if (t == QLatin1String("HX")) q = writeOffs();
    else if (t == QLatin1String("PJ")) q = notes();
    else if (t == QLatin1String("SY")) q = exchange();
    else if (t == QLatin1String("ZZ")) q = transfers();
    else if (t == QLatin1String("BZ")) q = merges();
    else if (t == QLatin1String("XJ")) q = cashSettlements();
    else if (t == QLatin1String("HZ") && !m_ap) {
        q = badDebts();
        // Bad debts need two statements: the ledger rows, and the provisions in ar_badpara that
        // have a date but no voucher yet. The second has no marks and so an empty parameter list;
        // the user's conditions do not reach it.
        return {{q.text, q.params},
                {QStringLiteral("SELECT DISTINCT cProcStyle as cProcStyle,'计提坏账' as cProcStyle1,cCancelNo as cCancelNo1,"
                                "'' as cVouchType1,'' as cVouchID1,dJtDate AS dVouchDate1,'' AS cDwCode1,'' AS cDeptCode1,"
                                "'' AS cPerson1,iJtAmount As iAmount1 From ar_badpara Where dJtDate <>'' And cPZid is null "),
                 {}}};
    } else
        return {};
    return {{q.text, q.params}};
}

}  // namespace

void ZdRightsOf(const Session& s, ZdCondition& c)
{
    // Both flags are cleared first, so values left in c from an earlier call do not survive the
    // early return.
    c.partnerRights = c.deptRights = false;
    // No settings, or a supervisor, means no limits. A session without a login is not taken for a
    // supervisor and goes on to the settings.
    if (!s.sysInfo || (s.login && s.login->IsSupervisor())) return;
    c.partnerRights = s.side == Side::AP ? s.sysInfo->VendAuthCtrl() : s.sysInfo->CustAuthCtrl();
    c.deptRights = s.sysInfo->DeptAuthCtrl();
}

// Works on its own copy and returns it. The currency is dropped for the whole selection as soon as
// it contains notes: with "SA" and "PJ" chosen together, the invoices are not filtered by currency
// either.
ZdCondition ZdConditionFor(const QStringList& types, ZdCondition c)
{
    if (types.contains(QStringLiteral("PJ"))) c.currency.clear();
    return c;
}

QList<ZdStatement> ZdStatements(const Session& s, const QString& type, const ZdCondition& c)
{
    return Composer(s, type, c).compose();
}

// Runs the statement and keeps its row order. The amount limits are applied here, to the finished
// sums, and include their ends: limits of 100 and 500 keep lines of 100 and 500 and drop 99.99. A
// limit without a value leaves that end open.
QList<ZdLine> ReadZdLines(const Session& s, const ZdStatement& st, std::optional<Money> lower, std::optional<Money> upper)
{
    const RecordSet rs = s.db->query(st.sql, st.params);
    // The two counter columns come with cash settlements only; checking for the field once lets
    // the other kinds go through the same loop.
    const bool counter = rs.hasField(QStringLiteral("cCoVouchType"));
    QList<ZdLine> out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const auto text = [&](const char* name) { return rs.at(r, QLatin1String(name)).toString(); };
        ZdLine l;
        l.iAmount1 = Money::fromVariant(rs.at(r, QStringLiteral("iAmount1")).value());
        if ((lower && l.iAmount1 < *lower) || (upper && l.iAmount1 > *upper)) continue;
        l.cProcStyle = text("cProcStyle");
        l.cProcStyle1 = text("cProcStyle1");
        l.cCancelNo1 = text("cCancelNo1");
        l.cVouchType1 = text("cVouchType1");
        l.cVouchID1 = text("cVouchID1");
        l.dVouchDate1 = text("dVouchDate1");
        l.cDwCode1 = text("cDwCode1");
        l.cDeptCode1 = text("cDeptCode1");
        l.cPerson1 = text("cPerson1");
        if (counter) {
            l.cCoVouchType = text("cCoVouchType");
            l.cCoVouchID = text("cCoVouchID");
        }
        out << l;
    }
    return out;
}

QStringList ZdVoucherTypeNames(const Session& s)
{
    // i_id settles the order among signs with the same iSignSeq, which keeps the list stable
    // between calls.
    const RecordSet rs = s.db->query(QStringLiteral("SELECT ctext FROM dsign ORDER BY iSignSeq, i_id"));
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, 0).toString();
    return out;
}

}  // namespace arap
