// Grids printed through a window's report printer with the side's PrintEx
// templates: messages, title and tail templates, page setup read-back,
// output to a file, the header flags, column formats and margins.
#include "PrintFixtures.h"

#include "platform/db/Db.h"
#include "platform/print/ReportPrinter.h"
#include "shell/GridSheet.h"
#include "shell/LedgerSheet.h"
#include "shell/PrnFormat.h"
#include "shell/windows/GridPrinting.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include "support/LoginFixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>

namespace arap {
namespace {

// Gives each test a window with its own report printer and a grid of 60 partners. PrintGridRt
// answers in two ways: by its return value and through rc, which is passed by reference.
class PrintGridRtTest : public test::LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        g.gDb.TmpDbPath = tmp.filePath(QStringLiteral("local.db"));
        // The local database is a file in the temporary directory, opened anew for each test.
        g.gDb.TmpDb = std::shared_ptr<Db>(Db::open(QStringLiteral("sqlite:") + g.gDb.TmpDbPath));
        window.setWindowTitle(QStringLiteral("应收明细账"));
        // PrintGridRt is handed the window and not the printer, so the printer is attached to the
        // window here.
        rtp = new print::ReportPrinter(&window);
        test::partnerGrid(grid, 60);
    }
    void TearDown() override
    {
        // Lets go of the fixture's hold on the local database before the login is torn down and
        // before the temporary directory is removed.
        g.gDb.TmpDb.reset();
        LoginFixture::TearDown();
    }
    // Directs the printer to a PDF file, so that tests can print without a real printer. Compare
    // noPrinter(), which sets the format but gives no file name.
    void toPdf(const QString& path)
    {
        rtp->printer().setOutputFormat(QPrinter::PdfFormat);
        rtp->printer().setOutputFileName(path);
    }
    // PDF output without a file name is what PrintGridRt reports as having no printer installed.
    void noPrinter() { rtp->printer().setOutputFormat(QPrinter::PdfFormat); }
    void setCaption()
    {
        g.gPrnCaption.Caption = QStringLiteral("应收账款明细账");
        g.gPrnCaption.ItemName1 = QStringLiteral("科目：");
        g.gPrnCaption.ItemStr1 = QStringLiteral("1122 应收账款");
        g.gPrnCaption.Exch = QStringLiteral("人民币");
        g.gPrnCaption.sDate = QStringLiteral("2024-03-05");
    }
    // The template row must exist, because the result of ReadPrintEx is dereferenced unchecked.
    PrintExRow row(int n) { return *ReadPrintEx(n); }

    QTemporaryDir tmp;
    QWidget window;
    print::ReportPrinter* rtp = nullptr;
    GridSheet grid;
};

TEST_F(PrintGridRtTest, AMissingTemplateIsReportedAndNothingPrints)
{
    test::ModalScript modal;
    int rc = 0;
    EXPECT_EQ(PrintGridRt(&window, grid, 99, 2, true, rc), 0);
    // The return value is 0 even though the template is missing; the failure shows only in rc.
    EXPECT_EQ(rc, -1);
    // Must hold before front() is used below, as front() on an empty list is undefined.
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("未找到打印模版，请检查! "));
    EXPECT_EQ(sink().shown().front().flags, 48);
    EXPECT_TRUE(sink().shown().front().plain);
}

TEST_F(PrintGridRtTest, ATemplateOfAnotherKindPrintsNothingAndSaysNothing)
{
    db().exec(QStringLiteral("UPDATE PrintEx SET ititleres = 1 WHERE csystemname = 'AR' AND ntablenum = 3"));
    test::ModalScript modal;
    // Types 1 to 4 are print, preview, output to a file and page setup. With this kind of template
    // all four leave rc at 0 and show no message, unlike a missing template, which gives -1.
    for (int type = 1; type <= 4; ++type) {
        int rc = 0;
        EXPECT_EQ(PrintGridRt(&window, grid, 3, type, true, rc), 0);
        EXPECT_EQ(rc, 0);
    }
    EXPECT_TRUE(sink().shown().empty());
}

