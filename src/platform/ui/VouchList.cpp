#include "platform/ui/VouchList.h"

#include "platform/db/Error.h"
#include "platform/print/PrintControl.h"
#include "platform/text/ByteText.h"
#include "platform/text/DateText.h"
#include "platform/ui/CellIcons.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/FrozenColumns.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDomDocument>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QValidator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <optional>
#include <tuple>

namespace arap {

namespace {

const QString kTicked = QStringLiteral("Y");
const QString kTotalsCaption = QStringLiteral("合计");

QString key(const QString& field) { return field.toLower(); }

// Decimals and grouping of a number format such as "#,##0.00".
struct NumberFormat {
    bool number = false;
    bool grouped = false;
    int decimals = 0;
};

NumberFormat numberFormat(const QString& format)
{
    NumberFormat f;
    if (format.isEmpty() || !(format.startsWith(QLatin1Char('#')) || format.startsWith(QLatin1Char('0'))))
        return f;
    f.number = true;
    f.grouped = format.contains(QLatin1Char(','));
    const int point = format.indexOf(QLatin1Char('.'));
    f.decimals = point < 0 ? 0 : int(format.size() - point - 1);
    return f;
}

bool isDateFormat(const QString& format) { return format.contains(QLatin1String("yy"), Qt::CaseInsensitive); }

// "yyyy-mm-dd" as the list formats write it, in Qt's letters.
QString qtDateFormat(const QString& format)
{
    QString f = format;
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    f.replace(QLatin1String("MM:"), QLatin1String("mm:"));  // minutes after an hour
    return f;
}

Qt::Alignment alignmentOf(int code)
{
    switch (code) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QString alignWord(int code)
{
    switch (code) {
    case 1: return QStringLiteral("右");
    case 2: return QStringLiteral("中");
    default: return QStringLiteral("左");
    }
}

QDomElement textElement(QDomDocument& doc, const QString& name, const QString& text)
{
    QDomElement e = doc.createElement(name);
    e.appendChild(doc.createTextNode(text));
    return e;
}

}  // namespace

// --- the model

VouchListModel::VouchListModel(QObject* parent) : QAbstractTableModel(parent) {}

void VouchListModel::setColumns(const QList<ColItem>& layout)
{
    beginResetModel();
    m_cols = layout;
    std::stable_sort(m_cols.begin(), m_cols.end(), [](const ColItem& a, const ColItem& b) { return a.Pos < b.Pos; });
    const bool hasTick = std::any_of(m_cols.begin(), m_cols.end(), [](const ColItem& c) {
        return c.FieldName.compare(kSelCol, Qt::CaseInsensitive) == 0;
    });
    if (!hasTick) {
        ColItem tick;
        tick.FieldName = kSelCol;
        tick.Caption = QStringLiteral("选择");
        tick.Width = 450;
        tick.Align = 2;
        m_cols.prepend(tick);
    }
    m_colIndex.clear();
    for (int c = 0; c < m_cols.size(); ++c) {
        m_cols[c].Pos = c;
        m_colIndex.insert(key(m_cols[c].FieldName), c);
    }
    m_rows.clear();
    m_locked.clear();
    endResetModel();
}

int VouchListModel::columnOf(const QString& field) const { return m_colIndex.value(key(field), -1); }

void VouchListModel::setMoneyFields(const QStringList& fields)
{
    m_moneyFields.clear();
    for (const QString& f : fields) m_moneyFields << key(f);
    if (!m_rows.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void VouchListModel::setForeignMoneyFields(const QStringList& fields, const QString& currencyField)
{
    m_foreignFields.clear();
    for (const QString& f : fields) m_foreignFields << key(f);
    m_currencyField = currencyField;
    if (columnCount() > 0) emitTotalsChanged();
}

bool VouchListModel::isForeign(int col) const
{
    return col >= 0 && col < m_cols.size() && m_foreignFields.contains(key(m_cols[col].FieldName));
}

bool VouchListModel::mixedCurrencies() const
{
    if (m_feed) return m_feedMixed;
    const int c = columnOf(m_currencyField);
    if (c < 0 || m_rows.isEmpty()) return false;
    const QString first = m_rows.first().value(c).toString().trimmed();
    for (const QVariantList& r : m_rows)
        if (r.value(c).toString().trimmed() != first) return true;
    return false;
}

void VouchListModel::setColFormat(const QString& field, const QString& format)
{
    m_formats.insert(key(field), format);
    const int c = columnOf(field);
    if (c >= 0 && rowCount() > 0) emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

QString VouchListModel::colFormat(const QString& field) const { return m_formats.value(key(field)); }

int VouchListModel::firstShownColumn() const
{
    for (int c = 0; c < m_cols.size(); ++c)
        if (m_cols[c].Visible && c != columnOf(kSelCol)) return c;
    return -1;
}

bool VouchListModel::isMoney(int col) const
{
    return col >= 0 && col < m_cols.size() && m_moneyFields.contains(key(m_cols[col].FieldName));
}

QList<QVariantList> VouchListModel::shaped(const RecordSet& rs) const
{
    QList<int> source;  // record-set field of each column, -1 none
    for (const ColItem& c : m_cols) source << rs.fieldIndex(c.FieldName);
    const int tick = columnOf(kSelCol);
    QList<QVariantList> rows;
    rows.reserve(rs.recordCount());
    const QVariant tickCell = m_tickAll && m_feed ? QVariant(kTicked) : QVariant();
    const int n = int(m_cols.size());
    for (const QVariantList& in : rs.rows()) {
        // Each cell copied into its place (a list of thousands of rows); a
        // default cell holds nothing, so nothing is lost by building over it.
        QVariantList out(n);
        QVariant* cell = out.data();
        for (int c = 0; c < n; ++c) {
            // The tick column starts empty whatever a query put there, and
            // ticked while "全选" stands for every row of the condition.
            if (c == tick) new (cell + c) QVariant(tickCell);
            else if (source[c] >= 0 && source[c] < in.size()) new (cell + c) QVariant(in.at(source[c]));
        }
        rows << std::move(out);
    }
    return rows;
}

void VouchListModel::bind(const RecordSet& rs)
{
    m_feed.reset();
    m_baseFeed.reset();
    m_exhausted = true;
    QList<QVariantList> rows = shaped(rs);
    beginResetModel();
    if (!m_append) {
        m_rows.clear();
        m_locked.clear();
    }
    m_locked.resize(m_locked.size() + rows.size());
    m_rows.append(std::move(rows));
    endResetModel();
    emit ticksChanged();
}

void VouchListModel::clear()
{
    m_feed.reset();
    m_baseFeed.reset();
    m_exhausted = true;
    beginResetModel();
    m_rows.clear();
    m_locked.clear();
    endResetModel();
    emit ticksChanged();
}

void VouchListModel::bindFeed(const RowFeed& feed, int windowRows)
{
    windowRows = std::max(1, windowRows);
    const RecordSet first = feed.window(0, windowRows);
    // The summed columns the rows have, under the names the rows give them.
    QStringList money, numbers;
    for (int c = 0; c < m_cols.size(); ++c) {
        const int f = first.fieldIndex(m_cols[c].FieldName);
        if (!m_cols[c].Sum || f < 0) continue;
        (isMoney(c) ? money : numbers) << first.fieldNames().at(f);
    }
    // The currency column as the rows name it, when they have it.
    const int currency = m_currencyField.isEmpty() ? -1 : first.fieldIndex(m_currencyField);
    const QString spanned = currency < 0 ? QString() : first.fieldNames().at(currency);
    const RecordSet totals = feed.totals(money, numbers, spanned);
    m_windowRows = windowRows;
    m_feedFields = first.fieldNames();
    m_conditionRows = totals.at(0, QStringLiteral("iListCount")).toInt64();
    m_feedMoney = QList<Money>(m_cols.size());
    m_feedNumber = QList<double>(m_cols.size(), 0.0);
    for (int c = 0; c < m_cols.size(); ++c) {
        const int f = totals.fieldIndex(m_cols[c].FieldName);
        if (f < 0 || !m_cols[c].Sum) continue;
        if (isMoney(c)) m_feedMoney[c] = totals.at(0, f).toMoney();
        else m_feedNumber[c] = totals.at(0, f).toDouble();
    }
    m_feedMixed = !spanned.isEmpty() && totals.at(0, QStringLiteral("cSpanLeast")).toString()
                                            != totals.at(0, QStringLiteral("cSpanMost")).toString();
    m_tickAll = false;
    m_baseFeed = feed;
    loadFirst(feed, first);
}

void VouchListModel::loadFirst(const RowFeed& feed, const RecordSet& first)
{
    m_feed = feed;
    QList<QVariantList> rows = shaped(first);
    m_nextOffset = rows.size();
    m_exhausted = rows.size() < m_windowRows;
    beginResetModel();
    m_rows = std::move(rows);
    m_locked = QList<QSet<int>>(m_rows.size());
    endResetModel();
    if (!m_rows.isEmpty()) emit rowsFetched(1, int(m_rows.size()));
    emit ticksChanged();
}

qint64 VouchListModel::conditionRows() const { return m_feed ? m_conditionRows : qint64(m_rows.size()); }

bool VouchListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_feed && !m_exhausted;
}

void VouchListModel::readWindow(int limit)
{
    RecordSet rs;
    try {
        rs = m_feed->window(m_nextOffset, limit);
    } catch (const Error& e) {
        m_exhausted = true;
        emit fetchFailed(e.description());
        return;
    }
    QList<QVariantList> rows = shaped(rs);
    m_exhausted = rows.size() < limit;
    if (rows.isEmpty()) return;
    const int first = int(m_rows.size());
    const int n = int(rows.size());
    m_nextOffset += n;
    // Inserted before the totals row, which stays last.
    beginInsertRows({}, first, first + n - 1);
    m_rows.append(std::move(rows));
    m_locked.resize(m_rows.size());
    endInsertRows();
    emit rowsFetched(first + 1, first + n);
    if (m_tickAll) emit ticksChanged();
}

void VouchListModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent)) readWindow(m_windowRows);
}

void VouchListModel::fetchAll()
{
    // Larger windows: every row is wanted, in as few statements as will do.
    while (canFetchMore()) readWindow(std::max(m_windowRows, 5000));
}

void VouchListModel::recount()
{
    if (!m_feed) return;
    const qint64 count = m_feed->totals({}, {}).at(0, QStringLiteral("iListCount")).toInt64();
    const qint64 gone = m_conditionRows - count;
    if (gone > 0) m_nextOffset = std::max<qint64>(0, m_nextOffset - gone);
    m_conditionRows = count;
}

QVariant VouchListModel::value(int row, const QString& field) const
{
    const int c = columnOf(field);
    if (c < 0) return {};
    if (row == TotalsRow()) {
        if (!m_cols[c].Sum || (isForeign(c) && mixedCurrencies())) return {};
        return isMoney(c) ? moneySum(field).toVariant() : QVariant(numberSum(field));
    }
    if (!isDataRow(row)) return {};
    return m_rows[row - 1].value(c);
}

QString VouchListModel::text(int row, const QString& field) const
{
    const QVariant v = value(row, field);
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

QString VouchListModel::displayText(int row, const QString& field) const
{
    const int c = columnOf(field);
    return c < 0 ? QString() : formatted(c, value(row, field));
}

void VouchListModel::setBlankZeros(bool on)
{
    if (m_blankZeros == on) return;
    m_blankZeros = on;
    if (!m_cols.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool VouchListModel::isZeroText(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("0")) return true;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0 || (dot == 1 && t[0] != QLatin1Char('0')) || dot > 1) return false;
    const qsizetype decimals = t.size() - dot - 1;
    if (decimals < 1 || decimals > 6) return false;
    for (qsizetype i = dot + 1; i < t.size(); ++i)
        if (t[i] != QLatin1Char('0')) return false;
    return true;
}

QString VouchListModel::formatted(int col, const QVariant& v) const
{
    QString text = formattedValue(col, v);
    if (m_blankZeros && col > 0 && isZeroText(text)) return {};
    return text;
}

QString VouchListModel::formattedValue(int col, const QVariant& v) const
{
    if (v.isNull() || !v.isValid()) return {};
    const QString format = m_formats.value(key(m_cols[col].FieldName));
    if (isDateFormat(format)) {
        const QDate d = readDate(v.toString().left(10));
        return d.isValid() ? d.toString(qtDateFormat(format)) : v.toString();
    }
    NumberFormat nf = numberFormat(format);
    if (const ColumnEditor* e = editorOf(col); format.isEmpty() && e && e->kind == EditorKind::Number)
        nf = NumberFormat{true, e->grouped, e->decimals};
    if (isMoney(col)) {
        const Money m = Money::fromVariant(v);
        const int decimals = nf.number ? std::min(nf.decimals, 4) : 2;
        return nf.grouped ? m.toGroupedString(decimals) : m.toString(decimals);
    }
    if (!nf.number) return v.toString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    QLocale c = QLocale::c();
    if (!nf.grouped) c.setNumberOptions(QLocale::OmitGroupSeparator);
    else c.setNumberOptions({});
    return c.toString(d, 'f', nf.decimals);
}

bool VouchListModel::setText(int row, const QString& field, const QString& text)
{
    const int c = columnOf(field);
    if (c < 0 || !isDataRow(row)) return false;
    QVariant v(text);
    if (isMoney(c)) {
        // Amounts as the grids show them ("1,234.50"); an emptied cell
        // holds nothing rather than a zero.
        v = text.trimmed().isEmpty() ? QVariant() : Money::parse(text, QLocale::c()).value_or(Money()).toVariant();
    }
    if (m_feed && m_cols[c].Sum) {
        // The condition's sums follow the cell.
        const QVariant& old = m_rows[row - 1][c];
        if (isMoney(c)) m_feedMoney[c] += Money::fromVariant(v) - Money::fromVariant(old);
        else m_feedNumber[c] += v.toDouble() - old.toDouble();
    }
    m_rows[row - 1][c] = v;
    emitRowChanged(row);
    if (m_cols[c].Sum || c == columnOf(m_currencyField)) emitTotalsChanged();
    if (c == columnOf(kSelCol)) emit ticksChanged();
    return true;
}

bool VouchListModel::removeDataRow(int row)
{
    if (!isDataRow(row)) return false;
    if (m_feed) {
        // The row leaves the condition's count and sums; the next window
        // starts one row earlier.
        for (int c = 0; c < m_cols.size(); ++c) {
            if (!m_cols[c].Sum) continue;
            if (isMoney(c)) m_feedMoney[c] -= Money::fromVariant(m_rows[row - 1][c]);
            else m_feedNumber[c] -= m_rows[row - 1][c].toDouble();
        }
        m_conditionRows = std::max<qint64>(0, m_conditionRows - 1);
        m_nextOffset = std::max<qint64>(0, m_nextOffset - 1);
    }
    beginRemoveRows({}, row - 1, row - 1);
    m_rows.removeAt(row - 1);
    m_locked.removeAt(row - 1);
    endRemoveRows();
    emitTotalsChanged();
    emit ticksChanged();
    return true;
}

void VouchListModel::emitRowChanged(int row)
{
    emit dataChanged(index(row - 1, 0), index(row - 1, columnCount() - 1));
}

void VouchListModel::emitTotalsChanged()
{
    const int r = rowCount() - 1;
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

// --- ticks

void VouchListModel::setTickMode(TickMode mode)
{
    m_tickMode = mode;
    if (mode == TickMode::One) {
        const QList<int> ticked = tickedRows();
        for (int i = 1; i < ticked.size(); ++i) setTicked(ticked[i], false);
    }
}

bool VouchListModel::isTicked(int row) const { return !text(row, kSelCol).isEmpty(); }

void VouchListModel::setTicked(int row, bool on)
{
    if (!isDataRow(row)) return;
    if (on && m_tickMode == TickMode::One)
        for (int r : tickedRows())
            if (r != row) setText(r, kSelCol, QString());
    setText(row, kSelCol, on ? kTicked : QString());
}

void VouchListModel::tickAll()
{
    if (m_tickMode == TickMode::One) return;
    const int c = columnOf(kSelCol);
    m_tickAll = true;
    for (QVariantList& r : m_rows) r[c] = kTicked;
    if (!m_rows.isEmpty()) emit dataChanged(index(0, c), index(rowCount() - 1, c));
    emit ticksChanged();
}

void VouchListModel::clearTicks()
{
    const int c = columnOf(kSelCol);
    m_tickAll = false;
    for (QVariantList& r : m_rows) r[c] = QVariant();
    if (!m_rows.isEmpty()) emit dataChanged(index(0, c), index(rowCount() - 1, c));
    emit ticksChanged();
}

QList<int> VouchListModel::tickedRows() const
{
    QList<int> out;
    for (int r = 1; r < Rows(); ++r)
        if (isTicked(r)) out << r;
    return out;
}

Money VouchListModel::moneySum(const QString& field) const
{
    const int c = columnOf(field);
    Money sum;
    if (c < 0) return sum;
    if (m_feed) return m_feedMoney.value(c);
    for (const QVariantList& r : m_rows) sum += Money::fromVariant(r.value(c));
    return sum;
}

double VouchListModel::numberSum(const QString& field) const
{
    const int c = columnOf(field);
    double sum = 0;
    if (c < 0) return sum;
    if (m_feed) return m_feedNumber.value(c);
    for (const QVariantList& r : m_rows) sum += r.value(c).toDouble();
    return sum;
}

int VouchListModel::locate(const QString& text, int after, bool wrap) const
{
    const QString wanted = text.trimmed();
    const int n = int(m_rows.size());
    if (wanted.isEmpty() || n == 0) return 0;
    const int start = std::clamp(after, 0, n);
    const int steps = wrap ? n : n - start;
    for (int step = 1; step <= steps; ++step) {
        const int row = (start + step - 1) % n + 1;
        for (int c = 0; c < m_cols.size(); ++c) {
            if (!m_cols[c].Visible || c == columnOf(kSelCol)) continue;
            if (formatted(c, m_rows[row - 1].value(c)).contains(wanted, Qt::CaseInsensitive)) return row;
        }
    }
    return 0;
}

// --- editing

VouchListModel::ColumnEditor VouchListModel::ColumnEditor::number(int decimals, bool grouped)
{
    return {.kind = EditorKind::Number, .decimals = decimals, .grouped = grouped};
}

VouchListModel::ColumnEditor VouchListModel::ColumnEditor::text(int maxBytes)
{
    return {.kind = EditorKind::Text, .maxBytes = maxBytes};
}

VouchListModel::ColumnEditor VouchListModel::ColumnEditor::dropDown(const QStringList& items, int maxBytes)
{
    return {.kind = EditorKind::DropDown, .maxBytes = maxBytes, .items = items};
}

VouchListModel::ColumnEditor VouchListModel::ColumnEditor::reference(int maxBytes)
{
    return {.kind = EditorKind::Reference, .maxBytes = maxBytes};
}

void VouchListModel::setEditMode(bool on)
{
    if (m_editMode == on) return;
    m_editMode = on;
    if (!m_cols.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit editModeChanged(on);
}

const VouchListModel::ColumnEditor* VouchListModel::editorOf(int col) const
{
    if (col < 0 || col >= m_cols.size()) return nullptr;
    const auto it = m_editors.constFind(key(m_cols[col].FieldName));
    return it == m_editors.constEnd() ? nullptr : &*it;
}

void VouchListModel::setColumnEditor(const QString& field, const ColumnEditor& editor)
{
    m_editors.insert(key(field), editor);
    const int c = columnOf(field);
    if (c >= 0 && rowCount() > 0) emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

VouchListModel::ColumnEditor VouchListModel::columnEditor(const QString& field) const
{
    return m_editors.value(key(field));
}

void VouchListModel::setCellLocked(int row, const QString& field, bool locked)
{
    const int c = columnOf(field);
    if (c < 0 || !isDataRow(row)) return;
    QSet<int>& cells = m_locked[row - 1];
    if (locked == cells.contains(c)) return;
    if (locked) cells.insert(c);
    else cells.remove(c);
    emit dataChanged(index(row - 1, c), index(row - 1, c));
}

bool VouchListModel::isCellLocked(int row, const QString& field) const
{
    const int c = columnOf(field);
    return c >= 0 && isDataRow(row) && m_locked[row - 1].contains(c);
}

bool VouchListModel::isCellEditable(int row, const QString& field) const
{
    if (!m_editMode || !isDataRow(row)) return false;
    const int c = columnOf(field);
    const ColumnEditor* e = editorOf(c);
    return e && e->kind != EditorKind::None && !m_locked[row - 1].contains(c);
}

QString VouchListModel::fitEntry(const ColumnEditor& editor, const QString& text)
{
    switch (editor.kind) {
    case EditorKind::None: return text;
    case EditorKind::Number: {
        QString out;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if ((u >= u'0' && u <= u'9') || u == u'-' || u == u',' || u == u'.') out += ch;
        }
        return out.left(kNumberLength);
    }
    default: return editor.maxBytes > 0 ? LeftByte(text, editor.maxBytes) : text;
    }
}

QString VouchListModel::entryText(const QString& field, const QString& text) const
{
    return fitEntry(columnEditor(field), text);
}

bool VouchListModel::editCell(int row, const QString& field, const QString& text, QString* held)
{
    if (!isCellEditable(row, field)) {
        if (held) *held = text;
        return false;
    }
    QString entry = entryText(field, text);
    if (m_check && !m_check(row, field, entry)) {
        if (held) *held = entry;
        return false;
    }
    // The check may have refilled the list; then there is no cell to take it.
    setText(row, field, entry);
    return true;
}

void VouchListModel::sortRows(const QString& field, SortAs as, bool descending)
{
    const int c = columnOf(field);
    if (m_feed) {
        // Read again in that order: the rows read so far are not the list.
        if (c < 0 || c == columnOf(kSelCol) || !m_baseFeed) return;
        const auto f = std::find_if(m_feedFields.cbegin(), m_feedFields.cend(),
                                    [&](const QString& n) { return n.compare(field, Qt::CaseInsensitive) == 0; });
        if (f == m_feedFields.cend()) return;
        const RowFeed sorted = m_baseFeed->sortedBy(*f, descending);
        loadFirst(sorted, sorted.window(0, m_windowRows));
        return;
    }
    const int n = int(m_rows.size());
    if (c < 0 || n < 2) return;

    // Each row's key: nothing (sorts first), a number, a date or a text.
    struct Key {
        bool empty = true;
        Money amount;
        double number = 0;
        QDate date;
        QString text;
    };
    QList<Key> keys(n);
    for (int r = 0; r < n; ++r) {
        const QVariant v = m_rows[r].value(c);
        Key& k = keys[r];
        if (as == SortAs::Text) {
            k.text = formatted(c, v);
            k.empty = k.text.isEmpty();
        } else if (v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty()) {
            k.empty = true;
        } else if (as == SortAs::Date) {
            k.date = v.metaType().id() == QMetaType::QDate ? v.toDate() : readDate(v.toString().trimmed().left(10));
            k.empty = !k.date.isValid();
        } else if (isMoney(c)) {
            k.amount = Money::fromVariant(v);
            k.empty = false;
        } else {
            QString t = v.toString().trimmed();
            t.remove(QLatin1Char(','));
            bool ok = false;
            k.number = t.toDouble(&ok);
            k.empty = !ok;
        }
    }
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Key& x = keys[a];
        const Key& y = keys[b];
        if (x.empty || y.empty) return x.empty && !y.empty;
        switch (as) {
        case SortAs::Text: return x.text < y.text;
        case SortAs::Date: return x.date < y.date;
        case SortAs::Number: return isMoney(c) ? x.amount < y.amount : x.number < y.number;
        }
        return false;
    });
    if (descending) std::reverse(order.begin(), order.end());

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<QVariantList> rows;
    QList<QSet<int>> locked;
    QList<int> newRowOf(n);
    for (int i = 0; i < n; ++i) {
        rows << m_rows[order[i]];
        locked << m_locked[order[i]];
        newRowOf[order[i]] = i;
    }
    m_rows = std::move(rows);
    m_locked = std::move(locked);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after << (i.row() < n ? index(newRowOf[i.row()], i.column()) : i);  // the totals row stays
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- printing

QString VouchListModel::printData(const QString& title, const QString& tailXml) const
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' standalone='yes'")));
    QDomElement root = doc.createElement(QStringLiteral("数据"));
    doc.appendChild(root);
    QDomElement task = doc.createElement(QStringLiteral("任务"));
    root.appendChild(task);
    task.appendChild(doc.createElement(QStringLiteral("页眉")));
    task.appendChild(textElement(doc, QStringLiteral("标题"), title));
    task.appendChild(doc.createElement(QStringLiteral("表头")));

    QList<int> shown;
    for (int c = 0; c < m_cols.size(); ++c)
        if (m_cols[c].Visible && c != columnOf(kSelCol)) shown << c;
    QDomElement body = doc.createElement(QStringLiteral("表体"));
    QDomElement head = doc.createElement(QStringLiteral("表体头"));
    for (int c : shown) head.appendChild(textElement(doc, QStringLiteral("单元"), m_cols[c].Caption));
    body.appendChild(head);
    for (int r = 1; r <= TotalsRow(); ++r) {
        QDomElement row = doc.createElement(QStringLiteral("表体行"));
        for (int c : shown) {
            QString t = formatted(c, value(r, m_cols[c].FieldName));
            if (r == TotalsRow() && c == firstShownColumn() && t.isEmpty()) t = kTotalsCaption;
            row.appendChild(textElement(doc, QStringLiteral("单元"), t));
        }
        body.appendChild(row);
    }
    task.appendChild(body);

    QDomDocument tail;
    if (!tailXml.isEmpty() && tail.setContent(tailXml) && tail.documentElement().tagName() == QStringLiteral("表尾"))
        task.appendChild(doc.importNode(tail.documentElement(), true));
    else
        task.appendChild(doc.createElement(QStringLiteral("表尾")));
    task.appendChild(textElement(doc, QStringLiteral("页脚"), QStringLiteral("第 %p 页, 共 %P 页")));
    return doc.toString(-1);
}

QString VouchListModel::printFormat(const QString& stored) const
{
    const QString trimmed = stored.trimmed();
    if (!trimmed.isEmpty()) {
        if (trimmed.startsWith(QLatin1String("<?xml")) || trimmed.startsWith(QStringLiteral("<格式")))
            return trimmed;
        return QStringLiteral("<格式>") + trimmed + QStringLiteral("</格式>");
    }
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("格式"));
    doc.appendChild(root);
    QStringList widths;
    QStringList aligns;
    for (int c = 0; c < m_cols.size(); ++c) {
        if (!m_cols[c].Visible || c == columnOf(kSelCol)) continue;
        // twips to tenths of a millimetre
        widths << QString::number(std::lround(m_cols[c].Width * 254.0 / 1440.0));
        aligns << alignWord(m_cols[c].Align);
    }
    QDomElement body = doc.createElement(QStringLiteral("表体"));
    body.setAttribute(QStringLiteral("列宽"), widths.join(QLatin1Char(',')));
    QDomElement row = doc.createElement(QStringLiteral("表体行"));
    row.setAttribute(QStringLiteral("对齐方式"), aligns.join(QLatin1Char(',')));
    body.appendChild(doc.createElement(QStringLiteral("表体头")));
    body.appendChild(row);
    root.appendChild(body);
    return doc.toString(-1);
}

// --- the Qt model: data rows first, the totals row last

int VouchListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()) + 1; }

int VouchListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

QVariant VouchListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = listRow(index.row());
    const int c = index.column();
    const bool tickCol = c == columnOf(kSelCol);
    switch (role) {
    case Qt::DisplayRole:
        if (tickCol) return {};
        if (row == TotalsRow() && c == firstShownColumn() && !m_cols[c].Sum) return kTotalsCaption;
        return formatted(c, value(row, m_cols[c].FieldName));
    case Qt::EditRole: return value(row, m_cols[c].FieldName);
    case Qt::CheckStateRole:
        if (!tickCol || row == TotalsRow()) return {};
        return isTicked(row) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(m_cols[c].Align));
    case Qt::ForegroundRole:
        if (m_rowForeground && row != TotalsRow() && !tickCol) return m_rowForeground(row);
        return {};
    case Qt::BackgroundRole:
        // Cells that take input stand out white from the list's own colour.
        if (isCellEditable(row, m_cols[c].FieldName)) return QColor(Qt::white);
        return {};
    default: return {};
    }
}

bool VouchListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.isValid() && role == Qt::EditRole && m_editMode)
        return editCell(listRow(index.row()), m_cols[index.column()].FieldName, value.toString());
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != columnOf(kSelCol)) return false;
    const int row = listRow(index.row());
    if (!isDataRow(row)) return false;
    setTicked(row, value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags VouchListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == columnOf(kSelCol) && isDataRow(listRow(index.row()))) f |= Qt::ItemIsUserCheckable;
    if (isCellEditable(listRow(index.row()), m_cols[index.column()].FieldName)) f |= Qt::ItemIsEditable;
    return f;
}

