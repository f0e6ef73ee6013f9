// The text forms below the services: dates as cards and rowsets carry
// them, amounts and numbers as typed or carried.
#include "platform/db/SqlValue.h"
#include "platform/text/AmountText.h"
#include "platform/text/ChineseNumber.h"
#include "platform/text/DateText.h"
#include "platform/text/FieldRules.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace arap;

namespace {

// Each row names a text, the forms allowed for it and the date wanted. A refusal is written as a
// null QDate(), and two null dates compare equal, so accepted and refused texts go through the
// same check.
TEST(ReadDate, TakesTheFormsCardsAndRowsetsCarry)
{
    struct Case {
        const char* name;
        QString text;
        DateForms forms;
        QDate want;
    };
    // Set by position, so the order of the members in DateForms matters: true admits eight digits
    // without separators, 0 lifts the limit on the year. With the default forms "20240305" and
    // "1600-01-01" are both refused; with these both are read.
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
    // The trace puts the row's name into a failure message, since the line number is the same for
    // each row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readDate(c.text, c.forms), c.want);
    }
}

// Reads one text under three sets of forms, so a row shows where they part. A point counts as a
// slash, which is why "2024.3/5" passes the date box as having one separator while "2024/3-5" does
// not. 1752-12-31 is read just by the condition, the one form here with no lower limit on the
// year.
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

// Plain dates and decimals are read by short paths; every text of those
// forms must read as the general readers read it.
TEST(ReadDate, PlainDashedDatesReadAsTheFormatReaderReadsThem)
{
    // Both forms drop the year limit, because QDate::fromString knows none and the results could
    // not be compared for years such as 0001 or 1752.
    const DateForms anyYear{.firstYear = 0};
    const DateForms box{.firstYear = 0, .time = false, .oneSeparator = true};
    int checked = 0;
    for (const char* year : {"0000", "0001", "1752", "2023", "2024", "9999"})
        for (const char* month : {"0", "00", "1", "01", "2", "02", "12", "13", "1x"})
            for (const char* day : {"0", "1", "05", "28", "29", "30", "31", "32", "123"}) {
                const QString text = QStringLiteral("%1-%2-%3").arg(QLatin1String(year), QLatin1String(month), QLatin1String(day));
                SCOPED_TRACE(text.toStdString());
                // The yardstick: M and d take one or two digits, so "2024-3-5" style texts count
                // as well. Where Qt finds no such day, as for 2023-02-29, the result is null and
                // readDate has to be null too.
                const QDate general = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
                EXPECT_EQ(readDate(text, anyYear), general);
                EXPECT_EQ(readDate(text, box), general);
                // The default forms add the year limit on top. For "1752-12-31" the general reader
                // has a valid date, yet the expected result is QDate().
                EXPECT_EQ(readDate(text), general.isValid() && general.year() >= kFirstYear ? general : QDate());
                ++checked;
            }
    // Six years, nine months and nine days make 486 texts; the count fails if the loops are cut
    // short.
    EXPECT_EQ(checked, 6 * 9 * 9);
}

TEST(StoredDateText, WrittenAndReadAsTheFormatWritesAndReadsIt)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    for (const int year : {-5, 1, 9, 99, 999, 1000, 1753, 2024, 9999, 10000})
        for (const int month : {1, 2, 9, 10, 12})
            for (const int day : {1, 9, 10, 28, 29, 31}) {
                // The grid also makes days that do not exist, such as 31 February; those dates are
                // invalid and must be written as an empty text.
                const QDate d(year, month, day);
                SCOPED_TRACE(d.toString(format).toStdString());
                EXPECT_EQ(dateText(d), d.isValid() ? d.toString(format) : QString());
            }
    EXPECT_EQ(dateText(QDate()), QString());
    const QStringList texts = {"2024-03-05", "2024-03-05 10:11:12", "2024-03-05T10:11", "0001-01-01", "0000-01-01",
                               "9999-12-31", "2023-02-29", "2024-02-29", "2024-13-01", "2024-00-10", "2024-3-5",
                               "2024/03/05", "2024-03-0x", "2024-03", "", "ab24-03-05", "+024-03-05"};
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        // Ten characters are what the format covers, so a time behind the date is ignored:
        // "2024-03-05 10:11:12" must read as 2024-03-05. Texts that the format refuses must give a
        // null date here too.
        EXPECT_EQ(dateFromText(t), QDate::fromString(t.left(10), format));
    }
}

// Compares readNumber with Qt's own conversion, bit for bit as far as value and sign go, over
// chosen edge cases and a long run of generated decimals.
TEST(ReadAmountAndNumber, PlainDecimalsReadAsToDoubleReadsThem)
{
    // Chosen around the limits of a double: 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so both readers must round it the same way. 2.675 and 1.005 have no exact binary form
    // either.
    QStringList texts = {"0", "-0", "-0.000", "007", "1.", ".5", "-", "1.2.3", "+1", "1e3", "123456789012345",
                         "1234567890123456", "0.000000000000001", "999999999999999", "-99999999999999.9",
                         "0.1", "0.3", "2.675", "1.005", "9007199254740993"};
    // Digits and a point at every place, both signs, up to sixteen digits.
    quint64 seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        // A fixed start value and unsigned arithmetic, which wraps by definition, give the same
        // texts on each run, so a failure can be repeated.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const int digits = 1 + int((seed >> 33) % 16);
        QString t;
        quint64 bits = seed;
        for (int d = 0; d < digits; ++d) {
            t += QChar(u'0' + int(bits % 10));
            bits = bits / 10 + (seed >> 7);
        }
        // The place runs from 0 to digits + 1, and just the places inside the number get a point.
        // With five digits, 1 to 4 insert one, while 0, 5 and 6 leave a whole number.
        const int point = int((seed >> 20) % (digits + 2));
        if (point > 0 && point < digits) t.insert(point, u'.');
        if (seed & 1) t.prepend(u'-');
        texts << t;
    }
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        bool ok = false;
        double general = t.toDouble(&ok);
        // A text the first conversion refuses gets a second try in the C locale before it counts
        // as no number.
        if (!ok) general = QLocale::c().toDouble(t, &ok);
        const std::optional<double> read = readNumber(t);
        ASSERT_EQ(read.has_value(), ok);
        if (!ok) continue;
        EXPECT_EQ(*read, general);
        // -0.0 equals 0.0 in a comparison, so a sign lost from "-0" would slip through the line
        // above.
        EXPECT_EQ(std::signbit(*read), std::signbit(general));
    }
}

