// Direction words of ledger balances, the number patterns and the cells
// they give.
#include "ledgers/BalanceDir.h"
#include "support/SessionFixture.h"  // prints QString values

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace arap::test {
namespace {

TEST(BalanceDirTest, DirectionOfSignedValuesAndNull)
{
    struct Case {
        const char* name;
        QVariant value;
        const char* word;
    };
    const Case cases[] = {
        {"null", QVariant(QMetaType::fromType<double>()), "平"},
        {"invalid", QVariant(), "平"},
        {"zero", QVariant(0), "平"},
        {"a ten-thousandth", QVariant(0.0001), "借"},
        {"minus a ten-thousandth", QVariant(-0.0001), "贷"},
        {"money one unit", QVariant::fromValue(Money::fromUnits(1)), "借"},
        {"money minus one unit", QVariant::fromValue(Money::fromUnits(-1)), "贷"},
        {"a big integer", QVariant(qlonglong(1) << 40), "借"},
        {"a numeric text", QVariant(QStringLiteral("-3.5")), "贷"},
        {"a text that is no number", QVariant(QStringLiteral("abc")), "平"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetBalanceDir(c.value), QString::fromUtf8(c.word));
    }
}

TEST(BalanceDirTest, AbsoluteAmountAndCreditFlag)
{
    struct Case {
        const char* name;
        qint64 cents;
        bool flagBefore;
        const char* word;
        qint64 centsAfter;
        bool credit;
    };
    const Case cases[] = {
        {"credit balance", -25000, false, "贷", 25000, true},
        {"zero clears the flag", 0, true, "平", 0, false},
        {"debit balance clears the flag set before", 1234, true, "借", 1234, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Money amount = Money::fromCents(c.cents);
        bool credit = c.flagBefore;
        EXPECT_EQ(AbsBalanceDir(amount, credit), QString::fromUtf8(c.word));
        EXPECT_EQ(amount, Money::fromCents(c.centsAfter));
        EXPECT_EQ(credit, c.credit);
    }
    // Below a cent the balance still has its side.
    Money unit = Money::fromUnits(-1);
    bool credit = false;
    EXPECT_EQ(AbsBalanceDir(unit, credit), QStringLiteral("贷"));
    EXPECT_EQ(unit, Money::fromUnits(1));
    EXPECT_TRUE(credit);
}

TEST(BalanceDirTest, NumberPatternsAndTheirCells)
{
    struct Case {
        int decimals;
        bool separators;
        const char* pattern;
        double value;
        const char* cell;
    };
    const Case cases[] = {
        {0, false, "##0", 1234.5, "1235"},
        {0, true, "##,##0", 1234567.0, "1,234,567"},
        {1, false, "##0.0", -0.04, "0.0"},
        {4, true, "##,##0.0000", 12345.678912, "12,345.6789"},
        {2, true, "##,##0.00", -9876543.216, "-9,876,543.22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const QString pattern = GetNumFormat(c.decimals, c.separators);
        EXPECT_EQ(pattern, QString::fromUtf8(c.pattern));
        EXPECT_EQ(FormatNumber(c.value, pattern), QString::fromUtf8(c.cell));
    }
    EXPECT_EQ(AmountCell(Money()), QString());
    EXPECT_EQ(AmountCell(Money::fromCents(-123456)), QStringLiteral("-1,234.56"));
}

TEST(BalanceDirTest, AmountCellReadsAsTheGroupedAmount)
{
    // Rounding half away from zero at the cent, a value that rounds to
    // nothing, group separators at each length, the largest amounts.
    const std::int64_t units[] = {1,         49,         50,          -50,           9950,           -9949,
                                  99995,     -99995,     1234567,     10000000,      -999999999,     123456789012345,
                                  -123456789012345,      std::numeric_limits<std::int64_t>::max() / 2,
                                  -(std::numeric_limits<std::int64_t>::max() / 2)};
    for (std::int64_t u : units) {
        SCOPED_TRACE(u);
        const Money m = Money::fromUnits(u);
        EXPECT_EQ(AmountCell(m), m.toGroupedString(2));
    }
    EXPECT_EQ(AmountCell(Money::fromUnits(49)), QStringLiteral("0.00"));
    EXPECT_EQ(AmountCell(Money::fromUnits(-12345678950)), QStringLiteral("-1,234,567.90"));
}

}  // namespace
}  // namespace arap::test
