/*
 * Draws a LedgerSheet as a grid with a fixed and a scrolling part, and turns mouse and key input
 * into changes on that sheet. The sheet's signals drive the view: a reset or Redraw coming on
 * leads to layoutColumns, which asks the window about every column, while added or removed rows
 * lead to a queued sync, which only measures again. Both go through buildColumns, whose m_fixed
 * and m_scroll lists are the geometry that painting, hit testing and scrolling read. Scroll ranges
 * depend on those widths and on the header height, so updateScrollBars has to run after a rebuild.
 * The vertical bar counts rows, the horizontal one pixels.
 */
#include "shell/windows/ZorvGridSP.h"

#include "shell/windows/WindowHelpers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace arap {

namespace {

// Twips to pixels at the suite's 15 twips per pixel.
int pixels(int twips) { return twips / 15; }
// A column of the grid's default width.
constexpr int kDefaultColTwips = 1200;

// Masks off the top byte and reads red from the highest of the other three: 0xFF8000 gives red
// 255, green 128, blue 0.
QColor rgb(std::uint32_t c) { return QColor::fromRgb(QRgb(c & 0xFFFFFF)); }

}  // namespace

// A sheet made here is a child of the view and goes with it; a sheet passed in is not reparented
// here. The constructor ends with buildColumns, not layoutColumns, because no window can have
// connected to columnQuery yet.
ZorvGridSP::ZorvGridSP(QWidget* parent, LedgerSheet* sheet)
    : QAbstractScrollArea(parent), m_sheet(sheet ? sheet : new LedgerSheet(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // Without tracking, moves with no button held would not arrive, and mouseMoveEvent could not
    // show the resize cursor over a header edge.
    viewport()->setMouseTracking(true);

    connect(m_sheet, &QAbstractItemModel::rowsInserted, this, &ZorvGridSP::scheduleSync);
    // The removed rows may have held the widest texts, so the measurements are dropped and the
    // next buildColumns reads all rows again from the start.
    connect(m_sheet, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_widest.clear();
        m_scanned = 0;
        scheduleSync();
    });
    connect(m_sheet, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // A cell written in place (a totals row filled last) may be wider.
        if (from.isValid() && from.row() < m_scanned) {
            // Rows from m_scanned on are left to buildColumns, which reads them anyway. With 100
            // rows scanned, a change to rows 90 to 120 rescans 90 to 99 here.
            scanFigures(from.row(), qMin(to.row(), m_scanned - 1));
            scheduleSync();
        }
        viewport()->update();
    });
    connect(m_sheet, &QAbstractItemModel::modelReset, this, [this] {
        m_widest.clear();
        m_scanned = 0;
        layoutColumns();
    });
    // A negative row has nothing to scroll to, but the repaint is still needed to take the
    // highlight off the row that had it.
    connect(m_sheet, &LedgerSheet::currentRowChanged, this, [this](int row) {
        if (row >= 0) ensureVisible(row);
        viewport()->update();
    });
    connect(m_sheet, &LedgerSheet::redrawChanged, this, [this](bool on) {
        viewport()->setUpdatesEnabled(on);
        if (on) layoutColumns();
    });
    // redrawChanged tells of later switches, so the state the sheet is in already has to be taken
    // over here.
    viewport()->setUpdatesEnabled(m_sheet->Redraw());
    buildColumns();
}

void ZorvGridSP::layoutColumns()
{
    for (int c = 0; c < m_sheet->cols(); ++c) {
        // The set width gives the answer that stands when no slot changes it: any width but 0
        // means shown.
        bool shown = m_sheet->setWidth(c) != 0;
        emit columnQuery(c, shown);
        m_sheet->setColShown(c, shown);
        // The answer decides: a column of width 0 answered True shows at
        // the grid's default width.
        if (shown && m_sheet->setWidth(c) == 0) m_sheet->setColWidth(c, -1);
    }
    buildColumns();
    sync();
}

// Sorts the columns by alignment into the two lists longestCells takes, with m_widest to hold the
// texts found. The first row is raised to the end of the fixed rows, so captions do not count
// towards a column's least width.
void ZorvGridSP::scanFigures(int first, int last)
{
    // Figures by their longest text; dates, numbers and codes of the
    // other columns by their longest such text (names may elide).
    QList<int> figures;
    QList<int> tokens;
    for (int c = 0; c < m_sheet->cols(); ++c)
        (m_sheet->displayAlignment(c) & Qt::AlignRight ? figures : tokens) << c;
    m_sheet->longestCells(qMax(first, m_sheet->fixedRows()), last, figures, m_widest, tokens);
}

