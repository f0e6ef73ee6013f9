// The list control: binding, the row numbering with the totals row last,
// ticks, formats, locate, paging strip, printing documents and widths.
#include "platform/print/GridFormat.h"
#include "platform/print/PrintControl.h"
#include "platform/ui/VouchList.h"

#include <QAbstractItemModelTester>
#include <QDomDocument>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// Field names and captions come in as UTF-8 because many are Chinese. Pos is not set here, so a
// caller that cares about column order sets it afterwards, as layout() does.
ColItem col(const char* field, const char* caption, int width = 1200, bool sum = false, bool visible = true)
{
    ColItem c;
    c.FieldName = QString::fromUtf8(field);
    c.Caption = QString::fromUtf8(caption);
    c.Width = width;
    c.Sum = sum;
    c.Visible = visible;
    return c;
}

// Layout in reverse position order on purpose: the list sorts by Pos.
QList<ColItem> layout()
{
    // The returned list keeps this order, so tests may index it directly: cols[0] is cVouchID and
    // cols[2] is iAmount, whatever the list shows first.
    QList<ColItem> cols{col("cVouchID", "单据编号"), col("dVouchDate", "单据日期"), col("iAmount", "本币金额", 1500, true),
                        col("iExchRate", "汇率"), col("cDigest", "摘要", 1000, false, false)};
    // With five columns, cVouchID gets position 5 and cDigest position 1, so the shown order is
    // the reverse of the declared one. A list that ignored Pos would fail the column checks.
    for (int i = 0; i < cols.size(); ++i) cols[i].Pos = int(cols.size()) - i;
    return cols;
}

// Each row needs six values in exactly this field order. The last one, SelCol, is the tick column
// as a query might deliver it.
RecordSet documents(const QList<QVariantList>& rows)
{
    return RecordSet({QStringLiteral("cVouchID"), QStringLiteral("dVouchDate"), QStringLiteral("iAmount"),
                      QStringLiteral("iExchRate"), QStringLiteral("cDigest"), QStringLiteral("SelCol")},
                     rows);
}

// Raw amounts count ten-thousandths: 12345000 is 1,234.50 and -2345000 is -234.50, so the total is
// exactly 1,000.00. The first row arrives with a tick of "Y", and the third has no date, amount or
// rate, to exercise nulls.
RecordSet threeDocuments()
{
    return documents({{"0001", "2026-03-05", qlonglong(12345000), 1.0, "甲's", "Y"},
                      {"0002", "2026-03-06", qlonglong(-2345000), 6.85, "乙 100%", QVariant()},
                      {"0003", QVariant(), QVariant(), QVariant(), "丙", QVariant()}});
}

// The tester is declared after the model because it is built on it and must be destroyed before
// it. In Fatal mode a breach of the Qt model contract, such as a wrong row signal during a bind or
// removal, aborts the test run at once.
struct Fixture {
    VouchListModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    Fixture()
    {
        model.setColumns(layout());
        model.setMoneyFields({QStringLiteral("iAmount")});
        model.setColFormat(QStringLiteral("dVouchDate"), QStringLiteral("yyyy-mm-dd"));
        model.setColFormat(QStringLiteral("iAmount"), QStringLiteral("#,##0.00"));
        model.setColFormat(QStringLiteral("iExchRate"), QStringLiteral("0.00000000"));
        model.bind(threeDocuments());
    }
};

