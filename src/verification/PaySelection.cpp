/*
 * Turns a payment condition into a list of open payables, and the amounts chosen from that list
 * into payments. SelectPayRows reads the ledger and works out each row's discount; NetDocument
 * offsets a document's negative rows, and PayBillRows adds the items up per vendor.
 * GeneratePayments takes those totals together with the same items, because it saves one document
 * per vendor and then settles it against that vendor's items. Listing and settling both ask
 * PaysByLine, so the setting has to stay the same between the two steps.
 */
#include "verification/PaySelection.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/gl/accounts/GlAccounts.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/suite/CashDiscount.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/workflow/ApprovalFlow.h"
#include "posting/GeneratedBills.h"
#include "verification/WriteOffBatch.h"

#include <QHash>
#include <cmath>

namespace arap {

clsSelectPay::clsSelectPay(const Session& s)
    : dPayDate(s.loginDate), dVouchDate(s.loginDate), cExchName(s.localCurrency)
{
}

QString clsSelectPay::AddVendor(const QString& code)
{
    if (m_vends.contains(code))
        throw Error(kPaySelectError, QStringLiteral("AddVendor"), QStringLiteral("供应商%1已选择").arg(code));
    m_vends << code;
    return code;
}

void clsSelectPay::Remove(long index)
{
    // Callers count from 1 and the list from 0, so index 1 removes entry 0; 0 or VendorCount() + 1
    // does nothing.
    if (index >= 1 && index <= VendorCount()) m_vends.removeAt(index - 1);
}

void clsSelectPay::Remove(const QString& code) { m_vends.removeAll(code); }

QString clsSelectPay::Vendors(long index) const
{
    return index >= 1 && index <= VendorCount() ? m_vends.at(index - 1) : QString();
}

QString clsSelectPay::Vendors(const QString& code) const { return m_vends.contains(code) ? code : QString(); }

void clsSelectPay::setVends(const QStringList& codes)
{
    // The old list is dropped before the new codes are checked. A duplicate therefore raises with
    // the codes ahead of it already stored: A, B, A leaves A and B.
    m_vends.clear();
    for (const QString& c : codes) AddVendor(c);
}

// A "60" row answers with its GUID even if that is empty; other rows give the line id as text, and
// an id of 0 gives an empty key, as happens when the list is by document.
QString PayListRow::lineKey() const
{
    if (cVouchType == QLatin1String("60")) return balancesGuid;
    return iBVid ? QString::number(iBVid) : QString();
}

bool PaysByLine(const Session& s)
{
    if (s.sysInfo) return s.sysInfo->ApHXStyle() == 3;
    return s.db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AP' AND cName = 'ApHXStyle'"))
               .toString()
               .trimmed() == QLatin1String("3");
}

std::vector<PayListRow> SelectPayRows(const Session& s, const clsSelectPay& cond)
{
    const bool line = PaysByLine(s);
    // Values are bound by position, so each one must be appended in the order its question mark
    // enters the text: currency, vendors, department length and prefix, person.
    SqlParams params;
    QString sql = QStringLiteral("SELECT a.cDwCode, MAX(v.cVenAbbName) AS cDwName, a.cCoVouchType, MAX(b.cTypeName) AS cTypeName, "
                                 "a.cCoVouchID, ");
    if (line)
        sql += QStringLiteral("a.cInvCode, MAX(c.cInvName) AS cInvName, a.iBVid, a.BalancesGUID, ");
    // Columns outside the grouping keys are wrapped in MIN or MAX so that a group yields one
    // value. The digest looks only at entries whose own type equals the type of the document they
    // belong to. The balance is credit minus debit: 1000 credited and 300 debited leaves 700.
    sql += QStringLiteral(
        "MIN(a.dVouchDate) AS dVouchDate, MAX(a.cAccountPDate) AS cAccountPDate, MAX(a.cDeptCode) AS cDeptCode, "
        "MAX(e.cDepName) AS cDepName, MAX(a.cPerson) AS cPerson, MAX(f.cPersonName) AS cPersonName, "
        "MAX(CASE WHEN a.cVouchType = a.cCoVouchType THEN a.cDigest END) AS cDigest, a.cExch_Name, "
        "SUM(COALESCE(a.iCAmount_f, 0)) AS iAmount_f, "
        "SUM(COALESCE(a.iCAmount_f, 0) - COALESCE(a.iDAmount_f, 0)) AS iRAmount_f, MAX(a.cPayCode) AS cPayCode "
        "FROM Ap_Detail a LEFT JOIN Ap_VouchType b ON b.cTypeCode = a.cCoVouchType "
        "LEFT JOIN Inventory c ON c.cInvCode = a.cInvCode LEFT JOIN Vendor v ON v.cVenCode = a.cDwCode "
        "LEFT JOIN Department e ON e.cDepCode = a.cDeptCode LEFT JOIN Person f ON f.cPersonCode = a.cPerson "
        "WHERE a.iFlag < 3 AND a.cFlag = 'AP' AND a.cCoVouchType NOT IN ('48', '49') AND a.cSign = 'Z' "
        "AND a.cExch_Name = ?");
    params.emplace_back(cond.cExchName);
    // Without vendors the filter is left out altogether, so the list covers the vendors of the
    // whole ledger rather than none.
    if (cond.VendorCount() > 0) {
        QStringList marks;
        for (const QString& code : cond.Vends()) {
            marks << QStringLiteral("?");
            params.emplace_back(code);
        }
        sql += QStringLiteral(" AND a.cDwCode IN (") + marks.join(u',') + u')';
    }
    if (!cond.cDeptCode.isEmpty()) {
        // Compares the leading characters: 02 accepts 02 and 0201 but not 0102.
        sql += QStringLiteral(" AND SUBSTR(a.cDeptCode, 1, ?) = ?");
        params.emplace_back(int(cond.cDeptCode.size()));
        params.emplace_back(cond.cDeptCode);
    }
    if (!cond.cPerson.isEmpty()) {
        sql += QStringLiteral(" AND a.cPerson = ?");
        params.emplace_back(cond.cPerson);
    }
    if (s.pub) {
        const QString rights = s.pub->AuthCondition(QStringLiteral("Vendor"), QString(), QStringLiteral("a.cDeptCode"));
        if (!rights.isEmpty()) sql += QStringLiteral(" AND ") + rights;
    }
    // These keys must match the bare columns selected above; adding a column there means adding it
    // here as well, or the grouped query is no longer valid.
    const QString keys = line ? QStringLiteral("a.cDwCode, a.cCoVouchType, a.cCoVouchID, a.cInvCode, a.iBVid, a.BalancesGUID, "
                                               "a.cExch_Name")
                              : QStringLiteral("a.cDwCode, a.cCoVouchType, a.cCoVouchID, a.cExch_Name");
    // Negative balances pass as well as positive ones, since NetDocument needs them to reduce what
    // is paid; only fully settled groups fall out.
    sql += QStringLiteral(" GROUP BY ") + keys +
           QStringLiteral(" HAVING SUM(COALESCE(a.iCAmount_f, 0) - COALESCE(a.iDAmount_f, 0)) <> 0 ORDER BY a.cDwCode, "
                          "a.cCoVouchType, a.cCoVouchID");
    if (line) sql += QStringLiteral(", a.iBVid NULLS FIRST, a.BalancesGUID NULLS FIRST");

    // An empty or differently written date parses as invalid, and the limit below is then not
    // applied.
    const QDate limit = QDate::fromString(cond.cArriveDate, QStringLiteral("yyyy/MM/dd"));
    std::vector<PayListRow> out;
    for (RecordSet rs = s.db->query(sql, params); !rs.eof(); rs.moveNext()) {
        PayListRow r;
        r.cDwCode = rs[QStringLiteral("cDwCode")].toString();
        r.cDwName = rs[QStringLiteral("cDwName")].toString();
        r.cVouchType = rs[QStringLiteral("cCoVouchType")].toString();
        r.cTypeName = rs[QStringLiteral("cTypeName")].toString();
        r.cVouchID = rs[QStringLiteral("cCoVouchID")].toString();
        if (line) {
            r.cInvCode = rs[QStringLiteral("cInvCode")].toString();
            r.cInvName = rs[QStringLiteral("cInvName")].toString();
            r.iBVid = rs[QStringLiteral("iBVid")].toInt64();
            r.balancesGuid = rs[QStringLiteral("BalancesGUID")].toString();
        }
        r.dVouchDate = rs[QStringLiteral("dVouchDate")].toDate();
        r.cAccountPDate = rs[QStringLiteral("cAccountPDate")].toDate();
        r.cDeptCode = rs[QStringLiteral("cDeptCode")].toString();
        r.cDepName = rs[QStringLiteral("cDepName")].toString();
        r.cPerson = rs[QStringLiteral("cPerson")].toString();
        r.cPersonName = rs[QStringLiteral("cPersonName")].toString();
        r.cDigest = rs[QStringLiteral("cDigest")].toString();
        r.cExchName = rs[QStringLiteral("cExch_Name")].toString();
        r.cPayCode = rs[QStringLiteral("cPayCode")].toString();
        r.iAmount_f = rs[QStringLiteral("iAmount_f")].toMoney();
        r.iRAmount_f = rs[QStringLiteral("iRAmount_f")].toMoney();
        // Days run from the document date to the payment date, or are 0 when the document has no
        // date. A negative balance keeps a rate of 0, so with bDisCount set it drops out of the
        // list.
        if (r.iRAmount_f > Money()) {
            const int days = r.dVouchDate.isValid() ? int(r.dVouchDate.daysTo(cond.dPayDate)) : 0;
            r.agioRate = GetAgioRate(s, r.cPayCode, days);
        }
        if (limit.isValid() && r.cAccountPDate.isValid() && r.cAccountPDate > limit) continue;
        if (cond.bDisCount && r.agioRate <= 0) continue;
        // The per cent rate is carried as whole ten-thousandths, which keeps the product with the
        // balance out of floating point: at 2 per cent the rate becomes 20000 units, and 700 x 2 /
        // 100 gives 14.00.
        if (r.agioRate > 0)
            r.available = r.iRAmount_f.mulDiv(Money::fromUnits(qint64(std::llround(r.agioRate * 10000))),
                                              Money::fromWhole(100), 2);
        out.push_back(std::move(r));
    }
    return out;
}

QStringList PayVendorTexts(const Session& s, bool rightsOn)
{
    QString sql = QStringLiteral("SELECT cVenCode, cVenAbbName FROM Vendor");
    if (rightsOn && s.pub) {
        const QString rights = s.pub->WriteAuthCondition(QStringLiteral("Vendor"), QStringLiteral("iid"));
        if (!rights.isEmpty()) sql += QStringLiteral(" WHERE ") + rights;
    }
    QStringList out;
    for (RecordSet rs = s.db->query(sql + QStringLiteral(" ORDER BY cVenCode")); !rs.eof(); rs.moveNext())
        out << rs.field(0).toString() + QStringLiteral("  ") + rs.field(1).toString();
    return out;
}

QStringList PaySettleStyles(const Session& s)
{
    QStringList out;
    RecordSet rs = s.db->query(QStringLiteral("SELECT cSSCode, cSSName FROM SettleStyle WHERE bSSEnd = 1 ORDER BY cSSCode"));
    for (; !rs.eof(); rs.moveNext()) out << rs.field(0).toString() + QStringLiteral("  ") + rs.field(1).toString();
    return out;
}

void NetDocument(std::vector<PayItem>& items, size_t at)
{
    const PayListRow& doc = items.at(at).row;
    const auto same = [&](const PayItem& i) { return i.row.cVouchType == doc.cVouchType && i.row.cVouchID == doc.cVouchID; };
    // Only positive payments count toward the total, so negative amounts left from an earlier call
    // do not disturb a new one.
    Money total;
    for (const PayItem& i : items)
        if (same(i) && i.pay > Money()) total += i.pay;
    for (PayItem& i : items) {
        if (!same(i) || i.row.iRAmount_f >= Money()) continue;
        if (total > Money()) {
            // With 100 to pay against balances of -30 and -90, the first row takes -30 and leaves
            // 70. The second would bring it to -20, so it takes -70 instead, and further negative
            // rows get 0.
            i.pay = i.row.iRAmount_f + total < Money() ? -total : i.row.iRAmount_f;
            total += i.pay;
        } else {
            i.pay = Money();
        }
    }
}

std::vector<PayBillRow> PayBillRows(const std::vector<PayItem>& items, QString& message)
{
    std::vector<PayBillRow> out;
    QHash<QString, size_t> at;
    for (const PayItem& i : items) {
        if (i.pay.isZero()) continue;
        auto found = at.find(i.row.cDwCode);
        if (found == at.end()) {
            found = at.insert(i.row.cDwCode, out.size());
            out.push_back(PayBillRow{i.row.cDwCode, i.row.cDwName, Money(), {}, {}, {}});
        }
        PayBillRow& b = out[*found];
        b.total += i.pay;
        // The bound is tested on the running sum after each item. Cutting back to this vendor's
        // position removes it and the vendors first seen after it. The message is written only in
        // this case, so a caller has to clear it itself.
        if (b.total > kLargestPayment || b.total < -kLargestPayment) {
            message = kPaymentsTooLarge;
            out.resize(*found);
            break;
        }
    }
    // Positions in the map go stale here, so this must follow the loop. A vendor paying 100 and
    // offsetting -100 ends at 0 and needs no payment.
    std::erase_if(out, [](const PayBillRow& b) { return b.total.isZero(); });
    return out;
}

double PaymentRate(const Session& s, const clsSelectPay& cond)
{
    if (cond.cExchName.isEmpty() || cond.cExchName == s.localCurrency) return 1;
    // A currency that is not found, or has no positive number of decimals, is rounded to one
    // decimal. With four decimals 6.54321 scales to 65432.1, rounds to 65432 and comes back as
    // 6.5432.
    int decimals = currencyDecimals(*s.db, cond.cExchName).value_or(1);
    if (decimals <= 0) decimals = 1;
    const double scale = std::pow(10.0, decimals);
    return std::round(cond.iExchRate * scale) / scale;
}

namespace {

struct Payment {
    const Session& s;
    const clsSelectPay& cond;
    double rate;
    QString operatorName;