// Gives the least pixel width for the column's longest text, or 0 when none is known, which leaves
// the choice to the other terms in buildColumns. The font must match the row font in paintEvent,
// or the widest figure could be cut. A text of 70 pixels gives 76.
int ZorvGridSP::figureWidth(int col) const
{
    const QString text = m_widest.value(col);
    if (text.isEmpty()) return 0;
    QFont f(m_sheet->fontName());
    f.setPointSizeF(m_sheet->fontSize());
    f.setBold(m_sheet->fontBold());
    // The cell's text margins and one pixel to spare.
    return QFontMetrics(f).horizontalAdvance(text) + 2 * 2 + 2;
}

void ZorvGridSP::scrollToColumn(int col)
{
    bool fixed = false;
    const Column* c = findColumn(col, &fixed);
    if (!c || fixed) return;
    // The range is brought up to date first because setValue clamps to it. Scrolling by c->x puts
    // the column's left edge right beside the fixed part, unless the range ends sooner.
    updateScrollBars();
    horizontalScrollBar()->setValue(c->x);
}

int ZorvGridSP::shownWidth(int col) const
{
    bool fixed = false;
    const Column* c = findColumn(col, &fixed);
    return c ? c->width : 0;
}

// Measures rows not read yet, then rebuilds both column lists and the header heights from nothing.
// Pointers got from findColumn are dead after this call.
void ZorvGridSP::buildColumns()
{
    const int known = m_sheet->rowCount(QModelIndex());
    // Fewer rows than were scanned means the kept texts may come from rows that are gone, so
    // measuring starts over.
    if (known < m_scanned) {
        m_widest.clear();
        m_scanned = 0;
    }
    // Only the new rows are read, which keeps a growing sheet cheap: with 100 scanned and 130
    // known, rows 100 to 129 are read.
    if (known > m_scanned) {
        scanFigures(m_scanned, known - 1);
        m_scanned = known;
    }
    m_fixed.clear();
    m_scroll.clear();
    m_fixedWidth = 0;
    m_scrollWidth = 0;
    for (int c = 0; c < m_sheet->cols(); ++c) {
        const int twips = m_sheet->colWidth(c);
        // Columns of width 0 enter neither list, and that is how the rest of the class knows a
        // hidden column: findColumn returns null for it.
        if (twips == 0) continue;
        // The largest of three widths wins. A default column is 1200 / 15 = 80 pixels, but a
        // figure needing 95 makes it 95; the 1 keeps a column set to a few twips from ending up
        // with no width.
        const int w = std::max({1, pixels(twips < 0 ? kDefaultColTwips : twips), figureWidth(c)});
        // Each part counts x from its own left edge. Fixed columns of 80 and 60 pixels get x 0 and
        // 80 and make m_fixedWidth 140, while the first scrolling column starts at 0 again.
        if (c < m_sheet->fixedCols()) {
            m_fixed.append({c, m_fixedWidth, w});
            m_fixedWidth += w;
        } else {
            m_scroll.append({c, m_scrollWidth, w});
            m_scrollWidth += w;
        }
    }
    // Header rows as high as their broken captions, each caption at the
    // width its columns now have.
    m_headHeights.clear();
    // With one caption line the height list stays empty, and headTop works from headRowHeight
    // instead.
    if (m_headLines <= 1) return;
    const int one = headRowHeight();
    const int line = QFontMetrics(headFont()).height();
    for (int r = 0; r < m_sheet->fixedRows(); ++r) {
        int lines = 1;
        for (int c = 0; c < m_sheet->cols(); ++c) {
            const QRect join = m_sheet->joinedCell(r, c);
            // Only joins lying within this one row count, each once at its left column. A caption
            // joined over several rows does not make any of them higher.
            if (join.top() != r || join.bottom() != r || join.left() != c) continue;
            int width = 0;
            for (const QList<Column>* part : {&m_fixed, &m_scroll})
                for (const Column& k : *part)
                    if (k.col >= join.left() && k.col <= join.right()) width += k.width;
            if (width > 0)
                lines = qMax(lines, int(captionLines(m_sheet->text(r, c), width - 4, m_headLines).size()));
        }
        // Two lines of a 16 pixel font need 2 * 16 + 8 = 40 pixels. headCaption turns this sum
        // round to find how many lines fit, so the 8 must be the same in both.
        m_headHeights.append(qMax(one, lines * line + 8));
    }
}