TEST(VouchListModelTest, NumbersRowsFromOneWithTheTotalsRowAfterTheLastDataRow)
{
    Fixture f;
    VouchListModel& m = f.model;
    // Three data rows plus the totals row make 4, and since numbering starts at 1 the totals row's
    // number equals Rows().
    EXPECT_EQ(m.Rows(), 4);
    EXPECT_EQ(m.TotalsRow(), 4);
    EXPECT_FALSE(m.isDataRow(0));
    EXPECT_TRUE(m.isDataRow(3));
    EXPECT_FALSE(m.isDataRow(m.TotalsRow()));
    // The field name is given in lower case on purpose: lookup by name ignores case.
    EXPECT_EQ(m.text(1, QStringLiteral("cvouchid")), QStringLiteral("0001"));
    EXPECT_EQ(m.text(3, QStringLiteral("cVouchID")), QStringLiteral("0003"));
    // Row 0 is no row at all; reading it gives an empty text rather than failing.
    EXPECT_EQ(m.text(0, QStringLiteral("cVouchID")), QString());
    // The tick column comes first; the layout's order follows its positions.
    ASSERT_EQ(m.columns().size(), 6);
    // Five layout columns and the tick column make six. The hidden cDigest still takes a place in
    // the model, because hiding is left to the view.
    EXPECT_EQ(m.columns()[0].FieldName, VouchListModel::kSelCol);
    EXPECT_EQ(m.columns()[1].FieldName, QStringLiteral("cDigest"));
    EXPECT_EQ(m.columns()[5].FieldName, QStringLiteral("cVouchID"));
    // Totals: only summed columns, exactly.
    EXPECT_EQ(m.moneySum(QStringLiteral("iAmount")), Money::fromWhole(1000));
    EXPECT_EQ(m.displayText(m.TotalsRow(), QStringLiteral("iAmount")), QStringLiteral("1,000.00"));
    EXPECT_EQ(m.text(m.TotalsRow(), QStringLiteral("cVouchID")), QString());
    // The totals row cannot be written, ticked or removed.
    EXPECT_FALSE(m.setText(m.TotalsRow(), QStringLiteral("cVouchID"), QStringLiteral("x")));
    // setTicked returns nothing, so the refusal can only be seen by asking for the tick
    // afterwards.
    m.setTicked(m.TotalsRow(), true);
    EXPECT_FALSE(m.isTicked(m.TotalsRow()));
    EXPECT_FALSE(m.removeDataRow(m.TotalsRow()));
    EXPECT_FALSE(m.removeDataRow(0));
    EXPECT_EQ(m.Rows(), 4);
}

TEST(VouchListModelTest, FormatsDatesAmountsAndRates)
{
    Fixture f;
    struct Case {
        int row;
        const char* field;
        const char* shown;
    };
    // Row 3 holds nulls, which must show as empty cells and not as 0.00 or some default date. The
    // digest has no format, so its percent sign has to come through untouched.
    const Case cases[] = {
        {1, "dVouchDate", "2026-03-05"}, {1, "iAmount", "1,234.50"},   {2, "iAmount", "-234.50"},
        {1, "iExchRate", "1.00000000"},  {2, "iExchRate", "6.85000000"}, {3, "iAmount", ""},
        {3, "dVouchDate", ""},           {2, "cDigest", "乙 100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(f.model.displayText(c.row, QString::fromUtf8(c.field)), QString::fromUtf8(c.shown));
    }
    // A format changed later applies to the rows bound before.
    f.model.setColFormat(QStringLiteral("iAmount"), QStringLiteral("0.0000"));
    // The new pattern has no thousands separator and four decimals, so 1,234.50 becomes 1234.5000
    // without another bind.
    EXPECT_EQ(f.model.displayText(1, QStringLiteral("iAmount")), QStringLiteral("1234.5000"));
}

TEST(VouchListModelTest, BindsReplacingOrAppendingAndWritesCellsThatMoveTheTotals)
{
    Fixture f;
    VouchListModel& m = f.model;
    // A query's own tick column never arrives ticked.
    EXPECT_TRUE(m.tickedRows().isEmpty());
    // In append mode the new row takes number 4, where the totals row stood, and the totals row
    // moves to 5. Its raw 10000 is 1.00, which lifts the sum from 1,000 to 1,001.
    m.setAppendMode(true);
    m.bind(documents({{"0004", "2026-04-01", qlonglong(10000), 1.0, "", QVariant()}}));
    EXPECT_EQ(m.Rows(), 5);
    EXPECT_EQ(m.text(4, QStringLiteral("cVouchID")), QStringLiteral("0004"));
    EXPECT_EQ(m.moneySum(QStringLiteral("iAmount")), Money::fromWhole(1001));
    m.setAppendMode(false);
    // Without append mode the four earlier rows go, leaving one data row and the totals row. The
    // sum is built anew from raw 50000, which is 5.00.
    m.bind(documents({{"0009", "2026-04-01", qlonglong(50000), 1.0, "", QVariant()}}));
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.moneySum(QStringLiteral("iAmount")), Money::fromWhole(5));

    // A record set without a column leaves it empty.
    m.bind(RecordSet({QStringLiteral("cVouchID")}, {{"0010"}}));
    EXPECT_EQ(m.text(1, QStringLiteral("dVouchDate")), QString());
    // The typed text is read as money although the bound record set had no amount column. It is
    // the only amount, so the total becomes 12.34, or 1234 cents.
    EXPECT_TRUE(m.setText(1, QStringLiteral("iAmount"), QStringLiteral("12.34")));
    EXPECT_EQ(m.moneySum(QStringLiteral("iAmount")), Money::fromCents(1234));
    EXPECT_FALSE(m.setText(1, QStringLiteral("NoSuchField"), QStringLiteral("x")));

    // A second fixture is needed because the first model now holds a single row. Removing row 2
    // takes away -234.50 and renumbers 0003 from 3 to 2; its null amount adds nothing, so 1,234.50
    // remains.
    Fixture g;
    ASSERT_TRUE(g.model.removeDataRow(2));
    EXPECT_EQ(g.model.Rows(), 3);
    EXPECT_EQ(g.model.text(2, QStringLiteral("cVouchID")), QStringLiteral("0003"));
    EXPECT_EQ(g.model.moneySum(QStringLiteral("iAmount")), Money::fromCents(123450));
}

