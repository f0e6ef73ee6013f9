-- Sales invoices: the alarm levels of a side's debt ratio, the numbering
-- rules of the invoice types, and the display and print templates of the
-- four invoice cards.

CREATE TABLE Ap_AlarmSet (
    Auto_ID @ID@,
    cFlag TEXT NOT NULL,
    cNum TEXT,
    cClassName TEXT,
    iRate DOUBLE PRECISION DEFAULT 0,
    iRate1 DOUBLE PRECISION DEFAULT 0,
    iRate2 TEXT,
    iCount INTEGER,
    cDays TEXT
);
CREATE INDEX ix_Ap_AlarmSet_flag ON Ap_AlarmSet (cFlag, cNum);

-- Invoice numbers as other documents are numbered: a typed number is
-- kept, a duplicate one replaced by a fresh number.
INSERT INTO arap_NumberRule (CardNumber, CardName, bManual, bRetake, cPrefix, iSerialLen) VALUES
    ('26', '专用发票', 1, 1, '', 8),
    ('27', '普通发票', 1, 1, '', 8),
    ('28', '销售调拨单', 1, 1, '', 8),
    ('29', '销售日报', 1, 1, '', 8);

-- One display and one print template per invoice card; every card shows
-- the same fields (the print template's head fields take their widths from
-- the page). A line's inventory is not required by the card: lines
-- left without one are dropped at saving, and the service refuses an
-- invoice with none.
INSERT INTO arap_CardTemplate (cardnum, VT_Name, iKind, bDefault, cTitle, cFixedData) VALUES
    ('07', '专用发票显示模版', 0, 1, '专用发票', NULL),
    ('07', '专用发票打印模版', 1, 1, '专用发票', '<fixed paper="9" landscape="1" headColumns="3"/>'),
    ('13', '普通发票显示模版', 0, 1, '普通发票', NULL),
    ('13', '普通发票打印模版', 1, 1, '普通发票', '<fixed paper="9" landscape="1" headColumns="3"/>'),
    ('14', '销售日报显示模版', 0, 1, '销售日报', NULL),
    ('14', '销售日报打印模版', 1, 1, '销售日报', '<fixed paper="9" landscape="1" headColumns="3"/>'),
    ('15', '销售调拨单显示模版', 0, 1, '销售调拨单', NULL),
    ('15', '销售调拨单打印模版', 1, 1, '销售调拨单', '<fixed paper="9" landscape="1" headColumns="3"/>');
INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength,
                          bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch)
SELECT t.cardnum, t.VT_ID, v.column1, v.column2, v.column3, '', v.column4,
       CASE WHEN t.iKind = 1 AND v.column2 = 0 THEN 0 ELSE v.column5 END, v.column6, v.column7, v.column8,
       v.column9, v.column10, v.column11, v.column12, v.column13, v.column14, v.column15, v.column16, '', v.column17, 0