QVariant VouchListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cols.size()) return {};
    if (role == Qt::DisplayRole) return m_cols[section].Caption;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    return {};
}

// --- the grid of the view and its cell editors

namespace {

bool isEnterKey(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

QLineEdit* lineOf(QWidget* editor)
{
    if (auto* l = qobject_cast<QLineEdit*>(editor)) return l;
    if (auto* c = qobject_cast<QComboBox*>(editor)) return c->lineEdit();
    return nullptr;
}

// Lets into an editor only what the column's editor takes: a number refuses
// other keys, a text is cut at its byte length.
class EntryValidator : public QValidator {
public:
    EntryValidator(const VouchListModel::ColumnEditor& editor, QObject* parent) : QValidator(parent), m_editor(editor) {}

    State validate(QString& input, int& pos) const override
    {
        const QString fitted = VouchListModel::fitEntry(m_editor, input);
        if (fitted == input) return Acceptable;
        if (m_editor.kind == VouchListModel::EditorKind::Number) return Invalid;
        input = fitted;
        pos = std::min(pos, int(input.size()));
        return Acceptable;
    }

private:
    VouchListModel::ColumnEditor m_editor;
};

}  // namespace

class ListCellDelegate : public QStyledItemDelegate {
public:
    ListCellDelegate(ListGrid& grid, VouchList& list);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    // Fills a new editor once; later changes of the row leave the typed text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The grid hands the text to the model's check itself.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListGrid& m_grid;
    VouchList& m_list;
};

class ListGrid : public QTableView {
public:
    ListGrid(VouchList& list, VouchListModel& model) : QTableView(&list), m_list(list), m_model(model)
    {
        setItemDelegate(new ListCellDelegate(*this, list));
    }

