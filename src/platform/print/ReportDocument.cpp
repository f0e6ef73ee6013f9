/*
 * Lays a report out into pages on construction and paints those pages on a printer, a PDF or an
 * image. layoutPages settles column widths and fonts first, then measures the head and the rows
 * with them, and last cuts the rows into pages, so each step depends on the one before. Painting
 * reads the stored widths, heights and page slices without measuring the layout again; another
 * page layout therefore takes a new document, which withLayout gives. Positions are in layout
 * units, and print and pageImage scale the painter to the target.
 */
#include "platform/print/ReportDocument.h"

#include "platform/text/TokenText.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace arap::print {

ReportDocument::ReportDocument() : ReportDocument(ReportSpec()) {}

ReportDocument::ReportDocument(ReportSpec spec) : m_spec(std::move(spec)) { layoutPages(); }

ReportDocument ReportDocument::withLayout(const QPageLayout& layout) const
{
    // The spec still has its original widths and fonts, because fitting changes only m_widths,
    // m_rowFont and m_headFont. The new layout thus starts afresh and not from a table already
    // shrunk.
    ReportSpec s = m_spec;
    s.layout = layout;
    return ReportDocument(std::move(s));
}

QPair<int, int> ReportDocument::pageRows(int page) const
{
    // The second number is one past the last row, so {0, 0} is an empty range.
    if (page < 0 || page >= m_pages.size()) return {0, 0};
    return {m_pages.at(page).first, m_pages.at(page).end};
}

namespace {

// Lays the text out in lines of the given width; each line's baseline sits
// at the line's common ascent, whichever fonts the line draws from.
QList<QTextLine> layoutLines(QTextLayout& layout, const FontSpec& font, HAlign align, double width, bool wrap)
{
    // The returned lines refer into the layout, so the caller must keep it alive as long as it
    // uses them.
    const LineMetrics m = lineMetrics(font);
    QTextOption option(qtAlign(align));
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    QList<QTextLine> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A column narrower than its padding would give a negative width, hence the floor of 1.
        line.setLineWidth(qMax(1.0, width));
        // With a common ascent of 300 and descent of 100, a line whose own ascent is 280 is placed
        // at y 20, and a second one like it at 420. Their baselines fall at 300 and 700 whatever
        // font each line draws from.
        line.setPosition(QPointF(0, lines.size() * m.height() + m.ascent - line.ascent()));
        lines.append(line);
    }
    layout.endLayout();
    return lines;
}

// Columns whose every text is one token never break over lines, as the
// figures do: they get the room their texts need.
void markTokenColumns(TableSpec& t)
{
    const int n = int(t.widths.size());
    QList<bool> seen(n, false);
    QList<bool> other(n, false);
    for (const QStringList& row : t.rows)
        for (int c = 0; c < n && c < row.size(); ++c) {
            const QString& text = row.at(c);
            // Empty cells say nothing about a column, and one text that is not a token settles it
            // for good.
            if (text.isEmpty() || other.at(c)) continue;
            if (ReadsAsOneToken(text)) seen[c] = true;
            else other[c] = true;
        }
    // Leaving the list untouched matters: if it is empty, fitColumns stops after scaling the
    // widths.
    if (!seen.contains(true)) return;
    while (t.whole.size() < n) t.whole.append(false);
    // Flags are only ever switched on here, so those set by the caller stay, and marking a copied
    // spec again does no harm.
    for (int c = 0; c < n; ++c)
        if (seen.at(c) && !other.at(c)) t.whole[c] = true;
}

}  // namespace

double ReportDocument::textHeight(const QString& text, const FontSpec& font, double width)
{
    const double line = lineHeight(font);
    // Empty text still takes the height of one line.
    if (text.isEmpty()) return line;
    QTextLayout layout(text, layoutFont(font));
    return qMax<qsizetype>(1, layoutLines(layout, font, HAlign::Left, width, true).size()) * line;
}

double ReportDocument::textWidth(const QString& text, const FontSpec& font)
{
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, layoutFont(font));
    double w = 0;
    // Without wrapping, and with a width far beyond paper size, each line keeps its natural width;
    // the widest one counts.
    for (const QTextLine& line : layoutLines(layout, font, HAlign::Left, 1e9, false)) w = qMax(w, line.naturalTextWidth());
    return w;
}

