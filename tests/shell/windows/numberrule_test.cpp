// The bill number set-up as an accountant uses it: a prefix and a shorter
// serial for the receivable documents, a length that cannot be.
#include "platform/db/Db.h"
#include "platform/docsvc/DocNumbering.h"
#include "shell/windows/frmNumberRule.h"
#include "support/SessionFixture.h"

#include <QTableWidget>

namespace arap::test {
namespace {

class NumberRuleTest : public SessionFixture {
protected:
    // Finds the grid row by the type code in its Type column, so the tests do not depend on row
    // order. The answer is -1 when the type is not listed.
    int rowOf(frmNumberRule& w, const QString& type)
    {
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            if (w.grid()->item(r, frmNumberRule::Type)->text() == type) return r;
        return -1;
    }
    // The cell must already have an item, because the result of item() is used unchecked.
    void set(frmNumberRule& w, int row, int column, const QString& text) { w.grid()->item(row, column)->setText(text); }
};

TEST_F(NumberRuleTest, ThePrefixLengthAndFlagsOfATypeAreKept)
{
    frmNumberRule w(db());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("单据编号设置"));
    const int r0 = rowOf(w, QStringLiteral("R0"));
    const int p0 = rowOf(w, QStringLiteral("P0"));
    // Both rows are used as indexes below, so a missing type has to end the test here.
    ASSERT_GE(r0, 0);
    ASSERT_GE(p0, 0);
    EXPECT_EQ(w.grid()->item(r0, frmNumberRule::Name)->text(), QStringLiteral("应收单"));
    EXPECT_EQ(w.grid()->item(r0, frmNumberRule::Sample)->text(), QStringLiteral("00000001"));

    set(w, r0, frmNumberRule::Prefix, QStringLiteral("YS"));
    set(w, r0, frmNumberRule::SerialLen, QStringLiteral("6"));
    w.grid()->item(r0, frmNumberRule::Manual)->setCheckState(Qt::Unchecked);
    // The sample follows the edits before anything is saved: prefix YS and serial 1 padded to six
    // digits.
    EXPECT_EQ(w.grid()->item(r0, frmNumberRule::Sample)->text(), QStringLiteral("YS000001"));
    ASSERT_TRUE(w.Save());
    EXPECT_TRUE(sink().shown().empty());
    // Read from the database and not from the window, so this proves that Save wrote the rule.
    const NumberRule stored = readNumberRule(db(), QStringLiteral("R0"));
    EXPECT_EQ(stored.format(12), QStringLiteral("YS000012"));
    EXPECT_FALSE(stored.manual);
    // The retake flag was not touched above and must survive the save.
    EXPECT_TRUE(stored.retake);

    // One rule refused: none of the shown changes is stored.
    struct Case {
        const char* name;
        int column;
        QString text;
        QString says;
    };
    // The values sit just past the limits: 0 and 13 around the range 1 to 12, and eleven
    // characters where ten are allowed. Text that is no number gets the same message as a length
    // out of range.
    const QList<Case> cases = {
        {"no serial", frmNumberRule::SerialLen, QStringLiteral("0"), QStringLiteral("流水号长度必须在1到12之间")},
        {"serial too long", frmNumberRule::SerialLen, QStringLiteral("13"), QStringLiteral("流水号长度必须在1到12之间")},
        {"not a number", frmNumberRule::SerialLen, QStringLiteral("六"), QStringLiteral("流水号长度必须在1到12之间")},
        {"prefix too long", frmNumberRule::Prefix, QStringLiteral("ABCDEFGHIJK"), QStringLiteral("前缀不能超过10个字符")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again from the stored rules. Otherwise the 六 of the third case would still stand
        // in the serial cell when the fourth case expects the prefix message.
        w.Load();
        set(w, r0, frmNumberRule::Prefix, QStringLiteral("ZZ"));
        set(w, p0, c.column, c.text);
        sink().clear();
        sink().expect(c.says, mb::IdOk);
        EXPECT_FALSE(w.Save());
        // ZZ alone would be a valid prefix for R0. Finding YS still stored shows that the bad P0
        // row stopped the whole save.
        EXPECT_EQ(readNumberRule(db(), QStringLiteral("R0")).prefix, QStringLiteral("YS"));
    }
}

}  // namespace
}  // namespace arap::test
