/*
 * Pins down the arithmetic of Money: exact parsing and printing, conversion by rates and ratios,
 * splitting into parts, and overflow. Most tests are tables of text cases that are parsed by a
 * small helper, run through one operation and compared as printed text. Halves round away from
 * zero throughout, and results that cannot be represented must throw.
 */
#include "platform/db/Error.h"
#include "platform/db/Money.h"

#include <QLocale>
#include <gtest/gtest.h>

using arap::Money;

namespace {

// The text must be a valid amount, since the optional is dereferenced unchecked; rejected input is
// tested through Money::parse directly.
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

TEST(Money, ParsesAndPrintsExactly)
{
    struct Case { const char* name; const char* in; int decimals; const char* out; };
    // Amounts carry four decimals and are rounded when printed: 2.345 at two decimals lies exactly
    // halfway and becomes 2.35, while 2.3449 becomes 2.34. Digits may be missing on one side of
    // the point, but not on both.
    const Case cases[] = {
        {"plain", "1234.5", 2, "1234.50"},
        {"negative", "-0.01", 2, "-0.01"},
        {"four decimals kept", "0.0001", 4, "0.0001"},
        {"half rounds away from zero", "2.345", 2, "2.35"},
        {"negative half rounds away", "-2.345", 2, "-2.35"},
        {"below half rounds toward", "2.3449", 2, "2.34"},
        {"whole", "7", 0, "7"},
        {"large", "922337203685.4775", 4, "922337203685.4775"},
        {"plus sign", "+5", 2, "5.00"},
        {"no whole digits", ".5", 2, "0.50"},
        {"negative, no whole digits", "-.5", 2, "-0.50"},
        {"nothing after the point", "5.", 2, "5.00"},
        {"blanks around", " 12.5 ", 2, "12.50"},
        {"leading zeros", "007.25", 2, "7.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m(c.in).toString(c.decimals).toStdString(), c.out);
    }
}

TEST(Money, GroupsWholeDigitsInThrees)
{
    struct Case { const char* name; const char* in; int decimals; const char* out; };
    // Rounding has to come before grouping: 999999.995 turns into 1000000.00 and only then gets
    // its two commas. The minus sign must not count as a digit, or -100 would print with a comma.
    const Case cases[] = {
        {"three digits stay", "999.99", 2, "999.99"},
        {"four digits", "1000", 2, "1,000.00"},
        {"millions", "1234567.5", 2, "1,234,567.50"},
        {"negative keeps the sign before the first group", "-123456.78", 2, "-123,456.78"},
        {"negative three digits", "-100", 0, "-100"},
        {"no decimals", "1234567", 0, "1,234,567"},
        {"rounding carries into a new group", "999999.995", 2, "1,000,000.00"},
        {"zero", "0", 2, "0.00"},
        {"largest", "922337203685.4775", 4, "922,337,203,685.4775"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m(c.in).toGroupedString(c.decimals).toStdString(), c.out);
    }
}

TEST(Money, RejectsWhatIsNoAmount)
{
    // Plain parsing refuses a fifth decimal instead of rounding it, and takes no grouping or
    // exponent. The two long numbers have valid digits but are too large: at four decimals
    // 1234567890123456 would need more units than int64 holds.
    for (const char* bad : {"", "abc", "1.23456", "1,5", "--1", ".", "1e5", "-", "+", "-.", "1.2.3", "1 2", "12-",
                            "1234567890123456", "9223372036854775807"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Money::parse(QString::fromLatin1(bad)).has_value());
    }
    // Digits of other scripts are no amount either.
    EXPECT_FALSE(Money::parse(QStringLiteral("１２")).has_value());
}

TEST(Money, LocaleParsingAcceptsGroupingAndRoundsToFourDecimals)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(Money::parse(QStringLiteral("1,234.50"), en), m("1234.50"));
    // Unlike plain parsing, the locale form rounds a fifth decimal: 1.23456 becomes 1.2346.
    EXPECT_EQ(Money::parse(QStringLiteral("1.23456"), en), m("1.2346"));
    const QLocale de(QLocale::German, QLocale::Germany);
    // German swaps the separators, so here the point groups and the comma starts the decimals.
    EXPECT_EQ(Money::parse(QStringLiteral("1.234,5"), de), m("1234.5"));
    EXPECT_FALSE(Money::parse(QStringLiteral("12x"), en).has_value());
}

TEST(Money, RateConversionRoundsOnceHalfAwayFromZero)
{
    struct Case { const char* name; const char* amount; double rate; bool multiply; const char* out; };
    // 0.05 × 0.5 = 0.025 is exactly half a cent and goes to 0.03; its negative goes to -0.03, not
    // toward zero.
    const Case cases[] = {
        {"usd to cny", "100.00", 7.1234, true, "712.34"},
        {"half cent up", "0.05", 0.5, true, "0.03"},
        {"negative half cent", "-0.05", 0.5, true, "-0.03"},
        {"divide", "712.34", 7.1234, false, "100.00"},
        {"divide repeating", "10.00", 3.0, false, "3.33"},
        {"divide negative rate", "10.00", -4.0, false, "-2.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Money r = c.multiply ? m(c.amount).multipliedBy(c.rate) : m(c.amount).dividedBy(c.rate);
        EXPECT_EQ(r.toString(2).toStdString(), c.out);
    }
    // A zero rate must throw rather than yield an infinite quotient.
    EXPECT_THROW(m("1").dividedBy(0.0), arap::Error);
}

TEST(Money, RatiosOfAmountsAreExactAndRoundedOnce)
{
    struct Case { const char* name; const char* amount; const char* num; const char* den; int decimals; const char* out; };
    // Each case computes amount × num ÷ den. In the large cases the product alone is far beyond
    // int64 although the quotient fits, so the intermediate value needs a wider range. In "just
    // below half", 0.0001 × 0.4999 is 0.00004999 and must drop to zero.
    const Case cases[] = {
        {"exact third", "300.00", "1", "3", 4, "100.0000"},
        {"repeating", "100.00", "1", "3", 4, "33.3333"},
        {"half up at the last place", "0.0001", "1", "2", 4, "0.0001"},
        {"half away below zero", "-0.0001", "1", "2", 4, "-0.0001"},
        {"negative denominator", "10.00", "1", "-4", 2, "-2.50"},
        {"both negative", "-10.00", "-3", "4", 2, "7.50"},
        {"two decimals", "0.05", "1", "2", 2, "0.03"},
        {"large without overflow", "999999999999.99", "999999999999.99", "999999999999.99", 2, "999999999999.99"},
        {"large ratio", "999999999999.99", "0.01", "999999999999.99", 4, "0.0100"},
        {"large below zero", "-999999999999.99", "999999999999.99", "999999999999.99", 2, "-999999999999.99"},
        {"just below half", "0.0001", "0.4999", "1", 4, "0.0000"},
        {"half away at two decimals below zero", "-0.05", "1", "2", 2, "-0.03"},
        // 0.145 has no exact double: through a double it rounds down.
        {"half a cent a double misses", "0.29", "1", "2", 2, "0.15"},
        // Settled × available ÷ (balance − available): settling the balance
        // less the available discount earns exactly that discount.
        {"cash discount", "97.03", "2.97", "97.03", 2, "2.97"},
        {"cash discount part", "50.00", "2.97", "97.03", 2, "1.53"},
        // Settled × paired ÷ settled in the middle currency.
        {"middle-currency pairing", "100.00", "355.17", "710.34", 2, "50.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mulDiv already rounds to the decimals that toString prints, so printing adds no second
        // rounding.
        EXPECT_EQ(m(c.amount).mulDiv(m(c.num), m(c.den), c.decimals).toString(c.decimals).toStdString(), c.out);
    }
    // A default Money is zero, so this is a division by zero.
    EXPECT_THROW(m("1").mulDiv(m("1"), Money()), arap::Error);
    // Here the quotient itself, about 10 to the power of 28, does not fit and must throw.
    EXPECT_THROW(m("999999999999.99").mulDiv(m("999999999999.99"), m("0.0001")), arap::Error);
}

TEST(Money, AllocationAddsUpWithRemainderOnFirstPart)
{
    const Money total = m("100.00");
    // Three equal shares of 33.33 make 99.99; the missing 0.01 goes to the first part, giving
    // 33.34.
    const auto parts = total.allocate({m("1"), m("1"), m("1")});
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], m("33.34"));
    EXPECT_EQ(parts[1], m("33.33"));
    EXPECT_EQ(parts[2], m("33.33"));
    Money sum;
    // Uneven weights, one of them zero, where only the sum matters: no cent may be lost or added
    // by rounding the shares.
    for (const Money& p : total.allocate({m("0.07"), m("0.11"), m("13"), m("0")})) sum += p;
    EXPECT_EQ(sum, total);
    // With all weights zero there is no ratio to split by, so the first part takes the whole
    // total.
    EXPECT_EQ(total.allocate({Money(), Money()})[0], total);
}

TEST(Money, OverflowThrowsInsteadOfWrapping)
{
    const Money big = Money::fromUnits(std::numeric_limits<int64_t>::max());
    EXPECT_THROW(big + Money::fromUnits(1), arap::Error);
    // The int64 minimum has no positive counterpart, since its negation is one more than the
    // maximum.
    EXPECT_THROW(Money::fromUnits(std::numeric_limits<int64_t>::min()).operator-(), arap::Error);
    EXPECT_THROW(big.multipliedBy(2.0, 4), arap::Error);
}

}  // namespace
