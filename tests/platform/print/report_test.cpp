// The print layer's layout: font sizes and faces, paper codes, paging of
// tables, the grid format's paper settings and two-level heads, CSV, and
// the report printer's templates.
#include "platform/print/GridFormat.h"
#include "platform/print/PrintUnits.h"
#include "platform/print/ReportDocument.h"
#include "platform/print/ReportTemplate.h"
#include "support/PdfTools.h"

#include <QDir>
#include <QDomDocument>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace arap::print {
namespace {

// Checks the print layer from its small helpers up to finished pages. The unit tests call the font
// and paper functions directly; the document tests build a ReportSpec, lay it out with
// ReportDocument and ask the result for widths, page ranges and line counts; the grid tests go
// from XML to such a spec or to CSV. Report lengths are in hundredths of a millimetre, while the
// XML settings and tenthMmSize use tenths, so values grow tenfold on the way in. The tests share
// no state, and their order does not matter.
TEST(PrintUnits, FontSizesReadNumbersAndChineseSizeNames)
{
    // The second argument of fontSizeFromText is the fallback: the unknown name, the negative
    // number and the empty text all give 11. A size name is read with or without its last
    // character 号.
    struct Case {
        QString text;
        double points;
    } cases[] = {
        {QStringLiteral("10.5"), 10.5}, {QStringLiteral("小五号"), 9},  {QStringLiteral("五号"), 10.5}, {QStringLiteral("小四"), 12},
        {QStringLiteral("初号"), 42},   {QStringLiteral("小初"), 36},   {QStringLiteral("八号"), 5},    {QStringLiteral("大号"), 11},
        {QStringLiteral("-3"), 11},     {QString(), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_DOUBLE_EQ(fontSizeFromText(c.text, 11), c.points);
    }
}

TEST(PrintUnits, ChineseFamiliesSetDigitsAndChineseInOneInstalledCjkFace)
{
    for (const QString& family : {QStringLiteral("宋体"), QStringLiteral("楷体_GB2312"), QStringLiteral("黑体")}) {
        SCOPED_TRACE(family.toStdString());
        const QStringList faces = fontFamiliesFor(family);
        ASSERT_EQ(faces.size(), 2);
        // The CJK face comes first and has the digits itself: a line of
        // Chinese and numbers stays in one face, on one baseline.
        EXPECT_TRUE(faces.at(0).contains(QStringLiteral("CJK")));
        for (const QString& face : faces) EXPECT_TRUE(QFontDatabase::hasFamily(face)) << face.toStdString();
        QFont first;
        first.setFamily(faces.at(0));
        const QFontMetricsF fm(first);
        for (const QChar c : QStringLiteral("0123456789,.-应收单"))
            EXPECT_TRUE(fm.inFont(c)) << QString(c).toStdString();
    }
    // A family outside the Chinese names is kept as the first choice, whether or not it is
    // installed.
    EXPECT_EQ(fontFamiliesFor(QStringLiteral("Courier")).first(), QStringLiteral("Courier"));
    // A line of Chinese and digits keeps one height: the taller of both faces.
    const FontSpec spec{QStringLiteral("宋体"), 10, false, false};
    EXPECT_NEAR(lineHeight(spec), lineMetrics(spec).ascent + lineMetrics(spec).descent, 1e-9);
    // The line must be taller than the nominal 10 points, about 353 hundredths of a millimetre,
    // because ascent and descent together reach beyond the type size.
    EXPECT_GT(lineHeight(spec), pointsToLu(10));
}

TEST(ReportDocument, TextOfMixedCodesReadsBackFromThePdf)
{
    ReportSpec spec;
    spec.title = QStringLiteral("应收账款明细账");
    spec.table.widths = {3000, 6000, 4000};
    spec.table.aligns = {HAlign::Left, HAlign::Left, HAlign::Right};
    spec.table.rows = {{QStringLiteral("C060"), QStringLiteral("单据编号AB12"), QStringLiteral("2,000,000.00")}};
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("codes.pdf"));
    ASSERT_TRUE(ReportDocument(spec).writePdf(pdf));
    const QString text = test::pdfText(pdf);
    // Each text has to come back in one piece. Cells that mix Latin letters, digits and Chinese
    // would fail if the PDF lost the characters behind its glyphs or broke a text apart.
    for (const QString& s : {QStringLiteral("C060"), QStringLiteral("单据编号AB12"), QStringLiteral("2,000,000.00")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(test::pdfTitle(pdf), QStringLiteral("应收账款明细账"));
}

TEST(PrintUnits, PaperCodesMapBothWays)
{
    // Going from code to page size and back must return the same code, so a saved setting survives
    // being read and written.
    for (int code : {1, 5, 8, 9, 11, 12, 13}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(codeForPageSize(pageSizeForCode(code)), code);
    }
    // Code 256 is the custom size and needs its measures in tenths of a millimetre: 1500 by 2000
    // is 150 by 200 mm. Without them it falls back to A4.
    const QPageSize user = pageSizeForCode(256, QSizeF(1500, 2000));
    EXPECT_EQ(codeForPageSize(user), 256);
    EXPECT_EQ(tenthMmSize(user), QSize(1500, 2000));
    EXPECT_EQ(pageSizeForCode(256).id(), QPageSize::A4);
    EXPECT_EQ(tenthMmSize(QPageSize(QPageSize::A4)), QSize(2100, 2970));
}

// Builds the plain table the paging tests start from: upright A4 with 20 mm margins, so 170 by 257
// mm of room, and a one-row head 10 mm high. The row height is in hundredths of a millimetre, so
// 1000 means 10 mm. Callers change the spec afterwards, before a ReportDocument is made from it.
ReportSpec tableOf(int rows, double rowHeight)
{
    ReportSpec spec;
    spec.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    spec.table.widths = {3000, 5000};
    spec.table.headRows = 1;
    spec.table.head = {{0, 0, 1, 1, QStringLiteral("编码")}, {0, 1, 1, 1, QStringLiteral("名称")}};
    spec.table.headRowHeight = 1000;
    spec.table.rowHeight = rowHeight;
    for (int i = 0; i < rows; ++i) spec.table.rows.append({QString::number(i), QStringLiteral("名称")});
    return spec;
}

TEST(ReportDocument, RowsFillPagesUnderTheirHead)
{
    // 257 mm of paper inside the margins: a 10 mm head and 10 mm rows give 24 rows a page.
    struct Case {
        const char* name;
        int rows;
        bool repeatHead;
        int pages;
        int firstPageRows;
        int secondPageRows;
    } cases[] = {
        {"one page", 24, true, 1, 24, 0},
        {"one row over", 25, true, 2, 24, 1},
        {"no repeated head", 49, false, 2, 24, 25},
        {"no rows still one page", 0, true, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportSpec spec = tableOf(c.rows, 1000);
        // Without a repeated head the second page has all 257 mm for rows, so 25 fit there against
        // 24 on the first: 49 rows fill exactly two pages.
        spec.table.repeatHead = c.repeatHead;
        const ReportDocument doc(spec);
        EXPECT_NEAR(doc.contentSize().height(), 25700, 1);
        ASSERT_EQ(doc.pageCount(), c.pages);
        // pageRows gives the first row and the one after the last, so the difference is the row
        // count, and 0 for an empty table.
        EXPECT_EQ(doc.pageRows(0).second - doc.pageRows(0).first, c.firstPageRows);
        if (c.pages > 1) {
            EXPECT_EQ(doc.pageRows(1).second - doc.pageRows(1).first, c.secondPageRows);
        }
    }
}

TEST(ReportDocument, BandsTakeTheirRoomOnEveryPage)
{
    ReportSpec spec = tableOf(30, 1000);
    spec.top.append(Band{5000, {}});
    spec.bottom.append(Band{2700, {}});
    const ReportDocument doc(spec);
    // 257 - 50 - 27 - 10 leaves 170 mm: 17 rows.
    EXPECT_EQ(doc.pageRows(0), qMakePair(0, 17));
    // The range stops at the row count: the second page has room for 17 rows but only 13 are left.
    EXPECT_EQ(doc.pageRows(1), qMakePair(17, 30));
}

TEST(ReportDocument, WideTablesShrinkToThePageAndTallRowsStillPrint)
{
    // Each row is 300 mm high, more than the 257 mm a page offers even without the head.
    ReportSpec spec = tableOf(3, 30000);
    spec.table.widths = {10000, 20000};
    const ReportDocument doc(spec);
    // Asked for 300 mm in a 170 mm page, the columns shrink to about 57 and 113 mm and keep their
    // ratio of one to two.
    EXPECT_NEAR(doc.columnWidths().at(0) + doc.columnWidths().at(1), doc.contentSize().width(), 1);
    EXPECT_NEAR(doc.columnWidths().at(1), 2 * doc.columnWidths().at(0), 1);
    EXPECT_EQ(doc.pageCount(), 3);  // a row taller than the page gets a page of its own

    // Long text wraps inside its column, so its row grows.
    ReportSpec wrapped = tableOf(1, 600);
    // Sixty Chinese characters are far more than one line of a 50 mm column can hold.
    wrapped.table.rows[0][1] = QString(60, QChar(0x8D26));
    EXPECT_GT(ReportDocument(wrapped).withLayout(wrapped.layout).pageImage(0, 30).width(), 0);
    const double oneLine = ReportDocument::textHeight(QStringLiteral("账"), wrapped.table.rowFont, 4800);
    // More than twice the height of one line means the text took at least three lines.
    EXPECT_GT(ReportDocument::textHeight(wrapped.table.rows[0][1], wrapped.table.rowFont, 4800), 2 * oneLine);
}

// A narrow table keeps its widths on an upright page; on a page turned
// across (turned for the room) it is laid out over the page's width, its
// columns in the same proportion; one wider than the page still shrinks.
TEST(ReportDocument, APageTurnedAcrossWidensItsTableToThePage)
{
    struct Case {
        const char* name;
        QPageLayout::Orientation orientation;
        QList<double> widths;
        bool filled;
    } cases[] = {
        {"upright, narrow", QPageLayout::Portrait, {3000, 5000}, false},
        {"across, narrow", QPageLayout::Landscape, {3000, 5000}, true},
        {"across, wider than the page", QPageLayout::Landscape, {12000, 20000}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportSpec spec = tableOf(3, 1000);
        spec.layout.setOrientation(c.orientation);
        spec.table.widths = c.widths;
        const ReportDocument doc(spec);
        const double sum = doc.columnWidths().at(0) + doc.columnWidths().at(1);
        // Across the page there are 257 mm, so both landscape cases end at about 96 and 161 mm: 30
        // to 50 and 120 to 200 are the same ratio, one stretched and the other shrunk.
        if (c.filled) {
            EXPECT_NEAR(sum, doc.contentSize().width(), 1);
        } else {
            EXPECT_NEAR(sum, c.widths.at(0) + c.widths.at(1), 1);
        }
        // Compares the proportions by cross-multiplying. The products run into the tens of
        // millions, so a tolerance of 1000 is well under one unit of column width.
        EXPECT_NEAR(doc.columnWidths().at(1) * c.widths.at(0), doc.columnWidths().at(0) * c.widths.at(1), 1000);
    }
    // Across an A4 page with 20 mm margins: 257 mm of table.
    ReportSpec across = tableOf(3, 1000);
    across.layout.setOrientation(QPageLayout::Landscape);
    EXPECT_NEAR(ReportDocument(across).contentSize().width(), 25700, 1);
}

// A ledger crowded on a page: a date column and a document-number column
// far too narrow for their texts beside a wide summary. The dates and
// numbers keep one line each (their columns take the room from the
// summary); the summary still breaks over lines.
TEST(ReportDocument, DatesAndNumbersNeverBreakOverLines)
{
    ReportSpec spec;
    spec.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    // Three columns get 6 mm each and the summary 160 mm, 178 mm in all on a page with 170 mm of
    // room.
    spec.table.widths = {600, 600, 16000, 600};
    spec.table.aligns = {HAlign::Left, HAlign::Left, HAlign::Left, HAlign::Right};
    // Only the amount column is marked to stay whole. The date and number columns are not, so
    // their single lines must come from what their cells contain.
    spec.table.whole = {false, false, false, true};
    spec.table.headRows = 1;
    spec.table.head = {{0, 0, 1, 1, QStringLiteral("日期")}, {0, 1, 1, 1, QStringLiteral("单号")},
                       {0, 2, 1, 1, QStringLiteral("摘要")}, {0, 3, 1, 1, QStringLiteral("金额")}};
    for (int i = 0; i < 13; ++i)
        spec.table.rows.append({QStringLiteral("2026-12-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("000000%1").arg(i + 10),
                                QString(40, QChar(0x6458)), QStringLiteral("1,234,567.89")});
    // A mixed column (a name among the codes) may still break.
    spec.table.rows[12][1] = QStringLiteral("合计 全部单据");
    const ReportDocument doc(spec);
    for (int r = 0; r < 13; ++r) {
        EXPECT_EQ(doc.cellLines(r, 0), 1) << r;
        EXPECT_EQ(doc.cellLines(r, 3), 1) << r;
    }
    EXPECT_GT(doc.cellLines(0, 2), 1);
    // Allows a break without demanding one: the mixed text may still fit on a single line.
    EXPECT_GE(doc.cellLines(12, 1), 1);
    // 13 rows of one or two lines: one portrait page.
    EXPECT_EQ(doc.pageCount(), 1);

    ReportSpec numbers = spec;
    // With the mixed row gone, the second column holds nothing but document numbers, and now each
    // of them must stay on one line.
    numbers.table.rows.removeLast();
    const ReportDocument codes(numbers);
    for (int r = 0; r < 12; ++r) EXPECT_EQ(codes.cellLines(r, 1), 1) << r;
}

// A ledger's page of one-line rows: the partner names take the room the
// code and figure columns leave, a name longer than that is cut with "…",
// and no row grows, so seventeen rows of long names stay on one page.
TEST(ReportDocument, OneLineRowsGiveNamesTheRoomLeftAndCutTheRest)
{
    ReportSpec spec;
    spec.layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 20, 18, 18), QPageLayout::Millimeter);
    // The widths add up to 170 mm of the 174 available. The name column starts at 15 mm, too
    // little for twelve characters, so it has to gain room from the others.
    spec.table.widths = {2500, 1500, 2000, 6000, 2500, 2500};
    spec.table.aligns = {HAlign::Left, HAlign::Left, HAlign::Left, HAlign::Left, HAlign::Right, HAlign::Right};
    spec.table.headRows = 1;
    spec.table.head = {{0, 0, 1, 1, QStringLiteral("客户编码")}, {0, 1, 1, 1, QStringLiteral("客户名称")},
                       {0, 2, 1, 1, QStringLiteral("日期")},     {0, 3, 1, 1, QStringLiteral("摘要")},
                       {0, 4, 1, 1, QStringLiteral("借方")},     {0, 5, 1, 1, QStringLiteral("余额")}};
    spec.table.oneLineRows = true;
    const QString name = QStringLiteral("上海东方机电设备有限公司");
    for (int i = 0; i < 17; ++i)
        spec.table.rows.append({QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), name,
                                QStringLiteral("2026-12-%1").arg(i + 1, 2, 10, QLatin1Char('0')), QStringLiteral("期初余额"),
                                QStringLiteral("11,729.40"), QStringLiteral("1,930,546.51")});
    // Room to spare: the name whole, every row one line high.
    const ReportDocument fits(spec);
    const double pads = 2 * kCellPadX;
    EXPECT_GE(fits.columnWidths().at(1), ReportDocument::textWidth(name, fits.rowFont()) + pads);
    // A text that fits comes back unchanged, so equality proves nothing was cut.
    EXPECT_EQ(ReportDocument::elided(name, fits.rowFont(), fits.columnWidths().at(1) - pads), name);
    EXPECT_EQ(fits.pageCount(), 1);
    for (int r = 0; r < 17; ++r) EXPECT_EQ(fits.cellLines(r, 1), 1) << r;

    // Names far longer than the page allows: cut with "…", the rows still
    // one line each and on one page; dates and figures whole.
    ReportSpec crowded = spec;
    // Seventy-two characters per name cannot fit beside the other columns, whatever room those
    // give up.
    for (QStringList& row : crowded.table.rows) row[1] = name.repeated(6);
    const ReportDocument cut(crowded);
    EXPECT_EQ(cut.pageCount(), 1);
    const double nameRoom = cut.columnWidths().at(1) - pads;
    const QString shown = ReportDocument::elided(crowded.table.rows[0][1], cut.rowFont(), nameRoom);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its last character, the ellipsis, the shown text must be an unchanged beginning of
    // the name.
    EXPECT_TRUE(crowded.table.rows[0][1].startsWith(shown.chopped(1)));
    EXPECT_LE(ReportDocument::textWidth(shown, cut.rowFont()), nameRoom);
    for (int c : {2, 4, 5})
        EXPECT_GE(cut.columnWidths().at(c), ReportDocument::textWidth(crowded.table.rows[0][c], cut.rowFont()) + pads) << c;
    // The short summary beside the long name reads whole, its caption too.
    EXPECT_EQ(ReportDocument::elided(crowded.table.rows[0][3], cut.rowFont(), cut.columnWidths().at(3) - pads),
              crowded.table.rows[0][3]);
    EXPECT_GE(cut.columnWidths().at(3), ReportDocument::textWidth(QStringLiteral("摘要"), cut.headFont()) + pads);
    double sum = 0;
    for (double w : cut.columnWidths()) sum += w;
    // However the room is shared out, the columns together must fill the page width exactly,
    // neither running over nor leaving a gap.
    EXPECT_NEAR(sum, cut.contentSize().width(), 1);

    // Two long texts share what is left alike: both cut, neither to a
    // first character.
    ReportSpec twoLong = crowded;
    const QString longSummary = QStringLiteral("销售商品收款及运费代垫款项结算差额调整").repeated(4);
    // One long summary among seventeen rows is enough to make its column compete with the names
    // for room.
    twoLong.table.rows[5][3] = longSummary;
    const ReportDocument shared(twoLong);
    EXPECT_NEAR(shared.columnWidths().at(1), shared.columnWidths().at(3), 1);
    const QString summary = ReportDocument::elided(longSummary, shared.rowFont(), shared.columnWidths().at(3) - pads);
    EXPECT_TRUE(summary.endsWith(QChar(0x2026)));
    // At least five characters of the summary stay readable before the ellipsis.
    EXPECT_GE(summary.size(), 6) << summary.toStdString();
    EXPECT_EQ(shared.pageCount(), 1);

    // The same rows left to wrap take several lines each.
    crowded.table.oneLineRows = false;
    // Shows the single lines above come from oneLineRows: with it off, the same names wrap.
    EXPECT_GT(ReportDocument(crowded).cellLines(0, 1), 1);
}

// A parse error is recorded as a failure with the text, but the caller still gets a document and
// carries on.
QDomDocument xml(const QString& text)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(text)) << text.toStdString();
    return doc;
}

TEST(GridFormat, CsvWritesFiguresAsNumbersAndKeepsNumbersThatAreTextAsText)
{
    const QDomDocument data = xml(QStringLiteral(
        "<数据><任务><表体><表体头><单元>单据号</单元><单元>摘要</单元><单元>金额</单元><单元>数量</单元></表体头>"
        "<表体行><单元>00000001</单元><单元>货款 1,000</单元><单元>1,234,567.89</单元><单元>3</单元></表体行>"
        "<表体行><单元>12345</单元><单元>0</单元><单元>-20.00</单元><单元></单元></表体行>"
        "<表体行><单元>1234567890123456</单元><单元>2026-12-18</单元><单元>合计</单元><单元>0.5</单元></表体行>"
        "</表体></任务></数据>"));
    // Alignment decides how a column is written: the two right-aligned ones are treated as
    // figures, the two left-aligned ones as text.
    const QDomDocument format = xml(QStringLiteral("<格式><表体><表体行 对齐方式='左,左,右,右'/></表体></格式>"));
    // In a figure column 1,234,567.89 loses its commas, while a word such as 合计 stays as it is. In
    // a text column 00000001 and the sixteen-digit number are wrapped as a formula, since a
    // spreadsheet would drop the zeros or round the digits; 12345 loses nothing and stays bare.
    // The leading bytes are the UTF-8 byte order mark.
    EXPECT_EQ(gridCsv(data, format),
              QByteArray("\xEF\xBB\xBF") + QStringLiteral("单据号,摘要,金额,数量\r\n"
                             "\"=\"\"00000001\"\"\",\"货款 1,000\",1234567.89,3\r\n"
                             "12345,0,-20.00,\r\n"
                             "\"=\"\"1234567890123456\"\"\",2026-12-18,合计,0.5\r\n").toUtf8());
}

TEST(GridFormat, PaperSettingsReadAndWriteBack)
{
    const QDomDocument format = xml(QStringLiteral(
        "<格式><纸张设置 纸张类型='8' 纸张大小='2970,4200' 打印方向='横向' 页边距='200,150,100,120'/></格式>"));
    const QPageLayout layout = formatPageLayout(format);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    // The setting lists top, bottom, left, right, while QMarginsF takes left, top, right, bottom:
    // 200,150,100,120 becomes 10, 20, 12, 15 mm.
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(10, 20, 12, 15));

