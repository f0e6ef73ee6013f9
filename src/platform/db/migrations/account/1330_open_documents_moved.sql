-- The open documents per document and partner. A merge ("BZ") moves a
-- document's open balance between partners in the ledger only; the
-- document keeps its partner and open amount. These views start from the
-- open views and add each partner's net moved amount from the live "BZ"
-- rows: the owner keeps the rest, and a partner that took part of a
-- document gets a row of its own with the part it holds. Amounts keep the
-- open views' signs (a receipt of the counter type and a red document that
-- the view keeps positive turn the ledger's sign over).

-- Each partner's net moved amount per document line, in the ledger's sign.
CREATE VIEW AR_moved_lines AS
SELECT d.cCoVouchType AS cVouchType, d.cCoVouchID AS cVouchID, d.cDwCode,
       CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) ELSE COALESCE(d.iBVid, 0) END AS ID,
       d.BalancesGUID, MIN(d.cInvCode) AS cInvCode,
       MIN(d.dVouchDate) AS dVouchDate, MIN(d.cAccountPDate) AS cAccountPDate, MIN(d.cDeptCode) AS cDeptCode,
       MIN(d.cPerson) AS cPerson, MIN(d.cExch_Name) AS cExch_Name, MIN(d.iExchRate) AS iExchRate, MIN(d.cSign) AS cSign,
       MIN(d.cDigest) AS cDigest, MIN(d.cOrderNo) AS cOrderNo, MIN(d.cPayCode) AS cPayCode, MIN(d.cSSCode) AS cSSCode,
       MIN(d.cCode) AS cCode, MIN(d.cItem_Class) AS cItem_Class, MIN(d.cItemCode) AS cItemCode,
       MIN(d.cContractType) AS cContractType, MIN(d.cContractID) AS cContractID,
       CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCAmount, 0) - COALESCE(d.iDAmount, 0) ELSE COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0) END) AS BIGINT) AS iMoved,
       CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCAmount_f, 0) - COALESCE(d.iDAmount_f, 0) ELSE COALESCE(d.iDAmount_f, 0) - COALESCE(d.iCAmount_f, 0) END) AS BIGINT) AS iMoved_f
