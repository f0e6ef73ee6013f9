-- The open documents again, with the same rows, so that one partner's
-- read seeks that partner's rows in every table. The views by document
-- summed the union of all kinds: neither database carries a partner
-- condition through a grouping over a union, so each read of one partner
-- summed every invoice and settlement of the side. Now each kind that is
-- summed by document is summed from its own table (a document has one
-- partner and one kind, so the groups are the same), and the settlement
-- lines look up their moved amounts by line instead of summing the whole
-- move table first.

DROP VIEW AR_cancel1;
DROP VIEW AR_cancel1_base;
DROP VIEW AR_cancel3;
DROP VIEW AR_cancel3_base;
DROP VIEW AP_cancel1;
DROP VIEW AP_cancel1_base;
DROP VIEW AP_cancel3;
DROP VIEW AP_cancel3_base;

CREATE INDEX ix_CM_Balance_partner ON CM_Balance (cFlag, cDwCode);

-- One row per line of each kind, the columns of the open views.
CREATE VIEW AR_open_invoice_lines AS
SELECT h.cVouchType, h.cSBVCode AS cVouchID, l.AutoID AS ID, l.cInvCode,
       CAST(NULL AS TEXT) AS BalancesGUID,
       h.dDate AS dVouchDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dDate) AS cAccountPDate, h.cCusCode AS cDwCode,
       h.cDepCode AS cDeptCode, h.cPersonCode AS cPerson,
       COALESCE(NULLIF(h.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name, h.iExchRate,
       CASE WHEN h.bReturnFlag = 1 THEN 'F' ELSE 'Z' END AS cSign, 0 AS bPrePay,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * COALESCE(l.iNatSum, 0) AS iAmount,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * COALESCE(l.iSum, 0) AS iAmount_f,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * (COALESCE(l.iNatSum, 0) - COALESCE(l.iMoneySum, 0)) AS iRAmount,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * (COALESCE(l.iSum, 0) - COALESCE(l.iExchSum, 0)) AS iRAmount_f,
       h.cMemo AS cDigest, COALESCE(l.cSOCode, h.cSOCode) AS cOrderNo, h.cPayCode,
       CAST(NULL AS TEXT) AS cSSCode, h.cHeadCode AS cCode,
       l.cItem_Class, l.cItemCode, CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID
FROM SaleBillVouch h JOIN SaleBillVouchs l ON l.SBVID = h.SBVID
WHERE COALESCE(h.cVerifier, '') <> '' AND COALESCE(h.cInvalider, '') = '';

CREATE VIEW AR_open_other_lines AS
SELECT v.cVouchType, v.cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       v.dVouchDate, COALESCE(NULLIF(v.cAccountPDate, ''), v.dVouchDate) AS cAccountPDate, v.cDwCode,
       v.cDeptCode, v.cPerson,
       COALESCE(NULLIF(v.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name, v.iExchRate,
       CASE WHEN v.bd_c = 1 THEN 'Z' ELSE 'F' END AS cSign, 0 AS bPrePay,
       v.iAmount, v.iAmount_f, v.iRAmount, v.iRAmount_f,
       v.cDigest, CAST(NULL AS TEXT) AS cOrderNo, v.cPayCode, CAST(NULL AS TEXT) AS cSSCode, v.cCode,
       v.cItem_Class, v.cItemCode, CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID
FROM Ap_Vouch v
WHERE v.cFlag = 'AR' AND COALESCE(v.cCheckMan, '') <> '';

-- The settlement lines as the settlement view gives them (audited: a
-- check man other than empty), the moved amounts summed for the line.
CREATE VIEW AR_open_settlement_lines AS
SELECT CAST('60' AS TEXT) AS cVouchType, h.cBalanceID AS cVouchID, 0 AS ID, l.cInvCode, l.balancesguid AS BalancesGUID,
       h.dtProduceDate AS dVouchDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dtProduceDate) AS cAccountPDate, h.cDwCode,
       h.cDeptCode, h.cPerson,
       COALESCE(NULLIF(h.cExch_Name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name, h.iExchRate,
       CASE WHEN l.bd_c = 1 THEN 'Z' ELSE 'F' END AS cSign, 0 AS bPrePay,
       CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * l.iNatMoney AS iAmount,
       CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * l.iMoney AS iAmount_f,
       CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * (l.iNatMoney - COALESCE((SELECT CAST(SUM(m.decrmb) AS BIGINT) FROM arap_ContractMove m WHERE m.balancesguid = l.balancesguid), 0)) AS iRAmount,
       CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * (l.iMoney - COALESCE((SELECT CAST(SUM(m.decmoney) AS BIGINT) FROM arap_ContractMove m WHERE m.balancesguid = l.balancesguid), 0)) AS iRAmount_f,
       COALESCE(l.cDigest, h.cDigest) AS cDigest, CAST(NULL AS TEXT) AS cOrderNo, CAST(NULL AS TEXT) AS cPayCode,
       CAST(NULL AS TEXT) AS cSSCode, l.cKmCode AS cCode, l.cItem_Class, l.cItemCode,
       k.strContractType AS cContractType, h.strContractID AS cContractID
FROM CM_Balance h
JOIN CM_Balances l ON l.cBalanceID = h.cBalanceID
LEFT JOIN arap_Contract k ON k.strContractID = h.strContractID
WHERE h.cFlag = 'AR' AND COALESCE(h.cAdmin, '') <> '';

CREATE VIEW AR_open_receipt_lines AS
SELECT h.cVouchType, h.cVouchID, l.ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       h.dVouchDate, h.dVouchDate AS cAccountPDate, l.cCusVen AS cDwCode,
       COALESCE(l.cDepCode, h.cDeptCode) AS cDeptCode, COALESCE(l.cPersonCode, h.cPerson) AS cPerson,
       COALESCE(NULLIF(h.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name, h.iExchRate,
       CAST(NULL AS TEXT) AS cSign, CASE WHEN l.iType = 1 THEN 1 ELSE 0 END AS bPrePay,
       l.iAmt AS iAmount, l.iAmt_f AS iAmount_f, l.iRAmt AS iRAmount, l.iRAmt_f AS iRAmount_f,
       h.cDigest, COALESCE(l.cOrderID, h.cOrderNo) AS cOrderNo, CAST(NULL AS TEXT) AS cPayCode, h.cSSCode, l.cKm AS cCode,
       l.cXmClass AS cItem_Class, l.cXm AS cItemCode,
       COALESCE(l.cConType, h.cContractType) AS cContractType, COALESCE(l.cConID, h.cContractID) AS cContractID
FROM Ap_CloseBill h JOIN Ap_CloseBills l ON l.iID = h.iID
WHERE h.cFlag = 'AR' AND COALESCE(h.cCheckMan, '') <> '' AND COALESCE(l.iType, 0) < 2;

CREATE VIEW AR_cancel3_base AS
SELECT * FROM AR_open_invoice_lines
UNION ALL
SELECT * FROM AR_open_other_lines
UNION ALL
SELECT * FROM AR_open_settlement_lines
UNION ALL
SELECT * FROM AR_open_receipt_lines;

CREATE VIEW AR_cancel3 AS
SELECT b.*, b.cAccountPDate AS dExpireDate,
       t.cTypeName, c.cCusName AS cDwName, c.iid AS cAuthID,
       dp.cDepName, ps.cPersonName, iv.cInvName, ss.cSSName, k.strContractName AS cContractName
FROM AR_cancel3_base b
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
LEFT JOIN Customer c ON c.cCusCode = b.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = b.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = b.cPerson
LEFT JOIN Inventory iv ON iv.cInvCode = b.cInvCode
LEFT JOIN SettleStyle ss ON ss.cSSCode = b.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = b.cContractID;

-- Invoices and settlements summed per document, each from its own lines;
-- the other documents and the receipt lines as they are.
CREATE VIEW AR_cancel1_base AS
SELECT cVouchType, cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       MAX(dVouchDate) AS dVouchDate, MAX(cAccountPDate) AS cAccountPDate, cDwCode,
       MAX(cDeptCode) AS cDeptCode, MAX(cPerson) AS cPerson, MAX(cExch_Name) AS cExch_Name,
       MAX(iExchRate) AS iExchRate, MAX(cSign) AS cSign, 0 AS bPrePay,
       CAST(SUM(iAmount) AS BIGINT) AS iAmount, CAST(SUM(iAmount_f) AS BIGINT) AS iAmount_f,
       CAST(SUM(iRAmount) AS BIGINT) AS iRAmount, CAST(SUM(iRAmount_f) AS BIGINT) AS iRAmount_f,
       MAX(cDigest) AS cDigest, MAX(cOrderNo) AS cOrderNo, MAX(cPayCode) AS cPayCode,
       MAX(cSSCode) AS cSSCode, MAX(cCode) AS cCode, MAX(cItem_Class) AS cItem_Class,
       MAX(cItemCode) AS cItemCode, MAX(cContractType) AS cContractType, MAX(cContractID) AS cContractID
FROM AR_open_invoice_lines
WHERE cVouchType IN ('26', '27', '28', '29')
GROUP BY cVouchType, cVouchID, cDwCode
UNION ALL
SELECT cVouchType, cVouchID, 0, CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       MAX(dVouchDate), MAX(cAccountPDate), cDwCode,
       MAX(cDeptCode), MAX(cPerson), MAX(cExch_Name),
       MAX(iExchRate), MAX(cSign), 0,
       CAST(SUM(iAmount) AS BIGINT), CAST(SUM(iAmount_f) AS BIGINT),
       CAST(SUM(iRAmount) AS BIGINT), CAST(SUM(iRAmount_f) AS BIGINT),
       MAX(cDigest), MAX(cOrderNo), MAX(cPayCode),
       MAX(cSSCode), MAX(cCode), MAX(cItem_Class),
       MAX(cItemCode), MAX(cContractType), MAX(cContractID)
FROM AR_open_settlement_lines
GROUP BY cVouchType, cVouchID, cDwCode
UNION ALL
SELECT * FROM AR_open_other_lines WHERE cVouchType LIKE 'R%' OR cVouchType LIKE '4%'
UNION ALL
SELECT * FROM AR_open_receipt_lines WHERE cVouchType LIKE 'R%' OR cVouchType LIKE '4%';

CREATE VIEW AR_cancel1 AS
SELECT b.*, b.cAccountPDate AS dExpireDate,
       t.cTypeName, c.cCusName AS cDwName, c.iid AS cAuthID,
       dp.cDepName, ps.cPersonName, CAST(NULL AS TEXT) AS cInvName, ss.cSSName, k.strContractName AS cContractName
FROM AR_cancel1_base b
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
LEFT JOIN Customer c ON c.cCusCode = b.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = b.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = b.cPerson
LEFT JOIN SettleStyle ss ON ss.cSSCode = b.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = b.cContractID;

CREATE VIEW AP_open_invoice_lines AS
SELECT h.cPBVBillType AS cVouchType, h.cPBVCode AS cVouchID, l.ID, l.cInvCode,
       CAST(NULL AS TEXT) AS BalancesGUID,
       h.dPBVDate AS dVouchDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dPBVDate) AS cAccountPDate, h.cUnitCode AS cDwCode,
       h.cDepCode AS cDeptCode, h.cPersonCode AS cPerson,
       COALESCE(NULLIF(h.cExch_Name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name,
       h.cExchRate AS iExchRate,
       CASE WHEN h.bNegative = 1 THEN 'F' ELSE 'Z' END AS cSign, 0 AS bPrePay,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * COALESCE(l.iSum, 0) AS iAmount,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * COALESCE(l.iOriSum, 0) AS iAmount_f,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * (COALESCE(l.iSum, 0) - COALESCE(l.iTotal, 0)) AS iRAmount,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * (COALESCE(l.iOriSum, 0) - COALESCE(l.iOriTotal, 0)) AS iRAmount_f,
       h.cPBVMemo AS cDigest, h.cOrderCode AS cOrderNo, h.cPayCode,
       CAST(NULL AS TEXT) AS cSSCode, h.cHeadCode AS cCode,
       l.cItem_Class, l.cItemCode, CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID
FROM PurBillVouch h JOIN PurBillVouchs l ON l.PBVID = h.PBVID
WHERE COALESCE(h.cPBVVerifier, '') <> '' AND COALESCE(h.iNetLock, 0) = 0;

CREATE VIEW AP_open_outsourcing_lines AS
SELECT h.cPBVBillType AS cVouchType, h.cPBVCode AS cVouchID, l.ID, l.cInvCode,
       CAST(NULL AS TEXT) AS BalancesGUID,
       h.dPBVDate AS dVouchDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dPBVDate) AS cAccountPDate, h.cUnitCode AS cDwCode,
       h.cDepCode AS cDeptCode, h.cPersonCode AS cPerson,
       COALESCE(NULLIF(h.cExch_Name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name,
       h.cExchRate AS iExchRate,
       CASE WHEN h.bNegative = 1 THEN 'F' ELSE 'Z' END AS cSign, 0 AS bPrePay,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * COALESCE(l.iSum, 0) AS iAmount,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * COALESCE(l.iOriSum, 0) AS iAmount_f,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * (COALESCE(l.iSum, 0) - COALESCE(l.iTotal, 0)) AS iRAmount,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * (COALESCE(l.iOriSum, 0) - COALESCE(l.iOriTotal, 0)) AS iRAmount_f,
       h.cPBVMemo AS cDigest, h.cOrderCode AS cOrderNo, h.cPayCode,
       CAST(NULL AS TEXT) AS cSSCode, h.cHeadCode AS cCode,
       l.cItem_Class, l.cItemCode, CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID
FROM OM_PurBillVouch h JOIN OM_PurBillVouchs l ON l.PBVID = h.PBVID
WHERE COALESCE(h.cPBVVerifier, '') <> '' AND COALESCE(h.iNetLock, 0) = 0;

CREATE VIEW AP_open_other_lines AS
SELECT v.cVouchType, v.cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       v.dVouchDate, COALESCE(NULLIF(v.cAccountPDate, ''), v.dVouchDate) AS cAccountPDate, v.cDwCode,
       v.cDeptCode, v.cPerson,
       COALESCE(NULLIF(v.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name, v.iExchRate,
       CASE WHEN v.bd_c = 0 THEN 'Z' ELSE 'F' END AS cSign, 0 AS bPrePay,
       v.iAmount, v.iAmount_f, v.iRAmount, v.iRAmount_f,
       v.cDigest, CAST(NULL AS TEXT) AS cOrderNo, v.cPayCode, CAST(NULL AS TEXT) AS cSSCode, v.cCode,
       v.cItem_Class, v.cItemCode, CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID
FROM Ap_Vouch v
WHERE v.cFlag = 'AP' AND COALESCE(v.cCheckMan, '') <> '';

CREATE VIEW AP_open_settlement_lines AS
SELECT CAST('60' AS TEXT) AS cVouchType, h.cBalanceID AS cVouchID, 0 AS ID, l.cInvCode, l.balancesguid AS BalancesGUID,
       h.dtProduceDate AS dVouchDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dtProduceDate) AS cAccountPDate, h.cDwCode,
       h.cDeptCode, h.cPerson,
       COALESCE(NULLIF(h.cExch_Name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name, h.iExchRate,
       CASE WHEN l.bd_c = 1 THEN 'Z' ELSE 'F' END AS cSign, 0 AS bPrePay,
       CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * l.iNatMoney AS iAmount,
       CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * l.iMoney AS iAmount_f,
       CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * (l.iNatMoney - COALESCE((SELECT CAST(SUM(m.decrmb) AS BIGINT) FROM arap_ContractMove m WHERE m.balancesguid = l.balancesguid), 0)) AS iRAmount,
       CASE WHEN l.bd_c = 1 THEN 1 ELSE -1 END * (l.iMoney - COALESCE((SELECT CAST(SUM(m.decmoney) AS BIGINT) FROM arap_ContractMove m WHERE m.balancesguid = l.balancesguid), 0)) AS iRAmount_f,
       COALESCE(l.cDigest, h.cDigest) AS cDigest, CAST(NULL AS TEXT) AS cOrderNo, CAST(NULL AS TEXT) AS cPayCode,
       CAST(NULL AS TEXT) AS cSSCode, l.cKmCode AS cCode, l.cItem_Class, l.cItemCode,
       k.strContractType AS cContractType, h.strContractID AS cContractID
FROM CM_Balance h
JOIN CM_Balances l ON l.cBalanceID = h.cBalanceID
LEFT JOIN arap_Contract k ON k.strContractID = h.strContractID
WHERE h.cFlag = 'AP' AND COALESCE(h.cAdmin, '') <> '';

CREATE VIEW AP_open_receipt_lines AS
SELECT h.cVouchType, h.cVouchID, l.ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       h.dVouchDate, h.dVouchDate AS cAccountPDate, l.cCusVen AS cDwCode,
       COALESCE(l.cDepCode, h.cDeptCode) AS cDeptCode, COALESCE(l.cPersonCode, h.cPerson) AS cPerson,
       COALESCE(NULLIF(h.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name, h.iExchRate,
       CAST(NULL AS TEXT) AS cSign, CASE WHEN l.iType = 1 THEN 1 ELSE 0 END AS bPrePay,
       l.iAmt AS iAmount, l.iAmt_f AS iAmount_f, l.iRAmt AS iRAmount, l.iRAmt_f AS iRAmount_f,
       h.cDigest, COALESCE(l.cOrderID, h.cOrderNo) AS cOrderNo, CAST(NULL AS TEXT) AS cPayCode, h.cSSCode, l.cKm AS cCode,
       l.cXmClass AS cItem_Class, l.cXm AS cItemCode,
       COALESCE(l.cConType, h.cContractType) AS cContractType, COALESCE(l.cConID, h.cContractID) AS cContractID
FROM Ap_CloseBill h JOIN Ap_CloseBills l ON l.iID = h.iID
WHERE h.cFlag = 'AP' AND COALESCE(h.cCheckMan, '') <> '' AND COALESCE(l.iType, 0) < 2;

CREATE VIEW AP_cancel3_base AS
SELECT * FROM AP_open_invoice_lines
UNION ALL
SELECT * FROM AP_open_outsourcing_lines
UNION ALL
SELECT * FROM AP_open_other_lines
UNION ALL
SELECT * FROM AP_open_settlement_lines
UNION ALL
SELECT * FROM AP_open_receipt_lines;

CREATE VIEW AP_cancel3 AS
SELECT b.*, b.cAccountPDate AS dExpireDate,
       t.cTypeName, c.cVenName AS cDwName, c.iid AS cAuthID,
       dp.cDepName, ps.cPersonName, iv.cInvName, ss.cSSName, k.strContractName AS cContractName
FROM AP_cancel3_base b
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
LEFT JOIN Vendor c ON c.cVenCode = b.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = b.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = b.cPerson
LEFT JOIN Inventory iv ON iv.cInvCode = b.cInvCode
LEFT JOIN SettleStyle ss ON ss.cSSCode = b.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = b.cContractID;

CREATE VIEW AP_cancel1_base AS
SELECT cVouchType, cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       MAX(dVouchDate) AS dVouchDate, MAX(cAccountPDate) AS cAccountPDate, cDwCode,
       MAX(cDeptCode) AS cDeptCode, MAX(cPerson) AS cPerson, MAX(cExch_Name) AS cExch_Name,
       MAX(iExchRate) AS iExchRate, MAX(cSign) AS cSign, 0 AS bPrePay,
       CAST(SUM(iAmount) AS BIGINT) AS iAmount, CAST(SUM(iAmount_f) AS BIGINT) AS iAmount_f,
       CAST(SUM(iRAmount) AS BIGINT) AS iRAmount, CAST(SUM(iRAmount_f) AS BIGINT) AS iRAmount_f,
       MAX(cDigest) AS cDigest, MAX(cOrderNo) AS cOrderNo, MAX(cPayCode) AS cPayCode,
       MAX(cSSCode) AS cSSCode, MAX(cCode) AS cCode, MAX(cItem_Class) AS cItem_Class,
       MAX(cItemCode) AS cItemCode, MAX(cContractType) AS cContractType, MAX(cContractID) AS cContractID
FROM AP_open_invoice_lines
WHERE cVouchType IN ('01', '02', '03', '04', '05', '06', '11', '12', '13')
GROUP BY cVouchType, cVouchID, cDwCode
UNION ALL
SELECT cVouchType, cVouchID, 0, CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       MAX(dVouchDate), MAX(cAccountPDate), cDwCode,
       MAX(cDeptCode), MAX(cPerson), MAX(cExch_Name),
       MAX(iExchRate), MAX(cSign), 0,
       CAST(SUM(iAmount) AS BIGINT), CAST(SUM(iAmount_f) AS BIGINT),
       CAST(SUM(iRAmount) AS BIGINT), CAST(SUM(iRAmount_f) AS BIGINT),
       MAX(cDigest), MAX(cOrderNo), MAX(cPayCode),
       MAX(cSSCode), MAX(cCode), MAX(cItem_Class),
       MAX(cItemCode), MAX(cContractType), MAX(cContractID)
FROM AP_open_outsourcing_lines
WHERE cVouchType IN ('01', '02', '03', '04', '05', '06', '11', '12', '13')
GROUP BY cVouchType, cVouchID, cDwCode
UNION ALL
SELECT cVouchType, cVouchID, 0, CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       MAX(dVouchDate), MAX(cAccountPDate), cDwCode,
       MAX(cDeptCode), MAX(cPerson), MAX(cExch_Name),
       MAX(iExchRate), MAX(cSign), 0,
       CAST(SUM(iAmount) AS BIGINT), CAST(SUM(iAmount_f) AS BIGINT),
       CAST(SUM(iRAmount) AS BIGINT), CAST(SUM(iRAmount_f) AS BIGINT),
       MAX(cDigest), MAX(cOrderNo), MAX(cPayCode),
       MAX(cSSCode), MAX(cCode), MAX(cItem_Class),
       MAX(cItemCode), MAX(cContractType), MAX(cContractID)
FROM AP_open_settlement_lines
GROUP BY cVouchType, cVouchID, cDwCode
UNION ALL
SELECT * FROM AP_open_other_lines WHERE cVouchType LIKE 'P%' OR cVouchType LIKE '4%'
UNION ALL
SELECT * FROM AP_open_receipt_lines WHERE cVouchType LIKE 'P%' OR cVouchType LIKE '4%';

CREATE VIEW AP_cancel1 AS
SELECT b.*, b.cAccountPDate AS dExpireDate,
       t.cTypeName, c.cVenName AS cDwName, c.iid AS cAuthID,
       dp.cDepName, ps.cPersonName, CAST(NULL AS TEXT) AS cInvName, ss.cSSName, k.strContractName AS cContractName
FROM AP_cancel1_base b
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
LEFT JOIN Vendor c ON c.cVenCode = b.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = b.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = b.cPerson
LEFT JOIN SettleStyle ss ON ss.cSSCode = b.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = b.cContractID;
