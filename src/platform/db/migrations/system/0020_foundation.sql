-- The system database starts with its version table only (created by the
-- runner); the login adds account sets, users and rights.
CREATE TABLE IF NOT EXISTS arap_SchemaVersion (iVersion INTEGER PRIMARY KEY, cName TEXT NOT NULL, dApplied TEXT NOT NULL);
