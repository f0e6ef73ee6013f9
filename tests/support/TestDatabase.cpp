#include "support/TestDatabase.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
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
// every database the process makes and kept between its cases, which run
// one after another: each connection costs the server a backend of its
// own. Closed with the application, before Qt's database registry goes.
std::shared_ptr<Db> adminConnection()
{
    static std::shared_ptr<Db> kept;
    if (!kept) {
        kept = Db::open(pgUrl());
        qAddPostRoutine([] { kept.reset(); });
    }
    return kept;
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

// Makes database `name` under the server-wide lock unless it exists:
// `make` fills databases it creates under other names, which are renamed
// to theirs once every session has left them (`name` last: its existence
// says the set is complete). Concurrent test processes wait on the lock.
void buildOnServer(Db& admin, const DbUrl& base, const QString& name, const std::function<QStringList()>& make)
{
    // Looked for before the lock too: a finished database is there for
    // good, and another process may hold the lock for minutes building
    // another set.
    const QString existing = QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?");
    if (admin.scalar(existing, {name}).toInt() > 0) return;
    admin.scalar(QStringLiteral("SELECT pg_advisory_lock(770042)"));
    try {
        const bool exists = admin.scalar(existing, {name}).toInt() > 0;
        if (!exists) {
            // Pairs of names: each built database and its final name (the
            // same when it was built under it).
            const QStringList renames = make();
            for (int i = 0; i + 1 < renames.size(); i += 2) {
                endSessions(admin, renames[i]);
                if (renames[i] != renames[i + 1])
                    admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(renames[i], renames[i + 1]));
                // The catalogue changes removed the server's cache file of
                // system catalogues; one session rebuilds it, and every
                // copy inherits it instead of each new session reading the
                // catalogues afresh.
                {
                    auto db = Db::open(base.withDatabase(renames[i + 1]));
                    db->scalar(QStringLiteral("SELECT 1"));
                }
                endSessions(admin, renames[i + 1]);
            }
        }
    } catch (...) {
        admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(770042)"));
        throw;
    }
    admin.scalar(QStringLiteral("SELECT pg_advisory_unlock(770042)"));
}

// Builds the template database once per server and schema.
void ensureTemplate(Db& admin, const DbUrl& base, SchemaKind kind)
{
    static bool known[2] = {false, false};
    bool& seen = known[kind == SchemaKind::System ? 0 : 1];
    if (seen) return;
    const QString name = templateName(kind);
    buildOnServer(admin, base, name, [&] {
        const QString building = name + QStringLiteral("_b");
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(building));
        admin.exec(QStringLiteral("CREATE DATABASE %1").arg(building));
        {
            auto db = Db::open(base.withDatabase(building));
            migrate(*db, kind);
        }
        return QStringList{building, name};
    });
    seen = true;
}

// Account-set templates of runs over a day old, left on a server that
// outlives test runs; none is in use any more.
void dropStaleSetTemplates(Db& admin)
{
    const qint64 dayAgo = QDateTime::currentSecsSinceEpoch() - 86400;
    RecordSet rs = admin.query(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'arap\\_set\\_%'"));
    QStringList stale;
    for (; !rs.eof(); rs.moveNext()) {
        const QString name = rs[QStringLiteral("datname")].toString();
        bool ok = false;
        const qint64 made = name.section(QLatin1Char('_'), 2, 2).toLongLong(&ok);
        if (ok && made < dayAgo) stale << name;
    }
    for (const QString& name : stale) admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

// The folder of the run's templates. The test run names one it empties
// before its first test (ARAP_TEST_TEMPLATE_DIR), so every run builds its
// templates afresh once; a test program started by hand keeps its
// templates in a folder of its own.
QString templateFolder()
{
    static QTemporaryDir ownFolder;
    QString folder = qEnvironmentVariable("ARAP_TEST_TEMPLATE_DIR");
    if (folder.isEmpty()) {
        if (!ownFolder.isValid()) throw std::runtime_error("no temporary folder");
        folder = ownFolder.path();
    }
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create the template folder");
    return folder;
}

// Runs `make` under the folder's lock unless `done` already exists. Test
// programs running side by side build a template once; a holder that died
// leaves a lock the next one takes over.
void buildOnce(const QString& done, const std::function<void()>& make)
{
    if (QFile::exists(done)) return;
    QLockFile lock(QDir(templateFolder()).filePath(QStringLiteral("templates.lock")));
    lock.setStaleLockTime(0);
    if (!lock.lock()) throw std::runtime_error("cannot lock the template folder");
    if (QFile::exists(done)) return;
    make();
}

void removeSqliteFile(const QString& file)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(file + suffix);
}

// SQLite: the migrated template file of the schema, built by the first test
// that needs it.
QString sqliteTemplate(SchemaKind kind)
{
    const QString file = QDir(templateFolder()).filePath(templateName(kind) + QStringLiteral(".db"));
    buildOnce(file, [&] {
        const QString building = file + QStringLiteral(".building");
        removeSqliteFile(building);
        {
            auto db = Db::open(QStringLiteral("sqlite:") + building);
            migrate(*db, kind);
        }
        if (!QFile::rename(building, file)) throw std::runtime_error("cannot keep the template");
    });
    return file;
}

// The run's own mark in the names of its account-set templates on the
// server: templates of earlier runs may stem from other fixture code.
// Seconds since the epoch first, so stale ones can be told by age.
QString runMark()
{
    static QString mark;
    if (!mark.isEmpty()) return mark;
    const QString file = QDir(templateFolder()).filePath(QStringLiteral("run-mark"));
    buildOnce(file, [&] {
        QFile f(file + QStringLiteral(".building"));
        const QByteArray text = QByteArray::number(QDateTime::currentSecsSinceEpoch()) + '_'
            + QByteArray::number(QCoreApplication::applicationPid());
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) throw std::runtime_error("cannot write the run mark");
        f.close();
        if (!f.rename(file)) throw std::runtime_error("cannot keep the run mark");
    });
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the run mark");
    mark = QString::fromLatin1(f.readAll());
    return mark;
}

