/*
 * Runs one SQLite statement through the C API and hands its rows out as QVariants. prepare comes
 * first and fixes the statement; run rewinds it, binds the values and steps once, so that an
 * execution error already shows in run's own answer. next then hands out that waiting row before
 * it steps for more, and value and fields read the row the statement stands on. Errors are kept in
 * members as texts and a code rather than thrown, and failed() tells an error from the end of the
 * rows.
 */
#include "platform/db/LiteStatement.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlDatabase>
#include <QTime>

#include <sqlite3.h>

namespace arap {

sqlite3* LiteHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    // The driver hands its handle over as a variant whose type name tells the database; the cast
    // below holds for this one type.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

bool bindsAlike(const QVariant& a, const QVariant& b)
{
    // The type is compared first, so an Int 1 held from the last run and a LongLong 1 now count as
    // different and the value is bound again.
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull()) return false;
    if (b.isNull()) return true;
    switch (b.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::QDate: return a == b;
    // A wrong yes would leave the old value in the statement, while a needless no costs one bind.
    default: return false;
    }
}

namespace {

// Null as QtSql tells it: an invalid value, or a null text, bytes, date or time.
bool isNullValue(const QVariant& v)
{
    if (v.isNull()) return true;
    // Qt 6's QVariant::isNull does not ask the object inside, so a null QString in a valid variant
    // has to be looked at here.
    switch (v.metaType().id()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime: return static_cast<const QTime*>(v.constData())->isNull();
    default: return false;
    }
}

const QString kFetchFailed = QStringLiteral("Unable to fetch row");

}  // namespace

LiteStatement::LiteStatement(sqlite3* db) : m_db(db) {}

LiteStatement::~LiteStatement()
{
    if (m_stmt) sqlite3_finalize(m_stmt);
}

void LiteStatement::keepError(const QString& driverText, int code)
{
    // sqlite3_errmsg speaks of the connection's latest call, so the error is kept before anything
    // else, a finalize included, runs on m_db.
    m_driverText = driverText;
    m_databaseText = QString::fromUtf8(sqlite3_errmsg(m_db));
    m_code = QString::number(code);
}

bool LiteStatement::prepare(const QString& sql)
{
    const void* tail = nullptr;
    // The length is in bytes and counts the closing zero: "SELECT 1" has 8 characters and passes
    // 18 bytes.
    const int res = sqlite3_prepare16_v2(m_db, sql.constData(), int((sql.size() + 1) * sizeof(QChar)), &m_stmt, &tail);
    if (res != SQLITE_OK) {
        keepError(QStringLiteral("Unable to execute statement"), res);
        if (m_stmt) sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return false;
    }
    // tail points behind the first statement. Blanks there are fine, so "SELECT 1; " passes;
    // "SELECT 1; SELECT 2" is refused, and so is a comment after the semicolon.
    if (tail && !QString(reinterpret_cast<const QChar*>(tail)).trimmed().isEmpty()) {
        keepError(QStringLiteral("Unable to execute multiple statements at a time"), SQLITE_MISUSE);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return false;
    }
    // An empty text prepares without error yet gives no statement; the counts are then 0 and run
    // answers "No query".
    m_columns = m_stmt ? sqlite3_column_count(m_stmt) : 0;
    m_places = m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
    return true;
}

