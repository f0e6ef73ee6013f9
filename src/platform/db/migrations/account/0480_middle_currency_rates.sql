-- Rates of different-currency verification: per middle currency, each
-- currency's rate to it and to the local currency, and the allowed
-- difference (an amount in the middle currency, the same on every row of
-- one middle currency). The rows of one middle currency are rewritten as
-- a whole.
CREATE TABLE ap_MidExch (
    cMidExch TEXT NOT NULL,
    cExchName TEXT NOT NULL,
    iMidExchRate DOUBLE PRECISION,
    iExchRate DOUBLE PRECISION,
    iError BIGINT,
    PRIMARY KEY (cMidExch, cExchName)
);
