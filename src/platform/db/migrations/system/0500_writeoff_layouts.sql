-- The default layouts of the manual write-off window: the settlement lines
-- ("Ar_Hxjsd" / "Ap_Hxjsd") and the open bills ("Ar_behxeddj" /
-- "Ap_BeHxeddj"). The amounts typed in the window are no columns of the
-- settlement query (not selected).
INSERT INTO arap_ColLayout (cUser_Id, cListKey, cOrderText, iPageSize) VALUES
    ('', 'Ar_Hxjsd', 'dVouchDate', 0),
    ('', 'Ap_Hxjsd', 'dVouchDate', 0),
    ('', 'Ar_behxeddj', 'dVouchDate', 0),
    ('', 'Ap_BeHxeddj', 'dVouchDate', 0);

INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', k.column1, c.column1, c.column2,
       CASE WHEN k.column1 = 'Ap_Hxjsd' AND c.column5 <> '' THEN c.column5 ELSE c.column3 END,
       c.column4, c.column6, c.column7, c.column8, c.column9, ''
FROM (VALUES ('Ar_Hxjsd'), ('Ap_Hxjsd')) AS k
CROSS JOIN (VALUES
    ('cVouchType', 1, '单据类型', 1, '', 800, 0, 0, 1),
    ('cVouchID', 2, '单据编号', 1, '', 1300, 0, 0, 1),
    ('dVouchDate', 3, '单据日期', 1, '', 1200, 0, 0, 1),
    ('cDwCode', 4, '客户', 1, '供应商', 1000, 0, 0, 1),
    ('iType', 5, '款项类型', 1, '', 1000, 0, 0, 1),
    ('cExch_Name', 6, '币种', 1, '', 800, 0, 0, 1),
    ('iExchRate', 7, '汇率', 1, '', 1200, 1, 0, 1),
    ('iRAmount_f', 8, '原币余额', 1, '', 1500, 1, 1, 1),
    ('iSettle', 9, '本次结算', 1, '', 1500, 1, 1, 0),
    ('iSettleMid', 10, '中间币种金额', 1, '', 1500, 1, 1, 0),
    ('cDigest', 11, '摘要', 1, '', 1800, 0, 0, 1),
    ('cOperator', 12, '制单人', 1, '', 900, 0, 0, 1),
    ('ID', 13, '行标识', 0, '', 0, 0, 0, 1),
    ('bPrePay', 14, '预收预付', 0, '', 0, 0, 0, 1)
) AS c;

INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', k.column1, c.column1, c.column2,
       CASE WHEN k.column1 = 'Ap_BeHxeddj' AND c.column5 <> '' THEN c.column5 ELSE c.column3 END,
       c.column4, c.column6, c.column7, c.column8, 1, ''
FROM (VALUES ('Ar_behxeddj'), ('Ap_BeHxeddj')) AS k
CROSS JOIN (VALUES
    ('cVouchType', 1, '单据类型', 1, '', 800, 0, 0),
    ('cVouchID', 2, '单据编号', 1, '', 1300, 0, 0),
    ('dVouchDate', 3, '单据日期', 1, '', 1200, 0, 0),
    ('cAccountPDate', 4, '到期日', 1, '', 1200, 0, 0),
    ('cInvCode', 5, '存货编码', 0, '', 0, 0, 0),
    ('cExch_Name', 6, '币种', 1, '', 800, 0, 0),
    ('iAmount_f', 7, '原币金额', 1, '', 1500, 1, 1),
    ('iRAmount_f', 8, '原币余额', 1, '', 1500, 1, 1),
    ('iCanZk', 9, '可享受折扣', 1, '', 1200, 1, 1),
    ('iZk', 10, '本次折扣', 1, '', 1200, 1, 1),
    ('iSettle', 11, '本次结算', 1, '', 1500, 1, 1),
    ('iSettleMid', 12, '中间币种金额', 1, '', 1500, 1, 1),
    ('cDigest', 13, '摘要', 1, '', 1800, 0, 0),
    ('cDeptCode', 14, '部门', 0, '', 0, 0, 0),
    ('cPerson', 15, '业务员', 0, '', 0, 0, 0),
    ('cOperator', 16, '制单人', 0, '', 0, 0, 0),
    ('cCheckMan', 17, '审核人', 0, '', 0, 0, 0),
    ('ID', 18, '单据标识', 0, '', 0, 0, 0)
) AS c;
