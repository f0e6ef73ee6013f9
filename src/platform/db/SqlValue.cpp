#include "platform/db/SqlValue.h"


namespace arap {

QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }
QString timeText(const QDateTime& t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(); }

QDate dateFromText(const QString& s)
{
    // Accept a stored date, or a stored time whose date part we want.
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

SqlValue::SqlValue(const QDate& d)
    : m_value(d.isValid() ? QVariant(dateText(d)) : QVariant(QMetaType::fromType<QString>()))
{
}

SqlValue::SqlValue(const QDateTime& t)
    : m_value(t.isValid() ? QVariant(timeText(t)) : QVariant(QMetaType::fromType<QString>()))
{
}

SqlValue::SqlValue(const QVariant& v)
{
    if (!v.isValid()) m_value = QVariant(QMetaType::fromType<QString>());
    else if (v.metaType() == QMetaType::fromType<QDate>()) m_value = SqlValue(v.toDate()).variant();
    else if (v.metaType() == QMetaType::fromType<QDateTime>()) m_value = SqlValue(v.toDateTime()).variant();
    else if (v.metaType() == QMetaType::fromType<Money>()) m_value = qlonglong(v.value<Money>().units());
    else if (v.metaType() == QMetaType::fromType<bool>()) m_value = v.toBool() ? 1 : 0;
    else m_value = v;
}

}  // namespace arap
