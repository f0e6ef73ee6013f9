-- Bad-debt parameters (one row, receivables only) and the provision rates
-- by age; the dispatcher's bad-debt guards read both. Also the coding scheme
-- of inventory classes, which the archive editor follows like the others.

CREATE TABLE Ar_BadPara (
    ID INTEGER NOT NULL PRIMARY KEY DEFAULT 1 CHECK (ID = 1),
    iJtStyle INTEGER,
    nJtRate DOUBLE PRECISION,
    nQcYe BIGINT DEFAULT 0,
    iRemainAmount BIGINT DEFAULT 0,
    cHzCode TEXT,
    cDyCode TEXT,
    cCancelNo TEXT,
    cProcStyle TEXT,
    dJtDate TEXT,
    iJtAmount BIGINT DEFAULT 0,
    cPZID TEXT
);

CREATE TABLE Ar_BadAge (
    cNum TEXT NOT NULL PRIMARY KEY,
    iCount INTEGER,
    cDays TEXT,
    iRate DOUBLE PRECISION
);

INSERT INTO AccInformation (cSysID, cID, cName, cCaption, cValue) VALUES
    ('AA', '08', 'cInvClass', '存货分类编码级次', '222');