    QDomDocument user = xml(QStringLiteral("<格式><打印设置/></格式>"));
    // The document has no paper element yet, so writing has to create it.
    setFormatPageLayout(user, QPageLayout(pageSizeForCode(256, QSizeF(2410, 2800)), QPageLayout::Portrait,
                                          QMarginsF(5, 6, 7, 8), QPageLayout::Millimeter));
    const QDomElement paper = user.documentElement().firstChildElement(QStringLiteral("纸张设置"));
    EXPECT_EQ(paper.attribute(QStringLiteral("纸张类型")), QStringLiteral("256"));
    EXPECT_EQ(paper.attribute(QStringLiteral("纸张大小")), QStringLiteral("2410,2800"));
    EXPECT_EQ(paper.attribute(QStringLiteral("打印方向")), QStringLiteral("纵向"));
    // The same change of order on the way out: left 5, top 6, right 7 and bottom 8 mm are written
    // as top, bottom, left, right in tenths.
    EXPECT_EQ(paper.attribute(QStringLiteral("页边距")), QStringLiteral("60,80,50,70"));
    EXPECT_EQ(tenthMmSize(formatPageLayout(user).pageSize()), QSize(2410, 2800));
}

TEST(GridFormat, TwoLevelCaptionsOpenSpanningHeadCells)
{
    // The caption 期初@2|借方,贷方 opens two columns under one heading, so three head cells make four
    // columns. The row carries a fifth cell with no column to go to.
    const QDomDocument data = xml(QStringLiteral(
        "<数据><任务><表体><表体头><单元>编码</单元><单元>期初@2|借方,贷方</单元><单元>备注</单元></表体头>"
        "<表体行><单元>01</单元><单元>1.00</单元><单元>2.00</单元><单元>甲</单元><单元>多余</单元></表体行>"
        "</表体></任务></数据>"));
    const QDomDocument format = xml(QStringLiteral("<格式><表体 列宽='100,200'><表体行 对齐方式='左,右,右'/></表体></格式>"));
    const ReportSpec spec = gridReportSpec(format, data);
    const TableSpec& t = spec.table;
    EXPECT_EQ(t.headRows, 2);
    ASSERT_EQ(t.widths.size(), 4);
    // The format gives widths for two columns only, turned from tenths into hundredths; the other
    // two get the default of 2650.
    EXPECT_EQ(t.widths, (QList<double>{1000, 2000, 2650, 2650}));
    EXPECT_EQ(t.aligns.at(1), HAlign::Right);
    // The fourth column has no alignment in the format and falls back to left.
    EXPECT_EQ(t.aligns.at(3), HAlign::Left);
    QStringList head;
    for (const HeadCell& c : t.head) head << QStringLiteral("%1@%2,%3 %4x%5").arg(c.text).arg(c.row).arg(c.col).arg(c.rowSpan).arg(c.colSpan);
    // Captions without a second level span both head rows, and 期初 spans its two columns, so the
    // head grid has no holes.
    EXPECT_EQ(head, (QStringList{QStringLiteral("编码@0,0 2x1"), QStringLiteral("期初@0,1 1x2"), QStringLiteral("借方@1,1 1x1"),
                                 QStringLiteral("贷方@1,2 1x1"), QStringLiteral("备注@0,3 2x1")}));
    ASSERT_EQ(t.rows.size(), 1);
    // The surplus fifth cell is dropped, so a row never has more cells than the table has columns.
    EXPECT_EQ(t.rows.at(0).size(), 4);
    // CSV has a single head line, so each lower caption is joined to the one above it. With no
    // format given, 1.00 keeps its decimals and 01 is still protected as text.
    EXPECT_EQ(gridCsv(data), QByteArray("\xEF\xBB\xBF") + QStringLiteral("编码,期初借方,期初贷方,备注\r\n\"=\"\"01\"\"\",1.00,2.00,甲\r\n").toUtf8());
}

