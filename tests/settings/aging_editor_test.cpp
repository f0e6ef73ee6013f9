// The aging intervals as the small editor keeps them: the seed of an empty
// side, the ends checked against their neighbours, the rows each change
// writes, an added line held by a placeholder, and a write that fails in
// the middle of a change.
#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "settings/AgingEditor.h"
#include "shell/LoginSession.h"
#include "support/LoginFixture.h"

#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Drives the aging editor against the Ap_BillAge table and compares two views after a change: the
// lines the editor holds and the rows the database holds. Both are written as number, text and end
// joined by bars, so a whole state fits in one list. The loaded helper stores starting rows, signs
// in on the side when it differs from the last one, and loads an editor; type then plays one edit
// through check and commit. The helpers add rows without clearing old ones, so a test that loads
// the same side again empties the table first.
class AgingEditorTest : public LoginFixture {
protected:
    // The open line has 0 as its stored end here, while shown() gives it an empty end: "03|61以上|0"
    // against "03|61以上|".
    QStringList rows(const QString& side = QStringLiteral("AR"))
    {
        QStringList out;
        for (RecordSet rs = db().query(
                 QStringLiteral("SELECT cNum, cDays, iCount FROM Ap_BillAge WHERE cFlag = ? ORDER BY cNum"), {side});
             !rs.eof(); rs.moveNext())
            out << QStringList{rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toString()}.join(QLatin1Char('|'));
        return out;
    }
    // Inserts without deleting, so rows already stored for the side stay beside the new ones.
    void store(const QString& side, const QStringList& lines)
    {
        for (const QString& l : lines) {
            const QStringList f = l.split(QLatin1Char('|'));
            db().exec(QStringLiteral("INSERT INTO Ap_BillAge (cNum, cDays, iCount, cFlag) VALUES (?, ?, ?, ?)"),
                      {f.at(0), f.at(1), f.at(2).toInt(), side});
        }
    }
    static QStringList shown(const AgingEditor& e)
    {
        QStringList out;
        for (const IntervalLine& l : e.lines()) out << QStringList{l.num, l.text, l.end}.join(QLatin1Char('|'));
        return out;
    }
    // The editor on the side's stored rows.
    AgingEditor loaded(const QStringList& stored, const QString& side = QStringLiteral("AR"))
    {
        store(side, stored);
        // m_side starts empty, so the first call signs in. Later calls sign in again when the side
        // changes, each time under a new operator code: u1, then u2.
        if (side != m_side) loginAs(QStringLiteral("u%1").arg(++m_users), QStringLiteral("刘洋"), {}, side);
        m_side = side;
        AgingEditor e(SessionOf(g));
        e.Load();
        return e;
    }
    // Types x into line a as the window does: edit, check, commit.
    QString type(AgingEditor& e, int a, const QString& x)
    {
        e.EditStarted(a);
        const QString refusal = e.CellCheck(a, x);
        // A refused text never reaches RowCommit. The caller gets the refusal, or an empty string
        // when the end was committed.
        if (refusal.isEmpty()) e.RowCommit(a, x);
        return refusal;
    }

    const QStringList kThree{"01|0-30|30", "02|31-60|60", "03|61以上|0"};

private:
    int m_users = 0;
    QString m_side;
};

