-- The open documents per document and partner. A merge ("BZ") moves a
-- document's open balance between partners in the ledger only; the
-- document keeps its partner and open amount. These views start from the
-- open views and add each partner's net moved amount from the live "BZ"
-- rows: the owner keeps the rest, and a partner that holds part of a
-- document it does not own (no row of its own posting) gets a row with
-- that part. Amounts keep the open views' signs: a receipt of the counter
-- type, and a red document that a view keeps positive, turn the ledger's
-- sign over. Nothing is grouped, so a partner's read seeks its rows; the merge rows
-- have an index of their own, by partner and document.

CREATE INDEX ix_Ap_Detail_merge ON Ap_Detail (cFlag, cDwCode, cCoVouchType, cCoVouchID) WHERE cProcStyle = 'BZ';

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
FROM AR_cancel3 v
UNION ALL
SELECT d.cCoVouchType, d.cCoVouchID, CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) ELSE COALESCE(d.iBVid, 0) END, d.cInvCode, d.BalancesGUID,
       d.dVouchDate, d.cAccountPDate, d.cDwCode, d.cDeptCode, d.cPerson, d.cExch_Name, d.iExchRate, d.cSign,
       CASE WHEN d.cCoVouchType LIKE '4%' THEN 1 ELSE 0 END,
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '48' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'R%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iCAmount, 0) - COALESCE(e.iDAmount, 0) ELSE COALESCE(e.iDAmount, 0) - COALESCE(e.iCAmount, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AR' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0) ELSE COALESCE(e.iBVid, 0) = COALESCE(d.iBVid, 0) AND COALESCE(e.BalancesGUID, '') = COALESCE(d.BalancesGUID, '') END),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '48' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'R%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iCAmount_f, 0) - COALESCE(e.iDAmount_f, 0) ELSE COALESCE(e.iDAmount_f, 0) - COALESCE(e.iCAmount_f, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AR' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0) ELSE COALESCE(e.iBVid, 0) = COALESCE(d.iBVid, 0) AND COALESCE(e.BalancesGUID, '') = COALESCE(d.BalancesGUID, '') END),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '48' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'R%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iCAmount, 0) - COALESCE(e.iDAmount, 0) ELSE COALESCE(e.iDAmount, 0) - COALESCE(e.iCAmount, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AR' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0) ELSE COALESCE(e.iBVid, 0) = COALESCE(d.iBVid, 0) AND COALESCE(e.BalancesGUID, '') = COALESCE(d.BalancesGUID, '') END),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '48' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'R%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iCAmount_f, 0) - COALESCE(e.iDAmount_f, 0) ELSE COALESCE(e.iDAmount_f, 0) - COALESCE(e.iCAmount_f, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AR' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0) ELSE COALESCE(e.iBVid, 0) = COALESCE(d.iBVid, 0) AND COALESCE(e.BalancesGUID, '') = COALESCE(d.BalancesGUID, '') END),
       d.cDigest, d.cOrderNo, d.cPayCode, d.cSSCode, d.cCode, d.cItem_Class, d.cItemCode, d.cContractType, d.cContractID,
       d.cAccountPDate, t.cTypeName, c.cCusName, c.iid, dp.cDepName, ps.cPersonName, iv.cInvName, ss.cSSName, k.strContractName
