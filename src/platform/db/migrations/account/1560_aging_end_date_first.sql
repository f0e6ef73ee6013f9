-- The aging analyses' end date opens their filter: the date the ages are
-- counted to is the first thing the condition window shows, not an item
-- below the fold.
UPDATE RPT_FltDEF SET iPos = 0 WHERE name = 'Enddate' AND ID IN (SELECT ID FROM RPT_GlbDEF WHERE cName IN ('应收账龄分析', '应付账龄分析'));
