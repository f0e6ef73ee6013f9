#include "platform/db/Db.h"

#include "platform/db/Error.h"
#include "platform/db/LiteStatement.h"
#include "platform/db/PgStatement.h"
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

#include <new>
#include <optional>

Q_LOGGING_CATEGORY(lcDb, "arap.db")

namespace arap {

namespace {

QAtomicInteger<int> g_connectionSeq;  // only makes connection names unique

constexpr int kBusyTimeoutMs = 15000;

// SQLite's page cache per connection, in KiB (see docs/performance.md):
// a ceiling filled only by the pages read, so small files cost no more.
constexpr int kPageCacheKib = 64 * 1024;

// Kept statements per connection; the least recently used goes first.
constexpr std::size_t kMaxKeptStatements = 256;

// Runs of a PostgreSQL connection before it first looks for tables that
// outgrew their statistics; each look doubles the runs to the next. Below
// this many pages a table is left to the server.
constexpr qint64 kFirstStatisticsLook = 256;
constexpr int kLeastPagesToAnalyze = 8;

enum class StatementKind : int { Data, Transaction, Schema, Other };

// Told by the statement's first word, past blanks and comments.
StatementKind kindOf(const QString& sql)
{
    const QStringView text(sql);
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && text[i].isSpace()) ++i;
        if (text.mid(i, 2) == QLatin1String("--")) {
            i = text.indexOf(QLatin1Char('\n'), i);
            if (i < 0) return StatementKind::Other;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            i = text.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0) return StatementKind::Other;
            i += 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && text[j].isLetter()) ++j;
    // Run before every statement: the word is compared where it stands.
    const QStringView word = text.mid(i, j - i);
    const auto among = [word](std::initializer_list<QLatin1StringView> words) {
        for (const QLatin1StringView w : words)
            if (word.compare(w, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    if (among({QLatin1StringView("SELECT"), QLatin1StringView("INSERT"), QLatin1StringView("UPDATE"),
               QLatin1StringView("DELETE"), QLatin1StringView("WITH"), QLatin1StringView("VALUES")}))
        return StatementKind::Data;
    if (among({QLatin1StringView("BEGIN"), QLatin1StringView("COMMIT"), QLatin1StringView("ROLLBACK")}))
        return StatementKind::Transaction;
    if (among({QLatin1StringView("CREATE"), QLatin1StringView("DROP"), QLatin1StringView("ALTER"),
               QLatin1StringView("ANALYZE"), QLatin1StringView("VACUUM"), QLatin1StringView("REINDEX"),
               QLatin1StringView("ATTACH"), QLatin1StringView("DETACH"), QLatin1StringView("TRUNCATE")}))
        return StatementKind::Schema;
    return StatementKind::Other;
}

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
    : m_url(std::move(url)), m_name(std::move(connectionName)), m_dialect(m_url.backend),
      m_nextStatisticsLook(kFirstStatisticsLook)
{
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
        exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kPageCacheKib));
        // ANALYZE samples instead of reading whole large tables.
        exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
    } else {
        exec(QStringLiteral("SET client_min_messages = warning"));
        // The lists' views cost far more in the estimates than a window or
        // a sum over them takes; compiling them on the fly costs seconds.
        exec(QStringLiteral("SET jit = off"));
    }
}

// Statistics for the tables this connection searched and that have grown
// since; a writer holding the file does not keep the close waiting.
void Db::optimizeOnClose()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA busy_timeout = 100")) || !q.exec(QStringLiteral("PRAGMA optimize")))
        qCInfo(lcDb).noquote() << "optimize on close skipped:" << q.lastError().text();
}

DbError Db::errorOf(const QString& sql, const QSqlQuery* q)
{
    const QSqlError e = q ? q->lastError() : m_db.lastError();
    QString text = e.databaseText();
    if (!e.driverText().isEmpty() && !text.contains(e.driverText())) text = e.driverText() + QStringLiteral(": ") + text;
    qCWarning(lcDb).noquote() << "statement failed:" << sql << "|" << text << "| code" << e.nativeErrorCode();
    return DbError(sql, text.trimmed(), e.nativeErrorCode(), m_url.display());
}

namespace {

// A statement the database refused on its own handle, worded as QtSql
// words it.
template <typename Own>
DbError ownError(const QString& sql, const Own& st, const QString& database)
{
    QString text = st.databaseText();
    if (!st.driverText().isEmpty() && !text.contains(st.driverText())) text = st.driverText() + QStringLiteral(": ") + text;
    qCWarning(lcDb).noquote() << "statement failed:" << sql << "|" << text << "| code" << st.code();
    return DbError(sql, text.trimmed(), st.code(), database);
}

}  // namespace