bool LiteStatement::bindOne(int place, const QVariant& v)
{
    int res = SQLITE_OK;
    if (isNullValue(v)) {
        res = sqlite3_bind_null(m_stmt, place);
    } else {
        switch (v.metaType().id()) {
        case QMetaType::QByteArray: {
            const QByteArray* b = static_cast<const QByteArray*>(v.constData());
            // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the bytes must
            // stay where they are until the place is bound again or the run is over.
            res = sqlite3_bind_blob(m_stmt, place, b->constData(), int(b->size()), SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool: res = sqlite3_bind_int(m_stmt, place, v.toInt()); break;
        case QMetaType::Double: res = sqlite3_bind_double(m_stmt, place, v.toDouble()); break;
        case QMetaType::UInt:
        // An unsigned value goes as 64 bits because 4000000000 does not fit a signed 32-bit
        // integer.
        case QMetaType::LongLong: res = sqlite3_bind_int64(m_stmt, place, v.toLongLong()); break;
        case QMetaType::QString: {
            const QString* s = static_cast<const QString*>(v.constData());
            res = sqlite3_bind_text16(m_stmt, place, s->unicode(), int(s->size() * sizeof(QChar)), SQLITE_STATIC);
            break;
        }
        default: {
            QString s;
            if (v.metaType().id() == QMetaType::QDateTime) s = v.toDateTime().toString(Qt::ISODateWithMs);
            else if (v.metaType().id() == QMetaType::QTime) s = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
            else s = v.toString();
            // s ends with this block, so SQLite must take its own copy (SQLITE_TRANSIENT), unlike
            // the texts bound in place above.
            res = sqlite3_bind_text16(m_stmt, place, s.unicode(), int(s.size() * sizeof(QChar)), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (res == SQLITE_OK) return true;
    keepError(QStringLiteral("Unable to bind parameters"), res);
    return false;
}

bool LiteStatement::run(const SqlParams& params, std::vector<QVariant>* bound)
{
    m_failed = false;
    m_rowWaiting = false;
    if (!m_stmt) {
        m_driverText = kFetchFailed;
        m_databaseText = QStringLiteral("No query");
        m_code.clear();
        m_failed = true;
        return false;
    }
    // SQLite refuses to bind on a statement still in the middle of its rows. The result is
    // ignored, as it only repeats an error of the run before.
    sqlite3_reset(m_stmt);
    if (std::size_t(m_places) != params.size()) {
        m_driverText = QStringLiteral("Parameter count mismatch");
        m_databaseText.clear();
        m_code.clear();
        m_failed = true;
        return false;
    }
    if (bound) {
        // Bindings outlive a reset: a value bound alike last time stays.
        const bool fresh = bound->size() != params.size();
        if (fresh) bound->assign(params.size(), QVariant());
        for (std::size_t i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i].variant();
            QVariant& held = (*bound)[i];
            if (!fresh && bindsAlike(held, v)) continue;
            // Bound from the held copy, not from params: SQLite keeps a pointer into it, and a
            // later run may skip this place and still read it. After (7, "a"), a run with (7, "b")
            // binds the second place alone.
            held = v;
            if (!bindOne(int(i) + 1, held)) {
                // The list now names a value SQLite did not take. Emptied, it makes the next run
                // bind every place afresh.
                bound->clear();
                m_failed = true;
                return false;
            }
        }
    } else {
        for (std::size_t i = 0; i < params.size(); ++i)
            if (!bindOne(int(i) + 1, params[i].variant())) {
                m_failed = true;
                return false;
            }
    }
    // No row is no failure in itself: an INSERT ends here with m_failed still false and run
    // answers true.
    if (!next()) return !m_failed;
    m_rowWaiting = true;
    return true;
}

bool LiteStatement::next()
{
    if (m_rowWaiting) {
        m_rowWaiting = false;
        return true;
    }
    if (m_failed) return false;
    int res = sqlite3_step(m_stmt);
    if (res == SQLITE_ROW) return true;
    if (res == SQLITE_DONE) {
        // The reset ends the read, but also puts the statement back at its start: a caller stops
        // at the first false, since a further step would run it again.
        sqlite3_reset(m_stmt);
        return false;
    }
    // As QtSql: the specific code of a generic error comes with the reset.
    const int reset = sqlite3_reset(m_stmt);
    if (res == SQLITE_ERROR || res == SQLITE_CONSTRAINT) res = reset;
    keepError(kFetchFailed, res);
    m_failed = true;
    return false;
}

QVariant LiteStatement::value(int i) const
{
    // This is the type of the stored value, not the column's declared one, so it can differ from
    // row to row.
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL: {
        // A copy of one null text: building it anew goes through the meta
        // type each time, and a wide list has many empty columns.
        static const QVariant none(QMetaType::fromType<QString>());
        return none;
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)), sqlite3_column_bytes(m_stmt, i)));
    default: {
        // The text is fetched before its length is asked, so that the byte count below is that of
        // the UTF-8 form.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i)));
    }
    }
}

const std::shared_ptr<const RecordSet::Fields>& LiteStatement::fields()
{
    // SQLite keeps a statement's names until it prepares it again (its
    // schema changed); the same pointers are the same names.
    m_columns = sqlite3_column_count(m_stmt);
    bool same = m_fields && int(m_namePointers.size()) == m_columns;
    for (int i = 0; same && i < m_columns; ++i) same = sqlite3_column_name(m_stmt, i) == m_namePointers[std::size_t(i)];
    if (!same) {
        m_namePointers.assign(std::size_t(m_columns), nullptr);
        QStringList names;
        names.reserve(m_columns);
        for (int i = 0; i < m_columns; ++i) {
            m_namePointers[std::size_t(i)] = sqlite3_column_name(m_stmt, i);
            // Quotes around a column name in the query can come back as part of it; without them a
            // lookup by the plain name finds the field.
            names << QString::fromUtf8(m_namePointers[std::size_t(i)]).remove(QLatin1Char('"'));
        }
        m_fields = std::make_shared<const RecordSet::Fields>(std::move(names));
    }
    return m_fields;
}

// SQLite counts for the whole connection, so this has to be read before another statement writes
// through the same handle.
int LiteStatement::changes() const { return sqlite3_changes(m_db); }

void LiteStatement::finish()
{
    // The reset lets go of the row run stepped to, so next must not hand it out any more. The
    // bindings stay, as run's `bound` list expects.
    m_rowWaiting = false;
    if (m_stmt) sqlite3_reset(m_stmt);
}

}  // namespace arap
