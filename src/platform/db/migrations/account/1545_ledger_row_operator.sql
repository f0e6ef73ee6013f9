-- Who posted a ledger row: the operator's name, written by the ledger
-- writer with every row of a document's own posting and of a processing
-- (a write-off, a transfer, a note processing ...). Rows written before
-- keep no name.
ALTER TABLE Ap_Detail ADD COLUMN cOperator TEXT;
