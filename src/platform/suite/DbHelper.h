#pragma once
// The connection wrapper (gDb.DbHelper) and its record-set wrapper. A record
// set opened on a table name can be edited and added to; its changes are
// written by Update, keyed by the table's primary key (every column of the
// row as read when the table has none).
#include "platform/db/Db.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace arap {

class RsWrap {
public:
    RsWrap() = default;
    RsWrap(std::shared_ptr<Db> db, const RecordSet& rs, QString table);

    // The rows as a record set, with the changes written so far.
    RecordSet Rs() const;
    bool Bof() const { return m_rows.isEmpty() || m_pos < 0; }
    bool Eof() const { return m_rows.isEmpty() || m_pos >= m_rows.size(); }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    int RecordCount() const { return int(m_rows.size()); }
    bool IsOpen() const { return m_open; }
    const QStringList& FieldNames() const { return m_fields; }

    // The current row's field; throws for an unknown name or no current row.
    QVariant Value(const QString& field) const;
    Field operator[](const QString& field) const { return Field(Value(field)); }
    // Sets a field of the row being edited or added.
    void SetValue(const QString& field, const QVariant& value);

    void Edit();
    void AddNew();
    // Writes the edited or added row; throws when the row is gone.
    void Update();
    void CancelUpdate();

    void MoveFirst() { m_pos = 0; }
    void MoveLast() { m_pos = int(m_rows.size()) - 1; }
    void MoveNext() { if (m_pos < m_rows.size()) ++m_pos; }
    void MovePrevious() { if (m_pos >= 0) --m_pos; }
    void Close();

private:
    enum class Mode { None, Edit, Add };
    int column(const QString& field) const;
    QStringList keyColumns();

    std::shared_ptr<Db> m_db;
    QString m_table;
    QStringList m_fields;
    QHash<QString, int> m_index;
    QList<QVariantList> m_rows;
    QVariantList m_before;
    int m_pos = 0;
    Mode m_mode = Mode::None;
    bool m_open = false;
    QStringList m_keys;
    bool m_keysRead = false;
};

class DbHelper {
public:
    DbHelper() = default;
    // Opens the account database named by the connection string.
    bool Open(const QString& connectString);
    // Uses a connection already open (the login's, so the session keeps one).
    void Attach(std::shared_ptr<Db> conn) { m_conn = std::move(conn); }
    std::shared_ptr<Db> Connection() const { return m_conn; }
    QString LastError() const { return m_lastError; }

    // A record set of an SQL text with bound values, or of a whole table when
    // the text is a plain table name (then editable). The cursor kind is
    // accepted for the callers' sake; every record set is read at once.
    RsWrap OpenRs(const QString& sqlOrTable, const SqlParams& params = {}, int cursorKind = 1);

private:
    std::shared_ptr<Db> m_conn;
    QString m_lastError;
};

}  // namespace arap
