-- The purchase invoices' view of the document query named the department
-- and the person of each invoice through lookups whose alias hid the
-- invoice's own columns: every invoice showed the first department's and
-- person's name (and PostgreSQL refused the column once there were two).
-- The lookups now compare with the invoice's codes.
DROP VIEW Ap_PurBill;
CREATE VIEW Ap_PurBill AS
SELECT LinkID, iLinkKey, cLineTable, cVouchType, cTypeName, cVouchID, dVouchDate, cAccountPDate, cDwCode, cDwName, cDwAbbName, cAuthID, cDeptCode, cDepName, cPerson, cPersonName, cOperator, cCheckMan, cChecker, cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, iRAmount_f, cPZNum, doutbilldate, cCode, cPayCode, cSPTCode, cOrderCode, cBusType, bd_c, dSDate, cDigest, cDefine1, cDefine2, cDefine3, cDefine4, cDefine5, cDefine6, cDefine7, cDefine8, cDefine9, cDefine10, cDefine11, cDefine12, cDefine13, cDefine14, cDefine15, cDefine16
FROM (
SELECT CAST(p.PBVID AS TEXT) AS LinkID, p.PBVID AS iLinkKey, 'P' AS cLineTable, p.cPBVBillType AS cVouchType,
       (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = p.cPBVBillType) AS cTypeName,
       p.cPBVCode AS cVouchID, p.dPBVDate AS dVouchDate, p.cAccountPDate, p.cUnitCode AS cDwCode, (SELECT d.cVenName FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cDwName,
       (SELECT d.cVenAbbName FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cDwAbbName, (SELECT d.iid FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cAuthID, p.cDepCode AS cDeptCode, (SELECT dp.cDepName FROM Department dp WHERE dp.cDepCode = p.cDepCode) AS cDepName,
       p.cPersonCode AS cPerson, (SELECT pp.cPersonName FROM Person pp WHERE pp.cPersonCode = p.cPersonCode) AS cPersonName, p.cPBVMaker AS cOperator, p.cPBVVerifier AS cCheckMan,
       CAST(NULL AS TEXT) AS cChecker, p.cExch_Name AS cexch_name, p.cExchRate AS iExchRate,
       CAST((SELECT COALESCE(SUM(l.iSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT) AS iAmount,
       CAST((SELECT COALESCE(SUM(l.iOriSum), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT) AS iAmount_f,
       CAST((SELECT COALESCE(SUM(COALESCE(l.iSum, 0) - COALESCE(l.iTotal, 0)), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT) AS iRAmount,
       CAST((SELECT COALESCE(SUM(COALESCE(l.iOriSum, 0) - COALESCE(l.iOriTotal, 0)), 0) FROM PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT) AS iRAmount_f,
       (SELECT g.csign || '-' || CASE WHEN g.ino_id < 10 THEN '000' WHEN g.ino_id < 100 THEN '00' WHEN g.ino_id < 1000 THEN '0' ELSE '' END || CAST(g.ino_id AS TEXT) FROM GL_accvouch g WHERE g.coutno_id = (SELECT l.cClue FROM PurBillVouchs l WHERE l.ID = (SELECT MIN(m.ID) FROM PurBillVouchs m WHERE m.PBVID = p.PBVID)) AND g.inid = 1 LIMIT 1) AS cPZNum,
       (SELECT g.doutbilldate FROM GL_accvouch g WHERE g.coutno_id = (SELECT l.cClue FROM PurBillVouchs l WHERE l.ID = (SELECT MIN(m.ID) FROM PurBillVouchs m WHERE m.PBVID = p.PBVID)) AND g.inid = 1 LIMIT 1) AS doutbilldate,
       p.cHeadCode AS cCode, p.cPayCode, p.cPTCode AS cSPTCode, p.cOrderCode, p.cBusType,
       CASE WHEN p.bNegative = 1 THEN 1 ELSE 0 END AS bd_c, p.dSDate, p.cPBVMemo AS cDigest,
       p.cDefine1, p.cDefine2, p.cDefine3, p.cDefine4, p.cDefine5, p.cDefine6, p.cDefine7, p.cDefine8, p.cDefine9, p.cDefine10, p.cDefine11, p.cDefine12, p.cDefine13, p.cDefine14, p.cDefine15, p.cDefine16
FROM PurBillVouch p
UNION ALL
SELECT CAST(p.PBVID AS TEXT) AS LinkID, p.PBVID AS iLinkKey, 'O' AS cLineTable, p.cPBVBillType AS cVouchType,
       (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = p.cPBVBillType) AS cTypeName,
       p.cPBVCode AS cVouchID, p.dPBVDate AS dVouchDate, p.cAccountPDate, p.cUnitCode AS cDwCode, (SELECT d.cVenName FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cDwName,
       (SELECT d.cVenAbbName FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cDwAbbName, (SELECT d.iid FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cAuthID, p.cDepCode AS cDeptCode, (SELECT dp.cDepName FROM Department dp WHERE dp.cDepCode = p.cDepCode) AS cDepName,
       p.cPersonCode AS cPerson, (SELECT pp.cPersonName FROM Person pp WHERE pp.cPersonCode = p.cPersonCode) AS cPersonName, p.cPBVMaker AS cOperator, p.cPBVVerifier AS cCheckMan,
       CAST(NULL AS TEXT) AS cChecker, p.cExch_Name AS cexch_name, p.cExchRate AS iExchRate,
       CAST((SELECT COALESCE(SUM(l.iSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT) AS iAmount,
       CAST((SELECT COALESCE(SUM(l.iOriSum), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT) AS iAmount_f,
       CAST((SELECT COALESCE(SUM(COALESCE(l.iSum, 0) - COALESCE(l.iTotal, 0)), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT) AS iRAmount,
       CAST((SELECT COALESCE(SUM(COALESCE(l.iOriSum, 0) - COALESCE(l.iOriTotal, 0)), 0) FROM OM_PurBillVouchs l WHERE l.PBVID = p.PBVID) AS BIGINT) AS iRAmount_f,
       (SELECT g.csign || '-' || CASE WHEN g.ino_id < 10 THEN '000' WHEN g.ino_id < 100 THEN '00' WHEN g.ino_id < 1000 THEN '0' ELSE '' END || CAST(g.ino_id AS TEXT) FROM GL_accvouch g WHERE g.coutno_id = (SELECT l.cClue FROM OM_PurBillVouchs l WHERE l.ID = (SELECT MIN(m.ID) FROM OM_PurBillVouchs m WHERE m.PBVID = p.PBVID)) AND g.inid = 1 LIMIT 1) AS cPZNum,
       (SELECT g.doutbilldate FROM GL_accvouch g WHERE g.coutno_id = (SELECT l.cClue FROM OM_PurBillVouchs l WHERE l.ID = (SELECT MIN(m.ID) FROM OM_PurBillVouchs m WHERE m.PBVID = p.PBVID)) AND g.inid = 1 LIMIT 1) AS doutbilldate,
       p.cHeadCode AS cCode, p.cPayCode, p.cPTCode AS cSPTCode, p.cOrderCode, p.cBusType,
       CASE WHEN p.bNegative = 1 THEN 1 ELSE 0 END AS bd_c, p.dSDate, p.cPBVMemo AS cDigest,
       p.cDefine1, p.cDefine2, p.cDefine3, p.cDefine4, p.cDefine5, p.cDefine6, p.cDefine7, p.cDefine8, p.cDefine9, p.cDefine10, p.cDefine11, p.cDefine12, p.cDefine13, p.cDefine14, p.cDefine15, p.cDefine16
FROM OM_PurBillVouch p
) u;
