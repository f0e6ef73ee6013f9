-- The newest mail each bill came in with, per sending site: an older mail
-- of the same bill is refused rather than bring an older copy back.
CREATE TABLE arap_RemoteReceived (
  cFlag TEXT NOT NULL,
  cSite TEXT NOT NULL,
  cVouchType TEXT NOT NULL,
  cVouchID TEXT NOT NULL,
  dMailDate TEXT NOT NULL,
  cMessageId TEXT,
  PRIMARY KEY (cFlag, cSite, cVouchType, cVouchID)
);
