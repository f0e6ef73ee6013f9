#pragma once
// One database connection of a session over QtSql: SQLite (a file path,
// or "sqlite:" + path) or PostgreSQL ("postgresql://user@host:port/db").
// Every statement is prepared with '?' placeholders and bound values;
// every failure throws DbError. A statement text is prepared once per
// connection and kept for its next use (on PostgreSQL as a server-side
// prepared statement); schema changes made through Db drop the kept ones.
// Kept statements run on the driver's own handle (LiteStatement,
// PgStatement); the connection, transactions and texts without values go
// through QtSql.
#include "platform/db/Dialect.h"
#include "platform/db/Migrations.h"
#include "platform/db/Error.h"
#include "platform/db/RecordSet.h"
#include "platform/db/SqlValue.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QSqlQuery;

namespace arap {

struct DbUrl {
    Backend backend = Backend::Sqlite;
    QString path;  // SQLite file
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
    QString options;  // libpq options of the query part, e.g. sslmode=require

    static DbUrl parse(const QString& url);
    // The URL without its password, for messages and logs.
    QString display() const;
    // The URL of another database on the same PostgreSQL server.
    QString withDatabase(const QString& db) const;
    QString toString() const;  // with password: only to open connections
};

using ColumnValues = std::vector<std::pair<QString, SqlValue>>;

class Db;

// A statement prepared once and run many times with new values, for a
// writer that stores many rows of one shape. It must not outlive its Db.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    const QString& sql() const { return m_sql; }
    // Runs with the values bound in order; returns the rows it changed.
    int exec(const SqlParams& params);

private:
    friend class Db;
    Statement(Db& db, QString sql);

    Db* m_db;
    QString m_sql;
    std::unique_ptr<QSqlQuery> m_query;
    std::vector<QVariant> m_bound;  // the values bound by the last run
};

// How a statement with values is planned on PostgreSQL. A kept statement
// is planned generically after a few runs, on estimates that know none of
// its values: fine for a search of one key, slow for a whole list whose
// range the values decide. SQLite keeps every statement alike.
enum class Planning {
    Kept,        // prepared once per connection and kept
    WithValues,  // sent whole with each run and planned with its values
};

// What a connection has sent so far. On PostgreSQL each of them is one
// round trip: a preparation (a kept text's, or PREPARE), a run (of a kept
// text, or a plain query) and a release (DEALLOCATE).
struct StatementCounts {
    qint64 runs = 0;
    qint64 prepares = 0;
    qint64 releases = 0;
};

class Db {
public:
    // Opens the database; a SQLite file that does not exist is created
    // private to the user (0600, new folders 0700).
    static std::unique_ptr<Db> open(const QString& url);
    // Opens a database that must already exist: a missing SQLite file
    // throws MissingDatabaseError "系统数据库不存在：" / "账套数据库不存在："
    // + its path, and nothing is created.
    static std::unique_ptr<Db> openExisting(const QString& url, SchemaKind kind);
    // The refusal text of a missing database, empty when the URL names a
    // server database or a file that exists.
    static QString missingText(const QString& url, SchemaKind kind);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    const Dialect& dialect() const { return m_dialect; }
    Backend backend() const { return m_dialect.backend(); }
    bool isSqlite() const { return m_dialect.isSqlite(); }
    const DbUrl& url() const { return m_url; }
    QString displayUrl() const { return m_url.display(); }
    QSqlDatabase& connection() { return m_db; }

    // Runs a statement; returns the rows it changed.
    int exec(const QString& sql, const SqlParams& params = {});
    // Runs a query and materialises every row.
    RecordSet query(const QString& sql, const SqlParams& params = {});
    RecordSet query(const QString& sql, const SqlParams& params, Planning planning);
    int exec(const QString& sql, const SqlParams& params, Planning planning);
    // The first column of the first row; an invalid QVariant when no row.
    QVariant scalar(const QString& sql, const SqlParams& params = {});
    // Prepares a statement to run many times (checked now, not at its run).
    Statement prepare(const QString& sql);
    // Runs several statements of a script separated by ';' at line ends.
    void execScript(const QString& script);

