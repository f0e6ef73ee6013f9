/*
 * Checks how amounts are rounded, converted by a rate and written as text, in plain digits, in
 * capital Chinese figures and with thousands separators. Each test is a table of inputs and wanted
 * texts that runs through one function. The case is put on the trace and compared with EXPECT, so
 * a failure names its case and the remaining ones still run. The tests share no state and may run
 * in any order.
 */
#include "shell/Amounts.h"

#include "support/SessionFixture.h"

#include <gtest/gtest.h>
#include <limits>

using namespace arap;

namespace {

// A text Money cannot hold throws rather than reading an empty value.
Money money(const char* text) { return Money::parse(QString::fromLatin1(text)).value(); }

TEST(FormatNum, DoublesRoundHalfAwayFromZero)
{
    struct Case { const char* name; double value; int decimals; bool pad; const char* want; };
    // Rounding works on the decimal form of the number. In binary 1.005 lies slightly below its
    // written value and would round to 1.00, but it reads as 1.005 and so gives 1.01. A result
    // that rounds to zero loses its minus sign, and negative decimals count as 0, so 7.6 becomes
    // 8.
    const Case cases[] = {
        {"half up to a whole number", 2.5, 0, false, "3"},
        {"negative half away from zero", -2.5, 0, true, "-3"},
        {"zero without decimals", 0.0, 0, false, "0"},
        {"whole number unpadded has no point", 3.0, 2, false, "3"},
        {"padded to the decimals", 1.5, 2, true, "1.50"},
        {"unpadded keeps needed decimals", 1.5, 2, false, "1.5"},
        {"decimal form rounds as it reads", 1.005, 2, true, "1.01"},
        {"another binary half", 2.675, 2, true, "2.68"},
        {"carry through nines", 9.995, 2, true, "10.00"},
        {"no grouping", 1234567.891, 2, true, "1234567.89"},
        {"tiny negative is plain zero", -0.001, 2, false, "0"},
        {"tiny value unpadded", 0.000001, 2, false, "0"},
        {"large value written out", 1e20, 0, false, "100000000000000000000"},
        {"more decimals than stored", 123.456, 5, true, "123.45600"},
        {"negative decimals taken as 0", 7.6, -1, true, "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatNum(c.value, c.decimals, c.pad), QString::fromLatin1(c.want));
    }
}

TEST(FormatNum, AmountsAreExact)
{
    struct Case { const char* name; Money value; int decimals; bool pad; const char* want; };
    // Money counts ten-thousandths in a 64-bit integer, which puts the largest amount at
    // 922337203685477.5807. The smallest has no positive counterpart in that type, so the rounding
    // must not simply turn its sign.
    const Case cases[] = {
        {"rounded to cents", money("1234.5678"), 2, true, "1234.57"},
        {"negative half cent away from zero", money("-0.005"), 2, true, "-0.01"},
        {"whole amount unpadded", money("3"), 2, false, "3"},
        {"padded beyond the stored decimals", money("1.5"), 6, true, "1.500000"},
        {"zero padded", Money(), 2, true, "0.00"},
        {"largest amount", Money::fromUnits(std::numeric_limits<int64_t>::max()), 4, true, "922337203685477.5807"},
        {"smallest amount", Money::fromUnits(std::numeric_limits<int64_t>::min()), 0, true, "-922337203685478"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatNum(c.value, c.decimals, c.pad), QString::fromLatin1(c.want));
    }
}

TEST(ConvertToNat, MultipliesOrDividesAndRoundsOnce)
{
    struct Case { const char* name; Money amount; bool multiply; double rate; int decimals; const char* want; };
    // A rate of 0 counts as 1 both ways, which also keeps the division from dividing by zero. 200
    // divided by 3 is 66.666..., and at 2 decimals that gives 66.67.
    const Case cases[] = {
        {"rate 0 counts as 1", money("100"), true, 0.0, 2, "100.0000"},
        {"divided by the rate", money("100"), false, 8.0, 2, "12.5000"},
        {"multiplied by the rate", money("100"), true, 6.8275, 2, "682.7500"},
        {"a third rounds down", money("100"), false, 3.0, 2, "33.3300"},
        {"two thirds round up", money("200"), false, 3.0, 2, "66.6700"},
        {"half cent away from zero", money("0.125"), true, 1.0, 2, "0.1300"},
        {"negative half cent away from zero", money("-0.125"), true, 1.0, 2, "-0.1300"},
        {"no decimals", money("10.5"), true, 1.0, 0, "11.0000"},
        {"rate 0 when dividing", money("42.42"), false, 0.0, 2, "42.4200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four decimals show everything Money stores, so a result left unrounded would be seen
        // here.
        EXPECT_EQ(ConvertToNat(c.amount, c.multiply, c.rate, c.decimals).toString(4), QString::fromLatin1(c.want));
    }
}

TEST(ToCapitalDigits, WritesAmountsInCapitalFigures)
{
    struct Case { const char* name; Money amount; QString want; };
    // Rounding to cents comes first: 0.004 ends as zero and gives an empty text, 0.125 as 0.13. A
    // run of zeros inside the number is written as one 零, so 1004 has a single one. 整 closes the
    // amounts that have no 分.
    const Case cases[] = {
        {"zero is empty", Money(), QString()},
        {"rounds to zero is empty", money("0.004"), QString()},
        {"whole hundred", money("100"), QStringLiteral("壹佰圆整")},
        {"yuan jiao fen", money("1234.56"), QStringLiteral("壹仟贰佰叁拾肆圆伍角陆分")},
        {"zero inside thousands", money("1004"), QStringLiteral("壹仟零肆圆整")},
        {"zero jiao before fen", money("10.05"), QStringLiteral("壹拾圆零伍分")},
        {"only fen", money("0.05"), QStringLiteral("伍分")},
        {"only jiao", money("0.5"), QStringLiteral("伍角整")},
        {"ten thousand", money("10000"), QStringLiteral("壹万圆整")},
        {"zero between wan and units", money("100010.50"), QStringLiteral("壹拾万零壹拾圆伍角整")},
        {"yi and one", money("100000001"), QStringLiteral("壹亿零壹圆整")},
        {"yi and ten wan", money("100100000"), QStringLiteral("壹亿零壹拾万圆整")},
        {"yi and thousand wan", money("110000000"), QStringLiteral("壹亿壹仟万圆整")},
        {"wan yi", money("1000000000000"), QStringLiteral("壹万亿圆整")},
        {"negative", money("-12.3"), QStringLiteral("负壹拾贰圆叁角整")},
        {"rounded to cents half away", money("0.125"), QStringLiteral("壹角叁分")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToCapitalDigits(c.amount), c.want);
    }
}

}  // namespace

TEST(GroupThousands, SeparatesTheWholePartOnly)
{
    struct Case {
        const char* in;
        const char* want;
    };
    // The function works on the text and leaves the decimals alone, however many there are. The
    // sign is not counted as a digit, so "-100" gets no comma. Texts that are empty, not numbers
    // or already grouped come back unchanged.
    const Case cases[] = {
        {"2000000.00", "2,000,000.00"}, {"-2000000.00", "-2,000,000.00"}, {"999.99", "999.99"},
        {"1000", "1,000"},               {"-100", "-100"},                 {"123456.1234567", "123,456.1234567"},
        {"0.5", "0.5"},                  {"", ""},                         {"abc", "abc"},
        {"1,000.00", "1,000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(GroupThousands(QString::fromLatin1(c.in)), QString::fromLatin1(c.want));
    }
}
