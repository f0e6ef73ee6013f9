-- The document query's default layouts showed dates cut short
-- ("2025-12-…"): the date columns take the width of a whole date.
UPDATE arap_ColLayoutItem SET iWidth = 1400
WHERE cUser_Id = '' AND cFieldName IN ('dVouchDate', 'doutbilldate') AND iWidth = 1100
  AND cListKey IN ('Ap_SalBill', 'Ap_PurBill', 'Ap_ARVch', 'Ap_APVch', 'Ap_Receive2', 'Ap_Payment2');
