#pragma once
// The baselines' plain statements: each prepared once on a connection and
// run with its values, and the transaction statements around them. A
// failure ends the benchmark with the database's text.
#include "platform/db/Db.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>

namespace arap::bench {

[[noreturn]] void die(const QString& what);

// A statement prepared once.
class Kept {
public:
    Kept(QSqlDatabase& db, const QString& sql);
    QSqlQuery& run(const QVariantList& values);
    // Runs it and gives the first column of its first row (RETURNING).
    QVariant scalar(const QVariantList& values);

private:
    QSqlQuery m_q;
};

// BEGIN and COMMIT: kept on SQLite, plain queries on PostgreSQL (which
// cannot prepare them).
class TransactionStatements {
public:
    explicit TransactionStatements(Db& db);
    void begin();
    void commit();

private:
    void plain(const QString& sql);
    QSqlDatabase& m_db;
    bool m_sqlite;
    std::optional<Kept> m_begin, m_commit;
};

}  // namespace arap::bench
