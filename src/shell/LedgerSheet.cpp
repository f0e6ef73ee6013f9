/*
 * Keeps the rows of a grid as packed UTF-8 texts in large blocks, with a small reference per row
 * that gives block, offset, length and colour. New texts are copied in by place(), found again
 * through bytes() and cut into cells on demand. Two row counts run side by side: the rows stored
 * and the rows the views have been told of, which differ only while Redraw is off. In that state
 * changes are stored quietly, and setRedraw(true) announces them together.
 */
#include "shell/LedgerSheet.h"

#include "platform/text/TokenText.h"

#include <QSignalBlocker>
#include <algorithm>
#include <cstring>

namespace arap {

namespace {

// Row texts go into blocks of this size, so a million rows are a few
// hundred allocations and growing never copies what is kept.
constexpr std::uint32_t kChunkBytes = 1u << 20;
// Cutting to at most this many rows moves them into fresh blocks and frees
// the old ones (the usual "back to the header" of a new query).
constexpr int kCompactRows = 64;

// The col-th TAB-separated cell of a row; empty past its last cell.
QByteArrayView cellOf(QByteArrayView row, int col)
{
    // An empty row may have no storage at all: memchr must not see its null.
    if (row.isEmpty()) return {};
    const char* p = row.data();
    const char* end = p + row.size();
    // Each pass steps over one TAB: for "a\tb\tc" and column 2 it passes two and leaves p at "c".
    for (int c = 0; c < col; ++c) {
        const void* tab = std::memchr(p, '\t', std::size_t(end - p));
        if (!tab) return {};
        p = static_cast<const char*>(tab) + 1;
    }
    // After a trailing TAB p already equals end, so nothing is searched and the last cell comes
    // out empty.
    const void* tab = std::memchr(p, '\t', std::size_t(end - p));
    return QByteArrayView(p, tab ? static_cast<const char*>(tab) : end);
}

}  // namespace

LedgerSheet::LedgerSheet(QObject* parent) : GridSheet(parent) { setTypeName(kZorvGridSp); }

LedgerSheet::~LedgerSheet() = default;

// The row must exist; there is no range check. The view points into a block and holds until
// dropStorage() frees it or rewrite() overwrites it. Adding rows leaves it valid, since growing
// m_chunks moves only the pointers.
QByteArrayView LedgerSheet::bytes(int row) const
{
    const RowRef& r = m_rows[std::size_t(row)];
    // An empty row owns no bytes, and block 0 may not exist, so this must come before m_chunks is
    // indexed.
    if (r.length == 0) return {};
    return QByteArrayView(m_chunks[r.chunk].get() + r.offset, r.length);
}

// Copies the text behind the last one used and returns its reference, without a colour. The caller
// puts the reference into m_rows.
LedgerSheet::RowRef LedgerSheet::place(QByteArrayView text)
{
    RowRef ref;
    const auto length = std::uint32_t(text.size());
    if (length == 0) return ref;
    // Only the last block is tried. With 1048570 of 1048576 bytes used, a 10-byte text opens a new
    // block and the 6 bytes left stay unused. A text longer than kChunkBytes gets a block of
    // exactly its own size.
    if (m_chunks.empty() || m_chunkCapacity.back() - m_lastUsed < length) {
        const std::uint32_t capacity = std::max(kChunkBytes, length);
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(capacity));
        m_chunkCapacity.push_back(capacity);
        m_lastUsed = 0;
    }
    ref.chunk = std::uint32_t(m_chunks.size() - 1);
    ref.offset = m_lastUsed;
    ref.length = length;
    std::memcpy(m_chunks.back().get() + m_lastUsed, text.data(), length);
    m_lastUsed += length;
    return ref;
}

void LedgerSheet::rewrite(int row, const QByteArray& text)
{
    RowRef& r = m_rows[std::size_t(row)];
    // A text no longer than the old one takes its place; a longer one goes
    // to the end and the old bytes stay unused.
    if (text.size() <= qsizetype(r.length) && r.length > 0) {
        // Room is judged by the current length, not the first one: a 10-byte text cut to 7 gives
        // up 3 bytes for good, and a later 9-byte text moves to the end.
        std::memcpy(m_chunks[r.chunk].get() + r.offset, text.constData(), std::size_t(text.size()));
        r.length = std::uint32_t(text.size());
        if (r.length == 0) r.chunk = r.offset = 0;
        return;
    }
    // place() returns a reference with colour 0, so the row's colour has to be carried over by
    // hand.
    const std::uint32_t colour = r.colour;
    RowRef placed = place(text);
    placed.colour = colour;
    m_rows[std::size_t(row)] = placed;
}

