#include "support/ScaleData.h"

#include "platform/db/Db.h"

namespace arap::bench {

namespace {

// Every generated code starts with this letter, so clearing finds them.
const QString kPrefix = QStringLiteral("Z");

// The row counter 0 … n − 1 the set forms read.
QString counter() { return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "); }

// Document i's fields as SQL over the counter's i: its number, date,
// period, customer, amount and whether it is audited.
QString number(const char* kind) { return QStringLiteral("'Z%1' || CAST(10000000 + i AS TEXT)").arg(QLatin1String(kind)); }
QString month() { return QStringLiteral("(1 + i % 12)"); }
QString date(int year)
{
    return QStringLiteral("'%1-' || CASE WHEN 1 + i % 12 < 10 THEN '0' ELSE '' END || CAST(1 + i % 12 AS TEXT) || '-' || "
                          "CASE WHEN 1 + i % 28 < 10 THEN '0' ELSE '' END || CAST(1 + i % 28 AS TEXT)")
        .arg(year);
}
QString customerOf() { return QStringLiteral("'ZC' || CAST(100000 + i % CAST(? AS INTEGER) AS TEXT)"); }
QString amount() { return QStringLiteral("CAST((10000 + (i % 977) * 13) * 100 AS BIGINT)"); }
QString checker() { return QStringLiteral("CASE WHEN i % 10 = 0 THEN NULL ELSE '审核' END"); }

}  // namespace

QString ScaleSet::customer(int i) { return QStringLiteral("ZC%1").arg(100000 + i); }

ScaleSet fillScaleSet(Db& db, int size)
{
    ScaleSet set;
    set.documents = size;
    set.customers = std::max(1, size / 50);
    const int invoices = size * 2 / 5;
    const int others = size / 5;
    const int receipts = size - invoices - others;
    const int y = set.year;
    Transaction t(db);
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(y, m, 1), QDate(y, m, 1).addMonths(1).addDays(-1)});
    db.exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName, bDepEnd) VALUES ('ZB1', '销售部', 1) ON CONFLICT DO NOTHING"));
    db.exec(counter() + QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, cCusDepart, iCusCreLine, iid) "
                                       "SELECT 'ZC' || CAST(100000 + i AS TEXT), '客户' || CAST(i AS TEXT), "
                                       "'ZC' || CAST(i AS TEXT), 'ZB1', CAST(500000000000 AS BIGINT), 800000 + i FROM n"),
            {set.customers});

    // Sales invoices, one line each; the audited ones with their ledger row.
    db.exec(counter() + QStringLiteral("INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate, cCusCode, cDepCode, cexch_name, "
                                       "iExchRate, iTaxRate, cMaker, cChecker, cVerifier) SELECT %1, '26', %2, %3, 'ZB1', "
                                       "'人民币', 1, 13, '基准', %4, %4 FROM n")
                            .arg(number("S"), date(y), customerOf(), checker()),
            {invoices, set.customers});
    db.exec(QStringLiteral("INSERT INTO SaleBillVouchs (SBVID, cInvCode, iQuantity, iTaxUnitPrice, iNatSum, iSum, iMoneySum, "
                           "iExchSum, cIncomeSub) SELECT SBVID, 'I1', 1, 100, CAST((10000 + (SBVID % 977) * 13) * 100 AS BIGINT), "
                           "CAST((10000 + (SBVID % 977) * 13) * 100 AS BIGINT), 0, 0, '6001' FROM SaleBillVouch "
                           "WHERE cSBVCode LIKE 'ZS%'"));
    // Other documents, one line each.
    db.exec(counter() + QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cDeptCode, "
                                       "cCode, cDigest, bd_c, cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, iRAmount_f, "
                                       "cOperator, cCheckMan, bChecked) SELECT 'R0' || %1, 'AR', 'R0', %1, %2, %3, 'ZB1', "
                                       "'1122', '应收款', 1, '人民币', 1, %4, %4, %4, %4, '基准', %5, "
                                       "CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END FROM n")
                            .arg(number("R"), date(y), customerOf(), amount(), checker()),
            {others, set.customers});
    db.exec(QStringLiteral("INSERT INTO Ap_Vouchs (cLink, bd_c, cCode, cDigest, iAmount, iAmount_f, cExch_Name, iExchRate) "
                           "SELECT cLink, 0, '6001', cDigest, iAmount, iAmount_f, '人民币', 1 FROM Ap_Vouch "
                           "WHERE cFlag = 'AR' AND cVouchType = 'R0' AND cVouchID LIKE 'ZR%'"));
    // Receipts, one line each.
    db.exec(counter() + QStringLiteral("INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, iPeriod, cDwCode, "
                                       "cSSCode, cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, iRAmount_f, cCode, "
                                       "cDigest, cOperator, cCheckMan) SELECT 'AR', '48', %1, %2, %3, %4, '1', '人民币', 1, "
                                       "%5, %5, %5, %5, '1002', '收款', '基准', %6 FROM n")
                            .arg(number("K"), date(y), month(), customerOf(), amount(), checker()),
            {receipts, set.customers});
    db.exec(QStringLiteral("INSERT INTO Ap_CloseBills (iID, iType, cCusVen, iAmt, iAmt_f, iRAmt, iRAmt_f, cKm) "
                           "SELECT iID, 0, cDwCode, iAmount, iAmount_f, iRAmount, iRAmount_f, '1122' FROM Ap_CloseBill "
                           "WHERE cFlag = 'AR' AND cVouchType = '48' AND cVouchID LIKE 'ZK%'"));

    // The ledger rows of the audited documents, as their audits write them.
    const QString ledger = QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchSType, cVouchID, dVouchDate, dRegDate, cDigest, cDwCode, "
        "cDeptCode, cExch_Name, iExchRate, iDAmount, iDAmount_f, iCAmount, iCAmount_f, cProcStyle, cCancelNo, bPrePay, iFlag, "
        "cCoVouchType, cCoVouchID, cSign, cCode, iClosesID, iCoClosesID) ");
    db.exec(ledger + QStringLiteral("SELECT 'AR', CAST(substr(h.dDate, 6, 2) AS INTEGER), '26', '1', h.cSBVCode, h.dDate, "
                                    "h.dDate, '销售发票', h.cCusCode, 'ZB1', '人民币', 1, l.iNatSum, l.iSum, 0, 0, '26', '', 0, 0, "
                                    "'26', h.cSBVCode, 'Z', '1122', 0, 0 FROM SaleBillVouch h "
                                    "INNER JOIN SaleBillVouchs l ON l.SBVID = h.SBVID "
                                    "WHERE h.cSBVCode LIKE 'ZS%' AND h.cVerifier IS NOT NULL"));
    db.exec(ledger + QStringLiteral("SELECT 'AR', CAST(substr(dVouchDate, 6, 2) AS INTEGER), 'R0', '2', cVouchID, dVouchDate, "
                                    "dVouchDate, cDigest, cDwCode, 'ZB1', '人民币', 1, iAmount, iAmount_f, 0, 0, 'R0', '', 0, 0, "
                                    "'R0', cVouchID, 'Z', '1122', 0, 0 FROM Ap_Vouch "
                                    "WHERE cFlag = 'AR' AND cVouchID LIKE 'ZR%' AND cCheckMan IS NOT NULL"));
    db.exec(ledger + QStringLiteral("SELECT 'AR', iPeriod, '48', '0', cVouchID, dVouchDate, dVouchDate, cDigest, cDwCode, "
                                    "'ZB1', '人民币', 1, 0, 0, iAmount, iAmount_f, '48', '', 0, 0, '48', cVouchID, 'Z', '1122', "
                                    "iID, 0 FROM Ap_CloseBill "
                                    "WHERE cFlag = 'AR' AND cVouchID LIKE 'ZK%' AND cCheckMan IS NOT NULL"));
    t.commit();
    return set;
}

void clearScaleSet(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cFlag = 'AR' AND cDwCode LIKE 'ZC%'"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouchs WHERE SBVID IN (SELECT SBVID FROM SaleBillVouch WHERE cSBVCode LIKE 'ZS%')"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouch WHERE cSBVCode LIKE 'ZS%'"));
    db.exec(QStringLiteral("DELETE FROM Ap_Vouchs WHERE cLink LIKE 'R0ZR%'"));
    db.exec(QStringLiteral("DELETE FROM Ap_Vouch WHERE cVouchID LIKE 'ZR%'"));
    db.exec(QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID IN (SELECT iID FROM Ap_CloseBill WHERE cVouchID LIKE 'ZK%')"));
    db.exec(QStringLiteral("DELETE FROM Ap_CloseBill WHERE cVouchID LIKE 'ZK%'"));
    db.exec(QStringLiteral("DELETE FROM Customer WHERE cCusCode LIKE 'ZC%'"));
    t.commit();
}

}  // namespace arap::bench
