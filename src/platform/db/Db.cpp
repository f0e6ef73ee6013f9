#include "platform/db/Db.h"

#include "platform/db/Error.h"
#include "platform/db/PrivateFiles.h"

#include <QAtomicInteger>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcDb, "arap.db")

namespace arap {

namespace {

QAtomicInteger<int> g_connectionSeq;  // only makes connection names unique

constexpr int kBusyTimeoutMs = 15000;

QString counterFileFor(const QString& path)
{
    const QFileInfo fi(path);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".counters.db");
}

}  // namespace

DbUrl DbUrl::parse(const QString& url)
{
    DbUrl u;
    if (url.startsWith(QLatin1String("postgresql://")) || url.startsWith(QLatin1String("postgres://"))) {
        const QUrl q(url);
        u.backend = Backend::Postgres;
        u.host = q.host();
        u.port = q.port(5432);
        u.user = q.userName(QUrl::FullyDecoded);
        u.password = q.password(QUrl::FullyDecoded);
        u.database = q.path(QUrl::FullyDecoded).mid(1);
        const QUrlQuery query(q);
        QStringList opts;
        for (const auto& [k, v] : query.queryItems(QUrl::FullyDecoded)) {
            if (k == QLatin1String("host")) u.host = v;
            else if (k == QLatin1String("port")) u.port = v.toInt();
            else opts << k + QLatin1Char('=') + v;
        }
        u.options = opts.join(QLatin1Char(';'));
        return u;
    }
    u.backend = Backend::Sqlite;
    u.path = url.startsWith(QLatin1String("sqlite:")) ? url.mid(7) : url;
    if (u.path.startsWith(QLatin1String("//"))) u.path = u.path.mid(2);
    return u;
}

QString DbUrl::display() const
{
    if (backend == Backend::Sqlite) return QStringLiteral("sqlite:") + path;
    QString s = QStringLiteral("postgresql://");
    if (!user.isEmpty()) s += user + QLatin1Char('@');
    s += host + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + database;
    return s;
}

QString DbUrl::toString() const
{
    if (backend == Backend::Sqlite) return QStringLiteral("sqlite:") + path;
    QUrl q;
    q.setScheme(QStringLiteral("postgresql"));
    q.setHost(host);
    q.setPort(port);
    if (!user.isEmpty()) q.setUserName(user);
    if (!password.isEmpty()) q.setPassword(password);
    q.setPath(QLatin1Char('/') + database);
    if (!options.isEmpty()) {
        QUrlQuery query;
        for (const QString& kv : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype eq = kv.indexOf(QLatin1Char('='));
            query.addQueryItem(kv.left(eq), kv.mid(eq + 1));
        }
        q.setQuery(query);
    }
    return q.toString();
}

QString DbUrl::withDatabase(const QString& db) const
{
    DbUrl copy = *this;
    copy.database = db;
    return copy.toString();
}

std::unique_ptr<Db> Db::open(const QString& url)
{
    std::unique_ptr<Db> db(new Db(DbUrl::parse(url),
                                  QStringLiteral("arap_%1").arg(g_connectionSeq.fetchAndAddRelaxed(1))));
    db->openConnection();
    return db;
}

QString Db::missingText(const QString& url, SchemaKind kind)
{
    const DbUrl u = DbUrl::parse(url);
    if (u.backend != Backend::Sqlite || QFileInfo::exists(u.path)) return QString();
    const QString path = QDir::toNativeSeparators(QFileInfo(u.path).absoluteFilePath());
    return (kind == SchemaKind::System ? QStringLiteral("系统数据库不存在：") : QStringLiteral("账套数据库不存在："))
        + path;
}

std::unique_ptr<Db> Db::openExisting(const QString& url, SchemaKind kind)
{
    const QString missing = missingText(url, kind);
    if (!missing.isEmpty()) throw MissingDatabaseError(kDbErrorNumber, QStringLiteral("Db"), missing);
    return open(url);
}

Db::Db(DbUrl url, QString connectionName)
    : m_url(std::move(url)), m_name(std::move(connectionName)), m_dialect(m_url.backend)
{
}

Db::~Db()
{
    m_counter.reset();
    if (m_db.isValid()) {
        if (m_depth > 0) m_db.rollback();
        m_db.close();
    }
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void Db::openConnection()
{
    if (m_url.backend == Backend::Sqlite) {
        // A new file is the user's alone; SQLite gives its journal files
        // the same mode.
        // Where the file cannot be made (no such folder) SQLite says why.
        if (!m_url.path.isEmpty() && m_url.path != QLatin1String(":memory:")) CreatePrivateFile(m_url.path);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(m_url.path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_db.setHostName(m_url.host);
        m_db.setPort(m_url.port);
        m_db.setDatabaseName(m_url.database);
        if (!m_url.user.isEmpty()) m_db.setUserName(m_url.user);
        if (!m_url.password.isEmpty()) m_db.setPassword(m_url.password);
        if (!m_url.options.isEmpty()) m_db.setConnectOptions(m_url.options);
    }
    if (!m_db.isValid())
        throw DbError(QString(), QStringLiteral("数据库驱动不可用: %1").arg(m_db.driverName()), QString());
    if (!m_db.open()) {
        const QSqlError e = m_db.lastError();
        throw DbError(QStringLiteral("connect ") + m_url.display(), e.driverText() + QLatin1Char(' ') + e.databaseText(),
                      e.nativeErrorCode(), m_url.display());
    }
    configure();
}

void Db::configure()
{
    if (isSqlite()) {
        exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
        // Switching a new file to WAL does not wait on the busy handler:
        // two sessions opening it at once would fail the second one.
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            try {
                query(QStringLiteral("PRAGMA journal_mode = WAL"));
                break;
            } catch (const DbError& e) {
                if (!e.isBusy() || waited.elapsed() > kBusyTimeoutMs) throw;
                QThread::msleep(10);
            }
        }
        exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    } else {
        exec(QStringLiteral("SET client_min_messages = warning"));
    }
}

void Db::fail(const QString& sql, const QSqlQuery* q)
{
    const QSqlError e = q ? q->lastError() : m_db.lastError();
    QString text = e.databaseText();
    if (!e.driverText().isEmpty() && !text.contains(e.driverText())) text = e.driverText() + QStringLiteral(": ") + text;
    qCWarning(lcDb).noquote() << "statement failed:" << sql << "|" << text << "| code" << e.nativeErrorCode();
    throw DbError(sql, text, e.nativeErrorCode(), m_url.display());
}

QSqlQuery Db::run(const QString& sql, const SqlParams& params)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (params.empty()) {
        if (!q.exec(sql)) fail(sql, &q);
        return q;
    }
    if (!q.prepare(sql)) fail(sql, &q);
    for (const SqlValue& v : params) q.addBindValue(v.variant());
    if (!q.exec()) fail(sql, &q);
    return q;
}