// The references in m_rows are left pointing at freed blocks, so the caller must replace them at
// once.
void LedgerSheet::dropStorage()
{
    m_chunks.clear();
    m_chunkCapacity.clear();
    m_lastUsed = 0;
}

void LedgerSheet::changedShown()
{
    if (!m_redraw) m_shownChanged = true;
}

// The table is flat, so a valid parent has no children. Views get the announced count, because
// they must not ask for rows whose insertion they have not heard of.
int LedgerSheet::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shownRows; }

void LedgerSheet::setRows(int n)
{
    n = qMax(0, n);
    const int old = rows();
    if (n == old) return;
    if (n < old) {
        // Qt wants the inclusive range before the data changes: cutting 10 rows to 3 announces 3
        // to 9.
        if (m_redraw) beginRemoveRows(QModelIndex(), n, old - 1);
        if (n <= kCompactRows) {
            // Keep the few rows left in fresh blocks and free the rest.
            QByteArray kept;
            // The new offsets go into a copy because bytes() still needs the old ones in m_rows to
            // find each text.
            std::vector<RowRef> refs(m_rows.begin(), m_rows.begin() + n);
            for (RowRef& ref : refs) {
                const QByteArrayView b = bytes(int(&ref - refs.data()));
                ref.chunk = 0;
                ref.offset = std::uint32_t(kept.size());
                kept.append(b);
            }
            dropStorage();
            if (!kept.isEmpty()) {
                // One block of just their size; rows added later open a new one.
                m_chunks.push_back(std::make_unique<char[]>(std::size_t(kept.size())));
                m_chunkCapacity.push_back(std::uint32_t(kept.size()));
                std::memcpy(m_chunks.back().get(), kept.constData(), std::size_t(kept.size()));
                m_lastUsed = std::uint32_t(kept.size());
            }
            // A newly built vector also releases the room of the dropped references; resize()
            // would keep that capacity.
            m_rows = std::vector<RowRef>(refs.begin(), refs.end());
        } else {
            // Above the limit only references go. The blocks stay whole, and later texts are added
            // behind the unused ones.
            m_rows.resize(std::size_t(n));
        }
        keepJoinsAbove(n);
        if (m_redraw) {
            // Set before endRemoveRows(), during which views already ask for the new count.
            m_shownRows = n;
            endRemoveRows();
        } else {
            changedShown();
        }
    } else {
        if (m_redraw) beginInsertRows(QModelIndex(), old, n - 1);
        // The added references are all zero: empty text, no colour. With Redraw off no mark is
        // needed, as setRedraw() finds rows added at the end by comparing the two counts.
        m_rows.resize(std::size_t(n));
        if (m_redraw) {
            m_shownRows = n;
            endInsertRows();
        }
    }
    fixCurrentRow();
}

void LedgerSheet::setCols(int n)
{
    // Rows keep their texts: cells past the last column are not read.
    if (m_redraw) {
        GridSheet::setCols(n);
        return;
    }
    // While Redraw is off the base class must not signal column changes to the views; the reset at
    // switch-on covers them.
    const QSignalBlocker quiet(this);
    GridSheet::setCols(n);
    changedShown();
}

QString LedgerSheet::text(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols()) return {};
    return QString::fromUtf8(cellOf(bytes(row), col));
}

QStringList LedgerSheet::rowCells(int row) const
{
    QStringList cells;
    if (row < 0 || row >= rows()) return cells;
    const QByteArrayView b = bytes(row);
    qsizetype from = 0;
    // With three columns, "a\tb\tc\td" stops after "c", while "a" alone is filled up with two
    // empty cells.
    while (cells.size() < cols()) {
        const qsizetype tab = b.indexOf('\t', from);
        if (tab < 0) {
            cells.append(QString::fromUtf8(b.sliced(from)));
            break;
        }
        cells.append(QString::fromUtf8(b.sliced(from, tab - from)));
        from = tab + 1;
    }
    while (cells.size() < cols()) cells.append(QString());
    return cells;
}

QString LedgerSheet::rowText(int row) const
{
    return row >= 0 && row < rows() ? QString::fromUtf8(bytes(row)) : QString();
}

