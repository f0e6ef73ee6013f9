#pragma once
// Numbered schema files per database kind, shipped as resources under
// :/platform/db/migrations/<kind>/NNNN_name.sql. Each file is applied in one
// transaction and recorded in arap_SchemaVersion; files may land out of
// order, so every missing number is applied, lowest first.
#include <QByteArray>
#include <QList>
#include <QString>

namespace arap {

class Db;

enum class SchemaKind { System, Account };

struct Migration {
    int version = 0;
    QString name;
    QString path;
};

QList<Migration> availableMigrations(SchemaKind kind);
QList<int> appliedMigrations(Db& db);
// Applies what is missing; returns how many files were applied.
int migrate(Db& db, SchemaKind kind);
// The highest version shipped.
int latestVersion(SchemaKind kind);
// SQLite: every table keyed by a plain rowid gets an AUTOINCREMENT key,
// its rows keeping theirs (a migration's "@KEYS_NEVER_REUSED@;"); nothing
// on PostgreSQL, whose identity keys never come again.
void keepKeysMonotonic(Db& db);
// A hash of every shipped file of the kind: changes with any edit.
QByteArray schemaFingerprint(SchemaKind kind);

}  // namespace arap