TEST_F(AgingEditorTest, AnEmptySideIsSeededAndTheOpenLineTakesItsFirstEnd)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        AgingEditor e = loaded({}, side);
        // Loading a side without rows creates one open line that starts at 0, and stores it at
        // once with end 0.
        EXPECT_EQ(shown(e), QStringList{"01|0以上|"});
        EXPECT_EQ(rows(side), QStringList{"01|0以上|0"});
        // There is no result text while the seed is the sole line; the same call answers after the
        // first end is set and the editor is closed.
        EXPECT_EQ(e.Result(), QString());

        EXPECT_EQ(type(e, 1, QStringLiteral("0")), QStringLiteral("总天数应大于0"));
        // The typed text is taken as a number: "030" is stored as 30. The line becomes 0-30 and a
        // new open line starts at 30 + 1 = 31.
        EXPECT_EQ(type(e, 1, QStringLiteral("030")), QString());
        EXPECT_EQ(shown(e), (QStringList{"01|0-30|30", "02|31以上|"}));
        EXPECT_EQ(rows(side), (QStringList{"01|0-30|30", "02|31以上|0"}));
        e.Close();
        EXPECT_EQ(e.Result(), QStringLiteral("账龄区间已设置"));
    }
    // Each side kept its own rows.
    EXPECT_EQ(rows(QStringLiteral("AR")), (QStringList{"01|0-30|30", "02|31以上|0"}));
}

