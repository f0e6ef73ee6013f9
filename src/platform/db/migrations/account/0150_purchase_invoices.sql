-- Purchase and outsourcing invoices: the numbering rules of their types
-- and the display and print templates of their cards (daily and opening).

INSERT INTO arap_NumberRule (CardNumber, CardName, bManual, bRetake, cPrefix, iSerialLen) VALUES
    ('01', '专用发票', 1, 1, '', 8),
    ('02', '普通发票', 1, 1, '', 8),
    ('03', '运费发票', 1, 1, '', 8),
    ('04', '废旧物资收购凭证', 1, 1, '', 8),
    ('05', '农副产品收购凭证', 1, 1, '', 8),
    ('06', '其他收据', 1, 1, '', 8),
    ('11', '委外专用发票', 1, 1, '', 8),
    ('12', '委外普通发票', 1, 1, '', 8),
    ('13', '委外运费发票', 1, 1, '', 8);

INSERT INTO arap_CardTemplate (cardnum, VT_Name, iKind, bDefault, cTitle, cFixedData) VALUES
    ('25', '采购专用发票显示模版', 0, 1, '专用发票', NULL),
    ('25', '采购专用发票打印模版', 1, 1, '专用发票', '<fixed paper="9" landscape="1" headColumns="3"/>'),
    ('2501', '采购普通发票显示模版', 0, 1, '普通发票', NULL),
    ('2501', '采购普通发票打印模版', 1, 1, '普通发票', '<fixed paper="9" landscape="1" headColumns="3"/>'),
    ('2502', '运费发票显示模版', 0, 1, '运费发票', NULL),
    ('2502', '运费发票打印模版', 1, 1, '运费发票', '<fixed paper="9" landscape="1" headColumns="3"/>'),
    ('OM04', '委外专用发票显示模版', 0, 1, '委外专用发票', NULL),
    ('OM04', '委外专用发票打印模版', 1, 1, '委外专用发票', '<fixed paper="9" landscape="1" headColumns="3"/>'),
    ('OM03', '委外普通发票显示模版', 0, 1, '委外普通发票', NULL),
    ('OM03', '委外普通发票打印模版', 1, 1, '委外普通发票', '<fixed paper="9" landscape="1" headColumns="3"/>'),
    ('OM10', '委外运费发票显示模版', 0, 1, '委外运费发票', NULL),
    ('OM10', '委外运费发票打印模版', 1, 1, '委外运费发票', '<fixed paper="9" landscape="1" headColumns="3"/>'),
    ('BP01', '期初普通发票显示模版', 0, 1, '期初采购发票', NULL),
    ('BP01', '期初普通发票打印模版', 1, 1, '期初采购发票', '<fixed paper="9" landscape="1" headColumns="3"/>'),
    ('BP02', '期初专用发票显示模版', 0, 1, '期初采购专用发票', NULL),
    ('BP02', '期初专用发票打印模版', 1, 1, '期初采购专用发票', '<fixed paper="9" landscape="1" headColumns="3"/>');

-- Every card shows the same fields; the settled amounts, the local ones
-- and the type are the service's. Lines left without an inventory are
-- dropped at saving, so the card does not require one.
INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength,
                          bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch)
SELECT t.cardnum, t.VT_ID, v.column1, v.column2, v.column3, '', v.column4,
       CASE WHEN t.iKind = 1 AND v.column2 = 0 THEN 0 ELSE v.column5 END, v.column6, v.column7, v.column8,
       v.column9, v.column10, v.column11, v.column12, v.column13, v.column14, '', '', '', 0, 0
