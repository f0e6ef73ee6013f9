// The model of the list control: columns and formats, the rows bound or read
// by window from a feed, ticks, editing, sorting and the Qt model.
#include "platform/ui/VouchList.h"

#include "platform/db/Error.h"
#include "platform/text/ByteText.h"
#include "platform/text/DateText.h"
#include "platform/ui/VouchListKit.h"

#include <QColor>
#include <QLocale>

#include <algorithm>
#include <new>
#include <numeric>

namespace arap {

namespace {

// The mark setTicked and tickAll store in the tick column. isTicked tests only for non-empty text,
// so whatever else is written there through setText counts as a tick too.
const QString kTicked = QStringLiteral("Y");
// Field names are lower-cased on the way into the lookup tables and again when they are looked up;
// a table filled without this would miss names that differ only in case.
QString key(const QString& field) { return field.toLower(); }

// Decimals and grouping of a number format such as "#,##0.00".
struct NumberFormat {
    bool number = false;
    bool grouped = false;
    int decimals = 0;
};

// Reads the decimals off the position of the point: "#,##0.00" has 8 characters with the point at
// index 5, so 8 − 5 − 1 = 2. A format that starts with neither '#' nor '0', or is empty, comes
// back with number false, and formattedValue then leaves plain values as they are.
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

// formattedValue asks this before it tries the format as a number.
bool isDateFormat(const QString& format) { return format.contains(QLatin1String("yy"), Qt::CaseInsensitive); }

// "yyyy-mm-dd" as the list formats write it, in Qt's letters.
QString qtDateFormat(const QString& format)
{
    QString f = format;
    // Qt reads "MM" as the month and "mm" as minutes, so "yyyy-mm-dd" has to become "yyyy-MM-dd".
    // The next replacement turns back those that a colon follows, and so must run second.
    f.replace(QLatin1String("mm"), QLatin1String("MM"));
    f.replace(QLatin1String("MM:"), QLatin1String("mm:"));  // minutes after an hour
    return f;
}

}  // namespace

// --- the model

VouchListModel::VouchListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rows hold their cells by column position, and locks are kept by column number as well. Both are
// dropped here, since under a new layout they would belong to other columns; rows have to be bound
// again afterwards.
void VouchListModel::setColumns(const QList<ColItem>& layout)
{
    beginResetModel();
    m_cols = layout;
    // Stable, so columns that share a Pos keep the order the layout gave them.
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
        // After this a column's Pos equals its index in m_cols and its Qt column. Should two
        // columns bear the same name, the later one is what columnOf finds.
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
    // Without columns there is no valid index to report the totals row with.
    if (columnCount() > 0) emitTotalsChanged();
}

bool VouchListModel::isForeign(int col) const
{
    return col >= 0 && col < m_cols.size() && m_foreignFields.contains(key(m_cols[col].FieldName));
}

bool VouchListModel::mixedCurrencies() const
{
    // A feed's answer was worked out for the whole condition in bindFeed, so rows still unread
    // count as well. Without a feed the loaded rows are compared with the first one, trimmed; a
    // blank currency next to a filled one makes the list mixed.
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

// Skips the tick column even when it is visible. With no other column shown the result is −1,
// which matches no column, so data() writes no caption.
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

// Looks up the source position of the columns once, then copies row by row. Cells whose field the
// record set lacks, or that lie beyond the end of a short row, stay invalid variants, which show
// as empty.
QList<QVariantList> VouchListModel::shaped(const RecordSet& rs) const
{
    QList<int> source;  // record-set field of each column, -1 none
    for (const ColItem& c : m_cols) source << rs.fieldIndex(c.FieldName);
    const int tick = columnOf(kSelCol);
    QList<QVariantList> rows;
    rows.reserve(rs.recordCount());
    // Depends on m_feed and m_tickAll, so callers must set both before shaping. bind drops the
    // feed first and gets unticked rows; a sort of a list read on demand keeps m_tickAll, so the
    // rows read again come ticked.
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
    // From here on the sums and the row count come from the loaded rows. In append mode that
    // includes rows an earlier feed had read, as they stay in the list.
    m_feed.reset();
    m_baseFeed.reset();
    m_exhausted = true;
    QList<QVariantList> rows = shaped(rs);
    beginResetModel();
    if (!m_append) {
        m_rows.clear();
        m_locked.clear();
    }
    // m_locked runs parallel to m_rows, one set per data row. Whatever adds, removes or reorders
    // rows must do the same to it, or locks would slip to other rows and lookups could run past
    // its end.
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
    // With a limit of 0 the test for a short window could not succeed, and fetchMore would go on
    // asking without reaching the end.
    windowRows = std::max(1, windowRows);
    // Both statements, this window and the totals below, run before a member is changed. That
    // order is what leaves the list as it was when either throws.
    const RecordSet first = feed.window(0, windowRows);
    // The summed columns the rows have, under the names the rows give them.
    QStringList money, numbers;
    // Columns not marked Sum, or not among the rows read, are left out of the totals statement;
    // the rest are split so that amounts are added as Money and other figures as doubles.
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
    // One entry per grid column, so the sums can be reached by column index; columns without a sum
    // stay at zero.
    m_feedMoney = QList<Money>(m_cols.size());
    m_feedNumber = QList<double>(m_cols.size(), 0.0);
    for (int c = 0; c < m_cols.size(); ++c) {
        const int f = totals.fieldIndex(m_cols[c].FieldName);
        if (f < 0 || !m_cols[c].Sum) continue;
        if (isMoney(c)) m_feedMoney[c] = totals.at(0, f).toMoney();
        else m_feedNumber[c] = totals.at(0, f).toDouble();
    }
    // The two values the totals give for the currency column are compared as text: if they differ,
    // the condition spans more than one currency. Rows without that column count as not mixed.
    m_feedMixed = !spanned.isEmpty() && totals.at(0, QStringLiteral("cSpanLeast")).toString()
                                            != totals.at(0, QStringLiteral("cSpanMost")).toString();
    // Has to be cleared before loadFirst, because shaped reads it; otherwise a new condition would
    // open with its rows ticked.
    m_tickAll = false;
    m_baseFeed = feed;
    loadFirst(feed, first);
}

// Shared by bindFeed and a sort of a list read on demand. It replaces the rows and clears their
// locks, but leaves the condition's count and sums alone, since sorting changes neither.
void VouchListModel::loadFirst(const RowFeed& feed, const RecordSet& first)
{
    m_feed = feed;
    QList<QVariantList> rows = shaped(first);
    m_nextOffset = rows.size();
    // Only a short window proves the end. A condition of exactly 200 rows read 200 at a time is
    // not yet exhausted here; the next read, at offset 200, returns nothing and settles it.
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

// Reads up to `limit` rows from m_nextOffset and puts them behind the loaded ones. The offset
// moves by the rows received, not by the limit.
void VouchListModel::readWindow(int limit)
{
    RecordSet rs;
    try {
        rs = m_feed->window(m_nextOffset, limit);
    } catch (const Error& e) {
        // Marking the end stops the loop in fetchAll and keeps the view from asking for the same
        // window over and over. No further rows are read until the list is bound or sorted again.
        m_exhausted = true;
        emit fetchFailed(e.description());
        return;
    }
    QList<QVariantList> rows = shaped(rs);
    m_exhausted = rows.size() < limit;
    if (rows.isEmpty()) return;
    // With 200 rows loaded the data rows are model rows 0 … 199 and the totals row is 200.
    // Inserting 200 more at 200 … 399 pushes the totals row to 400, and rowsFetched reports list
    // rows 201 … 400.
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

// Ends on a short, empty or failed window. It returns normally after a failure too, so a caller
// that needs the whole condition has to watch fetchFailed.
void VouchListModel::fetchAll()
{
    // Larger windows: every row is wanted, in as few statements as will do.
    while (canFetchMore()) readWindow(std::max(m_windowRows, 5000));
}

// If 1000 rows matched, 200 were read and 5 of those have since left the condition, the count
// falls to 995 and the next window starts at 195; at 200 it would skip five unread rows. This
// holds only when the rows that left were among those read. Loaded rows and sums are not touched,
// and an Error from the statement passes to the caller.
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
    // Must come before the isDataRow test, which refuses the totals row. Foreign amounts over
    // mixed currencies are withheld here, not in moneySum, so a direct call to moneySum still
    // returns the figure.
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
    // The totals row exists even in an empty list, so these indexes are valid as soon as there is
    // a column.
    if (!m_cols.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// The point may stand first or after a single '0': "0.00" and ".000" pass, while "10.00" and
// "-0.00" fail because their point is at index 2. "0." fails for having no decimals, and seven
// zeros after the point are one too many.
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
    // Works on the formatted text, so a small value that rounds to "0.00" is blanked as well.
    // Column 0 is exempt.
    if (m_blankZeros && col > 0 && isZeroText(text)) return {};
    return text;
}

// A date format is tried first, then the amount column, then a plain number; text that cannot be
// read as the format asks is shown unchanged instead of being lost.
QString VouchListModel::formattedValue(int col, const QVariant& v) const
{
    if (v.isNull() || !v.isValid()) return {};
    const QString format = m_formats.value(key(m_cols[col].FieldName));
    if (isDateFormat(format)) {
        // The first ten characters hold a date such as "2024-01-31"; a time behind it is cut off
        // before reading.
        const QDate d = readDate(v.toString().left(10));
        return d.isValid() ? d.toString(qtDateFormat(format)) : v.toString();
    }
    // The column's own format wins over the decimals and grouping of its number editor, which
    // apply only when no format is set.
    NumberFormat nf = numberFormat(format);
    if (const ColumnEditor* e = editorOf(col); format.isEmpty() && e && e->kind == EditorKind::Number)
        nf = NumberFormat{true, e->grouped, e->decimals};
    if (isMoney(col)) {
        const Money m = Money::fromVariant(v);
        // Amounts show two decimals unless a number format or number editor says otherwise, and
        // four at most: "0.00000000" asks for eight and gets four.
        const int decimals = nf.number ? std::min(nf.decimals, 4) : 2;
        return nf.grouped ? m.toGroupedString(decimals) : m.toString(decimals);
    }
    if (!nf.number) return v.toString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    QLocale c = QLocale::c();
    // The C locale leaves out group separators by default, so grouping is switched on by clearing
    // the options, not by adding one.
    if (!nf.grouped) c.setNumberOptions(QLocale::OmitGroupSeparator);
    else c.setNumberOptions({});
    return c.toString(d, 'f', nf.decimals);
}

// The direct write: it looks at neither edit mode, locks nor the owner's check. User edits come
// through editCell, while ticks and owner code may call this straight.
bool VouchListModel::setText(int row, const QString& field, const QString& text)
{
    const int c = columnOf(field);
    if (c < 0 || !isDataRow(row)) return false;
    QVariant v(text);
    // Amounts are stored as Money values rather than as typed, so sums and sorting need no further
    // parsing. A text that does not parse is stored as a zero amount.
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
    // A changed currency can make a list bound from a record set mixed, or single again, and so
    // empty or fill the foreign totals.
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
            // The cell values are needed for the subtraction, so this runs before the row is
            // removed.
            if (!m_cols[c].Sum) continue;
            if (isMoney(c)) m_feedMoney[c] -= Money::fromVariant(m_rows[row - 1][c]);
            else m_feedNumber[c] -= m_rows[row - 1][c].toDouble();
        }
        m_conditionRows = std::max<qint64>(0, m_conditionRows - 1);
        m_nextOffset = std::max<qint64>(0, m_nextOffset - 1);
    }
    // List row 3 is model row 2, hence the −1 here and wherever rows are reached by list number.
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
        // The first ticked row in list order keeps its tick; the others lose theirs.
        const QList<int> ticked = tickedRows();
        for (int i = 1; i < ticked.size(); ++i) setTicked(ticked[i], false);
    }
}

bool VouchListModel::isTicked(int row) const { return !text(row, kSelCol).isEmpty(); }

void VouchListModel::setTicked(int row, bool on)
{
    if (!isDataRow(row)) return;
    // tickedRows returns a finished list, so unticking inside the loop does not disturb it. Moving
    // a tick emits ticksChanged for the row that loses it and again for the one that gains it; a
    // listener sees no tick in between.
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
    // Written straight into the cells, so a long list sends one ticksChanged instead of one per
    // row as setTicked would.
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
    // The kept sum covers rows not read yet. It was gathered for summed columns only, so another
    // column gives zero here, whereas a list without a feed adds up whichever column is asked for.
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

// Searches the loaded rows only; a list read on demand is not read further for it.
int VouchListModel::locate(const QString& text, int after, bool wrap) const
{
    const QString wanted = text.trimmed();
    const int n = int(m_rows.size());
    if (wanted.isEmpty() || n == 0) return 0;
    const int start = std::clamp(after, 0, n);
    const int steps = wrap ? n : n - start;
    for (int step = 1; step <= steps; ++step) {
        // With 5 rows and `after` 4, the steps visit rows 5, 1, 2, 3 and 4, so the starting row
        // comes last and is found again if nothing else matches. Without wrapping there is one
        // step, row 5. An `after` of 0 starts at row 1.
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
    // Named initializers have to follow the order in which the struct declares its members; those
    // left out keep their defaults.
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
    // Background and editable flags depend on the mode, so the whole grid is redrawn.
    if (!m_cols.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit editModeChanged(on);
}

// The pointer leads into m_editors and is good until that table changes. A column without an
// editor gives null, where columnEditor gives a default one of kind None.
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
    // Locks are kept by column number and move with their row when sortRows reorders the list.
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
    // An unknown field gives column −1 and so no editor, which ends the test before the locks are
    // consulted.
    return e && e->kind != EditorKind::None && !m_locked[row - 1].contains(c);
}

QString VouchListModel::fitEntry(const ColumnEditor& editor, const QString& text)
{
    switch (editor.kind) {
    case EditorKind::None: return text;
    case EditorKind::Number: {
        // Filters characters without judging the number: "1,2a3.5" becomes "1,23.5", but "--1"
        // passes too. Whether the result makes sense is left to the check and to parsing.
        QString out;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if ((u >= u'0' && u <= u'9') || u == u'-' || u == u',' || u == u'.') out += ch;
        }
        return out.left(kNumberLength);
    }
    // Text, drop-down and reference entries share the byte limit, which counts bytes rather than
    // characters.
    default: return editor.maxBytes > 0 ? LeftByte(text, editor.maxBytes) : text;
    }
}

QString VouchListModel::entryText(const QString& field, const QString& text) const
{
    return fitEntry(columnEditor(field), text);
}

// The order matters: the text is fitted first, so the check sees what the editor would take, and
// the check may then rewrite it before it is stored. That rewritten text is not fitted again.
// `held` is written only when the edit fails.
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
        // The feed is asked for the field as its own rows spell it. A column the rows do not have
        // cannot be sorted by, and the list stays as it is.
        const auto f = std::find_if(m_feedFields.cbegin(), m_feedFields.cend(),
                                    [&](const QString& n) { return n.compare(field, Qt::CaseInsensitive) == 0; });
        if (f == m_feedFields.cend()) return;
        // Sorted from the feed as it was bound, not from the one in use, so a second sort replaces
        // the first instead of piling on top of it.
        const RowFeed sorted = m_baseFeed->sortedBy(*f, descending);
        // The window is read before loadFirst changes the list, so a failing statement leaves the
        // present rows in place.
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
            // Sorts by what the user sees, so a zero blanked by setBlankZeros counts as empty and
            // comes first.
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
    // Row numbers are sorted instead of the rows, so the same order can be applied to rows, locks
    // and Qt's indexes alike.
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Key& x = keys[a];
        const Key& y = keys[b];
        // Two empty keys compare as equal and keep their order. Keys 5, empty, 3 give the order 1,
        // 2, 0.
        if (x.empty || y.empty) return x.empty && !y.empty;
        switch (as) {
        case SortAs::Text: return x.text < y.text;
        case SortAs::Date: return x.date < y.date;
        case SortAs::Number: return isMoney(c) ? x.amount < y.amount : x.number < y.number;
        }
        return false;
    });
    // Reversing the finished order puts empty cells last and also turns round rows with equal
    // keys: 1, 2, 0 becomes 0, 2, 1.
    if (descending) std::reverse(order.begin(), order.end());

    // Qt requires this signal before the rows move and layoutChanged after the indexes are
    // remapped; views rely on the pair to carry the selection and current cell along.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<QVariantList> rows;
    QList<QSet<int>> locked;
    QList<int> newRowOf(n);
    for (int i = 0; i < n; ++i) {
        rows << m_rows[order[i]];
        locked << m_locked[order[i]];
        // The inverse of `order`: for 1, 2, 0 it holds 2, 0, 1, so old row 0 is found at new row
        // 2.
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
        // The tick column shows a check box through CheckStateRole; its stored mark must not
        // appear as text beside it.
        if (tickCol) return {};
        // The caption gives way when the first shown column is itself summed, as it would hide
        // that sum.
        if (row == TotalsRow() && c == firstShownColumn() && !m_cols[c].Sum) return kTotalsCaption;
        return formatted(c, value(row, m_cols[c].FieldName));
    // The stored value without its format, so an editor does not start from rounded or blanked
    // text.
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
    // In edit mode the result is editCell's, so a refusal by the check reaches the view as false.
    // Ticks arrive under CheckStateRole and go past this branch.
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
    // The totals row gets no check box: it is not a data row, and setData refuses a tick there as
    // well.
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

}  // namespace arap
