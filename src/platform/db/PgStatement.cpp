/*
 * Runs SQL through libpq on a borrowed connection and converts values both ways as text. prepare()
 * or prepareUnnamed() comes first; run() then turns the parameters into m_texts, points m_values
 * at them, executes and keeps the result in m_res. next() steps m_row, and value() reads a column
 * by the kind that run() derived from its type. The result lives until finish(), the next run() or
 * the destructor, so rows, field names and changes() must be read before that. A failure leaves
 * its texts and SQLSTATE in the members that keepError() fills.
 */
#include "platform/db/PgStatement.h"

#include "platform/db/LiteStatement.h"

#include <QAtomicInteger>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>
#include <QtNumeric>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include <libpq-fe.h>

namespace arap {

pg_conn* PgHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    // The driver declares its handle as PGconn*, which Qt names by the
    // struct behind the typedef.
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0)) return nullptr;
    // The variant holds the pointer itself, so it is copied out; the connection still belongs to
    // the driver and must not be closed through it.
    return *static_cast<PGconn* const*>(h.constData());
}

namespace {

QAtomicInteger<int> g_statementSeq;  // only makes statement names unique

// The server's type numbers Qt's driver tells apart.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kRegproc = 24,
    kXid = 28,
    kCid = 29,
    kFloat4 = 700,
    kFloat8 = 701,
    kAbstime = 702,
    kReltime = 703,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kTimetz = 1266,
    kNumeric = 1700,
    kVoid = 2278,  // Qt's driver reads it as an integer (it means oid)
};

// How a result column's text becomes a value, as Qt's driver turns it.
enum Kind : unsigned char { Text, Bool, Int, Int64, Double, Date, Time, DateTime, Bytes };

Kind kindOf(Oid type)
{
    switch (type) {
    case kBool: return Bool;
    case kInt8: return Int64;
    case kInt2:
    case kInt4:
    case kVoid:
    case kRegproc:
    case kXid:
    case kCid: return Int;
    case kNumeric:
    case kFloat4:
    case kFloat8: return Double;
    case kAbstime:
    case kReltime:
    case kDate: return Date;
    case kTime:
    case kTimetz: return Time;
    case kTimestamp:
    case kTimestamptz: return DateTime;
    case kBytea: return Bytes;
    default: return Text;
    }
}

// Gives a Null its column's type, so value() can return a typed Null, such as a Null int, instead
// of an untyped one.
QMetaType metaTypeOf(Kind kind)
{
    switch (kind) {
    case Bool: return QMetaType::fromType<bool>();
    case Int: return QMetaType::fromType<int>();
    case Int64: return QMetaType::fromType<qlonglong>();
    case Double: return QMetaType::fromType<double>();
    case Date: return QMetaType::fromType<QDate>();
    case Time: return QMetaType::fromType<QTime>();
    case DateTime: return QMetaType::fromType<QDateTime>();
    case Bytes: return QMetaType::fromType<QByteArray>();
    case Text: break;
    }
    return QMetaType::fromType<QString>();
}

// Null as QtSql tells it: an invalid value, or a null text, bytes, date or time.
bool isNullValue(const QVariant& v)
{
    if (v.isNull()) return true;
    switch (v.metaType().id()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime: return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate: return !static_cast<const QDate*>(v.constData())->isValid();
    case QMetaType::QTime: return !static_cast<const QTime*>(v.constData())->isValid();
    default: return false;
    }
}

// A value as the text inside the literal Qt's driver writes for it.
QByteArray textOf(PGconn* conn, const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->toUtf8();
    case QMetaType::Int: return QByteArray::number(*static_cast<const int*>(v.constData()));
    case QMetaType::LongLong: return QByteArray::number(*static_cast<const qlonglong*>(v.constData()));
    // Read as TRUE and FALSE are, and as their text where text is wanted.
    case QMetaType::Bool: return v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (qIsNaN(d)) return QByteArrayLiteral("NaN");
        if (qIsInf(d)) return d < 0 ? QByteArrayLiteral("-Infinity") : QByteArrayLiteral("Infinity");
        return v.toString().toLatin1();
    }
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Turned to a fixed offset so that the text names it: local 08:00 at UTC+8 is written with
        // +08:00, and the text itself says which instant is meant.
        return dt.toOffsetFromUtc(dt.offsetFromUtc()).toString(Qt::ISODateWithMs).toLatin1();
    }
    case QMetaType::QByteArray: {
        const QByteArray* b = static_cast<const QByteArray*>(v.constData());
        size_t length = 0;
        unsigned char* escaped =
            PQescapeByteaConn(conn, reinterpret_cast<const unsigned char*>(b->constData()), size_t(b->size()), &length);
        // The length counts the closing zero.
        QByteArray text(reinterpret_cast<const char*>(escaped), length > 0 ? qsizetype(length) - 1 : 0);
        PQfreemem(escaped);
        return text;
    }
    default: return v.toString().toUtf8();
    }
}

