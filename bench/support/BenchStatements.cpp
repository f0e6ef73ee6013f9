/*
 * Runs the baselines' SQL through statements prepared once and ends the process with status 1 on
 * the first failure. TransactionStatements holds its BEGIN and COMMIT as Kept statements on SQLite
 * and sends them as plain queries otherwise.
 */
#include "support/BenchStatements.h"

#include <QSqlError>
#include <cstdio>
#include <cstdlib>

namespace arap::bench {

void die(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

Kept::Kept(QSqlDatabase& db, const QString& sql) : m_q(db)
{
    m_q.setForwardOnly(true);
    if (!m_q.prepare(sql)) die(sql + QStringLiteral(": ") + m_q.lastError().text());
}

QSqlQuery& Kept::run(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) m_q.bindValue(i, values[i]);
    if (!m_q.exec()) die(m_q.lastQuery() + QStringLiteral(": ") + m_q.lastError().text());
    return m_q;
}

QVariant Kept::scalar(const QVariantList& values)
{
    QSqlQuery& q = run(values);
    QVariant first;
    if (q.next()) first = q.value(0);
    // The value is copied out first, as finish() gives up the row. Without finish() the open
    // RETURNING statement could make SQLite refuse the COMMIT.
    q.finish();
    return first;
}

TransactionStatements::TransactionStatements(Db& db) : m_db(db.connection()), m_sqlite(db.isSqlite())
{
    if (m_sqlite) {
        // IMMEDIATE takes SQLite's write lock at the start instead of at the first write.
        m_begin.emplace(m_db, QStringLiteral("BEGIN IMMEDIATE"));
        m_commit.emplace(m_db, QStringLiteral("COMMIT"));
    }
}

void TransactionStatements::begin() { m_sqlite ? void(m_begin->run({}).finish()) : plain(QStringLiteral("BEGIN")); }

void TransactionStatements::commit() { m_sqlite ? void(m_commit->run({}).finish()) : plain(QStringLiteral("COMMIT")); }

void TransactionStatements::plain(const QString& sql)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql)) die(sql + QStringLiteral(": ") + q.lastError().text());
}

}  // namespace arap::bench
