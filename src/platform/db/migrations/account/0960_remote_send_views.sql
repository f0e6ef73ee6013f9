-- The receipts (AR) and payments (AP) the remote transfer sends: every
-- head column of the bill, the names its send list shows and the
-- partner's iid (cAuthID) for the user's data rights. Start-up bills and
-- bills paid for others stay in; the send query leaves them out.
CREATE VIEW Ap_CloseCust_R AS
SELECT b.*, t.cTypeName, c.cCusName AS cDwName, s.cSSName, d.cDepName, p.cPersonName, c.iid AS cAuthID
FROM Ap_CloseBill b
LEFT JOIN Customer c ON c.cCusCode = b.cDwCode
LEFT JOIN Department d ON d.cDepCode = b.cDeptCode
LEFT JOIN Person p ON p.cPersonCode = b.cPerson
LEFT JOIN SettleStyle s ON s.cSSCode = b.cSSCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
WHERE b.cFlag = 'AR';

CREATE VIEW Ap_CloseVend_R AS
SELECT b.*, t.cTypeName, v.cVenName AS cDwName, s.cSSName, d.cDepName, p.cPersonName, v.iid AS cAuthID
FROM Ap_CloseBill b
LEFT JOIN Vendor v ON v.cVenCode = b.cDwCode
LEFT JOIN Department d ON d.cDepCode = b.cDeptCode
LEFT JOIN Person p ON p.cPersonCode = b.cPerson
LEFT JOIN SettleStyle s ON s.cSSCode = b.cSSCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
WHERE b.cFlag = 'AP';
