#pragma once
// Audited documents the transfer windows' tests list: an other document of
// a side and a receipt or payment, each of one partner in the local
// currency on the demo company.
#include "platform/db/Db.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "posting/GeneratedBills.h"
#include "shell/CurrentSession.h"

#include <gtest/gtest.h>

namespace arap::test {

// An other document of a side ("R0"/"P0") on the side's account; debit
// false writes it on the other hand (a red document). In "美元" when a
// local amount is given (amount x the document's rate); on another account
// of the side when one is given. Its number.
inline QString AuditedOtherDoc(Db& db, Side of, const QString& who, const char* amount, const char* date = "2025-03-01",
                               bool normal = true, const char* orderNo = nullptr, const char* usdLocal = nullptr,
                               const char* usdRate = "7", const char* onAccount = nullptr)
{
    Session s = CurrentSession();
    s.side = of;
    const QString type = of == Side::AP ? QStringLiteral("P0") : QStringLiteral("R0");
    const bool usd = usdLocal != nullptr;
    const QString account = of == Side::AP ? (usd ? QStringLiteral("220202") : QStringLiteral("220201"))
                                           : (usd ? QStringLiteral("112202") : QStringLiteral("112201"));
    const QString code = onAccount ? QString::fromLatin1(onAccount) : account;
    const bool debit = (of == Side::AR) == normal;
    QList<QPair<QString, QString>> head{
        {"cVouchType", type},    {"dVouchDate", QLatin1String(date)}, {"cDwCode", who},
        {"cexch_name", usd ? "美元" : "人民币"}, {"iExchRate", usd ? QLatin1String(usdRate) : QStringLiteral("1")},
        {"bd_c", debit ? "True" : "False"},
        {"iAmount", QLatin1String(usd ? usdLocal : amount)}, {"iAmount_f", QLatin1String(amount)}, {"cDigest", "货款"},
        {"cCode", code}};
    if (orderNo) head.append({QStringLiteral("cOrderNo"), QString::fromUtf8(orderNo)});
    GeneratedBill b;
    QString err;
    Transaction t(db);
    EXPECT_TRUE(CreateBillByBO(s, kGeneratedOtherDocument, GeneratedHead(head), QDomDocument(), b, err, sideText(of)))
        << err.toStdString();
    ApVouchBO bo;
    bo.init(s);
    QString text;
    EXPECT_TRUE(bo.audit(auditCondition(b.cLink, QString(), type, b.cVouchID), text)) << text.toStdString();
    t.commit();
    return b.cVouchID;
}

// A receipt ("48") or payment ("49") of a side's partner, one advance line
// (iType 1); its number.
inline QString AuditedAdvance(Db& db, Side of, const QString& type, const QString& who, const char* amount,
                              const char* date = "2025-03-05", bool prepay = true)
{
    Session s = CurrentSession();
    s.side = of;
    QDomDocument body;
    QDomElement data = body.createElement(QStringLiteral("data"));
    body.appendChild(data);
    QDomElement e = body.createElement(QStringLiteral("row"));
    // 1: an advance; 0: an ordinary receipt (payment) of 应收款 (应付款).
    e.setAttribute(QStringLiteral("iType"), prepay ? QStringLiteral("1") : QStringLiteral("0"));
    e.setAttribute(QStringLiteral("cCusVen"), who);
    e.setAttribute(QStringLiteral("iAmt"), QLatin1String(amount));
    e.setAttribute(QStringLiteral("iAmt_f"), QLatin1String(amount));
    data.appendChild(e);
    GeneratedBill b;
    QString err;
    Transaction t(db);
    EXPECT_TRUE(CreateBillByBO(s, kGeneratedCloseBill,
                               GeneratedHead({{"cVouchType", type}, {"dVouchDate", QLatin1String(date)}, {"cDwCode", who},
                                              {"cexch_name", "人民币"}, {"iExchRate", "1"}, {"iAmount", QLatin1String(amount)},
                                              {"iAmount_f", QLatin1String(amount)}, {"cSSCode", "2"}}),
                               body, b, err, sideText(of)))
        << err.toStdString();
    CloseBillBO bo;
    bo.init(s);
    QString text;
    EXPECT_TRUE(bo.audit(billAuditCondition(b.cLink, QString(), type, b.cVouchID), text)) << text.toStdString();
    t.commit();
    return b.cVouchID;
}

// An audited invoice of a side's partner, one line per amount (a negative
// amount is a negative line): a sales invoice "26" on receivables, a
// purchase invoice "01" on payables. Its number.
inline QString AuditedInvoice(Db& db, Side of, const QString& who, const std::vector<const char*>& amounts,
                              const char* date = "2025-03-01")
{
    const bool ap = of == Side::AP;
    const QString head = ap ? QStringLiteral("PurBillVouch") : QStringLiteral("SaleBillVouch");
    const QString no = QStringLiteral("%1%2")
                           .arg(ap ? QStringLiteral("CG") : QStringLiteral("XS"))
                           .arg(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(head)).toInt() + 1, 4, 10, QLatin1Char('0'));
    const QDate day = QDate::fromString(QLatin1String(date), Qt::ISODate);
    qint64 id = 0;
    if (ap) {
        db.insertRow(head, {{"cPBVCode", no}, {"cPBVBillType", "01"}, {"dPBVDate", day}, {"cVenCode", who}, {"cUnitCode", who}, {"cDepCode", "04"},
                            {"cExch_Name", "人民币"}, {"cExchRate", 1.0}, {"bNegative", false}, {"cPBVMaker", "李秀英"},
                            {"iNetLock", 0}, {"bFirst", 0}});
        id = db.scalar(QStringLiteral("SELECT PBVID FROM PurBillVouch WHERE cPBVCode = ?"), {no}).toLongLong();
    } else {
        db.insertRow(head, {{"cSBVCode", no}, {"cVouchType", "26"}, {"dDate", day}, {"cCusCode", who}, {"cDepCode", "0301"},
                            {"cexch_name", "人民币"}, {"iExchRate", 1.0}, {"bReturnFlag", false}, {"cChecker", "李秀英"},
                            {"cMaker", "刘洋"}});
        id = db.scalar(QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?"), {no}).toLongLong();
    }
    for (const char* a : amounts) {
        const Money m = *Money::parse(QLatin1String(a));
        if (ap)
            db.insertRow(QStringLiteral("PurBillVouchs"),
                         {{"PBVID", id}, {"cInvCode", "R001"}, {"iPBVQuantity", 1.0}, {"iOriSum", m}, {"iSum", m}});
        else
            db.insertRow(QStringLiteral("SaleBillVouchs"), {{"SBVID", id}, {"cInvCode", "P001"}, {"iQuantity", 1.0},
                                                            {"iTaxUnitPrice", m}, {"iSum", m}, {"iNatSum", m}});
    }
    Session s = CurrentSession();
    s.side = of;
    QString text;
    Transaction t(db);
    const DocAnswer a = documentOps(ap ? QStringLiteral("01") : QStringLiteral("26"), s)
                            ->audit(DocRef{QString::number(id), no, QString(), QString()}, text);
    EXPECT_TRUE(a.ok) << a.reason.toStdString() << " " << text.toStdString();
    t.commit();
    return no;
}

}  // namespace arap::test
