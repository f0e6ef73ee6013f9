-- Counters behind the processing numbers. On PostgreSQL the numbers are
-- drawn from this table; on SQLite from the same table in a counter file
-- beside the account file, so drawing never waits on the caller's lock.
CREATE TABLE Ap_CancelNo (
    cType TEXT NOT NULL,
    cFlag TEXT NOT NULL,
    cID TEXT NOT NULL DEFAULT '',
    iCancelNo BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (cType, cFlag, cID)
);
