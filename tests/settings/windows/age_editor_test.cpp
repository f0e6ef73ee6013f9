// The aging-interval editor as a user works it: typed ends, the keys it
// swallows, add and delete from its tool bar, the claim it shares with the
// settings window's aging page, and a change that cannot be written.
#include "platform/db/Db.h"
#include "settings/windows/frmAge.h"
#include "settings/windows/frmKmset.h"
#include "shell/windows/Forms.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/LoginFixture.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QToolBar>

namespace arap::test {
namespace {

// Each test logs in, works the editor through run(), then compares lines(), what the grid shows,
// with rows(), what the table holds. Both give "number|text|end" strings, so a write that lags
// behind the screen shows up as a difference between the two.
class AgeEditorTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        // The fixture keeps its own pointer to the runner it installs, so that run() can queue
        // scripts on the same object.
        g.modalRunner = m_modals;
    }
    void TearDown() override
    {
        // The settings window goes before the main window, and both go before the base fixture
        // tears down. The plan checks come after the deletes, so messages raised by closing
        // windows are still counted.
        delete FindForm(QStringLiteral("frmKmset"));
        delete m_main.data();
        sink().verifyPlanUsed();
        m_modals->verifyPlanUsed();
        LoginFixture::TearDown();
    }

    // Each call makes a fresh user (u1, u2 and so on), so one test can log in for AR and then for
    // AP. The right granted is built from the side, for example "AR10101".
    void login(const QString& side)
    {
        loginAs(QStringLiteral("u%1").arg(++m_users), QStringLiteral("刘洋"), {side + QStringLiteral("10101")}, side);
    }
    // Runs the editor; `use` works it while it is shown. The result text.
    QString run(const std::function<void(frmAge&)>& use)
    {
        frmAge editor;
        // The script must be queued before Run(), which hands the window to it. Capturing `use` by
        // reference holds because Run() returns before this function does.
        m_modals->expect(QStringLiteral("frmAge"), [&](QWidget& w) {
            use(static_cast<frmAge&>(w));
            return 0;
        });
        editor.Run();
        // Every script has to leave the editor closed, either by closing it or through a change
        // that makes it close itself.
        EXPECT_TRUE(editor.closed());
        return editor.strResult;
    }
    // Row 0 is the heading, so reading starts at 1. The open last line shows an empty end here
    // ("02|31以上|"), while rows() gives its stored 0 ("02|31以上|0").
    static QStringList lines(frmAge& w)
    {
        QStringList out;
        const SuperGrid& grid = w.grid();
        for (int r = 1; r < grid.Rows(); ++r)
            out << QStringList{grid.TextMatrix(r, 0), grid.TextMatrix(r, 1), grid.TextMatrix(r, 2)}.join(QLatin1Char('|'));
        return out;
    }
    QStringList rows(const QString& side = QStringLiteral("AR"))
    {
        QStringList out;
        for (RecordSet rs = db().query(
                 QStringLiteral("SELECT cNum, cDays, iCount FROM Ap_BillAge WHERE cFlag = ? ORDER BY cNum"), {side});
             !rs.eof(); rs.moveNext())
            out << QStringList{rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toString()}.join(QLatin1Char('|'));
        return out;
    }
    // Writes straight to the table in the format rows() returns, bypassing the editor. The third
    // part goes through toInt(), so an open line is given as 0, not as empty text.
    void store(const QStringList& lines, const QString& side = QStringLiteral("AR"))
    {
        for (const QString& l : lines) {
            const QStringList f = l.split(QLatin1Char('|'));
            db().exec(QStringLiteral("INSERT INTO Ap_BillAge (cNum, cDays, iCount, cFlag) VALUES (?, ?, ?, ?)"),
                      {f.at(0), f.at(1), f.at(2).toInt(), side});
        }
    }
    // Types the end into the line and presses Enter; what was shown.
    QStringList type(frmAge& w, int row, const QString& text)
    {
        // Cleared first, so the prompts returned belong to this entry alone. If StartEdit()
        // refuses, nothing is typed and only the prompts raised up to then come back.
        sink().clear();
        SuperGrid& grid = w.grid();
        grid.setCurrentCell(row, 2);
        if (grid.StartEdit()) {
            grid.setEditText(text);
            grid.keyAction(Qt::Key_Return);
        }
        return sink().prompts();
    }
    // The key must be the object name of an existing action, because the pointer found is used
    // directly.
    static bool enabled(frmAge& w, const char* key)
    {
        return w.Toolbar1->findChild<QAction*>(QLatin1String(key))->isEnabled();
    }
    // Does nothing unless ARAP_SCREENSHOT_DIR is set, so ordinary runs write no files. Pending
    // events are processed before the grab so that the shown window has been laid out and painted.
    static void picture(frmAge& w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name), "PNG"));
    }

    std::shared_ptr<ScriptedModal> m_modals;
    // Becomes null when the window is destroyed elsewhere, which keeps the delete in TearDown()
    // from freeing it twice.
    QPointer<frmMain> m_main;

