-- The documents the debt analysis adds to the posted debt while they are
-- not audited yet, with the partner's attributes the analysis groups by
-- (class, head office, district, head department and person), its credit
-- line and its iid (cAuthID) for the data rights. Every document of the
-- side is listed: the analysis itself asks for the unaudited ones.

-- Sales invoices, one row per line (the inventory objects group by line).
CREATE VIEW Ap_SalBillCust AS
SELECT h.cCusCode AS cDwCode, c.cCusName AS cDwName, c.cCusAbbName AS cDwAbbName,
       c.cCCCode AS cDwCCode, cc.cCCName AS cDwCName, c.cCusHeadCode AS cHDwCode, hc.cCusName AS cHDwName,
       c.cDCCode AS cDwDCode, dc.cDCName AS cDCName, h.cDepCode AS cDeptCode, dp.cDepName,
       c.cCusDepart AS cHDptCode, hdp.cDepName AS cHDepName, h.cPersonCode AS cPerson, ps.cPersonName,
       c.cCusPPerson AS cHPsnCode, hps.cPersonName AS cHPersonName,
       l.cInvCode, iv.cInvName, iv.cInvCCode, ivc.cInvCName,
       c.iCusCreLine AS iCreLine, c.iid AS cAuthID, h.cexch_name,
       h.dDate AS dVouchDate, h.cVerifier AS cCheckMan, h.cInvalider,
       l.iNatSum AS iAmount, l.iSum AS iAmount_f, l.iQuantity AS iAmount_s,
       t.cTypeName, h.cSBVCode AS cVouchID, h.cVouchType, h.cAccountPDate
FROM SaleBillVouch h
INNER JOIN SaleBillVouchs l ON l.SBVID = h.SBVID
LEFT JOIN Customer c ON c.cCusCode = h.cCusCode
LEFT JOIN CustomerClass cc ON cc.cCCCode = c.cCCCode
LEFT JOIN Customer hc ON hc.cCusCode = c.cCusHeadCode
LEFT JOIN DistrictClass dc ON dc.cDCCode = c.cDCCode
LEFT JOIN Department dp ON dp.cDepCode = h.cDepCode
LEFT JOIN Department hdp ON hdp.cDepCode = c.cCusDepart
LEFT JOIN Person ps ON ps.cPersonCode = h.cPersonCode
LEFT JOIN Person hps ON hps.cPersonCode = c.cCusPPerson
LEFT JOIN Inventory iv ON iv.cInvCode = l.cInvCode
LEFT JOIN InventoryClass ivc ON ivc.cInvCCode = iv.cInvCCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = h.cVouchType AND t.cFlag LIKE '%R%';

-- Purchase and outsourcing invoices, one row per line.
CREATE VIEW Ap_PurBillVend AS
SELECT h.cVenCode AS cDwCode, v.cVenName AS cDwName, v.cVenAbbName AS cDwAbbName,
       v.cVCCode AS cDwCCode, vc.cVCName AS cDwCName, v.cVenHeadCode AS cHDwCode, hv.cVenName AS cHDwName,
       v.cDCCode AS cDwDCode, dc.cDCName AS cDCName, h.cDepCode AS cDeptCode, dp.cDepName,
       v.cVenDepart AS cHDptCode, hdp.cDepName AS cHDepName, h.cPersonCode AS cPerson, ps.cPersonName,
       v.cVenPPerson AS cHPsnCode, hps.cPersonName AS cHPersonName,
       h.cInvCode, iv.cInvName, iv.cInvCCode, ivc.cInvCName,
       v.iVenCreLine AS iCreLine, v.iid AS cAuthID, h.cExch_Name AS cexch_name,
       h.dPBVDate AS dVouchDate, h.cPBVVerifier AS cCheckMan, h.iNetLock,
       h.iSum AS iAmount, h.iOriSum AS iAmount_f, h.iPBVQuantity AS iAmount_s,
       t.cTypeName, h.cPBVCode AS cVouchID, h.cPBVBillType AS cVouchType, h.cAccountPDate
FROM (SELECT p.cVenCode, p.cDepCode, p.cPersonCode, p.cExch_Name, p.dPBVDate, p.cPBVVerifier, p.iNetLock,
             p.cPBVCode, p.cPBVBillType, p.cAccountPDate, l.cInvCode, l.iSum, l.iOriSum, l.iPBVQuantity
      FROM PurBillVouch p INNER JOIN PurBillVouchs l ON l.PBVID = p.PBVID
      UNION ALL
      SELECT p.cVenCode, p.cDepCode, p.cPersonCode, p.cExch_Name, p.dPBVDate, p.cPBVVerifier, COALESCE(p.iNetLock, 0),
             p.cPBVCode, p.cPBVBillType, p.cAccountPDate, l.cInvCode, l.iSum, l.iOriSum, l.iPBVQuantity
      FROM OM_PurBillVouch p INNER JOIN OM_PurBillVouchs l ON l.PBVID = p.PBVID) h
