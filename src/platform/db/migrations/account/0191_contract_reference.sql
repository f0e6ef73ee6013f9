-- Contract types and the contract view the contract references list.
-- cCharacter is the contract kind a type belongs to ("应收类合同",
-- "销售类合同", ...): the type reference lists the types of the kinds its
-- caller admits.
CREATE TABLE cm_type (
    cTypeCode TEXT NOT NULL PRIMARY KEY,
    cTypeName TEXT,
    cCharacter TEXT
);

CREATE VIEW v_CM_ContractForAPAR AS
SELECT c.strContractID, c.strContractName, c.strContractKind, c.strContractType, t.cTypeName,
       c.strBisectionUnit, c.cCharacter, c.dSignDate, c.bClosed
FROM arap_Contract c
LEFT JOIN cm_type t ON t.cTypeCode = c.strContractType;
