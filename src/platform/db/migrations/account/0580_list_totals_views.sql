-- The processing list's totals row read from views of the summed and
-- filtered columns alone. SQLite 3.40 computes every column of a union's
-- parts for each row an aggregate over it reads, so the totals over the
-- wide list views paid the partner's and the kind's names, the rights key
-- and the rest for every row of the condition. The amounts are the wide
-- views' own expressions (a head's kept sums, else its lines), so both
-- give the same totals; the lists use these only when every column the
-- condition tests is one of them.
CREATE VIEW AR_DocListSums AS
SELECT cTypeClass, cVouchType, cVouchID, dVouchDate, cDwCode, cDeptCode, cPerson, cexch_name, iExchRate, iTaxRate,
       iAmount_f, iAmount, iRAmount_f, iRAmount, bplus, cOperator, cCheckMan, cChecker, cSTCode, bpayment,
       bWholeSettled
FROM (
SELECT v.cFlag AS cSide, '2' AS cTypeClass, v.cVouchType, v.cVouchID, v.dVouchDate, v.cDwCode, v.cDeptCode,
       v.cPerson, v.cexch_name, v.iExchRate, CAST(NULL AS DOUBLE PRECISION) AS iTaxRate, v.iAmount_f, v.iAmount,
       v.iRAmount_f, v.iRAmount, CASE WHEN v.bd_c = 1 THEN 1 ELSE 0 END AS bplus, v.cOperator, v.cCheckMan,
       CAST(NULL AS TEXT) AS cChecker, CAST(NULL AS TEXT) AS cSTCode, 0 AS bpayment,
       CAST(NULL AS INTEGER) AS bWholeSettled
FROM Ap_Vouch v
UNION ALL
SELECT CAST('AR' AS TEXT), '1', s.cVouchType, s.cSBVCode, s.dDate, s.cCusCode, s.cDepCode, s.cPersonCode,
       s.cexch_name, s.iExchRate, s.iTaxRate,
       CAST(COALESCE(s.iLinesAmount_f, (SELECT COALESCE(SUM(l.iSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID)) AS BIGINT),
       CAST(COALESCE(s.iLinesAmount, (SELECT COALESCE(SUM(l.iNatSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(s.bReturnFlag, 0) = 1 THEN 0 ELSE 1 END, s.cMaker, s.cVerifier, s.cChecker, s.cSTCode,
       COALESCE(s.bpayment, 0), CAST(NULL AS INTEGER)
FROM SaleBillVouch s
) u
WHERE u.cSide = 'AR';

-- The payables side leaves out the settled flag: it counts each purchase
-- invoice's lines, and a condition on it takes the wide view.
CREATE VIEW AP_DocListSums AS
SELECT cTypeClass, cVouchType, cVouchID, dVouchDate, cDwCode, cDeptCode, cPerson, cexch_name, iExchRate, iTaxRate,
       iAmount_f, iAmount, iRAmount_f, iRAmount, bplus, cOperator, cCheckMan, cChecker, cPTCode, bpayment
FROM (
SELECT v.cFlag AS cSide, '2' AS cTypeClass, v.cVouchType, v.cVouchID, v.dVouchDate, v.cDwCode, v.cDeptCode,
       v.cPerson, v.cexch_name, v.iExchRate, CAST(NULL AS DOUBLE PRECISION) AS iTaxRate, v.iAmount_f, v.iAmount,
       v.iRAmount_f, v.iRAmount, CASE WHEN v.bd_c = 0 THEN 1 ELSE 0 END AS bplus, v.cOperator, v.cCheckMan,
       CAST(NULL AS TEXT) AS cChecker, CAST(NULL AS TEXT) AS cPTCode, 0 AS bpayment
FROM Ap_Vouch v
UNION ALL
SELECT CAST('AP' AS TEXT), '1', p.cPBVBillType, p.cPBVCode, p.dPBVDate, p.cVenCode, p.cDepCode, p.cPersonCode,
       p.cExch_Name, p.cExchRate, p.iPBVTaxRate,
       CAST(COALESCE(p.iLinesAmount_f, (SELECT COALESCE(SUM(l.iOriSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(COALESCE(p.iLinesAmount, (SELECT COALESCE(SUM(l.iSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(p.bNegative, 0) = 1 THEN 0 ELSE 1 END, p.cPBVMaker, p.cPBVVerifier, CAST(NULL AS TEXT),
       p.cPTCode, COALESCE(p.bpayment, 0)
FROM PurBillVouch p
UNION ALL
SELECT CAST('AP' AS TEXT), '1', p.cPBVBillType, p.cPBVCode, p.dPBVDate, p.cVenCode, p.cDepCode, p.cPersonCode,
       p.cExch_Name, p.cExchRate, p.iPBVTaxRate,
       CAST(COALESCE(p.iLinesAmount_f, (SELECT COALESCE(SUM(l.iOriSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(COALESCE(p.iLinesAmount, (SELECT COALESCE(SUM(l.iSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(p.bNegative, 0) = 1 THEN 0 ELSE 1 END, p.cPBVMaker, p.cPBVVerifier, CAST(NULL AS TEXT),
       p.cPTCode, COALESCE(p.bpayment, 0)
FROM OM_PurBillVouch p
) u
WHERE u.cSide = 'AP';
