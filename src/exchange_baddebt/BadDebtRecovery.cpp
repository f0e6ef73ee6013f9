/*
 * Turns a receipt and the dialog's fields into a recovery posting and raises the reserve with it.
 * A caller picks a receipt from the list, or has a typed number checked by RecoveryReceiptRefusal,
 * then builds the request with RecoveryRequest and hands it to BookRecovery. The row version from
 * PickedReceipt travels through head and request to the posting. Receipts are matched by type 48
 * on the AR side throughout, and currencyOf reads a blank currency as the local one.
 */
#include "exchange_baddebt/BadDebtRecovery.h"

#include "exchange_baddebt/BadDebtOccurrence.h"
#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "platform/suite/PubSvc.h"
#include "posting/BadDebtPosting.h"
#include "posting/PostingQueries.h"

#include <QLoggingCategory>

namespace arap {

Q_LOGGING_CATEGORY(lcRecovery, "arap.baddebt.recovery")

namespace {

const QString kReceipt = QStringLiteral("48");

QString currencyOf(const Session& s, const QString& currency)
{
    const QString c = currency.trimmed();
    return c.isEmpty() ? s.localCurrency : c;
}

bool isLocal(const Session& s, const QString& currency) { return currencyOf(s, currency) == s.localCurrency; }

}  // namespace

std::vector<RecoveryReceipt> RecoveryReceipts(const Session& s, const QString& customer, const QString& currency)
{
    // The local currency reads the local open amount, a foreign one the amount in that currency,
    // so the list shows the balance in the currency asked for.
    const QString amount = isLocal(s, currency) ? QStringLiteral("b.iRAmt") : QStringLiteral("b.iRAmt_f");
    QString sql = QStringLiteral("SELECT a.cVouchID, SUM(%1) AS iRAmount FROM Ap_CloseBill a INNER JOIN Ap_CloseBills b "
                                 "ON a.iID = b.iID WHERE COALESCE(a.cCheckMan, '') = '' AND a.cVouchType = ? AND "
                                 "a.cFlag = 'AR' AND a.cexch_name = ? AND b.cCusVen = ? AND b.iType = 0 AND "
                                 "COALESCE(a.cCancelNo, '') = ''")
                      .arg(amount);
    // The department rights, on fixed column names.
    if (s.pub)
        if (const QString rights = s.pub->AuthCondition(QString(), QStringLiteral("a.cDeptCode")); !rights.isEmpty())
            sql += QStringLiteral(" AND ") + rights;
    // Grouping by iID too keeps two receipts with the same number as two entries.
    sql += QStringLiteral(" GROUP BY a.iID, a.cVouchID ORDER BY a.cVouchID");
    const RecordSet rs = s.db->query(sql, {kReceipt, currencyOf(s, currency), customer.trimmed()});
    std::vector<RecoveryReceipt> out;
    out.reserve(size_t(rs.recordCount()));
    for (int r = 0; r < rs.recordCount(); ++r)
        out.push_back({rs.at(r, QStringLiteral("cVouchID")).toString(), rs.at(r, QStringLiteral("iRAmount")).toMoney()});
    return out;
}

RecoveryPick PickedReceipt(const Session& s, const QString& number)
{
    const RecordSet rs = s.db->query(QStringLiteral("SELECT iExchRate, Zorvts FROM Ap_CloseBill WHERE cFlag = 'AR' AND "
                                                    "cVouchType = ? AND cVouchID = ? ORDER BY iID LIMIT 1"),
                                     {kReceipt, number.trimmed()});
    RecoveryPick p;
    if (rs.isEmpty()) return p;
    p.found = true;
    p.rate = rs.at(0, QStringLiteral("iExchRate")).toDouble();
    p.version = QString::number(rs.at(0, QStringLiteral("Zorvts")).toInt64());
    return p;
}

QString RecoveryReceiptRefusal(const Session& s, const QString& number, const QString& currency)
{
    const QString no = number.trimmed();
    const RecordSet rs = s.db->query(QStringLiteral("SELECT cCheckMan, cexch_name FROM Ap_CloseBill WHERE cVouchID = ? AND "
                                                    "cVouchType = ? AND cFlag = 'AR' ORDER BY iID LIMIT 1"),
                                     {no, kReceipt});
    // Existence comes first because the other two tests read the row; of these, an audited receipt
    // is reported before a differing currency.
    if (rs.isEmpty()) return QStringLiteral("结算单") + number + QStringLiteral("不存在");
    if (!rs.at(0, QStringLiteral("cCheckMan")).toString().trimmed().isEmpty())
        return QStringLiteral("结算单") + number + QStringLiteral("已被审核");
    if (rs.at(0, QStringLiteral("cexch_name")).toString().trimmed() != currencyOf(s, currency))
        return QStringLiteral("结算单币种与选择的不同");
    return QString();
}

clsHzsh RecoveryRequest(const Session& s, const RecoveryHead& head)
{
    clsHzsh q;
    q.CJsd = std::make_shared<clsDJ>(s);
    q.CJsd->cVouchType = kReceipt;
    q.CJsd->cVouchID = head.receipt.trimmed();
    q.Zorvts = head.version;
    q.cCustCode = head.customer;
    q.cDeptCode = head.department;
    q.cPerson = head.person;
    q.cExch_Name = currencyOf(s, head.currency);
    const bool local = isLocal(s, head.currency);
    // In the local currency head.rate is ignored and both amounts are equal: 500 at an entered
    // rate of 7 is still 500 in both.
    q.iExchRate = local ? 1 : head.rate;
    q.dDate = head.date;
    q.iAmount_f = head.amount;
    q.iAmount = local ? head.amount : CalcNatMoney(s, head.amount, q.cExch_Name, head.rate);
    return q;
}

RecoveryBooking BookRecovery(const Session& s, clsHzsh& request)
{
    RecoveryBooking out;
    const bool reserve = BadDebtMethod(s) != kDirectWriteOff;
    // Copied before the posting, which takes the request by reference, so the reserve and the log
    // use the amount as requested.
    const Money local = request.iAmount;
    QString err;
    // The UPDATE names no row, so it moves the reserve of whatever Ar_BadPara holds. With an empty
    // table it changes nothing, reserveRaised stays false and the recovery is still booked.
    out.number = JZ_HZSH(s, request, err, [&](const QString&) {
        if (!reserve) return;
        // One relative update: other functions move the reserve too.
        out.reserveRaised = docWrite(s, QStringLiteral("UPDATE Ar_BadPara SET iRemainAmount = COALESCE(iRemainAmount, 0) + ?"),
                                     {local}) > 0;
    });
    if (out.number.isEmpty()) {
        // The callback may have set this before the posting failed, and its update is rolled back
        // with the posting.
        out.reserveRaised = false;
        out.error = err;
        qCInfo(lcRecovery).noquote() << "recovery not booked:" << err;
    } else {
        qCInfo(lcRecovery).noquote() << "recovery booked" << out.number << local.toString(2);
    }
    return out;
}

}  // namespace arap
