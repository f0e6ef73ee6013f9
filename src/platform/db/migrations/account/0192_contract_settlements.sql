-- Contract settlements ("60"): the head and balance lines the contract
-- component records, and the movements processings write against a line.
-- cFlag is the side ('AR'/'AP'); cAdmin the auditor (empty: not audited);
-- intPre marks an opening settlement; Modifytamp is the row version;
-- cOperator the maker in the contract component.
CREATE TABLE CM_Balance (
    cBalanceID TEXT NOT NULL PRIMARY KEY,
    cFlag TEXT NOT NULL,
    dtProduceDate TEXT NOT NULL,
    cDwCode TEXT,
    strContractID TEXT,
    cExch_Name TEXT,
    iExchRate DOUBLE PRECISION DEFAULT 1,
    cAdmin TEXT,
    dCheckDate TEXT,
    intPre INTEGER NOT NULL DEFAULT 0,
    cDeptCode TEXT,
    cPerson TEXT,
    cAccountPDate TEXT,
    cDigest TEXT,
    cPZID TEXT,
    cOperator TEXT,
    intTemplateShowID INTEGER,
    intTemplatePrintID INTEGER,
    Modifytamp BIGINT NOT NULL DEFAULT 1
);
CREATE INDEX ix_CM_Balance_side ON CM_Balance (cFlag, cBalanceID);

-- Amounts as stored: a red line (bd_c 0) holds negative amounts.
CREATE TABLE CM_Balances (
    balancesguid TEXT NOT NULL PRIMARY KEY,
    cBalanceID TEXT NOT NULL,
    bd_c INTEGER NOT NULL DEFAULT 1,
    cInvCode TEXT,
    cKmCode TEXT,
    iMoney BIGINT NOT NULL DEFAULT 0,
    iNatMoney BIGINT NOT NULL DEFAULT 0,
    iQuantity DOUBLE PRECISION,
    cItem_Class TEXT,
    cItemCode TEXT,
    cItemName TEXT,
    cDigest TEXT,
    cDefine1 TEXT,
    cDefine2 TEXT,
    cDefine3 TEXT,
    cDefine4 TEXT,
    cDefine5 INTEGER,
    cDefine6 TEXT,
    cDefine7 DOUBLE PRECISION,
    cDefine8 TEXT,
    cDefine9 TEXT,
    cDefine10 TEXT,
    cDefine11 TEXT,
    cDefine12 TEXT,
    cDefine13 TEXT,
    cDefine14 TEXT,
    cDefine15 INTEGER,
    cDefine16 DOUBLE PRECISION
);
CREATE INDEX ix_CM_Balances_head ON CM_Balances (cBalanceID);

-- A movement is the settled amount in the line's own sign: a line's open
-- amount is its amount less the sum of its movements.
CREATE TABLE arap_ContractMove (
    ID @ID@,
    balancesguid TEXT NOT NULL,
    decmoney BIGINT NOT NULL DEFAULT 0,
    decrmb BIGINT NOT NULL DEFAULT 0,
    iquantity DOUBLE PRECISION,
    cbill TEXT,
    cbillclass TEXT,
    cbalanceid TEXT,
    citem INTEGER DEFAULT 0,
    cbalance TEXT,
    dtbalancedate TEXT,
    cprocstyle TEXT,
    ccancelno TEXT,
    decexchangerate DOUBLE PRECISION DEFAULT 1
);
CREATE INDEX ix_arap_ContractMove_line ON arap_ContractMove (balancesguid);
CREATE INDEX ix_arap_ContractMove_proc ON arap_ContractMove (cprocstyle, ccancelno);

