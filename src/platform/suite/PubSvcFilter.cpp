/*
 * Turns one report filter item into a term with no SQL in it: the name is matched against a fixed
 * list, the values become text, and an item that restricts nothing yields no term.
 */
#include "platform/suite/PubSvcFilter.h"

#include <QDate>

namespace arap {

const QStringList& FilterTermFields()
{
    static const QStringList fields{
        QStringLiteral("cdwcode"),   QStringLiteral("cdwname"),     QStringLiteral("cdeptcode"),
        QStringLiteral("cdepname"),  QStringLiteral("cperson"),     QStringLiteral("cpersonname"),
        QStringLiteral("cinvcode"),  QStringLiteral("cinvname"),    QStringLiteral("cdwccode"),
        QStringLiteral("cdwcname"),  QStringLiteral("cdwdcode"),    QStringLiteral("cdcname"),
        QStringLiteral("chdwcode"),  QStringLiteral("chdwname"),    QStringLiteral("chdptcode"),
        QStringLiteral("chdepname"), QStringLiteral("chpsncode"),   QStringLiteral("chpersonname"),
        QStringLiteral("cinvccode"), QStringLiteral("cinvcname"),   QStringLiteral("ccode"),
        QStringLiteral("ccode_name"), QStringLiteral("ddate"),      QStringLiteral("cexch_name"),
        QStringLiteral("ccontracttype"), QStringLiteral("ccontractid")};
    return fields;
}

namespace {

QString endText(const QVariant& v)
{
    // Missing values become empty text, which the caller reads as an open end or an absent value.
    if (!v.isValid() || v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives 0.3, not
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

}  // namespace

std::optional<FilterTerm> PubSvcFilterTerm(const QString& itemName, bool range, const QVariant& first,
                                           const QVariant& second)
{
    const QString field = itemName.trimmed().toLower();
    if (!FilterTermFields().contains(field)) return std::nullopt;
    FilterTerm t;
    t.field = field;
    t.range = range;
    if (range) {
        t.from = endText(first);
        t.to = endText(second);
        // One filled end is enough: 5 and nothing gives a from of 5 with to left open. Only two
        // blank ends drop the item.
        if (t.from.trimmed().isEmpty() && t.to.trimmed().isEmpty()) return std::nullopt;
    } else {
        t.value = endText(first);
        if (t.value.trimmed().isEmpty()) return std::nullopt;
    }
    return t;
}

}  // namespace arap
