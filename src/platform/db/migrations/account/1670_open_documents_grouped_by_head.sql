-- The open documents by document again, with the same rows. An invoice
-- was summed from its lines grouped by type, number and partner, every
-- head column through MAX: per listed document most of the read. Now an
-- invoice's lines are grouped by its head (the type and number are unique,
-- so the groups are the same) and the head's columns are read as they
-- are; an index on the partner alone walks one partner's heads in key
-- order, so the grouping needs no sort. The type, number and partner stay
-- grouping columns, so a condition on them still reaches the tables.
-- The views over them are made again unchanged.

DROP VIEW AR_open1;
DROP VIEW AR_cancel1;
DROP VIEW AR_cancel1_base;
DROP VIEW AP_open1;
DROP VIEW AP_cancel1;
DROP VIEW AP_cancel1_base;

CREATE INDEX ix_SaleBillVouch_partner ON SaleBillVouch (cCusCode);
CREATE INDEX ix_PurBillVouch_partner ON PurBillVouch (cUnitCode);
CREATE INDEX ix_OM_PurBillVouch_partner ON OM_PurBillVouch (cUnitCode);

CREATE VIEW AR_cancel1_base AS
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

CREATE VIEW AR_open1 AS
SELECT v.cVouchType,
       v.cVouchID,
       v.ID,
       v.cInvCode,
       v.BalancesGUID,
       v.dVouchDate,
       v.cAccountPDate,
       v.cDwCode,
       v.cDeptCode,
       v.cPerson,
       v.cExch_Name,
       v.iExchRate,
       v.cSign,
       v.bPrePay,
       v.iAmount,
       v.iAmount_f,
       v.iRAmount + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '48' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCAmount, 0) - COALESCE(d.iDAmount, 0) ELSE COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AR' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END), 0) AS iRAmount,
       v.iRAmount_f + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '48' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCAmount_f, 0) - COALESCE(d.iDAmount_f, 0) ELSE COALESCE(d.iDAmount_f, 0) - COALESCE(d.iCAmount_f, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AR' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END), 0) AS iRAmount_f,
       v.cDigest,
       v.cOrderNo,
       v.cPayCode,
       v.cSSCode,
       v.cCode,
       v.cItem_Class,
       v.cItemCode,
       v.cContractType,
       v.cContractID,
       v.dExpireDate,
       v.cTypeName,
       v.cDwName,
       v.cAuthID,
       v.cDepName,
       v.cPersonName,
       v.cInvName,
       v.cSSName,
       v.cContractName
FROM AR_cancel1 v
UNION ALL
SELECT d.cCoVouchType, d.cCoVouchID, CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) ELSE 0 END, CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       d.dVouchDate, d.cAccountPDate, d.cDwCode, d.cDeptCode, d.cPerson, d.cExch_Name, d.iExchRate, d.cSign,
       CASE WHEN d.cCoVouchType LIKE '4%' THEN 1 ELSE 0 END,
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '48' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'R%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iCAmount, 0) - COALESCE(e.iDAmount, 0) ELSE COALESCE(e.iDAmount, 0) - COALESCE(e.iCAmount, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AR' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND (d.cCoVouchType NOT LIKE '4%' OR COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0))),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '48' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'R%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iCAmount_f, 0) - COALESCE(e.iDAmount_f, 0) ELSE COALESCE(e.iDAmount_f, 0) - COALESCE(e.iCAmount_f, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AR' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND (d.cCoVouchType NOT LIKE '4%' OR COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0))),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '48' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'R%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iCAmount, 0) - COALESCE(e.iDAmount, 0) ELSE COALESCE(e.iDAmount, 0) - COALESCE(e.iCAmount, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AR' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND (d.cCoVouchType NOT LIKE '4%' OR COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0))),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '48' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'R%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iCAmount_f, 0) - COALESCE(e.iDAmount_f, 0) ELSE COALESCE(e.iDAmount_f, 0) - COALESCE(e.iCAmount_f, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AR' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND (d.cCoVouchType NOT LIKE '4%' OR COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0))),
       d.cDigest, d.cOrderNo, d.cPayCode, d.cSSCode, d.cCode, d.cItem_Class, d.cItemCode, d.cContractType, d.cContractID,
       d.cAccountPDate, t.cTypeName, c.cCusName, c.iid, dp.cDepName, ps.cPersonName, CAST(NULL AS TEXT), ss.cSSName, k.strContractName
