#include "platform/db/RowsetXml.h"

namespace arap {

namespace {

const QString kRowsetNs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString kRowNs = QStringLiteral("#RowsetSchema");
const QString kSchemaNs = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString kDtNs = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");

bool isRow(const QDomElement& e)
{
    return e.tagName() == QLatin1String("z:row")
        || (e.namespaceURI() == kRowNs && e.localName() == QLatin1String("row"));
}

bool isSchemaAttribute(const QDomElement& e)
{
    return e.tagName() == QLatin1String("s:AttributeType")
        || (e.namespaceURI() == kSchemaNs && e.localName() == QLatin1String("AttributeType"));
}

template <typename Pred>
void collect(const QDomNode& node, Pred pred, QList<QDomElement>& out)
{
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) continue;
        const QDomElement e = n.toElement();
        if (pred(e)) out.append(e);
        collect(e, pred, out);
    }
}

}  // namespace

QList<QDomElement> RowsetRows(const QDomDocument& doc)
{
    QList<QDomElement> rows;
    if (!doc.isNull()) collect(doc, isRow, rows);
    return rows;
}

namespace {

// A field of the schema: its name alone. The persisted form also allows
// each field's number, which no reader here reads; left out, a schema of
// over a hundred fields has a third of the nodes to build and to free.
QDomElement attributeType(QDomDocument& doc, const QString& field)
{
    QDomElement a = doc.createElement(QStringLiteral("s:AttributeType"));
    a.setAttribute(QStringLiteral("name"), field);
    return a;
}

// The element has exactly these attributes, with these values.
bool hasOnly(const QDomElement& e, std::initializer_list<std::pair<QString, QString>> attributes)
{
    if (e.attributes().count() != int(attributes.size())) return false;
    for (const auto& [name, value] : attributes)
        if (e.attribute(name) != value || (value.isEmpty() && !e.hasAttribute(name))) return false;
    return true;
}

}  // namespace

QDomDocument NewRowsetDocument(const QStringList& fields, QDomElement& data)
{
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
    for (int i = 0; i < fields.size(); ++i) type.appendChild(attributeType(doc, fields.at(i)));
    schema.appendChild(type);
    root.appendChild(schema);

    data = doc.createElement(QStringLiteral("rs:data"));
    root.appendChild(data);
    return doc;
}

bool ReuseRowsetDocument(QDomDocument& doc, const QStringList& fields, QDomElement& data)
{
    const QDomElement root = doc.documentElement();
    if (root.isNull() || doc.childNodes().count() != 1 || root.tagName() != QLatin1String("xml")
        || !root.namespaceURI().isEmpty()
        || !hasOnly(root, {{QStringLiteral("xmlns:s"), kSchemaNs},
                           {QStringLiteral("xmlns:dt"), kDtNs},
                           {QStringLiteral("xmlns:rs"), kRowsetNs},
                           {QStringLiteral("xmlns:z"), kRowNs}}))
        return false;
    const QDomElement schema = root.firstChild().toElement();
    QDomElement rows = schema.nextSibling().toElement();
    if (schema.tagName() != QLatin1String("s:Schema") || !hasOnly(schema, {{QStringLiteral("id"), QStringLiteral("RowsetSchema")}})
        || schema.childNodes().count() != 1 || rows.tagName() != QLatin1String("rs:data") || !rows.nextSibling().isNull()
        || rows.attributes().count() != 0)
        return false;
    QDomElement type = schema.firstChild().toElement();
    if (type.tagName() != QLatin1String("s:ElementType")
        || !hasOnly(type, {{QStringLiteral("name"), QStringLiteral("row")}, {QStringLiteral("content"), QStringLiteral("eltOnly")}}))
        return false;
    int known = 0;
    for (QDomNode n = type.firstChild(); !n.isNull(); n = n.nextSibling(), ++known) {
        const QDomElement a = n.toElement();
        if (known >= fields.size() || a.tagName() != QLatin1String("s:AttributeType") || a.hasChildNodes()
            || !hasOnly(a, {{QStringLiteral("name"), fields.at(known)}}))
            return false;
    }
    for (int i = known; i < fields.size(); ++i) type.appendChild(attributeType(doc, fields.at(i)));
    while (rows.hasChildNodes()) rows.removeChild(rows.firstChild());
    data = rows;
    return true;
}

bool IsRowsetRow(const QDomElement& e) { return isRow(e); }

QDomDocument RecordSetToXml(const RecordSet& rs)
{
    QDomElement data;
    QDomDocument doc = NewRowsetDocument(rs.fieldNames(), data);
    for (const QVariantList& row : rs.rows()) {
        QDomElement z = doc.createElement(QStringLiteral("z:row"));
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const QVariant& v = row.at(i);
            if (v.isNull() || !v.isValid()) continue;
            z.setAttribute(rs.fieldNames().at(i), v.toString());
        }
        data.appendChild(z);
    }
    return doc;
}

RecordSet RecordSetFromXml(const QDomDocument& doc)
{
    QStringList fields;
    QList<QDomElement> attrs;
    collect(doc, isSchemaAttribute, attrs);
    for (const QDomElement& a : attrs) fields << a.attribute(QStringLiteral("name"));
    const QList<QDomElement> rowEls = RowsetRows(doc);
    if (fields.isEmpty()) {
        // No schema: the fields are the attributes met, in order.
        for (const QDomElement& r : rowEls) {
            const QDomNamedNodeMap m = r.attributes();
            for (int i = 0; i < m.count(); ++i) {
                const QString n = m.item(i).nodeName();
                if (!fields.contains(n, Qt::CaseInsensitive)) fields << n;
            }
        }
    }
    QList<QVariantList> rows;
    for (const QDomElement& r : rowEls) {
        QVariantList row;
        for (const QString& f : fields)
            row << (r.hasAttribute(f) ? QVariant(r.attribute(f)) : QVariant(QMetaType::fromType<QString>()));
        rows << row;
    }
    return RecordSet(fields, rows);
}

}  // namespace arap
