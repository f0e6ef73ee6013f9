-- The default layouts of the receipt and payment list: "AP_Receive" on the
-- receivables side, "AP_Payment" on the payables side.
INSERT INTO arap_ColLayout (cUser_Id, cListKey, cOrderText, iPageSize) VALUES
    ('', 'AP_Receive', '', 0),
    ('', 'AP_Payment', '', 0);

INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', k.column1, c.column1, c.column2,
       CASE WHEN k.column1 = 'AP_Payment' AND c.column5 <> '' THEN c.column5 ELSE c.column3 END,
       c.column4, c.column6, c.column7, c.column8, 1, ''
FROM (VALUES ('AP_Receive'), ('AP_Payment')) AS k
CROSS JOIN (VALUES
    ('SelCol', 0, '选择', 1, '', 450, 2, 0),
    ('cTypeName', 1, '单据类型', 1, '', 1000, 0, 0),
    ('cVouchID', 2, '单据编号', 1, '', 1300, 0, 0),
    ('dVouchDate', 3, '单据日期', 1, '', 1200, 0, 0),
    ('cDwCode', 4, '客户编码', 1, '供应商编码', 1100, 0, 0),
    ('cDwName', 5, '客户名称', 1, '供应商名称', 2200, 0, 0),
    ('cDepName', 6, '部门', 1, '', 900, 0, 0),
    ('cPersonName', 7, '业务员', 1, '', 900, 0, 0),
    ('cSSName', 8, '结算方式', 1, '', 1000, 0, 0),
    ('cNoteNo', 9, '票据号', 1, '', 1100, 0, 0),
    ('cexch_name', 10, '币种', 1, '', 800, 0, 0),
    ('iExchRate', 11, '汇率', 1, '', 1100, 1, 0),
    ('iAmount_f', 12, '原币金额', 1, '', 1500, 1, 1),
    ('iAmount', 13, '本币金额', 1, '', 1500, 1, 1),
    ('iRAmount_f', 14, '原币余额', 1, '', 1500, 1, 1),
    ('iRAmount', 15, '本币余额', 1, '', 1500, 1, 1),
    ('cDigest', 16, '摘要', 1, '', 1800, 0, 0),
    ('cOperator', 17, '制单人', 1, '', 900, 0, 0),
    ('cCheckMan', 18, '审核人', 1, '', 900, 0, 0),
    ('cVouchType', 19, '单据类型编码', 0, '', 600, 0, 0),
    ('LinkID', 20, '单据标识', 0, '', 600, 0, 0)
) AS c;

-- The list's buttons: adding and deleting need the entry right, auditing
-- and cancelling the audit the rights of the list's batches.
INSERT INTO arap_ButtonRight (cKey, cButton, cAuth_ID) VALUES
    ('lst_AR_ARR', 'Add', 'AR0502'),
    ('lst_AR_ARR', 'Delete', 'AR0502'),
    ('lst_AR_ARR', 'Sign', 'AR22103'),
    ('lst_AR_ARR', 'CancelSign', 'AR22104'),
    ('lst_AP_APP', 'Add', 'AP0502'),
    ('lst_AP_APP', 'Delete', 'AP0502'),
    ('lst_AP_APP', 'Sign', 'AP22103'),
    ('lst_AP_APP', 'CancelSign', 'AP22104');
