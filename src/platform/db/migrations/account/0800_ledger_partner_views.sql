-- Voucher lines with the partner's class and district: the ledgers group
-- and filter by them for the class and district tables.
CREATE VIEW Ap_GlDetailCust AS
SELECT g.*, c.cCCCode AS cDwCCode, c.cDCCode AS cDwDCode
FROM GL_accvouch g LEFT JOIN Customer c ON c.cCusCode = g.ccus_id;

CREATE VIEW Ap_GlDetailVend AS
SELECT g.*, v.cVCCode AS cDwCCode, v.cDCCode AS cDwDCode
FROM GL_accvouch g LEFT JOIN Vendor v ON v.cVenCode = g.csup_id;

-- The balance tables of one department or item read its lines by account.
CREATE INDEX ix_GL_accvouch_dept ON GL_accvouch (cdept_id, ccode);
