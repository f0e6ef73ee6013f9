-- The ledger rows of a receipt or payment line: the receipts aging joins
-- the period's receipt lines to the ledger through iClosesID.
CREATE INDEX ix_Ap_Detail_closes ON Ap_Detail (iClosesID);
