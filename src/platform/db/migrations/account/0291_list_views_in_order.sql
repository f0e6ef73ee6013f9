-- The list views again, shaped so that a window of rows in the list's
-- order walks the list indexes on both databases instead of sorting the
-- side's documents: each part of a view reads one table (names by lookup,
-- not by join), the side is tested on the union (a part with a condition
-- of its own is sorted apart on PostgreSQL), and the side's constant is
-- typed like the column (parts of unlike type are not merged on SQLite).
-- The receipt lists test the opening flag without COALESCE, so that its
-- rows are estimated from the statistics.
DROP VIEW AR_DocList;
DROP VIEW AP_DocList;
DROP VIEW AR_CloseList;
DROP VIEW AP_CloseList;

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
       CAST((SELECT COALESCE(SUM(l.iSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID) AS BIGINT),
       CAST((SELECT COALESCE(SUM(l.iNatSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID) AS BIGINT),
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
       CAST((SELECT COALESCE(SUM(l.iOriSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT),
       CAST((SELECT COALESCE(SUM(l.iSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(p.bNegative, 0) = 1 THEN 0 ELSE 1 END, p.cPBVMemo, p.cPBVMaker, p.cPBVVerifier,
       CAST(NULL AS TEXT), p.cPTCode, p.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(p.bpayment, 0),
       CASE WHEN EXISTS (SELECT 1 FROM PurBillVouchs l WHERE l.PBVID = p.PBVID
                         AND COALESCE(l.iTotal, 0) <> COALESCE(l.iSum, 0)) THEN 0 ELSE 1 END,
       p.cDefine4, p.cDefine6, p.cDefine7, p.cDefine16, (SELECT d.iid FROM Vendor d WHERE d.cVenCode = p.cVenCode)
FROM PurBillVouch p
UNION ALL
SELECT CAST('AP' AS TEXT), '1', CAST(p.PBVID AS TEXT), p.cPBVBillType,
       (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = p.cPBVBillType), p.cPBVCode, p.dPBVDate,
       p.cVenCode, (SELECT d.cVenName FROM Vendor d WHERE d.cVenCode = p.cVenCode), p.cDepCode, p.cPersonCode,
       p.cExch_Name, p.cExchRate,
       p.iPBVTaxRate,
       CAST((SELECT COALESCE(SUM(l.iOriSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT),
       CAST((SELECT COALESCE(SUM(l.iSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT),
       CAST(NULL AS BIGINT), CAST(NULL AS BIGINT),
       CASE WHEN COALESCE(p.bNegative, 0) = 1 THEN 0 ELSE 1 END, p.cPBVMemo, p.cPBVMaker, p.cPBVVerifier,
       CAST(NULL AS TEXT), p.cPTCode, p.cAccountPDate, CAST(NULL AS TEXT), CAST(NULL AS TEXT), CAST(NULL AS TEXT),
       COALESCE(p.bpayment, 0),
       CASE WHEN EXISTS (SELECT 1 FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID
                         AND COALESCE(l.iTotal, 0) <> COALESCE(l.iSum, 0)) THEN 0 ELSE 1 END,
       p.cDefine4, p.cDefine6, p.cDefine7, p.cDefine16, (SELECT d.iid FROM Vendor d WHERE d.cVenCode = p.cVenCode)
FROM OM_PurBillVouch p
) u
WHERE u.cSide = 'AP';

CREATE VIEW AR_CloseList AS
SELECT b.iID AS LinkID, b.iID, b.cVouchType, t.cTypeName, b.cVouchID, b.dVouchDate, b.iPeriod,
       b.cDwCode, c.cCusName AS cDwName, c.cCusName, c.cCusAbbName AS cDwAbbName,
       b.cDeptCode, d.cDepName, b.cPerson, p.cPersonName,
       b.cSSCode, s.cSSName, b.cNoteNo, b.cCode, b.cBank, b.cBankAccount, b.cNatBank, b.cNatBankAccount,
       b.cexch_name, b.iExchRate, b.iAmount_f, b.iAmount, b.iRAmount_f, b.iRAmount,
       b.cDigest, b.cOperator, b.cCheckMan, b.cCancelNo, b.cPZID,
       b.cOrderNo, b.cContractType, b.cContractID, b.cItem_Class, b.cItemCode, b.cItemName,
       b.cCoVouchType, b.cCoVouchID, b.bFromBank, b.bToBank, b.bSure, b.Zorvts, c.iid AS cAuthID
FROM Ap_CloseBill b
LEFT JOIN Customer c ON c.cCusCode = b.cDwCode
LEFT JOIN Department d ON d.cDepCode = b.cDeptCode
LEFT JOIN Person p ON p.cPersonCode = b.cPerson
LEFT JOIN SettleStyle s ON s.cSSCode = b.cSSCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
WHERE b.cFlag = 'AR' AND (b.bStartFlag = 0 OR b.bStartFlag IS NULL);

CREATE VIEW AP_CloseList AS
SELECT b.iID AS LinkID, b.iID, b.cVouchType, t.cTypeName, b.cVouchID, b.dVouchDate, b.iPeriod,
       b.cDwCode, v.cVenName AS cDwName, v.cVenName, v.cVenAbbName AS cDwAbbName,
       b.cDeptCode, d.cDepName, b.cPerson, p.cPersonName,
       b.cSSCode, s.cSSName, b.cNoteNo, b.cCode, b.cBank, b.cBankAccount, b.cNatBank, b.cNatBankAccount,
       b.cexch_name, b.iExchRate, b.iAmount_f, b.iAmount, b.iRAmount_f, b.iRAmount,
       b.cDigest, b.cOperator, b.cCheckMan, b.cCancelNo, b.cPZID,
       b.cOrderNo, b.cContractType, b.cContractID, b.cItem_Class, b.cItemCode, b.cItemName,
       b.cCoVouchType, b.cCoVouchID, b.bFromBank, b.bToBank, b.bSure, b.Zorvts, v.iid AS cAuthID
FROM Ap_CloseBill b
LEFT JOIN Vendor v ON v.cVenCode = b.cDwCode
LEFT JOIN Department d ON d.cDepCode = b.cDeptCode
LEFT JOIN Person p ON p.cPersonCode = b.cPerson
LEFT JOIN SettleStyle s ON s.cSSCode = b.cSSCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
WHERE b.cFlag = 'AP' AND (b.bStartFlag = 0 OR b.bStartFlag IS NULL);