QString ReportDocument::elided(const QString& text, const FontSpec& font, double width)
{
    if (textWidth(text, font) <= width) return text;
    const QString mark(QChar(0x2026));
    // The longest start that fits with the mark.
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        // Rounding up keeps the search moving: with lo 3 and hi 4 the middle is 4, so either lo or
        // hi changes. Rounded down it would be 3, and a fitting text would loop forever.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (textWidth(text.left(mid) + mark, font) <= width) lo = mid;
        else hi = mid - 1;
    }
    // When not even one character fits beside the mark, lo is 0 and the mark stands alone.
    return text.left(lo) + mark;
}

void ReportDocument::drawText(QPainter& painter, const QRectF& rect, const QString& text, const FontSpec& font,
                              HAlign align, bool wrap)
{
    if (text.isEmpty() || rect.width() <= 0) return;
    QTextLayout layout(text, layoutFont(font));
    const QList<QTextLine> lines = layoutLines(layout, font, align, rect.width(), wrap);
    const double total = lines.size() * lineHeight(font);
    // Text shorter than its box is centred vertically; taller text starts at the top, so that its
    // first lines are the ones that stay visible.
    const double top = total < rect.height() ? rect.top() + (rect.height() - total) / 2 : rect.top();
    painter.save();
    painter.setPen(Qt::black);
    // A text too long for its box is cut at the box, never drawn over the next.
    painter.setClipRect(rect.adjusted(-kCellPadX / 2, -kCellPadY, kCellPadX / 2, kCellPadY), Qt::IntersectClip);
    layout.draw(&painter, QPointF(rect.left(), top));
    painter.restore();
}

void ReportDocument::layoutPages()
{
    // The paint rectangle leaves out the margins: A4 with 10 mm on each side gives 190 by 277 mm,
    // or 19000 by 27700 LU.
    const QRectF paint = m_spec.layout.paintRect(QPageLayout::Millimeter);
    m_content = QSizeF(paint.width() * kLuPerMm, paint.height() * kLuPerMm);
    const TableSpec& t = m_spec.table;

    // t refers to this same table, so the flags set here are seen by the steps below. The widths
    // and fonts must be final before heights are measured, since both decide where texts wrap.
    markTokenColumns(m_spec.table);
    fitColumns();
    if (t.oneLineRows) shareOneLineRoom();

    m_headRowHeights.clear();
    for (int r = 0; r < t.headRows; ++r) {
        double h = t.headRowHeight;
        // Only cells of a single head row raise its height; a cell spanning several rows takes the
        // sum of theirs.
        for (const HeadCell& cell : t.head)
            if (cell.row == r && cell.rowSpan == 1)
                h = qMax(h, textHeight(cell.text, m_headFont, spanWidth(cell.col, cell.colSpan) - 2 * kCellPadX)
                                + 2 * kCellPadY);
        m_headRowHeights.append(h);
    }
    m_headHeight = 0;
    for (double h : m_headRowHeights) m_headHeight += h;

    m_rowHeights.clear();
    for (const QStringList& row : t.rows) {
        double h = t.rowHeight;
        // Whole columns and one-line rows count one line, as paintPage draws them without
        // wrapping; other cells count the lines they wrap to inside their padding.
        for (int c = 0; c < row.size() && c < m_widths.size(); ++c)
            if (!row.at(c).isEmpty())
                h = qMax(h, (isWhole(c) || t.oneLineRows ? lineHeight(m_rowFont)
                                                         : textHeight(row.at(c), m_rowFont, m_widths.at(c) - 2 * kCellPadX))
                                + 2 * kCellPadY);
        m_rowHeights.append(h);
    }

    // The bands and the footer are painted on each page, so their room is taken off each page
    // before rows are dealt out.
    double fixed = m_spec.footer.height;
    for (const Band& b : m_spec.top) fixed += b.height;
    for (const Band& b : m_spec.bottom) fixed += b.height;
    const double avail = m_content.height() - fixed;

    m_pages.clear();
    int row = 0;
    bool head = true;
    const int n = int(m_rowHeights.size());
    // The body runs once even without rows, so an empty report still has a page with its head and
    // bands.
    do {
        Slice s;
        s.first = row;
        s.head = head && t.headRows > 0;
        // With 10000 LU available, a head of 1000 and seven rows of 3000, the first page takes
        // rows 0 to 2 and is exactly full. If the head repeats, the next takes 3 to 5 and the last
        // takes row 6.
        double used = s.head ? m_headHeight : 0;
        // Every page takes at least one row, however tall.
        while (row < n && (row == s.first || used + m_rowHeights.at(row) <= avail)) used += m_rowHeights.at(row++);
        s.end = row;
        m_pages.append(s);
        // The first page has the head in either case; later pages have it only when it repeats.
        head = t.repeatHead;
    } while (row < n);
}