-- One row per balance line with its head, contract and open amount.
CREATE VIEW AR_V_Balance AS
SELECT h.cBalanceID AS cVouchID, l.balancesguid AS BalancesGUID,
       h.cDwCode, p.cCusName AS cDwName, p.iid AS cAuthID,
       h.dtProduceDate AS dVouchDate, h.cAccountPDate, COALESCE(l.cDigest, h.cDigest) AS cDigest,
       h.cDeptCode, h.cPerson, l.cKmCode AS cCode, l.bd_c,
       h.cExch_Name, h.iExchRate, l.cInvCode,
       l.iNatMoney AS iAmount, l.iMoney AS iAmount_f, l.iNatMoney, l.iMoney,
       l.iNatMoney - COALESCE(m.done, 0) AS iRAmount, l.iMoney - COALESCE(m.done_f, 0) AS iRAmount_f,
       l.iQuantity AS iAmount_s, l.cItem_Class, l.cItemCode, l.cItemName,
       k.strContractType AS cContractType, ty.cTypeName AS cContractTypeName,
       h.strContractID AS cContractID, k.strContractName AS cContractName, k.dSignDate,
       h.dCheckDate, NULLIF(h.cAdmin, '') AS cCheckMan, h.cPZID, h.intPre,
       l.cDefine1, l.cDefine2, l.cDefine3, l.cDefine4, l.cDefine5, l.cDefine6, l.cDefine7, l.cDefine8, l.cDefine9, l.cDefine10, l.cDefine11, l.cDefine12, l.cDefine13, l.cDefine14, l.cDefine15, l.cDefine16
FROM CM_Balance h
JOIN CM_Balances l ON l.cBalanceID = h.cBalanceID
LEFT JOIN (SELECT balancesguid, CAST(SUM(decrmb) AS BIGINT) AS done, CAST(SUM(decmoney) AS BIGINT) AS done_f
           FROM arap_ContractMove GROUP BY balancesguid) m ON m.balancesguid = l.balancesguid
LEFT JOIN Customer p ON p.cCusCode = h.cDwCode
LEFT JOIN arap_Contract k ON k.strContractID = h.strContractID
LEFT JOIN cm_type ty ON ty.cTypeCode = k.strContractType
WHERE h.cFlag = 'AR';

CREATE VIEW AP_V_Balance AS
SELECT h.cBalanceID AS cVouchID, l.balancesguid AS BalancesGUID,
       h.cDwCode, p.cVenName AS cDwName, p.iid AS cAuthID,
       h.dtProduceDate AS dVouchDate, h.cAccountPDate, COALESCE(l.cDigest, h.cDigest) AS cDigest,
       h.cDeptCode, h.cPerson, l.cKmCode AS cCode, l.bd_c,
       h.cExch_Name, h.iExchRate, l.cInvCode,
       l.iNatMoney AS iAmount, l.iMoney AS iAmount_f, l.iNatMoney, l.iMoney,
       l.iNatMoney - COALESCE(m.done, 0) AS iRAmount, l.iMoney - COALESCE(m.done_f, 0) AS iRAmount_f,
       l.iQuantity AS iAmount_s, l.cItem_Class, l.cItemCode, l.cItemName,
       k.strContractType AS cContractType, ty.cTypeName AS cContractTypeName,
       h.strContractID AS cContractID, k.strContractName AS cContractName, k.dSignDate,
       h.dCheckDate, NULLIF(h.cAdmin, '') AS cCheckMan, h.cPZID, h.intPre,
       l.cDefine1, l.cDefine2, l.cDefine3, l.cDefine4, l.cDefine5, l.cDefine6, l.cDefine7, l.cDefine8, l.cDefine9, l.cDefine10, l.cDefine11, l.cDefine12, l.cDefine13, l.cDefine14, l.cDefine15, l.cDefine16
FROM CM_Balance h
JOIN CM_Balances l ON l.cBalanceID = h.cBalanceID
LEFT JOIN (SELECT balancesguid, CAST(SUM(decrmb) AS BIGINT) AS done, CAST(SUM(decmoney) AS BIGINT) AS done_f
           FROM arap_ContractMove GROUP BY balancesguid) m ON m.balancesguid = l.balancesguid
LEFT JOIN Vendor p ON p.cVenCode = h.cDwCode
LEFT JOIN arap_Contract k ON k.strContractID = h.strContractID
LEFT JOIN cm_type ty ON ty.cTypeCode = k.strContractType
WHERE h.cFlag = 'AP';