FROM Ap_Detail d
LEFT JOIN Ap_VouchType t ON t.cTypeCode = d.cCoVouchType
LEFT JOIN Customer c ON c.cCusCode = d.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = d.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = d.cPerson
LEFT JOIN SettleStyle ss ON ss.cSSCode = d.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = d.cContractID
WHERE d.cFlag = 'AR' AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3
  AND NOT EXISTS (SELECT 1 FROM Ap_Detail e WHERE e.cFlag = 'AR' AND e.cCoVouchType = d.cCoVouchType
                  AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ'
                  AND COALESCE(e.iFlag, 0) < 3 AND (d.cCoVouchType NOT LIKE '4%' OR COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0)) AND e.Auto_ID < d.Auto_ID)
  AND NOT EXISTS (SELECT 1 FROM Ap_Detail o WHERE o.cFlag = 'AR' AND o.cCoVouchType = d.cCoVouchType
                  AND o.cCoVouchID = d.cCoVouchID AND o.cDwCode = d.cDwCode AND o.cProcStyle <> 'BZ');

CREATE VIEW AP_cancel1_base AS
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

CREATE VIEW AP_open1 AS
SELECT v.cVouchType,
       v.cVouchID,
       v.ID,
       v.cInvCode,
       v.BalancesGUID,
       v.dVouchDate,
       v.cAccountPDate,
       v.cDwCode,
       v.cDeptCode,
       v.cPerson,
       v.cExch_Name,
       v.iExchRate,
       v.cSign,
       v.bPrePay,
       v.iAmount,
       v.iAmount_f,
       v.iRAmount + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '49' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0) ELSE COALESCE(d.iCAmount, 0) - COALESCE(d.iDAmount, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AP' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END), 0) AS iRAmount,
       v.iRAmount_f + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '49' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iDAmount_f, 0) - COALESCE(d.iCAmount_f, 0) ELSE COALESCE(d.iCAmount_f, 0) - COALESCE(d.iDAmount_f, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AP' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END), 0) AS iRAmount_f,
       v.cDigest,
       v.cOrderNo,
       v.cPayCode,
       v.cSSCode,
       v.cCode,
       v.cItem_Class,
       v.cItemCode,
       v.cContractType,
       v.cContractID,
       v.dExpireDate,
       v.cTypeName,
       v.cDwName,
       v.cAuthID,
       v.cDepName,
       v.cPersonName,
       v.cInvName,
       v.cSSName,
       v.cContractName
FROM AP_cancel1 v
UNION ALL
SELECT d.cCoVouchType, d.cCoVouchID, CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) ELSE 0 END, CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       d.dVouchDate, d.cAccountPDate, d.cDwCode, d.cDeptCode, d.cPerson, d.cExch_Name, d.iExchRate, d.cSign,
       CASE WHEN d.cCoVouchType LIKE '4%' THEN 1 ELSE 0 END,
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '49' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'P%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iDAmount, 0) - COALESCE(e.iCAmount, 0) ELSE COALESCE(e.iCAmount, 0) - COALESCE(e.iDAmount, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AP' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND (d.cCoVouchType NOT LIKE '4%' OR COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0))),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '49' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'P%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iDAmount_f, 0) - COALESCE(e.iCAmount_f, 0) ELSE COALESCE(e.iCAmount_f, 0) - COALESCE(e.iDAmount_f, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AP' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND (d.cCoVouchType NOT LIKE '4%' OR COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0))),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '49' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'P%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iDAmount, 0) - COALESCE(e.iCAmount, 0) ELSE COALESCE(e.iCAmount, 0) - COALESCE(e.iDAmount, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AP' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND (d.cCoVouchType NOT LIKE '4%' OR COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0))),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '49' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'P%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iDAmount_f, 0) - COALESCE(e.iCAmount_f, 0) ELSE COALESCE(e.iCAmount_f, 0) - COALESCE(e.iDAmount_f, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AP' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND (d.cCoVouchType NOT LIKE '4%' OR COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0))),
       d.cDigest, d.cOrderNo, d.cPayCode, d.cSSCode, d.cCode, d.cItem_Class, d.cItemCode, d.cContractType, d.cContractID,
       d.cAccountPDate, t.cTypeName, c.cVenName, c.iid, dp.cDepName, ps.cPersonName, CAST(NULL AS TEXT), ss.cSSName, k.strContractName
FROM Ap_Detail d
LEFT JOIN Ap_VouchType t ON t.cTypeCode = d.cCoVouchType
LEFT JOIN Vendor c ON c.cVenCode = d.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = d.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = d.cPerson
LEFT JOIN SettleStyle ss ON ss.cSSCode = d.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = d.cContractID
WHERE d.cFlag = 'AP' AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3
  AND NOT EXISTS (SELECT 1 FROM Ap_Detail e WHERE e.cFlag = 'AP' AND e.cCoVouchType = d.cCoVouchType
                  AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ'
                  AND COALESCE(e.iFlag, 0) < 3 AND (d.cCoVouchType NOT LIKE '4%' OR COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0)) AND e.Auto_ID < d.Auto_ID)
  AND NOT EXISTS (SELECT 1 FROM Ap_Detail o WHERE o.cFlag = 'AP' AND o.cCoVouchType = d.cCoVouchType
                  AND o.cCoVouchID = d.cCoVouchID AND o.cDwCode = d.cDwCode AND o.cProcStyle <> 'BZ');
