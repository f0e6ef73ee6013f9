-- The document lists' names (the kind's, the partner's) and the rights key
-- joined once on the union of the parts instead of looked up by a
-- sub-query in each part. A whole list (totals, a re-sort, printing, a
-- batch audit) paid three sub-queries a row: on PostgreSQL a sub-plan
-- each, most of the statement. Each part still reads one table, so a
-- window in the list's order still walks the list indexes (PostgreSQL
-- merges the parts and looks the names up for the rows the window
-- reads; SQLite moves the joins into each part). Both keys are primary,
-- so the joins add no row: the same columns, rows and order as before.
DROP VIEW AR_DocList;
DROP VIEW AP_DocList;

CREATE VIEW AR_DocList AS
SELECT u.cTypeClass, u.LinkID, u.cVouchType, t.cTypeName, u.cVouchID, u.dVouchDate, u.cDwCode, c.cCusName AS cDwName,
       u.cDeptCode, u.cPerson, u.cexch_name, u.iExchRate, u.iTaxRate, u.iAmount_f, u.iAmount, u.iRAmount_f, u.iRAmount,
       u.bplus, u.cDigest, u.cOperator, u.cCheckMan, u.cChecker, u.cSTCode, u.cAccountPDate, u.cItem_Class, u.cItemCode,
       u.cItemName, u.bpayment, u.bWholeSettled, u.cDefine4, u.cDefine6, u.cDefine7, u.cDefine16, c.iid AS cAuthID