private:
    int m_users = 0;
};

TEST_F(AgeEditorTest, AnEmptySideIsSeededAndTypingThirtyMakesTwoIntervals)
{
    // The AR rows are still stored when AP has its turn, so the second pass also shows that each
    // side is seeded and read by its own flag.
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        login(side);
        // Closed at once: the seed stays, no intervals are set.
        EXPECT_EQ(run([](frmAge& w) {
                      EXPECT_EQ(w.windowTitle(), QStringLiteral("设置账龄区间"));
                      EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
                      EXPECT_EQ(w.grid().TextMatrix(0, 1), QStringLiteral("起止天数"));
                      EXPECT_EQ(lines(w), QStringList{"01|0以上|"});
                      w.close();
                  }),
                  QString());
        // The seed is a stored row, yet the result above is empty: a lone open line does not count
        // as intervals being set.
        EXPECT_EQ(rows(side), QStringList{"01|0以上|0"});

        const QString result = run([&](frmAge& w) {
            EXPECT_EQ(lines(w), QStringList{"01|0以上|"});
            // Typed at the keyboard: the digits open the cell, Enter commits.
            w.grid().setCurrentCell(1, 2);
            // The first digit goes to the grid and opens the cell; the next must go to the
            // GridEdit child, which holds the text being typed.
            QTest::keyClick(w.sGrid, '3');
            QTest::keyClick(w.sGrid->findChild<QWidget*>(QStringLiteral("GridEdit")), '0');
            EXPECT_EQ(w.grid().editText(), QStringLiteral("30"));
            w.grid().keyAction(Qt::Key_Return);
            // An end of 30 closes the first line as 0-30, and a new open line starts at 30 + 1 =
            // 31. The current row moves on to it.
            EXPECT_EQ(lines(w), (QStringList{"01|0-30|30", "02|31以上|"}));
            EXPECT_EQ(w.grid().Row(), 2);
            EXPECT_TRUE(enabled(w, "tlbAdd"));
            // Checked while the editor is still open: Enter writes the rows, not closing the
            // window.
            EXPECT_EQ(rows(side), (QStringList{"01|0-30|30", "02|31以上|0"}));
            if (side == QLatin1String("AR")) picture(w, QStringLiteral("settings-aging-editor.png"));
            // The tool bar's keys in any case.
            w.Toolbar1_ButtonClick(QStringLiteral("TLBEXIT"));
        });
        EXPECT_EQ(result, QStringLiteral("账龄区间已设置"));
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    }
}

TEST_F(AgeEditorTest, KeysOtherThanDigitsAreSwallowedWithABeep)
{
    login(QStringLiteral("AR"));
    run([](frmAge& w) {
        int beeps = 0;
        w.beep = [&beeps] { ++beeps; };
        w.grid().setCurrentCell(1, 2);
        QTest::keyClick(w.sGrid, 'a');
        EXPECT_FALSE(w.grid().editing());
        QTest::keyClick(w.sGrid, '4');
        QWidget* edit = w.sGrid->findChild<QWidget*>(QStringLiteral("GridEdit"));
        ASSERT_TRUE(w.grid().editing());
        for (char c : {'x', '-', ' ', '.'}) QTest::keyClick(edit, c);
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClick(w.Toolbar1, 'q');
        // One beep for 'a', four for the characters sent to the open cell, one for Escape and one
        // for the key sent to the tool bar: seven. Escape is swallowed too, so the cell stays
        // open.
        EXPECT_EQ(beeps, 7);
        EXPECT_TRUE(w.grid().editing());
        QTest::keyClick(edit, '5');
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, '2');
        EXPECT_EQ(beeps, 7);
        // 4, then 5 removed by Backspace, then 2 gives 42. Digits and Backspace add no beep.
        EXPECT_EQ(w.grid().editText(), QStringLiteral("42"));
        w.close();
    });
}