void Db::fail(const QString& sql, const QSqlQuery* q)
{
    throw errorOf(sql, q);
}

namespace {

// Binds the values to a statement that still holds those of its last run.
// Qt names each bound place anew (a formatted text and a hash lookup per
// value), so a value bound alike last time stays as it is.
void bindChanged(QSqlQuery& query, std::vector<QVariant>& bound, const SqlParams& params)
{
    const bool fresh = bound.size() != params.size();
    if (fresh) bound.assign(params.size(), QVariant());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i].variant();
        QVariant& held = bound[i];
        if (!fresh && bindsAlike(held, v)) continue;
        query.bindValue(int(i), v);
        held = v;
    }
}

}  // namespace

// A kept statement runs on the connection's own handle, SQLite's or
// libpq's; through QtSql only on a driver of another kind.
struct Db::KeptStatement {
    explicit KeptStatement(const QSqlDatabase& db)
    {
        if (sqlite3* handle = LiteHandle(db)) {
            lite.emplace(handle);
        } else if (pg_conn* conn = PgHandle(db)) {
            pg.emplace(conn);
        } else {
            query.emplace(db);
            query->setForwardOnly(true);
        }
    }
    bool prepare(const QString& sql) { return lite ? lite->prepare(sql) : pg ? pg->prepare(sql) : query->prepare(sql); }
    std::optional<QSqlQuery> query;
    std::optional<LiteStatement> lite;
    std::optional<PgStatement> pg;
    std::vector<QVariant> bound;  // the values bound by its last run
    quint64 lastUse = 0;
    bool busy = false;
    bool stale = false;  // the schema changed while it ran: released after the run
    // The fields of its last result, for the next result with the same names.
    std::shared_ptr<const RecordSet::Fields> fields;
};