// QtSql's '?' places as the server's $n; a '?' inside quotes stays.
QByteArray numberedPlaces(const QString& sql, int* places)
{
    QString out;
    out.reserve(sql.size() + sql.size() / 4);
    // The quote that ends the current quoted stretch, null outside one. A doubled quote inside a
    // literal closes and reopens it, so a = ? AND b = 'it''s ?' becomes a = $1 AND b = 'it''s ?'.
    QChar closing;
    int n = 0;
    for (const QChar ch : sql) {
        if (!closing.isNull()) {
            if (ch == closing) closing = QChar();
            out += ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) closing = ch;
            out += ch;
        }
    }
    *places = n;
    return out.toUtf8();
}

// from_chars ignores the locale and must consume the whole text, so "1.5" is ok while "1.5x" and
// an out-of-range "1e400" are not; value() then returns an invalid QVariant.
double doubleOf(const char* text, bool* ok)
{
    double d = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, d);
    *ok = ec == std::errc() && ptr == end;
    if (*ok) return d;
    if (qstricmp(text, "NaN") == 0) return *ok = true, qQNaN();
    if (qstricmp(text, "Infinity") == 0) return *ok = true, qInf();
    if (qstricmp(text, "-Infinity") == 0) return *ok = true, -qInf();
    return 0;
}

}  // namespace

PgStatement::PgStatement(pg_conn* conn) : m_conn(conn) {}

// The connection must still exist here. The name is empty, and nothing is sent, for an unnamed
// statement, after a refused prepare or after leaveOnServer().
PgStatement::~PgStatement()
{
    finish();
    if (m_name.isEmpty()) return;
    PGresult* res = PQexec(m_conn, QByteArray("DEALLOCATE " + m_name).constData());
    PQclear(res);
}

// Must run before res is cleared and before another command on the connection, which would replace
// the message. Without a result the code stays empty and no brackets are added.
void PgStatement::keepError(const QString& driverText, pg_result* res)
{
    // Worded as Qt's driver words it: its text, the server's message and
    // the SQLSTATE in brackets, the SQLSTATE as the code.
    m_driverText = QStringLiteral("QPSQL: ") + driverText;
    m_databaseText = QString::fromUtf8(PQerrorMessage(m_conn));
    m_code.clear();
    if (res) {
        m_code = QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE));
        m_databaseText += QLatin1Char('(') + m_code + QLatin1Char(')');
    }
    m_failed = true;
}

bool PgStatement::prepare(const QString& sql)
{
    const QByteArray text = numberedPlaces(sql, &m_places);
    const QByteArray name = "arap_" + QByteArray::number(g_statementSeq.fetchAndAddRelaxed(1) + 1, 16);
    PGresult* res = PQprepare(m_conn, name.constData(), text.constData(), 0, nullptr);
    const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
    // Kept only on success: the destructor would otherwise deallocate a name the server does not
    // know.
    if (ok) m_name = name;
    else keepError(QStringLiteral("Unable to prepare statement"), res);
    PQclear(res);
    return ok;
}

// Nothing goes to the server yet, so an error in the SQL shows only in run(). A text stored here
// takes precedence over a prepared name.
void PgStatement::prepareUnnamed(const QString& sql) { m_unnamedText = numberedPlaces(sql, &m_places); }

// Queues the run without waiting for its result, as pipeline mode needs; 1 means queued. The null
// lengths and formats make each value zero-terminated text.
int PgStatement::send(int places)
{
    return m_unnamedText.isEmpty()
               ? PQsendQueryPrepared(m_conn, m_name.constData(), places, m_values.data(), nullptr, nullptr, 0)
               : PQsendQueryParams(m_conn, m_unnamedText.constData(), places, nullptr, m_values.data(), nullptr, nullptr, 0);
}

