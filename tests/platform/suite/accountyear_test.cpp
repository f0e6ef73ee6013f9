// The account set's year: calendar, start dates with their closed months,
// and item classes with their own tables.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/ItemClass.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Checks the yearly setup of an account set by calling BuildAccountCalendar, SetSystemStartDate
// and AddItemClass on a real account database and then reading the tables back with plain SQL.
// SetUp runs before each test, so each one starts from its own new database and the tests need no
// order among themselves. The month flags in GL_mend link the first two functions: a calendar
// rebuild has to keep them, while a start date sets them. The start date tests therefore build the
// 2026 calendar first, as the months to close are judged against that year.
class AccountYearTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<test::TestDatabase>(SchemaKind::Account);
        db = account->connect();
    }

    QString startValue(const QString& sysId)
    {
        // Reads the stored text directly, so a mistake in SystemStartDate cannot hide one in
        // SetSystemStartDate. The name is put together from the system code: AR gives
        // dARStartDate.
        return db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = ?"),
                          {sysId, QStringLiteral("d") + sysId + QStringLiteral("StartDate")}).toString();
    }

    // "1" for each closed period of the column, in period order.
    QString closedMonths(const char* column)
    {
        QString s;
        // A column name cannot be bound as a parameter, so it is put into the statement text. Pass
        // only literal column names from the tests.
        RecordSet rs = db->query(QStringLiteral("SELECT %1 AS b FROM GL_mend ORDER BY iPeriod").arg(QLatin1String(column)));
        for (; !rs.eof(); rs.moveNext()) s += rs[QStringLiteral("b")].toInt() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }

    // Members are destroyed in reverse order, so the connection declared below goes before the
    // database it was opened from. Keep this order.
    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> db;
};

TEST_F(AccountYearTest, CalendarHasTwelveContiguousMonthsAndRebuildReplacesIt)
{
    struct Case {
        const char* name;
        int year;
        int februaryDays;
    };
    const Case cases[] = {{"ordinary year", 2026, 28}, {"leap year", 2028, 29}, {"century, not leap", 2100, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildAccountCalendar(*db, c.year);
        RecordSet rs = db->query(QStringLiteral("SELECT iPeriod, dBegin, dEnd FROM arap_Period ORDER BY iPeriod"));
        ASSERT_EQ(rs.recordCount(), 12);
        QDate expectedBegin(c.year, 1, 1);
        // Each month has to begin on the day after the previous one ended, so a gap or an overlap
        // fails at the next row. After December the expected begin is 1 January of the next year,
        // which the check below the loop uses to pin the last end date.
        for (int p = 1; !rs.eof(); rs.moveNext(), ++p) {
            EXPECT_EQ(rs[QStringLiteral("iPeriod")].toInt(), p);
            EXPECT_EQ(rs[QStringLiteral("dBegin")].toDate(), expectedBegin);
            const QDate end = rs[QStringLiteral("dEnd")].toDate();
            EXPECT_EQ(end.month(), p);
            expectedBegin = end.addDays(1);
        }
        EXPECT_EQ(expectedBegin, QDate(c.year + 1, 1, 1));
        // Compared as text, which also fixes the stored format: 2028 must give 2028-02-29.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT dEnd FROM arap_Period WHERE iPeriod = 2")).toString(),
                  QStringLiteral("%1-02-%2").arg(c.year).arg(c.februaryDays));
        // The loop rebuilds the calendar on the same database, so a rebuild that added month flags
        // again would show 24 here on its second pass.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM GL_mend")).toInt(), 12);
    }
    // Years 0 and 10000 are refused, and the calendar of the last case, 2100, must still be in
    // place afterwards.
    EXPECT_THROW(BuildAccountCalendar(*db, 0), Error);
    EXPECT_THROW(BuildAccountCalendar(*db, 10000), Error);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT min(dBegin) FROM arap_Period")).toString(), QLatin1String("2100-01-01"));
}

TEST_F(AccountYearTest, CalendarRestoresMissingMonthFlagsAndKeepsClosedOnes)
{
    // Takes away periods 11 and 12 and closes period 1. The rebuild has to add the two missing
    // rows as open and leave the closed one alone, giving a 1 followed by eleven zeros.
    db->exec(QStringLiteral("DELETE FROM GL_mend WHERE iPeriod > 10"));
    db->exec(QStringLiteral("UPDATE GL_mend SET bFlag_AR = 1 WHERE iPeriod = 1"));
    BuildAccountCalendar(*db, 2026);
    EXPECT_EQ(closedMonths("bFlag_AR"), QLatin1String("100000000000"));
}

