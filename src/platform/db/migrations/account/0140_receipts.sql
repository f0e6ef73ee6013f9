-- Receipts and payments: their numbering rules (kind = side letter + "R"
-- for receipts, "P" for payments), one number per side and type, and the
-- payment control of contracts (a sub-contract's main contract, the
-- control mode and the ratio of its payments to the main contract's
-- receipts).

INSERT INTO arap_NumberRule (CardNumber, CardName, bManual, bRetake, cPrefix, iSerialLen) VALUES
    ('RR', '收款单', 1, 1, '', 8),
    ('RP', '付款单', 1, 1, '', 8),
    ('PR', '收款单', 1, 1, '', 8),
    ('PP', '付款单', 1, 1, '', 8);

-- A bill paid for others repeats its number once per partner (iPayForOther
-- above 0); every other bill's number stands once.
CREATE UNIQUE INDEX ux_Ap_CloseBill_number ON Ap_CloseBill (cFlag, cVouchType, cVouchID) WHERE iPayForOther = 0;

ALTER TABLE arap_Contract ADD COLUMN strParentID TEXT;
ALTER TABLE arap_Contract ADD COLUMN cCtrlMode TEXT;
ALTER TABLE arap_Contract ADD COLUMN dCtrlRate DOUBLE PRECISION;
