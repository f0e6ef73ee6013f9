-- The verification detail report's default columns as wide as their
-- captions in the desktop's font ("核销单据类型", "供应商编码" were cut):
-- about 14 pixels a character and the header's margins, in twips.
-- Operators' own layouts are left as they saved them.
UPDATE arap_ColLayoutItem SET iWidth = (LENGTH(cCaption) * 14 + 8) * 15
WHERE cUser_Id = '' AND cListKey IN ('ar_DetailCancel', 'ap_DetailCancel', 'ar_DetailCancel1', 'ap_DetailCancel1')
  AND iWidth < (LENGTH(cCaption) * 14 + 8) * 15;
