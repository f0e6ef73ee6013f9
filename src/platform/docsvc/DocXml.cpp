#include "platform/docsvc/DocXml.h"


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
        if (m_items.at(i).first.compare(name, Qt::CaseInsensitive) == 0) return i;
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

void RowValues::remove(const QString& name)
{
    const int i = indexOf(name);
    if (i >= 0) m_items.removeAt(i);
}

namespace {

const QString kRowsetNs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString kRowNs = QStringLiteral("#RowsetSchema");
const QString kSchemaNs = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString kDtNs = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");

bool isRow(const QDomElement& e)
{
    return e.tagName() == QLatin1String("z:row") || (e.namespaceURI() == kRowNs && e.localName() == QLatin1String("row"));
}

void collectRows(const QDomNode& node, QList<QDomElement>& out)
{
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) continue;
        const QDomElement e = n.toElement();
        if (isRow(e)) out.append(e);
        collectRows(e, out);
    }
}

}  // namespace

QDomDocument makeRowset(const QStringList& fields, const QList<RowValues>& rows)
{
    QStringList names = fields;
    // Values the fixed list does not know (a card's own fields) stay with the row.
    for (const RowValues& r : rows)
        for (const auto& item : r.items()) {
            bool known = false;
            for (const QString& f : names)
                if (f.compare(item.first, Qt::CaseInsensitive) == 0) known = true;
            if (!known) names << item.first;
        }

    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("xml"));
    root.setAttribute(QStringLiteral("xmlns:s"), kSchemaNs);
    root.setAttribute(QStringLiteral("xmlns:dt"), kDtNs);
    root.setAttribute(QStringLiteral("xmlns:rs"), kRowsetNs);
    root.setAttribute(QStringLiteral("xmlns:z"), kRowNs);
    doc.appendChild(root);
    QDomElement schema = doc.createElement(QStringLiteral("s:Schema"));
    schema.setAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    QDomElement type = doc.createElement(QStringLiteral("s:ElementType"));
    type.setAttribute(QStringLiteral("name"), QStringLiteral("row"));
    type.setAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    for (int i = 0; i < names.size(); ++i) {
        QDomElement a = doc.createElement(QStringLiteral("s:AttributeType"));
        a.setAttribute(QStringLiteral("name"), names.at(i));
        a.setAttribute(QStringLiteral("rs:number"), i + 1);
        type.appendChild(a);
    }
    schema.appendChild(type);
    root.appendChild(schema);
    QDomElement data = doc.createElement(QStringLiteral("rs:data"));
    for (const RowValues& r : rows) {
        QDomElement z = doc.createElement(QStringLiteral("z:row"));
        for (const QString& f : names) {
            const QString v = r.value(f);
            if (!v.isEmpty()) z.setAttribute(f, v);
        }
        data.appendChild(z);
    }
    root.appendChild(data);
    return doc;
}

QList<RowValues> rowsetValues(const QDomDocument& doc)
{
    QList<QDomElement> rows;
    if (!doc.isNull()) collectRows(doc, rows);
    QList<RowValues> out;
    for (const QDomElement& e : rows) out << RowValues::fromElement(e);
    return out;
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

QString deleteCondition(const QString& cLink)
{
    return elementText(QStringLiteral("condition"),
                       {{QStringLiteral("keytype"), QStringLiteral("1")}, {QStringLiteral("cLink"), cLink}});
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

}  // namespace arap