    bool editing() const { return m_editor && m_editIndex.isValid(); }
    QWidget* editorWidget() const { return editing() ? m_editor.data() : nullptr; }
    int editRow() const { return VouchListModel::listRow(m_editIndex.row()); }
    QString fieldOf(const QModelIndex& index) const
    {
        const QList<ColItem>& cols = m_model.columns();
        return index.isValid() && index.column() < cols.size() ? cols[index.column()].FieldName : QString();
    }

    void editorCreated(QWidget* editor, const QModelIndex& index)
    {
        m_editor = editor;
        m_editIndex = index;
    }
    bool takeTypedStart()
    {
        const bool typed = m_typedStart;
        m_typedStart = false;
        return typed;
    }

    static QString editorText(QWidget* editor)
    {
        if (auto* c = qobject_cast<QComboBox*>(editor)) return c->currentText();
        const QLineEdit* line = lineOf(editor);
        return line ? line->text() : QString();
    }
    static void setEditorText(QWidget* editor, const QString& text)
    {
        if (auto* c = qobject_cast<QComboBox*>(editor)) c->setEditText(text);
        else if (QLineEdit* line = lineOf(editor)) line->setText(text);
    }

    // Hands a pending edit to the model's check: true when none was pending
    // or it was taken (the editor closes); false leaves the editor open with
    // the text as the check left it.
    bool finishEdit()
    {
        if (!m_editor) return true;
        if (!editing()) {
            // The rows went (a refill or a removal) and the view let the
            // editor go with them.
            m_editor = nullptr;
            return true;
        }
        if (m_checking) return false;
        QPointer<QWidget> editor = m_editor;
        const int row = editRow();
        const QString field = fieldOf(m_editIndex);
        if (!m_model.isCellEditable(row, field)) {
            // Locked meanwhile: nothing to take.
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
        QString held;
        m_checking = true;
        const bool ok = m_model.editCell(row, field, editorText(editor), &held);
        m_checking = false;
        if (!editor) return ok;
        if (!ok) {
            setEditorText(editor, held);
            return false;
        }
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }

    void cancelEdit()
    {
        if (m_editor) closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
    }

    void focusEditor()
    {
        if (QWidget* e = editorWidget()) e->setFocus();
    }

    // Tab, Backtab and the arrows in an editor: on only once the edit is
    // taken; Tab and Backtab open the next cell when it takes input.
    void moveFromEditor(CursorAction action, bool openNext)
    {
        if (!finishEdit()) {
            focusEditor();
            return;
        }
        const QModelIndex next = moveCursor(action, Qt::NoModifier);
        if (!next.isValid()) return;
        setCurrentIndex(next);
        if (openNext && (model()->flags(next) & Qt::ItemIsEditable)) edit(next);
    }

    void pressReference()
    {
        if (editing()) emit m_list.referenceClicked(editRow(), fieldOf(m_editIndex));
    }

    // Keys and focus of an open editor (the delegate's filter).
    bool editorEvent(QWidget* editor, QEvent* event)
    {
        if (editor != m_editor) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // The grid's keys are the editor's, not a window's shortcuts.
            auto* k = static_cast<QKeyEvent*>(event);
            if (isEnterKey(k) || k->key() == Qt::Key_Escape || k->key() == Qt::Key_F2) {
                event->accept();
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const bool combo = qobject_cast<QComboBox*>(editor) != nullptr;
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (!finishEdit()) focusEditor();
                return true;
            case Qt::Key_Tab: moveFromEditor(MoveNext, true); return true;
            case Qt::Key_Backtab: moveFromEditor(MovePrevious, true); return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                if (combo) return false;  // they choose in the drop-down
                moveFromEditor(k->key() == Qt::Key_Up     ? MoveUp
                               : k->key() == Qt::Key_Down ? MoveDown
                               : k->key() == Qt::Key_PageUp ? MovePageUp
                                                            : MovePageDown,
                               false);
                return true;
            case Qt::Key_Escape:
                cancelEdit();
                return true;
            case Qt::Key_F2:
                if (m_model.columnEditor(fieldOf(m_editIndex)).kind == VouchListModel::EditorKind::Reference)
                    pressReference();
                return true;
            default: return false;
            }
        }
        if (event->type() == QEvent::FocusOut && !m_checking) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A drop-down's list, a message box or another window: the edit
            // stays pending.
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
            QPointer<QWidget> left = editor;
            QTimer::singleShot(0, this, [this, left] {
                if (!left || left != m_editor || !editing()) return;
                // Only a control of the same window takes the focus from the
                // grid; a list, a box or another window leaves it pending.
                const QWidget* now = QApplication::focusWidget();
                if (!now || now == left || left->isAncestorOf(now) || now->window() != left->window()) return;
                if (!finishEdit()) focusEditor();
            });
        }
        return false;
    }

