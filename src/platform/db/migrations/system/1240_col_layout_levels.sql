-- What a grid shows of a layout besides its columns: captions over two
-- header rows, how many leading columns stay fixed, and the layout's own
-- document (its root attribute bLock forbids resizing columns by hand).
ALTER TABLE arap_ColLayout ADD COLUMN bTwoLevel INTEGER NOT NULL DEFAULT 0;
ALTER TABLE arap_ColLayout ADD COLUMN iFixedCols INTEGER NOT NULL DEFAULT 0;
ALTER TABLE arap_ColLayout ADD COLUMN cLayoutXml TEXT NOT NULL DEFAULT '';

-- The verification detail report shows its layouts in a flex grid, where
-- 7 aligns right (1 would align left): its amounts and balances.
UPDATE arap_ColLayoutItem SET iAlign = 7
 WHERE cListKey IN ('ar_DetailCancel', 'ap_DetailCancel', 'ar_DetailCancel1', 'ap_DetailCancel1') AND iAlign = 1;

-- Its dates show whole in the desktop's font.
UPDATE arap_ColLayoutItem SET iWidth = 1400
 WHERE cListKey IN ('ar_DetailCancel', 'ap_DetailCancel', 'ar_DetailCancel1', 'ap_DetailCancel1')
   AND cFieldName IN ('dVouchDate1', 'dRegDate2') AND iWidth < 1400;
