-- The sums of an invoice's lines kept on its head (foreign and local), so
-- that a list's totals and amount filters read one row per invoice
-- instead of summing its lines. The invoice services write them with the
-- lines; a head written without them (NULL) is summed from its lines as
-- before, so the lists stay exact either way. The purchase parts' settled
-- flag is typed like the other part's, so SQLite merges the parts of the
-- payables list in its order instead of sorting them, and its test for
-- an unsettled line counts the invoice's own lines (PostgreSQL turns an
-- EXISTS there into a hash of every purchase line, read for the first
-- window).
ALTER TABLE SaleBillVouch ADD COLUMN iLinesAmount_f BIGINT;
ALTER TABLE SaleBillVouch ADD COLUMN iLinesAmount BIGINT;
ALTER TABLE PurBillVouch ADD COLUMN iLinesAmount_f BIGINT;
ALTER TABLE PurBillVouch ADD COLUMN iLinesAmount BIGINT;
ALTER TABLE OM_PurBillVouch ADD COLUMN iLinesAmount_f BIGINT;
ALTER TABLE OM_PurBillVouch ADD COLUMN iLinesAmount BIGINT;

UPDATE SaleBillVouch SET
    iLinesAmount_f = (SELECT COALESCE(SUM(l.iSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = SaleBillVouch.SBVID),
    iLinesAmount = (SELECT COALESCE(SUM(l.iNatSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = SaleBillVouch.SBVID);
UPDATE PurBillVouch SET
    iLinesAmount_f = (SELECT COALESCE(SUM(l.iOriSum), 0) FROM PurBillVouchs l WHERE l.PBVID = PurBillVouch.PBVID),
    iLinesAmount = (SELECT COALESCE(SUM(l.iSum), 0) FROM PurBillVouchs l WHERE l.PBVID = PurBillVouch.PBVID);
UPDATE OM_PurBillVouch SET
    iLinesAmount_f = (SELECT COALESCE(SUM(l.iOriSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = OM_PurBillVouch.PBVID),
    iLinesAmount = (SELECT COALESCE(SUM(l.iSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = OM_PurBillVouch.PBVID);

DROP VIEW AR_DocList;
DROP VIEW AP_DocList;

CREATE VIEW AR_DocList AS
SELECT cTypeClass, LinkID, cVouchType, cTypeName, cVouchID, dVouchDate, cDwCode, cDwName, cDeptCode, cPerson,
       cexch_name, iExchRate, iTaxRate, iAmount_f, iAmount, iRAmount_f, iRAmount, bplus, cDigest, cOperator,
       cCheckMan, cChecker, cSTCode, cAccountPDate, cItem_Class, cItemCode, cItemName, bpayment, bWholeSettled,
       cDefine4, cDefine6, cDefine7, cDefine16, cAuthID
FROM (
SELECT v.cFlag AS cSide, '2' AS cTypeClass, v.cLink AS LinkID, v.cVouchType,
       (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = v.cVouchType) AS cTypeName, v.cVouchID, v.dVouchDate,
       v.cDwCode, (SELECT c.cCusName FROM Customer c WHERE c.cCusCode = v.cDwCode) AS cDwName, v.cDeptCode, v.cPerson,
       v.cexch_name, v.iExchRate,
       CAST(NULL AS DOUBLE PRECISION) AS iTaxRate, v.iAmount_f, v.iAmount, v.iRAmount_f, v.iRAmount,
       CASE WHEN v.bd_c = 1 THEN 1 ELSE 0 END AS bplus, v.cDigest, v.cOperator, v.cCheckMan,
       CAST(NULL AS TEXT) AS cChecker, CAST(NULL AS TEXT) AS cSTCode, v.cAccountPDate, v.cItem_Class,
       v.cItemCode, v.cItemName, 0 AS bpayment, CAST(NULL AS INTEGER) AS bWholeSettled, v.cDefine4,
       v.cDefine6, v.cDefine7, v.cDefine16, (SELECT c.iid FROM Customer c WHERE c.cCusCode = v.cDwCode) AS cAuthID
FROM Ap_Vouch v
UNION ALL
SELECT CAST('AR' AS TEXT), '1', CAST(s.SBVID AS TEXT), s.cVouchType,
       (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = s.cVouchType), s.cSBVCode, s.dDate,
       s.cCusCode, (SELECT c.cCusName FROM Customer c WHERE c.cCusCode = s.cCusCode), s.cDepCode, s.cPersonCode,
       s.cexch_name, s.iExchRate,
       s.iTaxRate,
       CAST(COALESCE(s.iLinesAmount_f, (SELECT COALESCE(SUM(l.iSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID)) AS BIGINT),
       CAST(COALESCE(s.iLinesAmount, (SELECT COALESCE(SUM(l.iNatSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(s.bReturnFlag, 0) = 1 THEN 0 ELSE 1 END, s.cMemo, s.cMaker, s.cVerifier,
       s.cChecker, s.cSTCode, s.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(s.bpayment, 0), CAST(NULL AS INTEGER), s.cDefine4, s.cDefine6, s.cDefine7, s.cDefine16,
       (SELECT c.iid FROM Customer c WHERE c.cCusCode = s.cCusCode)
FROM SaleBillVouch s
) u
WHERE u.cSide = 'AR';

CREATE VIEW AP_DocList AS
SELECT cTypeClass, LinkID, cVouchType, cTypeName, cVouchID, dVouchDate, cDwCode, cDwName, cDeptCode, cPerson,
       cexch_name, iExchRate, iTaxRate, iAmount_f, iAmount, iRAmount_f, iRAmount, bplus, cDigest, cOperator,
       cCheckMan, cChecker, cPTCode, cAccountPDate, cItem_Class, cItemCode, cItemName, bpayment, bWholeSettled,
       cDefine4, cDefine6, cDefine7, cDefine16, cAuthID
FROM (
SELECT v.cFlag AS cSide, '2' AS cTypeClass, v.cLink AS LinkID, v.cVouchType,
       (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = v.cVouchType) AS cTypeName, v.cVouchID, v.dVouchDate,
       v.cDwCode, (SELECT d.cVenName FROM Vendor d WHERE d.cVenCode = v.cDwCode) AS cDwName, v.cDeptCode, v.cPerson,
       v.cexch_name, v.iExchRate,
       CAST(NULL AS DOUBLE PRECISION) AS iTaxRate, v.iAmount_f, v.iAmount, v.iRAmount_f, v.iRAmount,
       CASE WHEN v.bd_c = 0 THEN 1 ELSE 0 END AS bplus, v.cDigest, v.cOperator, v.cCheckMan,
       CAST(NULL AS TEXT) AS cChecker, CAST(NULL AS TEXT) AS cPTCode, v.cAccountPDate, v.cItem_Class,
       v.cItemCode, v.cItemName, 0 AS bpayment, CAST(NULL AS INTEGER) AS bWholeSettled, v.cDefine4,
       v.cDefine6, v.cDefine7, v.cDefine16, (SELECT d.iid FROM Vendor d WHERE d.cVenCode = v.cDwCode) AS cAuthID
FROM Ap_Vouch v
UNION ALL
SELECT CAST('AP' AS TEXT), '1', CAST(p.PBVID AS TEXT), p.cPBVBillType,
       (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = p.cPBVBillType), p.cPBVCode, p.dPBVDate,
       p.cVenCode, (SELECT d.cVenName FROM Vendor d WHERE d.cVenCode = p.cVenCode), p.cDepCode, p.cPersonCode,
       p.cExch_Name, p.cExchRate,
       p.iPBVTaxRate,
       CAST(COALESCE(p.iLinesAmount_f, (SELECT COALESCE(SUM(l.iOriSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(COALESCE(p.iLinesAmount, (SELECT COALESCE(SUM(l.iSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(p.bNegative, 0) = 1 THEN 0 ELSE 1 END, p.cPBVMemo, p.cPBVMaker, p.cPBVVerifier,
       CAST(NULL AS TEXT), p.cPTCode, p.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(p.bpayment, 0),
       CAST(CASE WHEN (SELECT count(*) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID
                       AND COALESCE(l.iTotal, 0) <> COALESCE(l.iSum, 0)) > 0 THEN 0 ELSE 1 END AS INTEGER),
       p.cDefine4, p.cDefine6, p.cDefine7, p.cDefine16, (SELECT d.iid FROM Vendor d WHERE d.cVenCode = p.cVenCode)
FROM PurBillVouch p
UNION ALL
SELECT CAST('AP' AS TEXT), '1', CAST(p.PBVID AS TEXT), p.cPBVBillType,
       (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = p.cPBVBillType), p.cPBVCode, p.dPBVDate,
       p.cVenCode, (SELECT d.cVenName FROM Vendor d WHERE d.cVenCode = p.cVenCode), p.cDepCode, p.cPersonCode,
       p.cExch_Name, p.cExchRate,
       p.iPBVTaxRate,
       CAST(COALESCE(p.iLinesAmount_f, (SELECT COALESCE(SUM(l.iOriSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(COALESCE(p.iLinesAmount, (SELECT COALESCE(SUM(l.iSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID)) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(p.bNegative, 0) = 1 THEN 0 ELSE 1 END, p.cPBVMemo, p.cPBVMaker, p.cPBVVerifier,
       CAST(NULL AS TEXT), p.cPTCode, p.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(p.bpayment, 0),
       CAST(CASE WHEN (SELECT count(*) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID
                       AND COALESCE(l.iTotal, 0) <> COALESCE(l.iSum, 0)) > 0 THEN 0 ELSE 1 END AS INTEGER),
       p.cDefine4, p.cDefine6, p.cDefine7, p.cDefine16, (SELECT d.iid FROM Vendor d WHERE d.cVenCode = p.cVenCode)
FROM OM_PurBillVouch p
) u
WHERE u.cSide = 'AP';