LEFT JOIN Vendor v ON v.cVenCode = h.cVenCode
LEFT JOIN VendorClass vc ON vc.cVCCode = v.cVCCode
LEFT JOIN Vendor hv ON hv.cVenCode = v.cVenHeadCode
LEFT JOIN DistrictClass dc ON dc.cDCCode = v.cDCCode
LEFT JOIN Department dp ON dp.cDepCode = h.cDepCode
LEFT JOIN Department hdp ON hdp.cDepCode = v.cVenDepart
LEFT JOIN Person ps ON ps.cPersonCode = h.cPersonCode
LEFT JOIN Person hps ON hps.cPersonCode = v.cVenPPerson
LEFT JOIN Inventory iv ON iv.cInvCode = h.cInvCode
LEFT JOIN InventoryClass ivc ON ivc.cInvCCode = iv.cInvCCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = h.cPBVBillType AND t.cFlag LIKE '%P%';

-- Other receivable and payable documents, one row per document.
CREATE VIEW Ap_VouchCust AS
SELECT a.cDwCode, c.cCusName AS cDwName, c.cCusAbbName AS cDwAbbName,
       c.cCCCode AS cDwCCode, cc.cCCName AS cDwCName, c.cCusHeadCode AS cHDwCode, hc.cCusName AS cHDwName,
       c.cDCCode AS cDwDCode, dc.cDCName AS cDCName, a.cDeptCode, dp.cDepName,
       c.cCusDepart AS cHDptCode, hdp.cDepName AS cHDepName, a.cPerson, ps.cPersonName,
       c.cCusPPerson AS cHPsnCode, hps.cPersonName AS cHPersonName,
       CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS cInvName, CAST(NULL AS TEXT) AS cInvCCode,
       CAST(NULL AS TEXT) AS cInvCName,
       c.iCusCreLine AS iCreLine, c.iid AS cAuthID, a.cexch_name, a.dVouchDate, a.cCheckMan, a.bd_c AS bD_c,
       a.iAmount, a.iAmount_f, a.iAmount_s, t.cTypeName, a.cVouchID, a.cVouchType, a.cAccountPDate
FROM Ap_Vouch a
LEFT JOIN Customer c ON c.cCusCode = a.cDwCode
LEFT JOIN CustomerClass cc ON cc.cCCCode = c.cCCCode
LEFT JOIN Customer hc ON hc.cCusCode = c.cCusHeadCode
LEFT JOIN DistrictClass dc ON dc.cDCCode = c.cDCCode
LEFT JOIN Department dp ON dp.cDepCode = a.cDeptCode
LEFT JOIN Department hdp ON hdp.cDepCode = c.cCusDepart
LEFT JOIN Person ps ON ps.cPersonCode = a.cPerson
LEFT JOIN Person hps ON hps.cPersonCode = c.cCusPPerson
LEFT JOIN Ap_VouchType t ON t.cTypeCode = a.cVouchType AND t.cFlag LIKE '%R%'
WHERE a.cFlag = 'AR';

CREATE VIEW Ap_VouchVend AS
SELECT a.cDwCode, v.cVenName AS cDwName, v.cVenAbbName AS cDwAbbName,
       v.cVCCode AS cDwCCode, vc.cVCName AS cDwCName, v.cVenHeadCode AS cHDwCode, hv.cVenName AS cHDwName,
       v.cDCCode AS cDwDCode, dc.cDCName AS cDCName, a.cDeptCode, dp.cDepName,
       v.cVenDepart AS cHDptCode, hdp.cDepName AS cHDepName, a.cPerson, ps.cPersonName,
       v.cVenPPerson AS cHPsnCode, hps.cPersonName AS cHPersonName,
       CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS cInvName, CAST(NULL AS TEXT) AS cInvCCode,
       CAST(NULL AS TEXT) AS cInvCName,
       v.iVenCreLine AS iCreLine, v.iid AS cAuthID, a.cexch_name, a.dVouchDate, a.cCheckMan, a.bd_c AS bD_c,
       a.iAmount, a.iAmount_f, a.iAmount_s, t.cTypeName, a.cVouchID, a.cVouchType, a.cAccountPDate
FROM Ap_Vouch a
LEFT JOIN Vendor v ON v.cVenCode = a.cDwCode
LEFT JOIN VendorClass vc ON vc.cVCCode = v.cVCCode
LEFT JOIN Vendor hv ON hv.cVenCode = v.cVenHeadCode
LEFT JOIN DistrictClass dc ON dc.cDCCode = v.cDCCode
LEFT JOIN Department dp ON dp.cDepCode = a.cDeptCode
LEFT JOIN Department hdp ON hdp.cDepCode = v.cVenDepart
LEFT JOIN Person ps ON ps.cPersonCode = a.cPerson
LEFT JOIN Person hps ON hps.cPersonCode = v.cVenPPerson
LEFT JOIN Ap_VouchType t ON t.cTypeCode = a.cVouchType AND t.cFlag LIKE '%P%'
WHERE a.cFlag = 'AP';

