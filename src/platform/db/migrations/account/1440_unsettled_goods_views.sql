-- Goods delivered (AR) or received (AP) and not yet invoiced. The
-- dispatch notes get the columns the view needs; received goods get a
-- pair of tables of ours. Nothing in this module writes either: the
-- suite's sales and stock modules do. Only audited notes count as
-- delivered or received; returns carry negative amounts. The open part
-- of a line is what its invoices have not settled yet.

ALTER TABLE dispatchlist ADD COLUMN cVouchType TEXT;
ALTER TABLE dispatchlist ADD COLUMN dDate TEXT;
ALTER TABLE dispatchlist ADD COLUMN cAccountPDate TEXT;
ALTER TABLE dispatchlist ADD COLUMN cCusCode TEXT;
ALTER TABLE dispatchlist ADD COLUMN cDepCode TEXT;
ALTER TABLE dispatchlist ADD COLUMN cPersonCode TEXT;
ALTER TABLE dispatchlist ADD COLUMN cexch_name TEXT;
ALTER TABLE dispatchlist ADD COLUMN iExchRate DOUBLE PRECISION;
ALTER TABLE dispatchlist ADD COLUMN cVerifier TEXT;
ALTER TABLE dispatchlist ADD COLUMN bReturnFlag INTEGER DEFAULT 0;

ALTER TABLE dispatchlists ADD COLUMN iQuantity DOUBLE PRECISION;
ALTER TABLE dispatchlists ADD COLUMN iSum BIGINT DEFAULT 0;
ALTER TABLE dispatchlists ADD COLUMN iNatSum BIGINT DEFAULT 0;
ALTER TABLE dispatchlists ADD COLUMN iSettleQuan DOUBLE PRECISION DEFAULT 0;
ALTER TABLE dispatchlists ADD COLUMN iSettleSum BIGINT DEFAULT 0;
ALTER TABLE dispatchlists ADD COLUMN iNatSettleSum BIGINT DEFAULT 0;

CREATE INDEX ix_dispatchlist_cus ON dispatchlist (cCusCode);

CREATE TABLE arap_GoodsIn (
    ID @ID@,
    cCode TEXT NOT NULL,
    cVouchType TEXT,
    dDate TEXT,
    cAccountPDate TEXT,
    cVenCode TEXT,
    cDepCode TEXT,
    cPersonCode TEXT,
    cexch_name TEXT,
    iExchRate DOUBLE PRECISION,
    cHandler TEXT,
    bRedVouch INTEGER DEFAULT 0
);
CREATE INDEX ix_arap_GoodsIn_ven ON arap_GoodsIn (cVenCode);

CREATE TABLE arap_GoodsIns (
    AutoID @ID@,
    ID BIGINT NOT NULL,
    cInvCode TEXT,
    iQuantity DOUBLE PRECISION,
    iOriSum BIGINT DEFAULT 0,
    iSum BIGINT DEFAULT 0,
    iSettleQuan DOUBLE PRECISION DEFAULT 0,
    iOriSettleSum BIGINT DEFAULT 0,
    iSettleSum BIGINT DEFAULT 0
);
CREATE INDEX ix_arap_GoodsIns_ID ON arap_GoodsIns (ID);

-- One row per open dispatch line.
CREATE VIEW V_OutNotBalance AS
SELECT h.cCusCode AS cDwCode, c.cCusName AS cDwName, c.cCusAbbName AS cDwAbbName,
       c.cCCCode AS cDwCCode, cc.cCCName AS cDwCName, c.cCusHeadCode AS cHDwCode, hc.cCusName AS cHDwName,
       c.cDCCode AS cDwDCode, dc.cDCName AS cDCName, h.cDepCode AS cDeptCode, dp.cDepName,
       c.cCusDepart AS cHDptCode, hdp.cDepName AS cHDepName, h.cPersonCode AS cPerson, ps.cPersonName,
       c.cCusPPerson AS cHPsnCode, hps.cPersonName AS cHPersonName,
       l.cInvCode, iv.cInvName, iv.cInvCCode, ivc.cInvCName,
       c.iCusCreLine AS iCreLine, c.iid AS cAuthID, h.cexch_name AS cExch_Name,
       CASE WHEN h.bReturnFlag = 1 THEN '退货单' ELSE '发货单' END AS cTypeName,
       h.cDLCode AS cVouchID, COALESCE(h.cVouchType, '05') AS cVouchType,
       h.dDate AS dVouchDate, COALESCE(h.cAccountPDate, h.dDate) AS cAccountPDate,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * (COALESCE(l.iNatSum, 0) - COALESCE(l.iNatSettleSum, 0)) AS iAmount,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * (COALESCE(l.iSum, 0) - COALESCE(l.iSettleSum, 0)) AS iAmount_f,
       CASE WHEN h.bReturnFlag = 1 THEN -1 ELSE 1 END * (COALESCE(l.iQuantity, 0) - COALESCE(l.iSettleQuan, 0)) AS iAmount_s
