-- The default layouts of the manual red-letter offset window, one for its
-- red and its blue grid alike ("Ar_Hpdc" / "Ap_Hpdc"), ordered by due
-- date. The offset amount "iSettle" is typed in the window (not selected);
-- the partner, type and line columns are read by the window, not shown.
INSERT INTO arap_ColLayout (cUser_Id, cListKey, cOrderText, iPageSize) VALUES
    ('', 'Ar_Hpdc', 'dExpireDate', 0),
    ('', 'Ap_Hpdc', 'dExpireDate', 0);

INSERT INTO arap_ColLayoutItem (cUser_Id, cListKey, cFieldName, iPos, cCaption, bVisible, iWidth, iAlign, bSum, bSelect, cSort)
SELECT '', k.column1, c.column1, c.column2,
       CASE WHEN k.column1 = 'Ap_Hpdc' AND c.column5 <> '' THEN c.column5 ELSE c.column3 END,
       c.column4, c.column6, c.column7, c.column8, c.column9, ''
FROM (VALUES ('Ar_Hpdc'), ('Ap_Hpdc')) AS k
CROSS JOIN (VALUES
    ('cTypeName', 1, '单据类型', 1, '', 1000, 0, 0, 1),
    ('cVouchID', 2, '单据编号', 1, '', 1300, 0, 0, 1),
    ('dVouchDate', 3, '单据日期', 1, '', 1300, 0, 0, 1),
    ('dExpireDate', 4, '到期日', 1, '', 1300, 0, 0, 1),
    ('cExch_Name', 5, '币种', 1, '', 800, 0, 0, 1),
    ('iAmount_f', 6, '原币金额', 1, '', 1400, 1, 0, 1),
    ('iRAmount_f', 7, '原币余额', 1, '', 1400, 1, 1, 1),
    ('iSettle', 8, '本次对冲金额', 1, '', 1500, 1, 1, 0),
    ('cDigest', 9, '摘要', 1, '', 1600, 0, 0, 1),
    ('cInvCode', 10, '存货编码', 1, '', 1000, 0, 0, 1),
    ('cOperator', 11, '制单人', 1, '', 900, 0, 0, 0),
    ('cCheckMan', 12, '审核人', 1, '', 900, 0, 0, 0),
    ('cDwCode', 13, '客户', 0, '供应商', 0, 0, 0, 1),
    ('cVouchType', 14, '单据类型编码', 0, '', 0, 0, 0, 1),
    ('ID', 15, '行标识', 0, '', 0, 0, 0, 1)
) AS c;
