-- The bills the last receipt (payment) is read from carry their
-- department: the debt analysis limits them by the department rights.
DROP VIEW Ap_CloseCust_V;
DROP VIEW Ap_CloseVend_V;

CREATE VIEW Ap_CloseCust_V AS
SELECT cDwCode, cVouchType, dVouchDate, cexch_name AS cExch_Name, cCheckMan, iAmount, iAmount_f, cDeptCode
FROM Ap_CloseBill WHERE cFlag = 'AR';

CREATE VIEW Ap_CloseVend_V AS
SELECT cDwCode, cVouchType, dVouchDate, cexch_name AS cExch_Name, cCheckMan, iAmount, iAmount_f, cDeptCode
FROM Ap_CloseBill WHERE cFlag = 'AP';