    using QTableView::edit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (!m_model.editMode()) return QTableView::edit(index, trigger, event);
        if (editing() && index != m_editIndex) return false;  // one edit at a time
        m_typedStart = trigger == AnyKeyPressed;
        const bool opened = QTableView::edit(index, trigger, event);
        m_typedStart = false;
        return opened;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const QModelIndex cur = currentIndex();
        const int row = cur.isValid() ? VouchListModel::listRow(cur.row()) : 0;
        if (!editing() && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
            m_model.isDataRow(row) && !(model()->flags(cur) & Qt::ItemIsUserCheckable)) {
            emit m_list.cellActivated(row, fieldOf(cur));
            if (m_model.editMode()) return;  // a space opens no editor
        }
        if (m_model.editMode() && !editing() && event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier &&
            m_model.columnEditor(fieldOf(cur)).kind == VouchListModel::EditorKind::Reference) {
            if (m_model.isCellEditable(row, fieldOf(cur)) && edit(cur, EditKeyPressed, event)) pressReference();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A click elsewhere leaves the cell: only once the edit is taken.
        if (editing() && indexAt(event->position().toPoint()) != m_editIndex && !finishEdit()) {
            focusEditor();
            event->accept();
            return;
        }
        QTableView::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (editing() && indexAt(event->position().toPoint()) != m_editIndex) {
            event->accept();
            return;
        }
        QTableView::mouseDoubleClickEvent(event);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        // Whatever moves the current cell away from a pending edit ends it
        // first; a refused edit keeps its cell current.
        if (editing() && !m_restoring && current != m_editIndex && !finishEdit()) {
            m_restoring = true;
            selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_restoring = false;
            focusEditor();
            return;
        }
        QTableView::currentChanged(current, previous);
    }