Db::~Db()
{
    m_counter.reset();
    if (m_db.isValid()) {
        if (m_depth > 0) m_db.rollback();
        m_depth = 0;
        if (isSqlite() && m_db.isOpen()) optimizeOnClose();
        // The server drops a closing connection's statements itself.
        for (auto& [sql, statement] : m_kept)
            if (statement->pg) statement->pg->leaveOnServer();
        for (auto& statement : m_released)
            if (statement->pg) statement->pg->leaveOnServer();
        m_kept.clear();
        m_released.clear();
        m_db.close();
    }
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

// One run of a statement: the kept one when it is free, otherwise one
// prepared for this run alone. The kept one is left finished, so its result
// holds no lock and it can be run again.
class Db::Run {
public:
    Run(Db& db, const QString& sql, const SqlParams& params, Planning planning = Planning::Kept);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    KeptStatement* kept() const { return m_kept; }
    bool next() { return m_lite ? m_lite->next() : m_pg ? m_pg->next() : m_query->next(); }
    QVariant value(int i) const { return m_lite ? m_lite->value(i) : m_pg ? m_pg->value(i) : m_query->value(i); }
    int rowsAffected() const
    {
        return m_lite ? m_lite->changes() : m_pg ? m_pg->changes() : m_query->numRowsAffected();
    }
    // A row after the first failed.
    bool failedToFetch() const
    {
        return m_lite ? m_lite->failed() : m_pg ? m_pg->failed() : m_query->lastError().isValid();
    }
    // The result's field names; a kept statement's stay one object while
    // they stay the same.
    std::shared_ptr<const RecordSet::Fields> fields();
    [[noreturn]] void fail();

private:
    void runOwn(const SqlParams& params);

    Db& m_db;
    const QString& m_sql;
    KeptStatement* m_kept = nullptr;
    std::optional<QSqlQuery> m_ownQuery;
    std::optional<LiteStatement> m_ownLite;
    std::optional<PgStatement> m_ownPg;
    QSqlQuery* m_query = nullptr;
    LiteStatement* m_lite = nullptr;
    PgStatement* m_pg = nullptr;
    bool m_ownPrepared = false;
};

Db::Run::Run(Db& db, const QString& sql, const SqlParams& params, Planning planning) : m_db(db), m_sql(sql)
{
    const StatementKind kind = kindOf(sql);
    if (kind == StatementKind::Schema) m_db.dropKeptStatements();
    const bool keeps = m_db.keeps(int(kind), params);
    const bool unnamed = keeps && planning == Planning::WithValues && PgHandle(m_db.m_db);
    if (keeps && !unnamed) m_kept = m_db.keptFor(sql);
    ++m_db.m_counts.runs;
    // A waiting BEGIN goes with a run on libpq's handle, else alone first.
    const bool begin = m_db.m_beginWaits && ((m_kept && m_kept->pg) || unnamed);
    if (!begin) m_db.sendBegin();
    m_db.m_beginWaits = false;
    if (unnamed) {
        // One round trip, nothing left on the server to release.
        m_pg = &m_ownPg.emplace(PgHandle(m_db.m_db));
        m_pg->prepareUnnamed(m_sql);
        if (!m_pg->run(params, nullptr, begin)) fail();
        return;
    }
    if (!m_kept) {
        runOwn(params);
        return;
    }
    m_kept->busy = true;
    if (m_kept->lite) {
        m_lite = &*m_kept->lite;
        if (!m_lite->run(params, &m_kept->bound)) fail();
        return;
    }
    if (m_kept->pg) {
        m_pg = &*m_kept->pg;
        if (!m_pg->run(params, &m_kept->bound, begin)) fail();
        return;
    }
    m_query = &*m_kept->query;
    bindChanged(*m_query, m_kept->bound, params);
    if (!m_query->exec()) fail();
}

void Db::Run::runOwn(const SqlParams& params)
{
    if (sqlite3* handle = LiteHandle(m_db.m_db)) {
        m_lite = &m_ownLite.emplace(handle);
        if (!params.empty()) {
            ++m_db.m_counts.prepares;
            m_ownPrepared = true;
        }
        if (!m_lite->prepare(m_sql) || !m_lite->run(params, nullptr)) fail();
        return;
    }
    // QtSql prepares by SQL PREPARE, which takes no CREATE … AS: with
    // values bound such a statement goes by the protocol, as kept ones do.
    if (!params.empty() && kindOf(m_sql) == StatementKind::Schema) {
        if (pg_conn* conn = PgHandle(m_db.m_db)) {
            m_pg = &m_ownPg.emplace(conn);
            ++m_db.m_counts.prepares;
            m_ownPrepared = true;
            if (!m_pg->prepare(m_sql) || !m_pg->run(params, nullptr)) fail();
            return;
        }
    }
    m_query = &m_ownQuery.emplace(m_db.m_db);
    m_query->setForwardOnly(true);
    if (params.empty()) {
        if (!m_query->exec(m_sql)) fail();
        return;
    }
    ++m_db.m_counts.prepares;
    m_ownPrepared = true;
    if (!m_query->prepare(m_sql)) fail();
    for (const SqlValue& v : params) m_query->addBindValue(v.variant());
    if (!m_query->exec()) fail();
}

Db::Run::~Run()
{
    if (m_kept) {
        if (m_lite) m_lite->finish();
        else if (m_pg) m_pg->finish();
        else m_query->finish();
        m_kept->busy = false;
        m_kept->lastUse = ++m_db.m_useTick;
        if (m_kept->stale) m_db.releaseKept(m_sql);
    } else {
        if (m_ownPg) m_ownPg->finish();
        if (m_ownPrepared) ++m_db.m_counts.releases;
    }
}

std::shared_ptr<const RecordSet::Fields> Db::Run::fields()
{
    if (m_lite) return m_lite->fields();
    if (m_pg) return m_pg->fields();
    const QSqlRecord rec = m_query->record();
    const int n = rec.count();
    // A kept statement mostly returns the fields of its last result; its
    // index of the names is then reused as it is.
    std::shared_ptr<const RecordSet::Fields> fields = m_kept ? m_kept->fields : nullptr;
    bool same = fields && fields->names.size() == n;
    for (int i = 0; same && i < n; ++i) same = fields->names.at(i) == rec.fieldName(i);
    if (!same) {
        QStringList names;
        names.reserve(n);
        for (int i = 0; i < n; ++i) names << rec.fieldName(i);
        fields = std::make_shared<const RecordSet::Fields>(std::move(names));
        if (m_kept) m_kept->fields = fields;
    }
    return fields;
}

void Db::Run::fail()
{
    DbError error = m_lite ? ownError(m_sql, *m_lite, m_db.m_url.display())
                    : m_pg ? ownError(m_sql, *m_pg, m_db.m_url.display())
                           : m_db.errorOf(m_sql, m_query);
    if (m_kept) {
        // A statement the server refused may be out of date (a table
        // changed under it): the next run prepares it again.
        if (m_lite) m_lite->finish();
        else if (m_pg) m_pg->finish();
        else m_query->finish();
        m_kept->busy = false;
        m_db.releaseKept(m_sql);
        m_kept = nullptr;
    } else if (m_ownPrepared) {
        ++m_db.m_counts.releases;
        m_ownPrepared = false;
    }
    m_lite = nullptr;
    m_pg = nullptr;
    m_query = nullptr;
    throw error;
}

bool Db::keeps(int kind, const SqlParams& params) const
{
    // PostgreSQL cannot prepare transaction control, and a text without
    // values is mostly run once: there it goes as one plain query instead
    // of a preparation, a run and a release.
    if (isSqlite()) return kind == int(StatementKind::Data) || kind == int(StatementKind::Transaction);
    return kind == int(StatementKind::Data) && !params.empty();
}

Db::KeptStatement* Db::keptFor(const QString& sql)
{
    const auto found = m_kept.find(sql);
    if (found != m_kept.end()) return found->second->busy ? nullptr : found->second.get();
    if (m_kept.size() >= kMaxKeptStatements) {
        auto oldest = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (!it->second->busy && (oldest == m_kept.end() || it->second->lastUse < oldest->second->lastUse)) oldest = it;
        if (oldest != m_kept.end()) releaseKept(oldest->first);
    }
    auto statement = std::make_unique<KeptStatement>(m_db);
    ++m_counts.prepares;
    if (!statement->prepare(sql)) {
        if (statement->lite)
            throw ownError(sql, *statement->lite, m_url.display());
        if (statement->pg)
            throw ownError(sql, *statement->pg, m_url.display());
        fail(sql, &*statement->query);
    }
    return m_kept.emplace(sql, std::move(statement)).first->second.get();
}

void Db::releaseKept(const QString& sql)
{
    const auto found = m_kept.find(sql);
    if (found == m_kept.end()) return;
    std::unique_ptr<KeptStatement> statement = std::move(found->second);
    m_kept.erase(found);
    if (m_depth > 0) {
        m_released.push_back(std::move(statement));
    } else {
        statement.reset();
        ++m_counts.releases;
    }
}

void Db::dropKeptStatements()
{
    std::vector<QString> texts;
    texts.reserve(m_kept.size());
    for (const auto& [sql, statement] : m_kept) {
        if (statement->busy) statement->stale = true;
        else texts.push_back(sql);
    }
    for (const QString& sql : texts) releaseKept(sql);
}

void Db::endOfTransaction()
{
    m_counts.releases += qint64(m_released.size());
    m_released.clear();
}

int Db::exec(const QString& sql, const SqlParams& params) { return exec(sql, params, Planning::Kept); }

int Db::exec(const QString& sql, const SqlParams& params, Planning planning)
{
    Run run(*this, sql, params, planning);
    return run.rowsAffected();
}

RecordSet Db::query(const QString& sql, const SqlParams& params) { return query(sql, params, Planning::Kept); }

RecordSet Db::query(const QString& sql, const SqlParams& params, Planning planning)
{
    Run run(*this, sql, params, planning);
    std::shared_ptr<const RecordSet::Fields> fields = run.fields();
    const int n = int(fields->names.size());
    QList<QVariantList> rows;
    while (run.next()) {
        // Each cell built in its place: appending or assigning cell by cell
        // cost more than reading it, on wide lists most of a row's time. A
        // default cell holds nothing, so nothing is lost by building over it.
        QVariantList row(n);
        QVariant* cell = row.data();
        for (int i = 0; i < n; ++i) new (cell + i) QVariant(run.value(i));
        rows << std::move(row);
    }
    if (run.failedToFetch()) run.fail();
    return RecordSet(std::move(fields), std::move(rows));
}

QVariant Db::scalar(const QString& sql, const SqlParams& params)
{
    Run run(*this, sql, params);
    if (!run.next()) return QVariant();
    QVariant v = run.value(0);
    // Only a statement stepped to its end lets go of SQLite's read of the
    // file (a reset alone was seen to keep the counter file's log from
    // starting over, a page more with every number drawn).
    while (run.next()) {}
    return v;
}

Statement Db::prepare(const QString& sql) { return Statement(*this, sql); }

Statement::Statement(Db& db, QString sql) : m_db(&db), m_sql(std::move(sql)), m_query(std::make_unique<QSqlQuery>(db.m_db))
{
    ++m_db->m_counts.prepares;
    if (!m_query->prepare(m_sql)) m_db->fail(m_sql, m_query.get());
}

Statement::Statement(Statement&&) noexcept = default;

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this == &other) return *this;
    if (m_query) ++m_db->m_counts.releases;
    m_db = other.m_db;
    m_sql = std::move(other.m_sql);
    m_query = std::move(other.m_query);
    return *this;
}

