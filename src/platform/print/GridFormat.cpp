/*
 * Combines a format document, which says how a grid looks, with a data document, which holds its
 * texts, into a ReportSpec for printing, and writes the same data as CSV. gridReportSpec drives
 * the printing path: it takes the page from formatPageLayout, makes bands for header, title,
 * fields and footer, and fills the table from dataColumns and dataRows, which gridCsv uses too.
 * The bands hold paint functions that run later, so they keep copies of what they need. Format
 * lengths are tenths of a millimetre and pass through tenthMmToLu before they meet layout units.
 */
#include "platform/print/GridFormat.h"

#include <QFontMetricsF>
#include <QSaveFile>
#include <QPainter>
#include <QTextStream>

namespace arap::print {

namespace {

const QString kYes = QStringLiteral("是");

// A missing element comes back null, and a null element yields null children and empty text, so
// the chained lookups below need no checks.
QDomElement task(const QDomDocument& data) { return data.documentElement().firstChildElement(QStringLiteral("任务")); }

QDomElement section(const QDomDocument& doc, const QString& name) { return doc.documentElement().firstChildElement(name); }

QList<QDomElement> children(const QDomElement& e, const QString& name)
{
    QList<QDomElement> out;
    for (QDomElement c = e.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name)) out.append(c);
    return out;
}

QList<double> numberList(const QString& text)
{
    QList<double> out;
    // Without this an empty margin list would read as a top margin of 0 instead of being filled up
    // with 180 by formatPageLayout.
    if (text.trimmed().isEmpty()) return out;
    // A part that is no number becomes 0 and keeps its place: "200,,180" gives 200, 0, 180.
    for (const QString& part : text.split(QLatin1Char(','))) out.append(part.trimmed().toDouble());
    return out;
}

// A point "x" or "x,y" in tenths of a millimetre.
QPointF point(const QString& text)
{
    const QList<double> v = numberList(text);
    return QPointF(v.value(0), v.value(1));
}

double attrNumber(const QDomElement& e, const QString& name, double fallback)
{
    bool ok = false;
    const double v = e.attribute(name).toDouble(&ok);
    return ok ? v : fallback;
}

FontSpec fontOf(const QDomElement& e, const FontSpec& fallback)
{
    // Fonts are layered: whatever e does not state stays as in the fallback, so fieldBand can pass
    // a font from band to data field to format field. A flag present with a word other than kYes
    // switches the property off.
    FontSpec f = fallback;
    if (e.isNull()) return f;
    if (e.hasAttribute(QStringLiteral("字体名")) && !e.attribute(QStringLiteral("字体名")).isEmpty())
        f.family = e.attribute(QStringLiteral("字体名"));
    if (e.hasAttribute(QStringLiteral("字体大小"))) f.points = fontSizeFromText(e.attribute(QStringLiteral("字体大小")), f.points);
    if (e.hasAttribute(QStringLiteral("粗体"))) f.bold = e.attribute(QStringLiteral("粗体")) == kYes;
    if (e.hasAttribute(QStringLiteral("下划线"))) f.underline = e.attribute(QStringLiteral("下划线")) == kYes;
    return f;
}

HAlign alignOf(const QDomElement& e, HAlign fallback) { return alignFromWord(e.attribute(QStringLiteral("对齐方式")), fallback); }

// A line of text across the page (page header, title, footer).
Band textBand(const QDomElement& format, const QString& text, const FontSpec& defaultFont, HAlign defaultAlign,
              double defaultHeight)
{
    const FontSpec font = fontOf(format, defaultFont);
    const HAlign align = alignOf(format, defaultAlign);
    const double x = tenthMmToLu(point(format.attribute(QStringLiteral("左顶点"))).x());
    const double w = tenthMmToLu(attrNumber(format, QStringLiteral("宽"), 0));
    Band band;
    band.height = qMax(tenthMmToLu(attrNumber(format, QStringLiteral("高"), defaultHeight)), lineHeight(font));
    // Captured by value, since the band is painted after this function has returned. The page
    // number and page count are known only then, so %p and %P, which differ by case alone, are
    // replaced here.
    band.paint = [=](QPainter& p, const QRectF& r, const PageInfo& page) {
        QString t = text;
        t.replace(QLatin1String("%p"), QString::number(page.page));
        t.replace(QLatin1String("%P"), QString::number(page.pages));
        // Without a width the box reaches the right edge; a given width is cut there. With r 1900
        // wide and x 300, a w of 2000 becomes 1600.
        const QRectF box(r.left() + x, r.top(), w > 0 ? qMin(w, r.width() - x) : r.width() - x, r.height());
        ReportDocument::drawText(p, box, t, font, align);
    };
    return band;
}

// A field on its way through fieldBand, in layout units relative to the band. w stays 0 for a
// format place without a width until the last pass settles it.
struct PlacedField {
    QString text;
    FontSpec font;
    HAlign align = HAlign::Left;
    bool placed = false;  // has its own position
    double x = 0, y = 0, w = 0;
};

// Header or tail fields: the data's fields in the places the format gives
// them (matched by name, then in order); fields without a place flow
// left to right.
Band fieldBand(const QDomElement& format, const QDomElement& data, double width, const FontSpec& defaultFont)
{
    const FontSpec bandFont = fontOf(format, defaultFont);
    const QList<QDomElement> formatFields = children(format, QStringLiteral("字段"));
    const QList<QDomElement> dataFields = children(data, QStringLiteral("字段"));
    // Each format place serves one data field, so two data fields of the same name take two places
    // of that name in turn.
    QList<bool> used(formatFields.size(), false);
    QList<PlacedField> fields;
    QList<int> unmatched;
    for (int i = 0; i < dataFields.size(); ++i) {
        const QDomElement d = dataFields.at(i);
        PlacedField f;
        f.text = d.attribute(QStringLiteral("名字")) + d.text();
        f.font = fontOf(d, bandFont);
        f.align = alignOf(d, HAlign::Left);
        fields.append(f);
        const QString name = d.attribute(QStringLiteral("名字"));
        int match = -1;
        // attribute() gives an empty string for a missing name, which would match a format field
        // that has none either; such data fields wait for the second pass.
        if (d.hasAttribute(QStringLiteral("名字")))
            for (int k = 0; k < formatFields.size() && match < 0; ++k)
                if (!used.at(k) && formatFields.at(k).attribute(QStringLiteral("名字")) == name) match = k;
        // Put off until all names are matched, so an unnamed field cannot take a place that a
        // later one claims by name: with data fields (unnamed), B and format fields B, X, B gets B
        // and the unnamed one gets X.
        if (match < 0) {
            unmatched.append(i);
            continue;
        }
        used[match] = true;
        fields[i].font = fontOf(formatFields.at(match), fields[i].font);
        fields[i].align = alignOf(formatFields.at(match), fields[i].align);
        // A match without a corner point lends only font and alignment; the field then flows with
        // the unplaced ones.
        if (formatFields.at(match).hasAttribute(QStringLiteral("左顶点"))) {
            const QPointF pt = point(formatFields.at(match).attribute(QStringLiteral("左顶点")));
            fields[i].placed = true;
            fields[i].x = tenthMmToLu(pt.x());
            fields[i].y = tenthMmToLu(pt.y());
            fields[i].w = tenthMmToLu(attrNumber(formatFields.at(match), QStringLiteral("宽"), 0));
        }
    }
    // Fields the names did not place take the remaining format places in order.
    int next = 0;
    for (int i : unmatched) {
        while (next < formatFields.size() && used.at(next)) ++next;
        if (next >= formatFields.size()) break;
        const QDomElement fmt = formatFields.at(next);
        used[next] = true;
        fields[i].font = fontOf(fmt, fields[i].font);
        fields[i].align = alignOf(fmt, fields[i].align);
        if (fmt.hasAttribute(QStringLiteral("左顶点"))) {
            const QPointF pt = point(fmt.attribute(QStringLiteral("左顶点")));
            fields[i].placed = true;
            fields[i].x = tenthMmToLu(pt.x());
            fields[i].y = tenthMmToLu(pt.y());
            fields[i].w = tenthMmToLu(attrNumber(fmt, QStringLiteral("宽"), 0));
        }
    }

    // Flow the unplaced fields below the placed ones.
    double flowTop = 0;
    // Starting under the lowest placed line keeps flowed fields from overprinting placed ones;
    // with none placed the flow starts at 0.
    for (const PlacedField& f : fields)
        if (f.placed) flowTop = qMax(flowTop, f.y + lineHeight(f.font));
    double x = 0, y = flowTop, lineH = 0;
    const double gap = 400;
    for (PlacedField& f : fields) {
        if (f.placed) continue;
        const double tw = QFontMetricsF(layoutFont(f.font)).horizontalAdvance(f.text) + gap;
        // In a width of 2000, fields needing 900, 800 and 700: the first two end at 1700, the
        // third would end at 2400 and opens the next line. A field wider than the band has its
        // width cut below.
        if (x > 0 && x + tw > width) {
            x = 0;
            y += lineH;
            lineH = 0;
        }
        f.placed = true;
        f.x = x;
        f.y = y;
        f.w = qMin(tw, width);
        x += tw;
        lineH = qMax(lineH, lineHeight(f.font));
    }

    // A field's width ends where the next field on its line begins.
    for (PlacedField& f : fields) {
        // A width of 0 means up to the band's edge. Fields less than 1 unit apart in y count as
        // one line, so tiny differences do not part them. At x 0 with width 1000, a neighbour at
        // 800 leaves 800.
        double end = f.w > 0 ? f.x + f.w : width;
        for (const PlacedField& o : fields)
            if (&o != &f && qAbs(o.y - f.y) < 1 && o.x > f.x) end = qMin(end, o.x);
        f.w = qMax(0.0, qMin(end, width) - f.x);
    }

    Band band;
    // No fields gives height 0, which gridReportSpec takes as no band; otherwise the stored height
    // is a minimum that grows to hold the lowest field.
    double h = fields.isEmpty() ? 0 : tenthMmToLu(attrNumber(format, QStringLiteral("高"), 0));
    for (const PlacedField& f : fields) h = qMax(h, f.y + lineHeight(f.font));
    band.height = h;
    band.paint = [fields](QPainter& p, const QRectF& r, const PageInfo& page) {
        for (const PlacedField& f : fields) {
            QString t = f.text;
            t.replace(QLatin1String("%p"), QString::number(page.page));
            t.replace(QLatin1String("%P"), QString::number(page.pages));
            ReportDocument::drawText(p, QRectF(r.left() + f.x, r.top() + f.y, f.w, lineHeight(f.font)), t, f.font, f.align);
        }
    };
    return band;
}

}  // namespace