// The URL as the account-set register stores it (createAccountSet keeps
// a PostgreSQL URL without its password).
QString storedUrl(const QString& url)
{
    DbUrl u = DbUrl::parse(url);
    if (u.backend != Backend::Postgres) return url;
    u.password.clear();
    return u.toString();
}

}  // namespace

bool usingPostgres() { return !pgUrl().isEmpty(); }

QString backendName() { return usingPostgres() ? QStringLiteral("postgres") : QStringLiteral("sqlite"); }

TestDatabase::TestDatabase(SchemaKind kind)
    : TestDatabase(CopyOf{usingPostgres() ? QString() : sqliteTemplate(kind),
                          kind == SchemaKind::System ? QStringLiteral("system.db") : QStringLiteral("account.db")})
{
    if (!usingPostgres()) return;
    ensureTemplate(*m_admin, DbUrl::parse(pgUrl()), kind);
    m_admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(m_pgName, templateName(kind)));
}

// SQLite: copies the file. PostgreSQL: names the database and drops a
// leftover of that name; the copy is made by the caller when the template
// is known.
TestDatabase::TestDatabase(const CopyOf& from)
{
    if (!usingPostgres()) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) throw std::runtime_error("no temporary folder");
        const QString file = m_dir->filePath(from.fileName);
        if (!QFile::copy(from.source, file)) throw std::runtime_error("cannot copy the template database");
        m_url = QStringLiteral("sqlite:") + file;
        return;
    }
    const DbUrl base = DbUrl::parse(pgUrl());
    m_admin = adminConnection();
    m_pgName = QStringLiteral("arap_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_seq.fetchAndAddRelaxed(1));
    m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_pgName));
    m_url = base.withDatabase(m_pgName);
    if (!from.source.isEmpty())
        m_admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(m_pgName, from.source));
}

