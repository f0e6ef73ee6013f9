/*
 * Reads a query's rows forward, one per next(), without holding the whole result in a RecordSet.
 * On SQLite it steps a single statement; otherwise it declares a cursor inside a Transaction and
 * fetches blocks of rows from it. The constructor runs the query, and close() ends the statement
 * or cursor and its scope, at the last row, on a failure or in the destructor.
 */
#include "platform/db/ForwardReader.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/LiteStatement.h"
#include "platform/db/PgStatement.h"

#include <atomic>

namespace arap {

namespace {

// Shared by all connections, so two readers open at once never declare the same cursor name.
std::atomic<int> s_cursors{0};

// Puts the driver's text in front only when the database's text does not already contain it.
template <typename Own>
DbError failure(const QString& sql, const Own& st, const Db& db)
{
    QString text = st.databaseText();
    if (!st.driverText().isEmpty() && !text.contains(st.driverText())) text = st.driverText() + QStringLiteral(": ") + text;
    return DbError(sql, text.trimmed(), st.code(), db.displayUrl());
}

}  // namespace

ForwardReader::ForwardReader(Db& db, const QString& sql, const SqlParams& params, int blockRows)
    : m_db(db), m_sql(sql), m_blockRows(blockRows > 0 ? blockRows : 2000)
{
    if (sqlite3* handle = LiteHandle(db.connection())) {
        m_lite = std::make_unique<LiteStatement>(handle);
        if (!m_lite->prepare(sql) || !m_lite->run(params, nullptr)) throw failure(sql, *m_lite, db);
        m_fields = m_lite->fields();
        m_open = true;
        return;
    }
    // A cursor lives in a transaction; the scope's BEGIN waits for the
    // first statement, so one goes ahead of the declaration.
    m_scope = std::make_unique<Transaction>(db);
    db.exec(QStringLiteral("SELECT 1"));
    m_cursor = QStringLiteral("arap_forward_%1").arg(++s_cursors);
    m_declare = std::make_unique<PgStatement>(PgHandle(db.connection()));
    const QString declare = QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(m_cursor) + sql;
    if (!m_declare->prepare(declare) || !m_declare->run(params, nullptr)) {
        // The error is built before the resets because it reads the statement they destroy; the
        // scope then ends without commit.
        const DbError e = failure(declare, *m_declare, db);
        m_declare.reset();
        m_scope.reset();
        throw e;
    }
    m_declare->finish();
    m_fetch = std::make_unique<PgStatement>(PgHandle(db.connection()));
    const QString fetch = QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_blockRows).arg(m_cursor);
    if (!m_fetch->prepare(fetch)) {
        const DbError e = failure(fetch, *m_fetch, db);
        m_fetch.reset();
        m_declare.reset();
        m_scope.reset();
        throw e;
    }
    // Set before the first fetch, since close() does nothing on a reader that is not open and
    // fetchBlock() relies on it after a failure.
    m_open = true;
    fetchBlock();
    m_fields = m_fetch->fields();
}

ForwardReader::~ForwardReader()
{
    try {
        close();
    } catch (const std::exception&) {
    }
}

void ForwardReader::fetchBlock()
{
    if (!m_fetch->run({}, nullptr)) {
        const DbError e = failure(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_blockRows).arg(m_cursor), *m_fetch, m_db);
        // A failed statement aborts the transaction, so closing may throw too; the fetch's own
        // error is the one reported.
        try {
            close();
        } catch (const std::exception&) {
        }
        throw e;
    }
    m_inBlock = 0;
}

bool ForwardReader::next()
{
    if (!m_open) return false;
    if (m_lite) {
        if (m_lite->next()) return true;
        if (m_lite->failed()) {
            const DbError e = failure(m_sql, *m_lite, m_db);
            close();
            throw e;
        }
        close();
        return false;
    }
    if (m_fetch->next()) {
        ++m_inBlock;
        return true;
    }
    // A short block was the last one.
    if (m_inBlock < m_blockRows) {
        close();
        return false;
    }
    // A full block may have been the last: 4000 rows in blocks of 2000 take a third, empty fetch,
    // while 4500 end at the short third block.
    fetchBlock();
    if (!m_fetch->next()) {
        close();
        return false;
    }
    ++m_inBlock;
    return true;
}

// Needs a current row, so call it only after next() returned true.
Field ForwardReader::value(int index) const
{
    return Field(m_lite ? m_lite->value(index) : m_fetch->value(index));
}

int ForwardReader::fieldIndex(const QString& name) const
{
    if (!m_fields) return -1;
    const auto found = m_fields->index.constFind(name.toLower());
    return found == m_fields->index.constEnd() ? -1 : found.value();
}

void ForwardReader::close()
{
    if (!m_open) return;
    // Cleared first, so a second call, such as the destructor's after a failure here, does
    // nothing.
    m_open = false;
    if (m_lite) {
        m_lite->finish();
        return;
    }
    m_fetch.reset();
    m_declare.reset();
    std::unique_ptr<Transaction> scope = std::move(m_scope);
    try {
        m_db.exec(QStringLiteral("CLOSE %1").arg(m_cursor));
        scope->commit();
    } catch (...) {
        scope.reset();  // rolls back
        throw;
    }
}

}  // namespace arap
