-- The receipt and payment list (also the bank export's list) at a
-- 1280 x 800 screen: the columns up to the local amount fit the work area
-- without scrolling. Rates show with the account set's rate decimals now,
-- so their column needs less room; the partner's name keeps its own.
UPDATE arap_ColLayoutItem SET iWidth = CASE cFieldName
        WHEN 'SelCol' THEN 450
        WHEN 'cTypeName' THEN 950
        WHEN 'cVouchID' THEN 1100
        WHEN 'dVouchDate' THEN 1200
        WHEN 'cDwCode' THEN 1100
        WHEN 'cDwName' THEN 2200
        WHEN 'cDepName' THEN 700
        WHEN 'cPersonName' THEN 800
        WHEN 'cSSName' THEN 1000
        WHEN 'cNoteNo' THEN 900
        WHEN 'cexch_name' THEN 700
        WHEN 'iExchRate' THEN 800
        ELSE 1400 END
WHERE cUser_Id = '' AND cListKey IN ('AP_Receive', 'AP_Payment')
  AND cFieldName IN ('SelCol', 'cTypeName', 'cVouchID', 'dVouchDate', 'cDwCode', 'cDwName', 'cDepName', 'cPersonName',
                     'cSSName', 'cNoteNo', 'cexch_name', 'iExchRate', 'iAmount_f', 'iAmount');