Statement::~Statement()
{
    if (m_query) ++m_db->m_counts.releases;
}

int Statement::exec(const SqlParams& params)
{
    ++m_db->m_counts.runs;
    m_db->sendBegin();
    bindChanged(*m_query, m_bound, params);
    if (!m_query->exec()) m_db->fail(m_sql, m_query.get());
    return m_query->numRowsAffected();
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
    // The catalogue itself: the information schema's view costs a new
    // connection several milliseconds to plan. Tables, views, foreign and
    // partitioned tables of the current schema, as that view lists them.
    return scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                 "WHERE n.nspname = current_schema() AND c.relname = lower(?) AND c.relkind IN ('r', 'v', 'f', 'p')"),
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
        if (!isSqlite() && PgHandle(m_db)) {
            // Counted now, sent with the first statement.
            ++m_counts.runs;
            m_beginWaits = true;
        } else {
            exec(isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        }
    }
    ++m_depth;
}

void Db::sendBegin()
{
    if (!std::exchange(m_beginWaits, false)) return;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("BEGIN"))) fail(QStringLiteral("BEGIN"), &q);
}

void Db::commitOuter()
{
    if (std::exchange(m_beginWaits, false)) {
        // Nothing ran: neither BEGIN nor COMMIT need go.
        ++m_counts.runs;
        endOfTransaction();
        return;
    }
    exec(QStringLiteral("COMMIT"));
    endOfTransaction();
    if (!isSqlite() && m_counts.runs >= m_nextStatisticsLook) analyzeGrownTables();
}

