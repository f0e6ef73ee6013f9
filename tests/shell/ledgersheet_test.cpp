// The ledger grid without a view: rows kept as added and read cell by cell,
// cells written on a kept row, the header kept when the rows go, joins of
// header cells, row colours, what the views hear with Redraw off and on,
// and a copy of one grid's layout and rows into another.
#include "shell/LedgerSheet.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace arap {
namespace {

// A detail-ledger layout: 6 columns, two header rows, two fixed columns.
void ledgerLayout(LedgerSheet& s)
{
    s.reset(2, 2, 2);
    s.setCols(6);
    const QStringList top = {QStringLiteral("2024年"), QString(), QStringLiteral("凭证号数"), QStringLiteral("摘要"),
                             QStringLiteral("借方"), QStringLiteral("方向")};
    const QStringList sub = {QStringLiteral("月"), QStringLiteral("日"), QString(), QString(), QStringLiteral("金额"), QString()};
    for (int c = 0; c < 6; ++c) {
        s.setTextMatrix(0, c, top.at(c));
        s.setTextMatrix(1, c, sub.at(c));
        s.setColumnLayout(c, 1000 + c * 100, c == 4 ? 1 : 0);
    }
    s.JoinCells(0, 0, 0, 1, true);  // the year over month and day
    s.JoinCells(0, 2, 1, 2, true);  // voucher number over both rows
    s.JoinCells(0, 5, 1, 5, true);
}

TEST(LedgerSheet, RowsAddedAsTextsReadBackCellByCell)
{
    LedgerSheet s;
    ledgerLayout(s);
    s.AddItem(QStringLiteral("03\t05\t记-0007\t收到货款\t1,250.00\t借"));
    s.AddItem(QStringLiteral("03\t06\t记-0008"));                                   // fewer cells
    s.AddItem(QStringLiteral("03\t07\t记-0009\t销售\t88.00\t贷\t3\textra"));         // more cells
    s.AddItem(QString());                                                            // an empty row
    s.AddItem(QStringLiteral("\t\t\t"));
    ASSERT_EQ(s.Rows(), 7);
    ASSERT_EQ(s.rowCount(), 7);

    struct Cell {
        int row, col;
        const char* text;
    } cells[] = {
        {2, 0, "03"},    {2, 2, "记-0007"}, {2, 3, "收到货款"}, {2, 4, "1,250.00"}, {2, 5, "借"},
        {3, 2, "记-0008"}, {3, 3, ""},        {3, 5, ""},
        {4, 5, "贷"},    {4, 6, ""},          {4, 7, ""},  // past the last column
        {5, 0, ""},      {6, 3, ""},          {-1, 0, ""},  {7, 0, ""}, {2, -1, ""},
        {0, 3, "摘要"},  {1, 4, "金额"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        EXPECT_EQ(s.TextMatrix(c.row, c.col), QString::fromUtf8(c.text));
        EXPECT_EQ(s.cellText(c.row, c.col), QString::fromUtf8(c.text));
    }
    // A row read whole gives one text per column.
    EXPECT_EQ(s.rowCells(3), (QStringList{QStringLiteral("03"), QStringLiteral("06"), QStringLiteral("记-0008"), QString(), QString(), QString()}));
    EXPECT_EQ(s.rowCells(4).size(), 6);
    EXPECT_EQ(s.rowCells(4).last(), QStringLiteral("贷"));
    // The row is kept as it came.
    EXPECT_EQ(s.rowText(4), QStringLiteral("03\t07\t记-0009\t销售\t88.00\t贷\t3\textra"));
}

TEST(LedgerSheet, CellsWrittenOnAKeptRow)
{
    LedgerSheet s;
    ledgerLayout(s);
    s.AddItem(QStringLiteral("03\t05\t记-0007\t收到货款\t1,250.00\t借"));
    s.AddItem(QStringLiteral("03\t06"));
    s.AddItem(QStringLiteral("04\t01\t记-0001\t期末\t9.00\t平"));
    QSignalSpy changed(&s, &QAbstractItemModel::dataChanged);

    s.setTextMatrix(2, 3, QStringLiteral("收到北京华联货款"));  // longer
    s.setTextMatrix(2, 4, QStringLiteral("1.00"));             // shorter
    s.setTextMatrix(3, 5, QStringLiteral("贷"));               // past the cells the row had
    s.setTextMatrix(3, 6, QStringLiteral("out"));              // past the columns: nothing
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(s.rowCells(2), (QStringList{QStringLiteral("03"), QStringLiteral("05"), QStringLiteral("记-0007"),
                                          QStringLiteral("收到北京华联货款"), QStringLiteral("1.00"), QStringLiteral("借")}));
    EXPECT_EQ(s.rowText(3), QStringLiteral("03\t06\t\t\t\t贷"));
    // The neighbours are untouched.
    EXPECT_EQ(s.rowText(4), QStringLiteral("04\t01\t记-0001\t期末\t9.00\t平"));
    // Header texts are written the same way.
    s.setCellText(0, 3, QStringLiteral("摘    要"));
    EXPECT_EQ(s.TextMatrix(0, 3), QStringLiteral("摘    要"));
    EXPECT_EQ(s.TextMatrix(1, 4), QStringLiteral("金额"));
}

TEST(LedgerSheet, RowsCutToTheHeaderDropEveryDataRowAndKeepTheHeader)
{
    LedgerSheet s;
    ledgerLayout(s);
    for (int i = 0; i < 5000; ++i) s.AddItem(QStringLiteral("03\t%1\t记-%2\t摘要%2\t%2.00\t借").arg(i % 28 + 1).arg(i));
    const std::size_t full = s.packedBytes();
    s.setRow(4000);
    QSignalSpy removed(&s, &QAbstractItemModel::rowsRemoved);

    s.setRows(2);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(s.Rows(), 2);
    EXPECT_EQ(s.Row(), -1);
    EXPECT_EQ(s.TextMatrix(0, 0), QStringLiteral("2024年"));
    EXPECT_EQ(s.TextMatrix(1, 1), QStringLiteral("日"));
    EXPECT_EQ(s.joinedCell(0, 1), QRect(0, 0, 2, 1));
    EXPECT_EQ(s.joinedCell(1, 2), QRect(2, 0, 1, 2));
    EXPECT_LT(s.packedBytes() * 10, full);

    // Filled again, the first data row becomes current.
    s.AddItem(QStringLiteral("05\t01"));
    EXPECT_EQ(s.Row(), 2);
    EXPECT_EQ(s.TextMatrix(2, 0), QStringLiteral("05"));

    // reset goes back to the header the same way; more rows add empty ones.
    s.reset(2, 2, 2);
    EXPECT_EQ(s.Rows(), 2);
    s.setRows(4);
    EXPECT_EQ(s.TextMatrix(3, 0), QString());
    s.setTextMatrix(3, 1, QStringLiteral("x"));
    EXPECT_EQ(s.rowText(3), QStringLiteral("\tx"));
}

TEST(LedgerSheet, HeaderJoinsOverColumnsAndOverBothRows)
{
    LedgerSheet s;
    ledgerLayout(s);
    struct Case {
        int row, col;
        QRect joined;
    } cases[] = {
        {0, 0, QRect(0, 0, 2, 1)}, {0, 1, QRect(0, 0, 2, 1)}, {1, 0, QRect(0, 1, 1, 1)},
        {0, 2, QRect(2, 0, 1, 2)}, {1, 2, QRect(2, 0, 1, 2)}, {1, 3, QRect(3, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        EXPECT_EQ(s.joinedCell(c.row, c.col), c.joined);
    }
    EXPECT_EQ(s.joinedRange(0, 1), qMakePair(0, 1));
    // A cell under a join over both rows shows the join's text.
    EXPECT_EQ(s.headText(1, 2), QStringLiteral("凭证号数"));
    EXPECT_EQ(s.headText(1, 3), QString());
    EXPECT_EQ(s.headText(1, 0), QStringLiteral("月"));

    // Splitting a range undoes every join meeting it; joins over both rows
    // and over columns are made anew the same way.
    s.JoinCells(0, 0, 1, 5, false);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(s.joinedCell(0, c), QRect(c, 0, 1, 1));
    s.JoinCells(0, 3, 0, 5, true);
    s.JoinCells(0, 4, 0, 5, true);  // overlapping: replaces the wider one
    EXPECT_EQ(s.joinedCell(0, 3), QRect(3, 0, 1, 1));
    EXPECT_EQ(s.joinedCell(0, 5), QRect(4, 0, 2, 1));
}

TEST(LedgerSheet, BackColourOfARowAndOfTheCurrentRow)
{
    LedgerSheet s;
    ledgerLayout(s);
    s.addRow(QStringLiteral("03\t05\t记-0007\t*未记账"), 0xC0FFC0);
    s.addRow(QStringLiteral("03\t06\t记-0008\t已记账"), 0xFFFFFF);
    s.addRow(QStringLiteral("03\t07"));
    EXPECT_EQ(s.rowBackColour(2), std::optional<std::uint32_t>(0xC0FFC0));
    EXPECT_EQ(s.rowBackColour(3), std::optional<std::uint32_t>(0xFFFFFF));
    EXPECT_EQ(s.rowBackColour(4), std::nullopt);
    EXPECT_EQ(s.rowBackColour(9), std::nullopt);

    // CellBackColor reads and colours the current row; a cell written
    // afterwards keeps it.
    EXPECT_EQ(s.Row(), 2);
    EXPECT_EQ(s.CellBackColor(), std::optional<std::uint32_t>(0xC0FFC0));
    s.setRow(4);
    s.setCellBackColor(0xFFE0E0);
    s.setTextMatrix(4, 3, QStringLiteral("一段更长的摘要文字"));
    EXPECT_EQ(s.rowBackColour(4), std::optional<std::uint32_t>(0xFFE0E0));
    s.setRow(99);  // outside the rows: stays
    EXPECT_EQ(s.Row(), 4);
}

TEST(LedgerSheet, RedrawOffThenOnIsOneNotification)
{
    LedgerSheet s;
    ledgerLayout(s);
    s.AddItem(QStringLiteral("old"));
    QSignalSpy inserted(&s, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&s, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&s, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&s, &QAbstractItemModel::dataChanged);

    // Rows added: one insert of all of them.
    s.setRedraw(false);
    for (int i = 0; i < 1000; ++i) s.AddItem(QStringLiteral("03\t%1").arg(i));
    EXPECT_EQ(s.rowCount(QModelIndex()), 3);  // the views still know three rows
    EXPECT_EQ(inserted.count(), 0);
    s.setRedraw(true);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 1002);
    EXPECT_EQ(s.rowCount(QModelIndex()), 1003);

    // A query run again: the rows go and come back; one reset.
    s.setRedraw(false);
    s.setRows(2);
    for (int i = 0; i < 10; ++i) s.AddItem(QStringLiteral("04\t%1").arg(i));
    s.setCellBackColor(0xC0FFC0);
    EXPECT_EQ(removed.count(), 0);
    s.setRedraw(true);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(s.rowCount(QModelIndex()), 12);

    // Redraw switched on with nothing changed says nothing.
    s.setRedraw(false);
    s.setRedraw(true);
    EXPECT_EQ(reset.count() + inserted.count(), 2);
}

TEST(LedgerSheet, ACopyOfLayoutAndRows)
{
    LedgerSheet source;
    ledgerLayout(source);
    source.setHeadFont(QStringLiteral("黑体"), 10.5);
    source.setDefRowHeight(300);
    source.setColShown(3, false);
    for (int i = 0; i < 30; ++i)
        source.addRow(QStringLiteral("03\t%1\t记-%2\t摘要%2\t%2.00\t借").arg(i + 1).arg(i), i % 3 == 0 ? std::optional<std::uint32_t>(0xC0FFC0) : std::nullopt);

    LedgerSheet page;
    page.AddItem(QStringLiteral("stale"));
    page.copyLayout(source);
    EXPECT_EQ(page.Rows(), 2);
    EXPECT_EQ(page.cols(), 6);
    EXPECT_EQ(page.fixedRows(), 2);
    EXPECT_EQ(page.fixedCols(), 2);
    EXPECT_EQ(page.headFontName(), QStringLiteral("黑体"));
    EXPECT_EQ(page.defRowHeight(), 300);
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(page.colwidth(c), source.colwidth(c));
        EXPECT_EQ(page.setWidth(c), source.setWidth(c));
        EXPECT_EQ(page.ColAlignment(c), source.ColAlignment(c));
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(page.TextMatrix(r, c), source.TextMatrix(r, c));
            EXPECT_EQ(page.joinedCell(r, c), source.joinedCell(r, c));
        }
    }
    EXPECT_EQ(page.colwidth(3), 0);

    // A group of rows handed over as they are kept, colours with them.
    page.appendRows(source, 11, 5);
    page.appendRows(source, 32, 5);  // past the end: nothing
    ASSERT_EQ(page.Rows(), 7);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(page.rowText(2 + i), source.rowText(11 + i));
        EXPECT_EQ(page.rowBackColour(2 + i), source.rowBackColour(11 + i));
    }
    EXPECT_EQ(page.Row(), 2);
}

}  // namespace
}  // namespace arap
