-- The accounts kept per master-data item, per side: control accounts
-- (receivable or payable and advance) of a partner class, partner or
-- district class, and product accounts (revenue or purchase, tax, sales
-- return) of an inventory class or inventory. itag tells the kind of item.

CREATE TABLE Ap_CtrlCode (
    itag INTEGER NOT NULL,
    cKeyCode TEXT NOT NULL,
    cFlag TEXT NOT NULL,
    cCtrlCode TEXT,
    cCtrlCode_f TEXT,
    cPreCode TEXT,
    cprecode_f TEXT,
    cSkCode TEXT,
    cPreSkCode TEXT,
    cSkCode_f TEXT,
    cPreSkCode_f TEXT,
    PRIMARY KEY (itag, cKeyCode, cFlag)
);

CREATE TABLE Ap_InvCode (
    Auto_ID @ID@,
    itag INTEGER NOT NULL,
    cKeyCode TEXT NOT NULL,
    cFlag TEXT NOT NULL,
    cInpCode1 TEXT,
    cInpCode2 TEXT,
    cInpCode3 TEXT,
    UNIQUE (itag, cKeyCode, cFlag)
);
