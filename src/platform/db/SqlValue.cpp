#include "platform/db/SqlValue.h"


namespace arap {

QString dateText(const QDate& d)
{
    if (!d.isValid()) return QString();
    // Years of four digits, nearly every date, without Qt's format parser
    // (a document's save writes a dozen dates).
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (year < 1 || year > 9999) return d.toString(QStringLiteral("yyyy-MM-dd"));
    const char16_t text[10] = {char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10),
                               char16_t(u'0' + year % 10),   u'-',
                               char16_t(u'0' + month / 10), char16_t(u'0' + month % 10), u'-',
                               char16_t(u'0' + day / 10),   char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}
QString timeText(const QDateTime& t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(); }

QDate dateFromText(const QString& s)
{
    // Accept a stored date, or a stored time whose date part we want.
    // "yyyy-MM-dd" of ASCII digits is read directly; a day the calendar
    // lacks and every other text go through the format reader.
    if (s.size() >= 10) {
        const QChar* c = s.constData();
        int v[8];
        int k = 0;
        for (int i = 0; i < 10; ++i) {
            const char16_t u = c[i].unicode();
            if (i == 4 || i == 7) {
                if (u != u'-') break;
            } else if (u >= u'0' && u <= u'9') {
                v[k++] = u - u'0';
            } else {
                break;
            }
        }
        if (k == 8) {
            const QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
            if (d.isValid()) return d;
        }
    }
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