// The foreign amounts' total means something only in one currency; the
// local amounts are summed whatever the currencies.
TEST(VouchListModelTest, TotalsOfForeignAmountsOnlyWithinOneCurrency)
{
    struct Case {
        const char* name;
        QList<QVariant> currencies;
        bool foreignShown;
    };
    // The leading blank in the third currency must not make it a different one, while a missing
    // currency counts as a mix. An empty list is not mixed, so its foreign total is shown as zero
    // rather than left null.
    const QList<Case> cases{
        {"one currency", {"美元", "美元", " 美元"}, true},
        {"two currencies", {"美元", "人民币", "美元"}, false},
        {"a row without currency", {"美元", QVariant(), "美元"}, false},
        {"no rows", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VouchListModel m;
        m.setColumns({col("cexch_name", "币种"), col("iAmount_f", "原币金额", 1200, true), col("iAmount", "本币金额", 1200, true)});
        m.setMoneyFields({QStringLiteral("iAmount_f"), QStringLiteral("iAmount")});
        m.setForeignMoneyFields({QStringLiteral("iAmount_f")}, QStringLiteral("cexch_name"));
        QList<QVariantList> rows;
        // Row i holds i + 1 units of foreign money and seven times that in local money, so the two
        // totals can't be mistaken for each other.
        for (int i = 0; i < c.currencies.size(); ++i)
            rows << QVariantList{c.currencies[i], qlonglong(10000 * (i + 1)), qlonglong(70000 * (i + 1))};
        m.bind(RecordSet({QStringLiteral("cexch_name"), QStringLiteral("iAmount_f"), QStringLiteral("iAmount")}, rows));
        EXPECT_EQ(m.mixedCurrencies(), !c.foreignShown);
        const int n = int(c.currencies.size());
        // The sum of 1 to n is n(n + 1)/2: three rows give 6 foreign and 42 local, and no rows
        // give 0.
        EXPECT_EQ(Money::fromVariant(m.value(m.TotalsRow(), QStringLiteral("iAmount"))), Money::fromWhole(7 * n * (n + 1) / 2));
        // A total across currencies must be null, not zero, since zero would read as a real sum.
        EXPECT_EQ(m.value(m.TotalsRow(), QStringLiteral("iAmount_f")).isNull(), !c.foreignShown);
        if (c.foreignShown)
            EXPECT_EQ(Money::fromVariant(m.value(m.TotalsRow(), QStringLiteral("iAmount_f"))), Money::fromWhole(n * (n + 1) / 2));
    }
    // A currency typed into a row moves the totals with it.
    VouchListModel m;
    m.setColumns({col("cexch_name", "币种"), col("iAmount_f", "原币金额", 1200, true)});
    m.setMoneyFields({QStringLiteral("iAmount_f")});
    m.setForeignMoneyFields({QStringLiteral("iAmount_f")}, QStringLiteral("cexch_name"));
    m.bind(RecordSet({QStringLiteral("cexch_name"), QStringLiteral("iAmount_f")},
                     {{"美元", qlonglong(10000)}, {"美元", qlonglong(20000)}}));
    // text() gives the stored count of ten-thousandths, so 1.00 plus 2.00 reads "30000";
    // displayText() is the call that applies formats.
    EXPECT_EQ(m.text(m.TotalsRow(), QStringLiteral("iAmount_f")), QStringLiteral("30000"));
    ASSERT_TRUE(m.setText(2, QStringLiteral("cexch_name"), QStringLiteral("欧元")));
    EXPECT_EQ(m.text(m.TotalsRow(), QStringLiteral("iAmount_f")), QString());
}

TEST(VouchListModelTest, TicksManyOrOneAtATime)
{
    Fixture f;
    VouchListModel& m = f.model;
    QSignalSpy changed(&m, &VouchListModel::ticksChanged);
    m.tickAll();
    // Ticking all covers rows 1 to 3 and leaves out the totals row.
    EXPECT_EQ(m.tickedRows(), (QList<int>{1, 2, 3}));
    m.setTicked(2, false);
    EXPECT_EQ(m.tickedRows(), (QList<int>{1, 3}));
    // Ticking through the view's check state.
    EXPECT_TRUE(m.setData(m.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m.data(m.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(m.setData(m.index(3, 0), Qt::Checked, Qt::CheckStateRole));  // the totals row
    EXPECT_FALSE(m.flags(m.index(3, 0)).testFlag(Qt::ItemIsUserCheckable));
    m.clearTicks();
    EXPECT_TRUE(m.tickedRows().isEmpty());
    // Four calls changed ticks: tickAll, setTicked, setData and clearTicks. The test asks for at
    // least four signals, so a call may signal more than once.
    EXPECT_GE(changed.count(), 4);

    m.tickAll();
    // Switching to One with three rows ticked must bring them down to a single tick. Which row
    // keeps it is left open, so only the count is checked.
    m.setTickMode(VouchListModel::TickMode::One);
    EXPECT_EQ(m.tickedRows().size(), 1);
    // In One mode a new tick replaces the old one: row 3 is ticked, then row 2 takes over.
    m.setTicked(3, true);
    m.setTicked(2, true);
    EXPECT_EQ(m.tickedRows(), (QList<int>{2}));
    m.tickAll();  // a picker never ticks all
    EXPECT_EQ(m.tickedRows(), (QList<int>{2}));
}

TEST(VouchListModelTest, LocatesTheNextRowHoldingTheTextAndWrapsRound)
{
    Fixture f;
    struct Case {
        const char* text;
        int after;
        int found;
    };
    // The search starts below the row given, wraps at the end and tries the given row last, so
    // "0003" after 3 finds 3 again. A result of 0 means no match. It compares shown text, hence
    // "1,234.50", and passes over the totals row: "000" after 3 gives 1 although the total reads
    // 1,000.00.
    const Case cases[] = {
        {"000", 0, 1},        {"000", 1, 2},         {"000", 3, 1},   {"2026-03-06", 0, 2},
        {"1,234.50", 2, 1},   {"6.85", 0, 2},        {"0003", 3, 3},  {"nowhere", 0, 0},
        {"", 0, 0},
        {"丙", 0, 0},  // only in the hidden digest column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.model.locate(QString::fromUtf8(c.text), c.after), c.found);
    }
}

TEST(VouchListModelTest, PrintsTheShownColumnsTheRowsAndTheTotalsWithTheTail)
{
    Fixture f;
    const QString tail = QStringLiteral("<表尾><字段>单位：恒远</字段><字段>制表：李秀英</字段></表尾>");
    QDomDocument data;
    ASSERT_TRUE(data.setContent(f.model.printData(QStringLiteral("单据处理"), tail)));
    const QList<print::DataColumn> cols = print::dataColumns(data);
    QStringList captions;
    for (const print::DataColumn& c : cols) captions << c.caption;
    // The hidden digest and the tick column are not printed; the others follow their positions,
    // not the order of layout().
    EXPECT_EQ(captions, (QStringList{QStringLiteral("汇率"), QStringLiteral("本币金额"), QStringLiteral("单据日期"),
                                     QStringLiteral("单据编号")}));
    const QList<QStringList> rows = print::dataRows(data);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("1.00000000"), QStringLiteral("1,234.50"), QStringLiteral("2026-03-05"),
                                    QStringLiteral("0001")}));
    // The label for the totals goes into the first printed column, here the rate, which is not
    // summed. Unsummed columns after it stay empty.
    EXPECT_EQ(rows[3], (QStringList{QStringLiteral("合计"), QStringLiteral("1,000.00"), QString(), QString()}));
    EXPECT_EQ(data.documentElement().firstChildElement().firstChildElement(QStringLiteral("表尾")).childNodes().count(), 2);

    // A stored format (root content) is wrapped; none gives the shown
    // columns' widths in tenths of a millimetre.
    QDomDocument stored;
    ASSERT_TRUE(stored.setContent(f.model.printFormat(QStringLiteral("<标题 打印=\"否\"/>"))));
    EXPECT_EQ(stored.documentElement().tagName(), QStringLiteral("格式"));
    EXPECT_EQ(stored.documentElement().firstChildElement().attribute(QStringLiteral("打印")), QStringLiteral("否"));
    QDomDocument def;
    ASSERT_TRUE(def.setContent(f.model.printFormat(QString())));
    // A twip is 1/1440 inch, so 1200 twips are 21.17 mm and give 212 tenths, and 1500 twips are
    // 26.46 mm and give 265. The order is that of the printed columns.
    EXPECT_EQ(def.documentElement().firstChildElement(QStringLiteral("表体")).attribute(QStringLiteral("列宽")),
              QStringLiteral("212,265,212,212"));
}

TEST(VouchListTest, ShowsLayoutWidthsAndReadsThemBackInTwips)
{
    VouchList list;
    list.setColumns(layout());
    list.model().bind(threeDocuments());
    // At 15 twips to a pixel 1500 is exactly 100 pixels. The widths set on the view here are
    // multiples of 15, so they come back without rounding.
    EXPECT_EQ(list.colWidth(QStringLiteral("iAmount")), 1500);
    EXPECT_EQ(list.colWidth(QStringLiteral("cDigest")), 0);  // hidden
    EXPECT_EQ(list.colWidth(QStringLiteral("nothing")), 0);
    list.setColWidth(QStringLiteral("iAmount"), 3000);
    EXPECT_EQ(list.colWidth(QStringLiteral("iAmount")), 3000);
    // The close check: more than 5 twips (a third of a pixel is never
    // more), and the widths taken back into the layout.
    QList<ColItem> cols = layout();
    EXPECT_TRUE(list.widthsChanged(cols));
    list.setColWidth(QStringLiteral("iAmount"), 1500);
    EXPECT_FALSE(list.widthsChanged(cols));
    // The view stands at 1500, so 1506 differs by 6 and counts as changed, while 1505 below
    // differs by 5 and does not.
    cols[2].Width = 1506;  // iAmount
    EXPECT_TRUE(list.widthsChanged(cols));
    cols[2].Width = 1505;
    EXPECT_FALSE(list.widthsChanged(cols));
    list.setColWidth(QStringLiteral("cVouchID"), 2400);
    list.takeWidths(cols);
    EXPECT_EQ(cols[0].Width, 2400);
    // A hidden column reports width 0, so taking that value over would lose the 1000 it should
    // have when shown again.
    EXPECT_EQ(cols[4].Width, 1000);  // hidden: kept
    EXPECT_FALSE(list.widthsChanged(cols));
    // A rebind keeps the layout's columns hidden.
    list.model().bind(threeDocuments());
    EXPECT_TRUE(list.view()->isColumnHidden(list.model().columnOf(QStringLiteral("cDigest"))));
}

TEST(VouchListTest, SignalsDoubleClicksAndSelectionsAsListRowsAndLocates)
{
    VouchList list;
    list.setColumns(layout());
    list.model().bind(threeDocuments());
    QSignalSpy dbl(&list, &VouchList::rowDoubleClicked);
    QSignalSpy sel(&list, &VouchList::rowSelected);
    // Index row 3 is list row 4, the totals row. A double click there is reported too, so a
    // receiver has to tell the totals row from data rows itself.
    const QModelIndex totals = list.model().index(3, list.model().columnOf(QStringLiteral("cVouchID")));
    // Emitting the view's own signal stands in for the mouse and needs no shown window.
    emit list.view()->doubleClicked(totals);
    ASSERT_EQ(dbl.count(), 1);
    EXPECT_EQ(dbl[0][0].toInt(), list.model().TotalsRow());
    EXPECT_EQ(dbl[0][1].toString(), QStringLiteral("cVouchID"));

    list.setCurrentRow(2);
    EXPECT_EQ(list.currentRow(), 2);
    ASSERT_GE(sel.count(), 1);
    EXPECT_EQ(sel.last()[0].toInt(), 2);
    // The search goes on from the current row 2, and 0001 lies above it, so this also proves the
    // wrap. A failed search leaves the current row where it was.
    EXPECT_TRUE(list.locateNext(QStringLiteral("0001")));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_FALSE(list.locateNext(QStringLiteral("none")));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_FALSE(list.locateBarVisible());
    list.toggleLocateBar();
    EXPECT_TRUE(list.locateBarVisible());
}

TEST(VouchListTest, PagingStripAsksForPagesWithinTheRange)
{
    VouchList list;
    list.setPaged(true);
    EXPECT_TRUE(list.isPaged());
    list.setPageInfo(2, 5, 50);
    EXPECT_EQ(list.pageText(), QStringLiteral("第2/5页"));
    QSignalSpy asked(&list, &VouchList::pageRequested);
    // Asking for a page does not move the strip; only setPageInfo does. All six requests therefore
    // start from page 2: previous gives 1 and next gives 3, even after the first page was asked
    // for.
    list.firstPage();
    list.previousPage();
    list.nextPage();
    list.lastPage();
    // A typed 9 is held to the last page, 5, and an empty box asks for the current page, 2, again.
    list.goToBox()->setText(QStringLiteral("9"));
    list.goToTypedPage();
    list.goToBox()->setText(QString());
    list.goToTypedPage();
    QList<int> pages;
    for (const QList<QVariant>& a : asked) {
        pages << a[0].toInt();
        // The page size from setPageInfo travels with each request.
        EXPECT_EQ(a[1].toInt(), 50);
    }
    EXPECT_EQ(pages, (QList<int>{1, 1, 3, 5, 5, 2}));
    list.setPageInfo(9, 3, 10);  // held to the last page
    EXPECT_EQ(list.pageText(), QStringLiteral("第3/3页"));
}

TEST(VouchListTest, ReportsAChangedPrintFormatAsOneText)
{
    VouchList list;
    list.setColumns(layout());
    list.model().bind(threeDocuments());
    QSignalSpy changed(&list, &VouchList::printFormatChanged);
    print::PrintControl& control = list.printControl();
    // The control hands a changed format over in two halves.
    emit control.formatChanged(QStringLiteral("<标题/>"), QStringLiteral("<表体/>"));
    ASSERT_EQ(changed.count(), 1);
    // The halves are joined in order, with no root element around them, which is the form of
    // stored format that printFormat wraps.
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("<标题/><表体/>"));
    EXPECT_EQ(list.printFormatText(), QStringLiteral("<标题/><表体/>"));
}

}  // namespace
