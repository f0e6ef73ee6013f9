/*
 * Builds one parameterised SELECT from a SendCondition, runs it on the session's database and
 * turns the rows into SendBills with running totals. A filter that is set appends its SQL term and
 * its value in one go, so placeholders and parameters keep the same order. The status masks and
 * the user's data rights come last, as text without parameters. While the rows are read, item
 * names are looked up by further queries, with the item class of an account remembered for the
 * length of the call.
 */
#include "remote/RemoteTransfer.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/suite/ItemClass.h"
#include "platform/suite/PubSvc.h"

#include <QHash>

namespace arap {

namespace {

// The value of a status pair: 1 for the first state, 2 for the second;
// a mask of 3 asks for both and adds nothing.
QString maskTerm(const QString& value, int mask)
{
    // Value and mask meet bit by bit: value 2 with mask 1 gives 2 & 1 = 0 and drops the row. A
    // mask other than 2 or 3, 0 included, asks for the first state.
    if (mask == 3) return QString();
    return QStringLiteral(" AND ((%1) & %2) <> 0").arg(value).arg(mask == 2 ? 2 : 1);
}

}  // namespace

SendList SendQuery(const Session& s, const SendCondition& c)
{
    const bool ap = s.isAp();
    // The side's own type keeps its sign and the other type is negated: for AP a "49" of 100.00
    // stays 100.00, a "48" of 100.00 becomes -100.00.
    const QString own = ap ? QStringLiteral("49") : QStringLiteral("48");
    // These two values serve the two CASE placeholders, which stand before those of the filters,
    // so they must stay first.
    SqlParams params{own, own};
    // A NULL bStartFlag counts as 0 and keeps the row; a NULL iPayForOther fails the <> test and
    // drops it.
    QString sql = QStringLiteral("SELECT iID, cVouchType, cTypeName, cVouchID, dVouchDate, cDwName, cSSName, cCode, cexch_name, "
                                 "iExchRate, CASE WHEN cVouchType = ? THEN iAmount_f ELSE -iAmount_f END AS sAmount_f, "
                                 "CASE WHEN cVouchType = ? THEN iAmount ELSE -iAmount END AS sAmount, cBankAccount, cNoteNo, "
                                 "csItemCode, cDepName, cPersonName, cOperator, cDigest FROM %1 "
                                 "WHERE iPayForOther <> 2 AND COALESCE(bStartFlag, 0) = 0")
                      .arg(ap ? QStringLiteral("Ap_CloseVend_R") : QStringLiteral("Ap_CloseCust_R"));
    const auto add = [&](const QString& term, const SqlValue& v) {
        sql += term;
        params.push_back(v);
    };
    // A code and every code that begins with it; "%" and "_" are plain.
    const auto prefix = [&](const QString& column, const QString& code) {
        // Code "01" becomes substr(cDeptCode, 1, 2) = ?, which finds "01" and "0102" but not "10".
        sql += QStringLiteral(" AND substr(%1, 1, %2) = ?").arg(column).arg(code.size());
        params.push_back(code);
    };
    if (!c.vouchType.isEmpty()) add(QStringLiteral(" AND cVouchType = ?"), c.vouchType);
    // Trimming serves the test for blanks only; the bound itself goes in as typed. Both ends of
    // the range are included.
    if (!c.vouchId1.trimmed().isEmpty()) add(QStringLiteral(" AND cVouchID >= ?"), c.vouchId1);
    if (!c.vouchId2.trimmed().isEmpty()) add(QStringLiteral(" AND cVouchID <= ?"), c.vouchId2);
    if (!c.currency.isEmpty()) add(QStringLiteral(" AND cexch_name = ?"), c.currency);
    // The range tests the stored amount, not the signed one: a bill listed as -100.00 is found by
    // 50 to 150.
    if (c.amount1) add(QStringLiteral(" AND iAmount_f >= ?"), *c.amount1);
    if (c.amount2) add(QStringLiteral(" AND iAmount_f <= ?"), *c.amount2);
    if (c.open1) add(QStringLiteral(" AND iRAmount_f >= ?"), *c.open1);
    if (c.open2) add(QStringLiteral(" AND iRAmount_f <= ?"), *c.open2);
    if (c.date1.isValid()) add(QStringLiteral(" AND dVouchDate >= ?"), c.date1);
    if (c.date2.isValid()) add(QStringLiteral(" AND dVouchDate <= ?"), c.date2);
    if (!c.partner.isEmpty()) add(QStringLiteral(" AND cDwCode = ?"), c.partner);
    if (!c.department.isEmpty()) prefix(QStringLiteral("cDeptCode"), c.department);
    if (!c.settleStyle.isEmpty()) prefix(QStringLiteral("cSSCode"), c.settleStyle);
    if (!c.person.isEmpty()) add(QStringLiteral(" AND cPerson = ?"), c.person);
    if (!c.enteredBy.isEmpty()) add(QStringLiteral(" AND cOperator = ?"), c.enteredBy);
    if (!c.verifiedBy.isEmpty()) add(QStringLiteral(" AND cCancelMan = ?"), c.verifiedBy);
    if (!c.auditedBy.isEmpty()) add(QStringLiteral(" AND cCheckMan = ?"), c.auditedBy);
    // A NULL name is the first state. An empty but non-NULL name already counts as the second.
    sql += maskTerm(QStringLiteral("CASE WHEN cCancelMan IS NULL THEN 1 ELSE 2 END"), c.verifyMask);
    sql += maskTerm(QStringLiteral("CASE WHEN cCheckMan IS NULL THEN 1 ELSE 2 END"), c.auditMask);
    sql += maskTerm(QStringLiteral("bSend + 1"), c.sendMask);
    // The user's data rights, as the analyses apply them.
    if (s.pub) {
        // The text is appended as it comes, so it has to be a complete condition without
        // placeholders.
        const QString rights = s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                    QStringLiteral("cAuthID"), QStringLiteral("cDeptCode"));
        if (!rights.isEmpty()) sql += QStringLiteral(" AND ") + rights;
    }
    // iID comes last so that rows equal in the other keys still have a fixed order.
    sql += QStringLiteral(" ORDER BY dVouchDate, cDwCode, cVouchType, cVouchID, iID");

