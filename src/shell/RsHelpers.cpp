#include "shell/RsHelpers.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "shell/Globals.h"
#include "shell/GridModel.h"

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

QString cellText(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return {};
    return v.toString();
}

}  // namespace

RecordSet OpenRs(const QString& sql, const SqlParams& params)
{
    auto& conn = globals().gDb.Conn;
    if (!conn) throw Error(50000, QStringLiteral("OpenRs"), QStringLiteral("数据库连接未打开"));
    return conn->query(sql, params);
}

QVariant GetXmlAttr(const QDomElement& element, const QString& name, bool numeric)
{
    if (element.isNull()) return QVariant();
    const QString v = element.attribute(name);
    if (v.isEmpty()) return numeric ? QVariant(0) : QVariant(QString());
    return v;
}

QList<QDomElement> RowsetRows(const QDomDocument& doc)
{
    QList<QDomElement> rows;
    if (!doc.isNull()) collect(doc, isRow, rows);
    return rows;
}

QDomDocument GetXmlRow(const QDomDocument& doc, int n)
{
    if (doc.isNull() || n <= 0) return QDomDocument();
    const QList<QDomElement> rows = RowsetRows(doc);
    if (n > rows.size()) return QDomDocument();
    QDomDocument out;
    out.setContent(QStringLiteral("<xml xmlns:rs='urn:schemas-microsoft-com:rowset'> <rs:data /></xml>"), true);
    out.documentElement().appendChild(out.importNode(rows.at(n - 1), true));
    return out;
}

QString XmlEncode(const QString& text)
{
    if (text.isEmpty()) return text;
    QString s = text;
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return s;
}

QVariant NullToZero(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return 0;
    return value;
}

bool IsAmount(const QString& text, const QLocale& locale)
{
    return Money::parse(text, locale).has_value();
}

QDomDocument RecordSetToXml(const RecordSet& rs)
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
    for (int i = 0; i < rs.fieldCount(); ++i) {
        QDomElement a = doc.createElement(QStringLiteral("s:AttributeType"));
        a.setAttribute(QStringLiteral("name"), rs.fieldNames().at(i));
        a.setAttribute(QStringLiteral("rs:number"), i + 1);
        type.appendChild(a);
    }
    schema.appendChild(type);
    root.appendChild(schema);

    QDomElement data = doc.createElement(QStringLiteral("rs:data"));
    for (const QVariantList& row : rs.rows()) {
        QDomElement z = doc.createElement(QStringLiteral("z:row"));
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const QVariant& v = row.at(i);
            if (v.isNull() || !v.isValid()) continue;
            z.setAttribute(rs.fieldNames().at(i), v.toString());
        }
        data.appendChild(z);
    }
    root.appendChild(data);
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

void LoadGridFromRs(const RecordSet& rs, GridModel& grid, bool noHeader, bool append)
{
    try {
        const int count = rs.recordCount();
        const int oldRows = grid.rows();
        if (grid.cols() == 0) grid.setCols(rs.fieldCount());
        if (append) grid.setRows(oldRows + count);
        else if (noHeader) grid.setRows(count);
        else grid.setRows(count + 1);
        grid.setFixedRows(noHeader ? 0 : 1);

        QStringList lines;
        for (const QVariantList& row : rs.rows()) {
            QStringList cells;
            for (const QVariant& v : row) cells << cellText(v);
            lines << cells.join(QLatin1Char('\t'));
        }
        const int first = append ? oldRows : (noHeader ? 0 : 1);
        if (!lines.isEmpty()) grid.setClip(first, 0, lines.join(QLatin1Char('\r')));
    } catch (...) {
        // The grid stays as far as it got.
    }
}

}  // namespace arap
