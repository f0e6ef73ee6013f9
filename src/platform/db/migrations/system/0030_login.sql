-- Account sets, users, rights, sessions, claims, locks, portal tickets and
-- column layouts of the system database.

CREATE TABLE arap_AccountSet (
    cAcc_Id TEXT NOT NULL,
    iYear INTEGER NOT NULL,
    cAcc_Name TEXT NOT NULL DEFAULT '',
    cCompany TEXT NOT NULL DEFAULT '',
    cDbUrl TEXT NOT NULL,
    cLocalExch TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (cAcc_Id, iYear)
);

CREATE TABLE arap_SysState (
    cAcc_Id TEXT NOT NULL,
    iYear INTEGER NOT NULL,
    cSysID TEXT NOT NULL,
    iMaxCloseMonth INTEGER NOT NULL DEFAULT 0,
    bCarriedForward INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (cAcc_Id, iYear, cSysID)
);

CREATE TABLE UA_User (
    cUser_Id TEXT NOT NULL PRIMARY KEY,
    cUser_Name TEXT NOT NULL DEFAULT '',
    cPassHash TEXT,
    bSupervisor INTEGER NOT NULL DEFAULT 0,
    bDisabled INTEGER NOT NULL DEFAULT 0
);

-- The function list: groups and commands of the command tree and the
-- function rights the claims test. iKind: 0 group, 1 command, 2 right.
CREATE TABLE UA_Auth (
    cAuth_ID TEXT NOT NULL PRIMARY KEY,
    cAuth_Name TEXT NOT NULL DEFAULT '',
    cSysID TEXT NOT NULL DEFAULT '',
    cParent TEXT,
    iKind INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX ix_UA_Auth_parent ON UA_Auth (cParent);

CREATE TABLE arap_UserAccountSet (
    cUser_Id TEXT NOT NULL,
    cAcc_Id TEXT NOT NULL,
    PRIMARY KEY (cUser_Id, cAcc_Id)
);

CREATE TABLE arap_UserRight (
    cUser_Id TEXT NOT NULL,
    cAcc_Id TEXT NOT NULL,
    cAuth_ID TEXT NOT NULL,
    PRIMARY KEY (cUser_Id, cAcc_Id, cAuth_ID)
);

CREATE TABLE arap_DataRight (
    cUser_Id TEXT NOT NULL,
    cAcc_Id TEXT NOT NULL,
    cArchive TEXT NOT NULL,
    cAuthID TEXT NOT NULL,
    bRead INTEGER NOT NULL DEFAULT 0,
    bWrite INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (cUser_Id, cAcc_Id, cArchive, cAuthID)
);

-- Times are UTC "yyyy-MM-dd HH:mm:ss" from the database's own clock, so
-- machines with different clocks judge liveness alike. A session number is
-- never given out twice: a login declared dead must not act for another.
CREATE TABLE arap_Session (
    iSession @ID_SEQ@,
    cUser_Id TEXT NOT NULL,
    cAcc_Id TEXT NOT NULL,
    iYear INTEGER NOT NULL,
    cSysID TEXT NOT NULL,
    cMachine TEXT NOT NULL DEFAULT '',
    cWorkStation TEXT NOT NULL DEFAULT '',
    dStart TEXT NOT NULL,
    dLastSeen TEXT NOT NULL
);
CREATE INDEX ix_arap_Session_seen ON arap_Session (dLastSeen);

-- Shared claims are held by several sessions at once, so the holder is
-- part of the key.
CREATE TABLE arap_Claim (
    cAcc_Id TEXT NOT NULL,
    iYear INTEGER NOT NULL,
    cClaim TEXT NOT NULL,
    iSession BIGINT NOT NULL,
    dTaken TEXT NOT NULL,
    PRIMARY KEY (cAcc_Id, iYear, cClaim, iSession)
);
CREATE INDEX ix_arap_Claim_session ON arap_Claim (iSession);

CREATE TABLE arap_Lock (
    cAcc_Id TEXT NOT NULL,
    iYear INTEGER NOT NULL,
    cType TEXT NOT NULL,
    cKey TEXT NOT NULL,
    iSession BIGINT NOT NULL,
    cOperation TEXT NOT NULL DEFAULT '',
    cOperator TEXT NOT NULL DEFAULT '',
    cMachine TEXT NOT NULL DEFAULT '',
    dTaken TEXT NOT NULL,
    PRIMARY KEY (cAcc_Id, iYear, cType, cKey)
);
CREATE INDEX ix_arap_Lock_session ON arap_Lock (iSession);

CREATE TABLE arap_LoginTicket (
    cTicketHash TEXT NOT NULL PRIMARY KEY,
    cUser_Id TEXT NOT NULL,
    cAcc_Id TEXT NOT NULL,
    iYear INTEGER NOT NULL,
    dLogin TEXT NOT NULL,
    dExpires TEXT NOT NULL,
    bUsed INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE arap_ColLayout (
    cUser_Id TEXT NOT NULL,
    cListKey TEXT NOT NULL,
    cOrderText TEXT NOT NULL DEFAULT '',
    iPageSize INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (cUser_Id, cListKey)
);

CREATE TABLE arap_ColLayoutItem (
    cUser_Id TEXT NOT NULL,
    cListKey TEXT NOT NULL,
    cFieldName TEXT NOT NULL,
    iPos INTEGER NOT NULL DEFAULT 0,
    cCaption TEXT NOT NULL DEFAULT '',
    bVisible INTEGER NOT NULL DEFAULT 1,
    iWidth INTEGER NOT NULL DEFAULT 1000,
    iAlign INTEGER NOT NULL DEFAULT 0,
    bSum INTEGER NOT NULL DEFAULT 0,
    bSelect INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (cUser_Id, cListKey, cFieldName)
);

-- Which claims may be held side by side. cKind: 'S' shared between
-- sessions, 'X' one session at a time, 'A' one session and nothing else of
-- the side held by another session. A claim without a rule is 'X'.
CREATE TABLE arap_ClaimRule (
    cCode TEXT NOT NULL PRIMARY KEY,
    cKind TEXT NOT NULL,
    cNote TEXT NOT NULL DEFAULT ''
);

-- Installation-wide settings every session must agree on.
CREATE TABLE arap_SysSetting (
    cName TEXT NOT NULL PRIMARY KEY,
    cValue TEXT NOT NULL
);
INSERT INTO arap_SysSetting (cName, cValue) VALUES ('SessionTimeout', '120');
INSERT INTO arap_SysSetting (cName, cValue) VALUES ('HeartbeatInterval', '30');
INSERT INTO arap_SysSetting (cName, cValue) VALUES ('TicketLifetime', '120');
