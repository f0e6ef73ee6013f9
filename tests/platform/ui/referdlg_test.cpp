/*
 * Drives the reference dialog with real key and mouse events and checks the rows it lists and the
 * rows it hands back. Each test prepares a ReferSession with its kind, source, filter and style,
 * loads it, and only then builds a ReferDlg over it. The dialog leaves its answer in the session,
 * so the tests read chosenRows() there and use the dialog itself for visible state and result.
 * Most tests call show() and send events directly; the last one lets ReferCore run the dialog
 * modally and answers it from a timer.
 */
#include "platform/db/Db.h"
#include "platform/refer/ReferArchives.h"
#include "platform/suite/DemoCompany.h"
#include "platform/ui/ReferDlg.h"
#include "shell/Refer.h"
#include "support/DemoSession.h"
#include "support/ScriptedRefer.h"
#include "support/SessionFixture.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace arap;
using test::Column;

namespace {

// Types text as a keyboard would, one character a key (QTest::keyClicks
// takes only Latin-1 keys).
void typeText(QWidget* widget, const QString& text)
{
    // The character travels as the event's text while the key code stays unknown. A line edit
    // inserts that text, which is how Chinese characters get in without an input method.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Expected columns are compared as whole lists, so the order of the rows counts as well as their
// content.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items) out << QString::fromUtf8(i);
    return out;
}

// The dialog over sessions on the demo company (no data rights asked).
class ReferDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The builder fills the database with the 2025 demo company, and the counts and codes
        // expected below come from that data.
        account = test::TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("demo-account-2025"),
                                             [](Db& db) { BuildDemoAccountData(db, 2025); });
        conn = account->connect();
        // The context holds a plain pointer, so conn has to stay open as long as any session built
        // on ctx is in use.
        ctx.account = conn.get();
    }

    // Prepares a loaded session for an archive. The filter and the style are set before load(),
    // and the dialog is built on the result. The kind must be one FindReferArchive knows, as its
    // table is read without a check.
    std::unique_ptr<ReferSession> archive(int kind, int style, const ReferFilter& filter = {})
    {
        auto s = std::make_unique<ReferSession>(ctx);
        s->SetKind(kind);
        s->ArchiveReference(FindReferArchive(kind)->table, QString(), false);
        s->SetFilter(filter);
        s->Show(style, 0);
        s->load();
        return s;
    }

    // Reads the cells as displayed, from top to bottom, so a narrowed grid gives only the rows
    // that are left.
    static QStringList gridColumn(const ReferDlg& dlg, int column)
    {
        QStringList out;
        const QAbstractItemModel* m = dlg.grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
        return out;
    }

    static QString countText(const ReferDlg& dlg)
    {
        return dlg.findChild<QLabel*>(QStringLiteral("lblCount"))->text();
    }

    // Members are destroyed from the last to the first, so the connection closes before the
    // database it came from goes away.
    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> conn;
    ReferContext ctx;
};

TEST_F(ReferDlgTest, TypeArrowsAndEnterChooseARow)
{
    auto s = archive(11, 1);
    ReferDlg dlg(*s);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("客户参照"));
    EXPECT_EQ(QApplication::focusWidget(), dlg.findEdit());
    EXPECT_EQ(countText(dlg), QStringLiteral("共 30 条"));

    typeText(dlg.findEdit(), QStringLiteral("北京"));
    EXPECT_EQ(gridColumn(dlg, 0), L({"C009", "C010"}));
    EXPECT_EQ(countText(dlg), QStringLiteral("共 2 条"));
    // Narrowing makes the first match current, so Enter can take a row without any arrow key.
    EXPECT_EQ(dlg.grid()->currentIndex().row(), 0);

    QTest::keyClick(dlg.findEdit(), Qt::Key_Down);
    EXPECT_EQ(dlg.grid()->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), dlg.findEdit());  // typing goes on in the field
    // Up returns to the first match and Down to the second, so Enter must take C010 and not the
    // first row, C009.
    QTest::keyClick(dlg.findEdit(), Qt::Key_Up);
    QTest::keyClick(dlg.findEdit(), Qt::Key_Down);
    QTest::keyClick(dlg.findEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_TRUE(s->chosenRows().has_value());
    EXPECT_EQ(Column(*s->chosenRows(), QStringLiteral("cCusCode")), L({"C010"}));
}

