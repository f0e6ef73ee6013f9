// The ledger grid's view off screen: the balance table's two header rows
// with their joined cells, the column query, fixed columns while
// scrolling, the double click, Redraw, and a large ledger filled in blocks
// while the view already shows and scrolls its first rows.
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/ZorvGridSP.h"

#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace arap {
namespace {

// A sheet that notes which rows a view read.
class WatchedSheet : public LedgerSheet {
public:
    QStringList rowCells(int row) const override
    {
        read.insert(row);
        return LedgerSheet::rowCells(row);
    }
    mutable std::set<int> read;
};

// The balance grid as its window lays it out: 25 columns, two header rows,
// two fixed columns, widths in twips.
void balanceLayout(LedgerSheet& s)
{
    s.reset(2, 2, 2);
    s.setCols(25);
    s.setFont(QStringLiteral("宋体"), 9);
    const QStringList top = {QStringLiteral("科    目"), QString(), QStringLiteral("客    户"), QString(), QStringLiteral("方向"),
                             QStringLiteral("期初余额"), QString(), QString(), QStringLiteral("借    方"), QString(), QString(),
                             QStringLiteral("贷    方"), QString(), QString(), QStringLiteral("借方累计"), QString(), QString(),
                             QStringLiteral("贷方累计"), QString(), QString(), QStringLiteral("方向"), QStringLiteral("期末余额"),
                             QString(), QString(), QStringLiteral("信用额度")};
    const QStringList amounts = {QStringLiteral("数量"), QStringLiteral("外币"), QStringLiteral("本币")};
    for (int c = 0; c < 25; ++c) {
        s.setTextMatrix(0, c, top.at(c));
        QString sub;
        if (c < 4) sub = c % 2 == 0 ? QStringLiteral("编  号") : QStringLiteral("名    称");
        else if ((c >= 5 && c <= 19) || (c >= 21 && c <= 23)) sub = amounts.at((c - 5) % 3 == 0 ? 0 : (c - 5) % 3);
        if (c >= 21 && c <= 23) sub = amounts.at(c - 21);
        s.setTextMatrix(1, c, sub);
        const int width = c == 0 || c == 2 ? 1500 : c == 1 || c == 3 ? 2000 : c == 4 ? 260 : c == 24 ? 0 : 1200;
        const bool centre = c == 4 || c == 20;
        s.setColumnLayout(c, width, c < 4 ? 0 : centre ? 2 : 1);
    }
    for (int first : {0, 2}) s.JoinCells(0, first, 0, first + 1, true);
    for (int first : {5, 8, 11, 14, 17, 21}) s.JoinCells(0, first, 0, first + 2, true);
    for (int col : {4, 20, 24}) s.JoinCells(0, col, 1, col, true);
}

QString balanceRow(int i)
{
    QStringList cells;
    cells << QStringLiteral("1122") << QStringLiteral("应收账款") << QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'))
          << QStringLiteral("客户%1").arg(i) << QStringLiteral("借");
    for (int c = 5; c < 20; ++c) cells << QStringLiteral("%1.%2").arg(1000 + i).arg(c, 2, 10, QLatin1Char('0'));
    cells << QStringLiteral("借") << QString() << QString() << QStringLiteral("%1.00").arg(2000 + i) << QStringLiteral("50,000.00");
    return cells.join(QLatin1Char('\t'));
}

class ZorvGridSPTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<ZorvGridSP>(nullptr, &sheet);
        balanceLayout(sheet);
        view->resize(900, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->layoutColumns();
    }
    void paint()
    {
        sheet.read.clear();
        view->viewport()->repaint();
    }
    static int px(int twips) { return twips / 15; }

    WatchedSheet sheet;
    std::unique_ptr<ZorvGridSP> view;
};

TEST_F(ZorvGridSPTest, BalanceHeaderJoinsSpanColumnsAndBothRows)
{
    const int h = view->headRowHeight();
    // "期初余额" over columns 5 to 7, its sub-captions one column each.
    const QRect opening = view->cellRect(0, 5);
    EXPECT_EQ(view->cellRect(0, 6), opening);
    EXPECT_EQ(view->cellRect(0, 7), opening);
    EXPECT_EQ(opening.width(), 3 * px(1200));
    EXPECT_EQ(opening.height(), h);
    EXPECT_EQ(view->cellRect(1, 6), QRect(opening.left() + px(1200), h, px(1200), h));
    // "方向" over both rows.
    const QRect dir = view->cellRect(0, 4);
    EXPECT_EQ(view->cellRect(1, 4), dir);
    EXPECT_EQ(dir.top(), 0);
    EXPECT_EQ(dir.height(), 2 * h);
    EXPECT_EQ(dir.width(), px(260));
    // "科    目" over the two fixed columns at the left edge.
    EXPECT_EQ(view->cellRect(0, 1), QRect(0, 0, px(1500) + px(2000), h));
    // Width 0: the credit line is not shown.
    EXPECT_TRUE(view->cellRect(0, 24).isNull());
    // Widths follow the twips set, and the row goes under the header.
    sheet.AddItem(balanceRow(1));
    EXPECT_EQ(view->cellRect(2, 2), QRect(px(1500) + px(2000), 2 * h, px(1500), view->dataRowHeight()));
}