FROM Ap_Detail d
WHERE d.cFlag = 'AR' AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3
GROUP BY d.cCoVouchType, d.cCoVouchID, d.cDwCode,
         CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) ELSE COALESCE(d.iBVid, 0) END, d.BalancesGUID;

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
       v.iRAmount + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '48' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCAmount, 0) - COALESCE(d.iDAmount, 0) ELSE COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AR' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND (CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END)), 0) AS iRAmount,
       v.iRAmount_f + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '48' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCAmount_f, 0) - COALESCE(d.iDAmount_f, 0) ELSE COALESCE(d.iDAmount_f, 0) - COALESCE(d.iCAmount_f, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AR' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND (CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END)), 0) AS iRAmount_f,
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
SELECT m.cVouchType, m.cVouchID, m.ID, CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       m.dVouchDate, m.cAccountPDate, m.cDwCode, m.cDeptCode, m.cPerson, m.cExch_Name, m.iExchRate, m.cSign,
       CASE WHEN m.cVouchType LIKE '4%' THEN 1 ELSE 0 END,
       (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '48' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'R%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '48' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'R%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved_f, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '48' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'R%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '48' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'R%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved_f,
       m.cDigest, m.cOrderNo, m.cPayCode, m.cSSCode, m.cCode, m.cItem_Class, m.cItemCode, m.cContractType, m.cContractID,
       m.cAccountPDate, t.cTypeName, c.cCusName, c.iid, dp.cDepName, ps.cPersonName, CAST(NULL AS TEXT), ss.cSSName, k.strContractName
FROM (SELECT cVouchType, cVouchID, cDwCode, CASE WHEN cVouchType LIKE '4%' THEN ID ELSE 0 END AS ID,
              MIN(dVouchDate) AS dVouchDate, MIN(cAccountPDate) AS cAccountPDate, MIN(cDeptCode) AS cDeptCode,
              MIN(cPerson) AS cPerson, MIN(cExch_Name) AS cExch_Name, MIN(iExchRate) AS iExchRate, MIN(cSign) AS cSign,
              MIN(cDigest) AS cDigest, MIN(cOrderNo) AS cOrderNo, MIN(cPayCode) AS cPayCode, MIN(cSSCode) AS cSSCode,
              MIN(cCode) AS cCode, MIN(cItem_Class) AS cItem_Class, MIN(cItemCode) AS cItemCode,
              MIN(cContractType) AS cContractType, MIN(cContractID) AS cContractID,
              CAST(SUM(iMoved) AS BIGINT) AS iMoved, CAST(SUM(iMoved_f) AS BIGINT) AS iMoved_f
      FROM AR_moved_lines
      GROUP BY cVouchType, cVouchID, cDwCode, CASE WHEN cVouchType LIKE '4%' THEN ID ELSE 0 END) m
LEFT JOIN Ap_VouchType t ON t.cTypeCode = m.cVouchType
LEFT JOIN Customer c ON c.cCusCode = m.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = m.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = m.cPerson

LEFT JOIN SettleStyle ss ON ss.cSSCode = m.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = m.cContractID
WHERE NOT EXISTS (SELECT 1 FROM Ap_Detail o WHERE o.cFlag = 'AR' AND o.cCoVouchType = m.cVouchType
                  AND o.cCoVouchID = m.cVouchID AND o.cDwCode = m.cDwCode AND o.cProcStyle <> 'BZ');

CREATE VIEW AR_open3 AS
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
       v.iRAmount + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '48' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCAmount, 0) - COALESCE(d.iDAmount, 0) ELSE COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AR' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND (CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END)), 0) AS iRAmount,
       v.iRAmount_f + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '48' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCAmount_f, 0) - COALESCE(d.iDAmount_f, 0) ELSE COALESCE(d.iDAmount_f, 0) - COALESCE(d.iCAmount_f, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AR' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND (CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END)), 0) AS iRAmount_f,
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
FROM AR_cancel3 v
UNION ALL
SELECT m.cVouchType, m.cVouchID, CASE WHEN m.cVouchType LIKE '4%' OR m.cVouchType <> '60' THEN m.ID ELSE 0 END, m.cInvCode, m.BalancesGUID,
       m.dVouchDate, m.cAccountPDate, m.cDwCode, m.cDeptCode, m.cPerson, m.cExch_Name, m.iExchRate, m.cSign,
       CASE WHEN m.cVouchType LIKE '4%' THEN 1 ELSE 0 END,
       (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '48' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'R%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '48' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'R%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved_f, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '48' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'R%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '48' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'R%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved_f,
       m.cDigest, m.cOrderNo, m.cPayCode, m.cSSCode, m.cCode, m.cItem_Class, m.cItemCode, m.cContractType, m.cContractID,
       m.cAccountPDate, t.cTypeName, c.cCusName, c.iid, dp.cDepName, ps.cPersonName, iv.cInvName, ss.cSSName, k.strContractName
FROM AR_moved_lines m
LEFT JOIN Ap_VouchType t ON t.cTypeCode = m.cVouchType
LEFT JOIN Customer c ON c.cCusCode = m.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = m.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = m.cPerson
LEFT JOIN Inventory iv ON iv.cInvCode = m.cInvCode
LEFT JOIN SettleStyle ss ON ss.cSSCode = m.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = m.cContractID
WHERE NOT EXISTS (SELECT 1 FROM Ap_Detail o WHERE o.cFlag = 'AR' AND o.cCoVouchType = m.cVouchType
                  AND o.cCoVouchID = m.cVouchID AND o.cDwCode = m.cDwCode AND o.cProcStyle <> 'BZ');

-- Each partner's net moved amount per document line, in the ledger's sign.
CREATE VIEW AP_moved_lines AS
SELECT d.cCoVouchType AS cVouchType, d.cCoVouchID AS cVouchID, d.cDwCode,
       CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) ELSE COALESCE(d.iBVid, 0) END AS ID,
       d.BalancesGUID, MIN(d.cInvCode) AS cInvCode,
       MIN(d.dVouchDate) AS dVouchDate, MIN(d.cAccountPDate) AS cAccountPDate, MIN(d.cDeptCode) AS cDeptCode,
       MIN(d.cPerson) AS cPerson, MIN(d.cExch_Name) AS cExch_Name, MIN(d.iExchRate) AS iExchRate, MIN(d.cSign) AS cSign,
       MIN(d.cDigest) AS cDigest, MIN(d.cOrderNo) AS cOrderNo, MIN(d.cPayCode) AS cPayCode, MIN(d.cSSCode) AS cSSCode,
       MIN(d.cCode) AS cCode, MIN(d.cItem_Class) AS cItem_Class, MIN(d.cItemCode) AS cItemCode,
       MIN(d.cContractType) AS cContractType, MIN(d.cContractID) AS cContractID,
       CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0) ELSE COALESCE(d.iCAmount, 0) - COALESCE(d.iDAmount, 0) END) AS BIGINT) AS iMoved,
       CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iDAmount_f, 0) - COALESCE(d.iCAmount_f, 0) ELSE COALESCE(d.iCAmount_f, 0) - COALESCE(d.iDAmount_f, 0) END) AS BIGINT) AS iMoved_f
