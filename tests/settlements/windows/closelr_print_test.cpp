// The receipt and payment card printed: both engines, the print right, the
// page.
#include "CloseLrFixture.h"
#include "documents/windows/InvoicePrintCheck.h"
#include "shell/MessageBox.h"
#include "platform/print/PreviewDialog.h"
#include "shell/windows/CardTemplatePrint.h"

#include <QPrintPreviewWidget>
#include <gtest/gtest.h>

namespace arap::test::closelr {
namespace {

// Printing: the old engine with the print template, the new one by the
// bill's key, the engine marks, the refusals.
TEST_F(CloseLrTest, PrintsTheBillWithBothEngines)
{
    loginSupervisor();
    g.gCardPrint = std::make_shared<CardTemplatePrint>();
    const QString id = enterBill("C001", "300", "200");
    const QString number = stored("cVouchID", id);
    const auto holds = [&](const QString& text) {
        for (const QString& s : {number, QStringLiteral("东方机电"), QStringLiteral("500.00")})
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    };
    sink().clear();
    holds(printedText([this] { click("Print"); }));
    holds(printedText([this] { w->DropClick(QStringLiteral("PrintNew")); }));
    EXPECT_EQ(w->dropItem("PrintNew")->text(), "新打印 √");
    EXPECT_EQ(w->dropItem("PrintOld")->text(), "打印");
    holds(printedText([this] { click("Print"); }));
    EXPECT_EQ(w->dropItem("PrintNew")->text(), "新打印 √") << "Print follows the chosen engine";
    holds(printedText([this] { w->DropClick(QStringLiteral("PrintOld")); }));
    EXPECT_EQ(w->dropItem("PrintOld")->text(), "打印   √");
    // The preview, for the documentation when asked for.
    int pages = 0;
    {
        test::ModalScript modal;
        modal.expect(QStringLiteral("frmPrintPreview"), [&pages](QDialog& d) {
            auto* view = static_cast<print::PreviewDialog&>(d).previewWidget();
            view->updatePreview();
            pages = view->pageCount();
            if (const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR"); !dir.isEmpty()) {
                d.resize(900, 700);
                d.show();
                QApplication::processEvents();
                EXPECT_TRUE(d.grab().save(QDir(dir).filePath(QStringLiteral("receipt-card-preview.png"))));
            }
            return int(QDialog::Rejected);
        });
        click("Preview");
        modal.verifyPlanUsed();
    }
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(sink().sawPrompt(QStringLiteral("此功能暂未提供。")));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM arap_PrintLog WHERE cCardNum = 'AR_R' AND cKey = ?", {number}).toInt(), 2)
        << "the old engine's prints are audited";

    // Without a print template the old engine refuses in a plain box.
    w->close();
    w.reset();
    db().exec("DELETE FROM arap_CardTemplate WHERE cardnum = 'AR_R' AND iKind = 1");
    open(0, id);
    sink().clear();
    click("Print");
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "对不起，您没有打印模版权限。");
    EXPECT_EQ(sink().shown().back().flags, mb::OkOnly);
}

// An operator without the print right of the card: the audit refuses
// before the print dialog.
TEST_F(CloseLrTest, PrintAuditRefusesAnOperatorWithoutTheRight)
{
    loginSupervisor("AP");
    const QString id = enterBill("V001", "10", "5");
    w->close();
    w.reset();
    loginUser("AP");
    open(0, id);
    ASSERT_EQ(w->LinkID, id);
    sink().clear();
    test::ModalScript none;
    click("Print");
    none.verifyPlanUsed();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("您没有打印该单据的权限！"))) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM arap_PrintLog").toInt(), 0);
    // The entry buttons follow the operator's rights.
    EXPECT_FALSE(button("Add")->isVisible());
    EXPECT_FALSE(button("Modify")->isVisible());
}

TEST_F(CloseLrTest, TheReceiptPrintsPortraitOnA4WithNoAmountBrokenOverLines)
{
    loginSupervisor();
    open(2);
    ASSERT_FALSE(enterBill("C001", "12345678.9", "9876543.21").isEmpty());
    const print::ReportDocument doc = CardPrintDocument(*w, db());
    EXPECT_EQ(doc.spec().layout.orientation(), QPageLayout::Portrait);
    ExpectReadableOnA4(doc);
    SavePrintedPage(doc, "receipt-print-a4.png");
}

}  // namespace
}  // namespace arap::test::closelr
