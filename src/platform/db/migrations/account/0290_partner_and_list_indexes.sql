-- Indexes for the questions asked by partner and kind, and for the first
-- window of the lists in their order, so that the partner figures, the
-- credit check and a list's first screen read the rows they need and not
-- the side's whole books.

-- The due amount and the posted balance of one partner: the partner's
-- ledger rows with what the sums test and add, read from the index alone.
CREATE INDEX ix_Ap_Detail_partner ON Ap_Detail (cFlag, cDwCode, iFlag, cProcStyle, iDAmount, iCAmount);

-- Unaudited other documents of a partner (due amount).
CREATE INDEX ix_Ap_Vouch_partner ON Ap_Vouch (cFlag, cDwCode, cCheckMan, bd_c, iRAmount);

-- Invoices of a customer or vendor by their audit state (due amount, last
-- sale).
CREATE INDEX ix_SaleBillVouch_audit ON SaleBillVouch (cCusCode, cVerifier, cInvalider);
CREATE INDEX ix_PurBillVouch_vendor ON PurBillVouch (cVenCode, cPBVVerifier, iNetLock);
CREATE INDEX ix_OM_PurBillVouch_vendor ON OM_PurBillVouch (cVenCode, cPBVVerifier);

-- Receipt heads of a side and partner by audit state (due amount, last
-- receipt).
CREATE INDEX ix_Ap_CloseBill_partner ON Ap_CloseBill (cFlag, cDwCode, cCheckMan, cVouchType, dVouchDate);

-- The lists' own order (date, type, number, key): a first window walks
-- these instead of sorting the side's documents. An invoice's key in the
-- list is its id as text, so the index holds that text.
CREATE INDEX ix_Ap_Vouch_list ON Ap_Vouch (cFlag, dVouchDate, cVouchType, cVouchID, cLink);
CREATE INDEX ix_SaleBillVouch_list ON SaleBillVouch (dDate, cVouchType, cSBVCode, (CAST(SBVID AS TEXT)));
CREATE INDEX ix_PurBillVouch_list ON PurBillVouch (dPBVDate, cPBVBillType, cPBVCode, (CAST(PBVID AS TEXT)));
CREATE INDEX ix_OM_PurBillVouch_list ON OM_PurBillVouch (dPBVDate, cPBVBillType, cPBVCode, (CAST(PBVID AS TEXT)));
CREATE INDEX ix_Ap_CloseBill_list ON Ap_CloseBill (cFlag, dVouchDate, cVouchType, cVouchID, iID);
