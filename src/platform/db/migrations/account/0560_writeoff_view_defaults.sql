-- The open bills of a write-off again, now never without a currency or a
-- due date: a document stored without a currency (contract settlements
-- of the local currency keep none) is of the local one, as its ledger
-- rows are; one without payment terms falls due on its own date, as the
-- posting takes it. Without them a same-currency filter missed such a
-- bill and a write-off across currencies found no rate for it.

DROP VIEW AR_cancel1;
DROP VIEW AR_cancel1_base;
DROP VIEW AR_cancel3;
DROP VIEW AR_cancel3_base;
DROP VIEW AP_cancel1;
DROP VIEW AP_cancel1_base;
DROP VIEW AP_cancel3;
DROP VIEW AP_cancel3_base;

CREATE VIEW AR_cancel3_base AS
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
WHERE COALESCE(h.cVerifier, '') <> '' AND COALESCE(h.cInvalider, '') = ''
UNION ALL
SELECT v.cVouchType, v.cVouchID, 0, NULL, NULL, v.dVouchDate, COALESCE(NULLIF(v.cAccountPDate, ''), v.dVouchDate), v.cDwCode,
       v.cDeptCode, v.cPerson, COALESCE(NULLIF(v.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')), v.iExchRate,
       CASE WHEN v.bd_c = 1 THEN 'Z' ELSE 'F' END, 0,
       v.iAmount, v.iAmount_f, v.iRAmount, v.iRAmount_f,
       v.cDigest, NULL, v.cPayCode, NULL, v.cCode, v.cItem_Class, v.cItemCode, NULL, NULL
FROM Ap_Vouch v
WHERE v.cFlag = 'AR' AND COALESCE(v.cCheckMan, '') <> ''
UNION ALL
SELECT '60', b.cVouchID, 0, b.cInvCode, b.BalancesGUID, b.dVouchDate, COALESCE(NULLIF(b.cAccountPDate, ''), b.dVouchDate), b.cDwCode,
       b.cDeptCode, b.cPerson, COALESCE(NULLIF(b.cExch_Name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')), b.iExchRate,
       CASE WHEN b.bd_c = 1 THEN 'Z' ELSE 'F' END, 0,
       CASE WHEN b.bd_c = 1 THEN 1 ELSE -1 END * b.iAmount,
       CASE WHEN b.bd_c = 1 THEN 1 ELSE -1 END * b.iAmount_f,
       CASE WHEN b.bd_c = 1 THEN 1 ELSE -1 END * b.iRAmount,
       CASE WHEN b.bd_c = 1 THEN 1 ELSE -1 END * b.iRAmount_f,
       b.cDigest, NULL, NULL, NULL, b.cCode, b.cItem_Class, b.cItemCode, b.cContractType, b.cContractID
FROM AR_V_Balance b
WHERE COALESCE(b.cCheckMan, '') <> ''
UNION ALL
SELECT h.cVouchType, h.cVouchID, l.ID, NULL, NULL, h.dVouchDate, h.dVouchDate, l.cCusVen,
       COALESCE(l.cDepCode, h.cDeptCode), COALESCE(l.cPersonCode, h.cPerson),
       COALESCE(NULLIF(h.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')), h.iExchRate, NULL,
       CASE WHEN l.iType = 1 THEN 1 ELSE 0 END,
       l.iAmt, l.iAmt_f, l.iRAmt, l.iRAmt_f,
       h.cDigest, COALESCE(l.cOrderID, h.cOrderNo), NULL, h.cSSCode, l.cKm, l.cXmClass, l.cXm,
       COALESCE(l.cConType, h.cContractType), COALESCE(l.cConID, h.cContractID)
FROM Ap_CloseBill h JOIN Ap_CloseBills l ON l.iID = h.iID
WHERE h.cFlag = 'AR' AND COALESCE(h.cCheckMan, '') <> '' AND COALESCE(l.iType, 0) < 2;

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

CREATE VIEW AR_cancel1_base AS
SELECT cVouchType, cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       MAX(dVouchDate) AS dVouchDate, MAX(cAccountPDate) AS cAccountPDate, MAX(cDwCode) AS cDwCode,
       MAX(cDeptCode) AS cDeptCode, MAX(cPerson) AS cPerson, MAX(cExch_Name) AS cExch_Name,
       MAX(iExchRate) AS iExchRate, MAX(cSign) AS cSign, 0 AS bPrePay,
       CAST(SUM(iAmount) AS BIGINT) AS iAmount, CAST(SUM(iAmount_f) AS BIGINT) AS iAmount_f,
       CAST(SUM(iRAmount) AS BIGINT) AS iRAmount, CAST(SUM(iRAmount_f) AS BIGINT) AS iRAmount_f,
       MAX(cDigest) AS cDigest, MAX(cOrderNo) AS cOrderNo, MAX(cPayCode) AS cPayCode,
       MAX(cSSCode) AS cSSCode, MAX(cCode) AS cCode, MAX(cItem_Class) AS cItem_Class,
       MAX(cItemCode) AS cItemCode, MAX(cContractType) AS cContractType, MAX(cContractID) AS cContractID
FROM AR_cancel3_base
WHERE cVouchType IN ('26', '27', '28', '29', '60')
GROUP BY cVouchType, cVouchID
UNION ALL
SELECT cVouchType, cVouchID, ID, cInvCode, BalancesGUID, dVouchDate, cAccountPDate, cDwCode, cDeptCode, cPerson,
       cExch_Name, iExchRate, cSign, bPrePay, iAmount, iAmount_f, iRAmount, iRAmount_f, cDigest, cOrderNo,
       cPayCode, cSSCode, cCode, cItem_Class, cItemCode, cContractType, cContractID
FROM AR_cancel3_base WHERE cVouchType LIKE 'R%' OR cVouchType LIKE '4%';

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

CREATE VIEW AP_cancel3_base AS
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
WHERE COALESCE(h.cPBVVerifier, '') <> '' AND COALESCE(h.iNetLock, 0) = 0
UNION ALL
SELECT h.cPBVBillType, h.cPBVCode, l.ID, l.cInvCode, NULL,
       h.dPBVDate, COALESCE(NULLIF(h.cAccountPDate, ''), h.dPBVDate), h.cUnitCode, h.cDepCode, h.cPersonCode,
       COALESCE(NULLIF(h.cExch_Name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')),
       h.cExchRate,
       CASE WHEN h.bNegative = 1 THEN 'F' ELSE 'Z' END, 0,
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * COALESCE(l.iSum, 0),
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * COALESCE(l.iOriSum, 0),
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * (COALESCE(l.iSum, 0) - COALESCE(l.iTotal, 0)),
       CASE WHEN h.bNegative = 1 THEN -1 ELSE 1 END * (COALESCE(l.iOriSum, 0) - COALESCE(l.iOriTotal, 0)),
       h.cPBVMemo, h.cOrderCode, h.cPayCode, NULL, h.cHeadCode, l.cItem_Class, l.cItemCode, NULL, NULL
FROM OM_PurBillVouch h JOIN OM_PurBillVouchs l ON l.PBVID = h.PBVID
WHERE COALESCE(h.cPBVVerifier, '') <> '' AND COALESCE(h.iNetLock, 0) = 0
UNION ALL
SELECT v.cVouchType, v.cVouchID, 0, NULL, NULL, v.dVouchDate, COALESCE(NULLIF(v.cAccountPDate, ''), v.dVouchDate), v.cDwCode,
       v.cDeptCode, v.cPerson, COALESCE(NULLIF(v.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')), v.iExchRate,
       CASE WHEN v.bd_c = 0 THEN 'Z' ELSE 'F' END, 0,
       v.iAmount, v.iAmount_f, v.iRAmount, v.iRAmount_f,
       v.cDigest, NULL, v.cPayCode, NULL, v.cCode, v.cItem_Class, v.cItemCode, NULL, NULL
FROM Ap_Vouch v
WHERE v.cFlag = 'AP' AND COALESCE(v.cCheckMan, '') <> ''
UNION ALL
SELECT '60', b.cVouchID, 0, b.cInvCode, b.BalancesGUID, b.dVouchDate, COALESCE(NULLIF(b.cAccountPDate, ''), b.dVouchDate), b.cDwCode,
       b.cDeptCode, b.cPerson, COALESCE(NULLIF(b.cExch_Name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')), b.iExchRate,
       CASE WHEN b.bd_c = 1 THEN 'Z' ELSE 'F' END, 0,
       CASE WHEN b.bd_c = 1 THEN 1 ELSE -1 END * b.iAmount,
       CASE WHEN b.bd_c = 1 THEN 1 ELSE -1 END * b.iAmount_f,
       CASE WHEN b.bd_c = 1 THEN 1 ELSE -1 END * b.iRAmount,
       CASE WHEN b.bd_c = 1 THEN 1 ELSE -1 END * b.iRAmount_f,
       b.cDigest, NULL, NULL, NULL, b.cCode, b.cItem_Class, b.cItemCode, b.cContractType, b.cContractID
FROM AP_V_Balance b
WHERE COALESCE(b.cCheckMan, '') <> ''
UNION ALL
SELECT h.cVouchType, h.cVouchID, l.ID, NULL, NULL, h.dVouchDate, h.dVouchDate, l.cCusVen,
       COALESCE(l.cDepCode, h.cDeptCode), COALESCE(l.cPersonCode, h.cPerson),
       COALESCE(NULLIF(h.cexch_name, ''), (SELECT a.cValue FROM AccInformation a WHERE a.cSysID = 'AA' AND a.cName = 'cBaseExch')), h.iExchRate, NULL,
       CASE WHEN l.iType = 1 THEN 1 ELSE 0 END,
       l.iAmt, l.iAmt_f, l.iRAmt, l.iRAmt_f,
       h.cDigest, COALESCE(l.cOrderID, h.cOrderNo), NULL, h.cSSCode, l.cKm, l.cXmClass, l.cXm,
       COALESCE(l.cConType, h.cContractType), COALESCE(l.cConID, h.cContractID)
FROM Ap_CloseBill h JOIN Ap_CloseBills l ON l.iID = h.iID
WHERE h.cFlag = 'AP' AND COALESCE(h.cCheckMan, '') <> '' AND COALESCE(l.iType, 0) < 2;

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
       MAX(dVouchDate) AS dVouchDate, MAX(cAccountPDate) AS cAccountPDate, MAX(cDwCode) AS cDwCode,
       MAX(cDeptCode) AS cDeptCode, MAX(cPerson) AS cPerson, MAX(cExch_Name) AS cExch_Name,
       MAX(iExchRate) AS iExchRate, MAX(cSign) AS cSign, 0 AS bPrePay,
       CAST(SUM(iAmount) AS BIGINT) AS iAmount, CAST(SUM(iAmount_f) AS BIGINT) AS iAmount_f,
       CAST(SUM(iRAmount) AS BIGINT) AS iRAmount, CAST(SUM(iRAmount_f) AS BIGINT) AS iRAmount_f,
       MAX(cDigest) AS cDigest, MAX(cOrderNo) AS cOrderNo, MAX(cPayCode) AS cPayCode,
       MAX(cSSCode) AS cSSCode, MAX(cCode) AS cCode, MAX(cItem_Class) AS cItem_Class,
       MAX(cItemCode) AS cItemCode, MAX(cContractType) AS cContractType, MAX(cContractID) AS cContractID
FROM AP_cancel3_base
WHERE cVouchType IN ('01', '02', '03', '04', '05', '06', '11', '12', '13', '60')
GROUP BY cVouchType, cVouchID
UNION ALL
SELECT cVouchType, cVouchID, ID, cInvCode, BalancesGUID, dVouchDate, cAccountPDate, cDwCode, cDeptCode, cPerson,
       cExch_Name, iExchRate, cSign, bPrePay, iAmount, iAmount_f, iRAmount, iRAmount_f, cDigest, cOrderNo,
       cPayCode, cSSCode, cCode, cItem_Class, cItemCode, cContractType, cContractID
FROM AP_cancel3_base WHERE cVouchType LIKE 'P%' OR cVouchType LIKE '4%';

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