FROM arap_CardTemplate t CROSS JOIN (VALUES
    ('cSBVCode', 0, '发票号', 1, 150, 0, -1, 30, 1, 0, 0, 0, 'C', 1, '', '', 0),
    ('dDate', 0, '开票日期', 2, 150, 1, -1, 10, 1, 0, 0, 0, 'D', 1, '', '', 0),
    ('cBusType', 0, '业务类型', 3, 150, 0, -1, 8, 0, 0, 0, 0, 'C', 1, '', '', 0),
    ('cCusCode', 0, '客户编码', 4, 150, 1, -1, 20, 1, 1, 0, 0, 'C', 1, '', '', 0),
    ('cCusAbbName', 0, '客户简称', 5, 150, 0, -1, 60, 1, 1, 0, 0, 'C', 1, '', '', 0),
    ('cDepCode', 0, '部门编码', 6, 150, 0, -1, 12, 1, 1, 0, 0, 'C', 0, '', '', 0),
    ('cDepName', 0, '部门', 7, 150, 0, -1, 20, 1, 1, 0, 0, 'C', 1, '', '', 0),
    ('cPersonCode', 0, '业务员编码', 8, 150, 0, -1, 8, 1, 1, 0, 0, 'C', 0, '', '', 0),
    ('cPersonName', 0, '业务员', 9, 150, 0, -1, 20, 1, 1, 0, 0, 'C', 1, '', '', 0),
    ('cPayCode', 0, '付款条件编码', 10, 150, 0, -1, 3, 1, 1, 0, 0, 'C', 0, '', '', 0),
    ('cPayName', 0, '付款条件', 11, 150, 0, -1, 20, 1, 1, 0, 0, 'C', 1, '', '', 0),
    ('cAccountPDate', 0, '到期日', 12, 150, 0, -1, 10, 0, 0, 0, 0, 'D', 1, '', '', 0),
    ('cexch_name', 0, '币种', 13, 150, 1, -1, 8, 1, 1, 0, 0, 'C', 1, '', '', 0),
    ('iExchRate', 0, '汇率', 14, 150, 0, -1, 0, 1, 0, 0, 0, 'N', 1, '', '', 0),
    ('iTaxRate', 0, '税率', 15, 150, 0, -1, 0, 1, 0, 0, 0, 'N', 1, '', '', 0),
    ('cHeadCode', 0, '科目', 16, 150, 0, -1, 15, 1, 1, 0, 0, 'C', 1, '', '', 0),
    ('cMemo', 0, '备注', 17, 310, 0, -1, 60, 1, 1, 0, 0, 'C', 1, '', '', 0),
    ('cUnitName', 0, '销售单位', 18, 310, 0, -1, 98, 0, 0, 0, 0, 'C', 1, '', '', 0),
    ('cDefine1', 0, '表头自定义项1', 19, 150, 0, -1, 20, 1, 1, 0, 0, 'C', 0, '', '0', 0),
    ('cDefine2', 0, '表头自定义项2', 20, 150, 0, -1, 20, 1, 1, 0, 0, 'C', 0, '', '0', 0),
    ('cInvCode', 1, '存货编码', 1, 120, 0, -1, 20, 1, 1, 0, 0, 'C', 1, '', '', 0),
    ('cInvName', 1, '存货名称', 2, 200, 0, -1, 60, 0, 0, 0, 0, 'C', 1, '', '', 0),
    ('iQuantity', 1, '数量', 3, 100, 0, -1, 0, 1, 0, 0, 1, 'N', 1, '', '', 0),
    ('iNum', 1, '件数', 4, 100, 0, -1, 0, 1, 0, 0, 1, 'N', 0, '', '', 0),
    ('iUnitPrice', 1, '无税单价', 5, 100, 0, -1, 0, 1, 0, 0, 0, 'N', 1, '', '', 0),
    ('iTaxUnitPrice', 1, '含税单价', 6, 100, 0, -1, 0, 1, 0, 0, 0, 'N', 1, '', '', 0),
    ('iMoney', 1, '无税金额', 7, 110, 0, 2, 0, 1, 0, 0, 1, 'M', 1, '', '', 0),
    ('iTaxRate', 1, '税率', 8, 80, 0, -1, 0, 1, 0, 0, 0, 'N', 1, '', '', 0),
    ('iTax', 1, '税额', 9, 110, 0, 2, 0, 1, 0, 0, 1, 'M', 1, '', '', 0),
    ('iSum', 1, '价税合计', 10, 120, 0, 2, 0, 1, 0, 0, 1, 'M', 1, '', '', 0),
    ('iNatUnitPrice', 1, '本币单价', 11, 100, 0, -1, 0, 0, 0, 0, 0, 'N', 1, '', '', 0),
    ('iNatMoney', 1, '本币金额', 12, 110, 0, 2, 0, 0, 0, 0, 1, 'M', 1, '', '', 0),
    ('iNatTax', 1, '本币税额', 13, 110, 0, 2, 0, 0, 0, 0, 1, 'M', 1, '', '', 0),
    ('iNatSum', 1, '本币价税合计', 14, 120, 0, 2, 0, 0, 0, 0, 1, 'M', 1, '', '', 0),
    ('cItem_Class', 1, '项目大类', 15, 100, 0, -1, 2, 1, 1, 0, 0, 'C', 0, '', '', 0),
    ('cItem_CName', 1, '项目大类名称', 16, 120, 0, -1, 20, 1, 1, 0, 0, 'C', 0, '', '', 0),
    ('cItemCode', 1, '项目编码', 17, 100, 0, -1, 20, 1, 1, 0, 0, 'C', 0, '', '', 0),
    ('cItemName', 1, '项目', 18, 150, 0, -1, 60, 1, 1, 0, 0, 'C', 0, '', '', 0),
    ('cDefine22', 1, '表体自定义项1', 19, 150, 0, -1, 120, 1, 1, 0, 0, 'C', 0, '', '0', 0),
    ('cDefine23', 1, '表体自定义项2', 20, 150, 0, -1, 120, 1, 1, 0, 0, 'C', 0, '', '0', 0),
    ('cMaker', 2, '制单人', 1, 0, 0, -1, 0, 0, 0, 0, 0, 'C', 1, '', '', 0),
    ('cVerifier', 2, '审核人', 2, 0, 0, -1, 0, 0, 0, 0, 0, 'C', 1, '', '', 0)
) AS v
WHERE t.cardnum IN ('07', '13', '14', '15');
