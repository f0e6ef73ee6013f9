/*
 * Brings a database's schema up to the shipped scripts. migrate first makes the version table,
 * then takes the scripts by number and, for each one not yet recorded, runs it and writes its row
 * before a single commit, so a script and its record belong together. A marker in a script asks
 * for keepKeysMonotonic, which rebuilds SQLite tables around new key definitions. latestVersion
 * and schemaFingerprint read the shipped scripts alone and need no database.
 */
#include "platform/db/Migrations.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace arap {

namespace {

QString folderOf(SchemaKind kind)
{
    return kind == SchemaKind::System ? QStringLiteral(":/platform/db/migrations/system")
                                      : QStringLiteral(":/platform/db/migrations/account");
}

QString readFile(const QString& path)
{
    QFile f(path);
    // An unreadable script must stop the migration: taken as empty text, it would run as nothing
    // and still be recorded as applied.
    if (!f.open(QIODevice::ReadOnly))
        throw Error(kDbErrorNumber, QStringLiteral("migrate"), QStringLiteral("无法读取 %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

void ensureVersionTable(Db& db)
{
    // Run at every migrate, so it must do nothing when the table is there. The primary key also
    // refuses a second record of the same number.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS arap_SchemaVersion (iVersion INTEGER PRIMARY KEY, "
                           "cName TEXT NOT NULL, dApplied TEXT NOT NULL)"));
}

// Statistics for the planner once the tables are there: without them it
// guesses, and may read a whole ledger where an index would find two rows.
void analyze(Db& db)
{
    if (db.isSqlite()) {
        db.exec(QStringLiteral("ANALYZE"));
        return;
    }
    // Only the schema's own tables: the system catalogues are not ours.
    const RecordSet rs = db.query(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                                                 "ORDER BY tablename"));
    QStringList tables;
    // Table names cannot be bound as parameters and go into the statement's text, so a name that
    // fails the identifier check is left without statistics.
    for (const QVariantList& row : rs.rows())
        if (Db::isPlainIdentifier(row.value(0).toString())) tables << row.value(0).toString();
    // ANALYZE without names would take in the whole database, so an empty list runs nothing.
    if (!tables.isEmpty()) db.exec(QStringLiteral("ANALYZE ") + tables.join(QStringLiteral(", ")));
}

// Not SQL: migrate looks for this exact text, semicolon included, and takes it out before the
// database sees the script.
const QString kKeysNeverReused = QStringLiteral("@KEYS_NEVER_REUSED@;");

}  // namespace

// Without AUTOINCREMENT the key of the newest row, once deleted, goes to
// the next row, and a request still naming the deleted row reaches the new
// one. The table is made anew under its name (views name it, so they
// stay), then its indexes and triggers.
void keepKeysMonotonic(Db& db)
{
    if (!db.isSqlite()) return;
    // The lookahead passes over keys that are AUTOINCREMENT already, so a second pass leaves
    // rebuilt tables alone. "iId integer primary key" matches and becomes "iId INTEGER PRIMARY KEY
    // AUTOINCREMENT".
    static const QRegularExpression rowidKey(QStringLiteral("\\bINTEGER\\s+PRIMARY\\s+KEY\\b(?!\\s+AUTOINCREMENT)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // SQLite's own tables cannot be rebuilt, and the version table's keys are the scripts'
    // numbers, given by migrate and not by SQLite.
    const RecordSet tables = db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' "
                                                     "AND name NOT LIKE 'sqlite%' AND name <> 'arap_SchemaVersion' "
                                                     "ORDER BY name"));
    for (const QVariantList& row : tables.rows()) {
        const QString table = row.value(0).toString();
        QString create = row.value(1).toString();
        if (!Db::isPlainIdentifier(table) || !rowidKey.match(create).hasMatch()) continue;
        create.replace(rowidKey, QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
        // Read before the renaming, while tbl_name is still the old name and before the drop takes
        // these objects along. Entries without sql are the indexes SQLite makes for constraints;
        // the CREATE TABLE brings them back.
        const RecordSet dependants = db.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                                             "AND tbl_name = ? AND sql IS NOT NULL ORDER BY type, name"),
                                              {table});
        const QString old = QStringLiteral("arap_old_") + table;
        // Legacy renaming leaves the views naming the table as they are.
        db.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
        db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old));
        db.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        db.exec(create);
        // Columns are matched by position, which holds because the new table comes from the old
        // one's own text. The keys are copied too and set the counter: after rows 1, 2 and 5 the
        // next key is 6, even once row 5 is deleted.
        db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(table, old));
        db.exec(QStringLiteral("DROP TABLE %1").arg(old));
        // Last on purpose: index names are still taken until the old table is dropped, and
        // triggers made earlier could fire for the copied rows.
        for (const QVariantList& d : dependants.rows()) db.exec(d.value(0).toString());
    }
}