QList<DataColumn> dataColumns(const QDomDocument& data)
{
    QList<DataColumn> cols;
    const QDomElement head = task(data).firstChildElement(QStringLiteral("表体")).firstChildElement(QStringLiteral("表体头"));
    for (const QDomElement& c : children(head, QStringLiteral("单元"))) {
        const QString text = c.text();
        const int at = text.indexOf(QLatin1Char('@'));
        const int bar = text.indexOf(QLatin1Char('|'), at + 1);
        bool ok = false;
        // A cell "Amount@2|Original,Local" stands for two columns of the group Amount, captioned
        // Original and Local. A caption the list lacks is empty, one too many is ignored.
        const int n = at >= 0 && bar > at ? text.mid(at + 1, bar - at - 1).toInt(&ok) : 0;
        if (ok && n > 0) {
            const QString top = text.left(at);
            const QStringList subs = text.mid(bar + 1).split(QLatin1Char(','));
            for (int i = 0; i < n; ++i) cols.append({top, subs.value(i)});
            continue;
        }
        cols.append({QString(), text});
    }
    return cols;
}

// Rows keep as many cells as the data has; gridReportSpec and gridCsv pad or cut them to the
// number of columns.
QList<QStringList> dataRows(const QDomDocument& data)
{
    QList<QStringList> rows;
    const QDomElement body = task(data).firstChildElement(QStringLiteral("表体"));
    for (const QDomElement& r : children(body, QStringLiteral("表体行"))) {
        QStringList cells;
        for (const QDomElement& c : children(r, QStringLiteral("单元"))) cells.append(c.text());
        rows.append(cells);
    }
    return rows;
}

