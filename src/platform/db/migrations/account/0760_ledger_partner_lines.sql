-- A partner's voucher lines by account: the ledgers read one partner's
-- lines on the accounts under a code.
CREATE INDEX ix_GL_accvouch_cusline ON GL_accvouch (ccus_id, ccode);
CREATE INDEX ix_GL_accvouch_supline ON GL_accvouch (csup_id, ccode);
