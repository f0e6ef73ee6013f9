-- The default layouts of the order picker: sales orders ("17") and
-- purchase orders ("88").
INSERT INTO arap_ColLayout (cUser_Id, cListKey, cOrderText, iPageSize) VALUES
    ('', '17', '', 0),
    ('', '88', '', 0);

INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', '17', c.column1, c.column2, c.column3, c.column4, c.column5, c.column6, c.column7, 1, ''
FROM (VALUES
    ('SelCol', 0, '选择', 1, 450, 2, 0),
    ('csocode', 1, '订单号', 1, 1300, 0, 0),
    ('dDate', 2, '订单日期', 1, 1200, 0, 0),
    ('cCusCode', 3, '客户编码', 1, 1100, 0, 0),
    ('cCusName', 4, '客户名称', 1, 2400, 0, 0),
    ('cDepName', 5, '部门', 1, 1100, 0, 0),
    ('cPersonName', 6, '业务员', 1, 900, 0, 0),
    ('cexch_name', 7, '币种', 1, 800, 0, 0),
    ('iexchrate', 8, '汇率', 0, 1100, 1, 0),
    ('iMoney', 9, '无税金额', 1, 1500, 1, 1),
    ('iTax', 10, '税额', 1, 1300, 1, 1),
    ('iSum', 11, '价税合计', 1, 1500, 1, 1),
    ('istatus1', 12, '状态', 1, 900, 0, 0),
    ('cMaker', 13, '制单人', 1, 900, 0, 0),
    ('cVerifier', 14, '审核人', 1, 900, 0, 0),
    ('ccloser', 15, '关闭人', 1, 900, 0, 0),
    ('cMemo', 16, '备注', 1, 1800, 0, 0)
) AS c;

INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', '88', c.column1, c.column2, c.column3, c.column4, c.column5, c.column6, c.column7, 1, ''
FROM (VALUES
    ('SelCol', 0, '选择', 1, 450, 2, 0),
    ('cPOID', 1, '订单编号', 1, 1300, 0, 0),
    ('dPODate', 2, '订单日期', 1, 1200, 0, 0),
    ('cVenCode', 3, '供应商编码', 1, 1100, 0, 0),
    ('cVenName', 4, '供应商名称', 1, 2400, 0, 0),
    ('cDepName', 5, '部门', 1, 1100, 0, 0),
    ('cPersonName', 6, '业务员', 1, 900, 0, 0),
    ('cexch_name', 7, '币种', 1, 800, 0, 0),
    ('iexchrate', 8, '汇率', 0, 1100, 1, 0),
    ('iMoney', 9, '无税金额', 1, 1500, 1, 1),
    ('iTax', 10, '税额', 1, 1300, 1, 1),
    ('iSum', 11, '价税合计', 1, 1500, 1, 1),
    ('cState', 12, '状态', 1, 900, 0, 0),
    ('dArriveDate', 13, '计划到货日期', 1, 1200, 0, 0),
    ('cMaker', 14, '制单人', 1, 900, 0, 0),
    ('cverifier', 15, '审核人', 1, 900, 0, 0),
    ('ccloser', 16, '关闭人', 1, 900, 0, 0),
    ('cMemo', 17, '备注', 1, 1800, 0, 0)
) AS c;
