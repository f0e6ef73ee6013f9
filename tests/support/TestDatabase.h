#pragma once
// Fresh databases for tests, on the backend under test, each copied from a
// migrated template: SQLite files in a temporary folder, or, when
// ARAP_TEST_PG_URL names a PostgreSQL server, a database per test.
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace arap::test {

bool usingPostgres();
QString backendName();  // "sqlite" or "postgres"

class TestDatabase {
public:
    // A migrated database of the kind; dropped when the object ends.
    explicit TestDatabase(SchemaKind kind);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& url() const { return m_url; }
    // Another connection to the same database, as a second session has.
    std::unique_ptr<Db> connect() const { return Db::open(m_url); }

private:
    QString m_url;
    QString m_pgName;
    std::shared_ptr<Db> m_admin;  // PostgreSQL: makes and drops the copy
    std::unique_ptr<QTemporaryDir> m_dir;
};

}  // namespace arap::test
