-- Ledger rows of a processing whose entries net to nothing on every
-- account: no voucher can be made of them, so voucher making marks them
-- and leaves them out of its list. Keyed by the row: row ids are never
-- drawn again, so an undone processing's marks match nothing.
CREATE TABLE arap_NoVoucher (
    Auto_ID BIGINT NOT NULL PRIMARY KEY,
    cReason TEXT NOT NULL
);
