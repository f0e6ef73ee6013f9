-- The lists' test for an unaudited document, COALESCE(cCheckMan, '') = '',
-- as a column of an index: PostgreSQL keeps statistics of an index's
-- expressions, so it knows how many of a side's documents are unaudited.
-- Without them it took any such condition to keep one row in two hundred
-- and sorted a whole list of unaudited documents (every one of them, in
-- a new account set) instead of walking the list index in its order.
CREATE INDEX ix_Ap_Vouch_audit ON Ap_Vouch (cFlag, (COALESCE(cCheckMan, '')));
