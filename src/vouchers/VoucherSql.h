#pragma once
// What assembly and the write-back share of writing SQL: the session's
// connection, the work tables' names checked, each write announced to the
// session's hook, empty texts as Null.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"

#include <QStringList>
#include <algorithm>
#include <iterator>
#include <vector>

namespace arap::vouchersql {

inline Db& dbOf(const Session& s, const char* operation)
{
    if (!s.db) throw Error(-1, QString::fromLatin1(operation), QStringLiteral("数据库连接未打开"));
    return *s.db;
}

// Work-table names go into statements: only plain identifiers pass.
inline void requireTableName(const QString& name, const char* operation)
{
    if (!Db::isPlainIdentifier(name))
        throw Error(kDbErrorNumber, QString::fromLatin1(operation), QStringLiteral("非法的工作表名: %1").arg(name));
}

inline int write(const Session& s, const QString& sql, const SqlParams& params = {})
{
    if (s.beforeWrite) s.beforeWrite(sql);
    return dbOf(s, "write").exec(sql, params);
}

inline SqlValue textOrNull(const QString& text) { return text.isEmpty() ? SqlValue(kNull) : SqlValue(text); }

// Rows as VALUES tuples of `tuple`, at most `perStatement` a statement:
// each call of `send` gets the tuples' text and their values in order (the
// values are moved out of the rows).
template <typename Send>
void inValueChunks(std::vector<SqlParams>& rows, const QString& tuple, size_t perStatement, Send send)
{
    QString text;
    size_t textTuples = 0;
    for (size_t from = 0; from < rows.size(); from += perStatement) {
        const size_t to = std::min(rows.size(), from + perStatement);
        // The chunks but the last share one text.
        if (textTuples != to - from) {
            textTuples = to - from;
            text = QStringList(qsizetype(textTuples), tuple).join(QLatin1Char(','));
        }
        SqlParams params;
        size_t values = 0;
        for (size_t i = from; i < to; ++i) values += rows[i].size();
        params.reserve(values);
        for (size_t i = from; i < to; ++i) std::move(rows[i].begin(), rows[i].end(), std::back_inserter(params));
        send(text, std::move(params));
    }
}

// Value marks of one statement of a helper table's rows on SQLite.
// Preparing a statement there costs far more than linearly in its marks (a
// statement of 2,000 took 80 ms to prepare, one of 125 under half a
// millisecond); a statement kept and run again costs little, so many small
// runs of one text win. PostgreSQL pays a round trip a statement instead.
constexpr int kHelperMarks = 128;

// Rows into a table, many per statement, at most `maxMarks` bound values a
// statement on SQLite (within what a statement may carry there).
inline void insertChunked(const Session& s, const QString& table, const QStringList& columns,
                          std::vector<SqlParams> rows, int maxMarks = 30000)
{
    if (!dbOf(s, "insertChunked").isSqlite()) maxMarks = 30000;
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QLatin1Char(',')));
    const QString one = QStringLiteral("(") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                  + QLatin1Char(')');
    const size_t chunk = size_t(std::max(1, std::min({400, 30000 / int(columns.size()), maxMarks / int(columns.size())})));
    inValueChunks(rows, one, chunk,
                  [&](const QString& tuples, const SqlParams& params) { write(s, head + tuples, params); });
}

// A fresh helper table of the connection.
inline void makeHelper(const Session& s, const QString& table, const QString& columns)
{
    dbOf(s, "makeHelper").exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    dbOf(s, "makeHelper").exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(table, columns));
}

}  // namespace arap::vouchersql
