-- The groups of the report list, numbered per system. A report names its
-- group in RPT_GlbDEF.cGroup; a group without reports stays listed until
-- it is removed.
CREATE TABLE RPT_Group (
    iGroup @ID@,
    cSysID TEXT NOT NULL,
    cGroup TEXT NOT NULL
);
CREATE UNIQUE INDEX RPT_Group_name ON RPT_Group (cSysID, cGroup);

INSERT INTO RPT_Group (cSysID, cGroup)
SELECT DISTINCT cSysID, cGroup FROM RPT_GlbDEF WHERE cGroup IS NOT NULL AND cGroup <> '';
