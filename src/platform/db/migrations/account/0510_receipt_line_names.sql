-- The lines of the receipt and payment cards show the department's and the
-- salesman's names where they showed codes, as the head does. Every
-- template of the cards takes them, copies the users made too: a name
-- takes its code's place, width and visibility; the code stays, hidden,
-- captioned as the head's, behind the other lines' fields.
INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength,
                          bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch)
SELECT c.cardnum, c.VT_ID, v.column2, 1, c.CardItemName, '', c.iPos, c.iWidth, 0, -1, 20,
       c.bCanModify, c.bRef, 0, 0, 'C', c.bVisible, '', '', '', 0, 0
FROM voucheritems c JOIN (VALUES
    ('cDepCode', 'cDepName'),
    ('cPersonCode', 'cPersonName')
) AS v ON v.column1 = c.fieldname
WHERE c.cardsection = 1
  AND c.cardnum IN ('AR_R', 'AR_P', 'AP_R', 'AP_P')
  AND NOT EXISTS (SELECT 1 FROM voucheritems x
                  WHERE x.VT_ID = c.VT_ID AND x.cardsection = 1 AND x.fieldname = v.column2);

UPDATE voucheritems
SET bVisible = 0,
    iPos = iPos + 100,
    CardItemName = CASE fieldname WHEN 'cDepCode' THEN '部门编码' ELSE '业务员编码' END
WHERE cardsection = 1
  AND cardnum IN ('AR_R', 'AR_P', 'AP_R', 'AP_P')
  AND fieldname IN ('cDepCode', 'cPersonCode');
