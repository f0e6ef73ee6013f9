#pragma once
// What differs between the two databases; everything else is one SQL.
#include <QString>

namespace arap {

enum class Backend { Sqlite, Postgres };

class Dialect {
public:
    explicit Dialect(Backend b) : m_backend(b) {}
    Backend backend() const { return m_backend; }
    bool isSqlite() const { return m_backend == Backend::Sqlite; }
    bool isPostgres() const { return m_backend == Backend::Postgres; }

    // Column definition of an identity key; its numbers are never reused.
    QString identityKey() const;
    // Date text plus/minus whole days, as date text: expr is SQL.
    QString addDays(const QString& dateExpr, const QString& daysExpr) const;
    // Whole days from a to b (b - a) of two date texts.
    QString daysBetween(const QString& aExpr, const QString& bExpr) const;
    // Column type of file contents: BLOB on SQLite, BYTEA on PostgreSQL.
    QString blobType() const;
    // Substitutes the dialect's tokens in migration text: @ID@ (identity key),
    // @ID_SEQ@ (identity key whose numbers are never reused) and @BLOB@ (file
    // contents).
    QString expandDdl(QString ddl) const;
    // The database's clock in UTC as "yyyy-MM-dd HH:mm:ss", moved by a
    // number of seconds (SQL expression, e.g. "?"), so sessions on machines
    // with different clocks judge times alike.
    QString utcNow(const QString& secondsExpr = QString()) const;
    // "expr LIKE ?" that ignores case and treats only '%' and '_' as
    // wildcards on both databases (PostgreSQL would take a backslash as an escape).
    QString likeNoCase(const QString& expr) const;

private:
    Backend m_backend;
};

}  // namespace arap