    // Insert and update over a fixed table and column list (identifiers are
    // checked to be plain names, values are bound).
    int insertRow(const QString& table, const ColumnValues& values);
    int updateRows(const QString& table, const ColumnValues& values, const ColumnValues& where);

    bool tableExists(const QString& table);

    // Transactions, used through Transaction.
    bool inTransaction() const { return m_depth > 0; }
    int transactionDepth() const { return m_depth; }

    // A second connection to the same data that commits at once: numbers
    // drawn through it survive a rollback of this connection's work.
    Db& counterConnection();

    static bool isPlainIdentifier(const QString& name);

    const StatementCounts& statementCounts() const { return m_counts; }
    // A mark of what this connection has run so far in the open transaction;
    // none outside one.
    std::optional<qint64> workMark() const { return inTransaction() ? std::optional(m_counts.runs) : std::nullopt; }
    // Whether the transaction the mark was taken in is still open and
    // nothing ran through this connection since: rows it wrote before the
    // mark are then as it left them, since no other connection sees them
    // before the commit (every statement, BEGIN and COMMIT among them,
    // counts as a run).
    bool untouchedSince(const std::optional<qint64>& mark) const
    {
        return mark && inTransaction() && *mark == m_counts.runs;
    }
    // Statements kept prepared right now.
    int keptStatements() const { return int(m_kept.size()); }

private:
    struct KeptStatement;
    class Run;
    friend class Run;

    Db(DbUrl url, QString connectionName);
    void openConnection();
    void configure();
    void optimizeOnClose();
    void analyzeGrownTables();
    DbError errorOf(const QString& sql, const QSqlQuery* q);
    [[noreturn]] void fail(const QString& sql, const QSqlQuery* q);
    bool keeps(int kind, const SqlParams& params) const;
    KeptStatement* keptFor(const QString& sql);
    void releaseKept(const QString& sql);
    void dropKeptStatements();
    void endOfTransaction();

    friend class Transaction;
    friend class Savepoint;
    friend class Statement;
    void begin();
    void commitOuter();
    void rollbackOuter();

    DbUrl m_url;
    QString m_name;
    Dialect m_dialect;
    QSqlDatabase m_db;
    int m_depth = 0;
    bool m_doomed = false;
    // PostgreSQL: the transaction's BEGIN waits to go with its first
    // statement (sendBegin), saving it a round trip of its own.
    bool m_beginWaits = false;
    void sendBegin();
    int m_savepoints = 0;
    std::unique_ptr<Db> m_counter;
    std::unordered_map<QString, std::unique_ptr<KeptStatement>> m_kept;
    // Released inside a transaction PostgreSQL may have aborted, where
    // DEALLOCATE would fail: they go when the transaction ends.
    std::vector<std::unique_ptr<KeptStatement>> m_released;
    quint64 m_useTick = 0;
    qint64 m_nextStatisticsLook = 0;  // run count of the next look for tables that outgrew their statistics
    StatementCounts m_counts;
};

// A transaction scope. The outermost scope begins (BEGIN IMMEDIATE on
// SQLite, so writers queue at the start) and, unless committed, rolls back
// when it ends. A nested scope joins the outer one: its commit only marks it
// done, and a nested scope that ends without commit dooms the outer one,
// whose commit then rolls back and throws.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();  // ends the scope without commit
    bool isOuter() const { return m_outer; }

private:
    Db& m_db;
    bool m_outer;
    bool m_done = false;
};

// A savepoint inside an open transaction, for work of which one part may
// fail without the rest: its rollback undoes what was written since it
// began (a nested scope that doomed the transaction meanwhile included) and
// the transaction goes on; release keeps it. Unless released it rolls back
// when it ends. Throws when no transaction is open.
class Savepoint {
public:
    explicit Savepoint(Db& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    // False (and rolled back) when a nested scope doomed the transaction
    // since the savepoint began.
    bool release();
    void rollback();

private:
    Db& m_db;
    QString m_name;
    bool m_doomedBefore;
    bool m_done = false;
};

}  // namespace arap
