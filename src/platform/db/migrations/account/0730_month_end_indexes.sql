-- The month-end checklist asks whether any row is still without audit or
-- voucher up to a month. Most rows of a busy year have both, so each
-- question reads only the few that have not, from indexes that hold no
-- other rows.

-- Ledger rows without voucher, by side, processing and period.
CREATE INDEX ix_Ap_Detail_novoucher ON Ap_Detail (cFlag, cProcStyle, iPeriod) WHERE COALESCE(cPZID, '') = '';

-- Documents, receipts and payments not audited, by side and date or period.
CREATE INDEX ix_Ap_Vouch_unaudited ON Ap_Vouch (cFlag, dVouchDate) WHERE COALESCE(cCheckMan, '') = '';
CREATE INDEX ix_Ap_CloseBill_unaudited ON Ap_CloseBill (cFlag, iPeriod) WHERE COALESCE(cCheckMan, '') = '';

-- Invoices of the sales and purchasing systems not audited here.
CREATE INDEX ix_SaleBillVouch_unaudited ON SaleBillVouch (dDate) WHERE COALESCE(cVerifier, '') = '';
CREATE INDEX ix_PurBillVouch_unaudited ON PurBillVouch (dPBVDate) WHERE COALESCE(cPBVVerifier, '') = '';

-- Note processings without voucher, by date.
CREATE INDEX ix_Ap_Note_Sub_novoucher ON Ap_Note_Sub (dDate) WHERE COALESCE(cPZID, '') = '';
