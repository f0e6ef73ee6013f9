-- A list column's sort ("", "asc" or "desc"), which the list sends with its
-- query.
ALTER TABLE arap_ColLayoutItem ADD COLUMN cSort TEXT NOT NULL DEFAULT '';

-- The default layouts of the document processing list of both sides.
INSERT INTO arap_ColLayout (cUser_Id, cListKey, cOrderText, iPageSize) VALUES
    ('', 'AR_DJCL', '', 0),
    ('', 'AP_DJCL', '', 0);

INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', k.column1, c.column1, c.column2,
       CASE WHEN k.column1 = 'AP_DJCL' AND c.column5 <> '' THEN c.column5 ELSE c.column3 END,
       c.column4, c.column6, c.column7, c.column8, 1, ''
FROM (VALUES ('AR_DJCL'), ('AP_DJCL')) AS k
CROSS JOIN (VALUES
    ('SelCol', 0, '选择', 1, '', 450, 2, 0),
    ('cTypeName', 1, '单据类型', 1, '', 1300, 0, 0),
    ('cVouchID', 2, '单据编号', 1, '', 1300, 0, 0),
    ('dVouchDate', 3, '单据日期', 1, '', 1200, 0, 0),
    ('cDwCode', 4, '客户编码', 1, '供应商编码', 1100, 0, 0),
    ('cDwName', 5, '客户名称', 1, '供应商名称', 2200, 0, 0),
    ('cDeptCode', 6, '部门', 1, '', 900, 0, 0),
    ('cPerson', 7, '业务员', 1, '', 900, 0, 0),
    ('cexch_name', 8, '币种', 1, '', 800, 0, 0),
    ('iExchRate', 9, '汇率', 1, '', 1100, 1, 0),
    ('iAmount_f', 10, '原币金额', 1, '', 1500, 1, 1),
    ('iAmount', 11, '本币金额', 1, '', 1500, 1, 1),
    ('cDigest', 12, '摘要', 1, '', 1800, 0, 0),
    ('cOperator', 13, '制单人', 1, '', 900, 0, 0),
    ('cCheckMan', 14, '审核人', 1, '', 900, 0, 0),
    ('cItemName', 15, '项目', 1, '', 1200, 0, 0),
    ('cVouchType', 16, '单据类型编码', 0, '', 600, 0, 0),
    ('LinkID', 17, '单据标识', 0, '', 600, 0, 0),
    ('cItem_Class', 18, '项目大类', 0, '', 600, 0, 0),
    ('cItemCode', 19, '项目编码', 0, '', 600, 0, 0),
    ('cTypeClass', 20, '单据类别', 0, '', 600, 0, 0)
) AS c;

-- The document processing list's buttons: adding and deleting need the
-- document entry right, auditing and cancelling the audit their own rights.
INSERT INTO arap_ButtonRight (cKey, cButton, cAuth_ID) VALUES
    ('lst_AR_AR04', 'Add', 'AR0501'),
    ('lst_AR_AR04', 'Delete', 'AR0501'),
    ('lst_AR_AR04', 'Sign', 'AR050101'),
    ('lst_AR_AR04', 'CancelSign', 'AR050102'),
    ('lst_AP_AP04', 'Add', 'AP0501'),
    ('lst_AP_AP04', 'Delete', 'AP0501'),
    ('lst_AP_AP04', 'Sign', 'AP050101'),
    ('lst_AP_AP04', 'CancelSign', 'AP050102');