bool ReportDocument::isWhole(int col) const
{
    // The list may be shorter than the columns; a missing entry means not whole.
    return m_spec.table.whole.value(col, false);
}

double ReportDocument::spanWidth(int col, int span) const
{
    double w = 0;
    // A span reaching past the last column counts only the columns that exist.
    for (int c = col; c < col + span && c < m_widths.size(); ++c) w += m_widths.at(c);
    return w;
}

void ReportDocument::fitColumns()
{
    const TableSpec& t = m_spec.table;
    const double page = m_content.width();
    // The loop below may shrink these two fonts; the spec's own stay as given.
    m_rowFont = t.rowFont;
    m_headFont = t.headFont;
    // A table wider than the page is narrowed to fit, never cut; one that
    // fills the page is widened to it as well, and so is one on a page
    // turned across, which was turned for the room.
    m_widths = t.widths;
    double total = 0;
    for (double w : m_widths) total += w;
    // No columns, or only zero widths: the scaling below would divide by zero.
    if (total <= 0) return;
    if (total > page || t.fillWidth || m_spec.layout.orientation() == QPageLayout::Landscape) {
        // Widths of 3000, 6000 and 3000 on a page of 18000 give a factor of 1.5, so 4500, 9000 and
        // 4500.
        const double f = page / total;
        for (double& w : m_widths) w *= f;
        total = page;
    }
    if (t.whole.isEmpty()) return;

    // Kept unchanged through the attempts, so a smaller font changes the needs but not the widths
    // they are compared with.
    const QList<double> base = m_widths;
    const int n = int(base.size());
    const double pads = 2 * kCellPadX + 1;
    QList<double> need;
    for (int attempt = 0; attempt < 12; ++attempt) {
        // The room the whole columns' texts and every single-column caption take.
        need = QList<double>(n, 0);
        for (const QStringList& row : t.rows)
            for (int c = 0; c < n && c < row.size(); ++c)
                if (isWhole(c) && !row.at(c).isEmpty()) need[c] = qMax(need.at(c), textWidth(row.at(c), m_rowFont) + pads);
        for (const HeadCell& cell : t.head)
            if (cell.colSpan == 1 && cell.col >= 0 && cell.col < n)
                need[cell.col] = qMax(need.at(cell.col), textWidth(cell.text, m_headFont) + pads);
        double sumNeed = 0;
        for (double w : need) sumNeed += w;
        if (sumNeed <= page) {
            // Short columns get what they need: first from the page's spare
            // room, then from the columns wider than their need.
            QList<double> w = base;
            // Example with a full page of 10000: widths 2000, 5000 and 3000, needs 3000, 1000 and
            // 2000. The first column lacks 1000 and the others have 5000 to spare, so each gives a
            // fifth of its surplus: 3000, 4200 and 2800, again 10000 together.
            double deficit = 0;
            double surplus = 0;
            for (int c = 0; c < n; ++c) {
                if (w.at(c) < need.at(c)) {
                    deficit += need.at(c) - w.at(c);
                    w[c] = need.at(c);
                } else {
                    surplus += w.at(c) - need.at(c);
                }
            }
            // What the page has free covers the lack first; only the rest is taken from wider
            // columns.
            deficit -= qMax(0.0, page - total);
            if (deficit > 0 && surplus > 0)
                for (int c = 0; c < n; ++c)
                    if (base.at(c) > need.at(c)) w[c] = base.at(c) - (base.at(c) - need.at(c)) * qMin(1.0, deficit / surplus);
            m_widths = w;
            return;
        }
        // Both fonts have to be at the minimum before shrinking is given up.
        if (m_rowFont.points <= t.minPoints && m_headFont.points <= t.minPoints) break;
        // Text widths shrink with the font, the padding does not.
        const double f = qBound(0.5, (page - n * pads) / qMax(1.0, sumNeed - n * pads), 0.99);
        // With a page of 10000, needs of 12500 and 500 of padding, the factor is 9500 / 12000,
        // about 0.79, and 10.5 points become about 8.3. Text does not shrink exactly in step with
        // its font, so the needs are measured again; the cap of 0.99 makes sure each round shrinks
        // something until the minimum is reached.
        m_rowFont.points = qMax(t.minPoints, m_rowFont.points * f);
        m_headFont.points = qMax(t.minPoints, m_headFont.points * f);
    }
    // At the smallest font the columns share the page in proportion to their need.
    double sumNeed = 0;
    for (double w : need) sumNeed += w;
    // Needs of 6000 and 9000 on a page of 10000 become 4000 and 6000. Texts may then be wider than
    // their columns.
    if (sumNeed > 0)
        for (int c = 0; c < n; ++c) m_widths[c] = need.at(c) > 0 ? need.at(c) * page / sumNeed : 0;
}

