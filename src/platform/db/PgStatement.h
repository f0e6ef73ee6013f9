#pragma once
// A PostgreSQL statement run on the QPSQL connection's own libpq handle.
// Qt's driver runs a prepared text as "EXECUTE name (literal, …)": every
// value written out as a literal, the server parsing a new statement each
// run to read them back, and every result value passed through QtSql's
// result object. Here the text is prepared once by protocol and each run
// sends only the values, as text the server converts to the types it
// inferred, as before. Values are written and read back in the types,
// Nulls and errors Qt's driver gives, so callers see no difference.
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;
class QSqlDatabase;

namespace arap {

// The libpq connection under an open QPSQL connection; null for any other.
pg_conn* PgHandle(const QSqlDatabase& db);

class PgStatement {
public:
    explicit PgStatement(pg_conn* conn);
    // Releases the statement on the server (a failure, as in a transaction
    // the server aborted, only leaves it there until the connection ends).
    ~PgStatement();
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    // Prepares the text ('?' places, as QtSql takes them) under a name of
    // its own; false, with the error kept, when the server refuses it.
    bool prepare(const QString& sql);
    // Takes the text to send whole with each run, as the server's unnamed
    // statement: planned with that run's values every time, never kept.
    void prepareUnnamed(const QString& sql);
    // Runs with the values. With `bound` (the values of the statement's
    // last run) a value bound alike last time keeps its text. With `begin`
    // a BEGIN goes ahead of it in the same round trip (libpq's pipeline).
    // False, with the error kept, on a failure (of either).
    bool run(const SqlParams& params, std::vector<QVariant>* bound, bool begin = false);
    // The next row of the result; false after the last.
    bool next();
    bool failed() const { return m_failed; }
    int columnCount() const { return m_columns; }
    QVariant value(int i) const;
    // The result's field names, the same object while they stay the same.
    const std::shared_ptr<const RecordSet::Fields>& fields();
    // Rows changed by the last run.
    int changes() const;
    // Frees the last result.
    void finish();
    // Leaves the statement to the server to drop with the connection.
    void leaveOnServer() { m_name.clear(); }

    const QString& driverText() const { return m_driverText; }
    const QString& databaseText() const { return m_databaseText; }
    const QString& code() const { return m_code; }

private:
    void keepError(const QString& driverText, pg_result* res);
    pg_result* runAfterBegin(int places);
    int send(int places);
    void setText(std::size_t i, const QVariant& v);

    pg_conn* m_conn;
    pg_result* m_res = nullptr;
    QByteArray m_name;  // empty until prepared
    QByteArray m_unnamedText;  // the text sent with each run when unnamed
    int m_places = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_row = -1;
    bool m_failed = false;
    std::vector<QByteArray> m_texts;     // each place's value as sent
    std::vector<const char*> m_values;   // into m_texts; null for Null
    std::vector<unsigned char> m_kinds;  // each result column's conversion
    std::vector<QByteArray> m_names;     // the names the fields were made of
    std::shared_ptr<const RecordSet::Fields> m_fields;
    QString m_driverText, m_databaseText, m_code;
};

}  // namespace arap
