/*
 * Keeps one voucher card in memory: the template's fields, one head row, the body lines and the
 * lines deleted since loading. Rowset documents are parsed into rows and written back from them,
 * with deleted lines marked "D". User edits pass through a chain of permission check, reference
 * completion, normalising and a possible veto by the event handler before they are stored, while
 * the plain setters store directly. The table model holds no line data and reads through the card,
 * so a change to lines or fields must be followed by its reset() or lineChanged(). Card lines
 * count from 1, table rows from 0.
 */
#include "platform/ui/VoucherModel.h"

#include "platform/db/RowsetXml.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/DataSource.h"
#include "platform/text/AmountText.h"
#include "platform/text/ByteText.h"
#include "platform/text/DateText.h"

#include <QBrush>
#include <QDate>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QDomNodeList>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace arap {

namespace {

const QString kEditProp = QStringLiteral("editprop");
const QString kSummaryRefusal = QStringLiteral("请先取消单据汇总，然后进行业务操作!");

// The rows and the schema's field names of a rowset document.
void collect(const QDomNode& node, QList<QDomElement>& rows, QStringList& schema)
{
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement()) continue;
        const QDomElement e = n.toElement();
        // A row is taken whole and not searched further. Other elements are descended into, so
        // rows and schema entries are found at any depth.
        if (IsRowsetRow(e)) {
            rows << e;
            continue;
        }
        // The tag name matches when the document was parsed without namespace processing, the
        // local name when it was parsed with it.
        if (e.tagName() == QLatin1String("s:AttributeType") || e.localName() == QLatin1String("AttributeType")) {
            const QString name = e.attribute(QStringLiteral("name"));
            if (!name.isEmpty() && !schema.contains(name, Qt::CaseInsensitive)) schema << name;
        }
        collect(e, rows, schema);
    }
}

bool isDeletedMark(const QString& v) { return v.trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0; }

// Grid cells may hold group separators.
std::optional<Money> parseMoney(const QString& text) { return readAmount(plainNumberText(text)); }
std::optional<double> parseNumber(const QString& text) { return readNumber(plainNumberText(text)); }
// A date box also hands over "yyyyMMdd"; the card itself takes any year.
QDate parseDate(const QString& text) { return readDate(text, DateForms{true, 0}); }

// Negative decimals mean "not fixed" and give up to 15 significant digits. Otherwise a sign left
// on a pure zero is dropped: with 2 decimals -0.004 gives "0.00", while -0.006 keeps its sign as
// "-0.01".
QString fixedNumber(double v, int decimals)
{
    if (decimals < 0) return QString::number(v, 'g', 15);
    QString s = QString::number(v, 'f', decimals);
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty()) s = s.mid(1);
    return s;
}

// A number with the decimals given and group separators.
QString groupedNumber(double v, int decimals)
{
    QLocale c(QLocale::C);
    // Qt's C locale leaves out group separators unless its options are reset. With the reset,
    // 1234567.5 at 2 decimals shows as 1,234,567.50.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    // A negative that rounds to zero shows as zero, as fixedNumber has it.
    return c.toString(fixedNumber(v, decimals).startsWith(QLatin1Char('-')) ? v : qAbs(v), 'f', decimals);
}

// The decimals a number field shows when neither its template nor its card
// gives them: the account set's for prices, quantities and rates.
int setDecimals(const QString& key, const DefaultDataSource* source)
{
    // The result -1 means that no decimals are known, and displayText() then shows the stored text
    // unchanged.
    if (!source) return -1;
    const QString k = key.toLower();
    if (k.contains(QLatin1String("exchrate"))) return source->exchRateDecimals();
    if (k.contains(QLatin1String("price"))) return source->priceDecimals();
    // "inum" has to match as a whole, so a longer key that merely contains it gets no quantity
    // decimals.
    if (k.contains(QLatin1String("quantity")) || k == QLatin1String("inum")) return source->quantityDecimals();
    return -1;
}

// An unknown or blank code becomes Text, so such a field is never parsed as a number or date and
// is checked for length only.
VoucherFieldType typeOf(const QString& code)
{
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("M")) return VoucherFieldType::Amount;
    if (c == QLatin1String("N")) return VoucherFieldType::Number;
    if (c == QLatin1String("D")) return VoucherFieldType::Date;
    return VoucherFieldType::Text;
}

bool isUserDefined(const QString& key)
{
    const QString k = key.toLower();
    return k.startsWith(QLatin1String("cdefine")) || k.startsWith(QLatin1String("cfree"));
}

// Head and foot share the prefix 0 and the body has 1, in line with fieldOf(). The body key
// "iQuantity" becomes "1iquantity", apart from a head field of the same name.
QString decimalsKey(int section, const QString& key) { return QString::number(section == 1 ? 1 : 0) + key.toLower(); }

}  // namespace

// ------------------------------------------------------------------ rows

