#include "platform/docsvc/RowColumns.h"

#include "platform/docsvc/DocXml.h"
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"
#include "platform/text/FieldRules.h"
#include "platform/text/NameCompare.h"

#include <array>
#include <cmath>
#include <memory>

namespace arap {

QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

QString columnText(const Field& stored, ColumnKind kind)
{
    if (stored.isNull()) return QString();
    switch (kind) {
    case ColumnKind::Amount: return rowAmountText(stored.toMoney());
    case ColumnKind::Real: {
        // A whole number below 1e15 has no exponent in 'g' 15: its digits
        // as an integer's, without the general formatting (0 keeps it for
        // its sign).
        const double v = stored.toDouble();
        if (v != 0 && std::fabs(v) < 1e15 && v == std::trunc(v)) return QString::number(qint64(v));
        return QString::number(v, 'g', 15);
    }
    case ColumnKind::Int: return QString::number(stored.toInt64());
    case ColumnKind::Flag: return flagText(stored.toBool());
    case ColumnKind::Date: return dateText(readDate(stored.toString()));
    case ColumnKind::Code:
    case ColumnKind::Text: return stored.toString();
    }
    return stored.toString();
}

std::optional<SqlValue> storedValue(const QString& text, ColumnKind kind)
{
    const QString t = text.trimmed();
    switch (kind) {
    case ColumnKind::Code: return t.isEmpty() ? SqlValue(kNull) : SqlValue(t);
    case ColumnKind::Text: return text.isEmpty() ? SqlValue(kNull) : SqlValue(text);
    case ColumnKind::Date: {
        if (t.isEmpty()) return SqlValue(kNull);
        const QDate d = readDate(t);
        if (!d.isValid()) return std::nullopt;
        return SqlValue(d);
    }
    case ColumnKind::Amount: {
        const auto m = readAmount(t);
        if (!m) return std::nullopt;
        return SqlValue(*m);
    }
    case ColumnKind::Real: {
        if (t.isEmpty()) return SqlValue(kNull);
        const auto v = readNumber(t);
        if (!v) return std::nullopt;
        return SqlValue(*v);
    }
    case ColumnKind::Int: {
        if (t.isEmpty()) return SqlValue(kNull);
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok) return std::nullopt;
        return SqlValue(v);
    }
    case ColumnKind::Flag: return SqlValue(xmlFlag(t));
    }
    return std::nullopt;
}

QString canonical(const QVariant& value, ColumnKind kind)
{
    if (value.isNull() || !value.isValid()) return QString();
    switch (kind) {
    case ColumnKind::Amount: return QString::number(Money::fromVariant(value).units());
    case ColumnKind::Real: return QString::number(value.toDouble(), 'g', 15);
    case ColumnKind::Int:
    case ColumnKind::Flag: return QString::number(value.toLongLong());
    default: return value.toString();
    }
}


const Column* findColumn(const Columns& columns, const QString& name)
{
    for (const Column& c : columns)
        if (SameNameNoCase(c.name, name)) return &c;
    return nullptr;
}

ColumnKind kindOf(std::initializer_list<const Columns*> tables, const QString& name)
{
    for (const Columns* t : tables)
        if (const Column* c = findColumn(*t, name)) return c->kind;
    return ColumnKind::Text;
}

namespace {

// Whether a kept list of names is the list of columns: the same texts, mostly
// the same shared strings.
bool sameColumnNames(const std::vector<QString>& names, const Columns& columns)
{
    if (names.size() != columns.size()) return false;
    for (size_t i = 0; i < columns.size(); ++i)
        if (names[i].constData() != columns[i].name.constData() && names[i] != columns[i].name) return false;
    return true;
}

// Where each column is in the results of one kept statement (whose record
// sets share their fields): found by name once, then taken by place. The
// columns are kept by name too, so a list of other columns at the same
// address is never taken for them.
const std::vector<int>& columnPlaces(const RecordSet& stored, const Columns& columns)
{
    struct Places {
        std::weak_ptr<const RecordSet::Fields> fields;
        std::vector<QString> names;
        std::vector<int> at;
    };
    static thread_local std::array<Places, 8> cache;
    static thread_local size_t replaced = 0;
    for (const Places& p : cache)
        if (!p.names.empty() && p.fields.lock() == stored.fields() && sameColumnNames(p.names, columns)) return p.at;
    Places& p = cache[replaced++ % cache.size()];
    p.fields = stored.fields();
    p.names.clear();
    p.at.clear();
    for (const Column& c : columns) {
        p.names.push_back(c.name);
        p.at.push_back(stored.fieldIndex(c.name));
    }
    return p.at;
}

// The lower-case form of an ASCII name, as RowValues compares names; false
// for a name with other characters, whose case folds otherwise.
bool asciiLowered(const QString& name, QString& lowered)
{
    lowered.resize(name.size());
    const QChar* c = name.constData();
    QChar* out = lowered.data();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = c[i].unicode();
        if (u >= 0x80) return false;
        out[i] = QChar((u >= u'A' && u <= u'Z') ? char16_t(u | 0x20) : u);
    }
    return true;
}

