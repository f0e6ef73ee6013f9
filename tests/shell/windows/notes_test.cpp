/*
 * Tests the reminder notes through their two windows, the list shown at start-up and the notebook.
 * Both work on a temporary system database, and a ReminderBook on the same connection supplies
 * notes or reads back what the windows stored. The start-up window is modal, so a scripted runner
 * answers it. The notebook is driven directly through its controls.
 */
#include "shell/windows/Notes.h"
#include "shell/windows/frmNote.h"
#include "platform/suite/Reminders.h"
#include "shell/Globals.h"
#include "support/ScriptedModal.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace arap {
namespace {

class NotesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys = std::make_unique<test::TestDatabase>(SchemaKind::System);
        db = sys->connect();
        modals = std::make_shared<test::ScriptedModal>();
        // The runner has to be in g before the scope is built from g on the next line.
        g.modalRunner = modals;
        scope = std::make_unique<GlobalsScope>(g);
    }
    void TearDown() override
    {
        // The window plan is checked first. Then the pieces go in reverse order of set-up, so the
        // connection closes before the database it came from.
        modals->verifyPlanUsed();
        scope.reset();
        db.reset();
        sys.reset();
    }
    std::unique_ptr<test::TestDatabase> sys;
    std::unique_ptr<Db> db;
    std::shared_ptr<test::ScriptedModal> modals;
    Globals g;
    std::unique_ptr<GlobalsScope> scope;
    // A fixed day keeps the results independent of the clock.
    const QDate today{2026, 3, 31};
};

TEST_F(NotesTest, StartUpShowsOnlyTodaysOpenNotesOfTheUser)
{
    EXPECT_EQ(NoteShow(*db, QStringLiteral("demo"), today), 0);  // nothing: no window

    // Five notes are stored, but only two qualify: one is done, one is for tomorrow and one
    // belongs to another user.
    ReminderBook mine(*db, QStringLiteral("demo"));
    const qint64 call = mine.add(today, QStringLiteral("致电华远商贸催收货款"));
    mine.add(today, QStringLiteral("核对三月银行回单"));
    mine.setDone(mine.add(today, QStringLiteral("已办完的事")), true);
    mine.add(today.addDays(1), QStringLiteral("明天的事"));
    ReminderBook(*db, QStringLiteral("other")).add(today, QStringLiteral("别人的事"));

    QStringList listed;
    modals->expect(QStringLiteral("frmNoteShow"), [&](QWidget& w) {
        auto* list = w.findChild<QListWidget*>(QStringLiteral("lstNotes"));
        // The texts are collected before the tick below, so the list records what the window
        // opened with.
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
        list->item(0)->setCheckState(Qt::Checked);  // ticked off right there
        return 1;
    });
    // The result is 2 although one note was ticked off meanwhile: it counts the notes shown, not
    // those still open.
    EXPECT_EQ(NoteShow(*db, QStringLiteral("demo"), today), 2);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("致电华远商贸催收货款"), QStringLiteral("核对三月银行回单")}));
    const QList<Reminder> open = mine.openNotesOf(today);
    ASSERT_EQ(open.size(), 1);
    EXPECT_NE(open[0].id, call);
}

TEST_F(NotesTest, TheNotebookAddsTicksAndDeletesNotes)
{
    ReminderBook book(*db, QStringLiteral("demo"));
    frmNote note(*db, QStringLiteral("demo"), today);
    note.txtNote->setText(QStringLiteral("  月末对账  "));
    note.cmdAdd->click();
    note.txtNote->setText(QString());
    // The count of 1 checked next covers both clicks: the first added a trimmed text, the second
    // added nothing.
    note.cmdAdd->click();  // nothing to add
    ASSERT_EQ(note.lstNotes->count(), 1);
    EXPECT_EQ(note.lstNotes->item(0)->text(), QStringLiteral("月末对账"));

    // Ticking the item writes to the store at once, with no further button to press.
    note.lstNotes->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(book.notesOf(today).value(0).done);
    // The range includes its last day, since the only note lies on today.
    EXPECT_EQ(book.daysWithNotes(today.addDays(-31), today), QList<QDate>{today});

    // Delete works on the current row, so one is selected first.
    note.lstNotes->setCurrentRow(0);
    note.cmdDelete->click();
    EXPECT_TRUE(book.notesOf(today).isEmpty());
    EXPECT_EQ(note.lstNotes->count(), 0);
}

}  // namespace
}  // namespace arap