// The server's own ANALYZE comes to a database at most once a minute, less
// often on a server with many databases, so a table filled from empty by a
// run of documents goes that long without statistics. Without them the
// planner takes the side flag, one value in every row, for a selective
// column: an index that finds only the side looks as good as the one that
// finds the row, and the plans the server keeps for this connection's
// statements read more rows with every document. Tables now at least twice
// the size their statistics were taken at are analysed here, between
// transactions so that its lock is held only while it runs; the server then
// plans the kept statements again. Nothing here throws: the transaction is
// already committed.
void Db::analyzeGrownTables()
{
    m_nextStatisticsLook = m_counts.runs * 2;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    ++m_counts.runs;
    if (!q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = current_schema() AND c.relkind = 'r' "
                               "AND pg_relation_size(c.oid) >= GREATEST(2 * c.relpages, %1) * "
                               "current_setting('block_size')::bigint")
                    .arg(kLeastPagesToAnalyze))) {
        qCInfo(lcDb).noquote() << "statistics look skipped:" << q.lastError().text();
        return;
    }
    QStringList tables;
    while (q.next())
        if (isPlainIdentifier(q.value(0).toString())) tables << q.value(0).toString();
    if (tables.isEmpty()) return;
    ++m_counts.runs;
    if (!q.exec(QStringLiteral("ANALYZE ") + tables.join(QStringLiteral(", "))))
        qCInfo(lcDb).noquote() << "analyze skipped:" << q.lastError().text();
}

void Db::rollbackOuter()
{
    if (std::exchange(m_beginWaits, false)) {
        ++m_counts.runs;
        endOfTransaction();
        return;
    }
    try {
        exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError& e) {
        // A failed statement may already have ended the transaction.
        qCWarning(lcDb) << "rollback:" << e.description();
    }
    endOfTransaction();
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

Savepoint::Savepoint(Db& db) : m_db(db), m_doomedBefore(db.m_doomed)
{
    if (m_db.m_depth == 0)
        throw Error(kDbErrorNumber, QStringLiteral("Savepoint"), QStringLiteral("保存点需要在事务中使用"));
    m_name = QStringLiteral("arap_sp%1").arg(++m_db.m_savepoints);
    m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
}

Savepoint::~Savepoint()
{
    if (m_done) return;
    try {
        rollback();
    } catch (const DbError& e) {
        // The transaction itself may be gone; its rollback undoes this too.
        qCWarning(lcDb) << "savepoint:" << e.description();
    }
}

bool Savepoint::release()
{
    if (m_done) return false;
    if (m_db.m_doomed && !m_doomedBefore) {
        rollback();
        return false;
    }
    m_done = true;
    m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    return true;
}

void Savepoint::rollback()
{
    if (m_done) return;
    m_done = true;
    m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_db.m_doomed = m_doomedBefore;
}

}  // namespace arap
