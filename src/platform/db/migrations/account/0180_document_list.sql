-- The document processing list of one side: the side's other documents and
-- its invoices in one shape. LinkID is the key the list hands on (the
-- document's cLink, the invoice's id); cTypeClass '1' invoices, '2' other
-- documents; bplus 1 blue; cAuthID the partner's id for the data rights;
-- bWholeSettled is the purchase invoices' "fully settled" state (every line
-- settled to its sum) and Null where the state does not apply.
CREATE VIEW AR_DocList AS
SELECT '2' AS cTypeClass, v.cLink AS LinkID, v.cVouchType, t.cTypeName, v.cVouchID, v.dVouchDate,
       v.cDwCode, c.cCusName AS cDwName, v.cDeptCode, v.cPerson, v.cexch_name, v.iExchRate,
       CAST(NULL AS DOUBLE PRECISION) AS iTaxRate, v.iAmount_f, v.iAmount, v.iRAmount_f, v.iRAmount,
       CASE WHEN v.bd_c = 1 THEN 1 ELSE 0 END AS bplus, v.cDigest, v.cOperator, v.cCheckMan,
       CAST(NULL AS TEXT) AS cChecker, CAST(NULL AS TEXT) AS cSTCode, v.cAccountPDate, v.cItem_Class,
       v.cItemCode, v.cItemName, 0 AS bpayment, CAST(NULL AS INTEGER) AS bWholeSettled, v.cDefine4,
       v.cDefine6, v.cDefine7, v.cDefine16, c.iid AS cAuthID
FROM Ap_Vouch v
LEFT JOIN Customer c ON c.cCusCode = v.cDwCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = v.cVouchType
WHERE v.cFlag = 'AR'
UNION ALL
SELECT '1', CAST(s.SBVID AS TEXT), s.cVouchType, t.cTypeName, s.cSBVCode, s.dDate,
       s.cCusCode, c.cCusName, s.cDepCode, s.cPersonCode, s.cexch_name, s.iExchRate,
       s.iTaxRate,
       CAST((SELECT COALESCE(SUM(l.iSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID) AS BIGINT),
       CAST((SELECT COALESCE(SUM(l.iNatSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(s.bReturnFlag, 0) = 1 THEN 0 ELSE 1 END, s.cMemo, s.cMaker, s.cVerifier,
       s.cChecker, s.cSTCode, s.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(s.bpayment, 0), CAST(NULL AS INTEGER), s.cDefine4, s.cDefine6, s.cDefine7, s.cDefine16, c.iid
FROM SaleBillVouch s
LEFT JOIN Customer c ON c.cCusCode = s.cCusCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = s.cVouchType;

CREATE VIEW AP_DocList AS
SELECT '2' AS cTypeClass, v.cLink AS LinkID, v.cVouchType, t.cTypeName, v.cVouchID, v.dVouchDate,
       v.cDwCode, d.cVenName AS cDwName, v.cDeptCode, v.cPerson, v.cexch_name, v.iExchRate,
       CAST(NULL AS DOUBLE PRECISION) AS iTaxRate, v.iAmount_f, v.iAmount, v.iRAmount_f, v.iRAmount,
       CASE WHEN v.bd_c = 0 THEN 1 ELSE 0 END AS bplus, v.cDigest, v.cOperator, v.cCheckMan,
       CAST(NULL AS TEXT) AS cChecker, CAST(NULL AS TEXT) AS cPTCode, v.cAccountPDate, v.cItem_Class,
       v.cItemCode, v.cItemName, 0 AS bpayment, CAST(NULL AS INTEGER) AS bWholeSettled, v.cDefine4,
       v.cDefine6, v.cDefine7, v.cDefine16, d.iid AS cAuthID
FROM Ap_Vouch v
LEFT JOIN Vendor d ON d.cVenCode = v.cDwCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = v.cVouchType
WHERE v.cFlag = 'AP'
UNION ALL
SELECT '1', CAST(p.PBVID AS TEXT), p.cPBVBillType, t.cTypeName, p.cPBVCode, p.dPBVDate,
       p.cVenCode, d.cVenName, p.cDepCode, p.cPersonCode, p.cExch_Name, p.cExchRate,
       p.iPBVTaxRate,
       CAST((SELECT COALESCE(SUM(l.iOriSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT),
       CAST((SELECT COALESCE(SUM(l.iSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(p.bNegative, 0) = 1 THEN 0 ELSE 1 END, p.cPBVMemo, p.cPBVMaker, p.cPBVVerifier,
       CAST(NULL AS TEXT), p.cPTCode, p.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(p.bpayment, 0),
       CASE WHEN EXISTS (SELECT 1 FROM PurBillVouchs l WHERE l.PBVID = p.PBVID
                         AND COALESCE(l.iTotal, 0) <> COALESCE(l.iSum, 0)) THEN 0 ELSE 1 END,
       p.cDefine4, p.cDefine6, p.cDefine7, p.cDefine16, d.iid
FROM PurBillVouch p
LEFT JOIN Vendor d ON d.cVenCode = p.cVenCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = p.cPBVBillType
UNION ALL
SELECT '1', CAST(p.PBVID AS TEXT), p.cPBVBillType, t.cTypeName, p.cPBVCode, p.dPBVDate,
       p.cVenCode, d.cVenName, p.cDepCode, p.cPersonCode, p.cExch_Name, p.cExchRate,
       p.iPBVTaxRate,
       CAST((SELECT COALESCE(SUM(l.iOriSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT),
       CAST((SELECT COALESCE(SUM(l.iSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(p.bNegative, 0) = 1 THEN 0 ELSE 1 END, p.cPBVMemo, p.cPBVMaker, p.cPBVVerifier,
       CAST(NULL AS TEXT), p.cPTCode, p.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(p.bpayment, 0),
       CASE WHEN EXISTS (SELECT 1 FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID
                         AND COALESCE(l.iTotal, 0) <> COALESCE(l.iSum, 0)) THEN 0 ELSE 1 END,
       p.cDefine4, p.cDefine6, p.cDefine7, p.cDefine16, d.iid
FROM OM_PurBillVouch p
LEFT JOIN Vendor d ON d.cVenCode = p.cVenCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = p.cPBVBillType;