TEST_F(PrintGridRtTest, WithoutAPrinterNothingPrints)
{
    noPrinter();
    test::ModalScript modal;
    // Type 3 is left out because writing to a file needs no printer; its own test never calls
    // toPdf().
    for (int type : {1, 2, 4}) {
        SCOPED_TRACE(type);
        // Cleared in each round, so every type has to produce the message itself.
        sink().clear();
        int rc = 0;
        EXPECT_EQ(PrintGridRt(&window, grid, 3, type, false, rc), 0);
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("没有安装打印机！")});
    }
}

TEST_F(PrintGridRtTest, PrintsUnderTheTitleTemplateAndAboveTheTail)
{
    setCaption();
    g.gPrnCaption.strtop = kPrnTopHideRows;
    const QString pdf = tmp.filePath(QStringLiteral("ledger.pdf"));
    toPdf(pdf);
    test::ModalScript modal;
    modal.expect(QStringLiteral("QPrintDialog"), [](QDialog&) { return int(QDialog::Accepted); });
    // Starts at a value that means nothing here, so the 0 checked below proves that rc was
    // written.
    int rc = 5;
    EXPECT_EQ(PrintGridRt(&window, grid, 4, 1, true, rc), 0);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(sink().shown().empty());

    const int pages = test::pdfPageCount(pdf);
    ASSERT_GE(pages, 2);
    const QString first = test::pdfText(pdf, 1, 1);
    // Item name and item text are joined in print, as in 科目：1122 应收账款, and the date 2024-03-05
    // appears with dots.
    for (const QString& s : {QStringLiteral("应收账款明细账"), QStringLiteral("科目：1122 应收账款"), QStringLiteral("2024.03.05"),
                             QStringLiteral("人民币"), QStringLiteral("客户名称"), QStringLiteral("北京华联商厦"),
                             QStringLiteral("单位：测试公司"), QStringLiteral("制表：王会计"),
                             QStringLiteral("第1页 共%1页").arg(pages)})
        EXPECT_TRUE(first.contains(s)) << s.toStdString() << "\n" << first.toStdString();
    // C060 is the last of the 60 partners, so finding it on the last page shows that the grid was
    // printed to its end.
    EXPECT_TRUE(test::pdfText(pdf, pages, pages).contains(QStringLiteral("C060")))
        << test::pdfText(pdf, pages - 1, pages).toStdString();
    const auto doc = rtp->document();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pageCount(), pages);
    const QString reviewDir = qEnvironmentVariable("ARAP_REVIEW_DIR", QDir::tempPath());
    EXPECT_TRUE(doc->pageImage(0, 120).save(QDir(reviewDir).filePath(QStringLiteral("report-printer-page1.png"))));

    // The caption is emptied and the template row keeps its paper.
    EXPECT_TRUE(g.gPrnCaption.Caption.isEmpty());
    // Printing uses up the layout flag, so it has to be set again before each print that needs it.
    EXPECT_TRUE(g.gPrnCaption.strtop.isEmpty());
    // The dialog was accepted without a change, so the row still has paper 9, which is A4, in
    // portrait.
    EXPECT_EQ(row(4).cpapertype, QStringLiteral("9"));
    EXPECT_EQ(row(4).borientation, 0);
    EXPECT_TRUE(rtp->brtpDelRowHeightIs0);
}

TEST_F(PrintGridRtTest, PaperChosenWhenPrintingIsKeptWithTheTemplate)
{
    setCaption();
    toPdf(tmp.filePath(QStringLiteral("wide.pdf")));
    test::ModalScript modal;
    // The layout is changed on the dialog's printer, as a user would do while printing. The paper
    // code 8 and orientation 1 must then be found in template row 4.
    modal.expect(QStringLiteral("QPrintDialog"), [](QDialog& d) {
        static_cast<QPrintDialog&>(d).printer()->setPageLayout(
            QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        return int(QDialog::Accepted);
    });
    int rc = 0;
    EXPECT_EQ(PrintGridRt(&window, grid, 4, 1, true, rc), 0);
    EXPECT_EQ(row(4).cpapertype, QStringLiteral("8"));
    EXPECT_EQ(row(4).borientation, 1);
}

TEST_F(PrintGridRtTest, ACancelledPrintAnswersAndStoresNothing)
{
    setCaption();
    toPdf(tmp.filePath(QStringLiteral("never.pdf")));
    test::ModalScript modal;
    modal.expect(QStringLiteral("QPrintDialog"), [](QDialog&) { return int(QDialog::Rejected); });
    int rc = 0;
    // A cancelled print gives 1002 both as return value and in rc.
    EXPECT_EQ(PrintGridRt(&window, grid, 4, 1, true, rc), 1002);
    EXPECT_EQ(rc, 1002);
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("never.pdf"))));
}

