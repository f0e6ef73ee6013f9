-- The note register reads a side's notes in receipt-date order a window at
-- a time, each window after the last row of the one before: the index
-- walks that order from the row instead of sorting every note per window.
CREATE INDEX ix_Ap_Note_received ON Ap_Note (cFlag, dReceiptDate, Auto_ID);
-- A note sought by its number whatever its kind.
CREATE INDEX ix_Ap_Note_number ON Ap_Note (cFlag, cVouchID);
