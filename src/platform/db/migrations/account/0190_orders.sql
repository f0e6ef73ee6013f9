-- Sales and purchase orders as the order picker lists them. The order
-- heads carry what the picker shows and filters by; the lines stay with the
-- sales and purchase systems.
CREATE TABLE so_somain (
    ID @ID@,
    cSOCode TEXT NOT NULL UNIQUE,
    dDate TEXT,
    cCusCode TEXT,
    cDepCode TEXT,
    cPersonCode TEXT,
    cexch_name TEXT,
    iExchRate DOUBLE PRECISION DEFAULT 1,
    iMoney BIGINT DEFAULT 0,
    iTax BIGINT DEFAULT 0,
    iSum BIGINT DEFAULT 0,
    cMemo TEXT,
    cMaker TEXT,
    cVerifier TEXT,
    cCloser TEXT
);
CREATE INDEX ix_so_somain_date ON so_somain (dDate, cSOCode);

CREATE TABLE arap_PurOrder (
    cPOID TEXT NOT NULL PRIMARY KEY,
    dPODate TEXT,
    cVenCode TEXT,
    cDepCode TEXT,
    cPersonCode TEXT,
    cexch_name TEXT,
    iExchRate DOUBLE PRECISION DEFAULT 1,
    iMoney BIGINT DEFAULT 0,
    iTax BIGINT DEFAULT 0,
    iSum BIGINT DEFAULT 0,
    dArriveDate TEXT,
    cMemo TEXT,
    cMaker TEXT,
    cVerifier TEXT,
    cCloser TEXT,
    cState TEXT
);
CREATE INDEX ix_arap_PurOrder_date ON arap_PurOrder (dPODate, cPOID);

-- A sales order: istatus 1 audited, 0 not, istatus1 its text; cAuthID the
-- customer's id for the data rights.
CREATE VIEW SaleOrderQ AS
SELECT s.ID, s.cSOCode AS csocode, s.dDate, s.cCusCode, c.cCusName, c.cCusAbbName, s.cDepCode, d.cDepName,
       s.cPersonCode, p.cPersonName, s.cexch_name, s.iExchRate AS iexchrate, s.iMoney, s.iTax, s.iSum, s.cMemo,
       s.cMaker, s.cVerifier, s.cCloser AS ccloser,
       CASE WHEN COALESCE(s.cVerifier, '') <> '' THEN 1 ELSE 0 END AS istatus,
       CASE WHEN COALESCE(s.cVerifier, '') <> '' THEN '已审核' ELSE '未审核' END AS istatus1,
       c.iid AS cAuthID
FROM so_somain s
LEFT JOIN Customer c ON c.cCusCode = s.cCusCode
LEFT JOIN Department d ON d.cDepCode = s.cDepCode
LEFT JOIN Person p ON p.cPersonCode = s.cPersonCode;

-- A purchase order: cState 1 audited, 0 not (the list shows it as text);
-- the state the purchase system keeps in the table is not read here.
CREATE VIEW zpurpoheader AS
SELECT o.cPOID, o.dPODate, o.cVenCode, v.cVenName, v.cVenAbbName, o.cDepCode, d.cDepName, o.cPersonCode,
       p.cPersonName, o.cexch_name, o.iExchRate AS iexchrate, o.iMoney, o.iTax, o.iSum, o.dArriveDate, o.cMemo,
       o.cMaker, o.cVerifier AS cverifier, o.cCloser AS ccloser,
       CASE WHEN COALESCE(o.cVerifier, '') <> '' THEN 1 ELSE 0 END AS cState,
       v.iid AS cAuthID
FROM arap_PurOrder o
LEFT JOIN Vendor v ON v.cVenCode = o.cVenCode
LEFT JOIN Department d ON d.cDepCode = o.cDepCode
LEFT JOIN Person p ON p.cPersonCode = o.cPersonCode;
