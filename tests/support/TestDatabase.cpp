#include "support/TestDatabase.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <stdexcept>

namespace arap::test {

namespace {

QAtomicInteger<int> g_seq;

QString pgUrl() { return qEnvironmentVariable("ARAP_TEST_PG_URL"); }

QString templateName(SchemaKind kind)
{
    return QStringLiteral("arap_tpl_%1_%2")
        .arg(kind == SchemaKind::System ? QStringLiteral("sys") : QStringLiteral("acc"),
             QString::fromLatin1(schemaFingerprint(kind)));
}

// Builds the template database once per server and schema; concurrent
// test processes wait on an advisory lock.
void ensureTemplate(Db& admin, const DbUrl& base, SchemaKind kind)
{
    const QString name = templateName(kind);
    admin.scalar(QStringLiteral("SELECT pg_advisory_lock(770042)"));
    try {
        const bool exists =
            admin.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {name}).toInt() > 0;
        if (!exists) {
            const QString building = name + QStringLiteral("_b");
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(building));
            admin.exec(QStringLiteral("CREATE DATABASE %1").arg(building));
            {
                auto db = Db::open(base.withDatabase(building));
                migrate(*db, kind);
            }
            admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
        }
    } catch (...) {
        admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(770042)"));
        throw;
    }
    admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(770042)"));
}

// SQLite: the migrated template file of the schema, built by the first test
// that needs it. The test run names a folder it empties before its first
// test (ARAP_TEST_TEMPLATE_DIR), so every run migrates afresh once; a test
// program started by hand keeps its templates in a folder of its own.
QString sqliteTemplate(SchemaKind kind)
{
    static QTemporaryDir ownFolder;
    QString folder = qEnvironmentVariable("ARAP_TEST_TEMPLATE_DIR");
    if (folder.isEmpty()) {
        if (!ownFolder.isValid()) throw std::runtime_error("no temporary folder");
        folder = ownFolder.path();
    }
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the template folder");
    const QString file = QDir(folder).filePath(templateName(kind) + QStringLiteral(".db"));
    if (QFile::exists(file)) return file;
    // Test programs running side by side build it once; a holder that died
    // leaves a lock the next one takes over.
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) throw std::runtime_error("cannot lock the template folder");
    if (QFile::exists(file)) return file;
    const QString building = file + QStringLiteral(".building");
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(building + suffix);
    {
        auto db = Db::open(QStringLiteral("sqlite:") + building);
        migrate(*db, kind);
    }
    if (!QFile::rename(building, file)) throw std::runtime_error("cannot keep the template");
    return file;
}

}  // namespace

bool usingPostgres() { return !pgUrl().isEmpty(); }

QString backendName() { return usingPostgres() ? QStringLiteral("postgres") : QStringLiteral("sqlite"); }

TestDatabase::TestDatabase(SchemaKind kind)
{
    if (!usingPostgres()) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) throw std::runtime_error("no temporary folder");
        const QString file =
            m_dir->filePath(kind == SchemaKind::System ? QStringLiteral("system.db") : QStringLiteral("account.db"));
        if (!QFile::copy(sqliteTemplate(kind), file)) throw std::runtime_error("cannot copy the template database");
        m_url = QStringLiteral("sqlite:") + file;
        return;
    }
    const DbUrl base = DbUrl::parse(pgUrl());
    auto admin = Db::open(base.toString());
    ensureTemplate(*admin, base, kind);
    m_pgName = QStringLiteral("arap_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_seq.fetchAndAddRelaxed(1));
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_pgName));
    admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(m_pgName, templateName(kind)));
    m_url = base.withDatabase(m_pgName);
}

TestDatabase::~TestDatabase()
{
    if (m_pgName.isEmpty()) return;
    try {
        auto admin = Db::open(pgUrl());
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
    } catch (...) {
        // A leftover test database does no harm to other tests.
    }
}

}  // namespace arap::test