AccountSetCopy TestDatabase::copyAccountSet(const QString& key, const AccountSetBuilder& build)
{
    // Everything the pair's content depends on besides the builder: both
    // schemas and the cost of the password hashes stored in it.
    const QByteArray id = QCryptographicHash::hash(
        (key + schemaFingerprint(SchemaKind::System) + schemaFingerprint(SchemaKind::Account)
         + qEnvironmentVariable("ARAP_TEST_HASH_COST")).toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    QString sysSource, accSource, accTemplateUrl;
    // Kept for the copies: each connection costs the server a backend.
    std::shared_ptr<Db> admin;
    if (!usingPostgres()) {
        const QDir folder(templateFolder());
        sysSource = folder.filePath(QStringLiteral("set_%1_system.db").arg(QString::fromLatin1(id)));
        accSource = folder.filePath(QStringLiteral("set_%1_account.db").arg(QString::fromLatin1(id)));
        accTemplateUrl = QStringLiteral("sqlite:") + accSource;
        // Before the folder's lock, which the schema templates take too.
        const QString sysSchema = sqliteTemplate(SchemaKind::System);
        const QString accSchema = sqliteTemplate(SchemaKind::Account);
        buildOnce(sysSource, [&] {
            const QString sysBuilding = sysSource + QStringLiteral(".building");
            removeSqliteFile(sysBuilding);
            removeSqliteFile(accSource);
            if (!QFile::copy(sysSchema, sysBuilding) || !QFile::copy(accSchema, accSource))
                throw std::runtime_error("cannot copy the template database");
            // Registered under the account file's final name, which the
            // copies replace with their own.
            {
                auto sys = Db::open(QStringLiteral("sqlite:") + sysBuilding);
                build(*sys, QStringLiteral("sqlite:") + sysBuilding, accTemplateUrl);
            }
            if (!QFile::rename(sysBuilding, sysSource)) throw std::runtime_error("cannot keep the template");
        });
    } else {
        // Names stay short of the server's limit of 63 characters.
        const QString stem = QStringLiteral("arap_set_%1_%2").arg(runMark(), QString::fromLatin1(id));
        sysSource = stem + QStringLiteral("_s");
        accSource = stem + QStringLiteral("_a");
        const DbUrl base = DbUrl::parse(pgUrl());
        accTemplateUrl = base.withDatabase(accSource);
        admin = adminConnection();
        ensureTemplate(*admin, base, SchemaKind::System);
        ensureTemplate(*admin, base, SchemaKind::Account);
        buildOnServer(*admin, base, sysSource, [&] {
            dropStaleSetTemplates(*admin);
            // The account database is built under its final name, which
            // the system database registers; the copies replace it.
            const QString sysBuilding = stem + QStringLiteral("_sb");
            for (const auto& [name, kind] : {std::pair{sysBuilding, SchemaKind::System}, std::pair{accSource, SchemaKind::Account}}) {
                admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
                admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, templateName(kind)));
            }
            {
                auto sys = Db::open(base.withDatabase(sysBuilding));
                build(*sys, base.withDatabase(sysBuilding), accTemplateUrl);
            }
            return QStringList{accSource, accSource, sysBuilding, sysSource};
        });
    }
    AccountSetCopy copy;
    copy.system.reset(new TestDatabase(CopyOf{sysSource, QStringLiteral("system.db")}));
    copy.account.reset(new TestDatabase(CopyOf{accSource, QStringLiteral("account.db")}));
    copy.sys = copy.system->connect();
    const int moved = copy.sys->exec(QStringLiteral("UPDATE arap_AccountSet SET cDbUrl = ? WHERE cDbUrl = ?"),
                                {storedUrl(copy.account->url()), storedUrl(accTemplateUrl)});
    if (moved != 1) throw std::runtime_error("the account-set template does not register its account database");
    return copy;
}

std::unique_ptr<TestDatabase> TestDatabase::copyOf(SchemaKind kind, const QString& key, const std::function<void(Db&)>& fill)
{
    const QByteArray id = QCryptographicHash::hash((key + schemaFingerprint(kind)).toUtf8(), QCryptographicHash::Sha1)
                              .toHex()
                              .left(12);
    const QString fileName = kind == SchemaKind::System ? QStringLiteral("system.db") : QStringLiteral("account.db");
    if (!usingPostgres()) {
        const QString schema = sqliteTemplate(kind);
        const QString source = QDir(templateFolder()).filePath(QStringLiteral("one_%1.db").arg(QString::fromLatin1(id)));
        buildOnce(source, [&] {
            const QString building = source + QStringLiteral(".building");
            removeSqliteFile(building);
            if (!QFile::copy(schema, building)) throw std::runtime_error("cannot copy the template database");
            {
                auto db = Db::open(QStringLiteral("sqlite:") + building);
                fill(*db);
            }
            if (!QFile::rename(building, source)) throw std::runtime_error("cannot keep the template");
        });
        return std::unique_ptr<TestDatabase>(new TestDatabase(CopyOf{source, fileName}));
    }
    const QString source = QStringLiteral("arap_set_%1_%2_o").arg(runMark(), QString::fromLatin1(id));
    const DbUrl base = DbUrl::parse(pgUrl());
    std::shared_ptr<Db> admin = adminConnection();
    ensureTemplate(*admin, base, kind);
    buildOnServer(*admin, base, source, [&] {
        const QString building = source + QStringLiteral("b");
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
        admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(building, templateName(kind)));
        {
            auto db = Db::open(base.withDatabase(building));
            fill(*db);
        }
        return QStringList{building, source};
    });
    return std::unique_ptr<TestDatabase>(new TestDatabase(CopyOf{source, fileName}));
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