FROM dispatchlist h
INNER JOIN dispatchlists l ON l.DLID = h.DLID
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
WHERE COALESCE(h.cVerifier, '') <> ''
  AND (COALESCE(l.iSum, 0) <> COALESCE(l.iSettleSum, 0) OR COALESCE(l.iNatSum, 0) <> COALESCE(l.iNatSettleSum, 0));

-- One row per open received-goods line.
CREATE VIEW V_InNotBalance AS
SELECT h.cVenCode AS cDwCode, v.cVenName AS cDwName, v.cVenAbbName AS cDwAbbName,
       v.cVCCode AS cDwCCode, vc.cVCName AS cDwCName, v.cVenHeadCode AS cHDwCode, hv.cVenName AS cHDwName,
       v.cDCCode AS cDwDCode, dc.cDCName AS cDCName, h.cDepCode AS cDeptCode, dp.cDepName,
       v.cVenDepart AS cHDptCode, hdp.cDepName AS cHDepName, h.cPersonCode AS cPerson, ps.cPersonName,
       v.cVenPPerson AS cHPsnCode, hps.cPersonName AS cHPersonName,
       l.cInvCode, iv.cInvName, iv.cInvCCode, ivc.cInvCName,
       v.iVenCreLine AS iCreLine, v.iid AS cAuthID, h.cexch_name AS cExch_Name,
       CASE WHEN h.bRedVouch = 1 THEN '红字入库单' ELSE '采购入库单' END AS cTypeName,
       h.cCode AS cVouchID, COALESCE(h.cVouchType, '01') AS cVouchType,
       h.dDate AS dVouchDate, COALESCE(h.cAccountPDate, h.dDate) AS cAccountPDate,
       CASE WHEN h.bRedVouch = 1 THEN -1 ELSE 1 END * (COALESCE(l.iSum, 0) - COALESCE(l.iSettleSum, 0)) AS iAmount,
       CASE WHEN h.bRedVouch = 1 THEN -1 ELSE 1 END * (COALESCE(l.iOriSum, 0) - COALESCE(l.iOriSettleSum, 0)) AS iAmount_f,
       CASE WHEN h.bRedVouch = 1 THEN -1 ELSE 1 END * (COALESCE(l.iQuantity, 0) - COALESCE(l.iSettleQuan, 0)) AS iAmount_s
FROM arap_GoodsIn h
INNER JOIN arap_GoodsIns l ON l.ID = h.ID
LEFT JOIN Vendor v ON v.cVenCode = h.cVenCode
LEFT JOIN VendorClass vc ON vc.cVCCode = v.cVCCode
LEFT JOIN Vendor hv ON hv.cVenCode = v.cVenHeadCode
LEFT JOIN DistrictClass dc ON dc.cDCCode = v.cDCCode
LEFT JOIN Department dp ON dp.cDepCode = h.cDepCode
LEFT JOIN Department hdp ON hdp.cDepCode = v.cVenDepart
LEFT JOIN Person ps ON ps.cPersonCode = h.cPersonCode
LEFT JOIN Person hps ON hps.cPersonCode = v.cVenPPerson
LEFT JOIN Inventory iv ON iv.cInvCode = l.cInvCode
LEFT JOIN InventoryClass ivc ON ivc.cInvCCode = iv.cInvCCode
WHERE COALESCE(h.cHandler, '') <> ''
  AND (COALESCE(l.iOriSum, 0) <> COALESCE(l.iOriSettleSum, 0) OR COALESCE(l.iSum, 0) <> COALESCE(l.iSettleSum, 0));
