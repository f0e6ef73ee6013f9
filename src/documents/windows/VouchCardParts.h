#pragma once
// What the source files of the other-document card share.
#include "platform/docsvc/DocXml.h"

#include <QDomDocument>
#include <QLoggingCategory>
#include <QString>

namespace arap {
Q_DECLARE_LOGGING_CATEGORY(lcVouchCard)
}

namespace arap::vouchcard {

// A field of the head rowset; "" when there is no head row.
inline QString headValue(const QDomDocument& head, const QString& key)
{
    const QList<RowValues> rows = rowsetValues(head);
    return rows.isEmpty() ? QString() : rows.first().value(key);
}

inline bool startsWithCi(const QString& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

}  // namespace arap::vouchcard
