// What the general ledger's public object answers the ledgers on the demo
// company: account properties and names, the coding scheme, the lists it
// fills, dates and periods, the captions of total rows and a partner's
// balance from the voucher lines.
#include "GlFixture.h"

#include "platform/gl/accounts/GlAccounts.h"

#include "platform/gl/GlLedger.h"

#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Puts questions to the ledger's public object, reached through zz(), and compares the answers
// with values worked out by hand. The tests change the demo company's tables through db() where a
// case needs it, and the answers must follow the rows as they then stand. Cases mostly sit in
// small tables run by one loop, with SCOPED_TRACE naming the case that failed. The balance test
// writes its own voucher lines with the fixture's helper, which numbers them from a counter, and
// then asks for the same partner with different periods and switches.
class GlServicesTest : public GlFixture {
protected:
    // A voucher line of the customer; amounts in cents.
    void line(int period, const QString& code, const QString& customer, qint64 md, qint64 mc, int ibook = 1,
              const SqlValue& iflag = SqlValue(kNull), const QString& column = QStringLiteral("ccus_id"))
    {
        // Every call makes a voucher of its own: the number goes up by one and the line number
        // stays 1. Only one side is given, so these rows do not balance; the balance query reads
        // them as single lines. The partner goes into whichever column the caller names, the
        // customer's by default.
        db().insertRow(QStringLiteral("GL_accvouch"), {{QStringLiteral("iPeriod"), period},
                                                       {QStringLiteral("csign"), QStringLiteral("记")},
                                                       {QStringLiteral("ino_id"), ++m_no},
                                                       {QStringLiteral("inid"), 1},
                                                       {QStringLiteral("ccode"), code},
                                                       {column, customer},
                                                       {QStringLiteral("md"), Money::fromCents(md)},
                                                       {QStringLiteral("mc"), Money::fromCents(mc)},
                                                       {QStringLiteral("ibook"), ibook},
                                                       {QStringLiteral("iflag"), iflag}});
    }

private:
    // Starts at 0 in each test, because GoogleTest builds a new fixture object for every test.
    int m_no = 0;
};