TEST_F(ReferDlgTest, TypingInTheGridGoesToTheSearchField)
{
    auto s = archive(2, 1);
    ReferDlg dlg(*s);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The focus is moved off the find box on purpose: the character is sent to the grid and has to
    // turn up in the search field.
    dlg.grid()->setFocus();
    typeText(dlg.grid(), QStringLiteral("刘"));
    EXPECT_EQ(dlg.findEdit()->text(), QStringLiteral("刘"));
    EXPECT_EQ(gridColumn(dlg, 0), L({"004"}));
    // Deleting the only character empties the search, and all 15 rows are back.
    QTest::keyClick(dlg.findEdit(), Qt::Key_Backspace);
    EXPECT_EQ(dlg.grid()->model()->rowCount(), 15);

    // Enter in the grid takes its current row.
    dlg.grid()->setFocus();
    // Two steps down end on 003, which fits a grid that went back to its first row when the search
    // was emptied. Had it stayed on 004, the steps would have led past it.
    QTest::keyClick(dlg.grid(), Qt::Key_Down);
    QTest::keyClick(dlg.grid(), Qt::Key_Down);
    QTest::keyClick(dlg.grid(), Qt::Key_Enter);
    ASSERT_TRUE(s->chosenRows().has_value());
    EXPECT_EQ(Column(*s->chosenRows(), QStringLiteral("cPersonCode")), L({"003"}));
}