QPageLayout formatPageLayout(const QDomDocument& format)
{
    // Without this section the defaults hold: paper code 9, portrait, margins of 20 mm at the top
    // and 18 mm elsewhere.
    const QDomElement paper = section(format, QStringLiteral("纸张设置"));
    const QList<double> size = numberList(paper.attribute(QStringLiteral("纸张大小")));
    const int code = paper.attribute(QStringLiteral("纸张类型"), QStringLiteral("9")).toInt();
    const QPageSize pageSize = pageSizeForCode(code, size.size() == 2 ? QSizeF(size.at(0), size.at(1)) : QSizeF());
    const auto orientation =
        paper.attribute(QStringLiteral("打印方向")) == QStringLiteral("横向") ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Stored as top, bottom, left, right in tenths of a millimetre, while QMarginsF takes left,
    // top, right, bottom: "200,180,150,160" becomes 15, 20, 16, 18 mm.
    QList<double> m = numberList(paper.attribute(QStringLiteral("页边距"), QStringLiteral("200,180,180,180")));
    while (m.size() < 4) m.append(180);
    // top, bottom, left, right
    const QMarginsF margins(m.at(2) / 10.0, m.at(0) / 10.0, m.at(3) / 10.0, m.at(1) / 10.0);
    QPageLayout layout(pageSize, orientation, QMarginsF(), QPageLayout::Millimeter);
    layout.setMargins(margins);
    return layout;
}

