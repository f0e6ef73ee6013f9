-- The head of the receipt and payment cards shows the contract type (code,
-- with the reference, and its name) just before the contract number and
-- the order number just after it, as the lines do. Every template of the
-- cards takes them, copies the users made too; a template without the
-- contract number takes them at the end of its head. Widths as the other
-- head rows: pixels on display templates, doubled on print templates.
INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength,
                          bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch)
SELECT t.cardnum, t.VT_ID, v.column1, 0, v.column2, '',
       COALESCE((SELECT c.iPos FROM voucheritems c
                 WHERE c.VT_ID = t.VT_ID AND c.cardsection = 0 AND c.fieldname = 'cContractID'),
                (SELECT COALESCE(MAX(m.iPos), 0) + 1 FROM voucheritems m
                 WHERE m.VT_ID = t.VT_ID AND m.cardsection = 0)) + v.column3,
       v.column4 * (1 + t.iKind), 0, -1, v.column5, v.column6, v.column7, 0, 0, 'C', 1, '', '', '', 0, 0
FROM arap_CardTemplate t CROSS JOIN (VALUES
    ('cContractType', '合同类型', 0, 150, 10, 1, 1),
    ('cContractTypeName', '合同类型名称', 1, 150, 40, 0, 0),
    ('cOrderNo', '订单号', 3, 150, 30, 1, 1)
) AS v
WHERE t.cardnum IN ('AR_R', 'AR_P', 'AP_R', 'AP_P')
  AND NOT EXISTS (SELECT 1 FROM voucheritems x
                  WHERE x.VT_ID = t.VT_ID AND x.cardsection = 0 AND x.fieldname = v.column1);

-- What follows the contract number moves behind the order number, the
-- contract number itself behind the type's two rows. The type's row is the
-- fixed mark: it does not move itself.
UPDATE voucheritems SET iPos = iPos + CASE WHEN fieldname = 'cContractID' THEN 2 ELSE 3 END
WHERE cardsection = 0
  AND cardnum IN ('AR_R', 'AR_P', 'AP_R', 'AP_P')
  AND fieldname NOT IN ('cContractType', 'cContractTypeName', 'cOrderNo')
  AND iPos >= (SELECT n.iPos FROM voucheritems n
               WHERE n.VT_ID = voucheritems.VT_ID AND n.cardsection = 0 AND n.fieldname = 'cContractType');

-- The fields with a reference show its button: the bank account, the
-- contract and its type, the order.
UPDATE voucheritems SET bRef = 1
WHERE cardnum IN ('AR_R', 'AR_P', 'AP_R', 'AP_P')
  AND ((cardsection = 0 AND fieldname IN ('cNatBank', 'cContractID', 'cContractType', 'cOrderNo'))
       OR (cardsection = 1 AND fieldname IN ('cConID', 'cConType', 'cOrderID')));
