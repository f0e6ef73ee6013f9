-- Partners and the archives every document refers to: classes, districts,
-- departments, persons, inventories, item classes, currencies and rates,
-- settlement styles, payment terms, banks, sale and purchase types and the
-- user-defined items. Item tables of one class (fitemss<c>, fitemss<c>class)
-- are created when the class is added, not here.

CREATE TABLE CustomerClass (
    cCCCode TEXT NOT NULL PRIMARY KEY,
    cCCName TEXT,
    iCCGrade INTEGER,
    bCCEnd INTEGER DEFAULT 0
);

CREATE TABLE VendorClass (
    cVCCode TEXT NOT NULL PRIMARY KEY,
    cVCName TEXT,
    iVCGrade INTEGER,
    bVCEnd INTEGER DEFAULT 0
);

CREATE TABLE DistrictClass (
    cDCCode TEXT NOT NULL PRIMARY KEY,
    cDCName TEXT,
    iDCGrade INTEGER,
    bDCEnd INTEGER DEFAULT 0
);

CREATE TABLE Customer (
    cCusCode TEXT NOT NULL PRIMARY KEY,
    cCusName TEXT,
    cCusAbbName TEXT,
    cCCCode TEXT,
    cDCCode TEXT,
    cCusDepart TEXT,
    cCusPPerson TEXT,
    cCusPayCond TEXT,
    cCusCreGrade TEXT,
    iCusCreLine BIGINT,
    iCusCreDate INTEGER,
    cCusHeadCode TEXT,
    cRelVendor TEXT,
    dEndDate TEXT,
    iid INTEGER UNIQUE,
    cTrade TEXT,
    cCusAddress TEXT,
    cCusPostCode TEXT,
    cCusRegCode TEXT,
    cCusBank TEXT,
    cCusAccount TEXT,
    dCusDevDate TEXT,
    cCusLPerson TEXT,
    cCusEmail TEXT,
    cCusPerson TEXT,
    cCusPhone TEXT,
    cCusFax TEXT,
    cCusBP TEXT,
    cCusHand TEXT,
    iCusDisRate DOUBLE PRECISION,
    cCusOAddress TEXT,
    cCusOType TEXT,
    cCusWhCode TEXT,
    iARMoney BIGINT,
    dLastDate TEXT,
    iLastMoney BIGINT,
    dLRDate TEXT,
    iLRMoney BIGINT,
    iFrequency INTEGER,
    cCreatePerson TEXT,
    dModifyDate TEXT,
    cModifyPerson TEXT,
    cofferGrade TEXT,
    iofferRate DOUBLE PRECISION,
    cCusDefine1 TEXT,
    cCusDefine2 TEXT,
    cCusDefine3 TEXT,
    cCusDefine4 TEXT,
    cCusDefine5 TEXT,
    cCusDefine6 TEXT,
    cCusDefine7 TEXT,
    cCusDefine8 TEXT,
    cCusDefine9 TEXT,
    cCusDefine10 TEXT,
    cCusDefine11 INTEGER,
    cCusDefine12 INTEGER,
    cCusDefine13 DOUBLE PRECISION,
    cCusDefine14 DOUBLE PRECISION,
    cCusDefine15 TEXT,
    cCusDefine16 TEXT
);
CREATE INDEX ix_Customer_cCCCode ON Customer (cCCCode);
CREATE INDEX ix_Customer_cDCCode ON Customer (cDCCode);
CREATE INDEX ix_Customer_cCusAbbName ON Customer (cCusAbbName);
CREATE INDEX ix_Customer_cCusName ON Customer (cCusName);

CREATE TABLE Vendor (
    cVenCode TEXT NOT NULL PRIMARY KEY,
    cVenName TEXT,
    cVenAbbName TEXT,
    cVCCode TEXT,
    cDCCode TEXT,
    cVenDepart TEXT,
    cVenPPerson TEXT,
    cVenPayCond TEXT,
    iVenCreGrade TEXT,
    iVenCreLine BIGINT,
    iVenCreDate INTEGER,
    cVenHeadCode TEXT,
    cRelCustomer TEXT,
    dEndDate TEXT,
    iid INTEGER UNIQUE,
    bVenTax INTEGER DEFAULT 0,
    cTrade TEXT,
    cVenAddress TEXT,
    cVenPostCode TEXT,
    cVenRegCode TEXT,
    cVenBank TEXT,
    cVenAccount TEXT,
    dVenDevDate TEXT,
    cVenLPerson TEXT,
    cVenEmail TEXT,
    cVenPerson TEXT,
    cVenPhone TEXT,
    cVenFax TEXT,
    cVenBP TEXT,
    cVenHand TEXT,
    iVenDisRate DOUBLE PRECISION,
    cVenIAddress TEXT,
    cVenIType TEXT,
    cVenWhCode TEXT,
    iAPMoney BIGINT,
    dLastDate TEXT,
    iLastMoney BIGINT,
    dLRDate TEXT,
    iLRMoney BIGINT,
    iFrequency INTEGER,
    cCreatePerson TEXT,
    dModifyDate TEXT,
    cModifyPerson TEXT,
    cBarCode TEXT,
    cVenDefine1 TEXT,
    cVenDefine2 TEXT,
    cVenDefine3 TEXT,
    cVenDefine4 TEXT,
    cVenDefine5 TEXT,
    cVenDefine6 TEXT,
    cVenDefine7 TEXT,
    cVenDefine8 TEXT,
    cVenDefine9 TEXT,
    cVenDefine10 TEXT,
    cVenDefine11 INTEGER,
    cVenDefine12 INTEGER,
    cVenDefine13 DOUBLE PRECISION,
    cVenDefine14 DOUBLE PRECISION,
    cVenDefine15 TEXT,
    cVenDefine16 TEXT
);
CREATE INDEX ix_Vendor_cVCCode ON Vendor (cVCCode);
CREATE INDEX ix_Vendor_cDCCode ON Vendor (cDCCode);
CREATE INDEX ix_Vendor_cVenAbbName ON Vendor (cVenAbbName);
CREATE INDEX ix_Vendor_cVenName ON Vendor (cVenName);