-- The settlement list: one row per settlement, amounts and open amounts
-- summed over its lines as stored; bplus 1 unless the sum is negative.
CREATE VIEW AR_BalanceList AS
SELECT h.cBalanceID AS cVouchID, h.dtProduceDate AS dVouchDate, h.cDwCode, p.cCusName AS cDwName,
       p.iid AS cAuthID, h.cDeptCode, h.cPerson, h.cExch_Name, h.iExchRate,
       COALESCE(s.a_f, 0) AS iAmount_f, COALESCE(s.a, 0) AS iAmount,
       COALESCE(s.r_f, 0) AS iRAmount_f, COALESCE(s.r, 0) AS iRAmount,
       CASE WHEN COALESCE(s.a, 0) >= 0 THEN 1 ELSE 0 END AS bplus,
       h.cDigest, h.cOperator, k.strContractType AS cContractType, ty.cTypeName AS cContractTypeName,
       h.strContractID AS cContractID, k.strContractName AS cContractName,
       NULLIF(h.cAdmin, '') AS cCheckMan, h.dCheckDate, h.cPZID, h.intPre
FROM CM_Balance h
LEFT JOIN (SELECT cVouchID, CAST(SUM(iAmount_f) AS BIGINT) AS a_f, CAST(SUM(iAmount) AS BIGINT) AS a,
                  CAST(SUM(iRAmount_f) AS BIGINT) AS r_f, CAST(SUM(iRAmount) AS BIGINT) AS r
           FROM AR_V_Balance GROUP BY cVouchID) s ON s.cVouchID = h.cBalanceID
LEFT JOIN Customer p ON p.cCusCode = h.cDwCode
LEFT JOIN arap_Contract k ON k.strContractID = h.strContractID
LEFT JOIN cm_type ty ON ty.cTypeCode = k.strContractType
WHERE h.cFlag = 'AR';

CREATE VIEW AP_BalanceList AS
SELECT h.cBalanceID AS cVouchID, h.dtProduceDate AS dVouchDate, h.cDwCode, p.cVenName AS cDwName,
       p.iid AS cAuthID, h.cDeptCode, h.cPerson, h.cExch_Name, h.iExchRate,
       COALESCE(s.a_f, 0) AS iAmount_f, COALESCE(s.a, 0) AS iAmount,
       COALESCE(s.r_f, 0) AS iRAmount_f, COALESCE(s.r, 0) AS iRAmount,
       CASE WHEN COALESCE(s.a, 0) >= 0 THEN 1 ELSE 0 END AS bplus,
       h.cDigest, h.cOperator, k.strContractType AS cContractType, ty.cTypeName AS cContractTypeName,
       h.strContractID AS cContractID, k.strContractName AS cContractName,
       NULLIF(h.cAdmin, '') AS cCheckMan, h.dCheckDate, h.cPZID, h.intPre
FROM CM_Balance h
LEFT JOIN (SELECT cVouchID, CAST(SUM(iAmount_f) AS BIGINT) AS a_f, CAST(SUM(iAmount) AS BIGINT) AS a,
                  CAST(SUM(iRAmount_f) AS BIGINT) AS r_f, CAST(SUM(iRAmount) AS BIGINT) AS r
           FROM AP_V_Balance GROUP BY cVouchID) s ON s.cVouchID = h.cBalanceID
LEFT JOIN Vendor p ON p.cVenCode = h.cDwCode
LEFT JOIN arap_Contract k ON k.strContractID = h.strContractID
LEFT JOIN cm_type ty ON ty.cTypeCode = k.strContractType
WHERE h.cFlag = 'AP';

-- The contract settlement cards (AR60, AP60): a display and a print
-- template each; the card is read-only.
INSERT INTO arap_CardTemplate (cardnum, VT_Name, iKind, bDefault, cTitle, cFixedData) VALUES
    ('AR60', '合同结算单显示模版', 0, 1, '合同结算单', NULL),
    ('AR60', '合同结算单打印模版', 1, 1, '合同结算单', '<fixed paper="9" landscape="0" headColumns="3"/>'),
    ('AP60', '合同结算单显示模版', 0, 1, '合同结算单', NULL),
    ('AP60', '合同结算单打印模版', 1, 1, '合同结算单', '<fixed paper="9" landscape="0" headColumns="3"/>');

INSERT INTO voucheritems (cardnum, VT_ID, fieldname, cardsection, CardItemName, cCardFormula, iPos, iWidth, iIsNull, numpoint, MaxLength,
                          bCanModify, bRef, bList, bSum, cFieldType, bVisible, cFixLen, cSourceKind, cSource, bValidity, bBuildArch)