TEST_F(AccountYearTest, StartDateInTheYearClosesOnlyThatSystemsEarlierMonths)
{
    BuildAccountCalendar(*db, 2026);
    // A start on 15 April closes January to March. April stays open although the date lies in the
    // middle of it, and the AP flags do not move.
    SetSystemStartDate(*db, QStringLiteral("AR"), QDate(2026, 4, 15));
    EXPECT_EQ(startValue(QStringLiteral("AR")), QLatin1String("2026-04-15"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AR' AND cID = '11'")).toString(),
              QLatin1String("2026-04-15"));
    EXPECT_EQ(SystemStartDate(*db, QStringLiteral("AR")), QDate(2026, 4, 15));
    EXPECT_EQ(closedMonths("bFlag_AR"), QLatin1String("111000000000"));
    EXPECT_EQ(closedMonths("bFlag_AP"), QLatin1String("000000000000"));

    // Started in an earlier year: nothing of this year is closed by it.
    SetSystemStartDate(*db, QStringLiteral("AP"), QDate(2025, 7, 1));
    EXPECT_EQ(SystemStartDate(*db, QStringLiteral("AP")), QDate(2025, 7, 1));
    EXPECT_EQ(closedMonths("bFlag_AP"), QLatin1String("000000000000"));

    // Contract management has a start date but no month flags.
    SetSystemStartDate(*db, QStringLiteral("CM"), QDate(2026, 3, 1));
    EXPECT_EQ(startValue(QStringLiteral("CM")), QLatin1String("2026-03-01"));

    // Not in use again.
    SetSystemStartDate(*db, QStringLiteral("GL"), QDate(2026, 1, 1));
    // An invalid QDate clears the start date. Qt treats null and empty strings as equal, so the
    // next check accepts either form of cleared value.
    SetSystemStartDate(*db, QStringLiteral("GL"), QDate());
    EXPECT_EQ(startValue(QStringLiteral("GL")), QString());
    EXPECT_FALSE(SystemStartDate(*db, QStringLiteral("GL")).isValid());
    // SA was given no date in this test: a known system without a start date answers with an
    // invalid date and does not throw.
    EXPECT_FALSE(SystemStartDate(*db, QStringLiteral("SA")).isValid());
}

TEST_F(AccountYearTest, StartDateRefusals)
{
    BuildAccountCalendar(*db, 2026);
    // A start on 1 January has no earlier months to close. The refused date in 2027 must then
    // leave both this value and the flags as they were.
    SetSystemStartDate(*db, QStringLiteral("AP"), QDate(2026, 1, 1));
    EXPECT_THROW(SetSystemStartDate(*db, QStringLiteral("AP"), QDate(2027, 1, 1)), Error);
    EXPECT_EQ(startValue(QStringLiteral("AP")), QLatin1String("2026-01-01"));
    EXPECT_EQ(closedMonths("bFlag_AP"), QLatin1String("000000000000"));
    // Codes are matched exactly, so lower case ar is as unknown as XX. Reading throws as well as
    // writing, unlike the known but unset SA above.
    for (const char* sys : {"XX", "ar", "", "AR' OR '1'='1"}) {
        SCOPED_TRACE(sys);
        EXPECT_THROW(SetSystemStartDate(*db, QLatin1String(sys), QDate(2026, 1, 1)), Error);
        EXPECT_THROW(SystemStartDate(*db, QLatin1String(sys)), Error);
    }
}

TEST_F(AccountYearTest, ItemClassGetsItsTablesWithWorkingIdentityKeys)
{
    AddItemClass(*db, QStringLiteral("A1"), QStringLiteral("研发项目"), QStringLiteral("22"));
    RecordSet cls = db->query(QStringLiteral("SELECT citem_name, ctable, cClasstable, crule FROM fitem WHERE citem_class = 'A1'"));
    ASSERT_FALSE(cls.eof());
    EXPECT_EQ(cls[QStringLiteral("ctable")].toString(), QLatin1String("fitemssA1"));
    EXPECT_EQ(cls[QStringLiteral("cClasstable")].toString(), QLatin1String("fitemssA1class"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM fitemstructure WHERE citem_class = 'A1'")).toInt(), 4);

    // The rows are inserted without I_id, so the new table has to supply a positive and distinct
    // key by itself.
    for (const char* code : {"001", "002"})
        db->insertRow(QStringLiteral("fitemssA1"), {{QStringLiteral("citemcode"), QLatin1String(code)},
                                                    {QStringLiteral("citemname"), "项目"},
                                                    {QStringLiteral("citemccode"), "01"}});
    db->insertRow(QStringLiteral("fitemssA1class"), {{QStringLiteral("cItemCcode"), "01"}, {QStringLiteral("cItemCname"), "类"}});
    RecordSet ids = db->query(QStringLiteral("SELECT I_id FROM fitemssA1 ORDER BY citemcode"));
    ASSERT_EQ(ids.recordCount(), 2);
    EXPECT_GT(ids.at(0, QStringLiteral("I_id")).toInt64(), 0);
    EXPECT_NE(ids.at(0, QStringLiteral("I_id")).toInt64(), ids.at(1, QStringLiteral("I_id")).toInt64());
    EXPECT_FALSE(db->scalar(QStringLiteral("SELECT i_id FROM fitemssA1class")).isNull());
    // Code 001 is already taken. Here the refusal comes as DbError, while a repeated class code
    // below is expected as Error.
    EXPECT_THROW(db->insertRow(QStringLiteral("fitemssA1"), {{QStringLiteral("citemcode"), "001"}}), DbError);

    EXPECT_THROW(AddItemClass(*db, QStringLiteral("A1"), QStringLiteral("again"), QStringLiteral("22")), Error);
    // Codes that differ only in case count as the same class, so a1 is refused once A1 exists.
    EXPECT_THROW(AddItemClass(*db, QStringLiteral("a1"), QStringLiteral("other case"), QStringLiteral("22")), Error);
}

TEST_F(AccountYearTest, ItemClassCodeThatCannotNameATableIsRefused)
{
    // Covers an empty code, one of three letters, and codes with punctuation, a space, a quote or
    // characters outside ASCII. The two-character A1 above is accepted.
    for (const char* code : {"", "ABC", "1;", "a b", "项目", "0'"}) {
        SCOPED_TRACE(code);
        EXPECT_THROW(AddItemClass(*db, QString::fromUtf8(code), QStringLiteral("x"), QStringLiteral("22")), Error);
    }
    // A refusal must leave no half-made class behind, neither its own row nor its structure rows.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM fitem")).toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM fitemstructure")).toInt(), 0);
}

}  // namespace