// The header height changes the number of rows that fit on a page, so the scroll bars are set
// again after the rebuild.
void ZorvGridSP::setHeadLines(int lines)
{
    m_headLines = qMax(1, lines);
    buildColumns();
    updateScrollBars();
    viewport()->update();
}

QFont ZorvGridSP::headFont() const
{
    QFont f(m_sheet->headFontName());
    f.setPointSizeF(m_sheet->headFontSize());
    f.setBold(m_sheet->headFontBold());
    return f;
}

// Returns the caption as written, as one line cut to fit, or broken into as many as the given
// number of lines. Breaks may fall between any two characters, not just at spaces.
QStringList ZorvGridSP::captionLines(const QString& text, int width, int lines) const
{
    // A caption written over two lines is laid out as written.
    if (text.contains(QLatin1Char('\n'))) return text.split(QLatin1Char('\n'));
    const QFontMetrics fm(headFont());
    if (lines <= 1 || fm.horizontalAdvance(text) <= width) return {fm.elidedText(text, Qt::ElideRight, width)};
    const auto breakAt = [&](int w) {
        QStringList out;
        QString now;
        for (const QChar ch : text) {
            // A line takes at least one character however narrow the width is, so no empty line is
            // put out.
            if (!now.isEmpty() && fm.horizontalAdvance(now + ch) > w) out << std::exchange(now, QString());
            now += ch;
        }
        if (!now.isEmpty()) out << now;
        return out;
    };
    QStringList out = breakAt(width);
    if (out.size() > lines) {
        const QString rest = out.mid(lines - 1).join(QString());
        out = out.mid(0, lines - 1);
        out << fm.elidedText(rest, Qt::ElideRight, width);
        return out;
    }
    // The narrowest width that takes no more lines: the lines come out
    // even ("应收系统/期末余额", not "应收系统期末/余额").
    int lo = fm.horizontalAdvance(text) / int(out.size());
    int hi = width;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (breakAt(mid).size() <= out.size()) hi = mid;
        else lo = mid + 1;
    }
    return breakAt(lo);
}

// For a hidden column the result is empty and width and lines are left as they were, so the caller
// has to set them beforehand.
QString ZorvGridSP::headCaption(int row, int col, int* width, int* lines) const
{
    bool fixed = false;
    const QRect join = m_sheet->joinedCell(row, col);
    const Column* c = nullptr;
    // From the given column on: a join across the fixed edge is drawn in each part.
    for (int k = qMax(col, join.left()); !c && k <= join.right(); ++k) c = findColumn(k, &fixed);
    if (!c) return QString();
    const QRect cell = headRect(row, c->col, fixed, nullptr);
    // The join's top left cell speaks for the whole; when it is empty, the first text found row by
    // row within the join is taken.
    QString text = m_sheet->text(join.top(), join.left());
    for (int jr = join.top(); text.isEmpty() && jr <= join.bottom(); ++jr)
        for (int jc = join.left(); text.isEmpty() && jc <= join.right(); ++jc) text = m_sheet->text(jr, jc);
    *width = cell.width() - 4;
    *lines = m_headLines <= 1 ? 1 : qBound(1, (cell.height() - 8) / QFontMetrics(headFont()).height(), m_headLines);
    return text;
}

// paintEvent draws exactly this text, so what callers read here is what the screen shows.
QString ZorvGridSP::headText(int row, int col) const
{
    int width = 0;
    int lines = 1;
    const QString text = headCaption(row, col, &width, &lines);
    return text.isEmpty() ? text : captionLines(text, width, lines).join(QLatin1Char('\n'));
}

// Adds up the rows above. Heights of 40 and 24 put row 1 at 40, and row 2, one past the end, gives
// the whole header height of 64.
int ZorvGridSP::headTop(int row) const
{
    // One-line rows follow the header font as it is now.
    if (m_headLines <= 1 || m_headHeights.size() != m_sheet->fixedRows()) return row * headRowHeight();
    int y = 0;
    for (int r = 0; r < row && r < m_headHeights.size(); ++r) y += m_headHeights.at(r);
    return y;
}

int ZorvGridSP::headHeight() const { return headTop(m_sheet->fixedRows()); }

void ZorvGridSP::scheduleSync()
{
    // Rows added one by one with Redraw on come as many notifications:
    // the view catches up once the message loop turns.
    if (m_syncPending) return;
    m_syncPending = true;
    // With the view as context, the call is dropped if the view is destroyed before the timer
    // fires.
    QTimer::singleShot(0, this, &ZorvGridSP::sync);
}

