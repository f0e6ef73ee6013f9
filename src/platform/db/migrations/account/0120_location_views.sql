-- Other documents of one side, as the card's location searches them: every
-- document column, the direction as the side reads it (bplus: 1 blue) and
-- the partner's internal id for the data-rights condition (cAuthID). The
-- audit state of a location condition is a test on cCheckMan.
CREATE VIEW AR_ApVouch AS
SELECT v.*, CASE WHEN v.bd_c = 1 THEN 1 ELSE 0 END AS bplus, c.iid AS cAuthID
FROM Ap_Vouch v
LEFT JOIN Customer c ON c.cCusCode = v.cDwCode
WHERE v.cFlag = 'AR';

CREATE VIEW AP_ApVouch AS
SELECT v.*, CASE WHEN v.bd_c = 0 THEN 1 ELSE 0 END AS bplus, c.iid AS cAuthID
FROM Ap_Vouch v
LEFT JOIN Vendor c ON c.cVenCode = v.cDwCode
WHERE v.cFlag = 'AP';