-- Receipts (AR) and payments (AP), one row per bill.
CREATE VIEW Ap_CloseCust AS
SELECT b.cDwCode, c.cCusName AS cDwName, c.cCusAbbName AS cDwAbbName,
       c.cCCCode AS cDwCCode, cc.cCCName AS cDwCName, c.cCusHeadCode AS cHDwCode, hc.cCusName AS cHDwName,
       c.cDCCode AS cDwDCode, dc.cDCName AS cDCName, b.cDeptCode, dp.cDepName,
       c.cCusDepart AS cHDptCode, hdp.cDepName AS cHDepName, b.cPerson, ps.cPersonName,
       c.cCusPPerson AS cHPsnCode, hps.cPersonName AS cHPersonName,
       CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS cInvName, CAST(NULL AS TEXT) AS cInvCCode,
       CAST(NULL AS TEXT) AS cInvCName,
       c.iCusCreLine AS iCreLine, c.iid AS cAuthID, b.cexch_name, b.dVouchDate, b.cCheckMan, b.cVouchType,
       t.cTypeName, b.cVouchID, b.dVouchDate AS cAccountPDate, b.iAmount, b.iAmount_f,
       CAST(0 AS DOUBLE PRECISION) AS iAmount_s
FROM Ap_CloseBill b
LEFT JOIN Customer c ON c.cCusCode = b.cDwCode
LEFT JOIN CustomerClass cc ON cc.cCCCode = c.cCCCode
LEFT JOIN Customer hc ON hc.cCusCode = c.cCusHeadCode
LEFT JOIN DistrictClass dc ON dc.cDCCode = c.cDCCode
LEFT JOIN Department dp ON dp.cDepCode = b.cDeptCode
LEFT JOIN Department hdp ON hdp.cDepCode = c.cCusDepart
LEFT JOIN Person ps ON ps.cPersonCode = b.cPerson
LEFT JOIN Person hps ON hps.cPersonCode = c.cCusPPerson
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType AND t.cFlag LIKE '%R%'
WHERE b.cFlag = 'AR';

CREATE VIEW Ap_CloseVend AS
SELECT b.cDwCode, v.cVenName AS cDwName, v.cVenAbbName AS cDwAbbName,
       v.cVCCode AS cDwCCode, vc.cVCName AS cDwCName, v.cVenHeadCode AS cHDwCode, hv.cVenName AS cHDwName,
       v.cDCCode AS cDwDCode, dc.cDCName AS cDCName, b.cDeptCode, dp.cDepName,
       v.cVenDepart AS cHDptCode, hdp.cDepName AS cHDepName, b.cPerson, ps.cPersonName,
       v.cVenPPerson AS cHPsnCode, hps.cPersonName AS cHPersonName,
       CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS cInvName, CAST(NULL AS TEXT) AS cInvCCode,
       CAST(NULL AS TEXT) AS cInvCName,
       v.iVenCreLine AS iCreLine, v.iid AS cAuthID, b.cexch_name, b.dVouchDate, b.cCheckMan, b.cVouchType,
       t.cTypeName, b.cVouchID, b.dVouchDate AS cAccountPDate, b.iAmount, b.iAmount_f,
       CAST(0 AS DOUBLE PRECISION) AS iAmount_s
FROM Ap_CloseBill b
LEFT JOIN Vendor v ON v.cVenCode = b.cDwCode
LEFT JOIN VendorClass vc ON vc.cVCCode = v.cVCCode
LEFT JOIN Vendor hv ON hv.cVenCode = v.cVenHeadCode
LEFT JOIN DistrictClass dc ON dc.cDCCode = v.cDCCode
LEFT JOIN Department dp ON dp.cDepCode = b.cDeptCode
LEFT JOIN Department hdp ON hdp.cDepCode = v.cVenDepart
LEFT JOIN Person ps ON ps.cPersonCode = b.cPerson
LEFT JOIN Person hps ON hps.cPersonCode = v.cVenPPerson
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType AND t.cFlag LIKE '%P%'
WHERE b.cFlag = 'AP';

-- The bills the last receipt (payment) is read from.
CREATE VIEW Ap_CloseCust_V AS
SELECT cDwCode, cVouchType, dVouchDate, cexch_name AS cExch_Name, cCheckMan, iAmount, iAmount_f
FROM Ap_CloseBill WHERE cFlag = 'AR';

CREATE VIEW Ap_CloseVend_V AS
SELECT cDwCode, cVouchType, dVouchDate, cexch_name AS cExch_Name, cCheckMan, iAmount, iAmount_f
FROM Ap_CloseBill WHERE cFlag = 'AP';

-- The last purchase of a vendor is looked up by invoice unit and date.
CREATE INDEX ix_PurBillVouch_unit_date ON PurBillVouch (cUnitCode, dPBVDate);
