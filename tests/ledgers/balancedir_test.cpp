// Direction words of ledger balances, the number patterns and the cells
// they give.
#include "ledgers/BalanceDir.h"
#include "support/SessionFixture.h"  // prints QString values

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>
#include <limits>

namespace arap::test {
namespace {

// The word follows the sign alone: a positive value gives 借, a negative one 贷. Zero, null, an
// invalid variant and text that is no number share the word 平.
TEST(BalanceDirTest, DirectionOfSignedValuesAndNull)
{
    struct Case {
        const char* name;
        QVariant value;
        const char* word;
    };
    // Nothing is rounded before the sign is read, so 0.0001 is still 借 although two decimals would
    // show it as 0.00. The integer 1 << 40 has 32 zero low bits; cut to 32 bits it would turn into
    // 0 and read 平.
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

// AbsBalanceDir returns the word and also changes both arguments: the amount loses its sign and
// the flag is true for a credit only. After the call the word and the flag are what is left of the
// side, since -25000 cents has become 25000.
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
        // The flag starts opposite to the value expected in each case, so a call that left it
        // untouched would fail.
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
    // 1234.5 without decimals gives 1235, where rounding halves to the even digit would give 1234.
    // -0.04 with one decimal rounds to nothing and loses its sign.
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
    // An amount of exactly zero gives an empty cell, not 0.00.
    EXPECT_EQ(AmountCell(Money()), QString());
    EXPECT_EQ(AmountCell(Money::fromCents(-123456)), QStringLiteral("-1,234.56"));
}

TEST(BalanceDirTest, NumberCellReadsAsTheLocalesText)
{
    // The C locale's fixed text, grouped or not, a value rounding to zero
    // without its sign: halves exactly between two cells, carries into a
    // new digit, group separators at each length, large and tiny values.
    const auto byLocale = [](double v, int decimals, bool grouped) {
        QLocale c = QLocale::c();
        // The C locale of Qt omits group separators unless told otherwise, so the grouped case has
        // to set its option too.
        c.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
        QString text = c.toString(v, 'f', decimals);
        // A text without a digit from 1 to 9 is a zero, so -0.0 becomes 0.0 while -0.1 keeps its
        // sign.
        if (text.startsWith(QLatin1Char('-')) && !text.contains(QRegularExpression(QStringLiteral("[1-9]")))) text.remove(0, 1);
        return text;
    };
    std::vector<double> values{0.0,     -0.0,      0.5,       -0.5,      1.5,        2.5,      0.125,     -0.375,
                               9.995,   99.5,      999.5,     -999999.5, 1234.5,     0.004999, 0.005,     -0.005,
                               1e15,    -1e15 / 3, 123456789.0625, 1e-300, -1e-300,  4503599627370495.5, 1e22, -0.04};
    // The fixed seed and the plain remainders, in place of a library distribution, give the same
    // values on each run and platform.
    std::mt19937_64 random(154);
    for (int i = 0; i < 600; ++i) {
        const double magnitude = std::pow(10.0, int(random() % 14) - 4);
        // The conversion to double comes before the subtraction, as the generator's unsigned
        // result would wrap below zero. The factor lies between -1 and 1 and the magnitude between
        // 0.0001 and 1e9.
        values.push_back((double(random() % 2000001) - 1000000.0) / 1000000.0 * magnitude);
        values.push_back(double(std::int64_t(random() % 20000001) - 10000000) / 8.0);  // exact halves and eighths
    }
    for (int decimals : {0, 1, 2, 3, 6})
        for (bool grouped : {false, true}) {
            const QString pattern = GetNumFormat(decimals, grouped);
            for (double v : values) {
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(pattern).arg(v, 0, 'g', 17).toStdString());
                // ASSERT stops at the first mismatch; ten patterns over 1224 values could
                // otherwise flood the log.
                ASSERT_EQ(FormatNumber(v, pattern), byLocale(v, decimals, grouped));
            }
        }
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
    // 100 units make a cent, so 49 units round down to nothing. The amount itself is not zero, and
    // therefore the cell reads 0.00 instead of staying empty.
    EXPECT_EQ(AmountCell(Money::fromUnits(49)), QStringLiteral("0.00"));
    EXPECT_EQ(AmountCell(Money::fromUnits(-12345678950)), QStringLiteral("-1,234,567.90"));
}

}  // namespace
}  // namespace arap::test
