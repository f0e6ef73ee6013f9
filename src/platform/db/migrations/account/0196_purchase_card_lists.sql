-- The purchase and outsourcing invoice cards offer their tax rate, head
-- account and business type as lists (the card fills the choices).
UPDATE voucheritems SET bList = 1
WHERE cardnum IN ('25', '2501', '2502', 'OM04', 'OM03', 'OM10', 'BP01', 'BP02')
  AND fieldname IN ('iPBVTaxRate', 'cHeadCode', 'cBusType');
