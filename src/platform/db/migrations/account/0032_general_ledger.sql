-- The general ledger's chart of accounts, accounting calendar, month
-- closing flags and common summaries.

CREATE TABLE code (
    ccode TEXT NOT NULL PRIMARY KEY,
    ccode_name TEXT,
    igrade INTEGER,
    bend INTEGER DEFAULT 0,
    cother TEXT,
    cexch_name TEXT,
    cmeasure TEXT,
    bperson INTEGER DEFAULT 0,
    bcus INTEGER DEFAULT 0,
    bsup INTEGER DEFAULT 0,
    bdept INTEGER DEFAULT 0,
    bitem INTEGER DEFAULT 0,
    cass_item TEXT,
    bproperty INTEGER DEFAULT 0,
    bd_c INTEGER DEFAULT 0,
    cclass TEXT,
    cclassany TEXT,
    cbook_type TEXT,
    chelp TEXT,
    cgather TEXT,
    cclass_engl TEXT,
    cclassany_engl TEXT,
    ccode_engl TEXT,
    cbook_type_engl TEXT,
    br INTEGER DEFAULT 0,
    be INTEGER DEFAULT 0,
    bexchange INTEGER DEFAULT 0,
    bcash INTEGER DEFAULT 0,
    bbank INTEGER DEFAULT 0,
    bused INTEGER DEFAULT 0,
    bclose INTEGER DEFAULT 0,
    dbegin TEXT,
    dend TEXT,
    itrans INTEGER,
    iotherused INTEGER DEFAULT 0,
    bcDefine1 INTEGER DEFAULT 0,
    bcDefine2 INTEGER DEFAULT 0,
    bcDefine3 INTEGER DEFAULT 0,
    bcDefine4 INTEGER DEFAULT 0,
    bcDefine5 INTEGER DEFAULT 0,
    bcDefine6 INTEGER DEFAULT 0,
    bcDefine7 INTEGER DEFAULT 0,
    bcDefine8 INTEGER DEFAULT 0,
    bcDefine9 INTEGER DEFAULT 0,
    bcDefine10 INTEGER DEFAULT 0
);
CREATE INDEX ix_code_cother ON code (cother, bend);

-- The account set's year, one row per month: filled when the account set
-- is created.
CREATE TABLE arap_Period (
    iPeriod INTEGER NOT NULL PRIMARY KEY,
    dBegin TEXT NOT NULL,
    dEnd TEXT NOT NULL
);

-- Closed flags per period and system; a system's column is picked from
-- this fixed list.
CREATE TABLE GL_mend (
    iPeriod INTEGER NOT NULL PRIMARY KEY,
    bFlag_AR INTEGER DEFAULT 0,
    bFlag_AP INTEGER DEFAULT 0,
    bFlag_GL INTEGER DEFAULT 0,
    bFlag_SA INTEGER DEFAULT 0,
    bFlag_PU INTEGER DEFAULT 0
);
INSERT INTO GL_mend (iPeriod) VALUES (1), (2), (3), (4), (5), (6), (7), (8), (9), (10), (11), (12);

CREATE TABLE GL_bDigest (
    cid TEXT NOT NULL PRIMARY KEY,
    ctext TEXT
);