FROM Ap_Detail d
LEFT JOIN Ap_VouchType t ON t.cTypeCode = d.cCoVouchType
LEFT JOIN Customer c ON c.cCusCode = d.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = d.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = d.cPerson
LEFT JOIN Inventory iv ON iv.cInvCode = d.cInvCode
LEFT JOIN SettleStyle ss ON ss.cSSCode = d.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = d.cContractID
WHERE d.cFlag = 'AR' AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3
  AND NOT EXISTS (SELECT 1 FROM Ap_Detail e WHERE e.cFlag = 'AR' AND e.cCoVouchType = d.cCoVouchType
                  AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ'
                  AND COALESCE(e.iFlag, 0) < 3 AND CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0) ELSE COALESCE(e.iBVid, 0) = COALESCE(d.iBVid, 0) AND COALESCE(e.BalancesGUID, '') = COALESCE(d.BalancesGUID, '') END AND e.Auto_ID < d.Auto_ID)
  AND NOT EXISTS (SELECT 1 FROM Ap_Detail o WHERE o.cFlag = 'AR' AND o.cCoVouchType = d.cCoVouchType
                  AND o.cCoVouchID = d.cCoVouchID AND o.cDwCode = d.cDwCode AND o.cProcStyle <> 'BZ');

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
FROM AP_cancel3 v
UNION ALL
SELECT d.cCoVouchType, d.cCoVouchID, CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(d.iCoClosesID, 0) ELSE COALESCE(d.iBVid, 0) END, d.cInvCode, d.BalancesGUID,
       d.dVouchDate, d.cAccountPDate, d.cDwCode, d.cDeptCode, d.cPerson, d.cExch_Name, d.iExchRate, d.cSign,
       CASE WHEN d.cCoVouchType LIKE '4%' THEN 1 ELSE 0 END,
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '49' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'P%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iDAmount, 0) - COALESCE(e.iCAmount, 0) ELSE COALESCE(e.iCAmount, 0) - COALESCE(e.iDAmount, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AP' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0) ELSE COALESCE(e.iBVid, 0) = COALESCE(d.iBVid, 0) AND COALESCE(e.BalancesGUID, '') = COALESCE(d.BalancesGUID, '') END),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '49' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'P%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iDAmount_f, 0) - COALESCE(e.iCAmount_f, 0) ELSE COALESCE(e.iCAmount_f, 0) - COALESCE(e.iDAmount_f, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AP' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0) ELSE COALESCE(e.iBVid, 0) = COALESCE(d.iBVid, 0) AND COALESCE(e.BalancesGUID, '') = COALESCE(d.BalancesGUID, '') END),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '49' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'P%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iDAmount, 0) - COALESCE(e.iCAmount, 0) ELSE COALESCE(e.iCAmount, 0) - COALESCE(e.iDAmount, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AP' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0) ELSE COALESCE(e.iBVid, 0) = COALESCE(d.iBVid, 0) AND COALESCE(e.BalancesGUID, '') = COALESCE(d.BalancesGUID, '') END),
       (CASE WHEN d.cCoVouchType LIKE '4%' THEN CASE WHEN d.cCoVouchType = '49' THEN 1 ELSE -1 END WHEN d.cCoVouchType LIKE 'P%' AND d.cSign = 'F' THEN -1 ELSE 1 END) * (SELECT CAST(SUM(CASE WHEN e.cCoVouchType LIKE '4%' THEN COALESCE(e.iDAmount_f, 0) - COALESCE(e.iCAmount_f, 0) ELSE COALESCE(e.iCAmount_f, 0) - COALESCE(e.iDAmount_f, 0) END) AS BIGINT) FROM Ap_Detail e WHERE e.cFlag = 'AP' AND e.cCoVouchType = d.cCoVouchType AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ' AND COALESCE(e.iFlag, 0) < 3 AND CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0) ELSE COALESCE(e.iBVid, 0) = COALESCE(d.iBVid, 0) AND COALESCE(e.BalancesGUID, '') = COALESCE(d.BalancesGUID, '') END),
       d.cDigest, d.cOrderNo, d.cPayCode, d.cSSCode, d.cCode, d.cItem_Class, d.cItemCode, d.cContractType, d.cContractID,
       d.cAccountPDate, t.cTypeName, c.cVenName, c.iid, dp.cDepName, ps.cPersonName, iv.cInvName, ss.cSSName, k.strContractName
FROM Ap_Detail d
LEFT JOIN Ap_VouchType t ON t.cTypeCode = d.cCoVouchType
LEFT JOIN Vendor c ON c.cVenCode = d.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = d.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = d.cPerson
LEFT JOIN Inventory iv ON iv.cInvCode = d.cInvCode
LEFT JOIN SettleStyle ss ON ss.cSSCode = d.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = d.cContractID
WHERE d.cFlag = 'AP' AND d.cProcStyle = 'BZ' AND COALESCE(d.iFlag, 0) < 3
  AND NOT EXISTS (SELECT 1 FROM Ap_Detail e WHERE e.cFlag = 'AP' AND e.cCoVouchType = d.cCoVouchType
                  AND e.cCoVouchID = d.cCoVouchID AND e.cDwCode = d.cDwCode AND e.cProcStyle = 'BZ'
                  AND COALESCE(e.iFlag, 0) < 3 AND CASE WHEN d.cCoVouchType LIKE '4%' THEN COALESCE(e.iCoClosesID, 0) = COALESCE(d.iCoClosesID, 0) ELSE COALESCE(e.iBVid, 0) = COALESCE(d.iBVid, 0) AND COALESCE(e.BalancesGUID, '') = COALESCE(d.BalancesGUID, '') END AND e.Auto_ID < d.Auto_ID)
  AND NOT EXISTS (SELECT 1 FROM Ap_Detail o WHERE o.cFlag = 'AP' AND o.cCoVouchType = d.cCoVouchType
                  AND o.cCoVouchID = d.cCoVouchID AND o.cDwCode = d.cDwCode AND o.cProcStyle <> 'BZ');