    SendList out;
    QHash<QString, QString> itemClassOf;  // account -> its item class
    for (RecordSet rs = s.db->query(sql, params); !rs.eof(); rs.moveNext()) {
        SendBill b;
        b.iID = rs[QStringLiteral("iID")].toInt64();
        b.vouchType = rs[QStringLiteral("cVouchType")].toString();
        b.typeName = rs[QStringLiteral("cTypeName")].toString();
        b.vouchId = rs[QStringLiteral("cVouchID")].toString();
        // Ten characters are the length of yyyy-MM-dd; a time behind it is cut off.
        b.date = rs[QStringLiteral("dVouchDate")].toString().left(10);
        b.partnerName = rs[QStringLiteral("cDwName")].toString();
        b.settleName = rs[QStringLiteral("cSSName")].toString();
        b.code = rs[QStringLiteral("cCode")].toString();
        b.currency = rs[QStringLiteral("cexch_name")].toString();
        // A NULL rate leaves b.rate unset, which the list shows as a blank cell and not as 0.
        if (const Field rate = rs[QStringLiteral("iExchRate")]; !rate.isNull()) b.rate = rate.toDouble();
        b.amountF = rs[QStringLiteral("sAmount_f")].toMoney();
        b.amount = rs[QStringLiteral("sAmount")].toMoney();
        b.bankAccount = rs[QStringLiteral("cBankAccount")].toString();
        b.noteNo = rs[QStringLiteral("cNoteNo")].toString();
        b.depName = rs[QStringLiteral("cDepName")].toString();
        b.personName = rs[QStringLiteral("cPersonName")].toString();
        b.operatorName = rs[QStringLiteral("cOperator")].toString();
        b.digest = rs[QStringLiteral("cDigest")].toString();
        const QString item = rs[QStringLiteral("csItemCode")].toString();
        if (!b.code.isEmpty() && !item.isEmpty()) {
            auto it = itemClassOf.find(b.code);
            // An empty answer is stored too, so an account without an item class is asked for once
            // per call.
            if (it == itemClassOf.end())
                it = itemClassOf.insert(
                    b.code, s.db->scalar(QStringLiteral("SELECT cass_item FROM Code WHERE ccode = ?"), {b.code}).toString());
            if (!it->isEmpty()) b.itemName = ItemNameIn(*s.db, *it, item).value_or(QString());
        }
        // The signed amounts are summed: on the AR side a receipt of 300 and a payment of 100 give
        // 200.
        out.sumF += b.amountF;
        out.sum += b.amount;
        out.bills.push_back(std::move(b));
    }
    return out;
}

}  // namespace arap
