-- A document's settlement history reads the detail-ledger rows naming it
-- as their counter document whatever their side, and a processing's rows
-- by its number alone: both seek instead of reading the ledger whole.
CREATE INDEX ix_Ap_Detail_counter ON Ap_Detail (cCoVouchType, cCoVouchID);
CREATE INDEX ix_Ap_Detail_cancel ON Ap_Detail (cCancelNo);
