-- The write-off sheet shows the document type by its name and the
-- partner's name beside its code. The type code stays in the layouts,
-- hidden, at the end: the sheet writes it back with the batch, and the
-- first column, which the totals row names "合计", is a shown one.
UPDATE arap_ColLayoutItem SET iPos = iPos + 1
WHERE cUser_Id = '' AND cListKey IN ('Ar_Hxjsd', 'Ap_Hxjsd') AND iPos > 4;

UPDATE arap_ColLayoutItem SET iPos = CASE WHEN cListKey IN ('Ar_Hxjsd', 'Ap_Hxjsd') THEN 16 ELSE 19 END,
       bVisible = 0, iWidth = 0
WHERE cUser_Id = '' AND cListKey IN ('Ar_Hxjsd', 'Ap_Hxjsd', 'Ar_behxeddj', 'Ap_BeHxeddj') AND cFieldName = 'cVouchType';

INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
VALUES
    ('', 'Ar_Hxjsd', 'cTypeName', 1, '单据类型', 1, 1200, 0, 0, 1, ''),
    ('', 'Ap_Hxjsd', 'cTypeName', 1, '单据类型', 1, 1200, 0, 0, 1, ''),
    ('', 'Ar_behxeddj', 'cTypeName', 1, '单据类型', 1, 1200, 0, 0, 1, ''),
    ('', 'Ap_BeHxeddj', 'cTypeName', 1, '单据类型', 1, 1200, 0, 0, 1, ''),
    ('', 'Ar_Hxjsd', 'cDwName', 5, '客户名称', 1, 3200, 0, 0, 1, ''),
    ('', 'Ap_Hxjsd', 'cDwName', 5, '供应商名称', 1, 3200, 0, 0, 1, '');