TEST_F(PrintGridRtTest, PageSetupStoresWhatTheUserChoseAndNothingWhenCancelled)
{
    toPdf(tmp.filePath(QStringLiteral("x.pdf")));
    struct Case {
        const char* name;
        bool accept;
        QPageSize size;
        QPageLayout::Orientation orientation;
        QString paper;
        int orientationFlag;
        std::optional<int> width, height;
    } cases[] = {
        {"cancelled", false, QPageSize(QPageSize::A3), QPageLayout::Landscape, QStringLiteral("9"), 0, std::nullopt, std::nullopt},
        {"A3 landscape", true, QPageSize(QPageSize::A3), QPageLayout::Landscape, QStringLiteral("8"), 1, std::nullopt, std::nullopt},
        {"user size", true, QPageSize(QSizeF(150, 200), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
         QPageLayout::Portrait, QStringLiteral("256"), 0, 1500, 2000},
        {"back to A4", true, QPageSize(QPageSize::A4), QPageLayout::Portrait, QStringLiteral("9"), 0, std::nullopt, std::nullopt},
    };
    // The cases share template row 3 and build on each other. The cancelled one comes first and
    // must leave A4 portrait in place. The last goes back to A4 and must also clear the width and
    // height stored by the user size before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ModalScript modal;
        modal.expect(QStringLiteral("QPageSetupDialog"), [&c](QDialog& d) {
            static_cast<QPageSetupDialog&>(d).printer()->setPageLayout(
                QPageLayout(c.size, c.orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
            return int(c.accept ? QDialog::Accepted : QDialog::Rejected);
        });
        int rc = 0;
        EXPECT_EQ(PrintGridRt(&window, grid, 3, 4, true, rc), 0);
        // Cancelling the page setup still gives 0, unlike a cancelled print.
        EXPECT_EQ(rc, 0);
        const PrintExRow r = row(3);
        EXPECT_EQ(r.cpapertype, c.paper);
        EXPECT_EQ(r.borientation, c.orientationFlag);
        // Only a user-defined size fills these two, in tenths of a millimetre: 150 by 200 mm is
        // stored as 1500 and 2000. For A3 and A4 they stay empty.
        EXPECT_EQ(r.iselfdefwidth, c.width);
        EXPECT_EQ(r.iselfdefheight, c.height);
    }
}

TEST_F(PrintGridRtTest, OutputToAFileWritesTheShownColumns)
{
    g.gPrnCaption.strtop = kPrnTopColumns;
    GridSheet small;
    test::partnerGrid(small, 2);
    // The hidden column must be missing from the file, leaving four of the five.
    small.setColWidth(3, 0);
    const QString csv = tmp.filePath(QStringLiteral("out.csv"));
    test::ModalScript modal;
    modal.expect(QStringLiteral("QFileDialog"), [csv](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(csv);
        return int(QDialog::Accepted);
    });
    int rc = 9;
    EXPECT_EQ(PrintGridRt(&window, small, 3, 3, true, rc), 0);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(g.gPrnCaption.strtop.isEmpty());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Same file form as the CSV export of the grid print control: byte order mark, then lines
    // ending in CR LF.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF")
                               + QStringLiteral("客户编码,客户名称,地区,信用额度\r\n"
                                                "C001,北京华联商厦,华北,50000.00\r\n"
                                                "C002,上海百联集团,华东,55000.00\r\n")
                                     .toUtf8());
}

TEST_F(PrintGridRtTest, OutputOfAnEmptyGridSaysThereIsNoData)
{
    GridSheet empty;
    test::partnerGrid(empty, 0);
    test::ModalScript modal;
    int rc = 0;
    PrintGridRt(&window, empty, 3, 3, true, rc);
    // The code for no data comes back in rc, next to the message shown to the user.
    EXPECT_EQ(rc, 67);
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("无输出数据。")});
    EXPECT_EQ(sink().shown().front().flags, 4096);
}

