-- The basic accounts by role, one row per role for both sides (the
-- settings window fills them in), and the payables switch that keeps the
-- settlement date of purchase invoice lines as it is.

CREATE TABLE Ap_InputCode (
    cNum TEXT NOT NULL PRIMARY KEY,
    cArCode TEXT,
    cArCodeName TEXT,
    cApCode TEXT,
    cApCodeName TEXT
);

INSERT INTO Ap_InputCode (cNum, cArCode, cArCodeName, cApCode, cApCodeName) VALUES
    ('01', '', '', '', ''),
    ('02', '', '', '', ''),
    ('03', '', '', '', ''),
    ('04', '', '', '', ''),
    ('05', '', '', '', ''),
    ('06', '', '', '', ''),
    ('07', '', '', '', ''),
    ('08', '', '', '', ''),
    ('11', '', '', '', ''),
    ('12', '', '', '', ''),
    ('13', '', '', '', ''),
    ('21', '', '', '', ''),
    ('22', '', '', '', ''),
    ('31', '', '', '', ''),
    ('32', '', '', '', ''),
    ('33', '', '', '', ''),
    ('34', '', '', '', ''),
    ('35', '', '', '', ''),
    ('36', '', '', '', ''),
    ('37', '', '', '', ''),
    ('38', '', '', '', ''),
    ('41', '', '', '', ''),
    ('42', '', '', '', ''),
    ('43', '', '', '', ''),
    ('44', '', '', '', ''),
    ('45', '', '', '', ''),
    ('46', '', '', '', ''),
    ('47', '', '', '', ''),
    ('48', '', '', '', ''),
    ('49', '', '', '', ''),
    ('50', '', '', '', ''),
    ('51', '', '', '', '');

INSERT INTO AccInformation (cSysID, cID, cName, cCaption, cValue) VALUES
    ('AP', '60', 'KeepInDate', '核销不改结算日期', 'False');