TEST_F(AgeEditorTest, DeleteAsksNothingAndAnAddedLineLeftEmptyGoes)
{
    login(QStringLiteral("AR"));
    store({"01|0-30|30", "02|31-60|60", "03|61以上|0"});
    const QString result = run([this](frmAge& w) {
        SuperGrid& grid = w.grid();
        grid.setCurrentCell(3, 2);
        w.Toolbar1_ButtonClick(QStringLiteral("tlbDel"));
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("此行不能删除！")});
        EXPECT_EQ(sink().shown().front().flags, 48);
        EXPECT_EQ(lines(w), (QStringList{"01|0-30|30", "02|31-60|60", "03|61以上|"}));

        // Any other line goes at once.
        sink().clear();
        grid.setCurrentCell(1, 2);
        w.Toolbar1_ButtonClick(QStringLiteral("tlbDel"));
        EXPECT_TRUE(sink().shown().empty());
        // The next line takes over the deleted range: 0-30 goes, so 31-60 becomes 0-60 with its
        // end kept, and the numbers close up.
        EXPECT_EQ(lines(w), (QStringList{"01|0-60|60", "02|61以上|"}));
        EXPECT_EQ(rows(), (QStringList{"01|0-60|60", "02|61以上|0"}));

        // Added, then left for another line without an end.
        w.Toolbar1_ButtonClick(QStringLiteral("tlbAdd"));
        // The new line goes in before the current one, row 1 here, and pushes the others down.
        EXPECT_EQ(lines(w), (QStringList{"01||", "02|0-60|60", "03|61以上|"}));
        EXPECT_FALSE(enabled(w, "tlbAdd"));
        EXPECT_FALSE(enabled(w, "tlbDel"));
        // The empty line is already stored while it waits for its end, so dropping it must also
        // restore the table.
        EXPECT_EQ(rows().size(), 3);
        grid.setCurrentCell(3, 2);
        EXPECT_EQ(lines(w), (QStringList{"01|0-60|60", "02|61以上|"}));
        // The cell chosen was in row 3; with the empty line above it gone, that same line is now
        // row 2.
        EXPECT_EQ(grid.Row(), 2);
        EXPECT_EQ(rows(), (QStringList{"01|0-60|60", "02|61以上|0"}));
        EXPECT_TRUE(enabled(w, "tlbAdd"));

        // Added before the open line and given an end.
        w.Toolbar1_ButtonClick(QStringLiteral("tlbAdd"));
        // An end must exceed the one before it, so 45 is refused after 60. The cell is cancelled
        // before the next try; 90 then gives 61-90 and moves the open line to 91.
        EXPECT_EQ(type(w, 2, QStringLiteral("45")), QStringList{QStringLiteral("总天数应大于60")});
        grid.CancelEdit();
        EXPECT_TRUE(type(w, 2, QStringLiteral("90")).isEmpty());
        EXPECT_EQ(lines(w), (QStringList{"01|0-60|60", "02|61-90|90", "03|91以上|"}));
        EXPECT_EQ(rows(), (QStringList{"01|0-60|60", "02|61-90|90", "03|91以上|0"}));
        EXPECT_TRUE(enabled(w, "tlbDel"));

        // Closing while an added line waits: the rows from before it.
        w.Toolbar1_ButtonClick(QStringLiteral("tlbAdd"));
        w.close();
    });
    EXPECT_EQ(result, QStringLiteral("账龄区间已设置"));
    EXPECT_EQ(rows(), (QStringList{"01|0-60|60", "02|61-90|90", "03|91以上|0"}));
}

