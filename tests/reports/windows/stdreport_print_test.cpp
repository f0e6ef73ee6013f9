// The standard reports on paper, read back from their PDF: every page names
// the report, the account set and the period the screen shows above the
// grid, and no date or document number breaks over two lines.
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/reportmgr/windows/RptReportForm.h"
#include "platform/suite/SysInfo.h"
#include "reports/ReportCallBack.h"
#include "reports/StandardReports.h"
#include "shell/LoginSession.h"
#include "shell/windows/RptPrinting.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Prints four receivables reports to PDF and looks for their screen contents in the text read
// back. The test signs in as supervisor on a session with documents, then takes one report kind at
// a time. Each pass opens the report through a scripted filter, saves it with the toolbar's output
// command, checks the heading texts page by page, and last searches the whole text for the grid's
// dates and long numbers. Each dialog's script step is queued before the call that raises the
// dialog.
class StdReportPrintTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, since a value set after that call could no longer affect what
        // it builds.
        withDocuments = true;
        DemoSessionFixture::SetUp();
        loginSupervisor();
    }
};

TEST_F(StdReportPrintTest, EveryPageNamesTheReportTheAccountSetAndThePeriod)
{
    RptDesk desk([this] { return SessionOf(g); });
    desk.setPrinter(PrintReportTable);
    InstallStandardReports(desk.manager());
    // The account set as the login names it.
    const QString accountSet =
        QStringLiteral("账套：[%1]%2").arg(g.gSysInfo->AccId(), g.gSysInfo->AccName().trimmed().isEmpty() ? g.gSysInfo->CompanyName()
                                                                                                     : g.gSysInfo->AccName().trimmed());
    // Checked before any printing, so that a wrong account set label shows up here and not as a
    // failure on each page.
    ASSERT_TRUE(accountSet.startsWith(QStringLiteral("账套：[001]"))) << accountSet.toStdString();
    const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    QTemporaryDir out;
    for (const StdReportKind kind :
         {StdReportKind::Total, StdReportKind::Balance, StdReportKind::Detail, StdReportKind::Statement}) {
        const QString name = StdReportName(Side::AR, kind);
        SCOPED_TRACE(name.toStdString());
        // A new script per report lets verifyPlanUsed account for this report's two dialogs alone,
        // the filter and the file choice.
        ModalScript modal;
        modal.expect(QStringLiteral("ListFilter"), [](QDialog& d) {
            d.accept();
            return d.result();
        });
        QString op = QStringLiteral("demo");
        std::shared_ptr<Db> conn;
        ASSERT_TRUE(desk.manager().OpenReport(name, QStringLiteral("AR"), StdReportAuthId(Side::AR, kind), op, conn));
        RptReportForm* w = desk.form(name);
        ASSERT_NE(w, nullptr);
        // The filter text is cut at ideographic spaces and its first piece is taken as the period.
        const QString period = w->filterText().split(QStringLiteral("　")).value(0);
        // An empty period has to stop the test, because contains() with an empty string is true
        // and the page check would then prove nothing.
        ASSERT_FALSE(period.isEmpty());

        // The kind's number keeps the four files apart in the one temporary directory.
        const QString pdf = out.filePath(QStringLiteral("report%1.pdf").arg(int(kind)));
        modal.expect(QStringLiteral("dlgOutput"), [pdf](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(pdf);
            return int(QDialog::Accepted);
        });
        w->Toolbar1_ButtonClick(QStringLiteral("output"));
        modal.verifyPlanUsed();

        const int pages = pdfPageCount(pdf);
        // With no pages the loop below would check nothing and the report would pass.
        ASSERT_GE(pages, 1);
        for (int p = 1; p <= pages; ++p) {
            SCOPED_TRACE(p);
            // simplified() turns line breaks and runs of blanks into single spaces, so a heading
            // is found however its parts are spaced on the page.
            const QString text = pdfText(pdf, p, p).simplified();
            EXPECT_TRUE(text.contains(foldCjk(name))) << text.toStdString();
            EXPECT_TRUE(text.contains(foldCjk(accountSet))) << text.toStdString();
            EXPECT_TRUE(text.contains(foldCjk(period).simplified())) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("第 %1 页").arg(p))) << text.toStdString();
        }
        // Dates and document numbers come back whole, each on its line.
        const QString all = pdfText(pdf);
        const QTableWidget& grid = *w->grid();
        int tokens = 0;
        for (int r = 2; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.columnCount(); ++c) {
                // A hidden column is not looked for in the print, and a cell without an item would
                // be a null pointer at text().
                if (grid.isColumnHidden(c) || !grid.item(r, c)) continue;
                const QString t = grid.item(r, c)->text();
                // toLongLong gives 0 for text that is not a whole number, so "12345.67" and
                // "ARR0001" do not count here, while "000123" does. "12345" is too short, and text
                // with a comma is left out.
                const bool number = t.size() >= 6 && t.toLongLong() > 0 && !t.contains(u',');
                if (!date.match(t).hasMatch() && !number) continue;
                ++tokens;
                // The full text is not passed through simplified(), so its line breaks are kept
                // and a value split over two lines is not found.
                EXPECT_TRUE(all.contains(t)) << t.toStdString();
            }
        // Guards against an empty check: a ledger or statement without a single date or long
        // number would otherwise pass the loop unseen. The other two kinds carry no such demand.
        if (kind == StdReportKind::Detail || kind == StdReportKind::Statement) EXPECT_GT(tokens, 0);
        const QString shots = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        // The picture is made for the detail ledger when the variable names a directory. The exit
        // code of pdftoppm is not looked at, so it has no effect on the test result.
        if (kind == StdReportKind::Detail && !shots.isEmpty()) {
            QDir().mkpath(shots);
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                           pdf, QDir(shots).filePath(QStringLiteral("ledger-printed"))});
        }
    }
}

}  // namespace
