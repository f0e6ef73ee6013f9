-- The default layouts of the contract settlement list of both sides.
INSERT INTO arap_ColLayout (cUser_Id, cListKey, cOrderText, iPageSize) VALUES
    ('', 'AR_BanlanceCheck', '', 0),
    ('', 'AP_BanlanceCheck', '', 0);

INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', k.column1, c.column1, c.column2,
       CASE WHEN k.column1 = 'AP_BanlanceCheck' AND c.column5 <> '' THEN c.column5 ELSE c.column3 END,
       c.column4, c.column6, c.column7, c.column8, 1, ''
FROM (VALUES ('AR_BanlanceCheck'), ('AP_BanlanceCheck')) AS k
CROSS JOIN (VALUES
    ('SelCol', 0, '选择', 1, '', 450, 2, 0),
    ('cVouchID', 1, '结算单号', 1, '', 1300, 0, 0),
    ('dVouchDate', 2, '结算日期', 1, '', 1200, 0, 0),
    ('cDwCode', 3, '客户编码', 1, '供应商编码', 1100, 0, 0),
    ('cDwName', 4, '客户名称', 1, '供应商名称', 2200, 0, 0),
    ('cContractID', 5, '合同编号', 1, '', 2000, 0, 0),
    ('cContractName', 6, '合同名称', 1, '', 2000, 0, 0),
    ('cContractTypeName', 7, '合同类型', 1, '', 1000, 0, 0),
    ('cExch_Name', 8, '币种', 1, '', 800, 0, 0),
    ('iExchRate', 9, '汇率', 1, '', 1500, 1, 0),
    ('iAmount_f', 10, '原币金额', 1, '', 1500, 1, 1),
    ('iAmount', 11, '本币金额', 1, '', 1500, 1, 1),
    ('iRAmount_f', 12, '原币余额', 1, '', 1500, 1, 1),
    ('iRAmount', 13, '本币余额', 1, '', 1500, 1, 1),
    ('cDeptCode', 14, '部门', 1, '', 900, 0, 0),
    ('cPerson', 15, '业务员', 1, '', 900, 0, 0),
    ('cOperator', 16, '制单人', 1, '', 900, 0, 0),
    ('cCheckMan', 17, '审核人', 1, '', 900, 0, 0),
    ('cDigest', 18, '摘要', 1, '', 1800, 0, 0)
) AS c;