void ZorvGridSP::sync()
{
    // Cleared first, so that a change arriving from here on can queue another sync.
    m_syncPending = false;
    buildColumns();
    updateScrollBars();
    viewport()->update();
}

int ZorvGridSP::headRowHeight() const
{
    QFont f(m_sheet->headFontName());
    f.setPointSizeF(m_sheet->headFontSize());
    return qMax(QFontMetrics(f).height() + 8, dataRowHeight());
}

// A height set on the sheet wins over the font: 300 twips give 20 pixels. It is at least 1, since
// pageRows and rowAt divide by it.
int ZorvGridSP::dataRowHeight() const
{
    if (m_sheet->defRowHeight() > 0) return qMax(1, pixels(m_sheet->defRowHeight()));
    QFont f(m_sheet->fontName());
    f.setPointSizeF(m_sheet->fontSize());
    return QFontMetrics(f).height() + 6;
}

// Counts whole rows: 205 pixels below the header at 20 a row make 10. It is at least 1 even when
// the header fills the viewport, so paging still moves.
int ZorvGridSP::pageRows() const
{
    const int space = viewport()->height() - headHeight();
    return qMax(1, space / dataRowHeight());
}

void ZorvGridSP::updateScrollBars()
{
    const int dataRows = qMax(0, m_sheet->rowCount(QModelIndex()) - m_sheet->fixedRows());
    const int page = pageRows();
    // The bar's value is the number of data rows scrolled off the top: 100 data rows with 10 on a
    // page give a range of 0 to 90.
    verticalScrollBar()->setRange(0, qMax(0, dataRows - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    const int room = qMax(0, viewport()->width() - m_fixedWidth);
    // Scrolled to the right end, the grid stays there as its columns widen
    // to the rows that come (the last columns were brought into view).
    QScrollBar* across = horizontalScrollBar();
    // Must be read before setRange changes maximum and value. An empty range also has value equal
    // to maximum, hence the test for more than 0; without it a grid would jump right the first
    // time its columns overflow.
    const bool atEnd = across->maximum() > 0 && across->value() == across->maximum();
    across->setRange(0, qMax(0, m_scrollWidth - room));
    if (atEnd) across->setValue(across->maximum());
    horizontalScrollBar()->setPageStep(qMax(1, room));
    horizontalScrollBar()->setSingleStep(20);
}

int ZorvGridSP::topRow() const { return m_sheet->fixedRows() + verticalScrollBar()->value(); }

void ZorvGridSP::setTopRow(int row)
{
    updateScrollBars();
    verticalScrollBar()->setValue(row - m_sheet->fixedRows());
}

// Scrolls no further than needed. With top row 5 and 10 rows a page, row 20 makes row 11 the top,
// so 20 becomes the last whole row. Header rows are in view anyway and are passed over.
void ZorvGridSP::ensureVisible(int row)
{
    if (row < m_sheet->fixedRows()) return;
    updateScrollBars();
    const int top = topRow();
    const int page = pageRows();
    if (row < top) setTopRow(row);
    else if (row >= top + page) setTopRow(row - page + 1);
}

// The result points into m_fixed or m_scroll and holds until the next buildColumns. Null means the
// column is not shown, and fixed is then left untouched.
const ZorvGridSP::Column* ZorvGridSP::findColumn(int col, bool* fixed) const
{
    for (const Column& c : m_fixed)
        if (c.col == col) {
            *fixed = true;
            return &c;
        }
    for (const Column& c : m_scroll)
        if (c.col == col) {
            *fixed = false;
            return &c;
        }
    return nullptr;
}

// Only the scrolling part moves. With 100 fixed pixels, x 250 and the bar at 200, the column
// starts at 150; at 300 it starts at 50, beneath the fixed part, where painting clips it.
int ZorvGridSP::columnLeft(const Column& c, bool fixed) const
{
    return fixed ? c.x : m_fixedWidth + c.x - horizontalScrollBar()->value();
}

QRect ZorvGridSP::headRect(int row, int col, bool fixed, int* firstShown) const
{
    QRect join = m_sheet->joinedCell(row, col);
    // A join reaching down into the data rows is cut at the end of the header.
    join.setBottom(qMin(join.bottom(), m_sheet->fixedRows() - 1));
    const QList<Column>& part = fixed ? m_fixed : m_scroll;
    const Column* first = nullptr;
    const Column* last = nullptr;
    for (const Column& c : part) {
        // Hidden columns are in neither list, so the rectangle runs from the first to the last
        // shown column of the join, within this one part.
        if (c.col < join.left() || c.col > join.right()) continue;
        if (!first) first = &c;
        last = &c;
    }
    if (!first) return {};
    if (firstShown) *firstShown = first->col;
    const int left = columnLeft(*first, fixed);
    const int top = headTop(join.top());
    return QRect(left, top, columnLeft(*last, fixed) + last->width - left, headTop(join.bottom() + 1) - top);
}

// Tests rows against the viewport but not columns: one scrolled out sideways still gets a
// rectangle. With a header of 48, rows of 20 and top row 11, row 13 starts at 48 + 2 * 20 = 88.
QRect ZorvGridSP::cellRect(int row, int col) const
{
    bool fixed = false;
    const Column* c = findColumn(col, &fixed);
    if (!c || row < 0 || row >= m_sheet->rows()) return {};
    if (row < m_sheet->fixedRows()) return headRect(row, col, fixed, nullptr);
    const int top = topRow();
    const int rh = dataRowHeight();
    const int y = headHeight() + (row - top) * rh;
    if (row < top || y >= viewport()->height()) return {};
    return QRect(columnLeft(*c, fixed), y, c->width, rh);
}

// Turns the sum in cellRect round: with the same sizes, y 88 gives 11 + 40 / 20 = 13. The header
// and the space below the last row give -1.
int ZorvGridSP::rowAt(int y) const
{
    const int head = headHeight();
    if (y < head) return -1;
    const int row = topRow() + (y - head) / dataRowHeight();
    return row < m_sheet->rowCount(QModelIndex()) ? row : -1;
}

void ZorvGridSP::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    p.fillRect(area, Qt::white);
    const LedgerSheet& s = *m_sheet;
    const int fixedRows = s.fixedRows();
    const int rowH = dataRowHeight();
    const int headBottom = headHeight();
    const QColor line(0xC0, 0xC0, 0xC0);
    const QColor face = palette().color(QPalette::Button);
    const int right = area.width();

    QFont rowFont(s.fontName());
    rowFont.setPointSizeF(s.fontSize());
    rowFont.setBold(s.fontBold());
    QFont headFont(s.headFontName());
    headFont.setPointSizeF(s.headFontSize());
    headFont.setBold(s.headFontBold());

    // The scrolling part first, then the fixed part over its left edge.
    const QRect scrollClip(m_fixedWidth, 0, qMax(0, right - m_fixedWidth), area.height());
    const QRect fixedClip(0, 0, m_fixedWidth, area.height());

    // Data rows on screen, each read once.
    p.setFont(rowFont);
    const int known = s.rowCount(QModelIndex());
    for (int r = topRow(), y = headBottom; r < known && y < area.height(); ++r, y += rowH) {
        const QStringList cells = s.rowCells(r);
        const std::optional<std::uint32_t> colour = s.rowBackColour(r);
        QColor back = colour ? rgb(*colour) : QColor(Qt::white);
        // The current row's colour replaces the row's own.
        if (r == s.Row()) back = rgb(kGridSelectionRgb);
        for (const bool fixed : {false, true}) {
            p.setClipRect(fixed ? fixedClip : scrollClip);
            for (const Column& c : fixed ? m_fixed : m_scroll) {
                const QRect cell(columnLeft(c, fixed), y, c.width, rowH);
                if (cell.right() < 0 || cell.left() > right) continue;
                p.fillRect(cell, back);
                p.setPen(line);
                p.drawLine(cell.topRight(), cell.bottomRight());
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
                p.setPen(Qt::black);
                const QRect room = cell.adjusted(2, 0, -2, 0);
                p.drawText(room, int(s.displayAlignment(c.col) | Qt::AlignVCenter),
                           p.fontMetrics().elidedText(cells.value(c.col), Qt::ElideRight, room.width()));
            }
        }
    }

    // Header rows: each joined cell once, at its first shown column.
    p.setFont(headFont);
    for (int r = 0; r < fixedRows; ++r) {
        for (const bool fixed : {false, true}) {
            p.setClipRect(fixed ? fixedClip : scrollClip);
            for (const Column& c : fixed ? m_fixed : m_scroll) {
                const QRect join = s.joinedCell(r, c.col);
                // A join over several rows is drawn from its top row, so lower rows pass it by.
                if (join.top() != r) continue;
                int first = -1;
                const QRect cell = headRect(r, c.col, fixed, &first);
                // Of the join's columns in this part only the first shown one draws. If columns 2
                // to 4 are joined and 2 is hidden, the cell is drawn at 3.
                if (first != c.col || cell.isEmpty() || cell.right() < 0 || cell.left() > right) continue;
                p.fillRect(cell, face);
                p.setPen(Qt::gray);
                // An outline drawn by drawRect reaches one pixel past the rectangle's width and
                // height, so it is drawn one smaller to stay inside the cell.
                p.drawRect(cell.adjusted(0, 0, -1, -1));
                p.setPen(Qt::black);
                p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter, headText(r, c.col));
            }
        }
    }
    p.setClipping(false);
    if (m_fixedWidth > 0) {
        p.setPen(Qt::darkGray);
        p.drawLine(m_fixedWidth - 1, 0, m_fixedWidth - 1, area.height());
    }
}