// Writes what formatPageLayout reads back, so the attribute names, the order of the margins and
// the unit must agree between the two.
void setFormatPageLayout(QDomDocument& format, const QPageLayout& layout)
{
    QDomElement root = format.documentElement();
    QDomElement paper = root.firstChildElement(QStringLiteral("纸张设置"));
    if (paper.isNull()) {
        paper = format.createElement(QStringLiteral("纸张设置"));
        // With no print settings element the reference is null and insertAfter appends at the end.
        root.insertAfter(paper, root.firstChildElement(QStringLiteral("打印设置")));
    }
    const QPageSize size = layout.pageSize();
    const QSize tenths = tenthMmSize(size);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    auto t = [](double mm) { return QString::number(qRound(mm * 10)); };
    paper.setAttribute(QStringLiteral("纸张类型"), QString::number(codeForPageSize(size)));
    paper.setAttribute(QStringLiteral("纸张大小"), QStringLiteral("%1,%2").arg(tenths.width()).arg(tenths.height()));
    paper.setAttribute(QStringLiteral("打印方向"),
                       layout.orientation() == QPageLayout::Landscape ? QStringLiteral("横向") : QStringLiteral("纵向"));
    paper.setAttribute(QStringLiteral("页边距"),
                       QStringList{t(m.top()), t(m.bottom()), t(m.left()), t(m.right())}.join(QLatin1Char(',')));
}

