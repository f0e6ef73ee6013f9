-- The receipt and payment list of one side: the side's daily receipts and
-- payments with the names the list shows. LinkID is the bill's iID, the key
-- the list and the location hand on; cAuthID the partner's id for the data
-- rights. The flags of online banking and the bill's origin travel along
-- for the list's guards.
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
WHERE b.cFlag = 'AR' AND COALESCE(b.bStartFlag, 0) = 0;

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
WHERE b.cFlag = 'AP' AND COALESCE(b.bStartFlag, 0) = 0;
