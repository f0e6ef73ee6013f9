-- The verification detail report names who entered and audited each
-- document and who posted each settlement of it (a write-off's verifier),
-- and who audited the settling document; the document's date, type and
-- number stay in view while the wide report scrolls sideways.
INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', k.cListKey, f.cFieldName, f.iPos, f.cCaption, 1, f.iWidth, 0, 0, 1, ''
FROM arap_ColLayout k,
     (SELECT 'cOperator1' AS cFieldName, 24 AS iPos, '制单人' AS cCaption, 1000 AS iWidth
      UNION ALL SELECT 'cCheckMan1', 25, '审核人', 1000
      UNION ALL SELECT 'cOperator2', 26, '处理人', 1000
      UNION ALL SELECT 'cCancelMan', 27, '核销人', 1000
      UNION ALL SELECT 'cCheckMan2', 28, '核销单据审核人', 1600) f
WHERE k.cUser_Id = '' AND k.cListKey IN ('ar_DetailCancel', 'ap_DetailCancel', 'ar_DetailCancel1', 'ap_DetailCancel1')
  AND NOT EXISTS (SELECT 1 FROM arap_ColLayoutItem i WHERE i.cUser_Id = '' AND i.cListKey = k.cListKey
                  AND LOWER(i.cFieldName) = LOWER(f.cFieldName));

UPDATE arap_ColLayout SET iFixedCols = 3
 WHERE cListKey IN ('ar_DetailCancel', 'ap_DetailCancel', 'ar_DetailCancel1', 'ap_DetailCancel1') AND iFixedCols = 0;