TEST_F(PrintGridRtTest, TemplateNamesOutsideTheTemplateFolderAreRefused)
{
    // A relative path that climbs out of the folder, an absolute path and a plain name without a
    // file all have to end like a missing template.
    for (const QString& bad : {QStringLiteral("../../../../etc/passwd"), QStringLiteral("/etc/passwd"), QStringLiteral("Nothing.xml")}) {
        SCOPED_TRACE(bad.toStdString());
        db().exec(QStringLiteral("UPDATE PrintEx SET crespathtail = ? WHERE csystemname = 'AR' AND ntablenum = 3"), {bad});
        sink().clear();
        // The printer is ready to print, so the refusal can only be due to the template name.
        toPdf(tmp.filePath(QStringLiteral("bad.pdf")));
        test::ModalScript modal;  // nothing may open
        int rc = 0;
        EXPECT_EQ(PrintGridRt(&window, grid, 3, 1, false, rc), 0);
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("未找到打印模版，请检查! ")});
        EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("bad.pdf"))));
    }
}

TEST_F(PrintGridRtTest, LayoutFlagsChooseTheHeaderAndRows)
{
    // The window's header grids, shown in views named as the controls.
    GridSheet header;
    header.setCols(5);
    header.setRows(2);
    header.setFixedRows(2);
    for (int c = 0; c < 5; ++c) {
        header.setText(0, c, c < 2 ? QStringLiteral("客户") : QStringLiteral("往来"));
        header.setText(1, c, QStringLiteral("列%1").arg(c));
    }
    // Joins row 0 from column 0 to 1, and on the next line from column 2 to 4.
    header.joinCells(0, 0, 1);
    header.joinCells(0, 2, 4);
    auto* headerView = new QTableView(&window);
    // The names matter: the header grid is picked from the window's views by object name, not
    // passed to PrintGridRt.
    headerView->setObjectName(QStringLiteral("Header"));
    headerView->setModel(&header);
    auto* header1View = new QTableView(&window);
    header1View->setObjectName(QStringLiteral("Header1"));
    header1View->setModel(&header);
    grid.setFixedCols(2);
    // A row of height 0 counts as hidden. Flags that drop hidden rows leave 59 of the 60 data
    // rows.
    grid.setRowHeight(3, 0);
    toPdf(tmp.filePath(QStringLiteral("p.pdf")));

    struct Case {
        QString flag;
        int type;
        bool header;
        bool dropHidden;
        int repeatEnd;
    } cases[] = {
        {kPrnTopColumns, 1, true, false, -1},
        {kPrnTopRows, 5, true, false, -1},
        {kPrnTopHideRows, 1, false, true, -1},
        {kPrnTopLedger, 1, true, true, 2},
        {QString(), 1, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag.toStdString());
        // Set in each round, because the print before has emptied it.
        g.gPrnCaption.strtop = c.flag;
        test::ModalScript modal;
        QWidget* parent = nullptr;
        modal.expect(QStringLiteral("frmPrintPreview"), [&](QDialog& d) {
            parent = d.parentWidget();
            return int(QDialog::Accepted);
        });
        int rc = 7;
        PrintGridRt(&window, grid, 3, 2, true, rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(parent, window.window());
        EXPECT_EQ(rtp->lngrtpType, c.type);
        EXPECT_EQ(rtp->objrtpHeader.has_value(), c.header);
        EXPECT_EQ(rtp->brtpDelRowHeightIs0, c.dropHidden);
        // Only the ledger flag sets an end for the repeated columns, here 2, and the grid has two
        // fixed columns. The other flags leave it at -1.
        EXPECT_EQ(rtp->lngrtpBodyRepeatEnd, c.repeatEnd);
        const auto doc = rtp->document();
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->spec().table.rows.size(), c.dropHidden ? 59 : 60);
        // Two head rows come from the window's header grid. Without it, the grid's own single
        // caption row is used.
        EXPECT_EQ(doc->spec().table.headRows, c.header ? 2 : 1);
        if (c.header) {
            // "客户" spans two columns, "往来" three.
            const auto& head = doc->spec().table.head;
            ASSERT_GE(head.size(), 2);
            EXPECT_EQ(head.at(0).colSpan, 2);
            EXPECT_EQ(head.at(1).colSpan, 3);
        }
    }
}

