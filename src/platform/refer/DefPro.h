#pragma once
// The user-defined item component (JorbDefPro.clsDefPro): reference of an
// item's values, a code turned into its value, and the validity of a typed
// value, for the user-defined items of the cards and filters. An item's
// values come from its data source: 0 the user-defined archive (UserDefine
// rows of the item's archive id), 1 a column of a table, 2 another archive.
#include "platform/refer/ReferSession.h"

#include <QString>

namespace arap {

class clsDefPro {
public:
    // Answers of ValidateAr.
    static constexpr int kValid = 0;
    static constexpr int kAdded = 1;     // the value was added to the archive
    static constexpr int kIllegal = -1;
    static constexpr int kAddFailed = -2;

    // The flag is the callers' (False); the session's reference context
    // stands in for the connection string. False without a connection.
    bool init(bool flag, ReferContext context, const QString& operatorId);

    // The reference of the item's values; the chosen value, or an empty
    // text when nothing was chosen. Throws Error when not initialised or
    // the source does not exist.
    QString GetRefVal(int dataSource, int reserved, const QString& fieldName, const QString& table,
                      const QString& column, const QString& sourceName, const QString& value, bool flag = true,
                      int rows = 100, int mode = 1);

    // The value of an archive item's code: the stored value whose alias or
    // value the text is; the text itself when there is none.
    QString UsrDefCodeToValue(int dataSource, const QString& fieldName, const QString& value);

    // Whether the value is one of the item's values: kValid; when it is not,
    // kIllegal, or with build set for an archive item kAdded after adding
    // it to the archive, kAddFailed when that fails. The table and column
    // of source 1, and the column and archive (sourceName) of source 2, are
    // checked against the schema first (Error when they do not exist).
    int ValidateAr(int dataSource, int reserved, const QString& fieldName, const QString& table,
                   const QString& column, const QString& value, const QString& sourceName, const QString& extra,
                   bool build);

private:
    Db& db() const;

    bool m_ready = false;
    ReferContext m_ctx;
    QString m_operatorId;
};

}  // namespace arap
