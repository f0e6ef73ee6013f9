-- The write-off window's document type column holds its caption "单据类型"
-- and a type's name (收款单, 专用发票, 合同结算单) in the desktop's font.
UPDATE arap_ColLayoutItem SET iWidth = 1200
WHERE cUser_Id = '' AND cListKey IN ('Ar_Hxjsd', 'Ap_Hxjsd', 'Ar_behxeddj', 'Ap_BeHxeddj') AND cFieldName = 'cVouchType'
  AND iWidth < 1200;
