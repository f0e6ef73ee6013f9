#pragma once
// What assembly and the write-back share of writing SQL: the session's
// connection, the work tables' names checked, each write announced to the
// session's hook, empty texts as Null.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"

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

}  // namespace arap::vouchersql
