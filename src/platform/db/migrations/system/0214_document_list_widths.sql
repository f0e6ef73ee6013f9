-- The processing and receipt lists' default widths leave room for each column's
-- format (an eight-decimal rate, a date, amounts in the millions with
-- their separators) and for a partner's full name.
UPDATE arap_ColLayoutItem SET iWidth = CASE cFieldName
        WHEN 'iExchRate' THEN 1500
        WHEN 'dVouchDate' THEN 1400
        WHEN 'cDwName' THEN 3200
        ELSE 1800 END
WHERE cUser_Id = '' AND cListKey IN ('AR_DJCL', 'AP_DJCL', 'AP_Receive', 'AP_Payment')
  AND cFieldName IN ('iExchRate', 'dVouchDate', 'cDwName', 'iAmount_f', 'iAmount');