FROM (
SELECT v.cFlag AS cSide, '2' AS cTypeClass, v.cLink AS LinkID, v.cVouchType, v.cVouchID, v.dVouchDate, v.cDwCode,
       v.cDeptCode, v.cPerson, v.cexch_name, v.iExchRate,
       CAST(NULL AS DOUBLE PRECISION) AS iTaxRate, v.iAmount_f, v.iAmount, v.iRAmount_f, v.iRAmount,
       CASE WHEN v.bd_c = 1 THEN 1 ELSE 0 END AS bplus, v.cDigest, v.cOperator, v.cCheckMan,
       CAST(NULL AS TEXT) AS cChecker, CAST(NULL AS TEXT) AS cSTCode, v.cAccountPDate, v.cItem_Class,
       v.cItemCode, v.cItemName, 0 AS bpayment, CAST(NULL AS INTEGER) AS bWholeSettled, v.cDefine4,
       v.cDefine6, v.cDefine7, v.cDefine16
FROM Ap_Vouch v
UNION ALL
SELECT CAST('AR' AS TEXT), '1', CAST(s.SBVID AS TEXT), s.cVouchType, s.cSBVCode, s.dDate, s.cCusCode,
       s.cDepCode, s.cPersonCode, s.cexch_name, s.iExchRate,
       s.iTaxRate,
       CAST(COALESCE(s.iLinesAmount_f, (SELECT COALESCE(SUM(l.iSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID)) AS BIGINT),
       CAST(COALESCE(s.iLinesAmount, (SELECT COALESCE(SUM(l.iNatSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(s.bReturnFlag, 0) = 1 THEN 0 ELSE 1 END, s.cMemo, s.cMaker, s.cVerifier,
       s.cChecker, s.cSTCode, s.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(s.bpayment, 0), CAST(NULL AS INTEGER), s.cDefine4, s.cDefine6, s.cDefine7, s.cDefine16
FROM SaleBillVouch s
) u
LEFT JOIN Ap_VouchType t ON t.cTypeCode = u.cVouchType
LEFT JOIN Customer c ON c.cCusCode = u.cDwCode
WHERE u.cSide = 'AR';

CREATE VIEW AP_DocList AS
SELECT u.cTypeClass, u.LinkID, u.cVouchType, t.cTypeName, u.cVouchID, u.dVouchDate, u.cDwCode, d.cVenName AS cDwName,
       u.cDeptCode, u.cPerson, u.cexch_name, u.iExchRate, u.iTaxRate, u.iAmount_f, u.iAmount, u.iRAmount_f, u.iRAmount,
       u.bplus, u.cDigest, u.cOperator, u.cCheckMan, u.cChecker, u.cPTCode, u.cAccountPDate, u.cItem_Class, u.cItemCode,
       u.cItemName, u.bpayment, u.bWholeSettled, u.cDefine4, u.cDefine6, u.cDefine7, u.cDefine16, d.iid AS cAuthID
FROM (
SELECT v.cFlag AS cSide, '2' AS cTypeClass, v.cLink AS LinkID, v.cVouchType, v.cVouchID, v.dVouchDate, v.cDwCode,
       v.cDeptCode, v.cPerson, v.cexch_name, v.iExchRate,
       CAST(NULL AS DOUBLE PRECISION) AS iTaxRate, v.iAmount_f, v.iAmount, v.iRAmount_f, v.iRAmount,
       CASE WHEN v.bd_c = 0 THEN 1 ELSE 0 END AS bplus, v.cDigest, v.cOperator, v.cCheckMan,
       CAST(NULL AS TEXT) AS cChecker, CAST(NULL AS TEXT) AS cPTCode, v.cAccountPDate, v.cItem_Class,
       v.cItemCode, v.cItemName, 0 AS bpayment, CAST(NULL AS INTEGER) AS bWholeSettled, v.cDefine4,
       v.cDefine6, v.cDefine7, v.cDefine16
FROM Ap_Vouch v
UNION ALL
SELECT CAST('AP' AS TEXT), '1', CAST(p.PBVID AS TEXT), p.cPBVBillType, p.cPBVCode, p.dPBVDate, p.cVenCode,
       p.cDepCode, p.cPersonCode, p.cExch_Name, p.cExchRate,
       p.iPBVTaxRate,
       CAST(COALESCE(p.iLinesAmount_f, (SELECT COALESCE(SUM(l.iOriSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(COALESCE(p.iLinesAmount, (SELECT COALESCE(SUM(l.iSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(p.bNegative, 0) = 1 THEN 0 ELSE 1 END, p.cPBVMemo, p.cPBVMaker, p.cPBVVerifier,
       CAST(NULL AS TEXT), p.cPTCode, p.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(p.bpayment, 0),
       CAST(CASE WHEN (SELECT count(*) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID
                       AND COALESCE(l.iTotal, 0) <> COALESCE(l.iSum, 0)) > 0 THEN 0 ELSE 1 END AS INTEGER),
       p.cDefine4, p.cDefine6, p.cDefine7, p.cDefine16
FROM PurBillVouch p
UNION ALL
SELECT CAST('AP' AS TEXT), '1', CAST(p.PBVID AS TEXT), p.cPBVBillType, p.cPBVCode, p.dPBVDate, p.cVenCode,
       p.cDepCode, p.cPersonCode, p.cExch_Name, p.cExchRate,
       p.iPBVTaxRate,
       CAST(COALESCE(p.iLinesAmount_f, (SELECT COALESCE(SUM(l.iOriSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(COALESCE(p.iLinesAmount, (SELECT COALESCE(SUM(l.iSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(p.bNegative, 0) = 1 THEN 0 ELSE 1 END, p.cPBVMemo, p.cPBVMaker, p.cPBVVerifier,
       CAST(NULL AS TEXT), p.cPTCode, p.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(p.bpayment, 0),
       CAST(CASE WHEN (SELECT count(*) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID
                       AND COALESCE(l.iTotal, 0) <> COALESCE(l.iSum, 0)) > 0 THEN 0 ELSE 1 END AS INTEGER),
       p.cDefine4, p.cDefine6, p.cDefine7, p.cDefine16
FROM OM_PurBillVouch p
) u
LEFT JOIN Ap_VouchType t ON t.cTypeCode = u.cVouchType
LEFT JOIN Vendor d ON d.cVenCode = u.cDwCode
WHERE u.cSide = 'AP';