TEST_F(ReferDlgTest, NothingToTakeKeepsTheDialogOpenAndEscapeCancels)
{
    auto s = archive(11, 1);
    ReferDlg dlg(*s);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    typeText(dlg.findEdit(), QStringLiteral("没有这样的客户"));
    EXPECT_EQ(dlg.grid()->model()->rowCount(), 0);
    EXPECT_FALSE(dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled());
    // With no row left, Enter may neither close the dialog nor record an empty choice; the session
    // still has no answer afterwards.
    QTest::keyClick(dlg.findEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(s->chosenRows().has_value());
    QTest::keyClick(dlg.findEdit(), Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(s->chosenRows().has_value());
}

// A code the field did not know opens the dialog narrowed by it, the text
// in the find box and the narrowing said; changing the text lifts the
// field's condition (never the caller's), so every row can be reached.
TEST_F(ReferDlgTest, TheFieldsTextStandsInTheFindBoxAndCanBeLifted)
{
    struct Case {
        const char* name;
        int kind;
        const char* typed;
        // A count of -1 stands for a number that is not fixed here but read from the database
        // below.
        int narrowed;  // rows under the typed text
        int all;       // rows once the find box is emptied
    };
    const Case cases[] = {
        {"unknown customer", 11, "C999", 0, 30},
        {"part of a name", 11, "北京", 2, 30},
        {"departments stay leaves", 1, "没有", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferArchive* a = FindReferArchive(c.kind);
        ASSERT_TRUE(a);
        ReferFilter caller;
        // Two filters are kept apart: withoutText holds the conditions that must survive, here the
        // leaf condition if the archive has one, and full adds the typed text. For C999 that
        // addition is a match on %C999% over the archive's text columns.
        ReferFilter withoutText = caller;
        if (a->leafOnly) withoutText.andEqual(a->leafColumn, 1);
        ReferFilter full = withoutText;
        full.andFilter(ReferFilter::like(a->textColumns, QLatin1Char('%') + QString::fromUtf8(c.typed) + QLatin1Char('%')));
        auto s = std::make_unique<ReferSession>(ctx);
        s->SetKind(c.kind);
        s->ArchiveReference(a->table, QString(), false);
        // The session gets the text together with the filter to fall back on. SetFilter then sets
        // the narrower one, which the first load uses.
        s->SetTypedText(QString::fromUtf8(c.typed), withoutText);
        s->SetFilter(full);
        s->Show(1, 0);
        s->load();
        ReferDlg dlg(*s);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.findEdit()->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(dlg.grid()->model()->rowCount(), c.narrowed);
        auto* narrowing = dlg.findChild<QLabel*>(QStringLiteral("lblFilter"));
        ASSERT_TRUE(narrowing);
        EXPECT_TRUE(narrowing->isVisible());
        EXPECT_TRUE(narrowing->text().contains(QString::fromUtf8(c.typed))) << narrowing->text().toStdString();

        // Emptying the box lifts only the text condition, and the label that announced the
        // narrowing disappears with it.
        dlg.findEdit()->clear();
        EXPECT_FALSE(narrowing->isVisible());
        // For an archive limited to leaves the expected number is counted in the table. Had the
        // leaf condition been lifted along with the text, the grid would show the other
        // departments too and the counts would differ.
        const int leaves =
            a->leafOnly ? conn->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 1").arg(a->table, a->leafColumn)).toInt()
                        : c.all;
        EXPECT_EQ(dlg.grid()->model()->rowCount(), leaves);
        EXPECT_EQ(countText(dlg), QStringLiteral("共 %1 条").arg(leaves));
        // Typing again narrows within every row.
        typeText(dlg.findEdit(), QStringLiteral("北京"));
        if (c.kind == 11) EXPECT_EQ(gridColumn(dlg, 0), L({"C009", "C010"}));
        dlg.reject();
    }
}

TEST_F(ReferDlgTest, SeveralRowsAndDoubleClick)
{
    auto s = archive(23, 1);
    ReferDlg dlg(*s);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    typeText(dlg.findEdit(), QStringLiteral("支票"));
    dlg.grid()->selectRow(0);
    // Select with Rows adds the third row to the selection, as a Ctrl click would. ClearAndSelect
    // would drop the first row, and the answer would hold one code instead of two.
    dlg.grid()->selectionModel()->select(dlg.grid()->model()->index(2, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dlg.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    ASSERT_TRUE(s->chosenRows().has_value());
    EXPECT_EQ(Column(*s->chosenRows(), QStringLiteral("cSSCode")), L({"2", "202"}));

    auto again = archive(23, 1);
    ReferDlg second(*again);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    QTableView* grid = second.grid();
    // visualRect answers in viewport coordinates, so the mouse events below go to the viewport and
    // not to the grid itself.
    const QRect cell = grid->visualRect(grid->model()->index(4, 1));
    // A double click is a press and release, then the second press.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(again->chosenRows().has_value());
    EXPECT_EQ(Column(*again->chosenRows(), QStringLiteral("cSSCode")), L({"3"}));
}

TEST_F(ReferDlgTest, ClassesBesideTheRowsNarrowThem)
{
    auto s = archive(11, 2);
    ReferDlg dlg(*s);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_NE(dlg.classList(), nullptr);
    EXPECT_EQ(dlg.classList()->currentIndex().row(), 0);  // 全部
    dlg.classList()->setFocus();
    // Three steps down from the first row reach the fourth class, and the grid follows each move
    // without Enter.
    for (int i = 0; i < 3; ++i) QTest::keyClick(dlg.classList(), Qt::Key_Down);  // 0102 华北经销商
    EXPECT_EQ(gridColumn(dlg, 0), L({"C009", "C010", "C011", "C012"}));
    // Typing in the class list searches too, and within the chosen class: of its four customers
    // only C011 is left.
    typeText(dlg.classList(), QStringLiteral("天津"));
    EXPECT_EQ(gridColumn(dlg, 0), L({"C011"}));
    QTest::keyClick(dlg.findEdit(), Qt::Key_Return);
    EXPECT_EQ(Column(*s->chosenRows(), QStringLiteral("cCusCode")), L({"C011"}));

    auto plain = archive(11, 1);
    ReferDlg list(*plain);
    // A session shown with style 1 has no class list and classList() gives null, so callers must
    // check before using it.
    EXPECT_EQ(list.classList(), nullptr);
}

TEST_F(ReferDlgTest, ItemsComeWithTheirClass)
{
    auto s = std::make_unique<ReferSession>(ctx);
    // Items come through GridReference instead of ArchiveReference, so the archive() helper does
    // not serve here. Their code stands in grid column 1, not 0.
    s->SetKind(4);
    s->GridReference(QStringLiteral("fitem"));
    s->Show(2, 0);
    s->load();
    ReferDlg dlg(*s);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("项目参照"));
    EXPECT_EQ(gridColumn(dlg, 1), L({"001", "002", "003", "004"}));
    typeText(dlg.findEdit(), QStringLiteral("仓库"));
    QTest::keyClick(dlg.findEdit(), Qt::Key_Return);
    ASSERT_TRUE(s->chosenRows().has_value());
    EXPECT_EQ(s->chosenRows()->at(0, QStringLiteral("citemcode")).toString(), QStringLiteral("002"));
    // The answer carries the item's class beside its code, so the caller need not look it up
    // again.
    EXPECT_EQ(s->chosenRows()->at(0, QStringLiteral("citem_class")).toString(), QStringLiteral("01"));
}

// A picture of the dialog, for a look without a display: saved when
// ARAP_SCREENSHOT_DIR names a folder.
TEST_F(ReferDlgTest, Screenshot)
{
    auto s = archive(11, 2);
    ReferDlg dlg(*s);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.classList()->selectRow(1);
    typeText(dlg.findEdit(), QStringLiteral("机电"));
    QTest::keyClick(dlg.findEdit(), Qt::Key_Down);
    // grab() paints the widget into a pixmap itself, so the picture does not depend on a real
    // screen.
    const QImage image = dlg.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 600);
    // An unset variable reads as empty. The size checks above still run then, and no file is
    // written.
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(dir).filePath(QStringLiteral("referdlg.png"))));
    }
}

