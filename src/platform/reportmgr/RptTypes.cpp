/*
 * Turns filter values and computed cells from one form into another and does the lookups shared by
 * the manager and the module. Filter ends arrive as entered, prepare types them by item kind
 * before a data object reads them, and summary writes them out for a title. Computed values go the
 * other way, through RptCellText into the texts a grid stores. Lookups that miss give null, -1 or
 * an empty text; RptFilter::item is the exception and throws.
 */
#include "platform/reportmgr/RptTypes.h"

#include "platform/db/Error.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"

namespace arap {

namespace {

// The order must follow RptItemKind, because both conversions use the position in this list as the
// enum value. Stored text is trimmed and lowered first, so " Date " is found at 2 and becomes
// Date.
const QStringList& kindTexts()
{
    static const QStringList texts{QStringLiteral("text"), QStringLiteral("number"), QStringLiteral("date"),
                                   QStringLiteral("option"), QStringLiteral("code")};
    return texts;
}

// Anything that cannot be read as the kind comes back as empty text, never as 0 or an invalid
// date, so readers of a prepared filter need just one test for a missing end. Text, option and
// code items share the default branch.
QVariant typedEnd(const QVariant& v, RptItemKind kind)
{
    if (RptFilterItem::isEmpty(v)) return QString();
    switch (kind) {
    case RptItemKind::Number: {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            return v.toDouble();
        const std::optional<double> n = readNumber(v.toString());
        return n ? QVariant(*n) : QVariant(QString());
    }
    case RptItemKind::Date: {
        if (v.typeId() == QMetaType::QDate) return v.toDate().isValid() ? v : QVariant(QString());
        const QDate d = readDate(v.toString().trimmed());
        return d.isValid() ? QVariant(d) : QVariant(QString());
    }
    default: return v.toString().trimmed();
    }
}

QString endText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::Double) return FormatNum(v.toDouble(), 4, false);
    return v.toString();
}

}  // namespace

RptItemKind RptItemKindOf(const QString& stored)
{
    const qsizetype i = kindTexts().indexOf(stored.trimmed().toLower());
    return i < 0 ? RptItemKind::Text : RptItemKind(i);
}

QString RptItemKindText(RptItemKind kind) { return kindTexts().at(int(kind)); }

void RptFilterItem::setValue1(const QVariant& v)
{
    varValue = v;
    ListValue1 = v;
}

void RptFilterItem::setValue2(const QVariant& v)
{
    varValue2 = v;
    ListValue2 = v;
}

// A QVariant holding an empty QString is not null in Qt 6, hence the separate test of the text.
// Blanks count as empty, while the number 0 counts as given.
bool RptFilterItem::isEmpty(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return true;
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().isEmpty();
    return false;
}

RptFilterItem& RptFilter::item(int index)
{
    if (index < 1 || index > count())
        throw Error(9, QStringLiteral("RptFilter"), QStringLiteral("过滤项[%1]不存在。").arg(index));
    return m_items[size_t(index - 1)];
}

// Shares the range check and the throw with the other overload, whose body changes nothing.
const RptFilterItem& RptFilter::item(int index) const { return const_cast<RptFilter*>(this)->item(index); }

// The first match wins. The pointer leads into the item vector, so a later add may invalidate it.
RptFilterItem* RptFilter::itemByName(const QString& name)
{
    for (RptFilterItem& i : m_items)
        if (i.Name.compare(name, Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
}

const RptFilterItem* RptFilter::itemByName(const QString& name) const
{
    return const_cast<RptFilter*>(this)->itemByName(name);
}

void RptFilter::prepare(bool typed)
{
    if (!typed) return;
    for (RptFilterItem& i : m_items) {
        i.setValue1(typedEnd(i.varValue, i.kind));
        // An item that is no range loses its second end here, so a leftover value cannot act as an
        // upper limit.
        i.setValue2(i.range ? typedEnd(i.varValue2, i.kind) : QVariant(QString()));
    }
}

// Items with no end given are left out. For a range captioned Code, A1 and B2 give "Code：A1 ——
// B2"; with the first end missing the dash stays, which shows that B2 is the upper end.
QString RptFilter::summary() const
{
    QStringList parts;
    for (const RptFilterItem& i : m_items) {
        const bool a = !RptFilterItem::isEmpty(i.varValue);
        const bool b = i.range && !RptFilterItem::isEmpty(i.varValue2);
        if (!a && !b) continue;
        QString text = i.strcaption + QStringLiteral("：") + (a ? endText(i.varValue) : QString());
        if (i.range) text += QStringLiteral(" —— ") + (b ? endText(i.varValue2) : QString());
        parts << text;
    }
    return parts.join(QStringLiteral("　"));
}

// The handle is the position in cols, so it holds only while the columns keep their order.
int RptFormat::GetColByname(const QString& name) const
{
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Handles out of range are ignored, so the -1 of a missed GetColByname can be passed straight on.
void RptFormat::colVisible(int handle, bool visible)
{
    if (handle >= 0 && handle < cols.size()) cols[handle].visible = visible;
}

bool RptFormat::isVisible(int handle) const { return handle >= 0 && handle < cols.size() && cols.at(handle).visible; }

// value() yields a default for an index out of range, so a row or column outside the grid reads as
// empty text.
QString RptGrid::TextMatrix(int row, int col) const { return m_cells.value(row).value(col); }

// Adding a known key replaces its factory, so there is one entry per key and the last registration
// counts. Keys are compared with case.
void RptSources::add(const QString& key, Factory factory)
{
    for (auto& s : m_sources)
        if (s.first == key) {
            s.second = std::move(factory);
            return;
        }
    m_sources.append({key, std::move(factory)});
}

bool RptSources::has(const QString& key) const
{
    for (const auto& s : m_sources)
        if (s.first == key) return true;
    return false;
}

// The factory runs at each call; whether reports share a data object is up to the factory.
std::shared_ptr<IRptDataObject> RptSources::make(const QString& key) const
{
    for (const auto& s : m_sources)
        if (s.first == key) return s.second();
    return nullptr;
}

// An amount of 1234.5 shows as 1,234.50 and a zero amount as nothing. The blank for zero applies
// to Money alone; a double of 0 goes through FormatNum like other numbers.
QString RptCellText(const RptValue& value)
{
    if (const auto* m = std::get_if<Money>(&value)) return m->isZero() ? QString() : m->toGroupedString(2);
    if (const auto* d = std::get_if<double>(&value)) return FormatNum(*d, 4, false);
    if (const auto* d = std::get_if<QDate>(&value)) return d->isValid() ? d->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    if (const auto* s = std::get_if<QString>(&value)) return *s;
    return QString();
}

}  // namespace arap
