-- The note views again: the name beside a processing's unit code is the
-- endorsee vendor's (the code an endorsement keeps in its cBank), not a
-- bank's; a discount keeps the bank's name itself and gets none.
DROP VIEW Ap_NoteCust;
DROP VIEW Ap_NoteVend;

CREATE VIEW Ap_NoteCust AS
SELECT n.Auto_ID, n.cFlag, n.cVouchType, n.cVouchID, n.cDwCode, n.cEndorser, n.cDeptCode, n.cPerson,
       n.dReceiptDate, n.dSignDate, n.dExpireDate, n.iRate, n.iRAmount, n.iEndorAmount,
       n.cBank AS cBank1, n.iAmount AS iAmount1, CAST(n.Zorvts AS TEXT) AS Zorvts,
       t.cTypeName, c.cCusName AS cDwName, e.cCusName AS cEndName, dp.cDepName, ps.cPersonName,
       c.iid AS cAuthID, e.iid AS cAuthID2,
       s.ID, s.cProcStyle, s.cCancelNo, s.dDate, s.iIntrest, s.iExpense, s.iDisctIntrest,
       s.cBank AS cBank2, u.cVenName AS cBankName, s.iAmount AS iAmount2, s.cOperator AS coperator2,
       pt.cTypeName AS cProcName, s.cPZID AS cPzID, n.cexch_name
FROM Ap_Note n
LEFT JOIN Ap_Note_Sub s ON s.cLink = n.cLink
LEFT JOIN Ap_VouchType t ON t.cTypeCode = n.cVouchType
LEFT JOIN Ap_VouchType pt ON pt.cTypeCode = s.cProcStyle
LEFT JOIN Customer c ON c.cCusCode = n.cDwCode
LEFT JOIN Customer e ON e.cCusCode = n.cEndorser
LEFT JOIN Department dp ON dp.cDepCode = n.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = n.cPerson
LEFT JOIN Vendor u ON u.cVenCode = s.cBank AND s.cProcStyle = '9E'
WHERE n.cFlag = 'AR';

CREATE VIEW Ap_NoteVend AS
SELECT n.Auto_ID, n.cFlag, n.cVouchType, n.cVouchID, n.cDwCode, n.cEndorser, n.cDeptCode, n.cPerson,
       n.dReceiptDate, n.dSignDate, n.dExpireDate, n.iRate, n.iRAmount, n.iEndorAmount,
       n.cBank AS cBank1, n.iAmount AS iAmount1, CAST(n.Zorvts AS TEXT) AS Zorvts,
       t.cTypeName, v.cVenName AS cDwName, e.cVenName AS cEndName, dp.cDepName, ps.cPersonName,
       v.iid AS cAuthID, e.iid AS cAuthID2,
       s.ID, s.cProcStyle, s.cCancelNo, s.dDate, s.iIntrest, s.iExpense, s.iDisctIntrest,
       s.cBank AS cBank2, u.cVenName AS cBankName, s.iAmount AS iAmount2, s.cOperator AS coperator2,
       pt.cTypeName AS cProcName, s.cPZID AS cPzID, n.cexch_name
FROM Ap_Note n
LEFT JOIN Ap_Note_Sub s ON s.cLink = n.cLink
LEFT JOIN Ap_VouchType t ON t.cTypeCode = n.cVouchType
LEFT JOIN Ap_VouchType pt ON pt.cTypeCode = s.cProcStyle
LEFT JOIN Vendor v ON v.cVenCode = n.cDwCode
LEFT JOIN Vendor e ON e.cVenCode = n.cEndorser
LEFT JOIN Department dp ON dp.cDepCode = n.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = n.cPerson
LEFT JOIN Vendor u ON u.cVenCode = s.cBank AND s.cProcStyle = '9E'
WHERE n.cFlag = 'AP';