int VoucherModel::Row::find(const QString& key) const
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).first.compare(key, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString VoucherModel::Row::value(const QString& key) const
{
    const int i = find(key);
    return i < 0 ? QString() : items.at(i).second;
}

// An existing item keeps the spelling of its key and its place; only the value changes.
void VoucherModel::Row::set(const QString& key, const QString& value)
{
    const int i = find(key);
    if (i < 0) items.append({key, value});
    else items[i].second = value;
}

// Comes back with the rows and, through fields, the schema's names followed by any attribute names
// the schema lacks, in the order they turn up. setVoucherData() keeps that list as the fields to
// write later.
QList<VoucherModel::Row> VoucherModel::readRows(const QDomDocument& doc, QStringList& fields)
{
    QList<QDomElement> elements;
    QStringList schema;
    collect(doc, elements, schema);
    fields = schema;
    QList<Row> rows;
    for (const QDomElement& e : elements) {
        Row row;
        const QDomNamedNodeMap attrs = e.attributes();
        // Schema order first, then attributes the schema does not name.
        for (const QString& f : schema)
            if (e.hasAttribute(f)) row.items.append({f, e.attribute(f)});
        // find() ignores case, so attributes taken above are not added twice. hasAttribute() does
        // not ignore it: an attribute whose case differs from the schema's is picked up here,
        // under its own spelling.
        for (int i = 0; i < attrs.count(); ++i) {
            const QString name = attrs.item(i).nodeName();
            // Namespace declarations can show up among the attributes but are not data.
            if (name.startsWith(QLatin1String("xmlns"))) continue;
            if (row.find(name) < 0) row.items.append({name, attrs.item(i).nodeValue()});
            if (!fields.contains(name, Qt::CaseInsensitive)) fields << name;
        }
        rows << row;
    }
    return rows;
}

// Only the names in fields are written, so a value whose key was never noted there is lost from
// the output. Deleted rows are written after the live ones, and only with markDeleted set.
QDomDocument VoucherModel::writeRows(const QStringList& fields, const QList<Row>& rows, bool markDeleted,
                                     const QList<Row>& deleted)
{
    QStringList all = fields;
    // The mark needs a column in the schema before any row can carry it, and the callers' field
    // lists normally leave it out.
    if (markDeleted && !deleted.isEmpty() && !all.contains(kEditProp, Qt::CaseInsensitive)) all << kEditProp;
    QDomElement data;
    QDomDocument doc = NewRowsetDocument(all, data);
    const auto append = [&](const Row& r, bool isDeleted) {
        QDomElement z = doc.createElement(QStringLiteral("z:row"));
        for (const QString& f : all) {
            // A deleted row's own value is passed over, so the "D" set below is the one that
            // counts.
            if (isDeleted && f.compare(kEditProp, Qt::CaseInsensitive) == 0) continue;
            const int i = r.find(f);
            // A field the row does not hold gets no attribute, which keeps absent apart from
            // empty.
            if (i >= 0) z.setAttribute(f, r.items.at(i).second);
        }
        if (isDeleted) z.setAttribute(kEditProp, QStringLiteral("D"));
        data.appendChild(z);
    };
    for (const Row& r : rows) append(r, false);
    if (markDeleted)
        for (const Row& r : deleted) append(r, true);
    return doc;
}

// Setters call this before storing, since writeRows() puts out listed fields only.
void VoucherModel::noteField(QStringList& fields, const QString& key) const
{
    if (!fields.contains(key, Qt::CaseInsensitive)) fields << key;
}

// ------------------------------------------------------------------ model

VoucherModel::VoucherModel(QObject* parent) : QObject(parent)
{
    m_titleFont.setPointSize(18);
    m_titleFont.setBold(true);
    m_body = new VoucherBodyModel(*this);
}

// The body model is created without a parent, so Qt will not delete it and the card has to.
VoucherModel::~VoucherModel() { delete m_body; }

void VoucherModel::setTemplate(const RecordSet& layout)
{
    m_layout = layout;
    m_fields.clear();
    m_vtId = 0;
    QString title;
    for (int r = 0; r < layout.recordCount(); ++r) {
        const CardTemplateItem i = CardTemplates::itemFromLayout(layout, r);
        // Items without a name cannot be addressed, and editprop is reserved for the delete mark,
        // so neither becomes a field.
        if (i.fieldName.trimmed().isEmpty() || i.fieldName.compare(kEditProp, Qt::CaseInsensitive) == 0) continue;
        VoucherField f;
        f.key = i.fieldName.trimmed();
        f.caption = i.caption;
        f.otherTitle = i.itemName;
        // 0 is the head, 1 the body and 2 the foot; a stray -1 ends up in the head and a 5 in the
        // foot.
        f.section = qBound(0, i.section, 2);
        f.order = i.pos;
        f.width = i.width;
        f.visible = i.visible;
        f.editable = i.canModify;
        f.required = i.required;
        f.reference = i.reference;
        f.list = i.list;
        f.sum = i.sum;
        f.decimals = i.decimals;
        f.maxLength = i.maxLength;
        f.fixedLengthRule = i.fixedLength;
        f.type = typeOf(i.type);
        f.sourceKind = i.sourceKind.trimmed().toInt();
        f.source = i.source;
        f.validityCheck = i.validity;
        f.buildArchives = i.buildArchive;
        m_fields.append(f);
        // The first row kept with a nonzero id supplies it, and likewise the first nonempty title
        // below.
        if (m_vtId == 0 && layout.hasField(QStringLiteral("VT_ID"))) m_vtId = layout.at(r, QStringLiteral("VT_ID")).toInt();
        if (title.isEmpty() && layout.hasField(QStringLiteral("cTitle"))) title = layout.at(r, QStringLiteral("cTitle")).toString();
    }
    // Being stable, the sort leaves fields with equal section and position in the order of the
    // layout.
    std::stable_sort(m_fields.begin(), m_fields.end(), [](const VoucherField& a, const VoucherField& b) {
        return a.section != b.section ? a.section < b.section : a.order < b.order;
    });
    m_title = title;
    m_summary = false;
    m_body->reset();
    emit templateChanged();
    emit titleChanged();
}

QList<VoucherField> VoucherModel::headFields() const
{
    QList<VoucherField> out;
    for (const VoucherField& f : m_fields)
        if (f.section == 0 && f.visible) out << f;
    return out;
}

// A table column is an index into this filtered list, so hiding a field shifts the columns after
// it. A column number must not be kept across a template change.
QList<VoucherField> VoucherModel::bodyFields() const
{
    QList<VoucherField> out;
    for (const VoucherField& f : m_fields)
        if (f.section == 1 && f.visible) out << f;
    return out;
}

QList<VoucherField> VoucherModel::footFields() const
{
    QList<VoucherField> out;
    for (const VoucherField& f : m_fields)
        if (f.section == 2 && f.visible) out << f;
    return out;
}

// Section 1 searches the body, and any other value searches head and foot together. Hidden fields
// are found too. The pointer leads into m_fields and goes stale when setTemplate() rebuilds the
// list.
const VoucherField* VoucherModel::fieldOf(int section, const QString& key) const
{
    for (const VoucherField& f : m_fields) {
        const bool inSection = section == 1 ? f.section == 1 : f.section != 1;
        if (inSection && f.key.compare(key, Qt::CaseInsensitive) == 0) return &f;
    }
    return nullptr;
}

VoucherField VoucherModel::voucherField(const QString& key) const
{
    const VoucherField* f = fieldOf(0, key);
    return f ? *f : VoucherField();
}

VoucherField VoucherModel::bodyField(int column) const
{
    const QList<VoucherField> cols = bodyFields();
    return column >= 0 && column < cols.size() ? cols.at(column) : VoucherField();
}

VoucherField VoucherModel::bodyFieldByKey(const QString& key) const
{
    const VoucherField* f = fieldOf(1, key);
    return f ? *f : VoucherField();
}

// Gives -1 for a hidden field, even though bodyFieldByKey() finds it.
int VoucherModel::bodyColumn(const QString& key) const
{
    const QList<VoucherField> cols = bodyFields();
    for (int c = 0; c < cols.size(); ++c)
        if (cols.at(c).key.compare(key, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int VoucherModel::bodyColumnCount() const { return int(bodyFields().size()); }

ItemState VoucherModel::itemState(const QString& key, int section) const
{
    ItemState s;
    const VoucherField* f = fieldOf(section, key);
    if (!f) return s;
    s.nDataSource = f->sourceKind;
    s.sFieldName = f->key;
    s.sDataRule = f->source;
    s.bValidityCheck = f->validityCheck;
    s.bBuildArchives = f->buildArchives;
    s.sCardFormula1 = f->caption;
    s.sCardItemName = f->otherTitle;
    return s;
}

// ------------------------------------------------------------------ rowsets

void VoucherModel::setVoucherData(const QDomDocument& head, const QDomDocument& body)
{
    QStringList headFields;
    const QList<Row> heads = readRows(head, headFields);
    m_headFields = headFields;
    // The card has a single head, so rows after the first are ignored, and a document without rows
    // gives an empty head.
    m_head = heads.isEmpty() ? Row() : heads.first();

    QStringList bodyFields;
    const QList<Row> lines = readRows(body, bodyFields);
    // The mark is not kept as an ordinary field; writeRows() adds it again when there are deleted
    // lines to write.
    bodyFields.removeIf([](const QString& f) { return f.compare(kEditProp, Qt::CaseInsensitive) == 0; });
    m_bodyFields = bodyFields;
    m_lines.clear();
    m_deleted.clear();
    // Each row is copied because the mark is taken off before the row is stored. Rows marked "D"
    // go to the deleted list and do not count as lines.
    for (Row r : lines) {
        const int mark = r.find(kEditProp);
        if (mark >= 0 && isDeletedMark(r.items.at(mark).second)) {
            r.items.removeAt(mark);
            m_deleted << r;
            continue;
        }
        // Depends on the mode already being set, which is why newVoucher() changes the mode before
        // loading.
        r.fresh = m_editMode == kNew;
        m_lines << r;
    }
    m_body->reset();
    emit dataReset();
}

void VoucherModel::getVoucherData(QDomDocument& head, QDomDocument& body) const
{
    head = headDocument();
    body = bodyDocument();
}

QDomDocument VoucherModel::headDocument() const { return writeRows(m_headFields, {m_head}, false, {}); }

QDomDocument VoucherModel::bodyDocument() const { return writeRows(m_bodyFields, m_lines, true, m_deleted); }

// Appends the deleted lines to a body document that lacks them. The result of bodyDocument()
// already holds them, so using it here would write them twice. Without an rs:data element the
// document is left alone.
void VoucherModel::addDeletedLines(QDomDocument& body) const
{
    QDomElement data = body.elementsByTagName(QStringLiteral("rs:data")).item(0).toElement();
    if (data.isNull() || m_deleted.isEmpty()) return;
    for (const QDomElement& r : RowsetRows(writeRows(m_bodyFields, {}, true, m_deleted))) data.appendChild(body.importNode(r, true));
}

void VoucherModel::newVoucher(int mode, const QDomDocument& head, const QDomDocument& body)
{
    // The mode comes before the data, so that setVoucherData() loads the lines as fresh.
    m_editMode = kNew;
    m_summary = false;
    setVoucherData(head, body);
    // The document cards ask for a copy with mode 1, the receipt card with 3.
    if (mode == kCopyCard || mode == 1) {
        // A copy is a voucher of its own: lines deleted from the source must not be written as
        // deletions in it, nor may leftover marks travel with its lines.
        m_deleted.clear();
        for (Row& r : m_lines) {
            const int mark = r.find(kEditProp);
            if (mark >= 0) r.items.removeAt(mark);
        }
    }
    for (Row& r : m_lines) r.fresh = true;
    m_body->reset();
    emit modeChanged(m_editMode);
    emit dataReset();
}

// ------------------------------------------------------------------ modes, fields

void VoucherModel::setEditMode(int mode)
{
    // Modes are held to the range kView to kNew before the comparison, so an excessive value
    // counts as kNew.
    const int m = qBound(kView, mode, kNew);
    if (m == m_editMode) return;
    m_editMode = m;
    // In a new voucher the lines present count as never saved, so deleting one later leaves no "D"
    // row behind.
    if (m == kNew)
        for (Row& r : m_lines) r.fresh = true;
    m_body->reset();
    emit modeChanged(m_editMode);
}

void VoucherModel::enableField(const QString& key, bool enabled)
{
    // The override is stored by lower-cased key without a section, so it reaches a head field and
    // a body field of the same name alike.
    m_enabled.insert(key.toLower(), enabled);
    m_body->reset();
    emit fieldStateChanged();
}

bool VoucherModel::isFieldEnabled(const VoucherField& field) const
{
    return m_enabled.value(field.key.toLower(), field.editable);
}

// Summary mode locks the body only, because its rows are groups and not lines. Head and foot stay
// editable.
bool VoucherModel::canEdit(const VoucherField& field) const
{
    return !field.isNull() && isEditing() && isFieldEnabled(field) && !(field.section == 1 && m_summary);
}

void VoucherModel::setFieldDecimals(int section, const QString& key, int places)
{
    m_decimals.insert(decimalsKey(section, key), places);
    m_body->reset();
    emit fieldStateChanged();
}

// A value from setFieldDecimals() wins, even a negative one, then the template's. Amounts fall
// back on the account set, or on 2 without a source. Other types give -1, meaning not fixed.
int VoucherModel::decimals(const VoucherField& field) const
{
    const auto it = m_decimals.constFind(decimalsKey(field.section, field.key));
    if (it != m_decimals.constEnd()) return it.value();
    if (field.decimals >= 0) return field.decimals;
    if (field.type == VoucherFieldType::Amount) return m_source ? m_source->amountDecimals() : 2;
    return -1;
}

QString VoucherModel::headText(const QString& key) const { return m_head.value(key); }

// Stores directly, without the permission check, normalising or veto that editHead() applies. An
// unknown key is accepted and becomes part of the written head.
void VoucherModel::setHeadText(const QString& key, const QString& value)
{
    if (key.trimmed().isEmpty()) return;
    noteField(m_headFields, key);
    m_head.set(key, value);
    emit headValueChanged(key);
}

QString VoucherModel::bodyText(int line, const QString& key) const
{
    return lineOk(line) ? m_lines.at(line - 1).value(key) : QString();
}

void VoucherModel::setBodyText(int line, const QString& key, const QString& value)
{
    // The delete mark is refused here because it must come only from deleting a line, through
    // writeRows().
    if (!lineOk(line) || key.trimmed().isEmpty() || key.compare(kEditProp, Qt::CaseInsensitive) == 0) return;
    noteField(m_bodyFields, key);
    m_lines[line - 1].set(key, value);
    m_body->lineChanged(line);
}

QDomDocument VoucherModel::lineDocument(int line) const
{
    // An invalid line still gives a proper rowset document with its schema, only without rows.
    if (!lineOk(line)) return writeRows(m_bodyFields, {}, false, {});
    return writeRows(m_bodyFields, {m_lines.at(line - 1)}, false, {});
}

// Returns the new line's number, counted from 1, or 0 if lines cannot be added now.
int VoucherModel::addLine()
{
    if (!isEditing() || m_summary) return 0;
    Row r;
    r.fresh = true;
    m_lines << r;
    m_body->reset();
    emit linesChanged();
    const int line = rowCount();
    // The handler is called last, when the line exists and the views know of it, so it can fill
    // the line through setBodyText().
    if (m_events) m_events->newBodyLine(line);
    return line;
}

bool VoucherModel::deleteLine(int line)
{
    if (!isEditing() || m_summary || !lineOk(line)) return false;
    const Row r = m_lines.takeAt(line - 1);
    // Only a line that came from loaded data has to be reported as deleted; a fresh one simply
    // vanishes.
    if (!r.fresh) m_deleted << r;
    m_body->reset();
    emit linesChanged();
    return true;
}

// Puts the first row of the document in place of the whole line, so values the new row lacks are
// gone. Returns false, with the line untouched, for a bad line number or a document without rows.
bool VoucherModel::replaceLine(int line, const QDomDocument& oneRow)
{
    if (!lineOk(line)) return false;
    QStringList fields;
    const QList<Row> rows = readRows(oneRow, fields);
    if (rows.isEmpty()) return false;
    Row r = rows.first();
    const int mark = r.find(kEditProp);
    if (mark >= 0) r.items.removeAt(mark);
    // The flag describes the line's origin, not its content. It is carried over so that
    // deleteLine() still treats the line rightly.
    r.fresh = m_lines.at(line - 1).fresh;
    for (const auto& item : r.items) noteField(m_bodyFields, item.first);
    m_lines[line - 1] = r;
    m_body->lineChanged(line);
    emit linesChanged();
    return true;
}

// ------------------------------------------------------------------ edits

std::optional<QString> VoucherModel::normalise(const VoucherField& field, const QString& text, QString* refusal) const
{
    // A refusal is nullopt, with the reason written if the caller passed a pointer. An empty
    // string is a valid result and means the field was cleared.
    const auto refuse = [&](const QString& why) -> std::optional<QString> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    switch (field.type) {
    case VoucherFieldType::Amount: {
        const std::optional<Money> m = parseMoney(text);
        if (!m) return refuse(QStringLiteral("[%1]不是正确的金额，请检查！").arg(field.title()));
        if (plainNumberText(text).isEmpty()) return QString();
        // Amounts take 0 to 4 decimals, so a setting of 6 counts as 4 and -1 as 0.
        const int d = qBound(0, decimals(field), 4);
        return m->rounded(d).toString(d);
    }
    case VoucherFieldType::Number: {
        const std::optional<double> v = parseNumber(text);
        if (!v) return refuse(QStringLiteral("[%1]不是正确的数值，请检查！").arg(field.title()));
        if (plainNumberText(text).isEmpty()) return QString();
        return fixedNumber(*v, decimals(field));
    }
    case VoucherFieldType::Date: {
        if (text.trimmed().isEmpty()) return QString();
        const QDate d = parseDate(text);
        // Years before 1753 are refused like unreadable dates, so 1752-12-31 fails and 1753-01-01
        // passes. A wording in m_dateRefusal replaces the general message.
        if (!d.isValid() || d.year() < 1753)
            return refuse(m_dateRefusal.isEmpty() ? QStringLiteral("[%1]不是正确的日期，请检查！").arg(field.title()) : m_dateRefusal);
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    case VoucherFieldType::Text:
        break;
    }
    // Zero means no limit. For the voucher number the tighter of two limits holds: a field maximum
    // of 20 and a number length of 12 give 12. The length is counted by LenByte(), in bytes and
    // not characters.
    int limit = field.maxLength;
    if (m_numberLength > 0 && field.section == 0 && field.key.compare(m_numberField, Qt::CaseInsensitive) == 0)
        limit = limit > 0 ? qMin(limit, m_numberLength) : m_numberLength;
    if (limit > 0 && LenByte(text) > limit)
        return refuse(QStringLiteral("[%1]长度不能超过%2个字节！").arg(field.title()).arg(limit));
    return text;
}

// For showing only; the stored value stays as it is. A value that cannot be read as its type is
// returned unchanged rather than hidden.
QString VoucherModel::displayText(const VoucherField& field, const QString& value) const
{
    if (value.isEmpty()) return value;
    switch (field.type) {
    case VoucherFieldType::Amount: {
        const std::optional<Money> m = parseMoney(value);
        if (!m) return value;
        const int d = qBound(0, decimals(field), 4);
        return m->toGroupedString(d);
    }
    case VoucherFieldType::Number: {
        int d = decimals(field);
        // The account set's decimals come last, after the card's and the template's. If they give
        // none either, the stored text is shown as it stands.
        if (d < 0) d = setDecimals(field.key, m_source.get());
        const std::optional<double> v = parseNumber(value);
        if (!v || d < 0) return value;
        return groupedNumber(*v, d);
    }
    case VoucherFieldType::Date: {
        const QDate d = parseDate(value);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : value;
    }
    case VoucherFieldType::Text:
        break;
    }
    return value;
}

// Completion is asked for only when a code field holds text that is not yet a code in the archive.
// Blank text is left alone, so a field can be cleared without a reference coming up.
bool VoucherModel::needsCompletion(const VoucherField& field, const QString& text) const
{
    if (!field.reference || !m_source || !m_events || text.trimmed().isEmpty()) return false;
    if (!m_source->isCodeField(field.key)) return false;
    return !m_source->isArchiveCode(field.key, text);
}

// Without an event handler the text comes back as it was given.
QString VoucherModel::referHead(const QString& key, const QString& text)
{
    QString t = text;
    if (m_events) m_events->headReference(key, t);
    return t;
}

QString VoucherModel::referBody(int line, int column, const QString& text)
{
    QString t = text;
    if (m_events) m_events->bodyReference(line, column, t);
    return t;
}

QStringList VoucherModel::headListItems(const QString& key)
{
    QStringList items;
    if (m_events) m_events->headList(key, items);
    return items;
}

QStringList VoucherModel::bodyListItems(int line, int column)
{
    QStringList items;
    if (m_events) m_events->bodyList(line, column, items);
    return items;
}

bool VoucherModel::editHead(const QString& key, const QString& text, QString* refusal, bool typed)
{
    if (refusal) refusal->clear();
    const VoucherField* f = fieldOf(0, key);
    if (!f || !canEdit(*f)) {
        if (refusal) *refusal = QStringLiteral("该项目不能修改。");
        return false;
    }
    // Completion comes before normalising, so the text the reference brings back must pass the
    // same type and length checks as typed text.
    const QString entered = typed && needsCompletion(*f, text) ? referHead(f->key, text) : text;
    const std::optional<QString> normal = normalise(*f, entered, refusal);
    if (!normal) return false;
    QString value = *normal;
    // An unchanged value counts as success but raises no check, signal or automatic fill.
    if (value == headText(f->key)) return true;
    int cancel = 0;
    if (m_events) m_events->headCellCheck(f->key, value, cancel);
    // After a veto refusal is still empty, because normalise() succeeded. A false result without a
    // message therefore means the handler cancelled.
    if (cancel != 0) return false;
    setHeadText(f->key, value);
    if (!m_numberField.isEmpty() && f->key.compare(m_numberField, Qt::CaseInsensitive) == 0 && value.trimmed().isEmpty() &&
        m_events)
        m_events->numberWanted();
    // Follows the storing, so a handler that reads the head already sees the new value.
    if (isAutoFillSource(f->key) && m_events) m_events->autoFill(f->key, value);
    return true;
}

bool VoucherModel::editBody(int line, int column, const QString& text, QString* refusal, bool typed)
{
    if (refusal) refusal->clear();
    // Tested first so that the user gets the summary message; canEdit() would also refuse, but
    // with the general one.
    if (m_summary) {
        if (refusal) *refusal = kSummaryRefusal;
        return false;
    }
    const VoucherField f = bodyField(column);
    if (!lineOk(line) || f.isNull() || !canEdit(f)) {
        if (refusal) *refusal = QStringLiteral("该项目不能修改。");
        return false;
    }
    // From here the order is that of editHead(): complete, normalise, compare, let the handler
    // object, store. What is stored is value as it stands after the handler's check, and it is not
    // normalised again.
    const QString entered = typed && needsCompletion(f, text) ? referBody(line, column, text) : text;
    const std::optional<QString> normal = normalise(f, entered, refusal);
    if (!normal) return false;
    QString value = *normal;
    if (value == bodyText(line, f.key)) return true;
    int cancel = 0;
    if (m_events) m_events->bodyCellCheck(value, cancel, line, column);
    if (cancel != 0) return false;
    setBodyText(line, f.key, value);
    return true;
}

// ------------------------------------------------------------------ checks, totals

bool VoucherModel::headCheck(QString& message) const
{
    message.clear();
    // Both lists hold visible fields only, so a required field that is hidden does not block the
    // voucher.
    QList<VoucherField> fields = headFields();
    fields += footFields();
    for (const VoucherField& f : fields) {
        if (f.required && headText(f.key).trimmed().isEmpty()) {
            message = f.title() + QStringLiteral("不能为空！");
            return false;
        }
    }
    return true;
}

// Goes line by line and stops at the first gap, naming its line and field. Keys starting with
// cdefine or cfree are passed over even if required. A body without lines passes.
bool VoucherModel::bodyCheck(QString& message) const
{
    message.clear();
    const QList<VoucherField> cols = bodyFields();
    for (int line = 1; line <= rowCount(); ++line) {
        for (const VoucherField& f : cols) {
            if (!f.required || isUserDefined(f.key)) continue;
            if (bodyText(line, f.key).trimmed().isEmpty()) {
                message = QStringLiteral("第%1行").arg(line) + f.title() + QStringLiteral("不能为空！");
                return false;
            }
        }
    }
    return true;
}

bool VoucherModel::hasTotals() const
{
    for (const VoucherField& f : bodyFields())
        if (f.sum && f.isNumeric()) return true;
    return false;
}

// Cells that cannot be read as an amount are skipped and do not spoil the sum.
Money VoucherModel::total(const QString& key) const
{
    Money sum;
    for (const Row& r : m_lines)
        if (const std::optional<Money> m = parseMoney(r.value(key))) sum += *m;
    return sum;
}

QString VoucherModel::totalText(const QString& key) const
{
    const VoucherField f = bodyFieldByKey(key);
    // Empty for a field that is unknown, not marked for summing or not numeric, so callers can
    // show the result as it is.
    if (f.isNull() || !f.sum || !f.isNumeric()) return QString();
    if (f.type == VoucherFieldType::Amount) {
        const int d = qBound(0, decimals(f), 4);
        return total(key).toGroupedString(d);
    }
    // Numbers are summed as doubles and not through total(), which works in Money.
    double sum = 0;
    for (const Row& r : m_lines)
        if (const std::optional<double> v = parseNumber(r.value(key))) sum += *v;
    return fixedNumber(sum, decimals(f));
}

void VoucherModel::setSummaryMode(bool on)
{
    if (on == m_summary) return;
    m_summary = on;
    m_body->reset();
    emit summaryModeChanged(on);
}

// Merges lines that agree in every visible column not summed, and adds up the rest. Lines A 10, B
// 5 and A 7 give A 17 and B 5, in order of first appearance. The result is worked out anew on each
// call from m_lines, which stay unchanged.
QList<QStringList> VoucherModel::summaryLines() const
{
    const QList<VoucherField> cols = bodyFields();
    QList<QStringList> out;
    QList<QList<Money>> amounts;
    QHash<QString, int> index;
    for (const Row& r : m_lines) {
        QStringList keyParts;
        for (const VoucherField& f : cols)
            if (!(f.sum && f.isNumeric())) keyParts << r.value(f.key);
        // The separator keeps neighbouring values apart: without it "1","23" and "12","3" would
        // give the same key.
        const QString k = keyParts.join(QChar(0x1F));
        int at = index.value(k, -1);
        if (at < 0) {
            at = int(out.size());
            index.insert(k, at);
            QStringList texts;
            QList<Money> sums;
            for (const VoucherField& f : cols) {
                // Grouping goes by the raw values, while the texts shown are formatted from the
                // group's first line. Summed columns stay blank here and are filled in once all
                // lines are added.
                texts << (f.sum && f.isNumeric() ? QString() : displayText(f, r.value(f.key)));
                sums << Money();
            }
            out << texts;
            amounts << sums;
        }
        for (int c = 0; c < cols.size(); ++c)
            if (cols.at(c).sum && cols.at(c).isNumeric())
                if (const std::optional<Money> m = parseMoney(r.value(cols.at(c).key))) amounts[at][c] += *m;
    }
    for (int i = 0; i < out.size(); ++i)
        for (int c = 0; c < cols.size(); ++c)
            if (cols.at(c).sum && cols.at(c).isNumeric()) {
                // Columns without known decimals are shown with 2 here, and the rest are held to 0
                // to 4.
                const int d = qBound(0, decimals(cols.at(c)) < 0 ? 2 : decimals(cols.at(c)), 4);
                out[i][c] = amounts.at(i).at(c).toGroupedString(d);
            }
    return out;
}

// ------------------------------------------------------------------ title, format

void VoucherModel::setTitle(const QString& title)
{
    m_title = title;
    emit titleChanged();
}

void VoucherModel::setTitleFont(const QFont& font)
{
    m_titleFont = font;
    emit titleChanged();
}

void VoucherModel::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    emit titleChanged();
}

void VoucherModel::setRuleColors(quint32 head, quint32 body)
{
    // Only the low 24 bits are kept, so 0xFF102030 becomes 0x102030.
    m_rule1 = head & 0xFFFFFF;
    m_rule2 = body & 0xFFFFFF;
    emit fieldStateChanged();
}

void VoucherModel::setBillFormat(const QString& format)
{
    m_billFormat = format;
    // Cleared before parsing, so a blank or unreadable format leaves no number field or length
    // from the one before.
    m_numberField.clear();
    m_numberLength = 0;
    QDomDocument doc;
    if (!format.trimmed().isEmpty() && doc.setContent(format)) {
        const QDomElement e = doc.documentElement();
        m_numberField = e.attribute(QStringLiteral("编号字段")).trimmed();
        const int serial = e.attribute(QStringLiteral("流水号长度")).toInt();
        // The limit covers prefix and serial together: prefix "AR" with a serial length of 4
        // allows 6 bytes. normalise() enforces it on the number field. Without a positive serial
        // length there is no such limit.
        if (serial > 0) m_numberLength = LenByte(e.attribute(QStringLiteral("前缀"))) + serial;
    }
}

bool VoucherModel::isAutoFillSource(const QString& key) const
{
    for (int r = 0; r < m_relations.recordCount(); ++r)
        if (m_relations.at(r, QStringLiteral("cSourceField")).toString().compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ------------------------------------------------------------------ body table

VoucherBodyModel::VoucherBodyModel(VoucherModel& card) : m_card(card) {}

// The number of rows above the totals row: groups in summary mode, otherwise lines.
int VoucherBodyModel::lineRows() const
{
    return m_card.m_summary ? int(m_card.summaryLines().size()) : m_card.rowCount();
}

int VoucherBodyModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children, so a valid parent must give 0, as Qt's model rules ask.
    if (parent.isValid()) return 0;
    return lineRows() + (m_card.hasTotals() ? 1 : 0);
}

int VoucherBodyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_card.bodyColumnCount();
}

// The totals row sits right after the last line: with 3 lines it is row 3, counted from 0.
bool VoucherBodyModel::isTotalsRow(int row) const { return m_card.hasTotals() && row == lineRows(); }

QVariant VoucherBodyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return QVariant();
    const VoucherField f = m_card.bodyField(index.column());
    if (f.isNull()) return QVariant();
    const bool totals = isTotalsRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (totals) {
            // With no lines the total is left blank instead of showing a zero.
            if (f.sum && f.isNumeric()) return m_card.rowCount() > 0 ? m_card.totalText(f.key) : QString();
            return index.column() == 0 ? QStringLiteral("合计") : QString();
        }
        // value() gives an empty result for a row or column out of range, so a stale index does no
        // harm here.
        if (m_card.m_summary) return m_card.summaryLines().value(index.row()).value(index.column());
        return m_card.displayText(f, m_card.bodyText(index.row() + 1, f.key));
    case Qt::EditRole:
    case kRawRole:
        // Totals and groups have no single stored value behind them, so there is nothing to edit
        // or hand over raw.
        if (totals || m_card.m_summary) return QVariant();
        return m_card.bodyText(index.row() + 1, f.key);
    case Qt::TextAlignmentRole:
        if (f.isNumeric()) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (totals && index.column() == 0) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        if (totals) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (!totals && f.isNumeric()) {
            // The sign is read from the stored text. Groups have none, so negative sums in summary
            // mode are not coloured.
            const QString raw = m_card.m_summary ? QString() : m_card.bodyText(index.row() + 1, f.key);
            if (raw.trimmed().startsWith(QLatin1Char('-'))) return QBrush(Qt::red);
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (totals) return QBrush(QColor(0xF2, 0xF4, 0xF7));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant VoucherBodyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal) return m_card.bodyField(section).title();
        // Lines are numbered from 1, as in the card's own methods and messages; the totals row has
        // no number.
        return isTotalsRow(section) ? QString() : QString::number(section + 1);
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags VoucherBodyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Enabled so that it is drawn normally, but neither selectable nor editable.
    if (isTotalsRow(index.row())) return Qt::ItemIsEnabled;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_card.m_summary && m_card.canEdit(m_card.bodyField(index.column()))) fl |= Qt::ItemIsEditable;
    return fl;
}

bool VoucherBodyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Cleared on each attempt, so after a false result it holds the reason for this edit, or
    // nothing if none was given.
    m_refusal.clear();
    if (!index.isValid() || role != Qt::EditRole || isTotalsRow(index.row())) return false;
    return m_card.editBody(index.row() + 1, index.column(), value.toString(), &m_refusal);
}

// Makes attached views read everything again. It is used when rows, columns or editability may
// have changed; views lose selection and open editors, so a change of one line goes through
// lineChanged() instead.
void VoucherBodyModel::reset()
{
    beginResetModel();
    endResetModel();
}

void VoucherBodyModel::lineChanged(int line)
{
    // In summary mode one changed value can move a line into another group or alter the number of
    // groups, so no single row can be named.
    if (m_card.m_summary) {
        reset();
        return;
    }
    const int cols = columnCount();
    if (cols == 0) return;
    emit dataChanged(index(line - 1, 0), index(line - 1, cols - 1));
    // The totals depend on each line, so their row has to be redrawn as well.
    if (m_card.hasTotals()) {
        const int last = rowCount() - 1;
        emit dataChanged(index(last, 0), index(last, cols - 1));
    }
}

}  // namespace arap
