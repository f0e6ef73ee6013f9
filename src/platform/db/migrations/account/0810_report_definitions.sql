-- Report definitions of the report manager: the report (its data source is
-- the key of a data object the program registers, never SQL text), its
-- columns and its filter items. IDs are never reused: the report list
-- deletes a report's rows by ID.
CREATE TABLE RPT_GlbDEF (
    ID @ID@,
    cSysID TEXT NOT NULL,
    cName TEXT NOT NULL,
    cGroup TEXT,
    cTitle TEXT,
    cSource TEXT NOT NULL,
    cAuthID TEXT,
    bSystem INTEGER NOT NULL DEFAULT 0,
    bFilterOnly INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX RPT_GlbDEF_name ON RPT_GlbDEF (cSysID, cName);

CREATE TABLE RPT_FldDEF (
    ID INTEGER NOT NULL,
    cFieldName TEXT NOT NULL,
    cCaptionPar TEXT,
    cCaption TEXT,
    iPos INTEGER NOT NULL,
    iWidth INTEGER NOT NULL DEFAULT -1,
    cFormat TEXT,
    iTpyGroup INTEGER NOT NULL DEFAULT 0,
    bCodeName INTEGER NOT NULL DEFAULT 0,
    bVisible INTEGER NOT NULL DEFAULT 1,
    iAlign INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (ID, cFieldName)
);

CREATE TABLE RPT_FltDEF (
    ID INTEGER NOT NULL,
    name TEXT NOT NULL,
    cCaption TEXT,
    iPos INTEGER NOT NULL,
    cKind TEXT NOT NULL DEFAULT 'text',
    cOptions TEXT,
    bRange INTEGER NOT NULL DEFAULT 0,
    ModeEx INTEGER NOT NULL DEFAULT 0,
    expression TEXT,
    PRIMARY KEY (ID, name)
);
