// Grids printed through the grid print control: PDF pages and text, CSV
// export, the preview of a Chinese grid, and formats the operator changes.
#include "PrintFixtures.h"

#include "platform/db/Db.h"
#include "platform/print/PreviewDialog.h"
#include "platform/suite/DemoCompany.h"
#include "platform/print/PrintControl.h"
#include "shell/GridSheet.h"
#include "shell/PrnFormat.h"
#include "shell/windows/GridPrinting.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include "support/LoginFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTableWidget>
#include <QTemporaryDir>

namespace arap {
namespace {

// Logged in on the demo company.
class PrintGridTest : public test::LoginFixture {
protected:
    bool demoCompany() const override { return true; }

    // Plans the print dialog: the job goes to a PDF file.
    void printToPdf(test::ModalScript& modal, const QString& path)
    {
        // The path is captured by value because the callback runs later, when the dialog opens and
        // this function has already returned.
        modal.expect(QStringLiteral("QPrintDialog"), [path](QDialog& d) {
            QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            return int(QDialog::Accepted);
        });
    }

    // QTemporaryDir deletes the directory and the files in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// "#,##0.00"
QString amount(const Money& m)
{
    QString s = m.toString(2);
    // Walks left from the decimal point in steps of three. For 1234567.89 the point is at 7, so
    // commas go in at 4 and 1, giving 1,234,567.89. With a minus sign the walk stops at index 1,
    // so -123456.00 becomes -123,456.00 and not -,123,456.00.
    for (int i = s.indexOf(QLatin1Char('.')) - 3; i > (s.startsWith(QLatin1Char('-')) ? 1 : 0); i -= 3) s.insert(i, QLatin1Char(','));
    return s;
}

// The demo company's customers and vendors: code, name, district,
// contact, phone and credit line.
void demoPartnerGrid(Db& db, GridSheet& grid)
{
    grid.setTypeName(GridSheet::kZorvGrid);
    grid.setCols(6);
    // Only the caption row exists at first; addItem appends the data rows below it.
    grid.setRows(1);
    const QStringList head = {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("地区"), QStringLiteral("联系人"),
                              QStringLiteral("电话"), QStringLiteral("信用额度")};
    const int widths[] = {800, 3600, 900, 900, 1700, 1700};
    for (int c = 0; c < 6; ++c) {
        grid.setText(0, c, head.at(c));
        grid.setColWidth(c, widths[c]);
    }
    grid.setColAlignment(5, 1);
    // The column names of a UNION come from its first SELECT, so the aliases given for customers
    // also serve the vendor rows. ORDER BY 1 sorts both kinds together by code, and the LEFT JOINs
    // keep partners that have no district.
    RecordSet rs = db.query(QStringLiteral(
        "SELECT p.cCusCode AS cCode, p.cCusName AS cName, d.cDCName, p.cCusPerson AS cPerson, p.cCusPhone AS cPhone, "
        "p.iCusCreLine AS iCreLine FROM Customer p LEFT JOIN DistrictClass d ON d.cDCCode = p.cDCCode "
        "UNION ALL SELECT v.cVenCode, v.cVenName, d.cDCName, v.cVenPerson, v.cVenPhone, v.iVenCreLine "
        "FROM Vendor v LEFT JOIN DistrictClass d ON d.cDCCode = v.cDCCode ORDER BY 1"));
    for (; !rs.eof(); rs.moveNext())
        grid.addItem(QStringList{rs["cCode"].toString(), rs["cName"].toString(), rs["cDCName"].toString(),
                                 rs["cPerson"].toString(), rs["cPhone"].toString(), amount(rs["iCreLine"].toMoney())}
                         .join(QLatin1Char('\t')));
}

TEST_F(PrintGridTest, PrintsTheDemoCompanysPartnersToPdfWithRepeatedHeadersAndPageNumbers)
{
    GridSheet grid;
    demoPartnerGrid(db(), grid);
    // Row 0 holds the captions and is not counted as data.
    const int rows = grid.rows() - 1;
    ASSERT_EQ(rows, 60);
    print::PrintControl control;
    const QString pdf = dir.filePath(QStringLiteral("partners.pdf"));
    {
        test::ModalScript modal;
        printToPdf(modal, pdf);
        // Mode 0 prints, 1 previews, 2 exports CSV and 3 opens the page setup, as the tests here
        // show through the windows that open.
        PrintGrid(0, grid, control, QStringLiteral("往来单位信用额度表"), nullptr);
    }
    const int pages = control.pageCount();
    // At least two pages are needed, or the checks on repeated heads and on the last page would
    // prove nothing.
    ASSERT_GE(pages, 2);
    EXPECT_EQ(test::pdfPageCount(pdf), pages);

    const QString first = test::pdfText(pdf, 1, 1);
    for (const QString& s : {QStringLiteral("往来单位信用额度表"), QStringLiteral("信用额度"), grid.text(1, 1), grid.text(1, 5),
                             QStringLiteral("单位：") + DemoCompanyName(), QStringLiteral("制表：王会计"),
                             QStringLiteral("【Orvelle软件】"), QStringLiteral("第 1 页, 共 %1 页").arg(pages)})
        EXPECT_TRUE(first.contains(s)) << s.toStdString() << "\n" << first.toStdString();

    // Every page opens with the column heads; the rows go on in order.
    int printed = 0;
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const QString text = test::pdfText(pdf, p, p);
        EXPECT_TRUE(text.contains(QStringLiteral("联系人")));
        EXPECT_TRUE(text.contains(QStringLiteral("第 %1 页, 共 %2 页").arg(p).arg(pages)));
        // Pages count from 0 here, while pdfText counts from 1. The pair is a half-open range of
        // data rows. Because grid row 0 holds the captions, a page with range 0 to 40 starts at
        // grid row 1 and ends at grid row 40.
        const auto [from, to] = control.document().pageRows(p - 1);
        // Each page must start where the one before stopped, so no row is skipped or printed
        // twice.
        EXPECT_EQ(from, printed);
        EXPECT_TRUE(text.contains(grid.text(from + 1, 1))) << grid.text(from + 1, 1).toStdString();
        EXPECT_TRUE(text.contains(grid.text(to, 1))) << grid.text(to, 1).toStdString();
        printed = to;
    }
    EXPECT_EQ(printed, rows);
    // The first partner may not turn up again on the last page, which shows that only the heads
    // repeat.
    EXPECT_FALSE(test::pdfText(pdf, pages, pages).contains(grid.text(1, 1)));
}

TEST_F(PrintGridTest, AGridWithoutDataRowsPrintsNothing)
{
    GridSheet grid;
    // Zero rows leaves a grid that has captions but no data.
    test::partnerGrid(grid, 0);
    print::PrintControl control;
    test::ModalScript modal;  // no window may open
    for (int mode = 0; mode <= 3; ++mode) PrintGrid(mode, grid, control, QStringLiteral("客户"), nullptr);
    EXPECT_TRUE(modal.seen().isEmpty());
    // The control has no format text either, so PrintGrid gave up before setting it up.
    EXPECT_EQ(control.formatText(), QString());
}

TEST_F(PrintGridTest, ExportsCsvWithTwoLevelCaptionsAndQuotedFields)
{
    GridSheet grid;
    test::balanceGrid(grid, 2);
    // Width 0 hides the second 期初余额 column, so the export must have seven fields instead of eight.
    grid.setColWidth(3, 0);
    // Two caption rows come first, so row 3 is the second data row. The text holds both a quote
    // and a comma.
    grid.setText(3, 1, QStringLiteral("成都\"红旗\",连锁"));
    print::PrintControl control;
    const QString csv = dir.filePath(QStringLiteral("balance.csv"));
    {
        test::ModalScript modal;
        modal.expect(QStringLiteral("QFileDialog"), [csv](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(csv);
            return int(QDialog::Accepted);
        });
        PrintGrid(2, grid, control, QStringLiteral("应收余额表"), nullptr);
    }
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The export starts with the UTF-8 byte order mark and ends its lines with CR LF. The two
    // caption levels are run together, as in 期初余额借方. A field with a comma or quote is quoted and
    // its inner quotes are doubled, and the empty last column still leaves its comma.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
        + QStringLiteral("客户编码,客户名称,期初余额借方,本期发生借方,本期发生贷方,期末余额借方,期末余额贷方\r\n"
                         "C001,北京华联商厦,10000.00,2000.00,1500.00,10500.00,\r\n"
                         "C002,\"成都\"\"红旗\"\",连锁\",10731.00,2097.00,1553.00,11275.00,\r\n")
              .toUtf8();
    EXPECT_EQ(f.readAll(), expected);
}

TEST_F(PrintGridTest, PreviewOfAChineseTwoLevelGridIsWrittenForReview)
{
    GridSheet grid;
    test::balanceGrid(grid, 25);
    print::PrintControl control;
    QImage shot;
    {
        test::ModalScript modal;
        // The picture has to be taken inside the callback, while the preview dialog still exists.
        // It is kept in shot for the checks after PrintGrid returns.
        modal.expect(QStringLiteral("frmPrintPreview"), [&shot](QDialog& d) {
            auto& preview = static_cast<print::PreviewDialog&>(d);
            d.resize(900, 1200);
            d.show();
            preview.previewWidget()->updatePreview();
            preview.previewWidget()->fitToWidth();
            preview.previewWidget()->setCurrentPage(1);
            // Lets Qt handle the pending layout and paint events before the dialog is grabbed.
            QCoreApplication::processEvents();
            EXPECT_EQ(preview.previewWidget()->pageCount(), 1);
            shot = preview.grab().toImage();
            d.hide();
            return int(QDialog::Accepted);
        });
        // The last argument carries header fields as XML. Name and value are printed side by side,
        // so the PDF is later searched for 期间：2024年3月.
        PrintGrid(1, grid, control, QStringLiteral("应收账款余额表"), nullptr,
                  QVariant(), QVariant(), QString(), QStringLiteral("<表头><字段 名字='期间：'>2024年3月</字段><字段 名字='币种：'>人民币</字段></表头>"));
    }
    // Also fails if the preview never opened, as shot is then still null.
    ASSERT_FALSE(shot.isNull());
    // The pictures go to the directory named by ARAP_REVIEW_DIR, or to the temporary directory
    // when the variable is not set.
    const QString reviewDir = qEnvironmentVariable("ARAP_REVIEW_DIR", QDir::tempPath());
    EXPECT_TRUE(shot.save(QDir(reviewDir).filePath(QStringLiteral("print-preview-page1.png"))));
    EXPECT_TRUE(control.document().pageImage(0, 120).save(QDir(reviewDir).filePath(QStringLiteral("print-page1.png"))));

    // Ink on the page: the grid lines and texts were painted.
    int dark = 0;
    // Looking at every second pixel in both directions tests a quarter of the picture, which is
    // enough to tell a painted page from a blank one.
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (qGray(shot.pixel(x, y)) < 80) ++dark;
    EXPECT_GT(dark, 500);

    // The top caption spans its two columns once; both sub-captions stand under it.
    const QString pdf = dir.filePath(QStringLiteral("balance.pdf"));
    // The control still holds the document after the preview, so it can be exported without
    // another dialog.
    ASSERT_TRUE(control.exportPdf(pdf));
    const QString text = test::pdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("期初余额")), 1);
    // One 借方 stands under each of the three joined captions: opening, current and closing.
    EXPECT_EQ(text.count(QStringLiteral("借方")), 3);
    for (const QString& s : {QStringLiteral("应收账款余额表"), QStringLiteral("期间：2024年3月"), QStringLiteral("币种：人民币"),
                             QStringLiteral("重庆百货大楼")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString();
}

TEST_F(PrintGridTest, PageSetupChangesAreStoredForTheOperatorAndUsedNextTime)
{
    GridSheet grid;
    test::partnerGrid(grid, 5);
    const QString id = PrnModuleId(QStringLiteral("_Alert_"));
    print::PrintControl control;
    // Has to be connected before PrintGrid runs, because the change happens while its dialog is
    // open.
    StorePrnFormatOnChange(control, id);
    {
        test::ModalScript modal;
        modal.expect(QStringLiteral("QPageSetupDialog"), [](QDialog& d) {
            static_cast<QPageSetupDialog&>(d).printer()->setPageLayout(
                QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(12, 10, 14, 16), QPageLayout::Millimeter));
            return int(QDialog::Accepted);
        });
        PrintGrid(3, grid, control, QStringLiteral("客户"), nullptr, QVariant(), QVariant(), LoadPrnFormat(id));
    }
    const QString stored = LoadPrnFormat(id);
    EXPECT_TRUE(stored.contains(QStringLiteral("纸张类型=\"8\""))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("打印方向=\"横向\"")));
    // The stored margins are tenths of a millimetre in the order top, bottom, left, right, whereas
    // QMarginsF above takes left, top, right, bottom. So 12, 10, 14, 16 mm becomes
    // 100,160,120,140.
    EXPECT_TRUE(stored.contains(QStringLiteral("页边距=\"100,160,120,140\"")));
    EXPECT_FALSE(stored.startsWith(QStringLiteral("<?xml")));