TEST_F(ZorvGridSPTest, TheColumnQueryHidesAndShowsColumns)
{
    QString format = QStringLiteral("金额式");
    const bool cumulative = false;
    int include = 0;  // 2 and more: credit lines asked for
    QList<int> asked;
    QObject::connect(view.get(), &ZorvGridSP::columnQuery, [&](int col, bool& shown) {
        asked << col;
        if (format == QStringLiteral("金额式")) {
            if (QList<int>{5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 21, 22}.contains(col)) shown = false;
            else if (col == 16 || col == 19) shown = cumulative;
            else shown = true;
        }
        // another format leaves the grid's proposal
        if (col == 24) shown = include >= 2;
    });
    for (int i = 0; i < 3; ++i) sheet.AddItem(balanceRow(i));
    view->layoutColumns();
    EXPECT_EQ(asked.size(), 25);

    const QList<int> hidden = {5, 6, 8, 9, 11, 12, 14, 15, 16, 17, 18, 19, 21, 22, 24};
    for (int c = 0; c < 25; ++c) {
        SCOPED_TRACE(c);
        const bool shown = !hidden.contains(c);
        EXPECT_EQ(view->cellRect(2, c).isNull(), !shown);
        EXPECT_EQ(sheet.colwidth(c) != 0, shown);
    }
    // The joined header keeps to its shown columns: "期初余额" over 7 alone.
    EXPECT_EQ(view->cellRect(0, 7).width(), px(1200));
    EXPECT_EQ(view->cellRect(0, 7).left(), view->cellRect(2, 7).left());
    // The set widths stay for when the answer changes: the grid's own
    // proposal shows every column of a non-zero width again.
    EXPECT_EQ(sheet.setWidth(5), 1200);
    format = QStringLiteral("其他");
    view->layoutColumns();
    for (int c = 0; c < 24; ++c) EXPECT_FALSE(view->cellRect(2, c).isNull()) << c;
    EXPECT_TRUE(view->cellRect(2, 24).isNull());
    EXPECT_EQ(view->cellRect(0, 5).width(), 3 * px(1200));
    // The answer decides even over a width of 0: the credit line shows at
    // the grid's default width when credit lines are asked for.
    include = 2;
    view->layoutColumns();
    EXPECT_GT(view->cellRect(2, 24).width(), 0);
    include = 0;
    view->layoutColumns();
    EXPECT_TRUE(view->cellRect(2, 24).isNull());
}

TEST_F(ZorvGridSPTest, FixedColumnsStayWhileTheRestScrolls)
{
    for (int i = 0; i < 300; ++i) sheet.AddItem(balanceRow(i));
    QCoreApplication::processEvents();
    const QRect code = view->cellRect(2, 0);
    const QRect name = view->cellRect(2, 1);
    const QRect amount = view->cellRect(2, 10);
    const QRect head = view->cellRect(0, 8);
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 100);
    view->horizontalScrollBar()->setValue(100);
    EXPECT_EQ(view->cellRect(2, 0), code);
    EXPECT_EQ(view->cellRect(2, 1), name);
    EXPECT_EQ(view->cellRect(2, 10), amount.translated(-100, 0));
    EXPECT_EQ(view->cellRect(0, 8), head.translated(-100, 0));

    // Down the rows the header stays and the rows move under it.
    ASSERT_GT(view->verticalScrollBar()->maximum(), 200);
    view->setTopRow(150);
    EXPECT_EQ(view->topRow(), 150);
    EXPECT_TRUE(view->cellRect(2, 0).isNull());
    EXPECT_EQ(view->cellRect(150, 0).top(), 2 * view->headRowHeight());
    EXPECT_EQ(view->cellRect(0, 8), head.translated(-100, 0));
    paint();
    ASSERT_FALSE(sheet.read.empty());
    EXPECT_EQ(*sheet.read.begin(), 150);
    EXPECT_LE(int(sheet.read.size()), view->pageRows() + 1);
}

