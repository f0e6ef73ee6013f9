-- The open documents by document without the receipts and payments: the
-- lists of invoices, other documents and contract settlements read it, so
-- they no longer seek every receipt line of the partner and its head only
-- to drop it (receipts and payments are the kinds 48 and 49 alone). The
-- same rows and columns as the by-document views give for those kinds.

CREATE VIEW AR_cancel1_documents_base AS
SELECT h.cVouchType, h.cSBVCode AS cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       h.dDate AS dVouchDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dDate) AS cAccountPDate, h.cCusCode AS cDwCode,
       h.cDepCode AS cDeptCode, h.cPersonCode AS cPerson,
       COALESCE(NULLIF(h.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name, h.iExchRate,
       CASE WHEN h.bReturnFlag = 1 THEN 'F' ELSE 'Z' END AS cSign, 0 AS bPrePay,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iNatSum, 0)) AS BIGINT) AS iAmount,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iSum, 0)) AS BIGINT) AS iAmount_f,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iNatSum, 0) - COALESCE(l.iMoneySum, 0)) AS BIGINT) AS iRAmount,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iSum, 0) - COALESCE(l.iExchSum, 0)) AS BIGINT) AS iRAmount_f,
       h.cMemo AS cDigest, MAX(COALESCE(l.cSOCode, h.cSOCode)) AS cOrderNo, h.cPayCode,
       CAST(NULL AS TEXT) AS cSSCode, h.cHeadCode AS cCode,
       MAX(l.cItem_Class) AS cItem_Class, MAX(l.cItemCode) AS cItemCode, CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID
FROM SaleBillVouch h JOIN SaleBillVouchs l ON l.SBVID = h.SBVID
WHERE COALESCE(h.cVerifier, '') <> '' AND COALESCE(h.cInvalider, '') = '' AND h.cVouchType IN ('26', '27', '28', '29')
GROUP BY h.cCusCode, h.SBVID, h.cVouchType, h.cSBVCode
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
SELECT * FROM AR_open_other_lines WHERE cVouchType LIKE 'R%' OR cVouchType LIKE '4%';

CREATE VIEW AR_cancel1_documents AS
SELECT b.*, b.cAccountPDate AS dExpireDate,
       t.cTypeName, c.cCusName AS cDwName, c.iid AS cAuthID,
       dp.cDepName, ps.cPersonName, CAST(NULL AS TEXT) AS cInvName, ss.cSSName, k.strContractName AS cContractName
FROM AR_cancel1_documents_base b
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
LEFT JOIN Customer c ON c.cCusCode = b.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = b.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = b.cPerson
LEFT JOIN SettleStyle ss ON ss.cSSCode = b.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = b.cContractID;

CREATE VIEW AP_cancel1_documents_base AS
SELECT h.cPBVBillType AS cVouchType, h.cPBVCode AS cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       h.dPBVDate AS dVouchDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dPBVDate) AS cAccountPDate, h.cUnitCode AS cDwCode,
       h.cDepCode AS cDeptCode, h.cPersonCode AS cPerson,
       COALESCE(NULLIF(h.cExch_Name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name,
       h.cExchRate AS iExchRate,
       CASE WHEN h.bNegative = 1 THEN 'F' ELSE 'Z' END AS cSign, 0 AS bPrePay,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iSum, 0)) AS BIGINT) AS iAmount,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iOriSum, 0)) AS BIGINT) AS iAmount_f,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iSum, 0) - COALESCE(l.iTotal, 0)) AS BIGINT) AS iRAmount,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iOriSum, 0) - COALESCE(l.iOriTotal, 0)) AS BIGINT) AS iRAmount_f,
       h.cPBVMemo AS cDigest, h.cOrderCode AS cOrderNo, h.cPayCode,
       CAST(NULL AS TEXT) AS cSSCode, h.cHeadCode AS cCode,
       MAX(l.cItem_Class) AS cItem_Class, MAX(l.cItemCode) AS cItemCode, CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID
FROM PurBillVouch h JOIN PurBillVouchs l ON l.PBVID = h.PBVID
WHERE COALESCE(h.cPBVVerifier, '') <> '' AND COALESCE(h.iNetLock, 0) = 0
  AND h.cPBVBillType IN ('01', '02', '03', '04', '05', '06', '11', '12', '13')
GROUP BY h.cUnitCode, h.PBVID, h.cPBVBillType, h.cPBVCode
UNION ALL
SELECT h.cPBVBillType AS cVouchType, h.cPBVCode AS cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       h.dPBVDate AS dVouchDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dPBVDate) AS cAccountPDate, h.cUnitCode AS cDwCode,
       h.cDepCode AS cDeptCode, h.cPersonCode AS cPerson,
       COALESCE(NULLIF(h.cExch_Name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')) AS cExch_Name,
       h.cExchRate AS iExchRate,
       CASE WHEN h.bNegative = 1 THEN 'F' ELSE 'Z' END AS cSign, 0 AS bPrePay,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iSum, 0)) AS BIGINT) AS iAmount,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iOriSum, 0)) AS BIGINT) AS iAmount_f,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iSum, 0) - COALESCE(l.iTotal, 0)) AS BIGINT) AS iRAmount,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * CAST(SUM(COALESCE(l.iOriSum, 0) - COALESCE(l.iOriTotal, 0)) AS BIGINT) AS iRAmount_f,
       h.cPBVMemo AS cDigest, h.cOrderCode AS cOrderNo, h.cPayCode,
       CAST(NULL AS TEXT) AS cSSCode, h.cHeadCode AS cCode,
       MAX(l.cItem_Class) AS cItem_Class, MAX(l.cItemCode) AS cItemCode, CAST(NULL AS TEXT) AS cContractType, CAST(NULL AS TEXT) AS cContractID
FROM OM_PurBillVouch h JOIN OM_PurBillVouchs l ON l.PBVID = h.PBVID
WHERE COALESCE(h.cPBVVerifier, '') <> '' AND COALESCE(h.iNetLock, 0) = 0
  AND h.cPBVBillType IN ('01', '02', '03', '04', '05', '06', '11', '12', '13')
GROUP BY h.cUnitCode, h.PBVID, h.cPBVBillType, h.cPBVCode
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
SELECT * FROM AP_open_other_lines WHERE cVouchType LIKE 'P%' OR cVouchType LIKE '4%';

CREATE VIEW AP_cancel1_documents AS
SELECT b.*, b.cAccountPDate AS dExpireDate,
       t.cTypeName, c.cVenName AS cDwName, c.iid AS cAuthID,
       dp.cDepName, ps.cPersonName, CAST(NULL AS TEXT) AS cInvName, ss.cSSName, k.strContractName AS cContractName
FROM AP_cancel1_documents_base b
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
LEFT JOIN Vendor c ON c.cVenCode = b.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = b.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = b.cPerson
LEFT JOIN SettleStyle ss ON ss.cSSCode = b.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = b.cContractID;