    void commitData(QWidget* editor) override
    {
        if (!m_model.editMode()) QTableView::commitData(editor);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (editor == m_editor) {
            m_editor = nullptr;
            m_editIndex = QPersistentModelIndex();
        }
        QTableView::closeEditor(editor, hint);
    }

private:
    VouchList& m_list;
    VouchListModel& m_model;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editIndex;
    bool m_typedStart = false;
    bool m_checking = false;
    bool m_restoring = false;
};

ListCellDelegate::ListCellDelegate(ListGrid& grid, VouchList& list) : QStyledItemDelegate(&grid), m_grid(grid), m_list(list) {}

QWidget* ListCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int row = VouchListModel::listRow(index.row());
    const QString field = m_grid.fieldOf(index);
    const VouchListModel::ColumnEditor spec = m_list.model().columnEditor(field);
    QWidget* editor = nullptr;
    if (spec.kind == VouchListModel::EditorKind::DropDown) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(spec.items);
        VouchList* list = &m_list;
        QObject::connect(combo, &QComboBox::activated, combo, [list, combo, row, field](int i) {
            emit list->dropDownChosen(row, field, combo->itemText(i));
        });
        combo->lineEdit()->installEventFilter(const_cast<ListCellDelegate*>(this));
        editor = combo;
    } else {
        editor = new QLineEdit(parent);
    }
    QLineEdit* line = lineOf(editor);
    line->setValidator(new EntryValidator(spec, line));
    if (spec.kind == VouchListModel::EditorKind::Number) {
        line->setMaxLength(VouchListModel::kNumberLength);
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (spec.kind == VouchListModel::EditorKind::Reference) {
        QAction* button = line->addAction(referenceIcon(), QLineEdit::TrailingPosition);
        button->setToolTip(QStringLiteral("参照 (F2)"));
        ListGrid* grid = &m_grid;
        QObject::connect(button, &QAction::triggered, editor, [grid] { grid->pressReference(); });
    }
    m_grid.editorCreated(editor, index);
    return editor;
}

void ListCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (editor->property("listFilled").toBool()) return;
    editor->setProperty("listFilled", true);
    // Typing into a cell replaces its text; F2 or a double-click edits it.
    ListGrid::setEditorText(editor, m_grid.takeTypedStart() ? QString() : index.data(Qt::DisplayRole).toString());
}

