-- The lines of the receipt and payment cards show their contract type
-- (code, with the reference, and its name) just before the contract
-- number, so the line's contract reference can be narrowed to a type.
-- Every template of the cards takes them, copies the users made too; a
-- template without the contract number takes them at the end of its lines.
-- Widths as the other line rows: pixels on display templates, doubled on
-- print templates.
INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength,
                          bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch)
SELECT t.cardnum, t.VT_ID, v.column1, 1, v.column2, '',
       COALESCE((SELECT c.iPos FROM voucheritems c
                 WHERE c.VT_ID = t.VT_ID AND c.cardsection = 1 AND c.fieldname = 'cConID'),
                (SELECT COALESCE(MAX(m.iPos), 0) + 1 FROM voucheritems m
                 WHERE m.VT_ID = t.VT_ID AND m.cardsection = 1)) + v.column3,
       v.column4 * (1 + t.iKind), 0, -1, v.column5, v.column6, v.column7, 0, 0, 'C', 1, '', '', '', 0, 0
FROM arap_CardTemplate t CROSS JOIN (VALUES
    ('cConType', '合同类型', 0, 80, 10, 1, 1),
    ('cContractTypeName', '合同类型名称', 1, 100, 40, 0, 0)
) AS v
WHERE t.cardnum IN ('AR_R', 'AR_P', 'AP_R', 'AP_P')
  AND NOT EXISTS (SELECT 1 FROM voucheritems x
                  WHERE x.VT_ID = t.VT_ID AND x.cardsection = 1 AND x.fieldname = v.column1);

-- The contract number and what follows it move behind the two. The type's
-- row is the fixed mark: it does not move itself.
UPDATE voucheritems SET iPos = iPos + 2
WHERE cardsection = 1
  AND cardnum IN ('AR_R', 'AR_P', 'AP_R', 'AP_P')
  AND fieldname NOT IN ('cConType', 'cContractTypeName')
  AND iPos >= (SELECT n.iPos FROM voucheritems n
               WHERE n.VT_ID = voucheritems.VT_ID AND n.cardsection = 1 AND n.fieldname = 'cConType');