    // The head and body of the vendor's payment.
    std::pair<QDomDocument, QDomDocument> documents(const PayBillRow& b, Money local, bool approval) const
    {
        QList<QPair<QString, QString>> head{{"cVouchType", "49"},
                                            {"cDigest", cond.cDigest},
                                            {"cSrcFlag", "A"},
                                            {"bPrePay", "False"},
                                            {"iPeriod", QString::number(s.calendar.periodOf(cond.dPayDate))},
                                            {"cSSCode", b.cSSCode},
                                            {"cNoteNo", b.cNoteNo},
                                            {"cCode", b.cCode}};
        if (!b.cCode.isEmpty())
            head.append(qMakePair(QStringLiteral("cItem_Class"), GlAccounts(*s.db).properties(b.cCode).cAss_Item));
        head << QList<QPair<QString, QString>>{{"cDwCode", b.cDwCode},
                     {"cDeptCode", cond.cDeptCode},
                     {"cPerson", cond.cPerson},
                     {"dVouchDate", cond.dPayDate.toString(Qt::ISODate)},
                     {"iExchRate", QString::number(rate, 'g', 15)},
                     {"cexch_name", cond.cExchName},
                     {"cFlag", "AP"},
                     {"iAmount_f", b.total.toString(2)},
                     {"iRAmount_f", b.total.toString(2)},
                     {"iAmount", local.toString(2)},
                     {"iRAmount", local.toString(2)},
                     {"cOperator", operatorName},
                     {"bPerform", "True"}};
        if (approval) head.append(qMakePair(QStringLiteral("bEAFControl"), QStringLiteral("True")));
        QDomDocument body;
        body.appendChild(body.createElement(QStringLiteral("data")));
        // The whole total sits on a single body line, and that is the line the write-off later
        // refers to through firstLineId.
        AddGeneratedLine(body, {{"iType", "0"},
                                {"bPrePay", "0"},
                                {"cCusVen", b.cDwCode},
                                {"iAmt_f", b.total.toString(2)},
                                {"iRAmt_f", b.total.toString(2)},
                                {"iAmt", local.toString(2)},
                                {"iRAmt", local.toString(2)},
                                {"cDepCode", cond.cDeptCode},
                                {"cPersonCode", cond.cPerson}});
        return {GeneratedHead(head), body};
    }