int Db::exec(const QString& sql, const SqlParams& params)
{
    QSqlQuery q = run(sql, params);
    return q.numRowsAffected();
}

RecordSet Db::query(const QString& sql, const SqlParams& params)
{
    QSqlQuery q = run(sql, params);
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i) row << q.value(i);
        rows << row;
    }
    if (q.lastError().isValid()) fail(sql, &q);
    return RecordSet(names, rows);
}

QVariant Db::scalar(const QString& sql, const SqlParams& params)
{
    QSqlQuery q = run(sql, params);
    if (!q.next()) return QVariant();
    return q.value(0);
}

void Db::execScript(const QString& script)
{
    // Statements end with ';' at the end of a line; "--" starts a comment line.
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--"))) continue;
        current += raw + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            if (!stmt.trimmed().isEmpty()) exec(stmt);
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) exec(current.trimmed());
}

bool Db::isPlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

namespace {
void checkIdentifier(const QString& name)
{
    if (!Db::isPlainIdentifier(name))
        throw Error(kDbErrorNumber, QStringLiteral("Db"), QStringLiteral("非法的表名或列名: %1").arg(name));
}
}  // namespace

int Db::insertRow(const QString& table, const ColumnValues& values)
{
    checkIdentifier(table);
    QStringList cols, marks;
    SqlParams params;
    for (const auto& [col, val] : values) {
        checkIdentifier(col);
        cols << col;
        marks << QStringLiteral("?");
        params.push_back(val);
    }
    return exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")),
                                                                     marks.join(QStringLiteral(", "))),
                params);
}

int Db::updateRows(const QString& table, const ColumnValues& values, const ColumnValues& where)
{
    checkIdentifier(table);
    QStringList sets, conds;
    SqlParams params;
    for (const auto& [col, val] : values) {
        checkIdentifier(col);
        sets << col + QStringLiteral(" = ?");
        params.push_back(val);
    }
    for (const auto& [col, val] : where) {
        checkIdentifier(col);
        if (val.variant().isNull()) {
            conds << col + QStringLiteral(" IS NULL");
        } else {
            conds << col + QStringLiteral(" = ?");
            params.push_back(val);
        }
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
    if (!conds.isEmpty()) sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    return exec(sql, params);
}

bool Db::tableExists(const QString& table)
{
    if (isSqlite())
        return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND lower(name) = lower(?)"),
                      {table}).toInt() > 0;
    return scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                                 "AND table_name = lower(?)"),
                  {table}).toInt() > 0;
}

Db& Db::counterConnection()
{
    if (!m_counter) {
        if (isSqlite()) {
            // The account file's write lock is held by the caller's
            // transaction, so counters live in a file of their own.
            m_counter = open(QStringLiteral("sqlite:") + counterFileFor(m_url.path));
            m_counter->exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS Ap_CancelNo (cType TEXT NOT NULL, cFlag TEXT NOT NULL, "
                "cID TEXT NOT NULL DEFAULT '', iCancelNo BIGINT NOT NULL DEFAULT 0, PRIMARY KEY (cType, cFlag, cID))"));
        } else {
            m_counter = open(m_url.toString());
        }
    }
    return *m_counter;
}

void Db::begin()
{
    if (m_depth == 0) {
        m_doomed = false;
        exec(isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    }
    ++m_depth;
}

void Db::commitOuter()
{
    exec(QStringLiteral("COMMIT"));
}

void Db::rollbackOuter()
{
    try {
        exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError& e) {
        // A failed statement may already have ended the transaction.
        qCWarning(lcDb) << "rollback:" << e.description();
    }
}

Transaction::Transaction(Db& db) : m_db(db), m_outer(db.m_depth == 0)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done) rollback();
}

void Transaction::commit()
{
    if (m_done) throw Error(kDbErrorNumber, QStringLiteral("Transaction"), QStringLiteral("事务已结束"));
    m_done = true;
    --m_db.m_depth;
    if (!m_outer) return;
    if (m_db.m_doomed) {
        m_db.rollbackOuter();
        m_db.m_doomed = false;
        throw Error(kDbErrorNumber, QStringLiteral("Transaction"),
                    QStringLiteral("内层操作未成功，整个事务已回滚"));
    }
    try {
        m_db.commitOuter();
    } catch (...) {
        m_db.rollbackOuter();
        throw;
    }
}

void Transaction::rollback()
{
    if (m_done) return;
    m_done = true;
    --m_db.m_depth;
    if (m_outer) {
        m_db.rollbackOuter();
        m_db.m_doomed = false;
    } else {
        m_db.m_doomed = true;
    }
}

}  // namespace arap