TEST_F(ZorvGridSPTest, ADoubleClickRaisesItWithTheCurrentRow)
{
    for (int i = 0; i < 100; ++i) sheet.AddItem(balanceRow(i));
    QCoreApplication::processEvents();
    view->setTopRow(40);
    QSignalSpy clicked(view.get(), &ZorvGridSP::dblClick);
    const QRect cell = view->cellRect(45, 3);
    ASSERT_FALSE(cell.isNull());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 45);
    EXPECT_EQ(sheet.Row(), 45);
    // On the header the current row stays and goes with the event.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(0, 5).center());
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 45);
    // Keys move the current row and the view follows it.
    QTest::keyClick(view.get(), Qt::Key_End);
    EXPECT_EQ(sheet.Row(), 101);
    EXPECT_FALSE(view->cellRect(101, 0).isNull());

    QSignalSpy refreshed(view.get(), &ZorvGridSP::refresh);
    view->Refresh();
    EXPECT_EQ(refreshed.count(), 1);
}

TEST_F(ZorvGridSPTest, RowsAddedWhileDrawingIsOffAppearWhenItIsSwitchedOn)
{
    QSignalSpy asked(view.get(), &ZorvGridSP::columnQuery);
    sheet.setRedraw(false);
    EXPECT_FALSE(view->viewport()->updatesEnabled());
    for (int i = 0; i < 200; ++i) sheet.AddItem(balanceRow(i));
    QCoreApplication::processEvents();
    paint();
    EXPECT_TRUE(sheet.read.empty());
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);

    sheet.setRedraw(true);
    EXPECT_TRUE(view->viewport()->updatesEnabled());
    EXPECT_EQ(asked.count(), 25);  // laid out again once
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 200 - view->pageRows());
    paint();
    EXPECT_EQ(*sheet.read.begin(), 2);
    EXPECT_GE(int(sheet.read.size()), view->pageRows());
    EXPECT_LE(int(sheet.read.size()), view->pageRows() + 1);
}

TEST_F(ZorvGridSPTest, ALargeLedgerShowsAndScrollsWhileItIsStillBeingFilled)
{
    constexpr int kBlock = 10000;
    constexpr int kBlocks = 20;
    int readInAll = 0;
    for (int b = 0; b < kBlocks; ++b) {
        sheet.setRedraw(false);
        for (int i = 0; i < kBlock; ++i) sheet.AddItem(balanceRow(b * kBlock + i));
        sheet.setRedraw(true);
        QCoreApplication::processEvents();  // the engine lets the message loop turn
        if (b == 0) {
            // The first screen is there after the first block.
            paint();
            EXPECT_EQ(*sheet.read.begin(), 2);
            EXPECT_EQ(sheet.TextMatrix(2, 2), QStringLiteral("C000000"));
        }
        if (b == 5) {
            // The user scrolls while the rest comes.
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            paint();
            EXPECT_GE(*sheet.read.begin(), 6 * kBlock - view->pageRows());
        }
        readInAll += int(sheet.read.size());
        paint();
        readInAll += int(sheet.read.size());
    }
    EXPECT_EQ(sheet.Rows(), 2 + kBlocks * kBlock);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), kBlocks * kBlock - view->pageRows());
    // The view read only the rows it showed.
    EXPECT_LE(readInAll, (2 * kBlocks + 4) * (view->pageRows() + 1));

    const QString reviewDir = qEnvironmentVariable("ARAP_REVIEW_DIR");
    if (!reviewDir.isEmpty()) {
        sheet.setRow(100002);
        view->horizontalScrollBar()->setValue(120);
        view->resize(1280, 560);
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->grab().save(QDir(reviewDir).filePath(QStringLiteral("ledger-grid.png"))));
    }
}

TEST_F(ZorvGridSPTest, TheGridStyleLeavesALedgerGridAsItIs)
{
    const QString top = sheet.TextMatrix(0, 24);
    SetGridStyle(view.get());
    EXPECT_EQ(sheet.TextMatrix(0, 24), top);
    EXPECT_EQ(sheet.colwidth(24), 0);
}