bool ListCellDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    // A drop-down's own line reports for the drop-down.
    if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo && combo->lineEdit() == w) w = combo;
    return m_grid.editorEvent(w, event);
}

// --- the view

VouchList::VouchList(QWidget* parent)
    : QWidget(parent), m_model(new VouchListModel(this)), m_view(new ListGrid(*this, *m_model))
{
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->horizontalHeader()->setSectionsMovable(false);

    m_locateBar = new QWidget(this);
    auto* lb = new QHBoxLayout(m_locateBar);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(new QLabel(QStringLiteral("查找内容"), m_locateBar));
    m_locateText = new QLineEdit(m_locateBar);
    lb->addWidget(m_locateText, 1);
    auto* next = new QPushButton(QStringLiteral("下一个"), m_locateBar);
    lb->addWidget(next);
    m_locateBar->hide();
    connect(next, &QPushButton::clicked, this, [this] { locateNext(m_locateText->text()); });
    connect(m_locateText, &QLineEdit::returnPressed, this, [this] { locateNext(m_locateText->text()); });

    m_pageStrip = new QWidget(this);
    auto* ps = new QHBoxLayout(m_pageStrip);
    ps->setContentsMargins(0, 0, 0, 0);
    m_pageLabel = new QLabel(m_pageStrip);
    m_pageLabel->setObjectName(QStringLiteral("labPage"));
    ps->addWidget(m_pageLabel);
    ps->addWidget(new QLabel(QStringLiteral("页大小"), m_pageStrip));
    m_pageSize = new QLineEdit(m_pageStrip);
    m_pageSize->setObjectName(QStringLiteral("txtPageSize"));
    m_pageSize->setMaximumWidth(70);
    ps->addWidget(m_pageSize);
    ps->addWidget(new QLabel(QStringLiteral("转到页"), m_pageStrip));
    m_goTo = new QLineEdit(m_pageStrip);
    m_goTo->setObjectName(QStringLiteral("txtGoto"));
    m_goTo->setMaximumWidth(60);
    ps->addWidget(m_goTo);
    const std::tuple<const char*, const char*, void (VouchList::*)()> buttons[] = {
        {"labOk", "确定", &VouchList::goToTypedPage},     {"labFirst", "首页", &VouchList::firstPage},
        {"labPrevious", "上一页", &VouchList::previousPage}, {"labNext", "下一页", &VouchList::nextPage},
        {"labLast", "末页", &VouchList::lastPage},
    };
    for (const auto& [name, caption, slot] : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(caption), m_pageStrip);
        b->setObjectName(QLatin1String(name));
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        // Links of the strip: blue under the mouse.
        b->setStyleSheet(QStringLiteral("QPushButton:hover:enabled { color: blue; }"));
        connect(b, &QPushButton::clicked, this, slot);
        ps->addWidget(b);
        m_pageButtons << b;
    }
    connect(m_goTo, &QLineEdit::returnPressed, this, &VouchList::goToTypedPage);
    connect(m_pageSize, &QLineEdit::returnPressed, this, &VouchList::goToTypedPage);
    connect(m_goTo, &QLineEdit::editingFinished, this, [this] { checkGoToBox(); });
    connect(m_pageSize, &QLineEdit::editingFinished, this, [this] { checkPageSizeBox(); });
    ps->addStretch(1);
    m_pageStrip->hide();
    setPageInfo(1, 1, m_pageSizeValue);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_locateBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_pageStrip);

    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = VouchListModel::listRow(index.row());
        const QString field = m_view->fieldOf(index);
        emit rowDoubleClicked(row, field);
        if (m_model->isDataRow(row) && !m_view->editing()) emit cellActivated(row, field);
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!endEdit()) return;
        emit headerClicked(m_view->fieldOf(m_model->index(0, section)));
    });
    const QPalette ownPalette = m_view->palette();
    connect(m_model, &VouchListModel::editModeChanged, this, [this, ownPalette](bool on) {
        if (!on) m_view->cancelEdit();
        m_view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
        // The list's own colour behind the cells that take no input.
        QPalette p = ownPalette;
        if (on) p.setColor(QPalette::Base, ownPalette.color(QPalette::Window));
        m_view->setPalette(p);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) emit rowSelected(VouchListModel::listRow(current.row()));
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, &VouchList::applyColumnLayout);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { fitFigures(); });
}

VouchList::~VouchList() = default;

namespace {

// The nearest whole pixel, so a stored width of whole fives of twips shows
// within 5 twips of itself and never reads back as moved.
int pixelsOf(int twips)
{
    return std::max(1, (twips + VouchListModel::kTwipsPerPixel / 2) / VouchListModel::kTwipsPerPixel);
}

}  // namespace

void VouchList::setColumns(const QList<ColItem>& layout)
{
    m_model->setColumns(layout);
    applyColumnLayout();
}

void VouchList::applyColumnLayout()
{
    const QList<ColItem>& cols = m_model->columns();
    m_fitted.clear();
    for (int c = 0; c < cols.size(); ++c) {
        m_view->setColumnHidden(c, !cols[c].Visible);
        if (cols[c].Visible) m_view->setColumnWidth(c, pixelsOf(cols[c].Width));
    }
    fitFigures();
}

void VouchList::fitFigures()
{
    const QList<ColItem>& cols = m_model->columns();
    if (m_model->rowCount() == 0) return;
    const QFontMetrics fm = m_view->fontMetrics();
    const int pad = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 2;
    for (int c = 0; c < cols.size(); ++c) {
        if (!cols[c].Visible) continue;
        const bool figures = alignmentOf(cols[c].Align) & Qt::AlignRight;
        const int needs = NeededColumnWidth(*m_model, c, 0, figures, fm, pad);
        if (m_view->columnWidth(c) < needs) {
            m_view->setColumnWidth(c, needs);
            m_fitted.insert(c, needs);
        }
    }
}

void VouchList::setFixedCols(int n)
{
    if (!m_frozen) {
        if (n <= 0) return;
        m_frozen = new FrozenColumns(m_view);
    }
    m_frozen->setCount(n);
}

int VouchList::fixedCols() const { return m_frozen ? m_frozen->count() : 0; }

int VouchList::colWidth(const QString& field) const
{
    const int c = m_model->columnOf(field);
    if (c < 0 || m_view->isColumnHidden(c)) return 0;
    return m_view->columnWidth(c) * VouchListModel::kTwipsPerPixel;
}

void VouchList::setColWidth(const QString& field, int twips)
{
    const int c = m_model->columnOf(field);
    if (c >= 0) m_view->setColumnWidth(c, pixelsOf(twips));
}