// Where each column of a list is among a row's values: the value RowValues
// finds for the column's name (the first of that name without regard to
// case), or -1. Found in one pass over the values through a table of the
// columns' names, made once per list, instead of a search of the values
// for every column (most columns are not among a card's values, so each
// such search passes them all). Empty when the table cannot tell: a list
// naming one column twice, or a value's name beyond ASCII.
std::vector<int> valuePlaces(const RowValues& row, const Columns& columns)
{
    struct Names {
        std::vector<QString> names;
        QHash<QString, int> column;  // lower-case name → its place in the list
        bool usable = true;
    };
    static thread_local std::array<Names, 8> cache;
    static thread_local size_t replaced = 0;
    const Names* names = nullptr;
    for (const Names& n : cache)
        if (!n.names.empty() && sameColumnNames(n.names, columns)) names = &n;
    QString lowered;
    if (!names) {
        Names& n = cache[replaced++ % cache.size()];
        n.names.clear();
        n.column.clear();
        n.usable = true;
        for (size_t i = 0; i < columns.size(); ++i) {
            n.names.push_back(columns[i].name);
            if (!asciiLowered(columns[i].name, lowered) || n.column.contains(lowered)) n.usable = false;
            else n.column.insert(lowered, int(i));
        }
        names = &n;
    }
    if (!names->usable) return {};
    std::vector<int> at(columns.size(), -1);
    const auto& items = row.items();
    for (int k = 0; k < int(items.size()); ++k) {
        if (!asciiLowered(items.at(k).first, lowered)) return {};
        const int c = names->column.value(lowered, -1);
        if (c >= 0 && at[size_t(c)] < 0) at[size_t(c)] = k;
    }
    return at;
}

// The text of column i of the row (RowValues::value of its name).
QString valueAt(const RowValues& row, const std::vector<int>& places, const Columns& columns, size_t i)
{
    if (places.empty()) return row.value(columns[i].name);
    return places[i] < 0 ? QString() : row.items().at(places[i]).second;
}

}  // namespace

void readColumns(RowValues& row, const RecordSet& stored, int r, const Columns& columns)
{
    const std::vector<int>& places = columnPlaces(stored, columns);
    // A table's columns differ in name: only the values set before are
    // searched, not those this loop adds.
    const int held = int(row.items().size());
    row.reserve(held + qsizetype(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        const Field value = places[i] < 0 ? stored.at(r, c.name) : stored.at(r, places[i]);
        row.setAmongFirst(held, c.name, columnText(value, c.kind));
    }
}

namespace {

// storedValue of an empty text, by kind: what most columns of a card hold.
const SqlValue& emptyStored(ColumnKind kind)
{
    static_assert(int(ColumnKind::Flag) == 6, "one value per kind");
    static const std::array<SqlValue, 7> values = [] {
        const auto of = [](ColumnKind k) { return storedValue(QString(), k).value_or(SqlValue(kNull)); };
        return std::array<SqlValue, 7>{of(ColumnKind::Code), of(ColumnKind::Text),   of(ColumnKind::Date),
                                       of(ColumnKind::Amount), of(ColumnKind::Real), of(ColumnKind::Int),
                                       of(ColumnKind::Flag)};
    }();
    return values[size_t(kind)];
}

}  // namespace

ColumnValues editableValues(const RowValues& row, const Columns& columns)
{
    ColumnValues out;
    out.reserve(columns.size());
    const std::vector<int> places = valuePlaces(row, columns);
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        if (!c.editable) continue;
        const QString text = valueAt(row, places, columns, i);
        out.emplace_back(c.name, text.isEmpty() ? emptyStored(c.kind) : storedValue(text, c.kind).value_or(SqlValue(kNull)));
    }
    return out;
}

void setColumnValue(ColumnValues& values, const QString& name, const SqlValue& value)
{
    for (auto& cv : values)
        if (SameNameNoCase(cv.first, name)) {
            cv.second = value;
            return;
        }
    values.emplace_back(name, value);
}