TEST_F(GlServicesTest, AccountPropertiesFromTheChart)
{
    // Done before the first question, so that 112202 has a measure and exactly one of its ten
    // definition flags set.
    db().exec(QStringLiteral("UPDATE code SET bcDefine3 = 1, cmeasure = '台' WHERE ccode = '112202'"));
    struct Case {
        const char* code;
        int grade;
        bool debit;
        const char* currency;
        bool leaf;
        const char* name;
    };
    // 1122 has accounts below it and is no leaf, while 112202 is one and carries a currency.
    // 22210101 and 22210102 share a parent but lie on opposite sides, so the side is the account's
    // own. The unknown 9999 must give grade 0, false and empty texts.
    const Case cases[] = {
        {"1122", 1, true, "", false, "应收账款"},
        {"112202", 2, true, "美元", true, "美元"},
        {"2202", 1, false, "", false, "应付账款"},
        {"22210101", 3, true, "", true, "进项税额"},
        {"22210102", 3, false, "", true, "销项税额"},
        {"9999", 0, false, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Codes are plain ASCII; the currency and the name hold Chinese characters and need
        // fromUtf8 below.
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(zz().kmCodeToProperty(code, 6).toInt(), c.grade);
        EXPECT_EQ(zz().kmCodeToProperty(code, 7).toBool(), c.debit);
        EXPECT_EQ(zz().kmCodeToProperty(code, 10).toString(), QString::fromUtf8(c.currency));
        EXPECT_EQ(zz().kmCodeToProperty(code, 29).toBool(), c.leaf);
        EXPECT_EQ(zz().kmCodeToName(code), QString::fromUtf8(c.name));
    }
    // A property number with no answer gives an invalid value, which a caller can tell from a 0 or
    // an empty text.
    EXPECT_FALSE(zz().kmCodeToProperty(QStringLiteral("1122"), 11).isValid());

    KmProperties p;
    ASSERT_TRUE(zz().kmCodeToProperties(QStringLiteral("112202"), p));
    EXPECT_TRUE(p.bEnd);
    EXPECT_EQ(p.cMeasure, QStringLiteral("台"));
    // The array counts from 0 and the columns from 1, so bcDefine3 shows up at index 2 and nowhere
    // else.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(p.bcDefine[size_t(k)], k == 2) << "item " << k + 1;

    WbProperties w;
    EXPECT_TRUE(zz().wbNameToProperties(QStringLiteral("美元"), w));
    EXPECT_EQ(w.cexch_name, QStringLiteral("美元"));
    // The same w is passed again after a hit, so the miss has to set found back to false.
    EXPECT_FALSE(zz().wbNameToProperties(QStringLiteral("金币"), w));
    EXPECT_FALSE(w.found);
}

TEST_F(GlServicesTest, CodingSchemeGrades)
{
    struct Case {
        const char* scheme;
        QList<int> lengths;
    };
    // The lengths are running totals: 4-2-2 gives 4, 4+2=6 and 6+2=8. Without dashes each digit is
    // a level, so 4222 ends at 10. A part that is not a number, or is zero, voids the whole scheme
    // instead of keeping the levels before it.
    const Case cases[] = {
        {"4-2-2", {4, 6, 8}},
        {"4-3", {4, 7}},
        {"4222", {4, 6, 8, 10}},
        {"", {}},
        {"4-x-2", {}},
        {"4-0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        EXPECT_EQ(GradeLengths(QString::fromLatin1(c.scheme)), c.lengths);
    }
    // The account set's own scheme.
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '4-3' WHERE cSysID = 'AA' AND cName = 'cGradeLevel'"));
    // Scheme 4-3 has two levels, ending at 4 and 4+3=7 characters. The level index counts from 0,
    // and an index below or above the range answers 0.
    EXPECT_EQ(zz().iCodeGradedef(), 2);
    EXPECT_EQ(zz().iCodeGrade(0), 4);
    EXPECT_EQ(zz().iCodeGrade(1), 7);
    EXPECT_EQ(zz().iCodeGrade(2), 0);
    EXPECT_EQ(zz().iCodeGrade(-1), 0);
}

// The name path of an account by the coding scheme: every level found in
// the chart from the top; a missing level is left out.
TEST_F(GlServicesTest, AnAccountsFullNameFollowsTheCodingScheme)
{
    // A fourth-level account whose second and third levels do not exist, to show that the path
    // skips gaps instead of stopping at them.
    db().exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, igrade, bend) VALUES ('6603990101', '手续费', 4, 1)"));
    // Blanks around a code are ignored, as in the second case. An unknown code and an empty one
    // both give an empty path.
    const struct {
        const char* code;
        const char* name;
    } cases[] = {
        {"112201", "应收账款/人民币"},
        {" 112202 ", "应收账款/美元"},
        {"1122", "应收账款"},
        {"6603990101", "财务费用/手续费"},  // 660399 and 66039901 are not in the chart
        {"9999", ""},
        {"", ""},
    };
    GlAccounts accounts(db());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(accounts.fullName(QString::fromUtf8(c.code)), QString::fromUtf8(c.name));
    }
}

TEST_F(GlServicesTest, ListsTheObjectFills)
{
    // The number passed selects the list: 15 holds 1121 and 2203 but not 1123, 16 holds 1123, and
    // 14 comes back empty. An entry is the code, a blank and the name.
    const QStringList customers = zz().kmAssToCombo(15);
    EXPECT_EQ(customers.first(), QStringLiteral("1121 应收票据"));
    EXPECT_TRUE(customers.contains(QStringLiteral("2203 预收账款")));
    EXPECT_FALSE(customers.contains(QStringLiteral("1123 预付账款")));
    EXPECT_TRUE(zz().kmAssToCombo(16).contains(QStringLiteral("1123 预付账款")));
    EXPECT_TRUE(zz().kmAssToCombo(14).isEmpty());

    db().exec(QStringLiteral("UPDATE code SET cmeasure = '台' WHERE ccode IN ('1405', '112202')"));
    const QString amount = QStringLiteral("金额式"), foreign = QStringLiteral("外币金额式"),
                  quantity = QStringLiteral("数量金额式"), both = QStringLiteral("数量外币式");
    struct Case {
        const char* code;
        QStringList formats;
    };
    // The amount format is there in every case. A currency adds the foreign format, a measure adds
    // the quantity format, and both together add the combined one as well. No code at all offers
    // all four.
    const Case cases[] = {
        {"", {amount, foreign, quantity, both}},
        {"1001", {amount}},
        {"112203", {amount, foreign}},
        {"1405", {amount, quantity}},
        {"112202", {amount, foreign, quantity, both}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(zz().kmBooktypeToBombo(QString::fromLatin1(c.code)), c.formats);
    }

    const QStringList months = zz().AcccountMonthToCombo(false);
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.at(0), QStringLiteral("2025.01"));
    // AccMonth counts from 0, so 11 is December.
    EXPECT_EQ(zz().AccountYMD().AccMonth(11), QStringLiteral("2025.12"));
    const GlGridDef grid = zz().GridDef();
    EXPECT_EQ(grid.HeadFontName, QStringLiteral("宋体"));
    EXPECT_EQ(grid.RowFontSize, 9);
    EXPECT_EQ(grid.RowHeight, 285);
}

