-- The amount each bad-debt recovery was booked for (local and foreign),
-- by processing number: the reserve rises by the amount typed, which can
-- differ from the receipt's ledger rows, so the undo lowers it by this.
CREATE TABLE Ar_BadRecovery (
    cCancelNo TEXT NOT NULL PRIMARY KEY,
    iAmount BIGINT NOT NULL DEFAULT 0,
    iAmount_f BIGINT NOT NULL DEFAULT 0
);
