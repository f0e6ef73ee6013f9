-- The export of payments to online banking: the bank account as a hidden
-- column of the receipt and payment layouts (the export list and its
-- report read it), and the export's claim on the receivables side as on
-- the payables side.
INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', k.column1, 'cBankAccount', 21, '银行账号', 0, 1500, 0, 0, 1, ''
FROM (VALUES ('AP_Receive'), ('AP_Payment')) AS k;

INSERT INTO UA_Auth (cAuth_ID, cAuth_Name, cSysID, cParent, iKind) VALUES ('AR231', '网上银行', 'AR', 'AR10209', 2);
