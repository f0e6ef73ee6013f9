// The contract payment alarm: a payment on the payables side that names a
// sub-contract under payment control (it has a main contract and a ratio)
// is reported when all payments naming the sub-contract exceed the ratio
// times the receipts of the receivables side naming the main contract.
// A line names the contract of its own cConID, else the head's.
#include "platform/db/Db.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/docsvc/DocFields.h"

#include <QDomDocument>

namespace arap::closebill {

namespace {

// The sum of the lines of the side's bills of the type naming the contract.
Money namedAmount(Db& db, const QString& sideId, const QString& type, const QString& contract)
{
    return Money::fromVariant(db.scalar(
        QStringLiteral("SELECT COALESCE(SUM(l.iAmt), 0) FROM Ap_CloseBills l JOIN Ap_CloseBill h ON h.iID = l.iID "
                       "WHERE h.cFlag = ? AND h.cVouchType = ? "
                       "AND COALESCE(NULLIF(l.cConID, ''), h.cContractID) = ?"),
        {sideId, type, contract}));
}

}  // namespace

QString contractAlarm(const Session& s, qint64 billId)
{
    if (!s.isAp()) return QString();
    Db& db = *s.db;
    const RecordSet named = db.query(
        QStringLiteral("SELECT DISTINCT c.strContractID, c.strParentID, c.cCtrlMode, c.dCtrlRate FROM arap_Contract c "
                       "WHERE c.strContractID IN (SELECT COALESCE(NULLIF(l.cConID, ''), h.cContractID) FROM Ap_CloseBill h "
                       "JOIN Ap_CloseBills l ON l.iID = h.iID WHERE h.iID = ? AND h.cVouchType = ? "
                       "UNION SELECT cContractID FROM Ap_CloseBill WHERE iID = ? AND cVouchType = ?) "
                       "AND COALESCE(c.strParentID, '') <> '' AND COALESCE(c.dCtrlRate, 0) > 0 "
                       "ORDER BY c.strContractID"),
        {billId, kPayment, billId, kPayment});
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("root"));
    doc.appendChild(root);
    for (int r = 0; r < named.recordCount(); ++r) {
        const QString child = named.at(r, QStringLiteral("strContractID")).toString();
        const QString parent = named.at(r, QStringLiteral("strParentID")).toString();
        const double ratio = named.at(r, QStringLiteral("dCtrlRate")).toDouble();
        const Money paid = namedAmount(db, QStringLiteral("AP"), kPayment, child);
        const Money received = namedAmount(db, QStringLiteral("AR"), kReceipt, parent);
        if (paid <= received.multipliedBy(ratio, s.amountDecimals)) continue;
        QDomElement e = doc.createElement(QStringLiteral("合同"));
        e.setAttribute(QStringLiteral("子合同"), child);
        e.setAttribute(QStringLiteral("主合同"), parent);
        e.setAttribute(QStringLiteral("控制方式"), named.at(r, QStringLiteral("cCtrlMode")).toString());
        e.setAttribute(QStringLiteral("比率"), rateText(ratio));
        e.setAttribute(QStringLiteral("子合同付款"), paid.toString(s.amountDecimals));
        e.setAttribute(QStringLiteral("主合同收款"), received.toString(s.amountDecimals));
        // Without receipts the actual ratio has no value.
        if (!received.isZero())
            e.setAttribute(QStringLiteral("实际比率"), paid.mulDiv(Money::fromWhole(1), received, 4).toString(4));
        root.appendChild(e);
    }
    return root.hasChildNodes() ? doc.toString(-1).trimmed() : QString();
}

}  // namespace arap::closebill
