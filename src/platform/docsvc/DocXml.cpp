#include "platform/docsvc/DocXml.h"

#include "platform/db/RowsetXml.h"
#include "platform/text/NameCompare.h"

namespace arap {

RowValues RowValues::fromElement(const QDomElement& e)
{
    RowValues r;
    const QDomNamedNodeMap attrs = e.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomAttr a = attrs.item(i).toAttr();
        r.set(a.name(), a.value());
    }
    return r;
}

int RowValues::indexOf(const QString& name) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (SameNameNoCase(m_items.at(i).first, name)) return i;
    return -1;
}

bool RowValues::has(const QString& name) const { return indexOf(name) >= 0; }

QString RowValues::value(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? QString() : m_items.at(i).second;
}

void RowValues::set(const QString& name, const QString& value)
{
    const int i = indexOf(name);
    if (i < 0) m_items.append({name, value});
    else m_items[i].second = value;
}

void RowValues::setAmongFirst(int searched, const QString& name, const QString& value)
{
    for (int i = 0; i < searched; ++i)
        if (SameNameNoCase(m_items.at(i).first, name)) {
            m_items[i].second = value;
            return;
        }
    Q_ASSERT(indexOf(name) < 0);
    m_items.append({name, value});
}

void RowValues::remove(const QString& name)
{
    const int i = indexOf(name);
    if (i >= 0) m_items.removeAt(i);
}


namespace {

// Where name is in list, looked for from hint on and then before it: rows
// mostly hold their values in the order of the field list, so the search
// seldom goes past the first place it tries. The names of a row differ
// without regard to case, so the place found is the only one.
template <typename List, typename NameOf>
int findFrom(const List& list, const QString& name, int hint, NameOf nameOf)
{
    const int n = int(list.size());
    for (int k = 0; k < n; ++k) {
        const int i = (hint + k) % n;
        if (SameNameNoCase(nameOf(list.at(i)), name)) return i;
    }
    return -1;
}

}  // namespace

namespace {

const QString& itemName(const QPair<QString, QString>& item) { return item.first; }
const QString& fieldName(const QString& f) { return f; }

// The fields of a rowset of the rows: the fixed list, then the values it
// does not know (a card's own fields), which stay with the row.
QStringList rowsetFields(const QStringList& fields, const QList<RowValues>& rows)
{
    QStringList names = fields;
    for (const RowValues& r : rows) {
        int hint = 0;
        for (const auto& item : r.items()) {
            const int at = findFrom(names, item.first, hint, fieldName);
            if (at < 0) names << item.first;
            else hint = at + 1;
        }
    }
    return names;
}

void appendRows(QDomDocument& doc, QDomElement& data, const QStringList& names, const QList<RowValues>& rows)
{
    for (const RowValues& r : rows) {
        QDomElement z = doc.createElement(QStringLiteral("z:row"));
        const auto& items = r.items();
        int hint = 0;
        for (const QString& f : names) {
            const int at = findFrom(items, f, hint, itemName);
            if (at < 0) continue;
            hint = at + 1;
            const QString& v = items.at(at).second;
            if (!v.isEmpty()) z.setAttribute(f, v);
        }
        data.appendChild(z);
    }
}

}  // namespace

QDomDocument makeRowset(const QStringList& fields, const QList<RowValues>& rows)
{
    const QStringList names = rowsetFields(fields, rows);
    QDomElement data;
    QDomDocument doc = NewRowsetDocument(names, data);
    appendRows(doc, data, names, rows);
    return doc;
}

void fillRowset(QDomDocument& doc, const QStringList& fields, const QList<RowValues>& rows)
{
    const QStringList names = rowsetFields(fields, rows);
    QDomElement data;
    if (!ReuseRowsetDocument(doc, names, data)) doc = NewRowsetDocument(names, data);
    appendRows(doc, data, names, rows);
}

QList<RowValues> rowsetValues(const QDomDocument& doc)
{
    QList<RowValues> out;
    for (const QDomElement& e : RowsetRows(doc)) out << RowValues::fromElement(e);
    return out;
}

void setFirstRowValue(QDomDocument& doc, const QString& key, const QString& value)
{
    for (QDomElement e : RowsetRows(doc)) {
        e.setAttribute(key, value);
        return;
    }
}

