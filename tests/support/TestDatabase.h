#pragma once
// Fresh databases for tests, on the backend under test, each copied from a
// migrated template: SQLite files in a temporary folder, or, when
// ARAP_TEST_PG_URL names a PostgreSQL server, a database per test.
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace arap::test {

bool usingPostgres();
QString backendName();  // "sqlite" or "postgres"

class TestDatabase;

// A system database holding one account set, and that set's account
// database: what a login needs.
struct AccountSetCopy {
    std::unique_ptr<TestDatabase> system;
    std::unique_ptr<TestDatabase> account;
    std::unique_ptr<Db> sys;  // a connection to the system database
};
// Fills a fresh pair: the system database's connection and URL, and the
// URL of the account database to register in it.
using AccountSetBuilder = std::function<void(Db& sys, const QString& systemUrl, const QString& accountUrl)>;

class TestDatabase {
public:
    // A migrated database of the kind; dropped when the object ends.
    explicit TestDatabase(SchemaKind kind);
    // A copy of the pair `build` fills, which is built once per test run
    // for the key (once per process when the program runs outside ctest);
    // the copy's system database names the copy's account database. The
    // key names everything the builder depends on.
    static AccountSetCopy copyAccountSet(const QString& key, const AccountSetBuilder& build);
    // A copy of the migrated database of the kind that `fill` fills, built
    // once per test run for the key, as copyAccountSet does.
    static std::unique_ptr<TestDatabase> copyOf(SchemaKind kind, const QString& key, const std::function<void(Db&)>& fill);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& url() const { return m_url; }
    // Another connection to the same database, as a second session has.
    std::unique_ptr<Db> connect() const { return Db::open(m_url); }

private:
    struct CopyOf {
        QString source;  // the template: a file (SQLite) or a database name
        QString fileName;
    };
    explicit TestDatabase(const CopyOf& from);

    QString m_url;
    QString m_pgName;
    std::shared_ptr<Db> m_admin;  // PostgreSQL: makes and drops the copy
    std::unique_ptr<QTemporaryDir> m_dir;
};

}  // namespace arap::test
