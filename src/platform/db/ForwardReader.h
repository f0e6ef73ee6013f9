#pragma once
// A result read forward once without holding it: SQLite steps its
// statement row by row, PostgreSQL reads a cursor a block of rows at a
// time (inside a transaction scope of the connection, as cursors need).
// For ledgers of millions of rows, where a RecordSet would hold them all.
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"

#include <QString>
#include <memory>

namespace arap {

class Db;
class LiteStatement;
class PgStatement;
class Transaction;

class ForwardReader {
public:
    // Runs the statement; throws DbError when it fails.
    ForwardReader(Db& db, const QString& sql, const SqlParams& params = {}, int blockRows = 2000);
    // Closes the reader (errors of the close are dropped).
    ~ForwardReader();
    ForwardReader(const ForwardReader&) = delete;
    ForwardReader& operator=(const ForwardReader&) = delete;

    // Moves to the next row (the first after opening); false after the
    // last. Throws DbError when a row cannot be read.
    bool next();
    // A field of the current row.
    Field value(int index) const;
    int fieldIndex(const QString& name) const;  // -1 when absent
    // The result's field names, to hold a row read as a RecordSet's.
    const std::shared_ptr<const RecordSet::Fields>& fields() const { return m_fields; }
    // Lets go of the result; next() then answers false.
    void close();

private:
    void fetchBlock();

    Db& m_db;
    QString m_sql;
    int m_blockRows;
    bool m_open = false;
    std::unique_ptr<LiteStatement> m_lite;
    std::unique_ptr<PgStatement> m_declare;
    std::unique_ptr<PgStatement> m_fetch;  // one block of the cursor at a time
    int m_inBlock = 0;
    std::unique_ptr<Transaction> m_scope;
    QString m_cursor;
    std::shared_ptr<const RecordSet::Fields> m_fields;
};

}  // namespace arap
