-- The templates of the opening cards the document services serve: the
-- opening sales invoices ("BS02" special, "BS01" ordinary) show and print
-- as the daily invoices ("07", "13") under their own captions, and the
-- opening note card (system id + "03") shows and prints a note's fields.

INSERT INTO arap_CardTemplate (cardnum, VT_Name, iKind, bDefault, cTitle, cFixedData)
SELECT CASE o.cardnum WHEN '07' THEN 'BS02' ELSE 'BS01' END,
       CASE o.cardnum WHEN '07' THEN '期初专用发票' ELSE '期初普通发票' END
           || CASE o.iKind WHEN 0 THEN '显示模版' ELSE '打印模版' END,
       o.iKind, 1,
       CASE o.cardnum WHEN '07' THEN '期初专用发票' ELSE '期初普通发票' END,
       o.cFixedData
FROM arap_CardTemplate o
WHERE o.cardnum IN ('07', '13')
  AND o.VT_ID = (SELECT MIN(x.VT_ID) FROM arap_CardTemplate x WHERE x.cardnum = o.cardnum AND x.iKind = o.iKind);

INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength,
                          bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch)
SELECT n.cardnum, n.VT_ID, v.fieldname, v.cardsection, v.CardItemName, v.cCardFormula, v.iPos, v.iWidth, v.iIsNull, v.numpoint,
       v.MaxLength, v.bCanModify, v.bRef, v.bList, v.bSum, v.cFieldType, v.bVisible, v.cFixLen, v.cSourceKind, v.cSource,
       v.bValidity, v.bBuildArch
FROM voucheritems v
JOIN arap_CardTemplate o ON o.VT_ID = v.VT_ID
JOIN arap_CardTemplate n ON n.cardnum = CASE o.cardnum WHEN '07' THEN 'BS02' ELSE 'BS01' END AND n.iKind = o.iKind
WHERE o.cardnum IN ('07', '13')
  AND o.VT_ID = (SELECT MIN(x.VT_ID) FROM arap_CardTemplate x WHERE x.cardnum = o.cardnum AND x.iKind = o.iKind);

INSERT INTO arap_CardTemplate (cardnum, VT_Name, iKind, bDefault, cTitle, cFixedData) VALUES
    ('AR03', '期初应收票据显示模版', 0, 1, '应收票据', NULL),
    ('AR03', '期初应收票据打印模版', 1, 1, '应收票据', '<fixed paper="9" landscape="0" headColumns="3"/>'),
    ('AP03', '期初应付票据显示模版', 0, 1, '应付票据', NULL),
    ('AP03', '期初应付票据打印模版', 1, 1, '应付票据', '<fixed paper="9" landscape="0" headColumns="3"/>');

-- Head fields only: a note has no lines. The partner's code and name
-- differ by side.
INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength,
                          bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch)
SELECT t.cardnum, t.VT_ID,
       CASE WHEN v.column1 = 'partnerName' THEN CASE t.cardnum WHEN 'AP03' THEN 'cVenName' ELSE 'cCusName' END ELSE v.column1 END,
       0,
       CASE WHEN v.column1 = 'cDwCode' THEN CASE t.cardnum WHEN 'AP03' THEN '供应商编码' ELSE '客户编码' END
            WHEN v.column1 = 'partnerName' THEN CASE t.cardnum WHEN 'AP03' THEN '供应商' ELSE '客户' END
            ELSE v.column2 END,
       '', v.column3, v.column4, v.column5, v.column6, v.column7, v.column8, v.column9, 0, 0, v.column10, 1, '', '', '', 0, 0
FROM arap_CardTemplate t CROSS JOIN (VALUES
    ('cVouchID', '票据编号', 1, 150, 1, -1, 30, 1, 0, 'C'),
    ('dSignDate', '签发日期', 2, 150, 0, -1, 10, 1, 0, 'D'),
    ('dReceiptDate', '收到日期', 3, 150, 1, -1, 10, 1, 0, 'D'),
    ('dExpireDate', '到期日', 4, 150, 0, -1, 10, 1, 0, 'D'),
    ('cDwCode', '', 5, 150, 1, -1, 20, 1, 1, 'C'),
    ('partnerName', '', 6, 150, 0, -1, 100, 0, 0, 'C'),
    ('cBank', '付款银行', 7, 150, 0, -1, 60, 1, 1, 'C'),
    ('cEndorser', '背书人', 8, 150, 0, -1, 20, 1, 1, 'C'),
    ('iAmount', '金额', 9, 150, 1, 2, 0, 1, 0, 'M'),
    ('iRate', '票面利率', 10, 150, 0, -1, 0, 1, 0, 'N'),
    ('cexch_name', '币种', 11, 150, 0, -1, 8, 1, 1, 'C'),
    ('iExchRate', '汇率', 12, 150, 0, -1, 0, 1, 0, 'N'),
    ('cDeptCode', '部门编码', 13, 150, 0, -1, 12, 1, 1, 'C'),
    ('cDepName', '部门', 14, 150, 0, -1, 20, 0, 0, 'C'),
    ('cPerson', '业务员编码', 15, 150, 0, -1, 8, 1, 1, 'C'),
    ('cPersonName', '业务员', 16, 150, 0, -1, 20, 0, 0, 'C'),
    ('cItem_Class', '项目大类', 17, 150, 0, -1, 2, 1, 0, 'C'),
    ('cItemCode', '项目编码', 18, 150, 0, -1, 20, 1, 1, 'C'),
    ('cItemName', '项目', 19, 150, 0, -1, 60, 1, 0, 'C'),
    ('cDigest', '摘要', 20, 310, 0, -1, 60, 1, 1, 'C'),
    ('cOperator', '制单人', 21, 150, 0, -1, 20, 0, 0, 'C')
) AS v
WHERE t.cardnum IN ('AR03', 'AP03');