void LedgerSheet::longestCells(int first, int last, const QList<int>& columns, QHash<int, QString>& longest,
                               const QList<int>& tokensOnly) const
{
    // Per column: the bytes of the longest text so far and whether only
    // tokens count.
    struct Seen {
        qsizetype bytes = 0;
        bool tokens = false;
    };
    QHash<int, Seen> have;
    // Lengths are compared as UTF-8 bytes, so a row's cells need no conversion just to be
    // measured. A column in both lists ends up unrestricted, because the second insert replaces
    // the first.
    for (int c : tokensOnly) have.insert(c, {longest.value(c).toUtf8().size(), true});
    for (int c : columns) have.insert(c, {longest.value(c).toUtf8().size(), false});
    if (have.isEmpty()) return;
    int maxCol = 0;
    for (auto it = have.cbegin(); it != have.cend(); ++it) maxCol = qMax(maxCol, it.key());
    for (int r = qMax(0, first); r <= last && r < rows(); ++r) {
        const QByteArrayView b = bytes(r);
        qsizetype from = 0;
        for (int c = 0; c <= maxCol && from <= b.size(); ++c) {
            qsizetype tab = b.indexOf('\t', from);
            if (tab < 0) tab = b.size();
            const auto it = have.find(c);
            if (it != have.end() && tab - from > it->bytes) {
                const QString text = QString::fromUtf8(b.sliced(from, tab - from));
                // A longer cell that is no token leaves the recorded length alone, so a shorter
                // token further down can still win.
                if (!it->tokens || ReadsAsOneToken(text)) {
                    it->bytes = tab - from;
                    longest.insert(c, text);
                }
            }
            from = tab + 1;
        }
    }
}

void LedgerSheet::storeText(int row, int col, const QString& t)
{
    // Splitting an empty row gives one empty cell. Writing "x" to column 3 of "a" therefore pads
    // to four cells and stores "a\t\t\tx".
    QList<QByteArray> cells = bytes(row).toByteArray().split('\t');
    while (cells.size() <= col) cells.append(QByteArray());
    cells[col] = t.toUtf8();
    rewrite(row, cells.join('\t'));
    if (row < m_shownRows) changedShown();
}

void LedgerSheet::addItem(const QString& tabRow, std::optional<std::uint32_t> backColour)
{
    const int r = rows();
    const QByteArray utf8 = tabRow.toUtf8();
    if (m_redraw) beginInsertRows(QModelIndex(), r, r);
    RowRef placed = place(utf8);
    // The flag bit tells black from no colour: black is stored as 0x1000000, none as 0.
    if (backColour) placed.colour = (*backColour & 0xFFFFFF) | kHasColour;
    m_rows.push_back(placed);
    if (m_redraw) {
        m_shownRows = r + 1;
        endInsertRows();
    }
    // Tested here to spare a call for each row. With one header row, adding row 0 does nothing and
    // adding row 1 moves the current row from -1 to 1.
    if (m_row < fixedRows() && r >= fixedRows()) fixCurrentRow();
}

std::optional<std::uint32_t> LedgerSheet::rowBackColour(int row) const
{
    if (row < 0 || row >= rows()) return std::nullopt;
    const std::uint32_t c = m_rows[std::size_t(row)].colour;
    if (!(c & kHasColour)) return std::nullopt;
    return c & 0xFFFFFF;
}

void LedgerSheet::setRowBackColour(int row, std::optional<std::uint32_t> colour)
{
    if (row < 0 || row >= rows()) return;
    m_rows[std::size_t(row)].colour = colour ? ((*colour & 0xFFFFFF) | kHasColour) : 0;
    if (row >= m_shownRows) return;
    if (m_redraw) emit dataChanged(index(row, 0), index(row, qMax(0, cols() - 1)));
    else changedShown();
}

void LedgerSheet::setHeadFont(const QString& name, double size, bool bold)
{
    m_headFontName = name;
    m_headFontSize = size;
    m_headFontBold = bold;
}

void LedgerSheet::setRow(int row)
{
    if (row < 0 || row >= rows() || row == m_row) return;
    m_row = row;
    emit currentRowChanged(row);
}

void LedgerSheet::fixCurrentRow()
{
    // The current row stays on a data row while there is one.
    int row = m_row;
    // With one header row and five rows in all, 7 becomes 4 and 0 becomes 1; with the header alone
    // the result is -1.
    if (rows() <= fixedRows()) row = -1;
    else if (row < fixedRows()) row = fixedRows();
    else if (row >= rows()) row = rows() - 1;
    if (row != m_row) {
        m_row = row;
        emit currentRowChanged(row);
    }
}