bool VouchList::widthsChanged(const QList<ColItem>& layout, int threshold) const
{
    for (const ColItem& c : layout) {
        const int col = m_model->columnOf(c.FieldName);
        if (!c.Visible || col < 0) continue;
        // A column the list widened for its figures is not the user's change.
        if (m_fitted.value(col, -1) == m_view->columnWidth(col)) continue;
        if (std::abs(colWidth(c.FieldName) - c.Width) > threshold) return true;
    }
    return false;
}

void VouchList::takeWidths(QList<ColItem>& layout) const
{
    for (ColItem& c : layout)
        if (c.Visible && m_model->columnOf(c.FieldName) >= 0) c.Width = colWidth(c.FieldName);
}

int VouchList::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? VouchListModel::listRow(i.row()) : 0;
}

QTableView* VouchList::view() const { return m_view; }

void VouchList::setCurrentRow(int row)
{
    if (row < 1 || row > m_model->TotalsRow() || !endEdit()) return;
    const QModelIndex cur = m_view->currentIndex();
    m_view->setCurrentIndex(m_model->index(row - 1, cur.isValid() ? cur.column() : 0));
}

void VouchList::setCurrentCell(int row, const QString& field)
{
    const int c = m_model->columnOf(field);
    if (row < 1 || row > m_model->TotalsRow() || c < 0 || !endEdit()) return;
    m_view->setCurrentIndex(m_model->index(row - 1, c));
}

bool VouchList::isEditing() const { return m_view->editing(); }

QWidget* VouchList::editor() const { return m_view->editorWidget(); }

bool VouchList::endEdit()
{
    if (m_view->finishEdit()) return true;
    m_view->focusEditor();
    return false;
}

bool VouchList::openEditor(int row, const QString& field)
{
    if (!m_model->isCellEditable(row, field) || !endEdit()) return false;
    const QModelIndex at = m_model->index(row - 1, m_model->columnOf(field));
    m_view->setCurrentIndex(at);
    m_view->edit(at);
    m_view->focusEditor();
    return m_view->editing();
}

bool VouchList::setEditorText(const QString& text)
{
    QWidget* e = m_view->editorWidget();
    if (!e) return false;
    ListGrid::setEditorText(e, text);
    return true;
}

QString VouchList::currentField() const
{
    const QModelIndex i = m_view->currentIndex();
    const QList<ColItem>& cols = m_model->columns();
    return i.isValid() && i.column() < cols.size() ? cols[i.column()].FieldName : QString();
}

bool VouchList::locateBarVisible() const { return !m_locateBar->isHidden(); }

void VouchList::setLocateBarVisible(bool on)
{
    m_locateBar->setVisible(on);
    if (on) m_locateText->setFocus();
}

bool VouchList::locateNext(const QString& text)
{
    // Down the rows read so far, then on through the rows not read yet,
    // and round to the top only once the end of the list was read.
    int row = m_model->locate(text, currentRow(), !m_model->canFetchMore());
    while (row == 0 && m_model->canFetchMore()) {
        const int read = m_model->Rows() - 1;
        m_model->fetchMore();
        row = m_model->locate(text, read, !m_model->canFetchMore());
    }
    if (row == 0) return false;
    setCurrentRow(row);
    return true;
}

void VouchList::setPaged(bool paged) { m_pageStrip->setVisible(paged); }

bool VouchList::isPaged() const { return !m_pageStrip->isHidden(); }

void VouchList::setPageInfo(int page, int pageCount, int pageSize)
{
    m_pageCount = std::max(1, pageCount);
    m_page = std::clamp(page, 1, m_pageCount);
    m_pageLabel->setText(pageText());
    m_pageSizeValue = std::max(1, pageSize);
    m_pageSize->setText(QString::number(m_pageSizeValue));
    m_goTo->setText(QString::number(m_page));
    m_goTo->setStyleSheet(QString());
    // No way back from the first page, none on from the last.
    m_pageButtons[1]->setEnabled(m_page > 1);
    m_pageButtons[2]->setEnabled(m_page > 1);
    m_pageButtons[3]->setEnabled(m_page < m_pageCount);
    m_pageButtons[4]->setEnabled(m_page < m_pageCount);
}

bool VouchList::validPageSize(const QString& text, int* size)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v <= 0 || v >= 2147483647LL) return false;
    if (size) *size = int(v);
    return true;
}

bool VouchList::checkGoToBox()
{
    const QString t = m_goTo->text().trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    const bool refused = (ok && v <= 0) || (!t.isEmpty() && (!ok || v > m_pageCount));
    m_goTo->setStyleSheet(refused ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    if (refused) m_goTo->setFocus();
    return !refused;
}

bool VouchList::checkPageSizeBox()
{
    int size = 0;
    if (!validPageSize(m_pageSize->text(), &size)) {
        m_pageSize->setFocus();
        return false;
    }
    if (size != m_pageSizeValue) {
        m_pageSizeValue = size;
        emit pageSizeEntered(size);
    }
    return true;
}

QString VouchList::pageText() const { return QStringLiteral("第%1/%2页").arg(m_page).arg(m_pageCount); }

void VouchList::requestPage(int page)
{
    emit pageRequested(std::clamp(page, 1, m_pageCount), m_pageSizeValue);
}

void VouchList::goToTypedPage()
{
    int size = 0;
    if (validPageSize(m_pageSize->text(), &size)) m_pageSizeValue = size;
    bool ok = false;
    const int page = m_goTo->text().trimmed().toInt(&ok);
    if (m_beyond == BeyondPage::First && (!ok || page > m_pageCount || page < 1)) {
        requestPage(1);
        return;
    }
    requestPage(ok ? page : m_page);
}

print::PrintControl& VouchList::printControl()
{
    if (!m_print) {
        m_print = new print::PrintControl(this);
        m_print->SetOwner(this);
        connect(m_print, &print::PrintControl::formatChanged, this, [this](const QString& a, const QString& b) {
            m_storedFormat = a + b;
            emit printFormatChanged(a + b);
        });
    }
    return *m_print;
}

bool VouchList::preparePrint()
{
    // The list of the condition is printed, not the rows read so far.
    m_model->fetchAll();
    if (!printControl().SetDataStyleXML(m_model->printData(m_title, m_tail), false, m_model->printFormat(m_storedFormat),
                                        false, QStringLiteral("Default")))
        throw Error(50211, QStringLiteral("VouchList"), QStringLiteral("打印格式不是有效的XML"));
    return true;
}

void VouchList::print()
{
    preparePrint();
    m_print->DoPrint();
}

void VouchList::preview()
{
    preparePrint();
    m_print->PrintPreview();
}

int VouchList::output()
{
    preparePrint();
    int answer = 0;
    m_print->ExportToFile(answer);
    return answer;
}

}  // namespace arap