CREATE TABLE Department (
    cDepCode TEXT NOT NULL PRIMARY KEY,
    cDepName TEXT,
    iDepGrade INTEGER,
    bDepEnd INTEGER DEFAULT 0,
    cDepPerson TEXT,
    cDepProp TEXT,
    cDepPhone TEXT,
    cDepAddress TEXT,
    cDepMemo TEXT
);

CREATE TABLE Person (
    cPersonCode TEXT NOT NULL PRIMARY KEY,
    cPersonName TEXT,
    cDepCode TEXT,
    cPersonProp TEXT
);

CREATE TABLE InventoryClass (
    cInvCCode TEXT NOT NULL PRIMARY KEY,
    cInvCName TEXT,
    iInvCGrade INTEGER,
    bInvCEnd INTEGER DEFAULT 0
);

CREATE TABLE Inventory (
    cInvCode TEXT NOT NULL PRIMARY KEY,
    cInvName TEXT,
    cInvAddCode TEXT,
    cInvStd TEXT,
    cInvCCode TEXT,
    dEDate TEXT,
    iInvSCost DOUBLE PRECISION,
    iInvSPrice DOUBLE PRECISION,
    bsale INTEGER DEFAULT 0,
    bfree1 INTEGER DEFAULT 0,
    bfree2 INTEGER DEFAULT 0,
    bfree3 INTEGER DEFAULT 0,
    bfree4 INTEGER DEFAULT 0,
    bfree5 INTEGER DEFAULT 0,
    bfree6 INTEGER DEFAULT 0,
    bfree7 INTEGER DEFAULT 0,
    bfree8 INTEGER DEFAULT 0,
    bfree9 INTEGER DEFAULT 0,
    bfree10 INTEGER DEFAULT 0
);

CREATE TABLE fitem (
    citem_class TEXT NOT NULL PRIMARY KEY,
    citem_name TEXT,
    citem_text TEXT,
    crule TEXT,
    ctable TEXT,
    cClasstable TEXT
);

CREATE TABLE fitemstructure (
    citem_class TEXT NOT NULL,
    citem_sqr INTEGER NOT NULL,
    cfield_name TEXT,
    ctext TEXT,
    imode INTEGER,
    itype INTEGER,
    ilength INTEGER,
    iscale INTEGER,
    blist INTEGER DEFAULT 0,
    bsum INTEGER DEFAULT 0,
    bRef INTEGER DEFAULT 0,
    bPrimaryKey INTEGER DEFAULT 0,
    iSubItem INTEGER,
    iDefine INTEGER,
    iSource INTEGER,
    cTableName TEXT,
    cFieldName TEXT,
    PRIMARY KEY (citem_class, citem_sqr)
);

-- Foreign currencies only; the local currency is the account set's
-- cBaseExch ('AA' row of AccInformation).
CREATE TABLE foreigncurrency (
    cexch_name TEXT NOT NULL PRIMARY KEY,
    cexch_code TEXT,
    bcal INTEGER DEFAULT 0,
    idec INTEGER,
    nerror DOUBLE PRECISION,
    iotherused INTEGER DEFAULT 0
);

-- iType 1 daily rate (cdate a date), 2 period rate and 3 period-end
-- adjustment rate (cdate the period number as text, "1" to "12").
CREATE TABLE exch (
    cexch_name TEXT NOT NULL,
    iType INTEGER NOT NULL,
    cdate TEXT NOT NULL,
    nflat DOUBLE PRECISION,
    PRIMARY KEY (cexch_name, iType, cdate)
);

CREATE TABLE SettleStyle (
    cSSCode TEXT NOT NULL PRIMARY KEY,
    cSSName TEXT,
    bSSFlag INTEGER DEFAULT 0,
    iSSGrade INTEGER,
    bSSEnd INTEGER DEFAULT 0
);

CREATE TABLE AccountPeriod (
    cAccountPID TEXT NOT NULL PRIMARY KEY,
    cAccountPName TEXT,
    iDays INTEGER
);

CREATE TABLE PayCondition (
    cPayCode TEXT NOT NULL PRIMARY KEY,
    cPayName TEXT,
    iPayCreDays INTEGER,
    iPayFaDays1 INTEGER,
    iPayFaDays2 INTEGER,
    iPayFaDays3 INTEGER,
    iPayFaDays4 INTEGER,
    iPayFaRate1 DOUBLE PRECISION,
    iPayFaRate2 DOUBLE PRECISION,
    iPayFaRate3 DOUBLE PRECISION,
    iPayFaRate4 DOUBLE PRECISION,
    cAccountPID TEXT
);

CREATE TABLE Bank (
    cBCode TEXT NOT NULL PRIMARY KEY,
    cBName TEXT,
    cBAccount TEXT
);

CREATE TABLE SaleType (
    cSTCode TEXT NOT NULL PRIMARY KEY,
    cSTName TEXT
);

CREATE TABLE PurchaseType (
    cPTCode TEXT NOT NULL PRIMARY KEY,
    cPTName TEXT
);

CREATE TABLE userdef (
    cClass TEXT NOT NULL,
    cItem TEXT NOT NULL,
    CitemName TEXT,
    PRIMARY KEY (cClass, cItem)
);

CREATE TABLE UserDefine (
    cID TEXT NOT NULL,
    cValue TEXT NOT NULL,
    cAlias TEXT,
    PRIMARY KEY (cID, cValue)
);