// A Null is sent as a null pointer and an empty text as a pointer to an empty string, so the two
// stay apart. The "" only marks the place as not Null until run() sets the real pointer.
void PgStatement::setText(std::size_t i, const QVariant& v)
{
    if (isNullValue(v)) {
        m_texts[i] = QByteArray();
        m_values[i] = nullptr;
    } else {
        m_texts[i] = textOf(m_conn, v);
        m_values[i] = "";  // pointed into the text below
    }
}

bool PgStatement::run(const SqlParams& params, std::vector<QVariant>* bound, bool begin)
{
    finish();
    m_failed = false;
    const std::size_t n = params.size();
    // Stored texts can be reused only when bound and m_texts both have this run's count; otherwise
    // each value is converted. bound must come from this statement's last run, or a skipped place
    // would send a text that does not match its value.
    const bool fresh = !bound || bound->size() != n || m_texts.size() != n;
    if (fresh) {
        m_texts.assign(n, QByteArray());
        m_values.assign(n, nullptr);
        if (bound) bound->assign(n, QVariant());
    }
    for (std::size_t i = 0; i < n; ++i) {
        const QVariant& v = params[i].variant();
        if (bound) {
            QVariant& held = (*bound)[i];
            if (!fresh && bindsAlike(held, v)) continue;
            held = v;
        }
        setText(i, v);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (m_values[i]) m_values[i] = m_texts[i].constData();
    m_res = begin                    ? runAfterBegin(int(n))
            : m_unnamedText.isEmpty() ? PQexecPrepared(m_conn, m_name.constData(), int(n), m_values.data(), nullptr, nullptr, 0)
                                      : PQexecParams(m_conn, m_unnamedText.constData(), int(n), nullptr, m_values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = m_res ? PQresultStatus(m_res) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // Comes before finish(), which clears the result it reads. Emptying bound makes the next
        // run with values convert all of them again.
        keepError(QStringLiteral("Unable to create query"), m_res);
        if (bound) bound->clear();
        finish();
        return false;
    }
    m_columns = PQnfields(m_res);
    m_rows = PQntuples(m_res);
    m_row = -1;
    m_kinds.resize(std::size_t(m_columns));
    for (int i = 0; i < m_columns; ++i) m_kinds[std::size_t(i)] = kindOf(PQftype(m_res, i));
    return true;
}

// BEGIN and the run sent together, then their results read: BEGIN's, the
// run's, the pipeline's end. The run's result, or BEGIN's when BEGIN failed
// (the server then skipped the run); null when nothing could be sent.
PGresult* PgStatement::runAfterBegin(int places)
{
    // Without pipeline mode, BEGIN and the run go as two round trips, and the run is not sent when
    // BEGIN fails.
    if (PQenterPipelineMode(m_conn) != 1) {
        PGresult* res = PQexec(m_conn, "BEGIN");
        if (PQresultStatus(res) != PGRES_COMMAND_OK) return res;
        PQclear(res);
        return m_unnamedText.isEmpty()
                   ? PQexecPrepared(m_conn, m_name.constData(), places, m_values.data(), nullptr, nullptr, 0)
                   : PQexecParams(m_conn, m_unnamedText.constData(), places, nullptr, m_values.data(), nullptr, nullptr, 0);
    }
    // PQexec is not allowed in pipeline mode, so BEGIN goes through a send call. The sync marks
    // the end of the pipeline and, after a failed command, the point where the server resumes.
    const bool sent = PQsendQueryParams(m_conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                      && send(places) == 1
                      && PQpipelineSync(m_conn) == 1;
    PGresult* failed = nullptr;  // BEGIN's result when it failed
    PGresult* result = nullptr;
    if (sent) {
        // Each command's results end with a null; the sync's own result
        // ends the pipeline.
        for (int command = 0; command < 3; ++command) {
            // When both succeed, round 0 frees BEGIN's result, round 1 keeps the run's and round 2
            // meets the sync. When BEGIN fails, round 0 keeps its error and round 1 gets an
            // aborted result, which is freed below.
            while (PGresult* res = PQgetResult(m_conn)) {
                const ExecStatusType status = PQresultStatus(res);
                if (status == PGRES_PIPELINE_SYNC) {
                    PQclear(res);
                    command = 3;
                    break;
                }
                if (command == 0 && status != PGRES_COMMAND_OK && !failed) failed = res;
                else if (command == 1 && !result) result = res;
                else PQclear(res);
            }
        }
    }
    PQexitPipelineMode(m_conn);
    if (failed) {
        PQclear(result);
        return failed;
    }
    return result;
}

bool PgStatement::next()
{
    // With 3 rows m_row goes 0, 1, 2 and then stays at 2, so the last row can still be read after
    // the false.
    if (!m_res || m_row + 1 >= m_rows) return false;
    ++m_row;
    return true;
}

QVariant PgStatement::value(int i) const
{
    if (!m_res || i < 0 || i >= m_columns || m_row < 0) return QVariant();
    const Kind kind = Kind(m_kinds[std::size_t(i)]);
    // Asked first because PQgetvalue gives an empty string for a Null, which would pass for an
    // empty text.
    if (PQgetisnull(m_res, m_row, i)) return QVariant(metaTypeOf(kind), nullptr);
    const char* text = PQgetvalue(m_res, m_row, i);
    const int length = PQgetlength(m_res, m_row, i);
    switch (kind) {
    case Text: return QVariant(QString::fromUtf8(text, length));
    case Bool: return QVariant(text[0] == 't');
    case Int: return QVariant(int(std::atoi(text)));
    case Int64: {
        if (text[0] == '-') return QVariant(QByteArray::fromRawData(text, length).toLongLong());
        return QVariant(QByteArray::fromRawData(text, length).toULongLong());
    }
    case Double: {
        bool ok = false;
        const double d = doubleOf(text, &ok);
        return ok ? QVariant(d) : QVariant();
    }
    case Date: return QVariant(QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate));
    case Time: return QVariant(QTime::fromString(QString::fromLatin1(text, length), Qt::ISODate));
    case DateTime: {
        const QString s = QString::fromLatin1(text, length);
        // Skips the date and its separator, since the date's dashes would pass for an offset.
        // 2024-03-01 08:00:00+08 keeps its offset; 2024-03-01 08:00:00 has none and is read as UTC
        // through the added Z.
        const QStringView time = QStringView(s).mid(11);
        if (time.contains(QLatin1Char('-')) || time.contains(QLatin1Char('+')) || time.endsWith(QLatin1Char('Z')))
            return QVariant(QDateTime::fromString(s, Qt::ISODate));
        return QVariant(QDateTime::fromString(s + QLatin1Char('Z'), Qt::ISODate));
    }
    case Bytes: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray b(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(b);
    }
    }
    return QVariant();
}

// Names are compared as bytes with the copies in m_names, since PQfname's pointers end with the
// result. Without a result this gives an empty list, so ask before finish().
const std::shared_ptr<const RecordSet::Fields>& PgStatement::fields()
{
    const int n = m_res ? PQnfields(m_res) : 0;
    bool same = m_fields && int(m_names.size()) == n;
    for (int i = 0; same && i < n; ++i) same = m_names[std::size_t(i)] == PQfname(m_res, i);
    if (!same) {
        m_names.assign(std::size_t(n), QByteArray());
        QStringList names;
        names.reserve(n);
        for (int i = 0; i < n; ++i) {
            m_names[std::size_t(i)] = PQfname(m_res, i);
            names << QString::fromUtf8(m_names[std::size_t(i)]);
        }
        m_fields = std::make_shared<const RecordSet::Fields>(std::move(names));
    }
    return m_fields;
}

// PQcmdTuples gives the count as text, empty for commands without one such as BEGIN, which reads
// as 0. After a SELECT it is the number of rows returned.
int PgStatement::changes() const
{
    if (!m_res) return 0;
    const char* tuples = PQcmdTuples(m_res);
    return QByteArray::fromRawData(tuples, qstrlen(tuples)).toInt();
}

// May be called repeatedly. m_columns keeps its value, but next() and value() answer nothing
// without a result.
void PgStatement::finish()
{
    if (m_res) PQclear(m_res);
    m_res = nullptr;
    m_rows = 0;
    m_row = -1;
}

}  // namespace arap
