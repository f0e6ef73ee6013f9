-- The default layouts of the document query's result list, one per query
-- and side: the seven columns the list itself reads (number, type name,
-- partner, amounts, voucher date and number) and the usual ones beside,
-- in date and number order; and the button rights of its tool bar: print,
-- preview and output need the query's own function right.
INSERT INTO arap_ColLayout (cUser_Id, cListKey, cOrderText, iPageSize) VALUES
    ('', 'Ap_SalBill', 'dVouchDate, cVouchID', 0),
    ('', 'Ap_PurBill', 'dVouchDate, cVouchID', 0),
    ('', 'Ap_ARVch', 'dVouchDate, cVouchID', 0),
    ('', 'Ap_APVch', 'dVouchDate, cVouchID', 0),
    ('', 'Ap_Receive2', 'dVouchDate, cVouchID', 0),
    ('', 'Ap_Payment2', 'dVouchDate, cVouchID', 0);

INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', k.column1, c.column1, c.column2,
       CASE WHEN k.column2 = 'AP' AND c.column4 <> '' THEN c.column4 ELSE c.column3 END,
       1, c.column5, c.column6, c.column7, 1, ''
FROM (VALUES ('Ap_SalBill', 'AR'), ('Ap_PurBill', 'AP'), ('Ap_ARVch', 'AR'), ('Ap_APVch', 'AP'), ('Ap_Receive2', 'AR'), ('Ap_Payment2', 'AP')) AS k
CROSS JOIN (VALUES
    ('cTypeName', 1, '单据类型', '', 1200, 0, 0),
    ('cVouchID', 2, '单据编号', '', 1400, 0, 0),
    ('dVouchDate', 3, '单据日期', '', 1100, 2, 0),
    ('cDwCode', 4, '客户编码', '供应商编码', 1100, 0, 0),
    ('cDwName', 5, '客户名称', '供应商名称', 2200, 0, 0),
    ('cexch_name', 6, '币种', '', 700, 0, 0),
    ('iAmount_f', 7, '原币金额', '', 1400, 1, 1),
    ('iAmount', 8, '本币金额', '', 1400, 1, 1),
    ('iRAmount_f', 9, '原币余额', '', 1400, 1, 1),
    ('iRAmount', 10, '本币余额', '', 1400, 1, 1),
    ('cOperator', 11, '制单人', '', 900, 0, 0),
    ('cCheckMan', 12, '审核人', '', 900, 0, 0),
    ('doutbilldate', 13, '凭证日期', '', 1100, 2, 0),
    ('cPZNum', 14, '凭证号', '', 1000, 0, 0)
) AS c;

INSERT INTO arap_ButtonRight (cKey, cButton, cAuth_ID) VALUES
    ('Vou_AR_FP', 'Print', 'AR10301'),
    ('Vou_AR_FP', 'Preview', 'AR10301'),
    ('Vou_AR_FP', 'Output', 'AR10301'),
    ('Vou_AP_FP', 'Print', 'AP10301'),
    ('Vou_AP_FP', 'Preview', 'AP10301'),
    ('Vou_AP_FP', 'Output', 'AP10301'),
    ('Vou_AR_YSDCX', 'Print', 'AR10302'),
    ('Vou_AR_YSDCX', 'Preview', 'AR10302'),
    ('Vou_AR_YSDCX', 'Output', 'AR10302'),
    ('Vou_AP_YFDCX', 'Print', 'AP10302'),
    ('Vou_AP_YFDCX', 'Preview', 'AP10302'),
    ('Vou_AP_YFDCX', 'Output', 'AP10302'),
    ('Vou_AR_JSD', 'Print', 'AR10303'),
    ('Vou_AR_JSD', 'Preview', 'AR10303'),
    ('Vou_AR_JSD', 'Output', 'AR10303'),
    ('Vou_AP_JSD', 'Print', 'AP10303'),
    ('Vou_AP_JSD', 'Preview', 'AP10303'),
    ('Vou_AP_JSD', 'Output', 'AP10303');