FROM Ap_Detail d
WHERE d.cFlag = 'AP' AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3
GROUP BY d.cCoVouchType, d.cCoVouchID, d.cDwCode,
         CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) ELSE COALESCE(d.iBVid, 0) END, d.BalancesGUID;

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
       v.iRAmount + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '49' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0) ELSE COALESCE(d.iCAmount, 0) - COALESCE(d.iDAmount, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AP' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND (CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END)), 0) AS iRAmount,
       v.iRAmount_f + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '49' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iDAmount_f, 0) - COALESCE(d.iCAmount_f, 0) ELSE COALESCE(d.iCAmount_f, 0) - COALESCE(d.iDAmount_f, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AP' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND (CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END)), 0) AS iRAmount_f,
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
SELECT m.cVouchType, m.cVouchID, m.ID, CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       m.dVouchDate, m.cAccountPDate, m.cDwCode, m.cDeptCode, m.cPerson, m.cExch_Name, m.iExchRate, m.cSign,
       CASE WHEN m.cVouchType LIKE '4%' THEN 1 ELSE 0 END,
       (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '49' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'P%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '49' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'P%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved_f, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '49' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'P%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '49' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'P%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved_f,
       m.cDigest, m.cOrderNo, m.cPayCode, m.cSSCode, m.cCode, m.cItem_Class, m.cItemCode, m.cContractType, m.cContractID,
       m.cAccountPDate, t.cTypeName, c.cVenName, c.iid, dp.cDepName, ps.cPersonName, CAST(NULL AS TEXT), ss.cSSName, k.strContractName
FROM (SELECT cVouchType, cVouchID, cDwCode, CASE WHEN cVouchType LIKE '4%' THEN ID ELSE 0 END AS ID,
              MIN(dVouchDate) AS dVouchDate, MIN(cAccountPDate) AS cAccountPDate, MIN(cDeptCode) AS cDeptCode,
              MIN(cPerson) AS cPerson, MIN(cExch_Name) AS cExch_Name, MIN(iExchRate) AS iExchRate, MIN(cSign) AS cSign,
              MIN(cDigest) AS cDigest, MIN(cOrderNo) AS cOrderNo, MIN(cPayCode) AS cPayCode, MIN(cSSCode) AS cSSCode,
              MIN(cCode) AS cCode, MIN(cItem_Class) AS cItem_Class, MIN(cItemCode) AS cItemCode,
              MIN(cContractType) AS cContractType, MIN(cContractID) AS cContractID,
              CAST(SUM(iMoved) AS BIGINT) AS iMoved, CAST(SUM(iMoved_f) AS BIGINT) AS iMoved_f
      FROM AP_moved_lines
      GROUP BY cVouchType, cVouchID, cDwCode, CASE WHEN cVouchType LIKE '4%' THEN ID ELSE 0 END) m
LEFT JOIN Ap_VouchType t ON t.cTypeCode = m.cVouchType
LEFT JOIN Vendor c ON c.cVenCode = m.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = m.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = m.cPerson

LEFT JOIN SettleStyle ss ON ss.cSSCode = m.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = m.cContractID
WHERE NOT EXISTS (SELECT 1 FROM Ap_Detail o WHERE o.cFlag = 'AP' AND o.cCoVouchType = m.cVouchType
                  AND o.cCoVouchID = m.cVouchID AND o.cDwCode = m.cDwCode AND o.cProcStyle <> 'BZ');

CREATE VIEW AP_open3 AS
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
       v.iRAmount + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '49' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iDAmount, 0) - COALESCE(d.iCAmount, 0) ELSE COALESCE(d.iCAmount, 0) - COALESCE(d.iDAmount, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AP' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND (CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END)), 0) AS iRAmount,
       v.iRAmount_f + (CASE WHEN v.cVouchType LIKE '4%' THEN CASE WHEN v.cVouchType = '49' THEN 1 ELSE -1 END WHEN (v.cSign = 'Z') = (v.iAmount_f >= 0) THEN 1 ELSE -1 END) * COALESCE((SELECT CAST(SUM(CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iDAmount_f, 0) - COALESCE(d.iCAmount_f, 0) ELSE COALESCE(d.iCAmount_f, 0) - COALESCE(d.iDAmount_f, 0) END) AS BIGINT) FROM Ap_Detail d WHERE d.cFlag = 'AP' AND d.cCoVouchType = v.cVouchType AND d.cCoVouchID = v.cVouchID AND d.cDwCode = v.cDwCode AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3 AND (CASE WHEN v.cVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) = v.ID WHEN v.ID <> 0 THEN COALESCE(d.iBVid, 0) = v.ID WHEN v.BalancesGUID IS NOT NULL THEN d.BalancesGUID = v.BalancesGUID ELSE 1 = 1 END)), 0) AS iRAmount_f,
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
FROM AP_cancel3 v
UNION ALL
SELECT m.cVouchType, m.cVouchID, CASE WHEN m.cVouchType LIKE '4%' OR m.cVouchType <> '60' THEN m.ID ELSE 0 END, m.cInvCode, m.BalancesGUID,
       m.dVouchDate, m.cAccountPDate, m.cDwCode, m.cDeptCode, m.cPerson, m.cExch_Name, m.iExchRate, m.cSign,
       CASE WHEN m.cVouchType LIKE '4%' THEN 1 ELSE 0 END,
       (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '49' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'P%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '49' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'P%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved_f, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '49' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'P%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved, (CASE WHEN m.cVouchType LIKE '4%' THEN CASE WHEN m.cVouchType = '49' THEN 1 ELSE -1 END WHEN m.cVouchType LIKE 'P%' AND m.cSign = 'F' THEN -1 ELSE 1 END) * m.iMoved_f,
       m.cDigest, m.cOrderNo, m.cPayCode, m.cSSCode, m.cCode, m.cItem_Class, m.cItemCode, m.cContractType, m.cContractID,
       m.cAccountPDate, t.cTypeName, c.cVenName, c.iid, dp.cDepName, ps.cPersonName, iv.cInvName, ss.cSSName, k.strContractName
FROM AP_moved_lines m
LEFT JOIN Ap_VouchType t ON t.cTypeCode = m.cVouchType
LEFT JOIN Vendor c ON c.cVenCode = m.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = m.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = m.cPerson
LEFT JOIN Inventory iv ON iv.cInvCode = m.cInvCode
LEFT JOIN SettleStyle ss ON ss.cSSCode = m.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = m.cContractID
WHERE NOT EXISTS (SELECT 1 FROM Ap_Detail o WHERE o.cFlag = 'AP' AND o.cCoVouchType = m.cVouchType
                  AND o.cCoVouchID = m.cVouchID AND o.cDwCode = m.cDwCode AND o.cProcStyle <> 'BZ');