QString valueRefusal(const RowValues& row, const Columns& columns)
{
    const std::vector<int> places = valuePlaces(row, columns);
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& c = columns[i];
        if (!c.editable) continue;
        const QString text = valueAt(row, places, columns, i);
        // Null, or an amount 0: nothing of it to refuse (most columns of a card).
        if (text.isEmpty()) continue;
        const QString caption = c.caption.isEmpty() ? c.name : c.caption;
        const std::optional<SqlValue> v = storedValue(text, c.kind);
        if (!v) return caption + QStringLiteral("[") + text.trimmed() + QStringLiteral("]不正确！");
        QString refused;
        switch (c.kind) {
        case ColumnKind::Code: refused = textRefusal(caption, text.trimmed(), c.maxBytes); break;
        case ColumnKind::Text: refused = textRefusal(caption, text, c.maxBytes); break;
        case ColumnKind::Amount: refused = amountRefusal(caption, Money::fromVariant(v->variant())); break;
        default: break;
        }
        if (!refused.isEmpty()) return refused;
    }
    return QString();
}

QDate lastDocumentDate(const AccountCalendar& calendar)
{
    return calendar.year() > 0 ? QDate(calendar.year() + 1, 12, 31) : QDate(9999, 12, 31);
}

bool documentDateAllowed(const AccountCalendar& calendar, const QDate& date, bool opening)
{
    if (!date.isValid() || date > lastDocumentDate(calendar)) return false;
    return opening || calendar.isEmpty() || date >= calendar.yearBegin();
}

QString missingRefusal(const RowValues& row, const Columns& columns)
{
    for (const Column& c : columns)
        if (c.required && row.value(c.name).trimmed().isEmpty())
            return (c.caption.isEmpty() ? c.name : c.caption) + QStringLiteral("不能为空！");
    return QString();
}

bool sameAsStored(const ColumnValues& values, const RecordSet& stored, int r, std::initializer_list<const Columns*> tables)
{
    for (const auto& [name, value] : values) {
        const ColumnKind kind = kindOf(tables, name);
        if (canonical(value.variant(), kind) != canonical(stored.at(r, name).value(), kind)) return false;
    }
    return true;
}

Column plainColumn(const char* name, ColumnKind kind) { return {QString::fromLatin1(name), kind}; }

Column requiredColumn(const char* name, ColumnKind kind, const QString& caption)
{
    Column c = plainColumn(name, kind);
    c.required = true;
    c.caption = caption;
    return c;
}

Column serviceColumn(const char* name, ColumnKind kind)
{
    Column c = plainColumn(name, kind);
    c.editable = false;
    return c;
}

Columns describedColumns(Columns columns, const QString& table, const std::function<QString(const QString&)>& captionOf)
{
    for (Column& c : columns) {
        if (c.caption.isEmpty()) c.caption = captionOf(c.name);
        c.maxBytes = ColumnByteLimit(table, c.name);
    }
    return columns;
}

void roundAmounts(RowValues& row, const Columns& columns, int decimals)
{
    for (const Column& c : columns) {
        if (c.kind != ColumnKind::Amount || !row.has(c.name)) continue;
        const QString text = row.value(c.name).trimmed();
        const std::optional<Money> m = text.isEmpty() ? std::nullopt : readAmount(text);
        if (!m || !amountInRange(*m)) continue;
        const Money r = m->rounded(decimals);
        if (r != *m) row.set(c.name, rowAmountText(r));
    }
}

QString lineFiguresRefusal(const RowValues& line, const Columns& columns, const QString& quantity, const QString& price,
                           const QString& taxRate)
{
    const auto captionOf = [&columns](const QString& name) {
        const Column* c = findColumn(columns, name);
        return c && !c->caption.isEmpty() ? c->caption : name;
    };
    // Quantities and prices are numbers, held to the amounts' magnitude.
    const double limit = double(kMaxAmount.units()) / Money::kScale;
    const double qty = readNumber(line.value(quantity)).value_or(0);
    const double each = readNumber(line.value(price)).value_or(0);
    if (std::fabs(qty) > limit) return amountRangeText(captionOf(quantity));
    if (std::fabs(each) > limit || std::fabs(qty * each) > limit) return amountRangeText(captionOf(price));
    const QString rate = line.value(taxRate).trimmed();
    if (readNumber(rate).value_or(0) < 0) return captionOf(taxRate) + u'[' + rate + QStringLiteral("]不正确！");
    return QString();
}

}  // namespace arap