// Column widths do not depend on the viewport, so a new size changes just the scroll ranges and
// page steps.
void ZorvGridSP::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Header and fixed columns must stay put, so the viewport is painted anew rather than its pixels
// shifted.
void ZorvGridSP::scrollContentsBy(int, int) { viewport()->update(); }

int ZorvGridSP::resizableEdgeAt(const QPoint& at)
{
    constexpr int kGrip = 3;
    if (at.y() < 0 || at.y() >= headHeight()) return -1;
    // The fixed part is tried first because it is painted on top.
    for (const bool fixed : {true, false}) {
        for (const Column& c : fixed ? m_fixed : m_scroll) {
            const int edge = columnLeft(c, fixed) + c.width;
            // A scrolling column's edge under the fixed part is not there.
            if (!fixed && edge < m_fixedWidth) continue;
            // An edge at 200 is caught from 197 to 203.
            if (qAbs(at.x() - edge) > kGrip) continue;
            bool allowed = true;
            // Hovering over an edge asks this too, not just a press, so the window's slot can run
            // on many mouse moves.
            emit columnWidthQuery(c.col, allowed);
            return allowed ? c.col : -1;
        }
    }
    return -1;
}

void ZorvGridSP::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_dragCol >= 0) {
        // Moves from where the drag began, not from the last event: 80 pixels grabbed at 200 and
        // pulled to 230 become 110, stored as 1650 twips. The least of 4 keeps the width from
        // reaching 0, which would hide the column.
        const int width = qMax(4, m_dragStartWidth + at.x() - m_dragStartX);
        m_sheet->setColWidth(m_dragCol, width * 15);
        buildColumns();
        updateScrollBars();
        viewport()->update();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        if (resizableEdgeAt(at) >= 0) viewport()->setCursor(Qt::SplitHCursor);
        else viewport()->unsetCursor();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ZorvGridSP::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragCol >= 0 && event->button() == Qt::LeftButton) {
        // The drag is ended before the signal goes out, so a slot already finds the view at rest.
        const int col = std::exchange(m_dragCol, -1);
        viewport()->unsetCursor();
        emit columnResized(col, m_sheet->colWidth(col));
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ZorvGridSP::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (const int col = resizableEdgeAt(at); col >= 0) {
            bool fixed = false;
            const Column* c = findColumn(col, &fixed);
            m_dragCol = col;
            m_dragStartX = at.x();
            // Starts from the width on screen, which a wide figure can make larger than the
            // sheet's own, so the edge does not jump at the first move.
            m_dragStartWidth = c ? c->width : 0;
            return;
        }
    }
    // Any button but a left press on an edge gets here, so a right click also makes its row
    // current.
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0) m_sheet->setRow(row);
    QAbstractScrollArea::mousePressEvent(event);
}

void ZorvGridSP::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0) m_sheet->setRow(row);
    emit dblClick(m_sheet->Row());
}

void ZorvGridSP::keyPressEvent(QKeyEvent* event)
{
    const int fixed = m_sheet->fixedRows();
    const int last = m_sheet->rowCount(QModelIndex()) - 1;
    int row = m_sheet->Row();
    switch (event->key()) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_PageUp: row -= pageRows(); break;
    case Qt::Key_PageDown: row += pageRows(); break;
    case Qt::Key_Home: row = fixed; break;
    case Qt::Key_End: row = last; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // With no data rows there is nothing to go to, and qBound needs its lower limit not above its
    // upper one.
    if (last < fixed) return;
    // Paging past either end stops at the first or last data row. Scrolling is not done here: it
    // follows from the sheet's currentRowChanged through ensureVisible.
    m_sheet->setRow(qBound(fixed, row, last));
}

}  // namespace arap