TEST_F(PrintGridRtTest, ColumnFormatsCountOnlyShownColumns)
{
    // With column 1 hidden, the grid columns 0, 2, 3 and 4 become the printed columns 0 to 3.
    grid.setColWidth(1, 0);
    // The body has to be set first, since column formats are checked against its columns.
    rtp->objrtpBodyGrid = ToPrintTable(grid);
    // Column 1 is the hidden one: the call sets nothing but still answers 0.
    EXPECT_EQ(PrintGridCols(grid, *rtp, 1, QString(), 10, 20), 0);
    // Column 4 is the fourth shown column (index 3); index 4 would not exist.
    EXPECT_EQ(PrintGridCols(grid, *rtp, 4, QString(), 5, 0), 0);
    EXPECT_EQ(rtp->rtpSetColFormat(4, QString(), 5, 0), -1);
}

// A balance table with joined headers (over columns and over both rows)
// and a hidden column, laid out through the grid interface alike.
void ledgerBalance(GridSheet& s, int rows)
{
    s.setTypeName(GridSheet::kZorvGridSp);
    s.setCols(8);
    s.setFixedRows(2);
    s.setFixedCols(2);
    s.setRows(2);
    // The empty texts belong to cells that the joins below cover: columns 4 and 5 under 期初余额, and
    // column 7 under the last caption.
    const QStringList top = {QStringLiteral("客户编码"), QStringLiteral("客户名称"), QStringLiteral("方向"), QStringLiteral("期初余额"),
                             QString(), QString(), QStringLiteral("借    方"), QString()};
    const QStringList sub = {QStringLiteral("编  号"), QStringLiteral("名    称"), QString(), QStringLiteral("数量"),
                             QStringLiteral("外币"), QStringLiteral("本币"), QStringLiteral("本币"), QStringLiteral("外币")};
    for (int c = 0; c < 8; ++c) {
        s.setText(0, c, top.at(c));
        s.setText(1, c, sub.at(c));
        s.setColWidth(c, c == 1 ? 2600 : 1300);
        s.setColAlignment(c, c >= 3 ? 1 : 0);
    }
    // The arguments are top row, left column, bottom row and right column. 方向 therefore covers
    // both header rows of column 2, while the next two joins run across row 0.
    s.joinCells(0, 2, 1, 2, true);
    s.joinCells(0, 3, 0, 5, true);
    s.joinCells(0, 6, 0, 7, true);
    // Each string holds eight cells split by tabs. Row 0 gives C001, quantity 0, 10000.00 and
    // 2000.00; row 1 gives C002, 1, 10731.00 and 2097.00. The foreign currency cells stay empty.
    for (int i = 0; i < rows; ++i)
        s.addItem(QStringLiteral("C%1\t%2\t借\t%3\t\t%4.00\t%5.00\t")
                      .arg(i + 1, 3, 10, QLatin1Char('0'))
                      .arg(test::partnerName(i))
                      .arg(i % 7)
                      .arg(10000 + i * 731)
                      .arg(2000 + i * 97));
}

