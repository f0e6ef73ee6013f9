-- The summary items offered per voucher-making type and side, and which
-- of them make the summary and in which order. The module only updates
-- the rows (mark and position); it never adds or removes one. Every type
-- offers the same items, contract settlements (10) also the contract's;
-- bad debts (8) exist on the receivables side only. At first the summary
-- is the entry's own text, the document type, its number and the
-- partner's short name.
CREATE TABLE Ap_DigSet (
    cFlag TEXT NOT NULL,
    iZdType INTEGER NOT NULL,
    cItem TEXT NOT NULL,
    cId TEXT NOT NULL,
    bSelect INTEGER NOT NULL DEFAULT 0,
    Id INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (cFlag, iZdType, cItem)
);

INSERT INTO Ap_DigSet (cFlag, iZdType, cItem, cId, bSelect, Id)
SELECT s.column1, t.column1, i.column1, i.column2,
       CASE WHEN i.column2 IN ('cdigest', 'coutbillsign', 'coutid') OR i.column2 = s.column2 THEN 1 ELSE 0 END,
       CASE WHEN i.column2 = 'cdigest' THEN 1
            WHEN i.column2 = 'coutbillsign' THEN 2
            WHEN i.column2 = 'coutid' THEN 3
            WHEN i.column2 = s.column2 THEN 4
            ELSE 4 + i.column3 END
FROM (VALUES ('AR', 'cCusAbbName'), ('AP', 'cVenAbbName')) AS s
CROSS JOIN (VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9), (10)) AS t
CROSS JOIN (VALUES
    ('单据类型', 'coutbillsign', 1, 0),
    ('单据号', 'coutid', 2, 0),
    ('单据日期', 'doutdate', 3, 0),
    ('客户编码', 'ccus_id', 4, 0),
    ('客户简称', 'cCusAbbName', 5, 0),
    ('客户名称', 'cCusName', 6, 0),
    ('供应商编码', 'csup_id', 7, 0),
    ('供应商简称', 'cVenAbbName', 8, 0),
    ('供应商名称', 'cVenName', 9, 0),
    ('部门编码', 'cdept_id', 10, 0),
    ('部门名称', 'cDepName', 11, 0),
    ('业务员编码', 'cPersonCode', 12, 0),
    ('业务员名称', 'cname', 13, 0),
    ('项目编码', 'citem_id', 14, 0),
    ('项目名称', 'cItemName', 15, 0),
    ('票据号', 'cn_id', 16, 0),
    ('摘要', 'cdigest', 17, 0),
    ('自定义项1', 'cDefine1', 18, 0),
    ('自定义项2', 'cDefine2', 19, 0),
    ('自定义项3', 'cDefine3', 20, 0),
    ('自定义项4', 'cDefine4', 21, 0),
    ('自定义项5', 'cDefine5', 22, 0),
    ('自定义项6', 'cDefine6', 23, 0),
    ('自定义项7', 'cDefine7', 24, 0),
    ('自定义项8', 'cDefine8', 25, 0),
    ('自定义项9', 'cDefine9', 26, 0),
    ('自定义项10', 'cDefine10', 27, 0),
    ('自定义项11', 'cDefine11', 28, 0),
    ('自定义项12', 'cDefine12', 29, 0),
    ('自定义项13', 'cDefine13', 30, 0),
    ('自定义项14', 'cDefine14', 31, 0),
    ('自定义项15', 'cDefine15', 32, 0),
    ('自定义项16', 'cDefine16', 33, 0),
    ('合同号', 'cContractID', 34, 1),
    ('合同名称', 'cContractName', 35, 1),
    ('签订日期', 'dSignDate', 36, 1),
    ('审核日期', 'dCheckDate', 37, 1),
    ('审核人', 'cCheckMan', 38, 1),
    ('合同类型', 'cContractType', 39, 1),
    ('合同类型名称', 'cContractTypeName', 40, 1)
) AS i
WHERE (t.column1 <> 8 OR s.column1 = 'AR')
  AND (i.column4 = 0 OR t.column1 = 10);