SELECT t.cardnum, t.VT_ID, v.column2, v.column3, v.column4, '', v.column5, v.column6 * (1 + t.iKind), v.column7, v.column8, v.column9,
       v.column10, v.column11, v.column12, v.column13, v.column14, v.column15, '', '', '', 0, 0
FROM arap_CardTemplate t JOIN (VALUES
    ('AR', 'cBalanceID', 0, '结算单号', 1, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'dtProduceDate', 0, '结算日期', 2, 150, 0, -1, 0, 0, 0, 0, 0, 'D', 1),
    ('AR', 'cDwCode', 0, '客户编码', 3, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'cDwName', 0, '客户', 4, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'strContractID', 0, '合同编号', 5, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'strContractName', 0, '合同名称', 6, 310, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'cExch_Name', 0, '币种', 7, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'iExchRate', 0, '汇率', 8, 150, 0, -1, 0, 0, 0, 0, 0, 'N', 1),
    ('AR', 'cDeptCode', 0, '部门', 9, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'cPerson', 0, '业务员', 10, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'cAccountPDate', 0, '到期日', 11, 150, 0, -1, 0, 0, 0, 0, 0, 'D', 1),
    ('AR', 'cDigest', 0, '摘要', 12, 310, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'cInvCode', 1, '存货编码', 1, 100, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'cKmCode', 1, '科目', 2, 90, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'iQuantity', 1, '数量', 3, 80, 0, -1, 0, 0, 0, 0, 1, 'N', 1),
    ('AR', 'iMoney', 1, '原币金额', 4, 120, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('AR', 'iNatMoney', 1, '本币金额', 5, 120, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('AR', 'iRAmount_f', 1, '原币余额', 6, 120, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('AR', 'iRAmount', 1, '本币余额', 7, 120, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('AR', 'cItemName', 1, '项目', 8, 110, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'cDigest', 1, '摘要', 9, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'cOperator', 2, '制单人', 1, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'cAdmin', 2, '审核人', 2, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AR', 'dCheckDate', 2, '审核日期', 3, 150, 0, -1, 0, 0, 0, 0, 0, 'D', 1),
    ('AP', 'cBalanceID', 0, '结算单号', 1, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'dtProduceDate', 0, '结算日期', 2, 150, 0, -1, 0, 0, 0, 0, 0, 'D', 1),
    ('AP', 'cDwCode', 0, '供应商编码', 3, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'cDwName', 0, '供应商', 4, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'strContractID', 0, '合同编号', 5, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'strContractName', 0, '合同名称', 6, 310, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'cExch_Name', 0, '币种', 7, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'iExchRate', 0, '汇率', 8, 150, 0, -1, 0, 0, 0, 0, 0, 'N', 1),
    ('AP', 'cDeptCode', 0, '部门', 9, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'cPerson', 0, '业务员', 10, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'cAccountPDate', 0, '到期日', 11, 150, 0, -1, 0, 0, 0, 0, 0, 'D', 1),
    ('AP', 'cDigest', 0, '摘要', 12, 310, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'cInvCode', 1, '存货编码', 1, 100, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'cKmCode', 1, '科目', 2, 90, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'iQuantity', 1, '数量', 3, 80, 0, -1, 0, 0, 0, 0, 1, 'N', 1),
    ('AP', 'iMoney', 1, '原币金额', 4, 120, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('AP', 'iNatMoney', 1, '本币金额', 5, 120, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('AP', 'iRAmount_f', 1, '原币余额', 6, 120, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('AP', 'iRAmount', 1, '本币余额', 7, 120, 0, 2, 0, 0, 0, 0, 1, 'M', 1),
    ('AP', 'cItemName', 1, '项目', 8, 110, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'cDigest', 1, '摘要', 9, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'cOperator', 2, '制单人', 1, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'cAdmin', 2, '审核人', 2, 150, 0, -1, 0, 0, 0, 0, 0, 'C', 1),
    ('AP', 'dCheckDate', 2, '审核日期', 3, 150, 0, -1, 0, 0, 0, 0, 0, 'D', 1)
) AS v ON v.column1 = substr(t.cardnum, 1, 2)
WHERE t.cardnum IN ('AR60', 'AP60');