TEST_F(GlServicesTest, DatesPeriodsAndCaptions)
{
    struct Date {
        const char* text;
        QDate date;
    };
    // One-digit months and days are accepted, but both separators must be the same and the year
    // must come first. A day that does not exist, such as 30 February, gives a null date and is
    // not moved into March.
    const Date dates[] = {
        {"2025.03.15", QDate(2025, 3, 15)}, {"2025-3-5", QDate(2025, 3, 5)}, {"2025/12/31", QDate(2025, 12, 31)},
        {"2025.02.30", QDate()},            {"2025-03/15", QDate()},         {"15.03.2025", QDate()},
    };
    for (const Date& d : dates) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(zz().StrToDate(QString::fromLatin1(d.text)), d.date);
    }
    // Within the 2025 year the period is the month; the day before and the day after that year
    // both give 0.
    EXPECT_EQ(zz().DateToPeriod(QDate(2025, 1, 1)), 1);
    EXPECT_EQ(zz().DateToPeriod(QDate(2025, 12, 31)), 12);
    EXPECT_EQ(zz().DateToPeriod(QDate(2024, 12, 31)), 0);
    EXPECT_EQ(zz().DateToPeriod(QDate(2026, 1, 1)), 0);

    // Months closed in the general ledger: 1 to 3.
    db().exec(QStringLiteral("UPDATE GL_mend SET bFlag_GL = 1 WHERE iPeriod <= 3"));
    // Receivables are closed further than the ledger, so month 4 tells the two flags apart: its
    // caption must still be that of an open month.
    db().exec(QStringLiteral("UPDATE GL_mend SET bFlag_AR = 1 WHERE iPeriod <= 5"));
    EXPECT_EQ(zz().MonthTotalMsg(3), QStringLiteral("本月合计"));
    EXPECT_EQ(zz().MonthTotalMsg(4), QStringLiteral("当前合计"));
    EXPECT_EQ(zz().YearTotalMsg(4, 4, true), QStringLiteral("本年累计"));
    EXPECT_EQ(zz().YearTotalMsg(3, 4, false), QStringLiteral("累    计"));
    EXPECT_EQ(zz().YearTotalMsg(5, 4, false), QStringLiteral("当前累计"));

    // The quotes belong to the bound value, so no account has that code. Pasted into the
    // statement, the same text would make the condition true for every row.
    RecordSet rs = zz().DataMdb().OpenRecordset(QStringLiteral("SELECT ccode_name FROM code WHERE ccode = ?"),
                                                {QStringLiteral("1001' OR '1'='1")}, 4);
    EXPECT_TRUE(rs.eof());
    rs = zz().DataMdb().OpenRecordset(QStringLiteral("SELECT ccode_name FROM code WHERE ccode = ?"), {QStringLiteral("1001")});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(0).toString(), QStringLiteral("库存现金"));
}

