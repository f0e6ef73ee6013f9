-- Keys of documents, lines, ledger rows and the rest are never handed out
-- again once their row is deleted (SQLite: AUTOINCREMENT; the rows keep
-- their keys). A request naming a deleted row then finds nothing.
@KEYS_NEVER_REUSED@;