TEST(GridFormat, CsvQuotesOnlyWhatNeedsIt)
{
    // A comma, a quote or a line break makes the field quoted, and quotes inside are doubled. An
    // empty text stays empty, without quotes.
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("1,000.00"), QStringLiteral("\"1,000.00\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
        {QString(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(csvField(c.in), c.out);
}

TEST(ReportTemplate, PlaceholdersFillFromTheRowAndThePage)
{
    const auto t = ReportTemplate::parse(QStringLiteral("<模板 高='200' 字体大小='小五'><文本 左顶点='0,50' 空时不打印='是'>{ItemName1}{ItemStr1}</文本>"
                                                       "<文本 左顶点='100,0' 宽='500' 对齐方式='右' 粗体='是'>第{页码}/{页数}页</文本></模板>")
                                             .toUtf8());
    ASSERT_TRUE(t);
    // Template lengths are in tenths of a millimetre, so 200 reads as 2000.
    EXPECT_DOUBLE_EQ(t->height, 2000);
    ASSERT_EQ(t->texts.size(), 2);
    EXPECT_TRUE(t->texts.at(0).skipWhenEmpty);
    // The first text sets no font size of its own and takes 小五, 9 points, from the template
    // element.
    EXPECT_DOUBLE_EQ(t->texts.at(0).font.points, 9);
    EXPECT_EQ(t->texts.at(1).align, HAlign::Right);
    EXPECT_TRUE(t->texts.at(1).font.bold);

    // The keys are lower case, and {ItemName1} still finds its value, so placeholder names match
    // in any case.
    const QHash<QString, QString> row = {{QStringLiteral("itemname1"), QStringLiteral("科目：")},
                                         {QStringLiteral("itemstr1"), QStringLiteral("1122")}};
    // Each call below is expected to turn this flag over, so a call that failed to set it would be
    // noticed.
    bool empty = true;
    // An unknown placeholder becomes nothing, but the space before it remains. The pair is the
    // page number and the page count.
    EXPECT_EQ(expandPlaceholders(QStringLiteral("{ItemName1}{itemstr1} {未知}"), row, {2, 5}, &empty), QStringLiteral("科目：1122 "));
    EXPECT_FALSE(empty);
    EXPECT_EQ(expandPlaceholders(QStringLiteral("第{页码}/{页数}页"), row, {2, 5}), QStringLiteral("第2/5页"));
    // Both placeholders lack a value, so the text counts as empty.
    expandPlaceholders(QStringLiteral("{ItemName2}{ItemStr2}"), row, {}, &empty);
    EXPECT_TRUE(empty);
    // Fixed text without placeholders is never empty, even though the row supplied nothing.
    expandPlaceholders(QStringLiteral("单位"), row, {}, &empty);
    EXPECT_FALSE(empty);

    // The first input is well-formed XML with another root element; the second is not well formed
    // at all. Both give no template.
    EXPECT_FALSE(ReportTemplate::parse("<格式/>"));
    EXPECT_FALSE(ReportTemplate::parse("<模板>"));
}

TEST(ReportTemplate, EveryShippedTemplateReads)
{
    int count = 0;
    for (const QString& sub : {QStringLiteral("ysgl"), QStringLiteral("ypgl")}) {
        QDir dir(QStringLiteral(":/reports/") + sub);
        for (const QString& name : dir.entryList(QDir::Files)) {
            SCOPED_TRACE(name.toStdString());
            const auto t = ReportTemplate::load(dir.filePath(name));
            ASSERT_TRUE(t);
            EXPECT_FALSE(t->texts.isEmpty());
            ++count;
        }
    }
    // Without this count the test would pass on nothing: a resource folder that is missing lists
    // no files, and the loop body would not run.
    EXPECT_EQ(count, 2 * 21);  // twenty titles and a tail per side
}

}  // namespace
}  // namespace arap::print
