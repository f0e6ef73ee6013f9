#include "support/TestDatabase.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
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

}  // namespace

bool usingPostgres() { return !pgUrl().isEmpty(); }

QString backendName() { return usingPostgres() ? QStringLiteral("postgres") : QStringLiteral("sqlite"); }

TestDatabase::TestDatabase(SchemaKind kind)
{
    if (!usingPostgres()) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) throw std::runtime_error("no temporary folder");
        m_url = QStringLiteral("sqlite:") + m_dir->filePath(kind == SchemaKind::System ? QStringLiteral("system.db")
                                                                                      : QStringLiteral("account.db"));
        auto db = Db::open(m_url);
        migrate(*db, kind);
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
