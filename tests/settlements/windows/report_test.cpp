// The batch audit report: its count lines per side and kind, and ">>"
// listing the kept rows with a totals line, the same again on a second
// press.
#include "platform/db/RowsetXml.h"
#include "settlements/windows/frmReport.h"
#include "shell/GridSheet.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "support/ModalScript.h"

#include <QDir>
#include <QDomDocument>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <gtest/gtest.h>

namespace arap {
namespace {

// A result rowset as the batch audits hand it back.
QString rowset(const QString& partnerField, const QList<QStringList>& rows)
{
    // Row values are matched to these names by position, so the lists in the tests must keep this
    // order. Only the fourth name varies: cCusName for customers, cVenName for suppliers.
    const QStringList fields{QStringLiteral("cTypeName"), QStringLiteral("cVouchID"), QStringLiteral("cDwCode"), partnerField,
                             QStringLiteral("cexch_name"), QStringLiteral("iExchRate"), QStringLiteral("iAmount_f"),
                             QStringLiteral("iAmount")};
    QDomElement data;
    QDomDocument doc = NewRowsetDocument(fields, data);
    for (const QStringList& r : rows) {
        // Each row becomes one z:row element with a value per field as attribute. r.value(i) gives
        // an empty string past the end, so a short row leaves its last fields empty instead of
        // failing.
        QDomElement e = doc.createElement(QStringLiteral("z:row"));
        for (int i = 0; i < fields.size(); ++i) e.setAttribute(fields[i], r.value(i));
        data.appendChild(e);
    }
    // The indent of -1 writes the XML without added line breaks or spaces.
    return doc.toString(-1);
}

// Each case hands three results to a fresh window in the order invoices, documents, outsourcing
// invoices, and compares the whole label text, so the order of the lines and the \r\n between them
// count too.
TEST(ReportTest, CountLinesPerSideAndKind)
{
    // Two rows make a real count of 2 stand apart from the 0 of an empty or failed result. The
    // same customer rowset serves the AP cases, since counting does not depend on the partner
    // field.
    const QString two = rowset(QStringLiteral("cCusName"), {{"专用发票", "S1", "C001", "甲", "人民币", "1", "10.00", "10.00"},
                                                          {"普通发票", "S2", "C002", "乙", "人民币", "1", "5.00", "5.00"}});
    struct Case {
        const char* side;
        QString bill, vouch, om;
        const char* text;
    };
    const Case cases[] = {
        // The receivables side passes no outsourcing result: two lines.
        {"AR", two, QString(), QString(), "本次审核成功销售发票:[2]张\r\n本次审核成功应收单:[0]张"},
        // A failed batch hands back a text that is no rowset: it counts 0.
        {"AR", QStringLiteral("审核失败"), two, QString(), "本次审核成功销售发票:[0]张\r\n本次审核成功应收单:[2]张"},
        // 应付单 only: the invoice line stays with 0, no outsourcing line.
        {"AP", QString(), two, QString(), "本次审核成功采购发票:[0]张\r\n本次审核成功应付单:[2]张"},
        {"AP", two, QString(), two, "本次审核成功采购发票:[2]张\r\n本次审核成功委外发票:[2]张\r\n本次审核成功应付单:[0]张"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frmReport w;
        // The side is set before the results are handed over, because the wording of the lines
        // depends on it: 销售发票 and 应收单 for AR, 采购发票 and 应付单 for AP.
        w.sysId = QLatin1String(c.side);
        EXPECT_EQ(w.lblMsg->text(), QStringLiteral("正在审核单据,请稍侯..."));
        // isVisibleTo asks whether the button would show if its window did. The window is never
        // shown here, so isVisible would be false whatever the button's own state.
        EXPECT_FALSE(w.cmdDetail->isVisibleTo(&w));
        w.getVchList(c.bill, c.vouch, c.om);
        EXPECT_EQ(w.lblMsg->text(), QString::fromUtf8(c.text));
    }
    // A failed batch says why under its count line (ours, not a bare 0).
    frmReport failed;
    failed.sysId = QStringLiteral("AP");
    failed.getVchList(QStringLiteral("磁盘已满"), two, QString());
    // The reasons come after the counts and in the same order of arguments as in getVchList. The
    // one for the invoices lands directly below the invoice line, and the two empty ones add no
    // line.
    failed.addFailures(QStringLiteral("磁盘已满"), QString(), QString());
    EXPECT_EQ(failed.lblMsg->text(),
              QStringLiteral("本次审核成功采购发票:[0]张\r\n审核未成功,原因为[磁盘已满]\r\n本次审核成功应付单:[2]张"));

    frmReport w;
    // No side is set for this window: the line for receipts and payments reads 结算单 without it.
    w.getCloseList(rowset(QStringLiteral("cCusName"), {{"收款单", "0001", "C001", "甲", "人民币", "1", "1.00", "1.00"}}));
    EXPECT_EQ(w.lblMsg->text(), QStringLiteral("本次审核成功结算单:[1]张"));
}

TEST(ReportTest, DetailListsTheRowsWithATotalsLineAgainOnASecondPress)
{
    frmReport w;
    w.sysId = QStringLiteral("AP");
    // The three rows carry raw values that the list has to format: rate 7.1 becomes 7.100000 and
    // 1234.5 becomes 1,234.50. The negative outsourcing amount must lower the totals: 100.00 +
    // 1234.50 - 4.50 = 1,330.00 and 710.00 + 1234.50 - 4.50 = 1,940.00.
    const QString bills = rowset(QStringLiteral("cVenName"), {{"专用发票", "P1", "V001", "宝钢", "美元", "7.1", "100.00", "710.00"}});
    const QString docs = rowset(QStringLiteral("cVenName"), {{"应付单", "0001", "V002", "鞍钢", "人民币", "1", "1234.5", "1234.5"}});
    const QString om = rowset(QStringLiteral("cVenName"), {{"委外普通发票", "M1", "V003", "首钢", "人民币", "1", "-4.50", "-4.50"}});
    w.getVchList(bills, docs, om);
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        // The list of the previous press is remembered, so that the check below can tell a new
        // window from a refilled one.
        frmNoImport* before = w.detailList();
        // Order: invoices, outsourcing invoices, documents.
        const QList<QStringList> expected{
            {"1", "专用发票", "P1", "V001", "宝钢", "美元", "7.100000", "100.00", "710.00"},
            {"2", "委外普通发票", "M1", "V003", "首钢", "人民币", "1.000000", "-4.50", "-4.50"},
            {"3", "应付单", "0001", "V002", "鞍钢", "人民币", "1.000000", "1,234.50", "1,234.50"},
            {"合计", "", "", "", "", "", "", "1,330.00", "1,940.00"},
        };
        w.FillDetail();  // ">>" without its modal showing
        frmNoImport* list = w.detailList();
        ASSERT_TRUE(list);
        EXPECT_NE(list, before);  // a new showing each time
        GridSheet& grid = list->ZORVGrid1();
        // Row 0 is the heading, so three documents and the totals line make five rows, and
        // expected line r stands in grid row r + 1.
        ASSERT_EQ(grid.rows(), 1 + expected.size());
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < expected[r].size(); ++c) EXPECT_EQ(grid.text(r + 1, c), expected[r][c]) << r << "," << c;
        // The sums must start afresh at each press. If they ran on, the second press would give
        // 2,660.00 and 3,880.00.
        EXPECT_EQ(w.sumF(), Money::fromCents(133000));
        EXPECT_EQ(w.sum(), Money::fromCents(194000));
    }
}

// ">>" as the user presses it: the list window comes modally with the kept
// rows each time; a receipt and payment batch lists only its own rows.
TEST(ReportTest, TheDetailButtonShowsTheListModallyEachTime)
{
    const QString bills = rowset(QStringLiteral("cCusName"), {{"专用发票", "S1", "C001", "甲", "人民币", "1", "10.00", "10.00"}});
    const QString docs = rowset(QStringLiteral("cCusName"), {{"应收单", "0001", "C002", "乙", "人民币", "1", "5.00", "5.00"}});
    const QString receipts = rowset(QStringLiteral("cCusName"), {{"收款单", "0009", "C003", "丙", "美元", "7", "2.00", "14.00"}});
    struct Case {
        const char* name;
        bool closeBatch;
        QList<QStringList> lines;  // without the totals line
        const char* sumF;
        const char* sum;
    };
    const Case cases[] = {
        {"documents", false,
         {{"1", "专用发票", "S1", "C001", "甲", "人民币", "1.000000", "10.00", "10.00"},
          {"2", "应收单", "0001", "C002", "乙", "人民币", "1.000000", "5.00", "5.00"}},
         "15.00", "15.00"},
        {"receipts and payments", true, {{"1", "收款单", "0009", "C003", "丙", "美元", "7.000000", "2.00", "14.00"}}, "2.00", "14.00"},
    };
    // The documents are handed over in both cases. In the second one the receipts follow, and the
    // expected single line shows that they take the place of the documents rather than joining
    // them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmReport w;
        w.sysId = QStringLiteral("AR");
        w.getVchList(bills, docs, QString());
        if (c.closeBatch) w.getCloseList(receipts);
        // The button starts out hidden, as the first test checks, so it is made visible by hand
        // before it is pressed.
        w.cmdDetail->setVisible(true);
        for (int press = 0; press < 2; ++press) {
            SCOPED_TRACE(press);
            // A new script for each press means that a window left over from the first press
            // cannot satisfy the plan of the second.
            test::ModalScript modal;
            QStringList seen;
            QString caption;
            // The handler runs while the list is open, inside the click below, so what it reads
            // must be copied into seen and caption. The cast relies on the window name just given.
            modal.expect(QStringLiteral("frmNoImport"), [&](QDialog& d) {
                auto& list = static_cast<frmNoImport&>(d);
                caption = list.windowTitle();
                GridSheet& grid = list.ZORVGrid1();
                // The rate and the amounts show whole in their columns.
                const auto* view = list.findChild<QTableView*>(QStringLiteral("ZORVGrid1"));
                const QFontMetrics fm(view->font());
                // Qt's item drawing keeps the focus frame margin plus one pixel free on both sides
                // of the text. A column narrower than the text plus this margin would cut it short
                // with dots.
                const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
                // Columns 6 to 8 are the rate and the two amounts. The loop starts below the
                // heading and includes the totals line, whose sums can be wider than any single
                // amount.
                for (int r = 1; r < grid.rows(); ++r)
                    for (int col = 6; col < 9; ++col)
                        EXPECT_GE(view->columnWidth(col), fm.horizontalAdvance(grid.text(r, col)) + margin) << grid.text(r, col).toStdString();
                for (int r = 1; r < grid.rows(); ++r) {
                    QStringList cells;
                    for (int col = 0; col < 9; ++col) cells << grid.text(r, col);
                    seen << cells.join(u'|');
                }
                // ARAP_SCREENSHOTS names a folder for pictures of the report.
                if (qEnvironmentVariableIsSet("ARAP_SCREENSHOTS") && !c.closeBatch && press == 0) {
                    // The pictures are taken inside the handler because the list is open only
                    // then. The conditions around it limit them to the first press of the
                    // documents case.
                    const QDir dir(qEnvironmentVariable("ARAP_SCREENSHOTS"));
                    w.grab().save(dir.filePath(QStringLiteral("batch-audit-report.png")));
                    list.resize(1000, 240);
                    list.grab().save(dir.filePath(QStringLiteral("batch-audit-report-details.png")));
                }
                return int(QDialog::Accepted);
            });
            w.cmdDetail->click();
            // The plan is checked before the rows, so a list that never came is reported as such
            // and not only as missing lines.
            modal.verifyPlanUsed();
            QStringList expected;
            for (const QStringList& l : c.lines) expected << l.join(u'|');
            // The totals line has nine cells like the others: the caption, six empty ones and the
            // two sums.
            expected << (QStringList{QStringLiteral("合计"), {}, {}, {}, {}, {}, {}, QString::fromUtf8(c.sumF), QString::fromUtf8(c.sum)})
                            .join(u'|');
            EXPECT_EQ(seen, expected);
            EXPECT_EQ(caption, QStringLiteral("单据审核报告"));
        }
    }
}

}  // namespace
}  // namespace arap