    // The vendor's write-off: the payment's first line against its items.
    cLsCancel batch(const PayBillRow& b, const GeneratedBill& bill, Money local, const std::vector<PayItem>& items) const
    {
        // The settlement side repeats the total, local amount and rate the document was saved
        // with, and bill supplies the number and line id, so the document has to exist before this
        // is called.
        cLsCancel e;
        e.bSameHx = true;
        e.dHxDate = cond.dPayDate;
        e.cRPFlag = QStringLiteral("49");
        e.cDwCode = b.cDwCode;
        auto c = e.oCloses->Add(QStringLiteral("a"));
        c->cExchName = cond.cExchName;
        c->iExchRate = rate;
        c->cJSDNum = bill.cVouchID;
        c->dJSDDate = cond.dPayDate;
        c->cRPFlag = QStringLiteral("49");
        c->cDwCode = b.cDwCode;
        c->ID = bill.firstLineId;
        c->iJsdHxAmount_f = b.total;
        c->iJsdHxAmount = local;
        FillPayVouchs(b.cDwCode, items, c->vouchs());
        return e;
    }

    void FillPayVouchs(const QString& vendor, const std::vector<PayItem>& items, Vouchs& vouchs) const
    {
        const bool line = PaysByLine(s);
        for (const PayItem& i : items) {
            if (i.row.cDwCode != vendor || i.pay.isZero()) continue;
            auto v = vouchs.Add();
            v->cVouchType = i.row.cVouchType;
            v->cVouchCode = i.row.cVouchID;
            const bool contract = i.row.cVouchType == QLatin1String("60");
            v->cInvCode = contract ? QString() : i.row.cInvCode;
            // By line, a "60" row is identified by its GUID, or by a null when it has none.
            // Everything else carries the line id, which is 0 when the list was by document.
            if (contract && line)
                v->GUID = i.row.balancesGuid.isEmpty() ? QVariant() : QVariant(i.row.balancesGuid);
            else
                v->iInvID = i.row.iBVid;
            v->dVouchDate = i.row.dVouchDate;
            v->cAccountPDate = i.row.cAccountPDate;
            v->cDeptCode = i.row.cDeptCode;
            v->cPerson = i.row.cPerson;
            v->cDigest = i.row.cDigest;
            v->cExchName = cond.cExchName;
            v->iExchRate = rate;
            v->iDisAmount_f = i.discount;
            v->iCancelAmount_f = i.pay;
            // Each line is rounded on its own, so the local amounts can add up to slightly more or
            // less than the payment's; RemoveRest evens that out before posting.
            v->iDisAmount = ToNatAmount(s, i.discount, cond.cExchName, rate, 2);
            v->iCancelAmount = ToNatAmount(s, i.pay, cond.cExchName, rate, 2);
        }
    }
};

}  // namespace

// Works in three stages: settle the approval question and the rate, check the accounts, then save,
// audit and write off vendor by vendor inside one transaction. Standard and database errors thrown
// on the way, also by the commit, become a false answer with their text.
bool GeneratePayments(const Session& s, const clsSelectPay& cond, const std::vector<PayBillRow>& bills,
                      const std::vector<PayItem>& items, int& made, bool& approval, QString& errText,
                      std::vector<MadePayment>* payments)
{
    made = 0;
    errText.clear();
    std::vector<MadePayment> written;
    // Each failure leaves through here so that the count and list do not describe payments that
    // were rolled back; approval keeps its value. Returning from inside the transaction skips the
    // commit, which undoes earlier vendors too. A blank reason becomes the general text.
    const auto fail = [&](const QString& text) {
        errText = text.trimmed().isEmpty() ? kPaymentsFailed : text;
        made = 0;
        if (payments) payments->clear();
        return false;
    };
    try {
        clsJorbExamine flow;
        flow.init(s);
        approval = flow.NeedEAFControl(kPaymentBillKind, QString());
        const Payment p{s, cond, PaymentRate(s, cond), s.operatorName.isEmpty() ? s.operatorId : s.operatorName};
        // The accounts first, so no payment of the run is saved on one the
        // chart does not hold, that has sub-accounts or that the other side
        // controls.
        const GlAccounts chart(*s.db);
        for (const PayBillRow& b : bills) {
            const QString code = b.cCode.trimmed();
            if (code.isEmpty()) continue;
            const KmProperties km = chart.properties(code);
            // The controlling side may be blank or this session's own, compared without regard to
            // case.
            if (!km.found || !km.bEnd || (!km.cOther.isEmpty() && km.cOther.compare(s.sysId(), Qt::CaseInsensitive) != 0))
                return fail(QStringLiteral("科目[") + code.left(50) + QStringLiteral("]不存在或不是末级科目。"));
        }
        Transaction t(*s.db);
        for (const PayBillRow& b : bills) {
            // Checked per vendor inside the transaction, so a missing style on the third payment
            // also undoes the first two.
            if (b.cSSCode.trimmed().isEmpty()) return fail(QStringLiteral("结算方式不能为空！"));
            const Money local = ToNatAmount(s, b.total, cond.cExchName, p.rate, 2);
            const auto [head, body] = p.documents(b, local, approval);
            GeneratedBill bill;
            QString text;
            if (!CreateBillByBO(s, kGeneratedCloseBill, head, body, bill, text, QStringLiteral("AP"))) return fail(text);
            ++made;
            written.push_back({b.cDwCode, bill.cVouchID, b.total, QString()});
            // Under an approval flow the document is left unaudited and unsettled here, and its
            // cCancelNo stays empty.
            if (approval) continue;
            CloseBillBO bo;
            bo.init(s);
            if (!bo.audit(billAuditCondition(QString::number(bill.iID), QString(), QStringLiteral("49"), bill.cVouchID), text))
                return fail(text);
            cLsCancel e = p.batch(b, bill, local, items);
            e.RemoveRest(s);
            QString err;
            // The false keeps the engine inside t, so a refused write-off takes the saved and
            // audited payment back with it.
            if (!e.AP_JZ_HX(s, err, false)) return fail(err);
            if (const auto close = e.oCloses->item(1)) written.back().cCancelNo = close->cCancelNo;
        }
        const int count = made;
        t.commit();
        made = count;
        if (payments) *payments = std::move(written);
        return true;
    } catch (const Error& e) {
        return fail(e.description());
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace arap
