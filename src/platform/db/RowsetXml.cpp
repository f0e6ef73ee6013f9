#include "platform/db/RowsetXml.h"

namespace arap {

namespace {

const QString kRowsetNs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString kRowNs = QStringLiteral("#RowsetSchema");
const QString kSchemaNs = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString kDtNs = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString kAttributeType = QStringLiteral("s:AttributeType");
const QString kName = QStringLiteral("name");

bool isRow(const QDomElement& e)
{
    return e.tagName() == QLatin1String("z:row")
        || (e.namespaceURI() == kRowNs && e.localName() == QLatin1String("row"));
}

// The schema describes the rows and holds none: the walk for rows passes
// over its fields (two hundred elements in a card's head and body).
bool isSchema(const QDomElement& e)
{
    return e.tagName() == QLatin1String("s:Schema")
        || (e.namespaceURI() == kSchemaNs && e.localName() == QLatin1String("Schema"));
}

bool none(const QDomElement&) { return false; }

bool isSchemaAttribute(const QDomElement& e)
{
    return e.tagName() == QLatin1String("s:AttributeType")
        || (e.namespaceURI() == kSchemaNs && e.localName() == QLatin1String("AttributeType"));
}

// The elements below node that pred takes, in document order; the
// subtrees of those that skip takes are not entered.
template <typename Pred, typename Skip>
void collect(const QDomNode& node, Pred pred, Skip skip, QList<QDomElement>& out)
{
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) continue;
        const QDomElement e = n.toElement();
        if (pred(e)) out.append(e);
        else if (skip(e)) continue;
        collect(e, pred, skip, out);
    }
}

}  // namespace

QList<QDomElement> RowsetRows(const QDomDocument& doc)
{
    QList<QDomElement> rows;
    if (!doc.isNull()) collect(doc, isRow, isSchema, rows);
    return rows;
}

namespace {

// A field of the schema: its name alone. The persisted form also allows
// each field's number, which no reader here reads; left out, a schema of
// over a hundred fields has a third of the nodes to build and to free.
QDomElement attributeType(QDomDocument& doc, const QString& field)
{
    QDomElement a = doc.createElement(kAttributeType);
    a.setAttribute(kName, field);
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

// A node of the schema is the field's as attributeType builds it: an
// s:AttributeType element without children whose one attribute is the
// name. (Checked for each of a schema's fields whenever a rowset is made
// or filled again, so by the fewest calls into QtXml.)
bool isFieldAsBuilt(const QDomNode& n, const QString& field)
{
    if (!n.isElement() || n.hasChildNodes() || n.nodeName() != kAttributeType) return false;
    const QDomNamedNodeMap attributes = n.attributes();
    if (attributes.count() != 1) return false;
    const QDomNode value = attributes.namedItem(kName);
    return !value.isNull() && value.nodeValue() == field;
}

// The s:ElementType of a schema as buildSchema builds it whose fields
// are the first `known` of `fields`; a null element for any other.
QDomElement builtSchemaType(const QDomElement& schema, const QStringList& fields, int& known)
{
    // Only firstChild and nextSibling here: a schema whose document is gone
    // may name that document still (QtXml keeps it as its owner), and
    // childNodes would read it.
    const QDomNode only = schema.firstChild();
    if (schema.tagName() != QLatin1String("s:Schema") || !hasOnly(schema, {{QStringLiteral("id"), QStringLiteral("RowsetSchema")}})
        || only.isNull() || !only.nextSibling().isNull())
        return QDomElement();
    QDomElement type = only.toElement();
    if (type.tagName() != QLatin1String("s:ElementType")
        || !hasOnly(type, {{QStringLiteral("name"), QStringLiteral("row")}, {QStringLiteral("content"), QStringLiteral("eltOnly")}}))
        return QDomElement();
    known = 0;
    for (QDomNode n = type.firstChild(); !n.isNull(); n = n.nextSibling(), ++known)
        if (known >= fields.size() || !isFieldAsBuilt(n, fields.at(known))) return QDomElement();
    return type;
}

QDomElement buildSchema(QDomDocument& doc, const QStringList& fields)
{
    QDomElement schema = doc.createElement(QStringLiteral("s:Schema"));
    schema.setAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    QDomElement type = doc.createElement(QStringLiteral("s:ElementType"));
    type.setAttribute(QStringLiteral("name"), QStringLiteral("row"));
    type.setAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    for (int i = 0; i < fields.size(); ++i) type.appendChild(attributeType(doc, fields.at(i)));
    schema.appendChild(type);
    return schema;
}

// The schemas built here, kept after their documents are gone: a card's
// head and body schemas hold some two hundred elements, and QtXml gives
// each one with an attribute its own hash table, so building and freeing
// them cost more than the rest of a document. A node outlives its
// document while a handle holds it: the schema held here is then left
// without a parent (the document's other nodes, its rows among them, go
// with it as before), and the next document of the same fields takes the
// schema over once it is found to be exactly as built. A schema in a
// document that still lives is never taken.
struct KeptSchema {
    QDomElement schema;
    QStringList fields;
};

struct KeptSchemas {
    static constexpr int kSize = 8;
    KeptSchema schemas[kSize];
    int next = 0;
};

KeptSchemas& keptSchemas()
{
    thread_local KeptSchemas kept;
    return kept;
}

// A kept schema of exactly these fields whose document is gone; null
// when there is none.
QDomElement freeSchema(const QStringList& fields)
{
    for (KeptSchema& k : keptSchemas().schemas) {
        if (k.schema.isNull() || !k.schema.parentNode().isNull() || k.fields != fields) continue;
        int known = 0;
        if (!builtSchemaType(k.schema, fields, known).isNull() && known == fields.size()) return k.schema;
        k = KeptSchema();  // changed while its document lived: freed now
    }
    return QDomElement();
}

void keepSchema(const QDomElement& schema, const QStringList& fields)
{
    KeptSchemas& kept = keptSchemas();
    KeptSchema* slot = nullptr;
    for (KeptSchema& k : kept.schemas)
        if (k.schema.isNull()) {
            slot = &k;
            break;
        }
    if (!slot) {
        slot = &kept.schemas[kept.next];
        kept.next = (kept.next + 1) % KeptSchemas::kSize;
    }
    *slot = {schema, fields};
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

    QDomElement schema = freeSchema(fields);
    if (schema.isNull()) {
        schema = buildSchema(doc, fields);
        keepSchema(schema, fields);
    }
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
    if (rows.tagName() != QLatin1String("rs:data") || !rows.nextSibling().isNull() || rows.attributes().count() != 0)
        return false;
    int known = 0;
    QDomElement type = builtSchemaType(schema, fields, known);
    if (type.isNull()) return false;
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
    collect(doc, isSchemaAttribute, none, attrs);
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
