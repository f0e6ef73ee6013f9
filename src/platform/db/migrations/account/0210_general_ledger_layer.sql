-- The general ledger's voucher types, code-remark definitions and values,
-- and supervisor signatures. The code-remark columns are a fixed list,
-- cCodeRemark01 to cCodeRemark10: only these names ever become a column
-- name in a statement. The voucher interface table is a TEMP table of each
-- connection, made at login (platform/gl).

CREATE TABLE dsign (
    cSign TEXT NOT NULL PRIMARY KEY,
    ctext TEXT,
    i_id INTEGER,
    iSignSeq INTEGER
);
INSERT INTO dsign (cSign, ctext, i_id, iSignSeq) VALUES ('记', '记账凭证', 1, 1);

CREATE TABLE GL_CodeRemark (
    i_id @ID@,
    iPeriod INTEGER,
    cSign TEXT,
    ino_id INTEGER,
    inid INTEGER,
    cCodeRemark01 TEXT,
    cCodeRemark02 TEXT,
    cCodeRemark03 TEXT,
    cCodeRemark04 TEXT,
    cCodeRemark05 TEXT,
    cCodeRemark06 TEXT,
    cCodeRemark07 TEXT,
    cCodeRemark08 TEXT,
    cCodeRemark09 TEXT,
    cCodeRemark10 TEXT
);
CREATE INDEX ix_GL_CodeRemark_line ON GL_CodeRemark (iPeriod, cSign, ino_id, inid);

CREATE TABLE gl_coderemarkitem (
    i_id @ID@,
    ccode TEXT,
    remarkitem TEXT
);
CREATE INDEX ix_gl_coderemarkitem_code ON gl_coderemarkitem (ccode);

-- isDefined 0: the field is in use.
CREATE TABLE AutoSetFieldInf (
    AutoID @ID@,
    cTableCode TEXT,
    cfieldename TEXT,
    cfieldcname TEXT,
    cfielddefault TEXT,
    carchivename TEXT,
    carchivefield TEXT,
    isDefined INTEGER DEFAULT 1
);
INSERT INTO AutoSetFieldInf (cTableCode, cfieldename, cfieldcname, isDefined) VALUES
    ('CodeRemark', 'cCodeRemark01', '备注项1', 1),
    ('CodeRemark', 'cCodeRemark02', '备注项2', 1),
    ('CodeRemark', 'cCodeRemark03', '备注项3', 1),
    ('CodeRemark', 'cCodeRemark04', '备注项4', 1),
    ('CodeRemark', 'cCodeRemark05', '备注项5', 1),
    ('CodeRemark', 'cCodeRemark06', '备注项6', 1),
    ('CodeRemark', 'cCodeRemark07', '备注项7', 1),
    ('CodeRemark', 'cCodeRemark08', '备注项8', 1),
    ('CodeRemark', 'cCodeRemark09', '备注项9', 1),
    ('CodeRemark', 'cCodeRemark10', '备注项10', 1);

CREATE TABLE gl_ltdata1 (
    iperiod INTEGER NOT NULL,
    isignseq INTEGER NOT NULL,
    ino_id INTEGER NOT NULL,
    cMaster TEXT,
    PRIMARY KEY (iperiod, isignseq, ino_id)
);
