-- The document service of other documents: numbering rules per document
-- type, attachments kept in the account database, and the side views of
-- the detail ledger. The counters behind the numbers live beside the
-- processing numbers (Ap_CancelNo, kind = document type), so a number once
-- drawn is never drawn again.

CREATE TABLE arap_NumberRule (
    CardNumber TEXT NOT NULL PRIMARY KEY,
    CardName TEXT,
    bManual INTEGER NOT NULL DEFAULT 0,
    bRetake INTEGER NOT NULL DEFAULT 0,
    cPrefix TEXT NOT NULL DEFAULT '',
    iSerialLen INTEGER NOT NULL DEFAULT 8
);

-- A typed number is kept; a duplicate one is replaced by a fresh number.
INSERT INTO arap_NumberRule (CardNumber, CardName, bManual, bRetake, cPrefix, iSerialLen) VALUES
    ('R0', '应收单', 1, 1, '', 8),
    ('P0', '应付单', 1, 1, '', 8);

CREATE TABLE arap_Attachment (
    ID @ID@,
    cardnum TEXT NOT NULL,
    iKeyID BIGINT NOT NULL,
    cFileName TEXT NOT NULL,
    bContent @BLOB@,
    dAdded TEXT NOT NULL
);
CREATE INDEX ix_arap_Attachment_key ON arap_Attachment (cardnum, iKeyID);

-- The contract master, created ahead of the contract components because
-- the ledger views name contracts.
CREATE TABLE arap_Contract (
    strContractID TEXT NOT NULL PRIMARY KEY,
    strContractName TEXT,
    strContractKind TEXT,
    strContractType TEXT,
    strBisectionUnit TEXT,
    cCharacter TEXT,
    dSignDate TEXT,
    bClosed INTEGER DEFAULT 0
);

-- Detail-ledger rows of the receivables side with the partner's attributes.
CREATE VIEW Ap_DetailCust AS
SELECT d.*,
       CASE WHEN d.iDAmount <> 0 OR d.iDAmount_f <> 0 THEN 1 ELSE 0 END AS bD_c,
       t.cTypeName, ct.cTypeName AS cCoTypeName,
       c.cCusName AS cDwName, c.cCusAbbName AS cDwAbbName,
       c.cCCCode AS cDwCCode, cc.cCCName AS cDwCName,
       c.cCusHeadCode AS cHDwCode, hc.cCusName AS cHDwName,
       c.cDCCode AS cDwDCode, dc.cDCName AS cDCName,
       dp.cDepName, c.cCusDepart AS cHDptCode, hdp.cDepName AS cHDepName,
       ps.cPersonName, c.cCusPPerson AS cHPsnCode, hps.cPersonName AS cHPersonName,
       iv.cInvName, iv.cInvCCode, ivc.cInvCName,
       k.strContractName AS cContractName,
       c.iCusCreLine AS iCreLine, c.iid AS cAuthID
FROM Ap_Detail d
LEFT JOIN Ap_VouchType t ON t.cTypeCode = d.cVouchType AND t.cFlag LIKE '%R%'
LEFT JOIN Ap_VouchType ct ON ct.cTypeCode = d.cCoVouchType AND ct.cFlag LIKE '%R%'
LEFT JOIN Customer c ON c.cCusCode = d.cDwCode
LEFT JOIN CustomerClass cc ON cc.cCCCode = c.cCCCode
LEFT JOIN Customer hc ON hc.cCusCode = c.cCusHeadCode
LEFT JOIN DistrictClass dc ON dc.cDCCode = c.cDCCode
LEFT JOIN Department dp ON dp.cDepCode = d.cDeptCode
LEFT JOIN Department hdp ON hdp.cDepCode = c.cCusDepart
LEFT JOIN Person ps ON ps.cPersonCode = d.cPerson
LEFT JOIN Person hps ON hps.cPersonCode = c.cCusPPerson
LEFT JOIN Inventory iv ON iv.cInvCode = d.cInvCode
LEFT JOIN InventoryClass ivc ON ivc.cInvCCode = iv.cInvCCode
LEFT JOIN arap_Contract k ON k.strContractID = d.cContractID
WHERE d.cFlag = 'AR';

-- The same for the payables side and its vendors.
CREATE VIEW Ap_DetailVend AS
SELECT d.*,
       CASE WHEN d.iDAmount <> 0 OR d.iDAmount_f <> 0 THEN 1 ELSE 0 END AS bD_c,
       t.cTypeName, ct.cTypeName AS cCoTypeName,
       v.cVenName AS cDwName, v.cVenAbbName AS cDwAbbName,
       v.cVCCode AS cDwCCode, vc.cVCName AS cDwCName,
       v.cVenHeadCode AS cHDwCode, hv.cVenName AS cHDwName,
       v.cDCCode AS cDwDCode, dc.cDCName AS cDCName,
       dp.cDepName, v.cVenDepart AS cHDptCode, hdp.cDepName AS cHDepName,
       ps.cPersonName, v.cVenPPerson AS cHPsnCode, hps.cPersonName AS cHPersonName,
       iv.cInvName, iv.cInvCCode, ivc.cInvCName,
       k.strContractName AS cContractName,
       v.iVenCreLine AS iCreLine, v.iid AS cAuthID
FROM Ap_Detail d
LEFT JOIN Ap_VouchType t ON t.cTypeCode = d.cVouchType AND t.cFlag LIKE '%P%'
LEFT JOIN Ap_VouchType ct ON ct.cTypeCode = d.cCoVouchType AND ct.cFlag LIKE '%P%'
LEFT JOIN Vendor v ON v.cVenCode = d.cDwCode
LEFT JOIN VendorClass vc ON vc.cVCCode = v.cVCCode
LEFT JOIN Vendor hv ON hv.cVenCode = v.cVenHeadCode
LEFT JOIN DistrictClass dc ON dc.cDCCode = v.cDCCode
LEFT JOIN Department dp ON dp.cDepCode = d.cDeptCode
LEFT JOIN Department hdp ON hdp.cDepCode = v.cVenDepart
LEFT JOIN Person ps ON ps.cPersonCode = d.cPerson
LEFT JOIN Person hps ON hps.cPersonCode = v.cVenPPerson
LEFT JOIN Inventory iv ON iv.cInvCode = d.cInvCode
LEFT JOIN InventoryClass ivc ON ivc.cInvCCode = iv.cInvCCode
LEFT JOIN arap_Contract k ON k.strContractID = d.cContractID
WHERE d.cFlag = 'AP';