TEST_F(AgeEditorTest, TheAgingPageHoldingTheClaimRefusesTheEditor)
{
    login(QStringLiteral("AR"));
    g.gWindows = std::make_shared<WindowRegistry>();
    RegisterSettingsWindow(*g.gWindows);
    m_main = new frmMain;
    g.gMainForm = m_main.data();
    OpenWindow({QStringLiteral("frmKmset")});
    auto* settings = qobject_cast<frmKmset*>(FindForm(QStringLiteral("frmKmset")));
    ASSERT_TRUE(settings);
    // Opening this page takes the claim that the editor also needs.
    settings->NodeClick(QStringLiteral("SetZl"));
    ASSERT_EQ(settings->activePage(), QStringLiteral("SetZl"));

    // Refused: the login's refusal, nothing shown, no result.
    sink().clear();
    // Built directly instead of through run(), which would queue a modal script and expect the
    // editor to have closed. Here no modal may be shown at all.
    frmAge refused;
    refused.mconn = g.gDb.Conn;
    EXPECT_EQ(refused.Run(), int(QDialog::Rejected));
    EXPECT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().front().flags, 64);
    EXPECT_EQ(refused.strResult, QString());
    EXPECT_TRUE(m_modals->shown().isEmpty());
    // The refusal comes before the seeding, so the empty side stays without rows.
    EXPECT_TRUE(rows().isEmpty());

    // The page left, the editor runs, and gives the claim back.
    settings->NodeClick(QStringLiteral("SetAlarm"));
    sink().clear();
    EXPECT_EQ(run([&](frmAge& w) { w.close(); }), QString());
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    // The page can only open again if the editor released the claim on closing.
    settings->NodeClick(QStringLiteral("SetZl"));
    EXPECT_EQ(settings->activePage(), QStringLiteral("SetZl"));
}

TEST_F(AgeEditorTest, AChangeThatCannotBeWrittenIsToldAndClosesTheEditor)
{
    struct Case {
        const char* name;
        QStringList stored;
        std::function<void(frmAge&)> change;
        bool plain;  // the database's description in a plain box
        const char* told;
    };
    const Case cases[] = {
        // The open line's end stored, then its new line refused.
        {"a new line", {}, [this](frmAge& w) { type(w, 1, QStringLiteral("30")); }, false, "写数据库错误！"},
        // The first renumbered line stored, the second refused (the third
        // still holds its text).
        {"a delete's lines", {"01|0-30|30", "02|31-60|60", "03|61以上|0"},
         [](frmAge& w) {
             w.grid().setCurrentCell(1, 2);
             w.Toolbar1_ButtonClick(QStringLiteral("tlbDel"));
         },
         true, "写数据库错误！"},
    };
    login(QStringLiteral("AR"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears every side, including the XX row left by the first case.
        db().exec(QStringLiteral("DELETE FROM Ap_BillAge"));
        store(c.stored);
        // A text may be stored once: the change's second write repeats one.
        if (c.stored.isEmpty()) store({QStringLiteral("01|31以上|0")}, QStringLiteral("XX"));
        // The index covers the text alone, not the side, so the XX row blocks an AR line reading
        // 31以上 while rows() never lists it. It is created before the run, and the seed's 0以上 does
        // not collide.
        db().exec(QStringLiteral("CREATE UNIQUE INDEX ix_age_text ON Ap_BillAge (cDays)"));
        // With nothing stored, the editor's own seed is the state to return to.
        const QStringList before = c.stored.isEmpty() ? QStringList{"01|0以上|0"} : c.stored;
        const QString result = run([&](frmAge& w) {
            sink().clear();
            c.change(w);
            EXPECT_TRUE(w.closed());
            const auto& shown = sink().shown();
            ASSERT_EQ(shown.size(), 2u) << sink().prompts().join('|').toStdString();
            EXPECT_FALSE(shown.at(0).prompt.isEmpty());
            EXPECT_EQ(shown.at(0).plain, c.plain);
            if (!c.plain) {
                EXPECT_EQ(shown.at(0).flags, 16);
            }
            EXPECT_EQ(shown.at(1).prompt, QString::fromUtf8(c.told));
            EXPECT_EQ(shown.at(1).flags, 16);
            // The first write of each change succeeded, so unchanged rows show that the change is
            // undone as a whole.
            EXPECT_EQ(rows(), before);
        });
        // Dropped before the next case, which creates an index of the same name.
        db().exec(QStringLiteral("DROP INDEX ix_age_text"));
        // The result follows the rows that remain, not the failed change: one open line gives an
        // empty text, three lines give the message.
        EXPECT_EQ(result, before.size() >= 2 ? QStringLiteral("账龄区间已设置") : QString());
        EXPECT_EQ(rows(), before);
    }
}

}  // namespace
}  // namespace arap::test
