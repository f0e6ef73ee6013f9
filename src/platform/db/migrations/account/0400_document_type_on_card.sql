-- The other-document cards name their document type: a read-only head item
-- "单据类型" with the type's name, first on the display templates, so a
-- card of an own type ("R1" 运输单 ...) says which type it is.
INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength,
                          bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch)
SELECT t.cardnum, t.VT_ID, 'cTypeName', 0, '单据类型', '', 0, 150, 0, -1, 20,
       0, 0, 0, 0, 'C', 1, '', '', '', 0, 0
FROM arap_CardTemplate t
WHERE t.cardnum IN ('AR04', 'AP04') AND t.iKind = 0;
