-- The views of the document query: invoices of each side (Ap_SalBill,
-- Ap_PurBill with the outsourcing invoices) and other documents (Ap_ARVch,
-- Ap_APVch), one row per document with its amount, its open amount as the
-- open items keep it, and the general-ledger voucher made of it: sign and
-- number as "记-0007" and its date, both from the voucher's first line.
-- An invoice's voucher is the one its first line carries. cAuthID is the
-- partner's iid (data rights); LinkID the head's key (iLinkKey as stored,
-- the last of the list's order) and cLineTable which line table it is in,
-- for the conditions on lines.
-- Each part reads one table (names by lookup), as the list views do, so
-- a window of rows in date order walks the date index below.
CREATE INDEX ix_SaleBillVouch_query ON SaleBillVouch (dDate, cSBVCode, cVouchType, SBVID);
CREATE INDEX ix_PurBillVouch_query ON PurBillVouch (dPBVDate, cPBVCode, cPBVBillType, PBVID);
CREATE INDEX ix_OM_PurBillVouch_query ON OM_PurBillVouch (dPBVDate, cPBVCode, cPBVBillType, PBVID);
CREATE INDEX ix_Ap_Vouch_query ON Ap_Vouch (cFlag, dVouchDate, cVouchID, cVouchType, Auto_ID);
-- The invoices holding a line of an inventory.
CREATE INDEX ix_SaleBillVouchs_inv ON SaleBillVouchs (cInvCode);
CREATE INDEX ix_PurBillVouchs_inv ON PurBillVouchs (cInvCode);
CREATE INDEX ix_OM_PurBillVouchs_inv ON OM_PurBillVouchs (cInvCode);

CREATE VIEW Ap_SalBill AS
SELECT CAST(s.SBVID AS TEXT) AS LinkID, s.SBVID AS iLinkKey, 'S' AS cLineTable, s.cVouchType, (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = s.cVouchType) AS cTypeName,
       s.cSBVCode AS cVouchID, s.dDate AS dVouchDate, s.cAccountPDate, s.cCusCode AS cDwCode, (SELECT c.cCusName FROM Customer c WHERE c.cCusCode = s.cCusCode) AS cDwName,
       (SELECT c.cCusAbbName FROM Customer c WHERE c.cCusCode = s.cCusCode) AS cDwAbbName, (SELECT c.iid FROM Customer c WHERE c.cCusCode = s.cCusCode) AS cAuthID, s.cDepCode AS cDeptCode, (SELECT p.cDepName FROM Department p WHERE p.cDepCode = s.cDepCode) AS cDepName,
       s.cPersonCode AS cPerson, (SELECT p.cPersonName FROM Person p WHERE p.cPersonCode = s.cPersonCode) AS cPersonName, s.cMaker AS cOperator, s.cVerifier AS cCheckMan, s.cChecker,
       s.cexch_name, s.iExchRate,
       CAST((SELECT COALESCE(SUM(l.iNatSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID) AS BIGINT) AS iAmount,
       CAST((SELECT COALESCE(SUM(l.iSum), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID) AS BIGINT) AS iAmount_f,
       CAST((SELECT COALESCE(SUM(COALESCE(l.iNatSum, 0) - COALESCE(l.iMoneySum, 0)), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID) AS BIGINT) AS iRAmount,
       CAST((SELECT COALESCE(SUM(COALESCE(l.iSum, 0) - COALESCE(l.iExchSum, 0)), 0) FROM SaleBillVouchs l WHERE l.SBVID = s.SBVID) AS BIGINT) AS iRAmount_f,
       (SELECT g.csign || '-' || CASE WHEN g.ino_id < 10 THEN '000' WHEN g.ino_id < 100 THEN '00' WHEN g.ino_id < 1000 THEN '0' ELSE '' END || CAST(g.ino_id AS TEXT) FROM GL_accvouch g WHERE g.coutno_id = (SELECT l.cClue FROM SaleBillVouchs l WHERE l.AutoID = (SELECT MIN(m.AutoID) FROM SaleBillVouchs m WHERE m.SBVID = s.SBVID)) AND g.inid = 1 LIMIT 1) AS cPZNum,
       (SELECT g.doutbilldate FROM GL_accvouch g WHERE g.coutno_id = (SELECT l.cClue FROM SaleBillVouchs l WHERE l.AutoID = (SELECT MIN(m.AutoID) FROM SaleBillVouchs m WHERE m.SBVID = s.SBVID)) AND g.inid = 1 LIMIT 1) AS doutbilldate,
       s.cHeadCode AS cCode, s.cPayCode, s.cSTCode AS cSPTCode, s.cSOCode AS cOrderCode, s.cBusType,
       CASE WHEN s.bReturnFlag = 1 THEN 0 ELSE 1 END AS bd_c, CAST(NULL AS TEXT) AS dSDate, s.cMemo AS cDigest,
       s.cDefine1, s.cDefine2, s.cDefine3, s.cDefine4, s.cDefine5, s.cDefine6, s.cDefine7, s.cDefine8, s.cDefine9, s.cDefine10, s.cDefine11, s.cDefine12, s.cDefine13, s.cDefine14, s.cDefine15, s.cDefine16
FROM SaleBillVouch s;

CREATE VIEW Ap_PurBill AS
SELECT LinkID, iLinkKey, cLineTable, cVouchType, cTypeName, cVouchID, dVouchDate, cAccountPDate, cDwCode, cDwName, cDwAbbName, cAuthID, cDeptCode, cDepName, cPerson, cPersonName, cOperator, cCheckMan, cChecker, cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, iRAmount_f, cPZNum, doutbilldate, cCode, cPayCode, cSPTCode, cOrderCode, cBusType, bd_c, dSDate, cDigest, cDefine1, cDefine2, cDefine3, cDefine4, cDefine5, cDefine6, cDefine7, cDefine8, cDefine9, cDefine10, cDefine11, cDefine12, cDefine13, cDefine14, cDefine15, cDefine16
FROM (
SELECT CAST(p.PBVID AS TEXT) AS LinkID, p.PBVID AS iLinkKey, 'P' AS cLineTable, p.cPBVBillType AS cVouchType,
       (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = p.cPBVBillType) AS cTypeName,
       p.cPBVCode AS cVouchID, p.dPBVDate AS dVouchDate, p.cAccountPDate, p.cUnitCode AS cDwCode, (SELECT d.cVenName FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cDwName,
       (SELECT d.cVenAbbName FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cDwAbbName, (SELECT d.iid FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cAuthID, p.cDepCode AS cDeptCode, (SELECT p.cDepName FROM Department p WHERE p.cDepCode = p.cDepCode) AS cDepName,
       p.cPersonCode AS cPerson, (SELECT p.cPersonName FROM Person p WHERE p.cPersonCode = p.cPersonCode) AS cPersonName, p.cPBVMaker AS cOperator, p.cPBVVerifier AS cCheckMan,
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
       (SELECT d.cVenAbbName FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cDwAbbName, (SELECT d.iid FROM Vendor d WHERE d.cVenCode = p.cUnitCode) AS cAuthID, p.cDepCode AS cDeptCode, (SELECT p.cDepName FROM Department p WHERE p.cDepCode = p.cDepCode) AS cDepName,
       p.cPersonCode AS cPerson, (SELECT p.cPersonName FROM Person p WHERE p.cPersonCode = p.cPersonCode) AS cPersonName, p.cPBVMaker AS cOperator, p.cPBVVerifier AS cCheckMan,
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

CREATE VIEW Ap_ARVch AS
SELECT v.cLink AS LinkID, v.Auto_ID AS iLinkKey, 'V' AS cLineTable, v.cVouchType, (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = v.cVouchType) AS cTypeName,
       v.cVouchID, v.dVouchDate, v.cAccountPDate, v.cDwCode, (SELECT c.cCusName FROM Customer c WHERE c.cCusCode = v.cDwCode) AS cDwName,
       (SELECT c.cCusAbbName FROM Customer c WHERE c.cCusCode = v.cDwCode) AS cDwAbbName, (SELECT c.iid FROM Customer c WHERE c.cCusCode = v.cDwCode) AS cAuthID, v.cDeptCode, (SELECT p.cDepName FROM Department p WHERE p.cDepCode = v.cDeptCode) AS cDepName,
       v.cPerson, (SELECT p.cPersonName FROM Person p WHERE p.cPersonCode = v.cPerson) AS cPersonName, v.cOperator, v.cCheckMan, CAST(NULL AS TEXT) AS cChecker,
       v.cexch_name, v.iExchRate, v.iAmount, v.iAmount_f, v.iRAmount, v.iRAmount_f,
       (SELECT g.csign || '-' || CASE WHEN g.ino_id < 10 THEN '000' WHEN g.ino_id < 100 THEN '00' WHEN g.ino_id < 1000 THEN '0' ELSE '' END || CAST(g.ino_id AS TEXT) FROM GL_accvouch g WHERE g.coutno_id = v.cPZID AND g.inid = 1 LIMIT 1) AS cPZNum,
       (SELECT g.doutbilldate FROM GL_accvouch g WHERE g.coutno_id = v.cPZID AND g.inid = 1 LIMIT 1) AS doutbilldate,
       v.cCode, v.cPayCode, CAST(NULL AS TEXT) AS cSPTCode, CAST(NULL AS TEXT) AS cOrderCode,
       CAST(NULL AS TEXT) AS cBusType, v.bd_c, CAST(NULL AS TEXT) AS dSDate, v.cDigest,
       v.cDefine1, v.cDefine2, v.cDefine3, v.cDefine4, v.cDefine5, v.cDefine6, v.cDefine7, v.cDefine8, v.cDefine9, v.cDefine10, v.cDefine11, v.cDefine12, v.cDefine13, v.cDefine14, v.cDefine15, v.cDefine16
FROM Ap_Vouch v
WHERE v.cFlag = 'AR';

CREATE VIEW Ap_APVch AS
SELECT v.cLink AS LinkID, v.Auto_ID AS iLinkKey, 'V' AS cLineTable, v.cVouchType, (SELECT t.cTypeName FROM Ap_VouchType t WHERE t.cTypeCode = v.cVouchType) AS cTypeName,
       v.cVouchID, v.dVouchDate, v.cAccountPDate, v.cDwCode, (SELECT d.cVenName FROM Vendor d WHERE d.cVenCode = v.cDwCode) AS cDwName,
       (SELECT d.cVenAbbName FROM Vendor d WHERE d.cVenCode = v.cDwCode) AS cDwAbbName, (SELECT d.iid FROM Vendor d WHERE d.cVenCode = v.cDwCode) AS cAuthID, v.cDeptCode, (SELECT p.cDepName FROM Department p WHERE p.cDepCode = v.cDeptCode) AS cDepName,
       v.cPerson, (SELECT p.cPersonName FROM Person p WHERE p.cPersonCode = v.cPerson) AS cPersonName, v.cOperator, v.cCheckMan, CAST(NULL AS TEXT) AS cChecker,
       v.cexch_name, v.iExchRate, v.iAmount, v.iAmount_f, v.iRAmount, v.iRAmount_f,
       (SELECT g.csign || '-' || CASE WHEN g.ino_id < 10 THEN '000' WHEN g.ino_id < 100 THEN '00' WHEN g.ino_id < 1000 THEN '0' ELSE '' END || CAST(g.ino_id AS TEXT) FROM GL_accvouch g WHERE g.coutno_id = v.cPZID AND g.inid = 1 LIMIT 1) AS cPZNum,
       (SELECT g.doutbilldate FROM GL_accvouch g WHERE g.coutno_id = v.cPZID AND g.inid = 1 LIMIT 1) AS doutbilldate,
       v.cCode, v.cPayCode, CAST(NULL AS TEXT) AS cSPTCode, CAST(NULL AS TEXT) AS cOrderCode,
       CAST(NULL AS TEXT) AS cBusType, v.bd_c, CAST(NULL AS TEXT) AS dSDate, v.cDigest,
       v.cDefine1, v.cDefine2, v.cDefine3, v.cDefine4, v.cDefine5, v.cDefine6, v.cDefine7, v.cDefine8, v.cDefine9, v.cDefine10, v.cDefine11, v.cDefine12, v.cDefine13, v.cDefine14, v.cDefine15, v.cDefine16
FROM Ap_Vouch v
WHERE v.cFlag = 'AP';
