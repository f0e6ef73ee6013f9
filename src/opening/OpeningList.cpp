/*
 * Turns the filter dialog's input into SQL and decides what a row of the opening list opens. The
 * input becomes two conditions: one restricts the period-0 ledger rows before they are grouped,
 * the other tests the amounts each group ends up with. OpeningListQuery nests the grouped select
 * between them, so text and bound values have to be appended in the same order. RenderCondition
 * reads the same conditions back as text for the user. The remaining functions are small rules
 * over periods and start dates, and OpeningCardFor, which looks up stored invoices to fill a
 * card's members.
 */
#include "opening/OpeningList.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"

#include <QHash>
#include <QMetaType>
#include <utility>

namespace arap {

// These captions double as keys: the chosen text is compared with them when a condition is built
// or type codes are looked up. The side must therefore be the one the list was built for; a sales
// caption tested with ap = true matches no branch and restricts nothing.
QString InvoiceKind(bool ap) { return ap ? QStringLiteral("采购发票") : QStringLiteral("销售发票"); }
QString VouchKind(bool ap) { return ap ? QStringLiteral("应付单") : QStringLiteral("应收单"); }
QString AdvanceKind(bool ap) { return ap ? QStringLiteral("预付款") : QStringLiteral("预收款"); }
QString NoteKind(bool ap) { return ap ? QStringLiteral("应付票据") : QStringLiteral("应收票据"); }

QStringList OpeningKinds(bool ap, bool contracts)
{
    QStringList out{kAllKinds, InvoiceKind(ap), VouchKind(ap), AdvanceKind(ap), NoteKind(ap)};
    if (contracts) out << kContractKind;
    return out;
}

// An empty answer means that the kind has no fixed codes here, not that it has no documents: the
// other documents, "所有种类" and an unknown text all end there.
QStringList OpeningKindTypeCodes(bool ap, const QString& kind)
{
    if (kind == InvoiceKind(ap)) {
        if (!ap) return {QStringLiteral("26"), QStringLiteral("27")};
        return {"01", "02", "03", "04", "05", "06", "11", "12", "13"};
    }
    if (kind == AdvanceKind(ap)) return {QStringLiteral("48"), QStringLiteral("49")};
    if (kind == NoteKind(ap)) return {QStringLiteral("50"), QStringLiteral("51")};
    if (kind == kContractKind) return {QStringLiteral("60")};
    return {};
}

namespace {

// Keeps fragments and values in step. The n-th placeholder meets the n-th value only because text
// and value are appended by the same call, so a fragment added with a value needs exactly one
// question mark and one added without a value needs none.
class Fragments {
public:
    void add(const QString& text) { m_parts << text; }
    void add(const QString& text, const SqlValue& value)
    {
        m_parts << text;
        m_params.push_back(value);
    }
    // With no fragments the text is empty, which the statement builders test for in order to leave
    // the clause out.
    SqlCondition done() const { return {m_parts.join(QStringLiteral(" And ")), m_params}; }

private:
    QStringList m_parts;
    SqlParams m_params;
};

}  // namespace

// Kind and type code are independent fragments and both apply when both are given. For the
// payables side with the other documents and account "2202" the result is "cVouchType Like ? And
// cCode LIKE ?" with the values "P%" and "2202%".
SqlCondition BuildVouchWhere(bool ap, const OpeningFilterInput& in)
{
    Fragments f;
    const QString kind = in.kind;
    // The purchase invoice pair carries its own brackets because Or binds weaker than the And
    // joining the fragments. Without them a later date or partner condition would restrict only
    // the second half of the pair.
    if (!kind.isEmpty() && kind != kAllKinds) {
        if (kind == InvoiceKind(ap))
            f.add(ap ? QStringLiteral("(cVouchType like '0%' or cVouchType like '1%')")
                     : QStringLiteral("cVouchType >='26' And cVouchType <='29'"));
        else if (kind == VouchKind(ap))
            f.add(QStringLiteral("cVouchType Like ?"), (ap ? QStringLiteral("P") : QStringLiteral("R")) + QLatin1Char('%'));
        else if (kind == AdvanceKind(ap))
            f.add(QStringLiteral("cVouchType >='48' And cVouchType <='49'"));
        else if (kind == NoteKind(ap))
            f.add(QStringLiteral("cVouchType >='50' And cVouchType <='51'"));
        else if (kind == kContractKind)
            f.add(QStringLiteral("cVouchType ='60'"));
    }
    if (!in.typeCode.isEmpty()) f.add(QStringLiteral("cVouchType =?"), in.typeCode);
    // Either bound may be missing, which leaves that end of the range open; both ends are
    // inclusive.
    if (!in.vouchFrom.isEmpty()) f.add(QStringLiteral("cVouchID >=?"), in.vouchFrom);
    if (!in.vouchTo.isEmpty()) f.add(QStringLiteral("cVouchID <=?"), in.vouchTo);
    if (in.dateFrom.isValid()) f.add(QStringLiteral("dVouchDate >=?"), in.dateFrom);
    if (in.dateTo.isValid()) f.add(QStringLiteral("dVouchDate <=?"), in.dateTo);
    // A prefix match, so a parent account takes in the accounts below it: "1122" also finds
    // "112201".
    if (!in.account.isEmpty()) f.add(QStringLiteral("cCode LIKE ?"), in.account + QLatin1Char('%'));
    if (!in.currency.isEmpty()) f.add(QStringLiteral("cExch_Name =?"), in.currency);
    if (!in.unit.isEmpty()) f.add(QStringLiteral("cDwCode =?"), in.unit);
    if (!in.item.isEmpty()) f.add(QStringLiteral("cItemCode =?"), in.item);
    if (!in.department.isEmpty()) f.add(QStringLiteral("cDeptCode LIKE ?"), in.department + QLatin1Char('%'));
    if (!in.person.isEmpty()) f.add(QStringLiteral("cPerson =?"), in.person);
    if (!in.contractType.isEmpty()) f.add(QStringLiteral("cContractType =?"), in.contractType);
    if (!in.contractFrom.isEmpty()) f.add(QStringLiteral("cContractID >=?"), in.contractFrom);
    if (!in.contractTo.isEmpty()) f.add(QStringLiteral("cContractID <=?"), in.contractTo);
    return f.done();
}

// iAmount_f and iAmount are here the sums the grouped select computes under those names, so this
// condition belongs outside the grouping. Placed among the row conditions it would test something
// other than the document's total.
SqlCondition BuildVouchFilter(const OpeningFilterInput& in)
{
    Fragments f;
    if (in.direction == kPositive) f.add(QStringLiteral("iAmount_f >?"), Money());
    else if (in.direction == kNegative) f.add(QStringLiteral("iAmount_f <?"), Money());
    // An empty optional means no bound, while zero is a bound like any other: a foreign "from" of
    // 0 adds "iAmount_f >=0" and drops the negative documents.
    if (in.foreignFrom) f.add(QStringLiteral("iAmount_f >=?"), *in.foreignFrom);
    if (in.foreignTo) f.add(QStringLiteral("iAmount_f <=?"), *in.foreignTo);
    if (in.localFrom) f.add(QStringLiteral("iAmount >=?"), *in.localFrom);
    if (in.localTo) f.add(QStringLiteral("iAmount <=?"), *in.localTo);
    return f.done();
}

QString PlainAmount(Money m)
{
    // Four decimals are printed first and then trimmed: 1234.5 goes from "1234.5000" to "1234.5",
    // and 12 from "12.0000" over "12." to "12". The test for the point protects whole numbers,
    // since trimming "100" without it would leave "1".
    QString s = m.toString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A negative value that prints as "-0.0000" would be left as "-0" by the trimming.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

// Walks the text once and puts the next value in place of each question mark, so it depends on the
// same order as the binding. When the values run out, a further question mark is copied as it
// stands.
QString RenderCondition(const SqlCondition& c)
{
    QString out;
    size_t next = 0;
    for (const QChar ch : c.where) {
        if (ch != QLatin1Char('?') || next >= c.params.size()) {
            out += ch;
            continue;
        }
        // The kind of value is told by its variant type alone. A 64-bit integer bound for another
        // purpose, such as a key, would be printed as an amount.
        const QVariant& v = c.params.at(next++).variant();
        // Amounts travel as integer units; every other value as text.
        if (v.typeId() == QMetaType::LongLong) out += PlainAmount(Money::fromUnits(v.toLongLong()));
        else out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    }
    return out;
}

// Placeholders occur in the order where, then filter, and the values are collected in that order.
// The rights condition stands between them as finished text and contributes no values.
OpeningListStatement OpeningListQuery(bool ap, const SqlCondition& where, const SqlCondition& filter, const QString& rights)
{
    // Columns outside the grouping are taken with Max to give one value per group. The side
    // follows the sum of foreign and local debits: debits of 100 foreign and 700 local make 800,
    // so bD_c is 1 and the debit sums are shown; with no debits the credit sums are. Adding both
    // currencies lets a document with only a local debit count as debit too.
    QString grouped = QStringLiteral(
        "Select cVouchType,Max(cTypeName) As cTypeName,cVouchID,Max(dVouchDate) As dVouchDate,"
        "cDwCode,Max(cDwName) As cDwName,Max(cCode) As cCode,Max(cExch_Name) As cExch_Name,"
        "Max(cDigest) As cDigest,CASE WHEN (sum(iDAmount_f+iDAmount)<>0) Then 1 Else 0 END As bD_c,"
        "CASE WHEN sum(iDAmount_f+iDAmount)<>0 THEN sum(iDAmount_f) ELSE sum(iCAmount_f) END As iAmount_f,"
        "CASE WHEN sum(iDAmount_f+iDAmount)<>0 THEN sum(iDAmount) ELSE sum(iCAmount) END As iAmount,"
        "Max(cDeptCode) As cDeptCode,Max(cDepName) As cDepName,Max(cItem_Class) As cItem_Class,Max(cItemCode) As cItemCode,"
        "Max(cPerson) As cPerson,Max(cPersonName) As cPersonName,Max(cContractType) As cContractTypeName,"
        "Max(cContractID) As cContractID,Max(cContractName) As cContractName,Max(cOrderNo) As cOrderNo,"
        "Max(Auto_ID) As iLastID From ");
    grouped += ap ? QStringLiteral("Ap_DetailVend") : QStringLiteral("Ap_DetailCust");
    grouped += QStringLiteral(" Where iPeriod=0");
    SqlParams params;
    // The brackets keep an Or inside the condition from reaching past the period test and letting
    // in rows of other periods.
    if (!where.where.isEmpty()) {
        grouped += QStringLiteral(" and (") + where.where + QLatin1Char(')');
        params.insert(params.end(), where.params.begin(), where.params.end());
    }
    if (!rights.isEmpty()) grouped += QStringLiteral(" and (") + rights + QLatin1Char(')');
    // A group is dropped only when debits and credits cancel in both currencies; a local
    // difference left over with a foreign net of zero keeps it in the list.
    grouped += QStringLiteral(" Group By cVouchType,cVouchID,cDwCode,cFlag"
                              " Having sum(iDAmount_f-iCAmount_f)<>0 OR sum(iDAmount-iCAmount)<>0");
    // The grouped select is wrapped because a Where clause cannot use the names given to sums at
    // its own level.
    QString select = QStringLiteral("SELECT * FROM (") + grouped + QStringLiteral(") q");
    if (!filter.where.isEmpty()) {
        select += QStringLiteral(" WHERE ") + filter.where;
        params.insert(params.end(), filter.params.begin(), filter.params.end());
    }
    return {select, QStringLiteral("iLastID"), params};
}

// A session without the suite service gives an empty rights text, and then no rights clause is
// added.
OpeningListStatement OpeningListQuery(const Session& s, const SqlCondition& where, const SqlCondition& filter)
{
    const QString rights = s.pub ? s.pub->AuthCondition(QStringLiteral("cAuthID"), QStringLiteral("cDeptCode")) : QString();
    return OpeningListQuery(s.isAp(), where, filter, rights);
}

// With a first period of 3, a last closed period of 2 still allows changes and 3 no longer does.
bool OpeningEditable(const OpeningPeriods& p) { return p.lastClosed < p.firstPeriod; }

bool OpeningCompareVisible(const OpeningPeriods& p)
{
    if (!p.glStart.isValid()) return false;
    if (p.glStart.year() == p.loginYear && p.glStart.month() == p.firstPeriod) return true;
    // This test looks at the login year and not at the ledger's start month: for a system started
    // in May 2023 a login of 2024 passes whichever month the ledger began.
    if (p.thisStart.isValid() && p.loginYear > p.thisStart.year()) return true;
    return p.thisStart.isValid() && p.glStart.year() == p.thisStart.year() && p.glStart.month() == p.thisStart.month();
}

bool OpeningImportVisible(const OpeningPeriods& p)
{
    // The two start dates are compared to the day, the login year only by year.
    return p.cmStart.isValid() && p.thisStart.isValid() && p.thisStart >= p.cmStart && OpeningEditable(p)
           && p.loginYear == p.thisStart.year();
}

namespace {

// The length test is needed because codes compare as text: "260" would otherwise lie between "26"
// and "29".
bool between(const QString& code, const char* low, const char* high)
{
    return code.size() == 2 && code >= QLatin1String(low) && code <= QLatin1String(high);
}

// The stored invoice's key and flag (return flag of a sales invoice,
// negative flag of a purchase one); nullopt when none is stored.
std::optional<std::pair<qint64, bool>> invoiceKey(Db& db, const QString& sql, const QString& code, const QString& number)
{
    // Columns are read by position, so a statement passed here must select the key first and the
    // flag second, and take the type before the number.
    RecordSet rs = db.query(sql, {code, number});
    if (rs.eof()) return std::nullopt;
    return std::make_pair(rs.at(0, 0).toInt64(), rs.at(0, 1).toBool());
}

}  // namespace

// The branches run from the specific codes to the general one: a non-empty code that no earlier
// branch takes is handled as a purchase invoice. Only an empty type or number returns a card
// without a window.
OpeningCard OpeningCardFor(const Session& s, const QString& typeCode, const QString& number)
{
    const QString sys = s.sysId();
    const QString code = typeCode.trimmed();
    OpeningCard c;
    const auto set = [&c](const char* name, const QVariant& value) { c.members.append({QLatin1String(name), value}); };
    if (code.isEmpty() || number.isEmpty()) return c;
    if (code.size() == 2 && (code.at(0) == QLatin1Char('R') || code.at(0) == QLatin1Char('P')) && code.at(1).isDigit()) {
        c.window = QStringLiteral("frmQcVouch");
        set("sCardNum", sys + QStringLiteral("04"));
        set("cVouchType", code);
        set("LinkID", code + number);
    } else if (code == QLatin1String("48") || code == QLatin1String("49")) {
        c.window = QStringLiteral("frmQcClose");
        set("sCardNum", sys + (code == QLatin1String("48") ? QStringLiteral("_R") : QStringLiteral("_P")));
        set("cVouchType", code);
        set("cVouchID", number);
    } else if (code == QLatin1String("50") || code == QLatin1String("51")) {
        c.window = QStringLiteral("frmQcNote");
        set("sCardNum", sys + QStringLiteral("03"));
        set("cVouchType", code);
        set("cVouchID", number);
        set("LinkID", sys + code + number);
    } else if (between(code, "26", "29")) {
        const auto key = invoiceKey(*s.db, QStringLiteral("Select SBVID,bReturnFlag From SaleBillVouch Where cVouchType=? and cSBVCode=?"),
                                    code, number);
        // A missing invoice does not stop the card: LinkID becomes "0" and the document is treated
        // as not being a return, so callers have to look at invoiceMissing.
        c.invoiceMissing = !key;
        const bool ret = key && key->second;
        // The number beside each card is the voucher type of the ordinary invoice; a return takes
        // the next one. Code "27" gives 2, and 3 when the return flag is set.
        static const QHash<QString, std::pair<QString, int>> cards{{"26", {"BS02", 0}}, {"27", {"BS01", 2}},
                                                                   {"28", {"15", 7}},   {"29", {"14", 5}}};
        c.window = QStringLiteral("frmQcBill");
        set("iVoucherState", 0);
        set("cVouchType", code);
        set("sCardNum", cards.value(code).first);
        set("VoucherType", cards.value(code).second + (ret ? 1 : 0));
        set("LinkID", QString::number(key ? key->first : 0));
        set("bDir", !ret);
    } else if (code == QLatin1String("60")) {
        c.window = QStringLiteral("frmBalance");
        c.claim = sys + QStringLiteral("21101");
        set("bFirst", true);
        set("cVouchID", number);
    } else {
        // Codes 11 to 13 are stored in a table of their own with the same key and flag columns, so
        // only the table name differs between the statements.
        const bool outsourcing = between(code, "11", "13");
        const auto key = invoiceKey(
            *s.db,
            outsourcing ? QStringLiteral("Select PBVID,bNegative From OM_PurBillVouch Where cPBVBillType=? and cPBVCode=?")
                        : QStringLiteral("Select PBVID,bNegative From PurBillVouch Where cPBVBillType=? and cPBVCode=?"),
            code, number);
        c.invoiceMissing = !key;
        QString card, bill;
        if (code == QLatin1String("11")) card = "OM04", bill = "wwappurz";
        else if (code == QLatin1String("12")) card = "OM03", bill = "wwappurp";
        else if (code == QLatin1String("13")) card = "OM10", bill = "wwypurbill";
        else {
            // Card number and bill word do not vary together: "03" shares its card with the
            // remaining codes but has its own bill word, while "01" differs in both.
            card = code == QLatin1String("01") ? QStringLiteral("BP02") : QStringLiteral("BP01");
            bill = code == QLatin1String("01") ? QStringLiteral("appurz")
                   : code == QLatin1String("03") ? QStringLiteral("ypurbill")
                                                 : QStringLiteral("appurp");
        }
        c.window = QStringLiteral("frmBillPur");
        set("bFirst", true);
        set("iVoucherState", 0);
        set("cVouchType", code);
        set("sCardNum", card);
        set("sBillType", bill);
        set("LinkID", QString::number(key ? key->first : 0));
        set("bPositive", !(key && key->second));
    }
    return c;
}

QString NatSumText(Money sum)
{
    if (sum.isZero()) return QStringLiteral("0.00");
    // The direction word replaces the sign, so the amount is printed without one: -1234.5 becomes
    // "贷 1,234.50".
    const Money abs = sum < Money() ? -sum : sum;
    return (sum < Money() ? QStringLiteral("贷 ") : QStringLiteral("借 ")) + abs.toGroupedString(2);
}

}  // namespace arap
