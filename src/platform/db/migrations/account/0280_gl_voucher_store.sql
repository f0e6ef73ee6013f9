-- The general ledger's voucher numbers: one counter per period and voucher
-- type, taken inside the save's transaction, so a second saver waits on the
-- row and numbers neither repeat nor skip.

CREATE TABLE arap_GlVouchNo (
    iPeriod INTEGER NOT NULL,
    csign TEXT NOT NULL,
    iLast INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (iPeriod, csign)
);

CREATE UNIQUE INDEX ux_GL_accvouch_line ON GL_accvouch (iPeriod, csign, ino_id, inid);
