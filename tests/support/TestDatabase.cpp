#include "support/TestDatabase.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QThread>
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

// The test's connection to the server's maintenance database, shared by
// every database the process makes: each connection costs the server a
// backend of its own.
std::shared_ptr<Db> adminConnection()
{
    static std::weak_ptr<Db> shared;
    if (auto db = shared.lock()) return db;
    std::shared_ptr<Db> db = Db::open(pgUrl());
    shared = db;
    return db;
}

// Waits until no session is left in the database, ending those a test
// left open. The server refuses to copy or drop a database others are in
// and then looks again only every 100 ms, while the backend of a closed
// connection is gone within a millisecond or two.
void endSessions(Db& admin, const QString& name)
{
    const QString inUse = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = ?");
    QElapsedTimer waited;
    waited.start();
    bool ended = false;
    while (admin.scalar(inUse, {name}).toInt() > 0 && waited.elapsed() < 5000) {
        if (!ended && waited.elapsed() >= 20) {
            admin.scalar(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = ?"),
                         {name});
            ended = true;
        }
        QThread::msleep(1);
    }
}

// Builds the template database once per server and schema; concurrent
// test processes wait on an advisory lock.
void ensureTemplate(Db& admin, const DbUrl& base, SchemaKind kind)
{
    static bool known[2] = {false, false};
    bool& seen = known[kind == SchemaKind::System ? 0 : 1];
    if (seen) return;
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
            endSessions(admin, building);
            admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
            // The migration's catalogue changes removed the server's cache
            // file of system catalogues; one session rebuilds it, and every
            // copy inherits it instead of each new session reading the
            // catalogues afresh.
            {
                auto db = Db::open(base.withDatabase(name));
                db->scalar(QStringLiteral("SELECT 1"));
            }
            endSessions(admin, name);
        }
    } catch (...) {
        admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(770042)"));
        throw;
    }
    admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(770042)"));
    seen = true;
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
    m_admin = adminConnection();
    ensureTemplate(*m_admin, base, kind);
    m_pgName = QStringLiteral("arap_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_seq.fetchAndAddRelaxed(1));
    m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_pgName));
    m_admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(m_pgName, templateName(kind)));
    m_url = base.withDatabase(m_pgName);
}

TestDatabase::~TestDatabase()
{
    if (m_pgName.isEmpty()) return;
    try {
        endSessions(*m_admin, m_pgName);
        m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
    } catch (...) {
        // A leftover test database does no harm to other tests.
    }
}

}  // namespace arap::test