// A figure column shows its widest figure whole, also one written into a
// row already shown (a total filled last); a code column its widest code;
// a name column keeps its width.
TEST_F(ZorvGridSPTest, FigureColumnsTakeTheWidthOfTheirWidestFigure)
{
    QFont f(sheet.fontName());
    f.setPointSizeF(sheet.fontSize());
    const QFontMetrics fm(f);
    const QString wide = QStringLiteral("1,930,546.51");
    const QString name = QStringLiteral("上海东方机电设备有限公司上海东方机电设备有限公司");
    QStringList cells = balanceRow(1).split(QLatin1Char('\t'));
    const QString code = QStringLiteral("AR-2026-12-31-000001");
    cells[6] = wide;
    cells[3] = name;
    cells[2] = code;
    sheet.AddItem(cells.join(QLatin1Char('\t')));
    sheet.AddItem(balanceRow(2));
    QCoreApplication::processEvents();
    EXPECT_GE(view->shownWidth(6), fm.horizontalAdvance(wide) + 4);
    ASSERT_GT(fm.horizontalAdvance(code) + 4, px(1500));
    EXPECT_GE(view->shownWidth(2), fm.horizontalAdvance(code) + 4);
    EXPECT_EQ(view->shownWidth(7), px(1200));
    EXPECT_EQ(view->shownWidth(3), px(2000));
    const QString total = QStringLiteral("2,001,930,546.51");
    sheet.setTextMatrix(3, 9, total);
    QCoreApplication::processEvents();
    EXPECT_GE(view->shownWidth(9), fm.horizontalAdvance(total) + 4);
    // Back to the header: the columns go back to the widths set.
    sheet.setRows(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->shownWidth(6), px(1200));
}

// Captions wider than their cells: cut with "…" by default; a window that
// allows two lines gets them broken evenly, the header row as high as its
// lines, the rows below it, and a caption too long even for two lines cut
// on its last.
TEST(ZorvGridSPHeads, CaptionsBreakOverTheLinesTheWindowAllows)
{
    LedgerSheet s;
    s.reset(2, 2, 1);
    s.setCols(4);
    const QString closing = QStringLiteral("应收系统期末余额");
    const QString tooLong = QStringLiteral("应收系统期末余额本币合计金额");
    s.setTextMatrix(0, 0, QStringLiteral("客户编码"));
    s.setTextMatrix(1, 0, QStringLiteral("客户编码"));
    s.JoinCells(0, 0, 1, 0, true);
    for (const auto& [col, top] : {std::pair{1, closing}, std::pair{2, tooLong}, std::pair{3, QStringLiteral("差额")}}) {
        s.setTextMatrix(0, col, top);
        s.setTextMatrix(1, col, QStringLiteral("本币"));
    }
    QFont f(s.headFontName());
    f.setPointSizeF(s.headFontSize());
    const QFontMetrics fm(f);
    // Room for six of the closing caption's eight characters; the code
    // column too narrow for its caption on one line.
    const int six = fm.horizontalAdvance(QStringLiteral("应收系统期末")) + 4 + 1;
    s.setColumnLayout(0, (fm.horizontalAdvance(QStringLiteral("客户")) + 6) * 15, 0);
    for (int c = 1; c < 4; ++c) s.setColumnLayout(c, six * 15, 1);
    s.AddItem(QStringLiteral("C001\t1,000.00\t\t"));
    ZorvGridSP view(nullptr, &s);
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.layoutColumns();

    const int one = view.headRowHeight();
    EXPECT_TRUE(view.headText(0, 1).endsWith(QChar(0x2026))) << view.headText(0, 1).toStdString();
    EXPECT_FALSE(view.headText(0, 1).contains(QLatin1Char('\n')));
    EXPECT_EQ(view.headHeight(), 2 * one);

    view.setHeadLines(2);
    const struct {
        int row, col;
        QString shown;
    } cases[] = {
        {0, 1, QStringLiteral("应收系统\n期末余额")},  // even, not "应收系统期末\n余额"
        {1, 1, QStringLiteral("本币")},              // fits: one line
        {0, 3, QStringLiteral("差额")},
        {0, 0, QStringLiteral("客户\n编码")},        // over both rows' height
    };
    for (const auto& c : cases) EXPECT_EQ(view.headText(c.row, c.col), c.shown) << c.row << ',' << c.col;
    const QStringList cut = view.headText(0, 2).split(QLatin1Char('\n'));
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(tooLong.startsWith(cut.at(0)));
    EXPECT_TRUE(cut.at(1).endsWith(QChar(0x2026)));
    EXPECT_LE(fm.horizontalAdvance(cut.at(1)), six - 4);
    // The caption row grows to two lines, the sub-captions' row stays one.
    EXPECT_GE(view.cellRect(0, 1).height(), 2 * fm.height());
    EXPECT_EQ(view.cellRect(1, 1).top(), view.cellRect(0, 1).bottom() + 1);
    EXPECT_EQ(view.cellRect(1, 1).height(), one);
    EXPECT_EQ(view.cellRect(0, 0).height(), view.headHeight());
    EXPECT_EQ(view.cellRect(2, 1).top(), view.headHeight());
    EXPECT_EQ(view.rowAt(view.headHeight()), 2);
    EXPECT_EQ(view.rowAt(view.headHeight() - 1), -1);
}

}  // namespace
}  // namespace arap
