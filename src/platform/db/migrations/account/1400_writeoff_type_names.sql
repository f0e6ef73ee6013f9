-- The write-off sheet's settlement lines carry their document type's name,
-- which the sheet shows where the type code stood.

DROP VIEW Ar_Hxjsd;

CREATE VIEW Ar_Hxjsd AS
SELECT h.iID, h.cVouchType, t.cTypeName, h.cVouchID, l.ID, l.cCusVen AS cDwCode,
       c.cCusName AS cDwName, c.iid AS cAuthID,
       h.dVouchDate, h.cexch_name AS cExch_Name, h.iExchRate,
       CASE WHEN l.iType = 1 THEN '预收款' ELSE '应收款' END AS iType,
       CASE WHEN l.iType = 1 THEN 1 ELSE 0 END AS bPrePay,
       l.iAmt AS iAmount, l.iAmt_f AS iAmount_f, l.iRAmt AS iRAmount, l.iRAmt_f AS iRAmount_f,
       COALESCE(l.cDepCode, h.cDeptCode) AS cDeptCode, COALESCE(l.cPersonCode, h.cPerson) AS cPerson,
       h.cSSCode, ss.cSSName, h.cNoteNo, h.cBank, h.cBankAccount,
       COALESCE(l.cOrderID, h.cOrderNo) AS cOrderNo, COALESCE(l.cConID, h.cContractID) AS cContractID,
       h.cCode, l.cKm AS cCCode, l.cXmClass AS ccitem_class, l.cXm AS ccitemcode,
       h.cDigest, h.cOperator, h.cCheckMan, h.cCancelMan, h.bStartFlag
FROM Ap_CloseBill h
JOIN Ap_CloseBills l ON l.iID = h.iID
LEFT JOIN Ap_VouchType t ON t.cTypeCode = h.cVouchType
LEFT JOIN Customer c ON c.cCusCode = l.cCusVen
LEFT JOIN SettleStyle ss ON ss.cSSCode = h.cSSCode
WHERE h.cFlag = 'AR' AND COALESCE(h.cCheckMan, '') <> '' AND COALESCE(l.iType, 0) < 2 AND l.iRAmt_f <> 0;

DROP VIEW Ap_Hxjsd;

CREATE VIEW Ap_Hxjsd AS
SELECT h.iID, h.cVouchType, t.cTypeName, h.cVouchID, l.ID, l.cCusVen AS cDwCode,
       c.cVenName AS cDwName, c.iid AS cAuthID,
       h.dVouchDate, h.cexch_name AS cExch_Name, h.iExchRate,
       CASE WHEN l.iType = 1 THEN '预付款' ELSE '应付款' END AS iType,
       CASE WHEN l.iType = 1 THEN 1 ELSE 0 END AS bPrePay,
       l.iAmt AS iAmount, l.iAmt_f AS iAmount_f, l.iRAmt AS iRAmount, l.iRAmt_f AS iRAmount_f,
       COALESCE(l.cDepCode, h.cDeptCode) AS cDeptCode, COALESCE(l.cPersonCode, h.cPerson) AS cPerson,
       h.cSSCode, ss.cSSName, h.cNoteNo, h.cBank, h.cBankAccount,
       COALESCE(l.cOrderID, h.cOrderNo) AS cOrderNo, COALESCE(l.cConID, h.cContractID) AS cContractID,
       h.cCode, l.cKm AS cCCode, l.cXmClass AS ccitem_class, l.cXm AS ccitemcode,
       h.cDigest, h.cOperator, h.cCheckMan, h.cCancelMan, h.bStartFlag
FROM Ap_CloseBill h
JOIN Ap_CloseBills l ON l.iID = h.iID
LEFT JOIN Ap_VouchType t ON t.cTypeCode = h.cVouchType
LEFT JOIN Vendor c ON c.cVenCode = l.cCusVen
LEFT JOIN SettleStyle ss ON ss.cSSCode = h.cSSCode
WHERE h.cFlag = 'AP' AND COALESCE(h.cCheckMan, '') <> '' AND COALESCE(l.iType, 0) < 2 AND l.iRAmt_f <> 0;
