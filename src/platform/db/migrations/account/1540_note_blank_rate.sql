-- A note added with its rate field blank keeps no rate. Before, the add
-- stored 0, which a rate range "up to" listed. Only notes never changed
-- since they were added (version 0) are mended: a modify writes 0 for a
-- blank rate, and a note's version does not tell a modify from a
-- processing, so a changed note keeps what it holds.
UPDATE Ap_Note SET iRate = NULL WHERE iRate = 0 AND COALESCE(bStartFlag, 0) = 0 AND Zorvts = 0;