FROM arap_CardTemplate t CROSS JOIN (VALUES
    ('cPBVBillType', 0, '发票类型', 1, 150, 0, -1, 20, 0, 0, 0, 0, 'C', 1),
    ('cPBVCode', 0, '发票号', 2, 150, 0, -1, 30, 1, 0, 0, 0, 'C', 1),
    ('dPBVDate', 0, '开票日期', 3, 150, 1, -1, 10, 1, 0, 0, 0, 'D', 1),
    ('cBusType', 0, '业务类型', 4, 150, 0, -1, 8, 0, 0, 0, 0, 'C', 1),
    ('cVenCode', 0, '供应商编码', 5, 150, 1, -1, 20, 1, 1, 0, 0, 'C', 1),
    ('cVenAbbName', 0, '供应商', 6, 150, 0, -1, 60, 1, 1, 0, 0, 'C', 1),
    ('cUnitCode', 0, '代垫单位编码', 7, 150, 0, -1, 20, 1, 1, 0, 0, 'C', 0),
    ('cDepCode', 0, '部门编码', 8, 150, 0, -1, 12, 1, 1, 0, 0, 'C', 1),
    ('cPersonCode', 0, '业务员编码', 9, 150, 0, -1, 8, 1, 1, 0, 0, 'C', 1),
    ('cPayCode', 0, '付款条件编码', 10, 150, 0, -1, 3, 1, 1, 0, 0, 'C', 0),
    ('cAccountPDate', 0, '到期日', 11, 150, 0, -1, 10, 1, 0, 0, 0, 'D', 1),
    ('cexch_name', 0, '币种', 12, 150, 1, -1, 8, 1, 1, 0, 0, 'C', 1),
    ('cExchRate', 0, '汇率', 13, 150, 0, -1, 0, 1, 0, 0, 0, 'N', 1),
    ('iPBVTaxRate', 0, '税率', 14, 150, 0, -1, 0, 1, 0, 0, 0, 'N', 1),
    ('cHeadCode', 0, '科目', 15, 150, 0, -1, 15, 1, 1, 0, 0, 'C', 1),
    ('cPBVMemo', 0, '备注', 16, 310, 0, -1, 60, 1, 1, 0, 0, 'C', 1),
    ('cInvCode', 1, '存货编码', 1, 120, 0, -1, 20, 1, 1, 0, 0, 'C', 1),
    ('cInvName', 1, '存货名称', 2, 200, 0, -1, 60, 0, 0, 0, 0, 'C', 1),
    ('iPBVQuantity', 1, '数量', 3, 100, 0, -1, 0, 1, 0, 0, 1, 'N', 1),
    ('iOriCost', 1, '原币单价', 4, 100, 0, -1, 0, 1, 0, 0, 0, 'N', 1),
    ('iOriMoney', 1, '原币金额', 5, 110, 0, 2, 0, 1, 0, 0, 1, 'M', 1),
    ('iTaxRate', 1, '税率', 6, 80, 0, -1, 0, 1, 0, 0, 0, 'N', 1),
    ('iOriTaxPrice', 1, '原币税额', 7, 110, 0, 2, 0, 1, 0, 0, 1, 'M', 1),
    ('iOriSum', 1, '原币价税合计', 8, 120, 0, 2, 0, 1, 0, 0, 1, 'M', 1),
    ('iCost', 1, '本币单价', 9, 100, 0, -1, 0, 0, 0, 0, 0, 'N', 1),
    ('iMoney', 1, '本币金额', 10, 110, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('iTaxPrice', 1, '本币税额', 11, 110, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('iSum', 1, '本币价税合计', 12, 120, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('iinvexchrate', 1, '扣税类别汇率', 13, 100, 0, -1, 0, 1, 0, 0, 0, 'N', 0),
    ('cDebitHead', 1, '科目', 14, 100, 0, -1, 15, 1, 1, 0, 0, 'C', 1),
    ('cItem_Class', 1, '项目大类', 15, 100, 0, -1, 2, 1, 1, 0, 0, 'C', 0),
    ('cItemCode', 1, '项目编码', 16, 100, 0, -1, 20, 1, 1, 0, 0, 'C', 0),
    ('cItemName', 1, '项目', 17, 150, 0, -1, 60, 1, 1, 0, 0, 'C', 0),
    ('iOriTotal', 1, '原币已结算', 18, 110, 0, 2, 0, 0, 0, 0, 1, 'M', 0),
    ('iTotal', 1, '本币已结算', 19, 110, 0, 2, 0, 0, 0, 0, 1, 'M', 0),
    ('cPBVMaker', 2, '制单人', 1, 0, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('cPBVVerifier', 2, '审核人', 2, 0, 0, -1, 0, 0, 0, 0, 0, 'C', 1)
) AS v
WHERE t.cardnum IN ('25', '2501', '2502', 'OM04', 'OM03', 'OM10', 'BP01', 'BP02');