TEST_F(GlServicesTest, PartnerBalanceFromValidVoucherLines)
{
    // Customer C005 on the receivables accounts under 1122 and beside it.
    line(0, QStringLiteral("112201"), QStringLiteral("C005"), 100000, 0);   // year's opening 1,000.00
    line(0, QStringLiteral("112202"), QStringLiteral("C005"), 0, 30000);     // and -300.00 in dollars
    line(1, QStringLiteral("112201"), QStringLiteral("C005"), 50000, 0);
    line(2, QStringLiteral("112201"), QStringLiteral("C005"), 0, 120000);
    line(3, QStringLiteral("112201"), QStringLiteral("C005"), 20000, 0, 0);  // unposted
    line(3, QStringLiteral("112201"), QStringLiteral("C005"), 0, 7000, 1, SqlValue(2));    // marked in error: counts
    line(3, QStringLiteral("112201"), QStringLiteral("C005"), 990000, 0, 1, SqlValue(1));  // void
    line(4, QStringLiteral("112201"), QStringLiteral("C005"), 5000, 0);      // not before period 4
    line(1, QStringLiteral("1121"), QStringLiteral("C005"), 40000, 0);       // another account
    line(1, QStringLiteral("112201"), QStringLiteral("C006"), 40000, 0);     // another customer
    // The same partner code in the vendor column: the customer balances must leave these 333.00
    // out.
    line(1, QStringLiteral("112201"), QStringLiteral("C005"), 33300, 0, 1, SqlValue(kNull), QStringLiteral("csup_id"));

    struct Case {
        const char* name;
        int period;
        bool ytd;
        bool unposted;
        const char* openingDir;
        qint64 opening;
        const char* endingDir;
        qint64 ending;
        qint64 ytdDebit, ytdCredit;
    };
    // The opening is 100000-30000=70000. Up to period 3 the posted lines add 50000 and take
    // 120000+7000, which leaves -7000, shown as 7000 on the credit side. The unposted 20000 turns
    // that into 13000 debit. Before period 3 the sum is 70000+50000-120000=0, and the direction
    // becomes the balanced sign.
    const Case cases[] = {
        {"period 1", 1, false, false, "借", 70000, "借", 70000, 0, 0},
        {"period 1 with unposted lines", 1, false, true, "借", 70000, "借", 70000, 0, 0},
        {"period 4 posted", 4, true, false, "借", 70000, "贷", 7000, 50000, 127000},
        {"period 4 with unposted lines", 4, true, true, "借", 70000, "借", 13000, 70000, 127000},
        {"period 4 without the year to date", 4, false, true, "借", 70000, "借", 13000, 0, 0},
        {"period 3 posted", 3, true, false, "借", 70000, "平", 0, 50000, 120000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlBalanceRecord b;
        // Cases without the year to date expect zero here, so the call has to clear the field and
        // not just skip it.
        b.ytdDebit = Money::fromCents(1);  // left from an earlier call
        ASSERT_TRUE(zz().KhFsYeMonth(QStringLiteral("1122"), c.period, b, QStringLiteral("C005"), c.ytd, c.unposted));
        EXPECT_EQ(b.openingDir, QString::fromUtf8(c.openingDir));
        EXPECT_EQ(b.opening, Money::fromCents(c.opening));
        EXPECT_EQ(b.endingDir, QString::fromUtf8(c.endingDir));
        EXPECT_EQ(b.ending, Money::fromCents(c.ending));
        EXPECT_EQ(b.ytdDebit, Money::fromCents(c.ytdDebit));
        EXPECT_EQ(b.ytdCredit, Money::fromCents(c.ytdCredit));
    }

    // A credit balance and the vendor's side read the vendor column.
    GlBalanceRecord b;
    ASSERT_TRUE(zz().KhFsYeMonth(QStringLiteral("112202"), 1, b, QStringLiteral("C005"), false, false));
    // The direction carries the sign of the balance; signedOpening() puts it back into the number.
    EXPECT_EQ(b.openingDir, QStringLiteral("贷"));
    EXPECT_EQ(b.signedOpening(), Money::fromCents(-30000));
    ASSERT_TRUE(zz().GysFsYeMonth(QStringLiteral("1122"), 2, b, QStringLiteral("C005"), true, false));
    EXPECT_EQ(b.signedEnding(), Money::fromCents(33300));
    EXPECT_EQ(b.ytdDebit, Money::fromCents(33300));
    // A code that is a prefix pattern's wildcard matches nothing.
    ASSERT_TRUE(zz().KhFsYeMonth(QStringLiteral("11%"), 4, b, QStringLiteral("C005"), true, true));
    // If the percent sign worked as a wildcard, 1121 and the accounts under 1122 would both match,
    // and the debit would be 50000+40000+20000=110000 cents. The zero also replaces the 33300 left
    // in b by the vendor call.
    EXPECT_EQ(b.endingDir, QStringLiteral("平"));
    EXPECT_EQ(b.ytdDebit, Money());
}

}  // namespace
}  // namespace arap::test