// The whole road: a field's text into ReferCore, the dialog run modally,
// typing and Enter, the chosen code back in the text.
class ReferDlgRunTest : public test::DemoSessionFixture {};

TEST_F(ReferDlgRunTest, ReferCoreRunsTheDialogModally)
{
    loginUser();
    g.gReferRunner = std::make_shared<ReferDlgRunner>();
    QStringList listed;
    // ReferCore does not return until the dialog closes, so the keys are queued beforehand. The
    // timer fires inside the dialog's own event loop. Capturing listed by reference works because
    // this function is still waiting in ReferCore at that moment.
    QTimer::singleShot(0, [&listed] {
        auto* dlg = qobject_cast<ReferDlg*>(QApplication::activeModalWidget());
        if (!dlg) return;
        for (int r = 0; r < dlg->grid()->model()->rowCount(); ++r)
            listed << dlg->grid()->model()->index(r, 0).data().toString();
        typeText(dlg->findEdit(), QStringLiteral("钱塘"));
        QTest::keyClick(dlg->findEdit(), Qt::Key_Return);
    });
    // The text is both question and answer: 机电 goes in and narrows the list to three customers,
    // and the chosen code C006 comes back in its place.
    QString text = QStringLiteral("机电");
    const std::optional<RecordSet> rows = ReferCore(11, text);
    EXPECT_EQ(listed, L({"C001", "C006", "C007"}));  // the user's customers only
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(text, QStringLiteral("C006"));

    // A single-shot timer fires once, so the second dialog needs its own.
    QTimer::singleShot(0, [] {
        if (QWidget* dlg = QApplication::activeModalWidget()) QTest::keyClick(dlg, Qt::Key_Escape);
    });
    text = QStringLiteral("机电");
    EXPECT_FALSE(ReferCore(11, text).has_value());
    // After a cancel the caller's text stands as it was typed.
    EXPECT_EQ(text, QStringLiteral("机电"));
}

}  // namespace
