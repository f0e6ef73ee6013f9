-- The cheque register: a cheque of a bank account registered once, open
-- until it is used or made void (iState 0 open, 1 used, 2 void).
CREATE TABLE arap_Cheque (
    cAccount TEXT NOT NULL,
    cChequeNo TEXT NOT NULL,
    cSettleStyle TEXT,
    iAmount BIGINT NOT NULL DEFAULT 0,
    dDate TEXT,
    cDepartment TEXT,
    cPerson TEXT,
    cRemark TEXT,
    cPayee TEXT,
    cUser TEXT,
    iState INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (cAccount, cChequeNo)
);
