#include "platform/db/NullLiterals.h"

#include <QByteArray>
#include <QDate>

namespace arap {

bool bindsNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return true;
    // QtSql binds a null text or date as Null too.
    switch (v.metaType().id()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    default: return false;
    }
}

QString NullColumns::marks() const
{
    QString text;
    text.reserve(qsizetype(m_null.size()) * 6);
    for (std::size_t i = 0; i < m_null.size(); ++i) {
        if (i > 0) text += QLatin1String(", ");
        text += m_null[i] ? QLatin1String("NULL") : QLatin1String("?");
    }
    return text;
}

}  // namespace arap
