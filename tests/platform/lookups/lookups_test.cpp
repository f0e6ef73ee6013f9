// Archive and currency look-ups on an account connection: which entry a
// typed text names, and which rate a date takes.
#include "platform/lookups/ArchiveLookups.h"
#include "platform/lookups/CurrencyLookups.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Checks how a typed text is resolved to an archive code, how missing names, entries and partners
// are reported, and which exchange rate a period or a day takes. Each test fills the tables it
// needs in a fresh account database through add(), then calls the look-ups on the same connection.
// Rows are chosen so that competing rules would give different answers.
class LookupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<TestDatabase>(SchemaKind::Account);
        conn = account->connect();
    }
    Db& db() { return *conn; }
    void add(const char* table, std::initializer_list<std::pair<const char*, SqlValue>> values)
    {
        // Only the columns named by the caller go into the insert, so a test leaves a field unset
        // by not listing it.
        ColumnValues cv;
        for (const auto& [k, v] : values) cv.emplace_back(QString::fromLatin1(k), v);
        db().insertRow(QString::fromLatin1(table), cv);
    }
    void customer(const char* code, const char* name, const char* abbr, int iid)
    {
        add("Customer", {{"cCusCode", code}, {"cCusName", name}, {"cCusAbbName", abbr}, {"iid", iid}});
    }

    // Declared before the connection so that it is destroyed after it.
    std::unique_ptr<TestDatabase> account;
    std::unique_ptr<Db> conn;
};

TEST_F(LookupsTest, ATypedTextNamesTheCodeBeforeTheNameBeforeTheShortName)
{
    // "B" is one customer's code, another's name and a third's short name.
    customer("B", "北方", "北", 1);
    customer("C2", "B", "丙", 2);
    // With these three rows "B" gives code B by code, C2 by name and C1 by short name, so the
    // answer shows which match came first.
    customer("C1", "甲", "B", 3);
    customer("D2", "东方", "东", 4);
    // D1 goes in after D2 with the same name, so taking the first row inserted would give D2
    // instead of the expected D1.
    customer("D1", "东方", "东一", 5);
    struct Case {
        const char* name;
        QString text;
        QString want;
    };
    const Case cases[] = {
        {"code wins", "B", "B"},
        {"name before short name", "丙", "C2"},
        {"short name", "北", "B"},
        {"the lowest code of a shared name", "东方", "D1"},
        {"blanks around it", "  甲 ", "C1"},
        {"nothing", "西方", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findArchiveCode(db(), Archive::Customer, c.text), c.want);
    }
    // The same text finds nothing among vendors, because the matching rows are all in the customer
    // table.
    EXPECT_EQ(findArchiveCode(db(), Archive::Vendor, QStringLiteral("B")), QString());
}

TEST_F(LookupsTest, NamesAndPartnersSayNotFound)
{
    customer("C1", "甲公司", "甲", 1);
    add("Department", {{"cDepCode", "01"}, {"cDepName", "销售部"}, {"iDepGrade", 1}, {"bDepEnd", 1}});
    // This department is stored without a name. archiveName gives an empty text for it and for the
    // absent 03 alike, so only archiveHas tells the two apart.
    add("Department", {{"cDepCode", "02"}, {"iDepGrade", 1}, {"bDepEnd", 1}});
    EXPECT_EQ(archiveName(db(), Archive::Department, QStringLiteral("01")), QStringLiteral("销售部"));
    EXPECT_EQ(archiveName(db(), Archive::Department, QStringLiteral("02")), QString());
    EXPECT_EQ(archiveName(db(), Archive::Department, QStringLiteral("03")), QString());
    EXPECT_TRUE(archiveHas(db(), Archive::Department, QStringLiteral("02")));
    EXPECT_FALSE(archiveHas(db(), Archive::Department, QStringLiteral("03")));

    // The flag chooses the partner table: false finds C1 among the customers, and true does not
    // find it among the vendors.
    const auto found = readPartner(db(), false, QStringLiteral("C1"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->abbr, QStringLiteral("甲"));
    EXPECT_TRUE(found->department.isEmpty());
    EXPECT_FALSE(readPartner(db(), true, QStringLiteral("C1")).has_value());
    EXPECT_FALSE(readPayCondition(db(), QStringLiteral("01")).has_value());
}

TEST_F(LookupsTest, RatesComeFromThePeriodOrTheLatestDayBefore)
{
    add("foreigncurrency", {{"cexch_name", "美元"}, {"cexch_code", "USD"}, {"bcal", 1}, {"idec", 4}});
    add("foreigncurrency", {{"cexch_name", "日元"}, {"cexch_code", "JPY"}, {"bcal", 0}});
    // In the rows of type 2 cdate holds a period number, in those of type 1 a day. The two kinds
    // share the table, and each look-up must keep to its own.
    add("exch", {{"cexch_name", "美元"}, {"iType", 2}, {"cdate", "3"}, {"nflat", 7.1}});
    add("exch", {{"cexch_name", "美元"}, {"iType", 1}, {"cdate", "2024-03-01"}, {"nflat", 7.2}});
    add("exch", {{"cexch_name", "美元"}, {"iType", 1}, {"cdate", "2024-03-10"}, {"nflat", 7.3}});

    struct Case {
        const char* name;
        double got;
        double want;
    };
    // The look-ups run while this array is built, so each case holds a result and not its input.
    // March 9 lies between the two daily rates and takes 7.2 from March 1; February 29 has no
    // earlier day and gives 0.
    const Case cases[] = {
        {"period rate", periodRate(db(), QStringLiteral("美元"), 3), 7.1},
        {"no period rate", periodRate(db(), QStringLiteral("美元"), 4), 0.0},
        {"on the day", dailyRate(db(), QStringLiteral("美元"), QDate(2024, 3, 10)), 7.3},
        {"between two days", dailyRate(db(), QStringLiteral("美元"), QDate(2024, 3, 9)), 7.2},
        {"before the first day", dailyRate(db(), QStringLiteral("美元"), QDate(2024, 2, 29)), 0.0},
        {"a currency without rates", dailyRate(db(), QStringLiteral("日元"), QDate(2024, 3, 9)), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.got, c.want);
    }
    EXPECT_TRUE(multipliesRate(db(), QStringLiteral("美元")));
    EXPECT_FALSE(multipliesRate(db(), QStringLiteral("日元")));
    // An unknown currency gives false just as a dividing one does, so false alone does not show
    // that the currency exists.
    EXPECT_FALSE(multipliesRate(db(), QStringLiteral("英镑")));
    EXPECT_EQ(currencyDecimals(db(), QStringLiteral("美元")), 4);
    // The row leaves idec out, and the answer is no value rather than 0, which would mean a
    // currency without decimals.
    EXPECT_EQ(currencyDecimals(db(), QStringLiteral("日元")), std::nullopt);
    EXPECT_TRUE(foreignCurrencyExists(db(), QStringLiteral("日元")));
    EXPECT_FALSE(foreignCurrencyExists(db(), QStringLiteral("人民币")));
}

}  // namespace
