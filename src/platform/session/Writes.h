#pragma once
// The writes of engine code, all through one door so a test can fail any
// write on purpose (Session::beforeWrite).
#include "platform/db/Db.h"
#include "platform/session/Session.h"

namespace arap {

inline int docWrite(const Session& s, const QString& sql, const SqlParams& params = {})
{
    if (s.beforeWrite) s.beforeWrite(sql);
    return s.db->exec(sql, params);
}

// A write that returns a value (INSERT ... RETURNING).
inline QVariant docWriteScalar(const Session& s, const QString& sql, const SqlParams& params = {})
{
    if (s.beforeWrite) s.beforeWrite(sql);
    return s.db->scalar(sql, params);
}

// A write that returns rows (INSERT ... RETURNING).
inline RecordSet docWriteQuery(const Session& s, const QString& sql, const SqlParams& params = {})
{
    if (s.beforeWrite) s.beforeWrite(sql);
    return s.db->query(sql, params);
}

// A write through a statement prepared once for many rows.
inline int docWrite(const Session& s, Statement& statement, const SqlParams& params)
{
    if (s.beforeWrite) s.beforeWrite(statement.sql());
    return statement.exec(params);
}

}  // namespace arap
