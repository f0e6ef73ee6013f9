-- Account balances of the general ledger per period: the opening of the
-- period with its direction, the turnover and the closing. The opening
-- reconciliation compares the openings of the accounts a side controls.
CREATE TABLE GL_accsum (
    ccode TEXT NOT NULL,
    iperiod INTEGER NOT NULL,
    cexch_name TEXT,
    cbegind_c TEXT,
    mb BIGINT NOT NULL DEFAULT 0,
    mb_f BIGINT NOT NULL DEFAULT 0,
    md BIGINT NOT NULL DEFAULT 0,
    mc BIGINT NOT NULL DEFAULT 0,
    md_f BIGINT NOT NULL DEFAULT 0,
    mc_f BIGINT NOT NULL DEFAULT 0,
    cendd_c TEXT,
    me BIGINT NOT NULL DEFAULT 0,
    me_f BIGINT NOT NULL DEFAULT 0,
    nb_s DOUBLE PRECISION,
    nd_s DOUBLE PRECISION,
    nc_s DOUBLE PRECISION,
    ne_s DOUBLE PRECISION,
    PRIMARY KEY (ccode, iperiod)
);
