// The settings pages' editable grid without a view: the cell check before a
// cell is taken, the row check when a row is left, the reference button,
// the drop-down list, read-only cells and the keys the pages send.
#include "shell/windows/SuperGrid.h"

#include <gtest/gtest.h>
#include <optional>

namespace arap {
namespace {

// A header and three lines of two columns; a list of what the grid told.
class SuperGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.setCols(3);
        grid.setRows(4);
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 3; ++c) grid.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
        grid.setCurrentCell(1, 0);
        QObject::connect(&grid, &SuperGrid::validateCell, [this](const QString& text, bool& cancel, int row, int col) {
            log << QStringLiteral("cell %1,%2 %3").arg(row).arg(col).arg(text);
            cancel = refuseText.has_value() && text == *refuseText;
        });
        QObject::connect(&grid, &SuperGrid::cellCommitted,
                         [this](int row, int col) { log << QStringLiteral("taken %1,%2").arg(row).arg(col); });
        QObject::connect(&grid, &SuperGrid::validateRow, [this](bool& cancel, int row, int& col) {
            log << QStringLiteral("row %1").arg(row);
            if (refuseRow) {
                cancel = true;
                col = stayCol;
            }
        });
        QObject::connect(&grid, &SuperGrid::editStateChanged,
                         [this](bool on) { log << (on ? QStringLiteral("edit on") : QStringLiteral("edit off")); });
    }

    void type(const QString& text)
    {
        ASSERT_TRUE(grid.StartEdit());
        grid.setEditText(text);
    }

    SuperGrid grid;
    QStringList log;
    std::optional<QString> refuseText;
    bool refuseRow = false;
    int stayCol = 0;
};

TEST_F(SuperGridTest, ARefusedCellKeepsTheEditOpenAndTheOldTextAndEndEditChecksOnce)
{
    refuseText = QStringLiteral("bad");
    type(QStringLiteral("bad"));
    log.clear();
    EXPECT_FALSE(grid.EndEdit());
    EXPECT_EQ(log, QStringList{QStringLiteral("cell 1,0 bad")});
    EXPECT_TRUE(grid.editing());
    EXPECT_EQ(grid.editText(), QStringLiteral("bad"));
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("r1c0"));

    // Moving away is refused too: the grid stays on the cell.
    log.clear();
    EXPECT_FALSE(grid.setCurrentCell(2, 1));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_FALSE(log.contains(QStringLiteral("row 1")));

    grid.setEditText(QStringLiteral("good"));
    log.clear();
    EXPECT_TRUE(grid.EndEdit());
    EXPECT_EQ(log, (QStringList{QStringLiteral("cell 1,0 good"), QStringLiteral("edit off"), QStringLiteral("taken 1,0")}));
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("good"));
    // Nothing in progress: taken without a check.
    log.clear();
    EXPECT_TRUE(grid.EndEdit());
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(SuperGridTest, TheRowCheckRunsOnlyWhenTheRowIsLeftAndCanHoldTheRowOnAColumn)
{
    EXPECT_TRUE(grid.setCurrentCell(1, 2));
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(grid.setCurrentCell(2, 2));
    EXPECT_EQ(log, QStringList{QStringLiteral("row 1")});

    refuseRow = true;
    stayCol = 1;
    log.clear();
    EXPECT_FALSE(grid.setCurrentCell(3, 0));
    EXPECT_EQ(log, QStringList{QStringLiteral("row 2")});
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 1);

    // An edit is ended before the row check, and the row check sees the row.
    refuseRow = false;
    type(QStringLiteral("x"));
    log.clear();
    EXPECT_TRUE(grid.setCurrentCell(3, 1));
    EXPECT_EQ(log, (QStringList{QStringLiteral("cell 2,1 x"), QStringLiteral("edit off"), QStringLiteral("taken 2,1"),
                                QStringLiteral("row 2")}));
}

