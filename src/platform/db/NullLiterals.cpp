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
    // Written straight into a text of its final length: a ledger row has
    // sixty columns, and an append each cost more than the marks.
    const std::size_t n = m_null.size();
    qsizetype length = n > 0 ? qsizetype(n - 1) * 2 : 0;
    for (std::size_t i = 0; i < n; ++i) length += m_null[i] ? 4 : 1;
    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) {
            *out++ = u',';
            *out++ = u' ';
        }
        if (m_null[i]) {
            for (const char16_t c : {u'N', u'U', u'L', u'L'}) *out++ = c;
        } else {
            *out++ = u'?';
        }
    }
    return text;
}

}  // namespace arap
