#include "platform/docsvc/DocXml.h"

#include "platform/db/RowsetXml.h"
#include "platform/text/NameCompare.h"

#include <array>
#include <vector>

namespace arap {

RowValues RowValues::fromElement(const QDomElement& e)
{
    RowValues r;
    const QDomNamedNodeMap attrs = e.attributes();
    const int n = attrs.count();
    r.reserve(n);
    for (int i = 0; i < n; ++i) {
        // An attribute's node name and value are its name and value.
        const QDomNode a = attrs.item(i);
        r.set(a.nodeName(), a.nodeValue());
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

// Whether no two names of the list are the same without regard to case.
// Asked for the fixed field lists of the cards, shared strings lists: the
// answer is kept for the last lists met, each held, so a list at the same
// address is the same list.
bool distinctNames(const QStringList& names)
{
    struct Known {
        QStringList names;
        bool distinct = true;
    };
    static thread_local std::array<Known, 8> known;
    static thread_local size_t replaced = 0;
    for (const Known& k : known)
        if (!k.names.isEmpty() && k.names.constData() == names.constData() && k.names.size() == names.size())
            return k.distinct;
    bool distinct = true;
    for (qsizetype i = 1; i < names.size() && distinct; ++i)
        for (qsizetype j = 0; j < i && distinct; ++j) distinct = !SameNameNoCase(names.at(i), names.at(j));
    if (!names.isEmpty()) known[replaced++ % known.size()] = {names, distinct};
    return distinct;
}

// The fields of a rowset of the rows: the fixed list, then the values it
// does not know (a card's own fields), which stay with the row; and for
// each row, the place among them of each of its values' fields.
struct RowsetLayout {
    QStringList names;
    std::vector<std::vector<int>> fieldOf;
};

RowsetLayout rowsetLayout(const QStringList& fields, const QList<RowValues>& rows)
{
    RowsetLayout layout{fields, {}};
    QStringList& names = layout.names;
    layout.fieldOf.reserve(size_t(rows.size()));
    for (const RowValues& r : rows) {
        std::vector<int>& fieldOf = layout.fieldOf.emplace_back();
        fieldOf.reserve(size_t(r.items().size()));
        int hint = 0;
        for (const auto& item : r.items()) {
            int at = findFrom(names, item.first, hint, fieldName);
            if (at < 0) {
                at = int(names.size());
                names << item.first;
            }
            fieldOf.push_back(at);
            hint = at + 1;
        }
    }
    return layout;
}

// One z:row per row, each value that is not empty an attribute named as
// its field, set in the fields' order.
void appendRows(QDomDocument& doc, QDomElement& data, const QStringList& fields, const RowsetLayout& layout,
                const QList<RowValues>& rows)
{
    const QStringList& names = layout.names;
    // Each value has the one field of its name (the names of a row differ
    // without regard to case, as do the fields the rows added); a fixed
    // list naming a field twice takes a value under each name, found by
    // searching the values for every field.
    const bool byPlace = distinctNames(fields);
    std::vector<int> valueAt;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QDomElement z = doc.createElement(QStringLiteral("z:row"));
        const auto& items = rows.at(r).items();
        if (byPlace) {
            valueAt.assign(size_t(names.size()), -1);
            const std::vector<int>& fieldOf = layout.fieldOf[size_t(r)];
            for (size_t k = 0; k < fieldOf.size(); ++k) valueAt[size_t(fieldOf[k])] = int(k);
            for (qsizetype f = 0; f < names.size(); ++f) {
                const int at = valueAt[size_t(f)];
                if (at < 0) continue;
                const QString& v = items.at(at).second;
                if (!v.isEmpty()) z.setAttribute(names.at(f), v);
            }
        } else {
            int hint = 0;
            for (const QString& f : names) {
                const int at = findFrom(items, f, hint, itemName);
                if (at < 0) continue;
                hint = at + 1;
                const QString& v = items.at(at).second;
                if (!v.isEmpty()) z.setAttribute(f, v);
            }
        }
        data.appendChild(z);
    }
}

}  // namespace

QDomDocument makeRowset(const QStringList& fields, const QList<RowValues>& rows)
{
    const RowsetLayout layout = rowsetLayout(fields, rows);
    QDomElement data;
    QDomDocument doc = NewRowsetDocument(layout.names, data);
    appendRows(doc, data, fields, layout, rows);
    return doc;
}

void fillRowset(QDomDocument& doc, const QStringList& fields, const QList<RowValues>& rows)
{
    const RowsetLayout layout = rowsetLayout(fields, rows);
    QDomElement data;
    if (!ReuseRowsetDocument(doc, layout.names, data)) doc = NewRowsetDocument(layout.names, data);
    appendRows(doc, data, fields, layout, rows);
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
