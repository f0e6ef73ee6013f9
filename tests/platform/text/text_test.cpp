// The text forms below the services: dates as cards and rowsets carry
// them, amounts and numbers as typed or carried.
#include "platform/text/AmountText.h"
#include "platform/text/DateText.h"

#include <gtest/gtest.h>
#include <limits>

using namespace arap;

namespace {

TEST(ReadDate, TakesTheFormsCardsAndRowsetsCarry)
{
    struct Case {
        const char* name;
        QString text;
        DateForms forms;
        QDate want;
    };
    const DateForms compactAnyYear{true, 0};
    const Case cases[] = {
        {"dashes", "2024-03-05", {}, QDate(2024, 3, 5)},
        {"one-digit month and day", "2024-3-5", {}, QDate(2024, 3, 5)},
        {"slashes", "2024/03/05", {}, QDate(2024, 3, 5)},
        {"points", "2024.03.05", {}, QDate(2024, 3, 5)},
        {"mixed separators", "2024/03-05", {}, QDate(2024, 3, 5)},
        {"time after T", "2024-03-05T10:11:12", {}, QDate(2024, 3, 5)},
        {"time after a blank", " 2024-03-05 10:11:12", {}, QDate(2024, 3, 5)},
        {"no such day", "2023-02-29", {}, QDate()},
        {"before the first year", "1752-12-31", {}, QDate()},
        {"the first year", "1753-01-01", {}, QDate(1753, 1, 1)},
        {"any year when asked", "1600-01-01", compactAnyYear, QDate(1600, 1, 1)},
        {"compact refused unless asked", "20240305", {}, QDate()},
        {"compact when asked", "20240305", compactAnyYear, QDate(2024, 3, 5)},
        {"compact with a time", "20240305 08:00", compactAnyYear, QDate(2024, 3, 5)},
        {"empty", "", {}, QDate()},
        {"words", "tomorrow", compactAnyYear, QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readDate(c.text, c.forms), c.want);
    }
}

TEST(ReadDate, DateBoxesAndConditionsTakeNarrowerForms)
{
    // A date box: one separator throughout, no time, from the first year.
    const DateForms box{.time = false, .oneSeparator = true};
    // A condition: any separators and year, no time.
    const DateForms condition{.firstYear = 0, .time = false};
    struct Case {
        const char* name;
        QString text;
        QDate carried, boxed, conditioned;
    };
    const QDate d(2024, 3, 5);
    const Case cases[] = {
        {"slashes", "2024/3/5", d, d, d},
        {"points read as slashes", "2024.3.5", d, d, d},
        {"a point and a slash", "2024.3/5", d, d, d},
        {"mixed separators", "2024/3-5", d, QDate(), d},
        {"a time", "2024-03-05 10:00", d, QDate(), QDate()},
        {"before the first year", "1752/12/31", QDate(), QDate(), QDate(1752, 12, 31)},
        {"two-digit year", "24/3/5", QDate(), QDate(), QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readDate(c.text), c.carried);
        EXPECT_EQ(readDate(c.text, box), c.boxed);
        EXPECT_EQ(readDate(c.text, condition), c.conditioned);
    }
}

TEST(RowAmountText, KeepsTwoToFourDecimals)
{
    struct Case {
        const char* name;
        Money value;
        QString want;
    };
    const Case cases[] = {
        {"zero", Money(), "0.00"},
        {"whole", Money::fromUnits(1000000), "100.00"},
        {"one decimal", Money::fromUnits(125000), "12.50"},
        {"three decimals", Money::fromUnits(1250), "0.125"},
        {"four decimals", Money::fromUnits(-1), "-0.0001"},
        {"negative, trailing zeros dropped to two", Money::fromUnits(-125000), "-12.50"},
        {"negative, three decimals", Money::fromUnits(-1234560), "-123.456"},
        {"twelve whole digits", Money::fromUnits(1234567890123400), "123456789012.34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowAmountText(c.value), c.want);
        // What is written reads back as the same amount.
        EXPECT_EQ(readAmount(c.want), c.value);
    }
}

TEST(ReadAmountAndNumber, BlankIsZeroAndNonsenseIsNothing)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<Money> amount;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"blank", "  ", Money(), 0.0},
        {"plain", " 12.5 ", Money::fromUnits(125000), 12.5},
        {"negative", "-3", Money::fromUnits(-30000), -3.0},
        {"five decimals round", "0.00005", Money::fromUnits(1), 0.00005},
        {"letters", "12a", std::nullopt, std::nullopt},
        {"infinite", "inf", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAmount(c.text), c.amount);
        EXPECT_EQ(readNumber(c.text), c.number);
    }
    // Group separators are a grid cell's; they are dropped before reading.
    EXPECT_EQ(plainNumberText(QStringLiteral(" 1,234，567.5 ")), QStringLiteral("1234567.5"));
    EXPECT_EQ(readAmount(plainNumberText(QStringLiteral("1,234.50"))), Money::fromUnits(12345000));
}

}  // namespace