ReportSpec gridReportSpec(const QDomDocument& format, const QDomDocument& data)
{
    ReportSpec spec;
    spec.layout = formatPageLayout(format);
    const double width = spec.layout.paintRect(QPageLayout::Millimeter).width() * kLuPerMm;
    const QDomElement t = task(data);
    const QDomElement settings = section(format, QStringLiteral("打印设置"));

    // The top bands are appended in the order page header, title, head fields; an empty text gives
    // no band and so takes no height.
    const QString pageHeader = t.firstChildElement(QStringLiteral("页眉")).text();
    if (!pageHeader.isEmpty())
        spec.top.append(textBand(section(format, QStringLiteral("页眉")), pageHeader,
                                 {QStringLiteral("楷体_GB2312"), 9, false, false}, HAlign::Left, 100));
    const QDomElement titleFormat = section(format, QStringLiteral("标题"));
    const QString title = t.firstChildElement(QStringLiteral("标题")).text();
    spec.title = title;
    if (titleFormat.attribute(QStringLiteral("打印"), kYes) == kYes && !title.isEmpty())
        spec.top.append(textBand(titleFormat, title, {QStringLiteral("宋体"), 16, true, false}, HAlign::Center, 300));
    Band head = fieldBand(section(format, QStringLiteral("表头")), t.firstChildElement(QStringLiteral("表头")), width,
                          {QStringLiteral("宋体"), 10, false, false});
    if (head.height > 0) {
        head.height += 100;  // a little air above the table
        spec.top.append(head);
    }

    // The body.
    const QDomElement body = section(format, QStringLiteral("表体"));
    const QDomElement bodyHead = body.firstChildElement(QStringLiteral("表体头"));
    const QDomElement bodyRow = body.firstChildElement(QStringLiteral("表体行"));
    TableSpec& table = spec.table;
    const QList<DataColumn> cols = dataColumns(data);
    const QList<double> widths = numberList(body.attribute(QStringLiteral("列宽")));
    const QStringList aligns = bodyRow.attribute(QStringLiteral("对齐方式")).split(QLatin1Char(','));
    for (int c = 0; c < cols.size(); ++c) {
        table.widths.append(tenthMmToLu(c < widths.size() && widths.at(c) > 0 ? widths.at(c) : 265));
        table.aligns.append(alignFromWord(aligns.value(c), HAlign::Left));
        // Figures are right-aligned: they never break over lines.
        table.whole.append(table.aligns.back() == HAlign::Right);
    }
    bool twoLevel = false;
    for (const DataColumn& c : cols) twoLevel = twoLevel || !c.group.isEmpty();
    table.headRows = cols.isEmpty() ? 0 : (twoLevel ? 2 : 1);
    // Adjacent columns of one group share a cell. For Name, Amount/Original, Amount/Local: Name
    // spans both rows at column 0, Amount spans columns 1 and 2 in row 0, and the two captions
    // stand under it in row 1.
    for (int c = 0; c < cols.size();) {
        if (cols.at(c).group.isEmpty()) {
            table.head.append({0, c, table.headRows, 1, cols.at(c).caption});
            ++c;
            continue;
        }
        int end = c;
        while (end < cols.size() && cols.at(end).group == cols.at(c).group) ++end;
        table.head.append({0, c, 1, end - c, cols.at(c).group});
        for (int k = c; k < end; ++k) table.head.append({1, k, 1, 1, cols.at(k).caption});
        c = end;
    }
    for (QStringList row : dataRows(data)) {
        while (row.size() < cols.size()) row.append(QString());
        while (row.size() > cols.size()) row.removeLast();
        table.rows.append(row);
    }
    table.headFont = fontOf(bodyHead, table.headFont);
    table.rowFont = fontOf(bodyRow, table.rowFont);
    table.headRowHeight = tenthMmToLu(attrNumber(bodyHead, QStringLiteral("行高"), 80));
    table.rowHeight = tenthMmToLu(attrNumber(bodyRow, QStringLiteral("行高"), 60));
    table.headAlign = alignOf(bodyHead, HAlign::Center);
    // Only zero or not matters here: a style of 0 switches the borders off, and a missing one
    // leaves them on.
    table.borders = attrNumber(bodyRow, QStringLiteral("边框风格"), 783) != 0;
    // A stored width of 1 gives 20 units, and 0 gives the floor of 10.
    table.borderWidth = qMax(10.0, attrNumber(bodyRow, QStringLiteral("边框宽度"), 1) * 20);
    table.repeatHead = settings.attribute(QStringLiteral("分页继承表头"), kYes) == kYes;

    Band tail = fieldBand(section(format, QStringLiteral("表尾")), t.firstChildElement(QStringLiteral("表尾")), width,
                          {QStringLiteral("宋体"), 10, false, false});
    if (tail.height > 0) {
        tail.height += 100;
        // Copied first, because tail.paint is replaced by a function that calls the old one. The
        // head's extra 100 falls below its fields by itself; here the rectangle has to move down
        // to put the space above them.
        auto paint = tail.paint;
        tail.paint = [paint](QPainter& p, const QRectF& r, const PageInfo& page) {
            paint(p, r.adjusted(0, 100, 0, 0), page);
        };
        spec.bottom.append(tail);
    }
    const QString footer = t.firstChildElement(QStringLiteral("页脚")).text();
    if (!footer.isEmpty())
        spec.footer = textBand(section(format, QStringLiteral("页脚")), footer, {QStringLiteral("楷体_GB2312"), 9, false, false},
                               HAlign::Right, 170);
    return spec;
}

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csvText(const QList<QStringList>& lines)
{
    QString out;
    for (const QStringList& fields : lines) {
        QStringList quoted;
        for (const QString& f : fields) quoted.append(csvField(f));
        out += quoted.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    // The byte order mark lets spreadsheet programs recognise the text as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

bool writeCsvFile(const QString& path, const QByteArray& csv)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(csv);
    // QSaveFile replaces the target only in commit(), which also returns false after a failed
    // write, so write() needs no check of its own and an older file survives a failure.
    return file.commit();
}

QString csvCell(const QString& text, bool figure)
{
    const QString t = text.trimmed();
    // Group separators go, so "1,234.50" is written as 1234.50; text that is no number falls
    // through to the checks below.
    if (figure) {
        QString plain = t;
        plain.remove(QLatin1Char(','));
        bool ok = false;
        plain.toDouble(&ok);
        if (ok) return plain;
    }
    bool digits = !t.isEmpty();
    for (const QChar ch : t) digits = digits && ch.isDigit() && ch.unicode() < 0x80;
    // Spreadsheets drop leading zeros and keep 15 digits of a number, so such codes are written as
    // a formula giving text: 007 becomes ="007", which csvField then quotes to "=""007""". A
    // single 0 stays as it is.
    if (digits && ((t.size() > 1 && t.startsWith(QLatin1Char('0'))) || t.size() > 15))
        return QStringLiteral("=\"") + t + QLatin1Char('"');
    return text;
}

QByteArray gridCsv(const QDomDocument& data, const QDomDocument& format)
{
    QStringList header;
    // There is one header line only, so the group goes in front of the caption unless the caption
    // already begins with it: Amount and Local give AmountLocal.
    for (const DataColumn& c : dataColumns(data))
        header.append(c.group.isEmpty() || c.caption.startsWith(c.group) ? c.caption : c.group + c.caption);
    QList<bool> figure;
    // Right alignment marks a column as figures, as it does for table.whole; without a format no
    // column counts as one.
    if (!format.isNull()) {
        const QStringList aligns = section(format, QStringLiteral("表体"))
                                       .firstChildElement(QStringLiteral("表体行"))
                                       .attribute(QStringLiteral("对齐方式"))
                                       .split(QLatin1Char(','));
        for (const QString& a : aligns) figure.append(alignFromWord(a, HAlign::Left) == HAlign::Right);
    }
    QList<QStringList> lines{header};
    for (QStringList row : dataRows(data)) {
        while (row.size() < header.size()) row.append(QString());
        row = row.mid(0, header.size());
        for (int c = 0; c < row.size(); ++c) row[c] = csvCell(row.at(c), figure.value(c, false));
        lines.append(row);
    }
    return csvText(lines);
}

// Gives the root's children without the root tag itself; the indent of -1 adds no line breaks or
// blanks.
QString formatContent(const QDomDocument& format)
{
    QString out;
    QTextStream s(&out);
    for (QDomNode n = format.documentElement().firstChild(); !n.isNull(); n = n.nextSibling()) n.save(s, -1);
    return out;
}

}  // namespace arap::print
