#pragma once
// The user-defined reference service: the reference of a card's line
// user-defined field (cDefine22 to cDefine37) whose values come from the
// user-defined archive, from a column of a table, or from another archive.
#include "platform/refer/ReferSession.h"

#include <QString>

namespace arap {

class UserDefRefSvc {
public:
    // Mode 0; the session's reference context stands in for the connection
    // string. False without a connection.
    bool init(int mode, ReferContext context, const QString& userId);

    // Shows the reference of the field's values and answers the chosen
    // value, or the current value when nothing was chosen. dataSource: 0
    // the archive "UserDefine"/"cValue" of the field, 1 the table and
    // column, 2 the archive named by sourceName and its column. The fixed
    // numeric arguments are accepted as callers pass them (0, 0, 5, 1).
    // Throws Error when not initialised or the source does not exist.
    QString reference(int dataSource, int reserved, const QString& fieldName, const QString& table, const QString& column,
                      const QString& sourceName, const QString& value, int flags = 0, int rows = 5, int mode = 1);

private:
    bool m_ready = false;
    ReferContext m_ctx;
    QString m_userId;
};

}  // namespace arap