void ReportDocument::shareOneLineRoom()
{
    // Runs after fitColumns and starts from its widths and its possibly smaller fonts. Whole
    // columns can only lose what they hold beyond their texts; the remaining columns are set anew.
    const TableSpec& t = m_spec.table;
    const int n = int(m_widths.size());
    const double pads = 2 * kCellPadX + 1;
    // What each column's longest text takes on one line (its caption too).
    QList<double> want(n, 0);
    for (const QStringList& row : t.rows)
        for (int c = 0; c < n && c < row.size(); ++c)
            if (!row.at(c).isEmpty()) want[c] = qMax(want.at(c), textWidth(row.at(c), m_rowFont) + pads);
    for (const HeadCell& cell : t.head)
        if (cell.colSpan == 1 && cell.col >= 0 && cell.col < n)
            want[cell.col] = qMax(want.at(cell.col), textWidth(cell.text, m_headFont) + pads);
    double total = 0;
    double room = 0;     // what the other columns have now
    double wanted = 0;   // what they would take
    double spare = 0;    // what the whole columns have beyond their texts
    for (int c = 0; c < n; ++c) {
        total += m_widths.at(c);
        if (isWhole(c)) {
            spare += qMax(0.0, m_widths.at(c) - want.at(c));
        } else {
            room += m_widths.at(c);
            wanted += want.at(c);
        }
    }
    // No column to share among, or none with a text or caption; this also guards the division by
    // wanted below.
    if (wanted <= 0) return;
    // Short of room the table takes the page's width, then what the whole
    // columns hold beyond their texts.
    if (wanted > room) {
        // Say the other columns have 6000 and want 9000, the table is 9000 wide on a page of
        // 10000, and whole columns hold 500 too much. Widening adds 1000 and the whole columns
        // give 500, so room ends at 7500. Only the sum grows here; the columns get their parts
        // below.
        const double widen = qMin(wanted - room, qMax(0.0, m_content.width() - total));
        room += widen;
        if (wanted > room && spare > 0) {
            const double take = qMin(wanted - room, spare);
            for (int c = 0; c < n; ++c)
                if (isWhole(c) && m_widths.at(c) > want.at(c))
                    m_widths[c] -= (m_widths.at(c) - want.at(c)) * take / spare;
            room += take;
        }
    }
    // Each takes its text's room and a share of what is over.
    const double over = room - wanted;
    // With room for 6000 and wants of 1000 and 2000, the 3000 left over is split one to two,
    // giving 2000 and 4000.
    if (over >= 0) {
        for (int c = 0; c < n; ++c)
            if (!isWhole(c)) m_widths[c] = want.at(c) + over * want.at(c) / wanted;
        return;
    }
    // Short of room the short texts stay whole and the long ones share
    // what is left alike, so a long name never squeezes a summary or an
    // account's name down to its first character.
    QList<int> order;
    for (int c = 0; c < n; ++c)
        if (!isWhole(c)) order.append(c);
    // Shortest first is what makes the sharing work: what a short column leaves unused raises the
    // share of those after it.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return want.at(a) < want.at(b); });
    double left = room;
    qsizetype others = order.size();
    // Room of 7500 for wants of 1000, 3000 and 5000: the first share is 2500 and 1000 is taken,
    // the next is 3250 and 3000 is taken, and the last column gets the remaining 3500.
    for (int c : order) {
        const double share = left / double(others);
        m_widths[c] = qMin(want.at(c), share);
        left -= m_widths.at(c);
        --others;
    }
}

