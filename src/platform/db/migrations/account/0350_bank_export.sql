-- The export of payments to online banking.
--
-- AR_CloseR / AP_CloseP: the side's daily receipts and payments as the
-- export reads them, with the partner's name under the side's own name
-- and as cDwName. LinkID is the bill's iID; bChecked tells an audited bill
-- (a checker is set), so that a condition asks for it as for the other
-- flags.
CREATE VIEW AR_CloseR AS
SELECT b.iID AS LinkID, b.iID, b.Zorvts, b.cFlag, b.cVouchType, t.cTypeName, b.cVouchID, b.dVouchDate, b.iPeriod,
       b.cDwCode, c.cCusName, c.cCusName AS cDwName, b.cDeptCode, d.cDepName, b.cPerson, p.cPersonName,
       b.cSSCode, s.cSSName, b.cNoteNo, b.cCode, b.cBank, b.cBankAccount, b.cNatBank, b.cNatBankAccount,
       b.cexch_name, b.iExchRate, b.iAmount_f, b.iAmount, b.iRAmount_f, b.iRAmount, b.cDigest,
       b.cOperator, b.cCheckMan, CASE WHEN COALESCE(b.cCheckMan, '') <> '' THEN 1 ELSE 0 END AS bChecked,
       COALESCE(b.bToBank, 0) AS bToBank, COALESCE(b.bFromBank, 0) AS bFromBank, COALESCE(b.bSure, 0) AS bSure,
       b.bEAFControl, b.iPayForOther, c.iid AS cAuthID
FROM Ap_CloseBill b
LEFT JOIN Customer c ON c.cCusCode = b.cDwCode
LEFT JOIN Department d ON d.cDepCode = b.cDeptCode
LEFT JOIN Person p ON p.cPersonCode = b.cPerson
LEFT JOIN SettleStyle s ON s.cSSCode = b.cSSCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
WHERE b.cFlag = 'AR' AND COALESCE(b.bStartFlag, 0) = 0;

CREATE VIEW AP_CloseP AS
SELECT b.iID AS LinkID, b.iID, b.Zorvts, b.cFlag, b.cVouchType, t.cTypeName, b.cVouchID, b.dVouchDate, b.iPeriod,
       b.cDwCode, v.cVenName, v.cVenName AS cDwName, b.cDeptCode, d.cDepName, b.cPerson, p.cPersonName,
       b.cSSCode, s.cSSName, b.cNoteNo, b.cCode, b.cBank, b.cBankAccount, b.cNatBank, b.cNatBankAccount,
       b.cexch_name, b.iExchRate, b.iAmount_f, b.iAmount, b.iRAmount_f, b.iRAmount, b.cDigest,
       b.cOperator, b.cCheckMan, CASE WHEN COALESCE(b.cCheckMan, '') <> '' THEN 1 ELSE 0 END AS bChecked,
       COALESCE(b.bToBank, 0) AS bToBank, COALESCE(b.bFromBank, 0) AS bFromBank, COALESCE(b.bSure, 0) AS bSure,
       b.bEAFControl, b.iPayForOther, v.iid AS cAuthID
FROM Ap_CloseBill b
LEFT JOIN Vendor v ON v.cVenCode = b.cDwCode
LEFT JOIN Department d ON d.cDepCode = b.cDeptCode
LEFT JOIN Person p ON p.cPersonCode = b.cPerson
LEFT JOIN SettleStyle s ON s.cSSCode = b.cSSCode
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
WHERE b.cFlag = 'AP' AND COALESCE(b.bStartFlag, 0) = 0;

-- The ISO 4217 code of the local currency (foreign ones carry theirs in
-- foreigncurrency.cexch_code): a bank file names currencies by code.
INSERT INTO AccInformation (cSysID, cID, cName, cCaption, cValue) VALUES
    ('AA', '51', 'cBaseExchCode', '本位币代码', 'CNY');

-- One row per payment handed to online banking, with what the bank file
-- says of it, taken when it was exported; cMsgId stays empty until the
-- transfer is written into a file (the file's message id).
CREATE TABLE arap_BankTransfer (
    iTransferID @ID@,
    cFlag TEXT NOT NULL,
    iBillID BIGINT NOT NULL,
    cVouchID TEXT NOT NULL,
    dExport TEXT,
    dExecute TEXT,
    cOperator TEXT,
    cDebtorAccount TEXT NOT NULL,
    cDebtorBank TEXT,
    cCreditorName TEXT NOT NULL,
    cCreditorAccount TEXT NOT NULL,
    cCreditorBank TEXT,
    cCurrencyCode TEXT NOT NULL,
    iAmount BIGINT NOT NULL,
    cRemittance TEXT,
    cMsgId TEXT
);
CREATE INDEX ix_arap_BankTransfer_msg ON arap_BankTransfer (cFlag, cMsgId);
CREATE INDEX ix_arap_BankTransfer_bill ON arap_BankTransfer (iBillID);
