// The interval lists of the aging, alarm and bad-debt pages: what each
// grid event does to the lines, what it tells the user and where the
// cursor goes; then the writer on the database.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "settings/IntervalList.h"
#include "shell/LoginSession.h"
#include "support/HostileInputs.h"
#include "support/LoginFixture.h"

#include <gtest/gtest.h>

namespace arap::test {
namespace {

using K = IntervalKind;

// "num|text|end|extra" per line.
IntervalLines L(std::initializer_list<const char*> rows)
{
    IntervalLines out;
    for (const char* r : rows) {
        const QStringList f = QString::fromUtf8(r).split(QLatin1Char('|'));
        // A part missing at the end of the text becomes an empty cell, so a line of three parts
        // has an empty extra, and "|||" gives a line with all four cells empty.
        out.append({f.value(0), f.value(1), f.value(2), f.value(3)});
    }
    return out;
}

// Puts the whole grid into one string, so a failed comparison prints all its lines at once. Blanks
// inside a cell are kept and count in the comparison.
QString show(const IntervalLines& lines)
{
    QStringList out;
    for (const IntervalLine& l : lines) out << QStringList{l.num, l.text, l.end, l.extra}.join(QLatin1Char('|'));
    return out.join(QStringLiteral(" / "));
}

// Answers every question with `yes` and keeps what was shown.
struct Asker {
    bool yes = true;
    QStringList shown;
    // The callback holds a pointer to this Asker, so the Asker has to outlive each call made with
    // it. What was shown adds up over all calls, which matters where one Asker serves several
    // events.
    IntervalAsk fn()
    {
        return [this](const QString& p, int flags) {
            // The flags are recorded in front of the text, so a message with the right words but
            // other flags fails the test as well.
            shown << QStringLiteral("%1:%2").arg(flags).arg(p);
            return yes ? mb::IdYes : mb::IdNo;
        };
    }
};

// The usual aging grid: each interval starts one day after the end before it, and the last line is
// open, with an empty end.
const IntervalLines kThree = L({"01|1-30|30", "02|31-60|60", "03|61以上|"});
const IntervalLines kFour = L({"01|1-30|30", "02|31-60|60", "03|61-90|90", "04|91以上|"});

// One grid event and all it should leave behind. Rows count from 1; column 2 is the end of the
// interval and column 3 the extra cell, which holds the name of an alarm level or the rate of a
// bad-debt line.
struct Step {
    const char* name;
    K kind;
    IntervalLines before;
    int row;
    int col;
    const char* typed;  // committed into the cell; null: the row is left unchanged
    bool yes;
    const char* shown;  // "flags:text", or ""
    IntervalLines after;
    bool cancel;
    bool save;
    int cursor;  // the line the cursor goes to; 0: stays
};

TEST(IntervalListTest, CellAndRowChecksOfTheThreeKinds)
{
    // Percentages meet at the same number, so a level up to 10% is followed by one from 10%. Days
    // do not overlap: in the bad-debt grid below, 0-30 is followed by 31.
    const IntervalLines alarmTwo = L({"01|0-10%|10|正常", "02|10%以上||关注"});
    const IntervalLines badTwo = L({"01|0-30|30|5", "02|31以上||10"});
    const Step steps[] = {
        // Aging.
        {"a new set: 30 on the single line", K::Aging, L({"01|0以上|0"}), 1, 2, "30", true, "",
         L({"01|1-30|30", "02|31以上|"}), false, true, 2},
        {"0 on the single line", K::Aging, L({"01|0以上|0"}), 1, 2, "0", true, "48:总天数应大于0", L({"01|0以上|0"}),
         true, false, 0},
        {"20 on line 2", K::Aging, kThree, 2, 2, "20", true, "48:总天数应大于30", kThree, true, false, 0},
        {"70 on line 1", K::Aging, kThree, 1, 2, "70", true, "48:总天数应小于60", kThree, true, false, 0},
        {"0 on line 1", K::Aging, kThree, 1, 2, "0", true, "48:总天数应大于0", kThree, true, false, 0},
        {"leading zeros dropped", K::Aging, kThree, 1, 2, "045", true, "",
         L({"01|1-45|45", "02|46-60|60", "03|61以上|"}), false, true, 2},
        {"the middle line moves the next", K::Aging, kFour, 2, 2, "70", true, "",
         L({"01|1-30|30", "02|31-70|70", "03|71-90|90", "04|91以上|"}), false, true, 3},
        {"the open line gets an end", K::Aging, kThree, 3, 2, "90", true, "",
         L({"01|1-30|30", "02|31-60|60", "03|61-90|90", "04|91以上|"}), false, true, 4},
        {"the open line left open", K::Aging, kThree, 3, 2, "", true, "", kThree, false, false, 0},
        {"an emptied end removes the line", K::Aging, kThree, 2, 2, "", true, "36:删除序号为02的区间吗",
         L({"01|1-30|30", "02|31以上|"}), false, true, 2},
        {"an emptied end kept", K::Aging, kThree, 2, 2, "", false, "36:删除序号为02的区间吗", kThree, true, false, 2},
        // Days are whole numbers up to 99,999: never cut to their leading
        // number, never a number the column cannot hold.
        {"5 decimals", K::Aging, kThree, 1, 2, "12.34567", true, "64:天数必须是1到99999之间的整数。", kThree, true, false,
         0},
        {"beyond any column", K::Aging, kThree, 3, 2, "922337203685477.5807", true, "64:天数必须是1到99999之间的整数。",
         kThree, true, false, 0},
        {"100000 days", K::Aging, kThree, 3, 2, "100000", true, "64:天数必须是1到99999之间的整数。", kThree, true, false, 0},
        {"99999 days", K::Aging, kThree, 3, 2, "99999", true, "",
         L({"01|1-30|30", "02|31-60|60", "03|61-99999|99999", "04|100000以上|"}), false, true, 4},
        // Alarm.
        {"the first level named", K::Alarm, L({"01|0 以上|10| "}), 1, 3, "正常", true, "",
         L({"01|0-10%|10|正常", "02|10%以上||"}), false, true, 2},
        {"a name alone stores nothing", K::Alarm, L({"01|0 以上|0| "}), 1, 3, "正常", true, "",
         L({"01|0 以上|0|正常"}), false, false, 0},
        {"two levels named alike", K::Alarm, alarmTwo, 2, 3, "正常", true, "48:级别名称重复", alarmTwo, true, false, 0},
        {"an upper below the level before", K::Alarm, alarmTwo, 2, 2, "5", true, "48:总比率应大于10", alarmTwo, true,
         false, 0},
        {"the open level gets an upper", K::Alarm, alarmTwo, 2, 2, "30", true, "",
         L({"01|0-10%|10|正常", "02|10%-30%|30|关注", "03|30%以上||"}), false, true, 3},
        {"the open level named", K::Alarm, L({"01|0-10%|10|正常", "02|10%以上||"}), 2, 3, "关注", true, "",
         alarmTwo, false, true, 0},
        {"the open level left without a name", K::Alarm, L({"01|0-10%|10|正常", "02|10%以上||"}), 2, 3, "", true, "",
         L({"01|0-10%|10|正常", "02|10%以上||"}), true, false, 2},
        {"a level without a name removed", K::Alarm,
         L({"01|0-10%|10|正常", "02|10%-30%|30|", "03|30%以上||关注"}), 2, 2, nullptr, true,
         "36:级别名不能为空，删除序号为02的区间吗", L({"01|0-10%|10|正常", "02|10%以上||关注"}), false, true, 2},
        // Bad debt: the first line starts at day 0, the rate travels.
        {"the first rate with an end", K::BadDebt, L({"01|0 以上|30|0"}), 1, 3, "5", true, "",
         L({"01|0-30|30|5", "02|31以上||"}), false, true, 2},
        {"a rate of 101", K::BadDebt, badTwo, 1, 3, "101", true, "48:计提比率应小于100", badTwo, true, false, 0},
        {"a rate below 0", K::BadDebt, badTwo, 1, 3, "-1", true, "48:计提比率应大于0", badTwo, true, false, 0},
        {"a rate of 5 decimals", K::BadDebt, badTwo, 1, 3, "12.34567", true, "64:比率必须是0到100之间的数。", badTwo, true,
         false, 0},
        {"a rate of 1e20", K::BadDebt, badTwo, 1, 3, "1e20", true, "64:比率必须是0到100之间的数。", badTwo, true, false, 0},
        {"a rate of two decimals", K::BadDebt, badTwo, 1, 3, "12.25", true, "", L({"01|0-30|30|12.25", "02|31以上||10"}),
         false, true, 2},
        {"an end with decimals", K::BadDebt, badTwo, 1, 2, "30.5", true, "64:天数必须是1到99999之间的整数。", badTwo, true,
         false, 0},
        {"a rate of 100", K::BadDebt, badTwo, 1, 3, "100", true, "", L({"01|0-30|30|100", "02|31以上||10"}), false,
         true, 2},
        {"the open line's rate is stored", K::BadDebt, badTwo, 2, 3, "20", true, "", L({"01|0-30|30|5", "02|31以上||20"}),
         false, true, 0},
        {"the open line without a rate", K::BadDebt, badTwo, 2, 3, "", true, "48:最后一级的计提比率不能为空", badTwo, true,
         false, 2},
        {"the end of line 2 at most line 1's", K::BadDebt, L({"01|0-30|30|5", "02|31-60|60|10", "03|61以上||20"}), 2, 2,
         "30", true, "48:总天数应大于30", L({"01|0-30|30|5", "02|31-60|60|10", "03|61以上||20"}), true, false, 0},
        {"an end typed as it stands", K::BadDebt, badTwo, 2, 2, "090", true, "",
         L({"01|0-30|30|5", "02|31-090|090|10", "03|91以上||"}), false, true, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // A fresh list for each step, so neither changed lines nor the rate mark carry over from
        // the step before.
        IntervalList list(s.kind, s.before);
        Asker a{s.yes};
        // A null text and an empty one are different events: null leaves the cell alone and runs
        // the row's check, while "" commits an emptied cell, which for an end in the middle means
        // an offer to remove the line.
        const IntervalOutcome o = s.typed ? list.CellCheck(s.row, s.col, QString::fromUtf8(s.typed), a.fn())
                                          : list.RowCheck(s.row, s.col, a.fn());
        EXPECT_EQ(a.shown.join(QLatin1Char('|')), QString::fromUtf8(s.shown));
        EXPECT_EQ(show(list.lines()), show(s.after));
        EXPECT_EQ(o.cancel, s.cancel);
        EXPECT_EQ(o.save, s.save);
        EXPECT_EQ(o.row, s.cursor);
        // The valid mark is checked only when the event was cancelled or is to be saved. A step
        // with neither, such as a name typed on the single level, says nothing about it.
        if (s.cancel) EXPECT_EQ(o.valid, std::optional<bool>(false));
        if (s.save) EXPECT_EQ(o.valid, std::optional<bool>(true));
    }
}

TEST(IntervalListTest, DeletingJoinsTheDaysToTheNextIntervalWithTheTextsOfEachKind)
{
    struct Case {
        const char* name;
        K kind;
        IntervalLines before;
        int row;
        const char* shown;
        IntervalLines after;
    };
    const Case cases[] = {
        {"line 2 of four: the blank before 以上", K::Aging, kFour, 2, "36:确实要删除序号02的区间吗？",
         L({"01|1-30|30", "02|31-90|90", "03|91 以上|"})},
        {"line 3 of four: no blank", K::Aging, kFour, 3, "36:确实要删除序号03的区间吗？",
         L({"01|1-30|30", "02|31-60|60", "03|61以上|"})},
        {"line 1 of three", K::Aging, kThree, 1, "36:确实要删除序号01的区间吗？", L({"01|1-60|60", "02|61 以上|"})},
        {"the open line", K::Aging, kThree, 3, "48:此行不能删除", kThree},
        {"down to one aging line", K::Aging, L({"01|1-30|30", "02|31以上|"}), 1, "36:确实要删除序号 01 的区间吗？",
         L({"01|0以上|0"})},
        {"down to one level", K::Alarm, L({"01|0-10%|10|正常", "02|10%以上||关注"}), 1,
         "36:确实要删除序号 01 的区间吗？", L({"01|0以上|0| "})},
        {"a level in the middle", K::Alarm, L({"01|0-10%|10|A", "02|10%-30%|30|B", "03|30%以上||C"}), 1,
         "36:确实要删除序号01的区间吗？", L({"01|0-30%|30|B", "02|30%以上||C"})},
        {"down to one rate line", K::BadDebt, L({"01|0-30|30|5", "02|31以上||10"}), 1,
         "36:确实要删除序号 01 的区间吗？", L({"01|0以上|0| "})},
        {"a rate line: the open text without the blank", K::BadDebt,
         L({"01|0-30|30|1", "02|31-60|60|2", "03|61-90|90|3", "04|91以上||4"}), 2, "36:确实要删除序号02的区间吗？",
         L({"01|0-30|30|1", "02|31-90|90|3", "03|91以上||4"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntervalList list(c.kind, c.before);
        Asker a;
        const IntervalOutcome o = list.Delete(c.row, a.fn());
        EXPECT_EQ(a.shown.join(QLatin1Char('|')), QString::fromUtf8(c.shown));
        EXPECT_EQ(show(list.lines()), show(c.after));
        // A save is expected exactly when the grid changed; the open line cannot be deleted, so
        // its case expects none.
        EXPECT_EQ(o.save, c.after != c.before);
        // No: nothing changes.
        IntervalList kept(c.kind, c.before);
        // The same deletion answered with No on an untouched copy. The open line gives the same
        // result with either answer.
        Asker no{false};
        EXPECT_FALSE(kept.Delete(c.row, no.fn()).save);
        EXPECT_EQ(show(kept.lines()), show(c.before));
    }
}

TEST(IntervalListTest, AnAddedLineIsStoredOnlyOnceItsEndIsTakenAndOfferedForRemovalWhenLeftEmpty)
{
    // Aging: a line in the middle; moving away offers to remove it.
    IntervalList aging(K::Aging, kThree);
    IntervalOutcome o = aging.Add(2);
    EXPECT_EQ(show(aging.lines()), show(L({"01|1-30|30", "02||", "03|31-60|60", "04|61以上|"})));
    EXPECT_FALSE(o.save);
    EXPECT_EQ(o.addDelete, std::optional<bool>(false));
    EXPECT_TRUE(o.startEdit);
    EXPECT_EQ(o.row, 2);
    // Copied while the new line is still waiting for its end, so that the answers No and Yes can
    // both be tried from the same state.
    IntervalList kept = aging;
    Asker no{false};
    o = kept.SelectionChange(4, no.fn());
    EXPECT_EQ(no.shown, QStringList{QStringLiteral("36:删除序号为02的区间吗")});
    EXPECT_EQ(o.row, 2);
    EXPECT_TRUE(o.startEdit);
    EXPECT_EQ(o.valid, std::optional<bool>(false));
    Asker yes;
    // With Yes the empty line goes, the numbers close up and the grid is saved as it was before
    // the line was added.
    o = aging.SelectionChange(4, yes.fn());
    EXPECT_TRUE(o.save);
    EXPECT_EQ(show(aging.lines()), show(kThree));
    // The new line takes an end between its neighbours.
    aging.Add(2);
    // 45 lies between 30 and 60, so the new line becomes 31-45 and the one after it changes from
    // 31-60 to 46-60.
    o = aging.CellCheck(2, 2, QStringLiteral("45"), yes.fn());
    EXPECT_EQ(show(aging.lines()), show(L({"01|1-30|30", "02|31-45|45", "03|46-60|60", "04|61以上|"})));
    EXPECT_TRUE(o.save);
    // The current line itself is not asked about.
    aging.Add(1);
    Asker quiet;
    EXPECT_FALSE(aging.SelectionChange(1, quiet.fn()).save);
    EXPECT_TRUE(quiet.shown.isEmpty());

    // From the single line: the new line is line 1.
    IntervalList single(K::Aging, L({"01|0以上|0"}));
    // On the single line, the text and the end are cleared and an empty open line is put after it;
    // there is no interval above to split. The end of 30 below then fills in both texts at once.
    single.Add(1);
    EXPECT_EQ(show(single.lines()), show(L({"01||", "02||"})));
    single.CellCheck(1, 2, QStringLiteral("30"), yes.fn());
    EXPECT_EQ(show(single.lines()), show(L({"01|1-30|30", "02|31以上|"})));

    // Alarm: a named single level keeps its cells; a level in the middle.
    IntervalList alarm(K::Alarm, L({"01|0以上|10|正常"}));
    // Only the interval text is cleared here. The upper of 10 and the name stay, unlike the end of
    // the single aging line above.
    alarm.Add(1);
    EXPECT_EQ(show(alarm.lines()), show(L({"01||10|正常", "02|||"})));
    IntervalList levels(K::Alarm, L({"01|0-10%|10|A", "02|10%-30%|30|B", "03|30%以上||C"}));
    levels.Add(2);
    EXPECT_EQ(show(levels.lines()), show(L({"01|0-10%|10|A", "02|||", "03|10%-30%|30|B", "04|30%以上||C"})));
    o = levels.SelectionChange(4, no.fn());
    // This Asker already holds the aging question from further up, so only its last entry is
    // looked at. The answer No also keeps the unfinished level, which the next steps fill in.
    EXPECT_EQ(no.shown.last(), QStringLiteral("36:比率不能为空，删除序号为02的区间吗"));
    // The name goes in first, so the level is complete as soon as its upper arrives. The 20 then
    // splits 10%-30% into 10%-20% for A1 and 20%-30% for B, and the grid can be saved.
    levels.CellCheck(2, 3, QStringLiteral("A1"), yes.fn());
    o = levels.CellCheck(2, 2, QStringLiteral("20"), yes.fn());
    EXPECT_EQ(show(levels.lines()), show(L({"01|0-10%|10|A", "02|10%-20%|20|A1", "03|20%-30%|30|B", "04|30%以上||C"})));
    EXPECT_TRUE(o.save);
    // A selection change with whole levels stores them; a duplicate name is told.
    EXPECT_TRUE(levels.SelectionChange(1, yes.fn()).save);
    IntervalList twins(K::Alarm, L({"01|0-10%|10|A", "02|10%以上||A"}));
    Asker told;
    // Both levels are complete, but they share the name A, so the user gets a message and the grid
    // is not saved.
    o = twins.SelectionChange(2, told.fn());
    EXPECT_EQ(told.shown, QStringList{QStringLiteral("48:级别名称重复")});
    EXPECT_FALSE(o.save);

    // Bad debt: a rate line left without an end.
    IntervalList rates(K::BadDebt, L({"01|0-30|30|5", "02|31以上||10"}));
    rates.Add(2);
    Asker ask;
    // The default answer is Yes, so the unfinished line is removed and the two old lines come back
    // with their rates.
    o = rates.SelectionChange(3, ask.fn());
    EXPECT_EQ(ask.shown, QStringList{QStringLiteral("36:总天数不能为空，删除序号为02的区间吗")});
    EXPECT_EQ(show(rates.lines()), show(L({"01|0-30|30|5", "02|31以上||10"})));
}

TEST(IntervalListTest, ARefusedRateMarksThePageUntilItIsLoadedAgain)
{
    IntervalList list(K::BadDebt, L({"01|0-30|30|5", "02|31-60|60|10", "03|61以上||20"}));
    Asker a;
    // Besides being refused, the rate of 101 sets the list's rateError, which stays set after the
    // call.
    list.CellCheck(2, 3, QStringLiteral("101"), a.fn());
    EXPECT_TRUE(list.rateError);
    // A rate of 0 passes over the remaining checks while the mark is set.
    const IntervalOutcome o = list.CellCheck(2, 3, QStringLiteral("0"), a.fn());
    EXPECT_FALSE(o.cancel);
    EXPECT_FALSE(o.save);
    EXPECT_EQ(a.shown, QStringList{QStringLiteral("48:计提比率应小于100")});
    IntervalList zero(K::BadDebt, L({"01|0-30|30|0", "02|31以上||20"}));
    // The mark is set by hand because this list has had no refused rate. It shows that the row
    // check, too, saves nothing for a rate of 0 while the mark is set.
    zero.rateError = true;
    EXPECT_FALSE(zero.RowCheck(1, 2, a.fn()).save);
}

class IntervalWriterTest : public LoginFixture {
protected:
    // Turns each record into one string with its cells joined by "|", in the order of the selected
    // columns, so a whole result is compared in one expectation. The queries sort by cNum to keep
    // that order fixed.
    QStringList rows(const QString& sql, const SqlParams& params = {})
    {
        QStringList out;
        for (RecordSet rs = db().query(sql, params); !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) cells << rs.field(c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList aging(const QString& side)
    {
        return rows(QStringLiteral("SELECT cNum, iCount, cDays FROM Ap_BillAge WHERE cFlag = ? ORDER BY cNum"), {side});
    }
};

TEST_F(IntervalWriterTest, AgingReplacesTheSidesRowsAndASingleLineStoresNothing)
{
    // A row of the other side. Saving the AR grid replaces that side's rows, and this one has to
    // come through unchanged.
    db().exec(QStringLiteral("INSERT INTO Ap_BillAge (cFlag, cNum, iCount, cDays) VALUES ('AP', '01', 15, '1-15')"));
    Session s = SessionOf(g);
    SaveIntervalGrid(s, QStringLiteral("ZL"), kThree);
    // The open line has no end and is stored with the count 0; loading it gives an empty end
    // again, so the grid comes back equal to what was saved.
    EXPECT_EQ(aging(QStringLiteral("AR")), (QStringList{"01|30|1-30", "02|60|31-60", "03|0|61以上"}));
    EXPECT_EQ(aging(QStringLiteral("AP")), QStringList{"01|15|1-15"});
    EXPECT_EQ(LoadIntervalLines(s, K::Aging), kThree);

    SaveIntervalGrid(s, QStringLiteral("ZL"), L({"01|0以上|0"}));
    EXPECT_TRUE(aging(QStringLiteral("AR")).isEmpty());
    // With no rows stored, the load supplies the single line itself, so the grid is never without
    // a line.
    EXPECT_EQ(LoadIntervalLines(s, K::Aging), L({"01|0以上|0"}));

    // A failure after the delete: the old rows stay.
    SaveIntervalGrid(s, QStringLiteral("ZL"), kThree);
    // The hook lets the delete pass and throws at the first INSERT. The old rows can only be found
    // afterwards if the delete was undone together with the failed insert.
    s.beforeWrite = [](const QString& sql) {
        if (sql.startsWith(QLatin1String("INSERT"))) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(SaveIntervalGrid(s, QStringLiteral("ZL"), kFour), std::runtime_error);
    EXPECT_EQ(aging(QStringLiteral("AR")), (QStringList{"01|30|1-30", "02|60|31-60", "03|0|61以上"}));
}

TEST_F(IntervalWriterTest, EndsAndRatesOutsideTheirRulesReachNoColumn)
{
    Session s = SessionOf(g);
    // Rows stored beforehand make a refused save visible: had it deleted anything before the
    // refusal, the check after each case would miss these three lines.
    SaveIntervalGrid(s, QStringLiteral("ZL"), kThree);
    struct Case {
        const char* kind;
        IntervalLines lines;
        const char* refusal;
    };
    // The writer checks the cells itself and does not rely on the grid's own checks. An end has to
    // be a whole number from 1 to 99999, so 0 and 100000 are both refused. A rate may not pass 100
    // even by 0.001, and the rate of the open line is held to the same rule.
    const Case cases[] = {
        {"ZL", L({"01|1-12|12.34567", "02|13以上|"}), "天数必须是1到99999之间的整数。"},
        {"ZL", L({"01|1-9|922337203685477.5807", "02|10以上|"}), "天数必须是1到99999之间的整数。"},
        {"ZL", L({"01|1-0|0", "02|1以上|"}), "天数必须是1到99999之间的整数。"},
        {"Bad", L({"01|0-30|30|1e20", "02|31以上||10"}), "比率必须是0到100之间的数。"},
        {"Bad", L({"01|0-30|30|5", "02|31以上||100.001"}), "比率必须是0到100之间的数。"},
        {"Bad", L({"01|0-30|30|5", "02|31以上||101"}), "比率必须是0到100之间的数。"},
        {"Bad", L({"01|0-30|100000|5", "02|31以上||10"}), "天数必须是1到99999之间的整数。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.lines).toStdString());
        try {
            SaveIntervalGrid(s, QLatin1String(c.kind), c.lines);
            // Records the failure without leaving the test, so the row checks below still run and
            // show what was written.
            ADD_FAILURE() << "stored";
        } catch (const Error& e) {
            EXPECT_EQ(e.description(), QString::fromUtf8(c.refusal));
        }
        EXPECT_EQ(aging(QStringLiteral("AR")), (QStringList{"01|30|1-30", "02|60|31-60", "03|0|61以上"}));
        // Nothing in this test stores a bad-debt grid successfully, so any row here would have
        // come from a refused one.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Ar_BadAge")).toInt(), 0);
    }
}

// Every value of the hostile list is neither a day count nor a rate: it
// is refused by the rule of its column and no row of either table moves.
TEST_F(IntervalWriterTest, EveryHostileValueIsRefusedAsAnEndAndAsARate)
{
    Session s = SessionOf(g);
    SaveIntervalGrid(s, QStringLiteral("ZL"), kThree);
    QList<HostileValue> values = HostileTexts();
    values += HostileNumbers();
    for (const HostileValue& v : values) {
        SCOPED_TRACE(v.label);
        // The value stands in the end of the first line, and below it in the rate. The other cells
        // that the rules look at are valid, so the refusal has to name the rule of the column the
        // value is in.
        const IntervalLines asEnd{{QStringLiteral("01"), QStringLiteral("1-9"), v.text, QString()},
                                  {QStringLiteral("02"), QStringLiteral("10以上"), QString(), QString()}};
        const IntervalLines asRate{{QStringLiteral("01"), QStringLiteral("0-30"), QStringLiteral("30"), v.text},
                                   {QStringLiteral("02"), QStringLiteral("31以上"), QString(), QStringLiteral("10")}};
        // The members are references on purpose: the loop tells the rate grid by its address in
        // order to pass over blank rates. With copies the addresses would never match, and a blank
        // rate, which is stored as 0, would be reported as a failure. An end is tried under both
        // kinds, as both have that column.
        const struct {
            const char* kind;
            const IntervalLines& lines;
            const QString& rule;
        } tries[] = {{"ZL", asEnd, kDayCountRule}, {"Bad", asEnd, kDayCountRule}, {"Bad", asRate, kRateRule}};
        for (const auto& t : tries) {
            // A blank rate is none (kept as 0); a blank end is refused.
            if (&t.lines == &asRate && v.text.trimmed().isEmpty()) continue;
            try {
                SaveIntervalGrid(s, QLatin1String(t.kind), t.lines);
                ADD_FAILURE() << t.kind << " stored";
            } catch (const Error& e) {
                EXPECT_EQ(e.description(), t.rule) << t.kind;
            }
        }
        EXPECT_EQ(aging(QStringLiteral("AR")), (QStringList{"01|30|1-30", "02|60|31-60", "03|0|61以上"}));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Ar_BadAge")).toInt(), 0);
    }
}

TEST_F(IntervalWriterTest, AlarmLevelsAndRatesByAgeGrowAndShrinkInPlace)
{
    const Session s = SessionOf(g);
    const QString alarmSql = QStringLiteral(
        "SELECT Auto_ID, cNum, cClassName, iRate, iRate1, iRate2 FROM Ap_AlarmSet WHERE cFlag = ? ORDER BY cNum");
    // With no levels stored, the load supplies one line from 0 whose name is a single blank, not
    // an empty text.
    EXPECT_EQ(LoadIntervalLines(s, K::Alarm), L({"01|0 以上|0| "}));
    SaveIntervalGrid(s, QStringLiteral("BJ"), L({"01|0-10%|10|正常", "02|10%以上||关注"}));
    const QStringList two = rows(alarmSql, {QStringLiteral("AR")});
    ASSERT_EQ(two.size(), 2);
    // Auto_ID is the first cell selected. It is kept to prove later that saving updates the
    // existing row instead of deleting and inserting it, which could give it another id.
    const QString firstId = two.at(0).section(QLatin1Char('|'), 0, 0);

    // A level added in the middle is stored with its lower bound and found at once.
    SaveIntervalGrid(s, QStringLiteral("BJ"), L({"01|0-10%|10|正常", "02|10%-30%|30|关注", "03|30%以上||危险"}));
    QStringList three = rows(alarmSql, {QStringLiteral("AR")});
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three.at(0).section(QLatin1Char('|'), 0, 0), firstId);
    // The id is cut off because only the first row's is compared. The cells left are the number,
    // the name, the lower bound 10, the upper bound 30 and the text; an open level, as in the next
    // line, has 0 as its upper bound.
    EXPECT_EQ(three.at(1).section(QLatin1Char('|'), 1), QStringLiteral("02|关注|10|30|10%-30%"));
    EXPECT_EQ(three.at(2).section(QLatin1Char('|'), 1), QStringLiteral("03|危险|30|0|30%以上"));
    // The rate is passed as a fraction while the levels are in percent: 0.2 is 20 percent and
    // falls between 10 and 30.
    EXPECT_EQ(GetAlarmRate(s, 0.2), QStringLiteral("10%-30%"));
    EXPECT_EQ(GetAlarmRate(s, 0.05), QStringLiteral("0-10%"));
    EXPECT_EQ(GetAlarmRate(s, 0.5), QStringLiteral("30%以上"));
    EXPECT_EQ(LoadIntervalLines(s, K::Alarm), L({"01|0-10%|10|正常", "02|10%-30%|30|关注", "03|30%以上||危险"}));

    // Shrinking deletes the surplus; an empty name is stored as 0.
    SaveIntervalGrid(s, QStringLiteral("BJ"), L({"01|0以上|0|"}));
    three = rows(alarmSql, {QStringLiteral("AR")});
    // The first row still has its id after growing to three levels and shrinking to one.
    EXPECT_EQ(three, QStringList{firstId + QStringLiteral("|01|0|0|0|0以上")});

    // Rates by age.
    EXPECT_EQ(LoadIntervalLines(s, K::BadDebt), L({"01|0 以上|0|0"}));
    const QString badSql = QStringLiteral("SELECT cNum, iCount, cDays, iRate FROM Ar_BadAge ORDER BY cNum");
    SaveIntervalGrid(s, QStringLiteral("Bad"), L({"01|0-30|30|5", "02|31-60|60|10.5", "03|61以上||20"}));
    EXPECT_EQ(rows(badSql), (QStringList{"01|30|0-30|5", "02|60|31-60|10.5", "03|0|61以上|20"}));
    EXPECT_EQ(LoadIntervalLines(s, K::BadDebt), L({"01|0-30|30|5", "02|31-60|60|10.5", "03|61以上||20"}));
    // The open line has a blank for its end and nothing for its rate; both are stored as 0.
    SaveIntervalGrid(s, QStringLiteral("Bad"), L({"01|0-60|60|10", "02|61以上| |"}));
    EXPECT_EQ(rows(badSql), (QStringList{"01|60|0-60|10", "02|0|61以上|0"}));
    // A stored row whose number is not its place leaves its line empty.
    db().exec(QStringLiteral("UPDATE Ar_BadAge SET cNum = '05' WHERE cNum = '02'"));
    // Two rows are stored, so two lines come back, but number 05 does not belong to the second
    // place. That line stays empty in all its cells, its number included.
    EXPECT_EQ(LoadIntervalLines(s, K::BadDebt), L({"01|0-60|60|10", "|||"}));
}

}  // namespace
}  // namespace arap::test