TEST(RowAmountText, KeepsTwoToFourDecimals)
{
    struct Case {
        const char* name;
        Money value;
        QString want;
    };
    // One unit is a ten-thousandth: 1000000 units are written "100.00" and 1250 are "0.125". At
    // least two decimals stay, and further ones appear when they are not zero, so -125000 gives
    // "-12.50" and -1 gives "-0.0001".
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
    // Blank text is a value, zero, whereas nonsense is an empty optional; callers can tell them
    // apart. An amount is rounded to four decimals, so "0.00005" becomes one unit, while the
    // number keeps 0.00005.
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

// Level captions: 1 to 10 in Chinese numerals, the rest as digits.
// Typed amounts to the cent and typed rates: what an accountant types
// passes, anything else is refused naming the field.
TEST(TypedValues, AmountsToTheCentAndRatesWithinTheirRange)
{
    // An empty text is accepted as zero, and so is a third decimal if it is zero: "12.340" gives
    // 1234 cents. 922337203685477.5807 is beyond the range as well, but the message expected is
    // the one about decimals.
    const struct {
        const char* text;
        bool negativeAllowed;
        const char* why;  // "" accepted
        qint64 cents;
    } amounts[] = {
        {"1,234.50", false, "", 123450},       {"12.340", false, "", 1234},        {"", false, "", 0},
        {"-5", true, "", -500},                {"-5", false, "金额不能为负数！", 0}, {"0.005", false, "金额最多两位小数！", 0},
        {"1,000.005", false, "金额最多两位小数！", 0}, {"922337203685477.5807", false, "金额最多两位小数！", 0},
        {"1000000000000", false, "金额超出金额范围，绝对值不能超过999,999,999,999.99！", 0},
        {"1e20", false, "金额[1e20]不正确！", 0}, {"abc", false, "金额[abc]不正确！", 0}, {"NaN", false, "金额[NaN]不正确！", 0},
        {"1.2.3", false, "金额[1.2.3]不正确！", 0},
    };
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.text);
        // Starts at an amount no row expects, so the check below proves that the result is written
        // in each case and is zero after a refusal.
        Money m = Money::fromCents(99);
        EXPECT_EQ(centsAmountRefusal(QStringLiteral("金额"), QString::fromLatin1(a.text), a.negativeAllowed, &m), QString::fromUtf8(a.why));
        EXPECT_EQ(m, Money::fromCents(a.cents));
    }
    // Zero is outside the range and 1000000 inside it. "1e20" is refused as malformed, not as too
    // large, and a group separator is not taken in a rate.
    const struct {
        const char* text;
        const char* why;
    } rates[] = {
        {"7.1234", ""}, {"1000000", ""}, {"0.0001", ""},
        {"0", "汇率必须是大于0且不超过1000000的数。"}, {"-5", "汇率必须是大于0且不超过1000000的数。"},
        {"1000000.01", "汇率必须是大于0且不超过1000000的数。"}, {"1e20", "汇率[1e20]不正确！"},
        {"abc", "汇率[abc]不正确！"}, {"1,000.005", "汇率[1,000.005]不正确！"}, {"0x10", "汇率[0x10]不正确！"},
        {"inf", "汇率[inf]不正确！"}, {"", "汇率[]不正确！"},
    };
    for (const auto& r : rates) {
        SCOPED_TRACE(r.text);
        double v = -1;
        EXPECT_EQ(rateTextRefusal(QStringLiteral("汇率"), QString::fromLatin1(r.text), &v), QString::fromUtf8(r.why));
        // An empty reason means accepted, and just then is the value compared; what a refusal
        // leaves in v is not fixed here.
        if (!*r.why) EXPECT_EQ(v, QString::fromLatin1(r.text).toDouble());
    }
    // NaN compares false with any bound, so a range test written as "too small or too large" would
    // let it through; it has to be refused all the same.
    EXPECT_FALSE(rateRefusal(QStringLiteral("汇率"), std::numeric_limits<double>::quiet_NaN()).isEmpty());
    EXPECT_EQ(controlCharRefusal(QStringLiteral("银行"), QStringLiteral("工商\t银行")), QStringLiteral("银行中不能含有控制字符！"));
    EXPECT_TRUE(controlCharRefusal(QStringLiteral("银行"), QStringLiteral("工商 银行")).isEmpty());
}

TEST(ChineseNumberTest, OneToTenAndBeyond)
{
    const std::pair<int, const char*> cases[] = {{1, "一"}, {2, "二"}, {9, "九"}, {10, "十"}, {11, "11"}, {0, "0"}, {-3, "-3"}};
    // Outside one to ten the number comes back as plain digits, zero and negatives included. The
    // value is streamed to name the failing pair.
    for (const auto& [value, text] : cases) EXPECT_EQ(NumToChinese(value), QString::fromUtf8(text)) << value;
}

}  // namespace
