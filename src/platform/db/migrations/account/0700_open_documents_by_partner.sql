-- The open documents by document grouped by their partner as well: each
-- document has one partner, so the rows stay as they were, but a
-- condition on the partner now reaches the tables under the grouping
-- instead of waiting for every document of the side to be summed (the
-- transfer windows and runs list one partner at a time).

DROP VIEW AR_cancel1;
DROP VIEW AR_cancel1_base;
DROP VIEW AP_cancel1;
DROP VIEW AP_cancel1_base;

CREATE VIEW AR_cancel1_base AS
SELECT cVouchType, cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       MAX(dVouchDate) AS dVouchDate, MAX(cAccountPDate) AS cAccountPDate, cDwCode,
       MAX(cDeptCode) AS cDeptCode, MAX(cPerson) AS cPerson, MAX(cExch_Name) AS cExch_Name,
       MAX(iExchRate) AS iExchRate, MAX(cSign) AS cSign, 0 AS bPrePay,
       CAST(SUM(iAmount) AS BIGINT) AS iAmount, CAST(SUM(iAmount_f) AS BIGINT) AS iAmount_f,
       CAST(SUM(iRAmount) AS BIGINT) AS iRAmount, CAST(SUM(iRAmount_f) AS BIGINT) AS iRAmount_f,
       MAX(cDigest) AS cDigest, MAX(cOrderNo) AS cOrderNo, MAX(cPayCode) AS cPayCode,
       MAX(cSSCode) AS cSSCode, MAX(cCode) AS cCode, MAX(cItem_Class) AS cItem_Class,
       MAX(cItemCode) AS cItemCode, MAX(cContractType) AS cContractType, MAX(cContractID) AS cContractID
FROM AR_cancel3_base
WHERE cVouchType IN ('26', '27', '28', '29', '60')
GROUP BY cVouchType, cVouchID, cDwCode
UNION ALL
SELECT cVouchType, cVouchID, ID, cInvCode, BalancesGUID, dVouchDate, cAccountPDate, cDwCode, cDeptCode, cPerson,
       cExch_Name, iExchRate, cSign, bPrePay, iAmount, iAmount_f, iRAmount, iRAmount_f, cDigest, cOrderNo,
       cPayCode, cSSCode, cCode, cItem_Class, cItemCode, cContractType, cContractID
FROM AR_cancel3_base WHERE cVouchType LIKE 'R%' OR cVouchType LIKE '4%';

CREATE VIEW AR_cancel1 AS
SELECT b.*, b.cAccountPDate AS dExpireDate,
       t.cTypeName, c.cCusName AS cDwName, c.iid AS cAuthID,
       dp.cDepName, ps.cPersonName, CAST(NULL AS TEXT) AS cInvName, ss.cSSName, k.strContractName AS cContractName
FROM AR_cancel1_base b
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
LEFT JOIN Customer c ON c.cCusCode = b.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = b.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = b.cPerson
LEFT JOIN SettleStyle ss ON ss.cSSCode = b.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = b.cContractID;


CREATE VIEW AP_cancel1_base AS
SELECT cVouchType, cVouchID, 0 AS ID, CAST(NULL AS TEXT) AS cInvCode, CAST(NULL AS TEXT) AS BalancesGUID,
       MAX(dVouchDate) AS dVouchDate, MAX(cAccountPDate) AS cAccountPDate, cDwCode,
       MAX(cDeptCode) AS cDeptCode, MAX(cPerson) AS cPerson, MAX(cExch_Name) AS cExch_Name,
       MAX(iExchRate) AS iExchRate, MAX(cSign) AS cSign, 0 AS bPrePay,
       CAST(SUM(iAmount) AS BIGINT) AS iAmount, CAST(SUM(iAmount_f) AS BIGINT) AS iAmount_f,
       CAST(SUM(iRAmount) AS BIGINT) AS iRAmount, CAST(SUM(iRAmount_f) AS BIGINT) AS iRAmount_f,
       MAX(cDigest) AS cDigest, MAX(cOrderNo) AS cOrderNo, MAX(cPayCode) AS cPayCode,
       MAX(cSSCode) AS cSSCode, MAX(cCode) AS cCode, MAX(cItem_Class) AS cItem_Class,
       MAX(cItemCode) AS cItemCode, MAX(cContractType) AS cContractType, MAX(cContractID) AS cContractID
FROM AP_cancel3_base
WHERE cVouchType IN ('01', '02', '03', '04', '05', '06', '11', '12', '13', '60')
GROUP BY cVouchType, cVouchID, cDwCode
UNION ALL
SELECT cVouchType, cVouchID, ID, cInvCode, BalancesGUID, dVouchDate, cAccountPDate, cDwCode, cDeptCode, cPerson,
       cExch_Name, iExchRate, cSign, bPrePay, iAmount, iAmount_f, iRAmount, iRAmount_f, cDigest, cOrderNo,
       cPayCode, cSSCode, cCode, cItem_Class, cItemCode, cContractType, cContractID
FROM AP_cancel3_base WHERE cVouchType LIKE 'P%' OR cVouchType LIKE '4%';

CREATE VIEW AP_cancel1 AS
SELECT b.*, b.cAccountPDate AS dExpireDate,
       t.cTypeName, c.cVenName AS cDwName, c.iid AS cAuthID,
       dp.cDepName, ps.cPersonName, CAST(NULL AS TEXT) AS cInvName, ss.cSSName, k.strContractName AS cContractName
FROM AP_cancel1_base b
LEFT JOIN Ap_VouchType t ON t.cTypeCode = b.cVouchType
LEFT JOIN Vendor c ON c.cVenCode = b.cDwCode
LEFT JOIN Department dp ON dp.cDepCode = b.cDeptCode
LEFT JOIN Person ps ON ps.cPersonCode = b.cPerson
LEFT JOIN SettleStyle ss ON ss.cSSCode = b.cSSCode
LEFT JOIN arap_Contract k ON k.strContractID = b.cContractID;
