#pragma once
// The print of an invoice card laid out by its first print template, as
// "打印" would print it, and what a reader finds on the page: every amount
// and header caption on one line, the lines table across the page.
#include "platform/print/ReportDocument.h"
#include "platform/suite/VoucherTemplate.h"
#include "platform/ui/VoucherPrint.h"
#include "platform/ui/ctlVoucher.h"
#include "shell/windows/CardWindow.h"

#include <QComboBox>
#include <QDir>
#include <gtest/gtest.h>

namespace arap::test {

inline print::ReportDocument CardPrintDocument(CardWindow& w, Db& db)
{
    const int vtId = w.findChild<QComboBox*>(QStringLiteral("cboPrintTemplate"))->currentData().toInt();
    clsVoucherTemplate server;
    VoucherPrintPage page = VoucherPrintPage::fromFixedData(server.GetFixedData(db, vtId));
    return print::ReportDocument(VoucherPrintSpec(w.card()->model(), server.GetTemplateData2(db, w.sCardNum, vtId), page));
}

// No amount, quantity or price broken over lines, no caption wrapped, the
// table as wide as the page, a readable font.
inline void ExpectReadableOnA4(const print::ReportDocument& doc)
{
    const print::TableSpec& t = doc.spec().table;
    EXPECT_EQ(doc.spec().layout.pageSize().id(), QPageSize::A4);
    ASSERT_FALSE(t.rows.isEmpty());
    double width = 0;
    for (double w : doc.columnWidths()) width += w;
    EXPECT_NEAR(width, doc.contentSize().width(), 1) << "the lines table spans the page";
    EXPECT_GE(doc.rowFont().points, 7.0);
    int numbers = 0;
    for (int r = 0; r < t.rows.size(); ++r)
        for (int c = 0; c < t.rows.at(r).size(); ++c) {
            if (!t.whole.value(c) || t.rows.at(r).at(c).isEmpty()) continue;
            ++numbers;
            EXPECT_EQ(doc.cellLines(r, c), 1) << "row " << r << " column " << c << ": " << t.rows.at(r).at(c).toStdString();
        }
    EXPECT_GT(numbers, 1);
    for (int i = 0; i < t.head.size(); ++i) EXPECT_EQ(doc.headCellLines(i), 1) << t.head.at(i).text.toStdString();
}

// The first page as a picture for the documentation, when ARAP_SCREENSHOT_DIR
// names a folder.
inline void SavePrintedPage(const print::ReportDocument& doc, const char* name)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    EXPECT_TRUE(doc.pageImage(0, 110).save(QDir(dir).filePath(QLatin1String(name))));
}

}  // namespace arap::test