    // Next time the stored format prints, with the grid's current widths.
    grid.setColWidth(1, 1440);
    print::PrintControl next;
    {
        test::ModalScript modal;
        modal.expect(QStringLiteral("frmPrintPreview"), [](QDialog&) { return int(QDialog::Accepted); });
        PrintGrid(1, grid, next, QStringLiteral("客户"), nullptr, QVariant(), QVariant(), stored);
    }
    const QPageLayout layout = next.document().spec().layout;
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(next.document().spec().table.widths.at(1), 2540, 1);
}

TEST_F(PrintGridTest, TheFormatWindowChangesWidthsFontsAndRepeatedHeads)
{
    GridSheet grid;
    // Ninety rows fill more than one page, which the last checks need.
    test::partnerGrid(grid, 90);
    const QString id = PrnModuleId(QStringLiteral("_Dz_"));
    print::PrintControl control;
    StorePrnFormatOnChange(control, id);
    {
        test::ModalScript modal;
        modal.expect(QStringLiteral("frmPrintPreview"), [&control](QDialog& d) {
            // The format window opens from within the preview, so it gets a script of its own
            // while the outer callback is still running.
            test::ModalScript inner;
            inner.expect(QStringLiteral("frmPrnFormat"), [](QDialog& f) {
                auto* cols = f.findChild<QTableWidget*>(QStringLiteral("grdColumns"));
                // Row 1 of this table stands for the grid's second column. Its width is typed in
                // millimetres and stored in tenths, so 60 appears as 600 in the stored widths.
                cols->item(1, 1)->setText(QStringLiteral("60"));
                f.findChild<QComboBox*>(QStringLiteral("cboTitleFont"))->setCurrentText(QStringLiteral("黑体"));
                f.findChild<QCheckBox*>(QStringLiteral("chkRepeatHead"))->setChecked(false);
                f.findChild<QDoubleSpinBox*>(QStringLiteral("spnTop"))->setValue(25);
                return int(QDialog::Accepted);
            });
            d.findChild<QAction*>(QStringLiteral("Format"))->trigger();
            return int(QDialog::Accepted);
        });
        PrintGrid(1, grid, control, QStringLiteral("客户"), nullptr);
    }
    const QString stored = LoadPrnFormat(id);
    EXPECT_TRUE(stored.contains(QStringLiteral("列宽=\"194,600,159,176,282\""))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("字体名=\"黑体\"")));
    EXPECT_TRUE(stored.contains(QStringLiteral("分页继承表头=\"否\"")));
    // The top margin comes first in the stored list: 25 mm is 250 tenths.
    EXPECT_TRUE(stored.contains(QStringLiteral("页边距=\"250,")));

    // Without repeated heads only the first page carries the column heads.
    const QString pdf = dir.filePath(QStringLiteral("plain.pdf"));
    // Exports with the format changed in the window, since the same control still holds it.
    ASSERT_TRUE(control.exportPdf(pdf));
    ASSERT_GE(test::pdfPageCount(pdf), 2);
    EXPECT_TRUE(test::pdfText(pdf, 1, 1).contains(QStringLiteral("客户编码")));
    EXPECT_FALSE(test::pdfText(pdf, 2, 2).contains(QStringLiteral("客户编码")));
}

}  // namespace
}  // namespace arap