TEST_F(SuperGridTest, ReadOnlyCellsHeadersAndLengthLimitEditing)
{
    grid.setCellReadOnly(true);
    EXPECT_FALSE(grid.StartEdit());
    grid.setCurrentCell(1, 1);
    EXPECT_FALSE(grid.cellReadOnly());
    EXPECT_TRUE(grid.isReadOnly(1, 0));
    grid.setColMaxLength(1, 4);
    type(QStringLiteral("abcdefg"));
    EXPECT_EQ(grid.editText(), QStringLiteral("abcd"));
    grid.CancelEdit();
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("r1c1"));
    // The header row is never edited.
    EXPECT_FALSE(grid.setCurrentCell(0, 1) && grid.StartEdit());
}

TEST_F(SuperGridTest, TheReferenceButtonAndTheListAskThePage)
{
    grid.setColKind(1, SuperGrid::ColKind::Reference);
    grid.setColKind(2, SuperGrid::ColKind::List);
    QObject::connect(&grid, &SuperGrid::referButton, [](QString& text, int row, int col) {
        text = QStringLiteral("%1 chosen at %2,%3").arg(text).arg(row).arg(col);
    });
    QObject::connect(&grid, &SuperGrid::listRequest,
                     [](int row, int col, QStringList& list) { list << QStringLiteral("a%1%2").arg(row).arg(col) << "b"; });

    // A plain column has no button.
    grid.clickButton();
    EXPECT_FALSE(grid.editing());

    grid.setCurrentCell(2, 1);
    grid.clickButton();
    EXPECT_TRUE(grid.editing());
    EXPECT_EQ(grid.editText(), QStringLiteral("r2c1 chosen at 2,1"));
    EXPECT_TRUE(grid.EndEdit());
    EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("r2c1 chosen at 2,1"));

    // A read-only reference cell offers nothing.
    grid.setCurrentCell(3, 1);
    grid.setCellReadOnly(true);
    grid.clickButton();
    EXPECT_FALSE(grid.editing());

    grid.setCurrentCell(3, 2);
    EXPECT_EQ(grid.requestList(), (QStringList{QStringLiteral("a32"), QStringLiteral("b")}));
}

TEST_F(SuperGridTest, KeysCommitAndMoveSkippingHiddenColumns)
{
    grid.setColwidth(1, 0);
    type(QStringLiteral("new"));
    grid.keyAction(Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("new"));
    EXPECT_EQ(grid.Col(), 2);
    // Past the last column: the next row's first.
    grid.keyAction(Qt::Key_Tab);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 0);
    grid.setCurrentCell(2, 2);
    grid.keyAction(Qt::Key_Left);
    EXPECT_EQ(grid.Col(), 0);
    // Esc drops the edit; a refused Enter stays.
    type(QStringLiteral("dropped"));
    grid.keyAction(Qt::Key_Escape);
    EXPECT_FALSE(grid.editing());
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("r2c0"));
    refuseText = QStringLiteral("bad");
    type(QStringLiteral("bad"));
    grid.keyAction(Qt::Key_Enter);
    EXPECT_TRUE(grid.editing());
    EXPECT_EQ(grid.Col(), 0);
    // The last cell of the last row stays where it is.
    grid.CancelEdit();
    grid.setCurrentCell(3, 2);
    grid.keyAction(Qt::Key_Return);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 2);
}

TEST_F(SuperGridTest, TheShownOrderLeadsTheKeysAndAShownOnlyColumnIsPassedOver)
{
    // Column 2 shows between 0 and 1 and only shows: the keys pass it.
    grid.setCols(4);
    grid.setColOrder({0, 2, 1, 3});
    grid.setColKind(2, SuperGrid::ColKind::Shown);
    EXPECT_EQ(grid.colOrder(), (QList<int>{0, 2, 1, 3}));
    type(QStringLiteral("new"));
    grid.keyAction(Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("new"));
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.nextCol(1, 1), 3);
    grid.keyAction(Qt::Key_Left);
    EXPECT_EQ(grid.Col(), 0);
    // Clicked on, it opens no edit.
    ASSERT_TRUE(grid.setCurrentCell(1, 2));
    EXPECT_FALSE(grid.StartEdit());
    // From the last shown column on to the next row's first.
    grid.setCurrentCell(1, 3);
    grid.keyAction(Qt::Key_Tab);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 0);
    // An order that is not whole shows the columns by number.
    grid.setColOrder({0, 2});
    EXPECT_EQ(grid.colOrder(), (QList<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace arap
