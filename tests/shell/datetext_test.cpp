/*
 * Checks two ways of reading a date typed as text. CheckDateText validates the text, returns it as
 * yyyy/MM/dd or empty, and reports the reason through the message sink when its second argument is
 * true. TextToDate goes by character position and gives an invalid QDate when the text is no date.
 */
#include "shell/DateText.h"
#include "shell/MessageBox.h"
#include "support/SessionFixture.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

class DateTextTest : public test::SessionFixture {};

TEST_F(DateTextTest, CheckDateTextAcceptsDatesFrom1753)
{
    struct Case { const char* name; QString text; QString want; };
    // Month and day may have one digit and come back padded, so 2023/12/5 gives 2023/12/05. The
    // separator may be a point, slash or dash, but the same one must be used twice.
    const Case cases[] = {
        {"points for separators", QStringLiteral("2024.2.29"), QStringLiteral("2024/02/29")},
        {"no such day", QStringLiteral("2024.2.30"), QString()},
        {"first date the columns take", QStringLiteral("1753.1.1"), QStringLiteral("1753/01/01")},
        {"the day before", QStringLiteral("1752.12.31"), QString()},
        {"slashes", QStringLiteral("2023/12/5"), QStringLiteral("2023/12/05")},
        {"dashes", QStringLiteral("2023-01-31"), QStringLiteral("2023/01/31")},
        {"surrounding blanks", QStringLiteral("  2023.7.1 "), QStringLiteral("2023/07/01")},
        {"mixed separators", QStringLiteral("2023-7/1"), QString()},
        {"month 13", QStringLiteral("2023.13.1"), QString()},
        {"not a date", QStringLiteral("abc"), QString()},
        {"two-digit year", QStringLiteral("23.7.1"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckDateText(c.text, false), c.want);
    }
    // With false as the second argument, even the refused texts above must leave no message.
    EXPECT_TRUE(sink().shown().empty());
}

TEST_F(DateTextTest, CheckDateTextSaysWhyWhenAsked)
{
    // Three calls leave two messages: blank text and an impossible day each have their own
    // wording, and the valid date stays silent.
    EXPECT_EQ(CheckDateText(QStringLiteral("   "), true), QString());
    EXPECT_EQ(CheckDateText(QStringLiteral("2024.2.30"), true), QString());
    EXPECT_EQ(CheckDateText(QStringLiteral("2024.2.28"), true), QStringLiteral("2024/02/28"));
    ASSERT_EQ(sink().shown().size(), 2u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("日期不能为空!"));
    EXPECT_EQ(sink().shown()[0].flags, mb::Critical);
    EXPECT_EQ(sink().shown()[1].prompt, QStringLiteral("日期非法!"));
    EXPECT_EQ(sink().shown()[1].flags, mb::Critical);
}

TEST(TextToDate, ReadsByPosition)
{
    struct Case { const char* name; QString text; QDate want; };
    // Year, month and day are taken from characters 0-3, 5-6 and 8-9, whatever stands between
    // them. 2023 is no leap year, so its 29 February gives an invalid date.
    const Case cases[] = {
        {"dashes", QStringLiteral("2024-03-05"), QDate(2024, 3, 5)},
        {"separators are not looked at", QStringLiteral("2024x03y05"), QDate(2024, 3, 5)},
        {"slashes", QStringLiteral("1999/12/31"), QDate(1999, 12, 31)},
        {"no such day is no date", QStringLiteral("2023-02-29"), QDate()},
        {"empty text", QString(), QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextToDate(c.text), c.want);
    }
}

}  // namespace