int ReportDocument::cellLines(int row, int col) const
{
    const QString text = m_spec.table.rows.value(row).value(col);
    // An empty or absent text counts as one line; a text in a column that was not laid out counts
    // as none.
    if (text.isEmpty() || col < 0 || col >= m_widths.size()) return text.isEmpty() ? 1 : 0;
    if (m_spec.table.oneLineRows) return 1;
    // textHeight returns whole lines times the line height, so dividing gives the count back;
    // rounding absorbs floating-point error.
    return int(std::lround(textHeight(text, m_rowFont, m_widths.at(col) - 2 * kCellPadX) / lineHeight(m_rowFont)));
}

int ReportDocument::headCellLines(int index) const
{
    if (index < 0 || index >= m_spec.table.head.size()) return 0;
    const HeadCell& cell = m_spec.table.head.at(index);
    if (cell.text.isEmpty()) return 1;
    return int(std::lround(textHeight(cell.text, m_headFont, spanWidth(cell.col, cell.colSpan) - 2 * kCellPadX)
                           / lineHeight(m_headFont)));
}

double ReportDocument::headRowHeight(int row) const
{
    return row >= 0 && row < m_headRowHeights.size() ? m_headRowHeights.at(row) : 0;
}

void ReportDocument::paintTableHead(QPainter& painter, double y) const
{
    const TableSpec& t = m_spec.table;
    // Running edges, one more than there are columns: widths 3000, 4000 and 5000 give 0, 3000,
    // 7000 and 12000. A cell at column 1 spanning two columns then reaches from 3000 to 12000.
    QList<double> xs{0};
    for (double w : m_widths) xs.append(xs.back() + w);
    QList<double> ys{y};
    for (double h : m_headRowHeights) ys.append(ys.back() + h);
    for (const HeadCell& cell : t.head) {
        // Spans are cut at the table's last column and head row, which keeps the lookups below
        // inside the edge lists. A cell lying wholly outside is skipped.
        const int lastCol = qMin(cell.col + cell.colSpan, int(m_widths.size()));
        const int lastRow = qMin(cell.row + cell.rowSpan, t.headRows);
        if (cell.col >= lastCol || cell.row >= lastRow) continue;
        const QRectF r(xs.at(cell.col), ys.at(cell.row), xs.at(lastCol) - xs.at(cell.col), ys.at(lastRow) - ys.at(cell.row));
        if (t.borders) painter.drawRect(r);
        drawText(painter, r.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY), cell.text, m_headFont, t.headAlign, true);
    }
}

