/*
 * Turns the shown card and the rows of a print template into texts, and those into a page
 * description for printing. Template rows become fields, picked by section number (0 head, 1
 * columns, 2 tail) and ordered by position; VoucherPrintContent fetches their display texts from
 * the card, and VoucherPrintSpec arranges these as bands and a table. The columns are read from
 * the template twice, once for the texts and once for widths and headings, so both passes must use
 * the same filter and order or cells land under the wrong heading.
 */
#include "platform/ui/VoucherPrint.h"

#include "platform/suite/CardTemplates.h"
#include "platform/ui/VoucherModel.h"

#include <QPainter>

namespace arap {

namespace {

using print::Band;
using print::FontSpec;
using print::HAlign;
using print::PageInfo;
using print::ReportDocument;

// The type letter is trimmed and upper-cased first, so " m " counts as M. A letter other than M, N
// or D, or none at all, gives a text field. The width is not set here; printedFields adds it.
VoucherField fieldOf(const CardTemplateItem& i)
{
    VoucherField f;
    f.key = i.fieldName;
    f.caption = i.caption;
    f.otherTitle = i.itemName;
    f.section = i.section;
    f.decimals = i.decimals;
    f.sum = i.sum;
    const QString t = i.type.trimmed().toUpper();
    f.type = t == QLatin1String("M")   ? VoucherFieldType::Amount
             : t == QLatin1String("N") ? VoucherFieldType::Number
             : t == QLatin1String("D") ? VoucherFieldType::Date
                                       : VoucherFieldType::Text;
    return f;
}

// Keeps the visible items of one section. The sort is stable, so items with equal positions stay
// in template order: positions 2, 1, 2 in rows 0, 1, 2 come out as rows 1, 0, 2.
QList<VoucherField> printedFields(const RecordSet& templateData, int section)
{
    QList<CardTemplateItem> items;
    for (int r = 0; r < templateData.recordCount(); ++r) {
        const CardTemplateItem i = CardTemplates::itemFromLayout(templateData, r);
        if (i.section == section && i.visible) items << i;
    }
    std::stable_sort(items.begin(), items.end(), [](const CardTemplateItem& a, const CardTemplateItem& b) { return a.pos < b.pos; });
    QList<VoucherField> out;
    for (const CardTemplateItem& i : items) {
        VoucherField f = fieldOf(i);
        f.width = i.width;
        out << f;
    }
    return out;
}

// Caption and value pairs, a given number to a printed line.
Band fieldLines(const QList<QPair<QString, QString>>& fields, int perLine, double width)
{
    const FontSpec font{QStringLiteral("宋体"), 10, false, false};
    const double line = print::lineHeight(font) * 1.6;
    // The number divides and takes remainders below, so it must not be zero.
    perLine = qMax(1, perLine);
    QStringList texts;
    for (const auto& f : fields) texts << f.first + QStringLiteral("：") + f.second;
    Band band;
    // Rounds up to whole lines: 7 texts at 3 a line give (7 + 2) / 3 = 3 lines. Without texts the
    // height is 0, which tells VoucherPrintSpec to leave the band out.
    band.height = texts.isEmpty() ? 0 : line * double((texts.size() + perLine - 1) / perLine);
    band.paint = [texts, perLine, line, font, width](QPainter& p, const QRectF& r, const PageInfo&) {
        const double w = width / perLine;
        for (int i = 0; i < texts.size(); ++i)
            ReportDocument::drawText(p, QRectF(r.left() + (i % perLine) * w, r.top() + (i / perLine) * line, w, line),
                                     texts.at(i), font, HAlign::Left);
    };
    return band;
}

}  // namespace

// Only the first row is read. Without rows the defaults of the struct stay, and so does the
// default paper or column count when its field is missing or not above zero.
VoucherPrintPage VoucherPrintPage::fromFixedData(const RecordSet& fixedData)
{
    VoucherPrintPage p;
    if (fixedData.isEmpty()) return p;
    p.title = fixedData.at(0, QStringLiteral("cTitle")).toString();
    if (fixedData.hasField(QStringLiteral("iPaper")) && fixedData.at(0, QStringLiteral("iPaper")).toInt() > 0)
        p.paperCode = fixedData.at(0, QStringLiteral("iPaper")).toInt();
    if (fixedData.hasField(QStringLiteral("bLandscape"))) p.landscape = fixedData.at(0, QStringLiteral("bLandscape")).toBool();
    if (fixedData.hasField(QStringLiteral("iHeadColumns")) && fixedData.at(0, QStringLiteral("iHeadColumns")).toInt() > 0)
        p.headColumns = fixedData.at(0, QStringLiteral("iHeadColumns")).toInt();
    return p;
}

VoucherPrintTexts VoucherPrintContent(const VoucherModel& card, const RecordSet& templateData)
{
    VoucherPrintTexts t;
    for (const VoucherField& f : printedFields(templateData, 0)) t.head.append({f.title(), card.displayText(f, card.headText(f.key))});
    for (const VoucherField& f : printedFields(templateData, 2)) t.tail.append({f.title(), card.displayText(f, card.headText(f.key))});
    const QList<VoucherField> cols = printedFields(templateData, 1);
    bool sums = false;
    for (const VoucherField& f : cols) {
        t.columns << f.title();
        // One summed numeric column is enough to ask for a totals row.
        sums = sums || (f.sum && f.isNumeric());
    }
    for (int line = 1; line <= card.rowCount(); ++line) {
        QStringList row;
        for (const VoucherField& f : cols) row << card.displayText(f, card.bodyText(line, f.key));
        t.rows << row;
    }
    // A card without lines gets no totals row, even when the template sums a column.
    if (sums && card.rowCount() > 0) {
        QStringList row;
        for (int c = 0; c < cols.size(); ++c) {
            const VoucherField& f = cols.at(c);
            if (f.sum && f.isNumeric()) {
                Money total = card.total(f.key);
                row << card.displayText(f, total.toString(4));
            } else {
                // The label stands in the first column only when that column is not summed itself;
                // otherwise its total takes the cell.
                row << (c == 0 ? QStringLiteral("合计") : QString());
            }
        }
        t.rows << row;
    }
    return t;
}

print::ReportSpec VoucherPrintSpec(const VoucherModel& card, const RecordSet& templateData, const VoucherPrintPage& page)
{
    print::ReportSpec spec;
    spec.layout = QPageLayout(print::pageSizeForCode(page.paperCode),
                              page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                              QPageLayout::Millimeter);
    // The printable width inside the margins, in layout units: paper 210 mm wide leaves 210 - 15 -
    // 15 = 180 mm.
    const double width = spec.layout.paintRect(QPageLayout::Millimeter).width() * print::kLuPerMm;
    const VoucherPrintTexts texts = VoucherPrintContent(card, templateData);

    const FontSpec titleFont{QStringLiteral("宋体"), 16, true, false};
    Band title;
    title.height = print::lineHeight(titleFont) * 2;
    const QString titleText = page.title;
    // Only a title in exactly Qt::red prints red; other screen colours are not carried to paper.
    const bool red = card.titleColor() == QColor(Qt::red);
    title.paint = [titleText, titleFont, red](QPainter& p, const QRectF& r, const PageInfo&) {
        p.save();
        if (red) p.setPen(Qt::red);
        ReportDocument::drawText(p, r, titleText, titleFont, HAlign::Center);
        p.restore();
    };
    spec.title = titleText;
    spec.top.append(title);
    Band head = fieldLines(texts.head, page.headColumns, width);
    if (head.height > 0) {
        spec.top.append(head);
        // The lines' table starts below the head, not against its last line.
        Band gap;
        gap.height = print::lineHeight({QStringLiteral("宋体"), 10, false, false}) * 0.8;
        spec.top.append(gap);
    }

    print::TableSpec& table = spec.table;
    const QList<VoucherField> cols = printedFields(templateData, 1);
    table.headRows = cols.isEmpty() ? 0 : 1;
    // The template's widths share the page; amounts never break over lines.
    table.fillWidth = true;
    for (int c = 0; c < cols.size(); ++c) {
        // Widths go over as tenths of a millimetre, so a column without one gets 250, that is 25
        // mm, before the page width is shared out.
        table.widths.append(print::tenthMmToLu(cols.at(c).width > 0 ? cols.at(c).width : 250));
        table.aligns.append(cols.at(c).isNumeric() ? HAlign::Right : HAlign::Left);
        table.whole.append(cols.at(c).isNumeric());
        table.head.append({0, c, 1, 1, cols.at(c).title()});
    }
    table.rows = texts.rows;
    table.rowFont = {QStringLiteral("宋体"), 10, false, false};
    table.headFont = {QStringLiteral("宋体"), 10, true, false};

    Band tail = fieldLines(texts.tail, page.headColumns, width);
    if (tail.height > 0) spec.bottom.append(tail);
    const FontSpec footFont{QStringLiteral("宋体"), 9, false, false};
    spec.footer.height = print::lineHeight(footFont) * 1.5;
    // The page number and page count come with each paint call, so the text is put together there
    // and not here.
    spec.footer.paint = [footFont](QPainter& p, const QRectF& r, const PageInfo& info) {
        ReportDocument::drawText(p, r, QStringLiteral("第 %1 页, 共 %2 页").arg(info.page).arg(info.pages), footFont,
                                 HAlign::Right);
    };
    return spec;
}

}  // namespace arap
