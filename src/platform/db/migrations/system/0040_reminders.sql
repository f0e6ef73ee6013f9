-- Reminder notes: shown at start-up for the day, kept in the notebook.
CREATE TABLE arap_Reminder (
    ID @ID@,
    cUser_Id TEXT NOT NULL,
    dDate TEXT NOT NULL,
    cText TEXT NOT NULL DEFAULT '',
    bDone INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_arap_Reminder_user ON arap_Reminder (cUser_Id, dDate);
