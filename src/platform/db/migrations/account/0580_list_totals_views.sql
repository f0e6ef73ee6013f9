-- The lists' totals rows read from views of the summed and filtered
-- columns alone. SQLite 3.40 computes every column of a union's parts for
-- each row an aggregate over it reads, so the totals over the wide list
-- views paid the partner's and the kind's names, the rights key and the
-- rest for every row of the condition; the receipt lists' joins are read
-- for every row as well. The amounts are the list views' own expressions
-- (a head's kept sums, else its lines), so both give the same totals; the
-- lists use these only when every column the condition tests is one of
-- theirs. The narrowest (dates, currency, amounts) and the receipt heads'
-- are read from an index alone, which holds those columns in the lists'
-- order of dates.
CREATE INDEX ix_Ap_Vouch_sums ON Ap_Vouch (cFlag, dVouchDate, cexch_name, iAmount_f, iAmount, iRAmount_f, iRAmount);
CREATE INDEX ix_SaleBillVouch_sums ON SaleBillVouch (dDate, cexch_name, iLinesAmount_f, iLinesAmount);
CREATE INDEX ix_PurBillVouch_sums ON PurBillVouch (dPBVDate, cExch_Name, iLinesAmount_f, iLinesAmount);
CREATE INDEX ix_OM_PurBillVouch_sums ON OM_PurBillVouch (dPBVDate, cExch_Name, iLinesAmount_f, iLinesAmount);
CREATE INDEX ix_Ap_CloseBill_sums ON Ap_CloseBill (cFlag, dVouchDate, bStartFlag, cexch_name, iAmount_f, iAmount, iRAmount_f, iRAmount);

CREATE VIEW AR_DocListDateSums AS
SELECT dVouchDate, cexch_name, iAmount_f, iAmount, iRAmount_f, iRAmount
FROM (
SELECT v.cFlag AS cSide, v.dVouchDate, v.cexch_name, v.iAmount_f, v.iAmount, v.iRAmount_f, v.iRAmount
FROM Ap_Vouch v
UNION ALL
SELECT CAST('AR' AS TEXT), s.dDate, s.cexch_name,
       CAST(COALESCE(s.iLinesAmount_f, (SELECT COALESCE(SUM(l.iSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID)) AS BIGINT),
       CAST(COALESCE(s.iLinesAmount, (SELECT COALESCE(SUM(l.iNatSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT)
FROM SaleBillVouch s
) u
WHERE u.cSide = 'AR';

CREATE VIEW AP_DocListDateSums AS
SELECT dVouchDate, cexch_name, iAmount_f, iAmount, iRAmount_f, iRAmount
FROM (
SELECT v.cFlag AS cSide, v.dVouchDate, v.cexch_name, v.iAmount_f, v.iAmount, v.iRAmount_f, v.iRAmount
FROM Ap_Vouch v
UNION ALL
SELECT CAST('AP' AS TEXT), p.dPBVDate, p.cExch_Name,
       CAST(COALESCE(p.iLinesAmount_f, (SELECT COALESCE(SUM(l.iOriSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(COALESCE(p.iLinesAmount, (SELECT COALESCE(SUM(l.iSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT)
FROM PurBillVouch p
UNION ALL
SELECT CAST('AP' AS TEXT), p.dPBVDate, p.cExch_Name,
       CAST(COALESCE(p.iLinesAmount_f, (SELECT COALESCE(SUM(l.iOriSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(COALESCE(p.iLinesAmount, (SELECT COALESCE(SUM(l.iSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT)
FROM OM_PurBillVouch p
) u
WHERE u.cSide = 'AP';

-- The receipt heads alone: the lists' joins add no row (each looks up one
-- row by its key) and only names.
CREATE VIEW AR_CloseListSums AS
SELECT b.cVouchType, b.cVouchID, b.dVouchDate, b.cDwCode, b.cDeptCode, b.cPerson, b.cSSCode, b.cNoteNo, b.cCode,
       b.cBankAccount, b.cexch_name, b.iExchRate, b.iAmount_f, b.iAmount, b.iRAmount_f, b.iRAmount, b.cOperator,
       b.cCheckMan, b.cOrderNo, b.cContractType, b.cContractID
FROM Ap_CloseBill b
WHERE b.cFlag = 'AR' AND (b.bStartFlag = 0 OR b.bStartFlag IS NULL);

CREATE VIEW AP_CloseListSums AS
SELECT b.cVouchType, b.cVouchID, b.dVouchDate, b.cDwCode, b.cDeptCode, b.cPerson, b.cSSCode, b.cNoteNo, b.cCode,
       b.cBankAccount, b.cexch_name, b.iExchRate, b.iAmount_f, b.iAmount, b.iRAmount_f, b.iRAmount, b.cOperator,
       b.cCheckMan, b.cOrderNo, b.cContractType, b.cContractID
FROM Ap_CloseBill b
WHERE b.cFlag = 'AP' AND (b.bStartFlag = 0 OR b.bStartFlag IS NULL);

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
