#pragma once
// A SQLite statement run on the QSQLITE connection's own handle. Qt's
// driver describes every result column (name, table, declared type, a field
// object) on every run and copies each value through two caches, which cost
// an invoice's save about a fifth of its time. Values are bound and read
// back as that driver binds and reads them, so callers see the same values,
// Nulls and errors.
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

namespace arap {

// The SQLite handle under an open QSQLITE connection; null for any other.
sqlite3* LiteHandle(const QSqlDatabase& db);

// Whether binding b where a is bound sends the same: Null of one type, or
// equal values of a type whose equal values are written alike (not so
// doubles, 0 and -0, nor date-times in other zones).
bool bindsAlike(const QVariant& a, const QVariant& b);

class LiteStatement {
public:
    explicit LiteStatement(sqlite3* db);
    ~LiteStatement();
    LiteStatement(const LiteStatement&) = delete;
    LiteStatement& operator=(const LiteStatement&) = delete;

    // False, with the error kept, when SQLite refuses the text (one
    // statement only).
    bool prepare(const QString& sql);
    // Binds the values and steps to the first row. With `bound` (the values
    // of the statement's last run) a value bound alike last time is left
    // as it is; text is bound in place, so `bound`, or else `params`, must
    // outlive the run. False, with the error kept, on a failure.
    bool run(const SqlParams& params, std::vector<QVariant>* bound);
    // The next row (after run: the first); false at the end or on an error
    // (failed() then tells).
    bool next();
    bool failed() const { return m_failed; }
    int columnCount() const { return m_columns; }
    QVariant value(int i) const;
    // The result's field names, the same object while they stay the same.
    const std::shared_ptr<const RecordSet::Fields>& fields();
    // Rows changed by the last run.
    int changes() const;
    // Leaves the statement reset: its result holds no read of the file.
    void finish();

    const QString& driverText() const { return m_driverText; }
    QString databaseText() const { return m_databaseText; }
    QString code() const { return m_code; }

private:
    bool bindOne(int place, const QVariant& v);
    void keepError(const QString& driverText, int code);

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_columns = 0;
    int m_places = 0;
    bool m_rowWaiting = false;  // run stepped to a row next() has not handed out
    bool m_failed = false;
    std::vector<const char*> m_namePointers;  // SQLite's names the fields were made of
    std::shared_ptr<const RecordSet::Fields> m_fields;
    QString m_driverText, m_databaseText, m_code;
};

}  // namespace arap
