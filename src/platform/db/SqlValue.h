#pragma once
// A value bound to a statement placeholder. Dates travel as "yyyy-MM-dd"
// text and amounts as integer units, as the columns store them.
#include "platform/db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <vector>

namespace arap {

struct SqlNull {};
inline constexpr SqlNull kNull{};

class SqlValue {
public:
    SqlValue(SqlNull) : m_value(QVariant(QMetaType::fromType<QString>())) {}
    // A null QString binds as empty text; Null is said with kNull.
    SqlValue(const QString& s) : m_value(s.isNull() ? QString(QLatin1String("")) : s) {}
    SqlValue(const char* s) : m_value(QString::fromUtf8(s)) {}
    SqlValue(QLatin1StringView s) : m_value(QString(s)) {}
    SqlValue(int v) : m_value(v) {}
    SqlValue(long v) : m_value(qlonglong(v)) {}
    SqlValue(long long v) : m_value(qlonglong(v)) {}
    SqlValue(double v) : m_value(v) {}
    SqlValue(bool v) : m_value(v ? 1 : 0) {}
    SqlValue(Money m) : m_value(qlonglong(m.units())) {}
    SqlValue(const QDate& d);
    SqlValue(const QDateTime& t);
    // A QVariant passes as it is; an invalid one binds Null.
    SqlValue(const QVariant& v);
    template <typename T>
    SqlValue(const std::optional<T>& v) : SqlValue(v ? SqlValue(*v) : SqlValue(kNull)) {}

    const QVariant& variant() const { return m_value; }

private:
    QVariant m_value;
};

using SqlParams = std::vector<SqlValue>;

QString dateText(const QDate& d);        // "yyyy-MM-dd"
QString timeText(const QDateTime& t);    // "yyyy-MM-dd HH:mm:ss"
QDate dateFromText(const QString& s);    // invalid date for anything else
// A date as users type it: year, month and day separated by '-', '/' or
// '.' ("2026.3.5"); an invalid date for anything else.
QDate typedDate(const QString& s);

}  // namespace arap