void LedgerSheet::setRedraw(bool on)
{
    // Calls are not counted: one switch-on ends any number of switch-offs.
    if (on == m_redraw) return;
    m_redraw = on;
    if (on) {
        // A reset also brings in the added rows, so it is tested before the plain insert.
        if (m_shownChanged) {
            beginResetModel();
            m_shownRows = rows();
            m_shownChanged = false;
            endResetModel();
        } else if (rows() > m_shownRows) {
            beginInsertRows(QModelIndex(), m_shownRows, rows() - 1);
            m_shownRows = rows();
            endInsertRows();
        }
    }
    emit redrawChanged(on);
}

void LedgerSheet::reset(int rowsInAll, int fixed, int fixedColumns)
{
    // The fixed rows must be set first, since setRows() places the current row by them. Rows that
    // survive keep their texts.
    setFixedRows(fixed);
    setFixedCols(fixedColumns);
    setRows(rowsInAll);
}

void LedgerSheet::setColumnLayout(int col, int widthTwips, int alignment)
{
    setColWidth(col, widthTwips);
    setColAlignment(col, alignment);
}

void LedgerSheet::setGridFonts(const QString& headName, double headSize, const QString& rowName, double rowSize,
                               int rowHeightTwips)
{
    setHeadFont(headName, headSize, false);
    setFont(rowName, rowSize, fontBold());
    setDefRowHeight(rowHeightTwips);
}

void LedgerSheet::copyLayout(const GridSheet& from)
{
    // Starting from no rows makes addItem() below give header row r the index r, which
    // setRowHeight() relies on.
    setRows(0);
    clearJoins();
    setTypeName(from.typeName());
    setCols(from.cols());
    setFixedRows(from.fixedRows());
    setFixedCols(from.fixedCols());
    setFont(from.fontName(), from.fontSize(), from.fontBold());
    for (int c = 0; c < from.cols(); ++c) {
        setColWidth(c, from.setWidth(c));
        setColShown(c, from.isColShown(c));
        setColAlignment(c, from.colAlignment(c));
    }
    const int head = qMin(from.fixedRows(), from.rows());
    for (int r = 0; r < head; ++r) {
        QStringList cells;
        for (int c = 0; c < from.cols(); ++c) cells.append(from.text(r, c));
        addItem(cells.join(QLatin1Char('\t')));
        setRowHeight(r, from.rowHeight(r));
        for (int c = 0; c < from.cols(); ++c) {
            const QRect cell = from.joinedCell(r, c);
            // Acting only at the top left cell makes each join once, however many cells it spans.
            if (cell.topLeft() == QPoint(c, r) && cell.size() != QSize(1, 1))
                joinCells(cell.top(), cell.left(), cell.bottom(), cell.right(), true);
        }
    }
}

void LedgerSheet::copyLayout(const LedgerSheet& from)
{
    // The cast picks the GridSheet overload; without it this function would call itself endlessly.
    copyLayout(static_cast<const GridSheet&>(from));
    setHeadFont(from.headFontName(), from.headFontSize(), from.headFontBold());
    setDefRowHeight(from.defRowHeight());
}

void LedgerSheet::appendRows(const LedgerSheet& from, int first, int count)
{
    first = qMax(0, first);
    // Fixed before the loop, so a grid appended to itself copies only the rows it had. With 10
    // source rows, first 8 and count 5, last is 9 and two rows are copied.
    const int last = qMin(from.rows(), first + qMax(0, count)) - 1;
    if (last < first) return;
    const int at = rows();
    if (m_redraw) beginInsertRows(QModelIndex(), at, at + last - first);
    for (int r = first; r <= last; ++r) {
        RowRef placed = place(from.bytes(r));
        placed.colour = from.m_rows[std::size_t(r)].colour;
        m_rows.push_back(placed);
    }
    if (m_redraw) {
        m_shownRows = rows();
        endInsertRows();
    }
    fixCurrentRow();
}

std::size_t LedgerSheet::packedBytes() const
{
    // Counts capacity rather than use, so unused block ends and replaced texts are included.
    std::size_t n = m_rows.capacity() * sizeof(RowRef);
    for (std::uint32_t c : m_chunkCapacity) n += c;
    return n;
}

}  // namespace arap
