#pragma once
// The writes of the document services, all through one door so every
// write can be failed on purpose in tests.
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

}  // namespace arap
