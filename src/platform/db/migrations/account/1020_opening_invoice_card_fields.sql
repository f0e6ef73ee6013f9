-- The opening sales invoice cards ("BS02", "BS01") show the head account's
-- name and item, which new lines take, and each line's income account:
-- the opening invoice is signed by account. The head account is chosen
-- from the list of the side's accounts.

INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength,
                          bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch)
SELECT t.cardnum, t.VT_ID, v.column1, v.column2, v.column3, '', v.column4, v.column5, 0, -1, v.column6,
       v.column7, v.column8, 0, 0, 'C', 1, '', '', '', 0, 0
FROM arap_CardTemplate t CROSS JOIN (VALUES
    ('cCode_name', 0, '科目名称', 21, 150, 60, 0, 0),
    ('cItem_Class', 0, '项目大类', 22, 150, 2, 0, 0),
    ('cItemCode', 0, '项目编码', 23, 150, 20, 1, 1),
    ('cItemName', 0, '项目', 24, 150, 60, 1, 1),
    ('cIncomeSub', 1, '收入科目', 21, 100, 15, 1, 1),
    ('cCode_name', 1, '科目名称', 22, 150, 60, 0, 0)
) AS v
WHERE t.cardnum IN ('BS02', 'BS01') AND t.iKind = 0;

UPDATE voucheritems SET bRef = 0, bList = 1
WHERE fieldname = 'cHeadCode' AND cardsection = 0
  AND VT_ID IN (SELECT VT_ID FROM arap_CardTemplate WHERE cardnum IN ('BS02', 'BS01') AND iKind = 0);