bool xmlFlag(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("1") || t == QLatin1String("-1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

namespace {

QString elementText(const QString& root, const QList<QPair<QString, QString>>& attrs)
{
    QDomDocument doc;
    QDomElement e = doc.createElement(root);
    for (const auto& [name, value] : attrs) e.setAttribute(name, value);
    doc.appendChild(e);
    return doc.toString(-1).trimmed();
}

}  // namespace

QString loadCondition(int keyType, const QString& cLink, std::optional<bool> bplus, const QString& vouchType,
                      int location)
{
    QList<QPair<QString, QString>> a{{QStringLiteral("keytype"), QString::number(keyType)}};
    if (keyType == 1) a.append({QStringLiteral("cLink"), cLink});
    if (bplus) a.append({QStringLiteral("bplus"), *bplus ? QStringLiteral("1") : QStringLiteral("0")});
    a.append({QStringLiteral("cVouchType"), vouchType});
    a.append({QStringLiteral("location"), QString::number(location)});
    return elementText(QStringLiteral("conditon"), a);
}

QString auditCondition(const QString& cLink, const QString& zorvts, const QString& vouchType, const QString& vouchId)
{
    return elementText(QStringLiteral("condition"), {{QStringLiteral("type"), QStringLiteral("0")},
                                                     {QStringLiteral("cLink"), cLink},
                                                     {QStringLiteral("Zorvts"), zorvts},
                                                     {QStringLiteral("cVouchType"), vouchType},
                                                     {QStringLiteral("cVouchID"), vouchId}});
}

QString billAuditCondition(const QString& iID, const QString& zorvts, const QString& vouchType, const QString& vouchId)
{
    return elementText(QStringLiteral("condition"), {{QStringLiteral("type"), QStringLiteral("0")},
                                                     {QStringLiteral("iID"), iID},
                                                     {QStringLiteral("Zorvts"), zorvts},
                                                     {QStringLiteral("cVouchType"), vouchType},
                                                     {QStringLiteral("cVouchID"), vouchId}});
}

QString saleAuditCondition(const QString& sbvId, const QString& zorvts, const QString& vouchType, const QString& number,
                           const QString& bpayment)
{
    return elementText(QStringLiteral("condition"), {{QStringLiteral("type"), QStringLiteral("0")},
                                                     {QStringLiteral("SBVID"), sbvId},
                                                     {QStringLiteral("Zorvts"), zorvts},
                                                     {QStringLiteral("cVouchType"), vouchType},
                                                     {QStringLiteral("cVouchID"), number},
                                                     {QStringLiteral("cCancelNo"), bpayment}});
}

QString deleteCondition(const QString& cLink)
{
    return elementText(QStringLiteral("condition"),
                       {{QStringLiteral("keytype"), QStringLiteral("1")}, {QStringLiteral("cLink"), cLink}});
}

QString billLoadCondition(int keyType, const QString& iID, const QString& vouchType, int location, bool opening)
{
    QList<QPair<QString, QString>> a{{QStringLiteral("keytype"), QString::number(keyType)}};
    if (keyType == 2) a.append({QStringLiteral("iID"), iID});
    a.append({QStringLiteral("cVouchType"), vouchType});
    a.append({QStringLiteral("location"), QString::number(location)});
    if (opening) a.append({QStringLiteral("bFirst"), QStringLiteral("True")});
    return elementText(QStringLiteral("conditon"), a);
}

QString billDeleteCondition(const QString& iID, bool note)
{
    QList<QPair<QString, QString>> a{{QStringLiteral("keytype"), QStringLiteral("2")}, {QStringLiteral("iID"), iID}};
    if (note) a.append({QStringLiteral("bNote"), QStringLiteral("True")});
    return elementText(QStringLiteral("condition"), a);
}

QString headCell(const QString& key, const QString& value)
{
    return elementText(QStringLiteral("cell"), {{QStringLiteral("location"), QStringLiteral("0")},
                                                {QStringLiteral("key"), key},
                                                {QStringLiteral("value"), value}});
}

QString bodyCell(int row, const QString& key, const QString& value)
{
    return elementText(QStringLiteral("cell"), {{QStringLiteral("location"), QStringLiteral("1")},
                                                {QStringLiteral("row"), QString::number(row)},
                                                {QStringLiteral("key"), key},
                                                {QStringLiteral("value"), value}});
}

QDomElement messageElement(const QString& text, QDomDocument& holder)
{
    holder = QDomDocument();
    if (!holder.setContent(text.trimmed())) return QDomElement();
    return holder.documentElement();
}

void appendChanges(QDomDocument& doc, const RowValues& before, const RowValues& after)
{
    QDomElement root = doc.documentElement();
    for (const auto& [name, value] : after.items()) {
        if (before.value(name) == value) continue;
        QDomElement r = doc.createElement(QStringLiteral("R"));
        r.setAttribute(QStringLiteral("name"), name);
        r.setAttribute(QStringLiteral("value"), value);
        root.appendChild(r);
    }
}

}  // namespace arap
