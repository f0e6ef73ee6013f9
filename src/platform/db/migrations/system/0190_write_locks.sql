-- A record lock taken for the span of one write of its session (bBrief 1)
-- is waited for by another session; a lock held while a window works
-- (bBrief 0) is refused at once.
ALTER TABLE arap_Lock ADD COLUMN bBrief INTEGER NOT NULL DEFAULT 0;