QList<Migration> availableMigrations(SchemaKind kind)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})_([A-Za-z0-9_]+)\\.sql$"));
    QList<Migration> list;
    const QDir dir(folderOf(kind));
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        const auto m = re.match(file);
        // A file named otherwise is passed over without an error; "0007_add_bank.sql" gives
        // version 7.
        if (!m.hasMatch()) continue;
        list.append({m.captured(1).toInt(), file, dir.filePath(file)});
    }
    std::sort(list.begin(), list.end(), [](const Migration& a, const Migration& b) { return a.version < b.version; });
    // Sorted, equal numbers stand side by side. They must be refused, because migrate looks at the
    // number alone and would take the second file for done.
    for (int i = 1; i < list.size(); ++i)
        if (list[i].version == list[i - 1].version)
            throw Error(kDbErrorNumber, QStringLiteral("migrate"),
                        QStringLiteral("迁移编号重复: %1, %2").arg(list[i - 1].name, list[i].name));
    return list;
}

QList<int> appliedMigrations(Db& db)
{
    QList<int> out;
    // A database not migrated yet has no version table; that reads as nothing applied, and the
    // table is not made here.
    if (!db.tableExists(QStringLiteral("arap_SchemaVersion"))) return out;
    RecordSet rs = db.query(QStringLiteral("SELECT iVersion FROM arap_SchemaVersion ORDER BY iVersion"));
    for (; !rs.eof(); rs.moveNext()) out << rs[QStringLiteral("iVersion")].toInt();
    return out;
}

int migrate(Db& db, SchemaKind kind)
{
    {
        // Committed by itself, so a script that fails later does not take the version table with
        // it.
        Transaction t(db);
        ensureVersionTable(db);
        t.commit();
    }
    int applied = 0;
    for (const Migration& m : availableMigrations(kind)) {
        // One transaction for each script: if the third fails, its error leaves migrate, the first
        // two stay recorded, and the next call goes on from the third.
        Transaction t(db);
        // Re-read inside the transaction: another session may have migrated.
        const bool done = db.scalar(QStringLiteral("SELECT count(*) FROM arap_SchemaVersion WHERE iVersion = ?"),
                                    {m.version}).toInt() > 0;
        if (done) {
            t.commit();
            continue;
        }
        qCInfo(lcDb).noquote() << "applying" << m.name << "to" << db.displayUrl();
        QString script = readFile(m.path);
        const bool monotonic = script.contains(kKeysNeverReused);
        script.remove(kKeysNeverReused);
        db.execScript(db.dialect().expandDdl(script));
        // After the script, so that tables it has just made are rebuilt as well; it goes over
        // every table of the database, not just the script's.
        if (monotonic) keepKeysMonotonic(db);
        db.insertRow(QStringLiteral("arap_SchemaVersion"),
                     {{QStringLiteral("iVersion"), m.version},
                      {QStringLiteral("cName"), m.name},
                      {QStringLiteral("dApplied"), QDateTime::currentDateTime()}});
        t.commit();
        ++applied;
    }
    if (applied > 0) analyze(db);
    return applied;
}

int latestVersion(SchemaKind kind)
{
    const auto list = availableMigrations(kind);
    // The list is sorted by number, so its last entry is the highest; 0 means no scripts.
    return list.isEmpty() ? 0 : list.last().version;
}

QByteArray schemaFingerprint(SchemaKind kind)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const Migration& m : availableMigrations(kind)) {
        // The name is hashed too, so renaming a script changes the result even when its text does
        // not. The fixed order of the list keeps the hash the same for the same files.
        h.addData(m.name.toUtf8());
        h.addData(readFile(m.path).toUtf8());
    }
    return h.result().toHex().left(12);
}

}  // namespace arap