void ReportDocument::paintPage(QPainter& painter, int page) const
{
    if (page < 0 || page >= m_pages.size()) return;
    const Slice& s = m_pages.at(page);
    // Pages are counted from 0 in the code, but from 1 for the bands.
    const PageInfo info{page + 1, pageCount()};
    const TableSpec& t = m_spec.table;
    const double width = m_content.width();

    QPen pen(Qt::black);
    pen.setWidthF(t.borderWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    double y = 0;
    for (const Band& b : m_spec.top) {
        // The painter is saved around each callback so its pen, font or clip cannot leak into the
        // table. A band without a callback still takes its height, as layoutPages reserved it.
        if (b.paint) {
            painter.save();
            b.paint(painter, QRectF(0, y, width, b.height), info);
            painter.restore();
        }
        y += b.height;
    }
    painter.setPen(pen);
    if (s.head) {
        paintTableHead(painter, y);
        y += m_headHeight;
    }
    for (int r = s.first; r < s.end; ++r) {
        const QStringList& cells = t.rows.at(r);
        const double h = m_rowHeights.at(r);
        double x = 0;
        for (int c = 0; c < m_widths.size(); ++c) {
            const QRectF cell(x, y, m_widths.at(c), h);
            if (t.borders) painter.drawRect(cell);
            // A row with fewer cells than columns still gets its borders, just no text.
            if (c < cells.size()) {
                const QRectF room = cell.adjusted(kCellPadX, kCellPadY, -kCellPadX, -kCellPadY);
                const HAlign align = c < t.aligns.size() ? t.aligns.at(c) : HAlign::Left;
                // One-line rows cut long texts with a mark, except in whole columns, whose text is
                // passed on uncut and only clipped at the cell.
                if (t.oneLineRows && !isWhole(c))
                    drawText(painter, room, elided(cells.at(c), m_rowFont, room.width()), m_rowFont, align, false);
                else
                    drawText(painter, room, cells.at(c), m_rowFont, align, !isWhole(c));
            }
            painter.setPen(pen);
            x += m_widths.at(c);
        }
        y += h;
    }
    // These bands follow the last row directly, so they move up on a page that is not full; the
    // footer further down is fixed to the bottom edge.
    for (const Band& b : m_spec.bottom) {
        if (b.paint) {
            painter.save();
            b.paint(painter, QRectF(0, y, width, b.height), info);
            painter.restore();
        }
        y += b.height;
    }
    if (m_spec.footer.paint && m_spec.footer.height > 0) {
        painter.save();
        m_spec.footer.paint(painter, QRectF(0, m_content.height() - m_spec.footer.height, width, m_spec.footer.height), info);
        painter.restore();
    }
}

bool ReportDocument::print(QPagedPaintDevice& device, bool useDeviceLayout) const
{
    // Lays the report out again for the paper the device is set to. Passing false ends the
    // recursion after this one step.
    if (useDeviceLayout) return withLayout(device.pageLayout()).print(device, false);
    // Has to come before the painter begins, so that the first page already has this layout.
    device.setPageLayout(m_spec.layout);
    // A PDF printed through the print dialog carries the report's title.
    if (auto* printer = dynamic_cast<QPrinter*>(&device); printer && !m_spec.title.isEmpty())
        printer->setDocName(m_spec.title);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // At 600 dpi one LU is 600 / 2540, about 0.236 pixels, so a content width of 19000 LU covers
    // about 4488 pixels.
    const double sx = device.logicalDpiX() / kLuPerInch;
    const double sy = device.logicalDpiY() / kLuPerInch;
    for (int p = 0; p < pageCount(); ++p) {
        // The device opens the first page itself, so a new one is asked for only from the second
        // on. A refusal ends the print with false.
        if (p > 0 && !device.newPage()) return false;
        // Restored after the page, so the scale does not multiply from page to page.
        painter.save();
        painter.scale(sx, sy);
        paintPage(painter, p);
        painter.restore();
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString& path) const
{
    QPdfWriter pdf(path);
    pdf.setCreator(QStringLiteral("arap"));
    pdf.setTitle(m_spec.title);
    return print(pdf);
}

QImage ReportDocument::pageImage(int page, int dpi) const
{
    const QRectF full = m_spec.layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = m_spec.layout.paintRect(QPageLayout::Millimeter);
    const double pxPerMm = dpi / 25.4;
    // The image covers the full paper, margins included: A4 at 96 dpi comes to 793.7 by 1122.5
    // pixels, rounded up to 794 by 1123.
    QImage image(QSize(int(std::ceil(full.width() * pxPerMm)), int(std::ceil(full.height() * pxPerMm))),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // paintPage starts at the corner of the content, and an image has no margins of its own, so
    // the origin is moved by hand. This is done before scaling, as the offset is in pixels.
    painter.translate(paint.left() * pxPerMm, paint.top() * pxPerMm);
    painter.scale(pxPerMm / kLuPerMm, pxPerMm / kLuPerMm);
    // A page number out of range paints nothing and leaves the image white.
    paintPage(painter, page);
    return image;
}

}  // namespace arap::print