TEST_F(PrintGridRtTest, ALedgerGridPrintsLikeAnyGridWithTheSameTexts)
{
    LedgerSheet ledger;
    GridSheet plain;
    ledgerBalance(ledger, 150);
    ledgerBalance(plain, 150);
    ledger.setColShown(4, false);  // the column query's answer
    // The plain grid hides the same column by width 0. Both ways of hiding must print alike.
    plain.setColWidth(4, 0);
    toPdf(tmp.filePath(QStringLiteral("ledger.pdf")));

    // Previews one grid and returns the resulting document. The flag is set inside because each
    // print empties it.
    auto preview = [&](const GridSheet& grid) {
        test::ModalScript modal;
        modal.expect(QStringLiteral("frmPrintPreview"), [](QDialog&) { return int(QDialog::Accepted); });
        g.gPrnCaption.strtop = kPrnTopLedger;
        int rc = 7;
        PrintGridRt(&window, grid, 3, 2, true, rc);
        EXPECT_EQ(rc, 0);
        return rtp->document();
    };
    const auto packed = preview(ledger);
    const auto cells = preview(plain);
    ASSERT_TRUE(packed && cells);
    EXPECT_GE(packed->pageCount(), 2);
    EXPECT_EQ(packed->pageCount(), cells->pageCount());
    const print::TableSpec& a = packed->spec().table;
    const print::TableSpec& b = cells->spec().table;
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.widths, b.widths);
    EXPECT_EQ(a.rows.size(), 150);
    EXPECT_EQ(a.rows.first().size(), 7);  // the hidden column stays out
    // With column 4 hidden, index 4 is grid column 5, the opening balance of the first row.
    EXPECT_EQ(a.rows.first().at(4), QStringLiteral("10000.00"));
    // The loop indexes both lists, so they must be equally long.
    ASSERT_EQ(a.head.size(), b.head.size());
    for (int i = 0; i < a.head.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.head.at(i).text, b.head.at(i).text);
        EXPECT_EQ(a.head.at(i).colSpan, b.head.at(i).colSpan);
        EXPECT_EQ(a.head.at(i).rowSpan, b.head.at(i).rowSpan);
    }
    // "方向" over both rows; "期初余额" over its two shown columns.
    auto headCell = [&](const QString& text) {
        for (const print::HeadCell& h : a.head)
            if (h.text == text) return h;
        // When no head cell has the text, a default cell is returned and its spans are what the
        // checks compare.
        return print::HeadCell{};
    };
    EXPECT_EQ(headCell(QStringLiteral("方向")).rowSpan, 2);
    // The join covers columns 3 to 5, and the hidden column 4 takes one away.
    EXPECT_EQ(headCell(QStringLiteral("期初余额")).colSpan, 2);
    EXPECT_EQ(headCell(QStringLiteral("借    方")).colSpan, 2);
}

TEST_F(PrintGridRtTest, ColumnTitlesComeFromTheTwoHeaderRows)
{
    LedgerSheet ledger;
    ledgerBalance(ledger, 3);
    ledger.setColShown(4, false);
    rtp->objrtpBodyGrid = ToPrintTable(ledger);
    // col counts all grid columns, visible only the shown ones. With column 4 hidden, grid column
    // 5 is printed as 4, 6 as 5 and 7 as 6.
    struct Case {
        int col;
        int visible;  // -1: hidden, nothing set
        QString title;
    } cases[] = {
        {2, 2, QString()},  // one text over both rows
        {3, 3, QStringLiteral("(期初余额)数量")},
        {4, -1, QString()},
        {5, 4, QStringLiteral("(期初余额)本币")},
        {6, 5, QStringLiteral("(借    方)本币")},
        {7, 6, QStringLiteral("(借    方)外币")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        // The title is the upper text in brackets followed by the lower one. Column 5 has no upper
        // text of its own and takes 期初余额 from the joined cell. The call answers 0 for the hidden
        // column as well.
        EXPECT_EQ(PrintGridCols(ledger, *rtp, c.col, PrintColTitle(ledger, c.col), 7, 0), 0);
        if (c.visible >= 0) {
            EXPECT_EQ(rtp->colFormatTitle(c.visible), c.title);
        }
    }
}

TEST_F(PrintGridRtTest, MarginsStayUntilSavedAndComeBackFromTheTemplate)
{
    rtp->rtpSetMargins(150, 160, 170, 180);
    // Nothing has been saved for template 16 yet, so loading it must leave the printer's margins
    // as they are.
    PrnMargin().MarginInit(&window, 16);
    int l = 0, t = 0, r = 0, b = 0;
    rtp->rtpGetMargins(l, t, r, b);
    EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({150, 160, 170, 180}));

    // Writes the margins to the template row, where the left and right values are checked.
    PrnMargin().MarginSave(&window, 16);
    EXPECT_EQ(row(16).ileftmargin, 150);
    EXPECT_EQ(row(16).irightmargin, 170);

    QWidget other;
    auto* otherPrinter = new print::ReportPrinter(&other);
    // All four margins differ from the saved ones, so the check below shows which of them were
    // loaded.
    otherPrinter->rtpSetMargins(100, 110, 120, 130);
    PrnMargin().MarginInit(&other, 16);
    otherPrinter->rtpGetMargins(l, t, r, b);
    // Left and right come from the template, 150 and 170. Top and bottom keep this printer's own
    // 110 and 130.
    EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({150, 110, 170, 130}));
}

}  // namespace
}  // namespace arap
