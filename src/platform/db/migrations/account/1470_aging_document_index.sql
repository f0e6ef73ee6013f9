-- The aging analysis sums each partner's rows per counter document (the
-- counter type and number, else the row's own). This index holds the rows
-- in that order with every column the analysis reads in local currency,
-- so the sums stream through it instead of sorting the side's ledger.
CREATE INDEX ix_Ap_Detail_age ON Ap_Detail (cFlag, cDwCode, (COALESCE(NULLIF(cCoVouchType, ''), cVouchType)),
    (COALESCE(NULLIF(cCoVouchID, ''), cVouchID)), iFlag, dRegDate, dVouchDate, cAccountPDate, iDAmount, iCAmount,
    cCoVouchType, cVouchType, cCoVouchID, cVouchID);
