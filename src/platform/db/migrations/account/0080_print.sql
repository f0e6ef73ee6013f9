-- Print formats per operator and window, the report printer's templates
-- per side, and the record of card prints.

-- One stored grid print format per module id (side + window key +
-- operator, or list key + "_" + operator): the content of the root element.
CREATE TABLE prn_Format (
    ModuleID TEXT NOT NULL PRIMARY KEY,
    FormatXML TEXT
);

-- Report-printer templates: title and tail template files (plain names
-- inside the program's template folder), paper, orientation and margins.
-- Each side keeps its own rows.
CREATE TABLE PrintEx (
    csystemname TEXT NOT NULL,
    ntablenum INTEGER NOT NULL,
    ititleres INTEGER NOT NULL DEFAULT 2,
    crespathhead TEXT,
    crespathtail TEXT,
    cpapertype TEXT,
    iselfdefwidth INTEGER,
    iselfdefheight INTEGER,
    borientation INTEGER NOT NULL DEFAULT 0,
    ileftmargin INTEGER,
    irightmargin INTEGER,
    PRIMARY KEY (csystemname, ntablenum)
);

-- One row per printed card: who printed which document of which card.
CREATE TABLE arap_PrintLog (
    iID @ID@,
    cSysID TEXT NOT NULL,
    cCardNum TEXT NOT NULL,
    cKey TEXT NOT NULL,
    cUser_Id TEXT NOT NULL,
    dPrinted TEXT NOT NULL
);
CREATE INDEX arap_PrintLog_Doc ON arap_PrintLog (cSysID, cCardNum, cKey);

-- The templates of the printing windows, on both sides.
INSERT INTO PrintEx (csystemname, ntablenum, ititleres, crespathhead, crespathtail, cpapertype, borientation) VALUES
    ('AR', 1, 2, 'Title01.xml', 'Tail.xml', '9', 0),
    ('AR', 3, 2, 'Title03.xml', 'Tail.xml', '9', 0),
    ('AR', 4, 2, 'Title04.xml', 'Tail.xml', '9', 0),
    ('AR', 6, 2, 'Title06.xml', 'Tail.xml', '9', 0),
    ('AR', 7, 2, 'Title07.xml', 'Tail.xml', '9', 0),
    ('AR', 8, 2, 'Title08.xml', 'Tail.xml', '9', 0),
    ('AR', 9, 2, 'Title09.xml', 'Tail.xml', '9', 0),
    ('AR', 10, 2, 'Title10.xml', 'Tail.xml', '9', 0),
    ('AR', 11, 2, 'Title11.xml', 'Tail.xml', '9', 0),
    ('AR', 15, 2, 'Title15.xml', 'Tail.xml', '9', 0),
    ('AR', 16, 2, 'Title16.xml', 'Tail.xml', '9', 0),
    ('AR', 17, 2, 'Title17.xml', 'Tail.xml', '9', 0),
    ('AR', 18, 2, 'Title18.xml', 'Tail.xml', '9', 0),
    ('AR', 20, 2, 'Title20.xml', 'Tail.xml', '9', 0),
    ('AP', 1, 2, 'Title01.xml', 'Tail.xml', '9', 0),
    ('AP', 3, 2, 'Title03.xml', 'Tail.xml', '9', 0),
    ('AP', 4, 2, 'Title04.xml', 'Tail.xml', '9', 0),
    ('AP', 6, 2, 'Title06.xml', 'Tail.xml', '9', 0),
    ('AP', 7, 2, 'Title07.xml', 'Tail.xml', '9', 0),
    ('AP', 8, 2, 'Title08.xml', 'Tail.xml', '9', 0),
    ('AP', 9, 2, 'Title09.xml', 'Tail.xml', '9', 0),
    ('AP', 10, 2, 'Title10.xml', 'Tail.xml', '9', 0),
    ('AP', 11, 2, 'Title11.xml', 'Tail.xml', '9', 0),
    ('AP', 15, 2, 'Title15.xml', 'Tail.xml', '9', 0),
    ('AP', 16, 2, 'Title16.xml', 'Tail.xml', '9', 0),
    ('AP', 17, 2, 'Title17.xml', 'Tail.xml', '9', 0),
    ('AP', 18, 2, 'Title18.xml', 'Tail.xml', '9', 0),
    ('AP', 20, 2, 'Title20.xml', 'Tail.xml', '9', 0);