TEST_F(AgingEditorTest, EndsAreCheckedAgainstTheirNeighbours)
{
    AgingEditor e = loaded({"01|0-30|30", "02|31-60|60", "03|61-90|90", "04|91以上|0"});
    EXPECT_EQ(shown(e), (QStringList{"01|0-30|30", "02|31-60|60", "03|61-90|90", "04|91以上|"}));
    struct Case {
        int line;
        const char* typed;
        const char* refusal;
    };
    const Case cases[] = {
        {2, "20", "总天数应大于30"},  {2, "30", "总天数应大于30"}, {1, "70", "总天数应小于60"},
        {1, "60", "总天数应小于60"},  {1, "0", "总天数应大于0"},   {1, "", "总天数应大于0"},
        {4, "90", "总天数应大于90"},  {2, "89", ""},              {1, "1", ""},
        // The line before the open one has no bounded line after it.
        {3, "9999", ""},
        {3, "99999", ""},
        // A whole number of days and nothing else: never cut to its
        // leading number, never a number no column holds.
        {3, "100000", "天数必须是1到99999之间的整数。"},
        {3, "12.34567", "天数必须是1到99999之间的整数。"},
        {3, "922337203685477.5807", "天数必须是1到99999之间的整数。"},
        {3, "95天", "天数必须是1到99999之间的整数。"},
        {3, "-95", "天数必须是1到99999之间的整数。"},
        {3, "1e3", "天数必须是1到99999之间的整数。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("line %1: %2").arg(c.line).arg(QLatin1String(c.typed)).toStdString());
        EXPECT_EQ(e.CellCheck(c.line, QLatin1String(c.typed)), QString::fromUtf8(c.refusal));
    }
}

TEST_F(AgingEditorTest, AnEndOutsideTheDayRuleIsNeverStored)
{
    AgingEditor e = loaded({"01|0-30|30", "02|31-60|60", "03|61以上|0"});
    e.EditStarted(2);
    // The commit is called here without CellCheck, so RowCommit itself has to hold to whole days.
    // It reports this by throwing, and both views must stay as loaded.
    EXPECT_THROW(e.RowCommit(2, QStringLiteral("45.5")), AgingWriteError);
    EXPECT_EQ(rows(QStringLiteral("AR")), (QStringList{"01|0-30|30", "02|31-60|60", "03|61以上|0"}));
    EXPECT_EQ(shown(e), (QStringList{"01|0-30|30", "02|31-60|60", "03|61以上|"}));
}

TEST_F(AgingEditorTest, ACommittedEndStoresItsLineAndTheNext)
{
    AgingEditor e = loaded(kThree);
    EXPECT_EQ(type(e, 1, QStringLiteral("20")), QString());
    EXPECT_EQ(shown(e), (QStringList{"01|0-20|20", "02|21-60|60", "03|61以上|"}));
    EXPECT_EQ(rows(), (QStringList{"01|0-20|20", "02|21-60|60", "03|61以上|0"}));

    EXPECT_EQ(type(e, 2, QStringLiteral("45")), QString());
    EXPECT_EQ(rows(), (QStringList{"01|0-20|20", "02|21-45|45", "03|46以上|0"}));

    // The open line got an end: a new open line follows.
    EXPECT_EQ(type(e, 3, QStringLiteral("90")), QString());
    EXPECT_EQ(shown(e), (QStringList{"01|0-20|20", "02|21-45|45", "03|46-90|90", "04|91以上|"}));
    EXPECT_EQ(rows(), (QStringList{"01|0-20|20", "02|21-45|45", "03|46-90|90", "04|91以上|0"}));
}

TEST_F(AgingEditorTest, AnAddedLineIsStoredOnceItsEndIsTakenAndLeavesNothingWhenDropped)
{
    AgingEditor e = loaded(kThree);
    ASSERT_TRUE(e.Add(2));
    // While one added line waits for its end, a second cannot be added.
    EXPECT_FALSE(e.Add(1));
    EXPECT_EQ(shown(e), (QStringList{"01|0-30|30", "02||", "03|31-60|60", "04|61以上|"}));
    // The stored rows keep their old numbers and a placeholder "04|0|0" takes the next free one,
    // so the table already has as many rows as the editor has lines.
    EXPECT_EQ(rows(), (QStringList{"01|0-30|30", "02|31-60|60", "03|61以上|0", "04|0|0"}));
    // Moving within the added line keeps it.
    EXPECT_EQ(e.SelectionChange(2), 0);

    // Its end stores it and every line below it under the new numbers.
    EXPECT_EQ(type(e, 2, QStringLiteral("45")), QString());
    // The end 45 splits 31-60 into 31-45 and 46-60. The open line moves to number 04, where the
    // placeholder was.
    EXPECT_FALSE(e.additionPending());
    EXPECT_EQ(rows(), (QStringList{"01|0-30|30", "02|31-45|45", "03|46-60|60", "04|61以上|0"}));

    // Left without an end: the line goes, with its placeholder; the lines
    // below it move up.
    ASSERT_TRUE(e.Add(1));
    EXPECT_EQ(e.SelectionChange(4), 3);
    EXPECT_EQ(shown(e), (QStringList{"01|0-30|30", "02|31-45|45", "03|46-60|60", "04|61以上|"}));
    EXPECT_EQ(rows(), (QStringList{"01|0-30|30", "02|31-45|45", "03|46-60|60", "04|61以上|0"}));

    // Closing drops one still waiting.
    ASSERT_TRUE(e.Add(4));
    // The line added at 4 never got an end, so closing takes away both the line and its
    // placeholder row.
    e.Close();
    EXPECT_EQ(e.lines().size(), 4);
    EXPECT_EQ(rows(), (QStringList{"01|0-30|30", "02|31-45|45", "03|46-60|60", "04|61以上|0"}));
}

TEST_F(AgingEditorTest, DeletingRenumbersAndDerivesTheTextsAgain)
{
    struct Case {
        const char* name;
        QStringList before;
        int line;
        const char* refusal;
        QStringList after;
    };
    const Case cases[] = {
        {"a middle line", {"01|0-30|30", "02|31-60|60", "03|61-90|90", "04|91以上|0"}, 2, "",
         {"01|0-30|30", "02|31-90|90", "03|91以上|0"}},
        {"the first line", {"01|0-30|30", "02|31-60|60", "03|61以上|0"}, 1, "", {"01|0-60|60", "02|61以上|0"}},
        {"the last bounded line", {"01|0-30|30", "02|31-60|60", "03|61以上|0"}, 2, "", {"01|0-30|30", "02|31以上|0"}},
        {"the only bounded line", {"01|0-30|30", "02|31以上|0"}, 1, "", {"01|0以上|0"}},
        {"the open line", {"01|0-30|30", "02|31以上|0"}, 2, "此行不能删除！", {"01|0-30|30", "02|31以上|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Ap_BillAge"));
        AgingEditor e = loaded(c.before);
        EXPECT_EQ(e.Delete(c.line), QString::fromUtf8(c.refusal));
        EXPECT_EQ(rows(), c.after);
        e.Close();
        // The result text is missing exactly where a single row is left, as with a freshly seeded
        // side.
        EXPECT_EQ(e.Result().isEmpty(), c.after.size() < 2);
    }
}

TEST_F(AgingEditorTest, AWriteThatFailsLeavesTheRowsAndTheLinesAsBefore)
{
    using Step = AgingWriteError::Step;
    struct Case {
        const char* name;
        QStringList before;
        std::function<void(AgingEditor&)> prepare;
        std::function<void(AgingEditor&)> change;
        // Matched against the beginning of the SQL text.
        const char* failing;  // the statement that fails: its start, and which of the change's such writes
        int nth;
        Step step;
    };
    const QStringList two{"01|0-30|30", "02|31以上|0"};
    const auto none = [](AgingEditor&) {};
    const auto addFirst = [](AgingEditor& e) { e.Add(1); };
    // Each case fails at a chosen write. For the added line it is the third UPDATE, so two rows
    // have been rewritten by then and have to be taken back. The last case starts with an addition
    // already waiting, whose placeholder must outlive the failed delete.
    const Case cases[] = {
        {"the open line's new line", two, none, [](AgingEditor& e) { e.EditStarted(2); e.RowCommit(2, QStringLiteral("60")); },
         "INSERT", 1, Step::Insert},
        {"the added line's rows", kThree, addFirst,
         [](AgingEditor& e) { e.EditStarted(1); e.RowCommit(1, QStringLiteral("10")); }, "UPDATE", 3, Step::Store},
        {"a delete's last row", kThree, none, [](AgingEditor& e) { e.Delete(1); }, "DELETE", 1, Step::Delete},
        {"a new line's placeholder", kThree, none, [](AgingEditor& e) { e.Add(2); }, "INSERT", 1, Step::Insert},
        {"a dropped line's placeholder", kThree, addFirst, [](AgingEditor& e) { e.SelectionChange(3); }, "DELETE", 1,
         Step::Delete},
    };
    loginAs(QStringLiteral("u1"), QStringLiteral("刘洋"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Ap_BillAge"));
        store(QStringLiteral("AR"), c.before);
        // Off while the editor loads and the case is prepared, so those writes neither fail nor
        // count towards nth.
        bool armed = false;
        int seen = 0;
        const QString failing = QLatin1String(c.failing);
        Session s = SessionOf(g);
        s.beforeWrite = [&](const QString& sql) {
            // The tests run from left to right, so seen grows just for armed writes of the wanted
            // kind, and the equality makes a single one of them throw.
            if (armed && sql.startsWith(failing) && ++seen == c.nth) throw std::runtime_error("disk full");
        };
        // The session gets its write hook before the editor is built from it, which is why this
        // test does not use loaded().
        AgingEditor e(s);
        e.Load();
        c.prepare(e);
        // Taken after the preparation, so a waiting addition and its placeholder belong to the
        // state that the failed change must restore.
        const QStringList storedBefore = rows();
        const QStringList linesBefore = shown(e);
        const bool pendingBefore = e.additionPending();

        armed = true;
        try {
            c.change(e);
            ADD_FAILURE() << "the change did not fail";
        } catch (const AgingWriteError& err) {
            EXPECT_EQ(err.step(), c.step);
            // The text of the exception thrown in the write hook is carried on in the editor's own
            // error.
            EXPECT_EQ(err.description(), QStringLiteral("disk full"));
        }
        EXPECT_EQ(rows(), storedBefore);
        EXPECT_EQ(shown(e), linesBefore);
        EXPECT_EQ(e.additionPending(), pendingBefore);

        // Closing still clears what an unfinished addition left.
        armed = false;
        // Where an addition was waiting, closing deletes its placeholder, so the table is back at
        // the rows the case began with.
        e.Close();
        EXPECT_EQ(rows(), c.before);
    }
}

}  // namespace
}  // namespace arap::test
