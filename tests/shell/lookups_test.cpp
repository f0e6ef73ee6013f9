/*
 * Runs the archive, currency, document and combo-box lookups against a small set of database rows
 * and compares the results with values that follow from those rows. SetUp inserts the rows and
 * puts SysInfo on the receivables side, "AR"; a test that needs the other side calls payables()
 * and repeats a lookup to show what changes with it. Fixture and globals share one SysInfo, so an
 * option set in a test needs no second assignment. Text results go through tables of named cases
 * with deferred calls, run by expectTexts. The tests on type codes and product values use no
 * fixture.
 */
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/SysInfo.h"
#include "shell/Amounts.h"
#include "shell/Lookups.h"
#include "support/SessionFixture.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {


// A small account set: archives with a code holding an apostrophe, Null
// columns where the lookups must count them as not found.
class LookupsTest : public test::SessionFixture {
protected:
    void SetUp() override
    {
        // The inserts below go through the inherited db(), so the base fixture has to be set up
        // before them.
        SessionFixture::SetUp();
        info = std::make_shared<SysInfo>();
        info->setSysID(QStringLiteral("AR"));
        // Shares the object rather than a copy: later setSysID and setOption calls on info are
        // seen through g as well.
        g.gSysInfo = info;

        add("Department", {{"cDepCode", "01"}, {"cDepName", "销售部"}, {"iDepGrade", 1}, {"bDepEnd", 0}});
        add("Department", {{"cDepCode", "0101"}, {"cDepName", "销售一部"}, {"iDepGrade", 2}, {"bDepEnd", 1}});
        // This row exists but has neither name nor leaf flag, so it separates "row found, column
        // Null" from "no row", for which the tests use code "99".
        add("Department", {{"cDepCode", "02"}, {"cDepName", kNull}, {"bDepEnd", kNull}});
        add("Person", {{"cPersonCode", "P1"}, {"cPersonName", "张三"}, {"cDepCode", "01"}});
        add("SettleStyle", {{"cSSCode", "1"}, {"cSSName", "现金"}, {"bSSEnd", 1}});
        add("SettleStyle", {{"cSSCode", "2"}, {"cSSName", "支票"}, {"bSSEnd", 0}});
        // The currency rows differ in bcal and idec on purpose: 1 and 4, 0 and 0, Null and Null. A
        // stored zero and a Null can then be told apart in the decimals tests.
        add("foreigncurrency", {{"cexch_name", "美元"}, {"cexch_code", "USD"}, {"bcal", 1}, {"idec", 4}});
        add("foreigncurrency", {{"cexch_name", "日元"}, {"cexch_code", "JPY"}, {"bcal", 0}, {"idec", 0}});
        add("foreigncurrency", {{"cexch_name", "港币"}, {"cexch_code", "HKD"}, {"idec", kNull}, {"bcal", kNull}});
        // Only the combo test depends on this row: its iotherused of -1 must keep it out of the
        // currency list.
        add("foreigncurrency", {{"cexch_name", "旧币"}, {"cexch_code", "OLD"}, {"iotherused", -1}});
        add("InventoryClass", {{"cInvCCode", "01"}, {"cInvCName", "原料"}, {"bInvCEnd", 1}});
        // Cost and price differ so that a result shows which column was read: 12.5 is expected on
        // receivables, 14.25 on payables.
        add("Inventory", {{"cInvCode", "I'01"}, {"cInvName", "钢板"}, {"cInvAddCode", "GB"}, {"cInvCCode", "01"},
                          {"dEDate", QDate(2030, 6, 30)}, {"iInvSCost", 12.5}, {"iInvSPrice", 14.25}});
        // Null expiry date on an existing item; the lookup must answer with a far-off date here,
        // but with an invalid date for an item that does not exist.
        add("Inventory", {{"cInvCode", "I02"}, {"cInvName", "螺丝"}, {"dEDate", kNull}});
        add("CustomerClass", {{"cCCCode", "01"}, {"cCCName", "批发"}, {"bCCEnd", 1}});
        add("VendorClass", {{"cVCCode", "01"}, {"cVCName", "原料商"}, {"bVCEnd", 0}});
        add("DistrictClass", {{"cDCCode", "01"}, {"cDCName", "华北"}, {"bDCEnd", 1}});
        add("fitem", {{"citem_class", "00"}, {"citem_name", "项目"}});
        add("fitem", {{"citem_class", "97"}, {"citem_name", "现金流量"}});
        // Condition "0" is what a customer without a condition falls back to. Its 10 days differ
        // from the 30 of "01", so the fallback is visible in the credit days.
        add("PayCondition", {{"cPayCode", "0"}, {"cPayName", "默认"}, {"iPayCreDays", 10}});
        // The second term has a rate of 9.0 but Null days. If Null were read as a number of days
        // that can match, 9.0 would turn up in the discount test.
        add("PayCondition", {{"cPayCode", "01"}, {"cPayName", "2/10,1/20,n/30"}, {"iPayCreDays", 30},
                             {"iPayFaDays1", 10}, {"iPayFaRate1", 2.0}, {"iPayFaDays2", kNull}, {"iPayFaRate2", 9.0},
                             {"iPayFaDays3", 20}, {"iPayFaRate3", 1.0}, {"iPayFaDays4", 30}, {"iPayFaRate4", 0.0}});
        add("Customer", {{"cCusCode", "C'01"}, {"cCusName", "华联"}, {"cCusAbbName", "华联商厦"}, {"cCCCode", "01"},
                         {"cDCCode", "01"}, {"cCusDepart", "01"}, {"cCusPPerson", kNull}, {"cCusPayCond", "01"}});
        // The empty name is deliberate: a search for an empty string compared directly with
        // cCusName would hit this row, yet GetCusCode must return nothing for it.
        add("Customer", {{"cCusCode", "C02"}, {"cCusName", ""}, {"cCusAbbName", "无名"}, {"cCusPayCond", kNull}});
        add("Vendor", {{"cVenCode", "V01"}, {"cVenName", "宝钢"}, {"cVenAbbName", "宝钢股份"}, {"cVCCode", "01"},
                       {"cDCCode", "01"}, {"cVenDepart", "0101"}, {"cVenPPerson", "P1"}, {"cVenPayCond", "01"}});
        add("Vendor", {{"cVenCode", "V02"}, {"cVenName", "散户"}, {"cVenPayCond", kNull}});
        add("Bank", {{"cBCode", "01"}, {"cBName", "工商银行"}});
        add("code", {{"ccode", "1122"}, {"ccode_name", "应收账款"}, {"cother", "AR"}, {"bend", 1}});
        // Inserted after 1122 although its code is lower, so the account combo list passes only if
        // its entries come out in code order and not in the order of insertion.
        add("code", {{"ccode", "1121"}, {"ccode_name", "应收票据"}, {"cother", "AR"}, {"bend", 1}});
        add("code", {{"ccode", "1123"}, {"ccode_name", "预付账款"}, {"cother", "AP"}, {"bend", 1}});
        // A parent account of the receivables kind: it passes the cother test and must be dropped
        // from the combo list because of bend 0 alone.
        add("code", {{"ccode", "11"}, {"ccode_name", "往来"}, {"cother", "AR"}, {"bend", 0}});
        add("GL_bDigest", {{"cid", "01"}, {"ctext", "收回货款"}});
        add("userdef", {{"cClass", "存货"}, {"cItem", "自由项1"}, {"CitemName", "颜色"}});
        // A row whose display name is empty. GetUserDefName has to treat it like a missing row and
        // return no value, not an empty string.
        add("userdef", {{"cClass", "存货"}, {"cItem", "自由项2"}, {"CitemName", ""}});
        // Style "1" with the local currency occurs once per side, as 1001 for AR and 1002 for AP,
        // so a lookup that ignored cFlag would give the wrong account on one of them.
        add("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "人民币"}, {"cCode", "1001"}, {"cFlag", "AR"}});
        add("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "美元"}, {"cCode", "100201"}, {"cFlag", "AR"}});
        add("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AP"}});
    }

    // Table and column names pass through fromLatin1, so they must stay within Latin-1; Chinese
    // text belongs in the values. A column left out of the list is not part of the insert, unlike
    // one given as kNull.
    void add(const char* table, std::initializer_list<std::pair<const char*, SqlValue>> values)
    {
        ColumnValues cv;
        for (const auto& [k, v] : values) cv.emplace_back(QString::fromLatin1(k), v);
        db().insertRow(QString::fromLatin1(table), cv);
    }

    // The side is held in two places, g.sysId and SysInfo, and both are switched so that they
    // agree. The rows stay as they are, so a lookup repeated afterwards differs through the side
    // alone. It lasts until the end of the test; there is no way back to receivables.
    void payables()
    {
        g.sysId = QStringLiteral("AP");
        info->setSysID(QStringLiteral("AP"));
    }

    std::shared_ptr<SysInfo> info;
};

// The call is stored, not its result, so the lookup runs inside the loop of expectTexts, under the
// trace with the case's name and with the side that is set at that moment.
struct TextCase {
    const char* name;
    std::function<QString()> got;
    QString want;
};

// Uses EXPECT, so one wrong case does not stop the rest. QString's == takes a null and an empty
// string as equal, so a wanted QString() is met by either.
void expectTexts(const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got(), c.want);
    }
}

// Placed unescaped between the quotes of a WHERE clause, this text would make the condition true
// for all rows and some name would come back. An empty result shows it was compared as one value.
const QString kQuote = QStringLiteral("x' OR '1'='1");

// Covers hits only, on the receivables side. Where a lookup takes a second argument, 0 asks for
// the name and another value for the code: GetInvClass is called with 7 and still returns the
// code.
TEST_F(LookupsTest, TextLookupsFindByCodeOrName)
{
    // Some cases fix which columns are searched. "华联商厦" is a short name and "C'01" a code, and
    // GetCusName answers "华联" to both. GetInvCodeName finds the item "I'01" by its additional code
    // "GB" as well as by its name.
    expectTexts({
        {"department name", [] { return GetDeptName(QStringLiteral("0101")); }, QStringLiteral("销售一部")},
        {"person name", [] { return GetPersonName(QStringLiteral("P1")); }, QStringLiteral("张三")},
        {"settle style name, code trimmed", [] { return GetSSName(QStringLiteral(" 2 ")); }, QStringLiteral("支票")},
        {"settle style code, name trimmed", [] { return GetSSCode(QStringLiteral("现金 ")); }, QStringLiteral("1")},
        {"inventory code by name", [] { return GetInvCode(QStringLiteral("钢板")); }, QStringLiteral("I'01")},
        {"inventory name", [] { return GetInvName(QStringLiteral("I'01")); }, QStringLiteral("钢板")},
        {"inventory class of an inventory", [] { return GetInvCCode(QStringLiteral("I'01")); }, QStringLiteral("01")},
        {"inventory name by additional code", [] { return GetInvCodeName(QStringLiteral("GB"), 0); },
         QStringLiteral("钢板")},
        {"inventory code or name, code asked", [] { return GetInvCodeName(QStringLiteral("钢板"), 1); }, QStringLiteral("I'01")},
        {"inventory class name by code", [] { return GetInvClass(QStringLiteral("01"), 0); }, QStringLiteral("原料")},
        {"inventory class code by name", [] { return GetInvClass(QStringLiteral("原料"), 7); }, QStringLiteral("01")},
        {"district name", [] { return GetDistrictClass(QStringLiteral("01"), 0); }, QStringLiteral("华北")},
        {"customer class code by name", [] { return GetCusClass(QStringLiteral("批发"), 1); }, QStringLiteral("01")},
        {"vendor class name by code", [] { return GetVenClass(QStringLiteral("01"), 0); }, QStringLiteral("原料商")},
        {"item class name", [] { return GetItemClassName(QStringLiteral("97"), 0); }, QStringLiteral("现金流量")},
        {"item class code by name", [] { return GetItemClassName(QStringLiteral("项目"), 1); }, QStringLiteral("00")},
        {"customer name by short name", [] { return GetCusName(QStringLiteral("华联商厦")); }, QStringLiteral("华联")},
        {"customer name by code", [] { return GetCusName(QStringLiteral("C'01")); }, QStringLiteral("华联")},
        {"customer code by name", [] { return GetCusCode(QStringLiteral("华联")); }, QStringLiteral("C'01")},
        {"customer code by short name", [] { return GetCusCode(QStringLiteral("无名")); }, QStringLiteral("C02")},
        {"an empty name matches no customer", [] { return GetCusCode(QString()); }, QString()},
        {"vendor name", [] { return GetVenName(QStringLiteral("V01")); }, QStringLiteral("宝钢")},
        {"vendor code by short name", [] { return GetVenCode(QStringLiteral("宝钢股份")); }, QStringLiteral("V01")},
        {"customer class of a customer", [] { return GetCustomerClassCode(QStringLiteral("C'01")); },
         QStringLiteral("01")},
        {"vendor class of a vendor", [] { return GetVendorClassCode(QStringLiteral("V01")); }, QStringLiteral("01")},
        {"customer district", [] { return GetCusDistrict(QStringLiteral("C'01")); }, QStringLiteral("01")},
        {"vendor district", [] { return GetVenDistrict(QStringLiteral("V01")); }, QStringLiteral("01")},
        {"bank name", [] { return GetBankName(QStringLiteral("01")); }, QStringLiteral("工商银行")},
        {"bank code", [] { return GetBankCode(QStringLiteral("工商银行")); }, QStringLiteral("01")},
        {"payment name, code trimmed", [] { return GetPayName(QStringLiteral(" 01")); },
         QStringLiteral("2/10,1/20,n/30")},
        {"payment code", [] { return GetPayCode(QStringLiteral("默认")); }, QStringLiteral("0")},
        {"account name", [] { return GetAccountName(QStringLiteral("1122")); }, QStringLiteral("应收账款")},
        {"summary by id", [] { return GetDigest(QStringLiteral("01")); }, QStringLiteral("收回货款")},
        {"summary by text", [] { return GetDigest(QStringLiteral("收回货款")); }, QStringLiteral("收回货款")},
        {"currency code of a code-name entry", [] { return GetExchNameCode(QStringLiteral("美元 USD"), 1); },
         QStringLiteral("USD")},
        {"currency name of a code", [] { return GetExchNameCode(QStringLiteral(" JPY"), 0); },
         QStringLiteral("日元")},
    });
}

// The defaults differ from lookup to lookup and callers build on them, so a change that makes them
// uniform breaks this test.
TEST_F(LookupsTest, NotFoundGivesTheDefaultsCallersRelyOn)
{
    // Empty text is the usual answer. GetDigest is the exception: it hands back its own input, so
    // a summary typed freely is kept although no row holds it.
    expectTexts({
        {"department", [] { return GetDeptName(QStringLiteral("99")); }, QString()},
        {"Null department name", [] { return GetDeptName(QStringLiteral("02")); }, QString()},
        {"settle style", [] { return GetSSName(QStringLiteral("9")); }, QString()},
        {"inventory", [] { return GetInvCodeName(QStringLiteral("none"), 0); }, QString()},
        {"customer class", [] { return GetCusClass(QStringLiteral("99"), 0); }, QString()},
        {"customer", [] { return GetCusName(QStringLiteral("none")); }, QString()},
        {"payment name", [] { return GetPayName(QStringLiteral("99")); }, QString()},
        {"account", [] { return GetAccountName(QStringLiteral("9999")); }, QString()},
        {"summary falls back to the text", [] { return GetDigest(QStringLiteral("随便写的")); },
         QStringLiteral("随便写的")},
        {"currency", [] { return GetExchNameCode(QStringLiteral("XXX"), 0); }, QString()},
        {"type name", [] { return GetVouchTypeName(QStringLiteral("QQ"), 0); }, QString()},
        // A typed apostrophe is a value like any other.
        {"apostrophe in a name", [] { return GetCusName(kQuote); }, QString()},
        {"apostrophe in a code", [] { return GetDeptName(kQuote); }, QString()},
    });
    // GetExchDec does not go below 1: a stored 0, a Null and an unknown currency all give 1, and a
    // stored 4 stays 4.
    EXPECT_EQ(GetExchDec(QStringLiteral("日元")), 1);   // stored 0
    EXPECT_EQ(GetExchDec(QStringLiteral("港币")), 1);   // stored Null
    EXPECT_EQ(GetExchDec(QStringLiteral("英镑")), 1);   // unknown
    EXPECT_EQ(GetExchDec(QStringLiteral("美元")), 4);
    // GetExchDigits uses the same column with other rules: a stored 0 is a real answer, while Null
    // and an unknown currency give 2. Yen is therefore 1 in one function and 0 in the other, and
    // they cannot stand in for each other.
    EXPECT_EQ(GetExchDigits(QStringLiteral("英镑")), 2);
    EXPECT_EQ(GetExchDigits(QStringLiteral("港币")), 2);
    EXPECT_EQ(GetExchDigits(QStringLiteral("日元")), 0);
    EXPECT_TRUE(GetExchCal(QStringLiteral("美元")));
    EXPECT_FALSE(GetExchCal(QStringLiteral("日元")));
    // Null and an unknown currency both count as false, the same answer as a stored 0. ToNatAmount
    // is tested below with one currency of each flag.
    EXPECT_FALSE(GetExchCal(QStringLiteral("港币")));
    EXPECT_FALSE(GetExchCal(QStringLiteral("英镑")));

    // An unknown settle style counts as a leaf here, whereas an unknown department does not.
    // IsEndCode answers false for the same missing style, as the leaf test shows.
    EXPECT_TRUE(IsSSEnd(QStringLiteral("9")));
    EXPECT_TRUE(IsSSEnd(QStringLiteral("1")));
    EXPECT_FALSE(IsSSEnd(QStringLiteral("2")));
    EXPECT_FALSE(IsDeptEnd(QStringLiteral("99")));
    EXPECT_FALSE(IsDeptEnd(QStringLiteral("02")));
    EXPECT_TRUE(IsDeptEnd(QStringLiteral("0101")));

    EXPECT_EQ(GetInvEndDate(QStringLiteral("I'01")), QDate(2030, 6, 30));
    // Null means the item has no expiry, expressed as 9999-12-31, so a plain date comparison
    // treats it as still valid. The invalid date in the next check is kept for "no such item".
    EXPECT_EQ(GetInvEndDate(QStringLiteral("I02")), QDate(9999, 12, 31));
    EXPECT_FALSE(GetInvEndDate(QStringLiteral("none")).isValid());

    EXPECT_EQ(GetUserDefName(QStringLiteral("存货"), QStringLiteral("自由项1")), QStringLiteral("颜色"));
    // Row with an empty name, then no row at all: both come back without a value, so the caller
    // needs one check for the two.
    EXPECT_FALSE(GetUserDefName(QStringLiteral("存货"), QStringLiteral("自由项2")).has_value());
    EXPECT_FALSE(GetUserDefName(QStringLiteral("存货"), QStringLiteral("自由项3")).has_value());
}

// The return value says whether the row exists, not whether its columns are filled: "02" has a
// Null name and flag and still returns true.
TEST_F(LookupsTest, DepartmentRecordIsFilledOnlyWhenFound)
{
    DeptRecord rec;
    ASSERT_TRUE(GetDeptInfo(QStringLiteral("0101"), rec));
    EXPECT_EQ(rec.cDepCode, QStringLiteral("0101"));
    EXPECT_EQ(rec.cDepName, QStringLiteral("销售一部"));
    EXPECT_EQ(rec.iDepGrade, 2);
    EXPECT_TRUE(rec.bDepEnd);

    // Reuses the record filled from "0101", whose flag was true. The false below proves that a
    // Null is written over the old value and not skipped.
    ASSERT_TRUE(GetDeptInfo(QStringLiteral("02"), rec));
    EXPECT_FALSE(rec.bDepEnd);  // Null counts false

    // Preset with values that differ from a fresh record, so clearing the output on a miss would
    // show. Callers may keep their earlier contents when the function returns false.
    DeptRecord untouched{QStringLiteral("keep"), QStringLiteral("me"), 7, true};
    EXPECT_FALSE(GetDeptInfo(QStringLiteral("99"), untouched));
    EXPECT_EQ(untouched.cDepCode, QStringLiteral("keep"));
    EXPECT_EQ(untouched.iDepGrade, 7);
    EXPECT_TRUE(untouched.bDepEnd);
}

// One code is looked up among customers or among vendors depending on the session's side, while
// the functions named for customers or vendors work on their own table on either side.
TEST_F(LookupsTest, PartnerDefaultsAndCreditDaysFollowTheSide)
{
    // Non-empty start values, so that the Null person of C'01 must really be written as an empty
    // string.
    QString dept = QStringLiteral("old");
    QString person = QStringLiteral("old");
    ASSERT_TRUE(GetDwDeptPerson(QStringLiteral("C'01"), dept, person));
    EXPECT_EQ(dept, QStringLiteral("01"));
    EXPECT_EQ(person, QString());  // Null as empty
    // V01 is a vendor and the side is receivables, so nothing is found. Unlike GetDeptInfo, this
    // function empties its outputs on a miss, and the "01" from the call before must be gone.
    EXPECT_FALSE(GetDwDeptPerson(QStringLiteral("V01"), dept, person));
    EXPECT_TRUE(dept.isEmpty() && person.isEmpty());

    EXPECT_EQ(GetCusCreditDays(QStringLiteral("C'01")), 30);
    // The two sides treat a Null condition differently. Customer C02 falls back to condition "0"
    // and gets its 10 days; vendor V02 has no such fallback and gets 0.
    EXPECT_EQ(GetCusCreditDays(QStringLiteral("C02")), 10);  // no condition reads as "0"
    EXPECT_EQ(GetCusCreditDays(QStringLiteral("none")), 0);
    EXPECT_EQ(GetVenCreditDays(QStringLiteral("V01")), 30);
    EXPECT_EQ(GetVenCreditDays(QStringLiteral("V02")), 0);
    EXPECT_EQ(GetPayCreditDays(QStringLiteral("01 ")), 30);
    EXPECT_EQ(GetPayCreditDays(QStringLiteral("99")), 0);
    const QDate d(2024, 1, 31);
    // Days are counted by the calendar: 30 days from 31 January 2024 pass 29 February, a leap day,
    // and end on 1 March. Zero days or an unknown condition return the start date unchanged.
    EXPECT_EQ(AddCusCreditDays(QStringLiteral("C'01"), d), QDate(2024, 3, 1));
    EXPECT_EQ(AddVenCreditDays(QStringLiteral("V02"), d), d);
    EXPECT_EQ(GetDueDate(d, QStringLiteral("0")), QDate(2024, 2, 10));
    EXPECT_EQ(GetDueDate(d, QStringLiteral("99")), d);

    EXPECT_DOUBLE_EQ(GetInvRefCost(QStringLiteral("I'01")), 12.5);
    EXPECT_DOUBLE_EQ(GetInvRefCost(QStringLiteral("none")), 0.0);
    // "01" is a customer class and also a vendor class. The same call after payables() returns the
    // vendor class's name.
    EXPECT_EQ(GetDwClass(QStringLiteral("01"), 0), QStringLiteral("批发"));

    payables();
    ASSERT_TRUE(GetDwDeptPerson(QStringLiteral("V01"), dept, person));
    EXPECT_EQ(dept, QStringLiteral("0101"));
    EXPECT_EQ(person, QStringLiteral("P1"));
    EXPECT_DOUBLE_EQ(GetInvRefCost(QStringLiteral("I'01")), 14.25);
    EXPECT_EQ(GetDwClass(QStringLiteral("01"), 0), QStringLiteral("原料商"));
}

// Terms are tried in order, and the first whose days are not below the days elapsed gives the
// rate. The option DispCurAgio must be on, or the rate is 0 whatever the condition says.
TEST_F(LookupsTest, CashDiscountRateTakesTheFirstTermReached)
{
    info->setOption(QStringLiteral("DispCurAgio"), QStringLiteral("True"));
    struct Case { const char* name; int days; double rate; };
    // Traced for 11 days: the first term ends at 10, the second has no days and is skipped, the
    // third reaches 20 and gives 1.0. At 25 days the fourth term matches with its own rate 0, and
    // at 31 none does, which gives 0 too.
    const Case cases[] = {
        {"on the first term's last day", 10, 2.0},
        {"before the first term", 0, 2.0},
        {"a term without days never matches", 11, 1.0},
        {"on the third term's day", 20, 1.0},
        {"fourth term", 25, 0.0},
        {"after every term", 31, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh variable for each case, because GetAgioRate takes the code by reference and may
        // change it, as the padded code below shows.
        QString code = QStringLiteral("01");
        EXPECT_DOUBLE_EQ(GetAgioRate(code, c.days), c.rate);
    }
    QString padded = QStringLiteral("  01 ");
    EXPECT_DOUBLE_EQ(GetAgioRate(padded, 5), 2.0);
    EXPECT_EQ(padded, QStringLiteral("01"));  // trimmed for the caller
    QString unknown = QStringLiteral("99");
    EXPECT_DOUBLE_EQ(GetAgioRate(unknown, 5), 0.0);

    // Same condition and days that gave 2.0 a few lines above, now with the option off: the stored
    // terms no longer count.
    info->setOption(QStringLiteral("DispCurAgio"), QStringLiteral("False"));
    QString code = QStringLiteral("01");
    EXPECT_DOUBLE_EQ(GetAgioRate(code, 5), 0.0);
}

// Side, style and currency must all match. Leaving the currency out means the local one, and a
// currency that is given but has no row does not fall back to it.
TEST_F(LookupsTest, SettleStyleAccountWithoutCurrencyIsTheLocalCurrencys)
{
    EXPECT_EQ(LocalCurrencyName(), QStringLiteral("人民币"));
    EXPECT_EQ(GetSStyleKm(QStringLiteral("1")), QStringLiteral("1001"));
    EXPECT_EQ(GetSStyleKm(QStringLiteral("1"), QStringLiteral("美元")), QStringLiteral("100201"));
    EXPECT_EQ(GetSStyleKm(QStringLiteral("1"), QStringLiteral("日元")), QString());
    EXPECT_EQ(GetSStyleKm(QStringLiteral("2")), QString());
    payables();
    EXPECT_EQ(GetSStyleKm(QStringLiteral("1")), QStringLiteral("1002"));
    // The row for US dollars is marked AR, so on payables it is not found, and 100201 must not
    // leak across.
    EXPECT_EQ(GetSStyleKm(QStringLiteral("1"), QStringLiteral("美元")), QString());
}

// The currency decides first: local or empty returns the amount as it is, ignoring both rate and
// decimals. For a foreign one, bcal picks multiplication or division, and the result is then
// rounded.
TEST_F(LookupsTest, LocalAmountsStayAsTheyAreForeignOnesAreConverted)
{
    // Four decimals, so that rounding to the 2 passed below would be noticed.
    const Money amount = *Money::parse(QStringLiteral("100.0055"));
    EXPECT_EQ(ToNatAmount(amount, QStringLiteral("人民币"), 7.0, 2), amount);  // not rounded
    EXPECT_EQ(ToNatAmount(amount, QString(), 7.0, 2), amount);
    // A rate of 0 leaves the amount at 100 instead of turning it into 0.
    EXPECT_EQ(ToNatAmount(Money::fromWhole(100), QStringLiteral("美元"), 0.0, 2), Money::fromWhole(100));
    // bcal is 0 for this currency, so the amount is divided by the rate: 100 / 8 = 12.5.
    EXPECT_EQ(ToNatAmount(Money::fromWhole(100), QStringLiteral("日元"), 8.0, 2), *Money::parse(QStringLiteral("12.5")));
    // bcal is 1, so the amount is multiplied: 100.0055 * 7 = 700.0385, rounded to 700.04.
    EXPECT_EQ(ToNatAmount(amount, QStringLiteral("美元"), 7.0, 2), *Money::parse(QStringLiteral("700.04")));
}

// Type names are found per side. An optional third argument names the side by letter, in either
// case; a letter that is not valid gives way to the session's own side.
TEST_F(LookupsTest, DocumentTypeNamesFollowTheSideLetter)
{
    // "专用发票" is the name of two types, 26 for receivables and 01 for payables, so name to code is
    // only unique together with the side. The same call returns 01 after payables().
    expectTexts({
        {"name of a code", [] { return GetVouchTypeName(QStringLiteral("R0"), 0); }, QStringLiteral("应收单")},
        {"code of a name", [] { return GetVouchTypeName(QStringLiteral("应收单"), 1); }, QStringLiteral("R0")},
        {"trimmed", [] { return GetVouchTypeName(QStringLiteral(" 48 "), 0); }, QStringLiteral("收款单")},
        {"other side's type not found", [] { return GetVouchTypeName(QStringLiteral("P0"), 0); }, QString()},
        {"given letter", [] { return GetVouchTypeName(QStringLiteral("P0"), 0, QStringLiteral("p")); },
         QStringLiteral("应付单")},
        {"bad letter replaced by this side's", [] { return GetVouchTypeName(QStringLiteral("P0"), 0, QStringLiteral("x")); },
         QString()},
        {"sales invoice of the same name is this side's", [] { return GetVouchTypeName(QStringLiteral("专用发票"), 1); },
         QStringLiteral("26")},
        {"type class", [] { return GetVouchTypeClass(QStringLiteral("收款单")); }, QStringLiteral("3")},
        {"type class of another side", [] { return GetVouchTypeClass(QStringLiteral("P0")); }, QString()},
    });
    payables();
    // With the invalid letter "x", "P0" now resolves, since the letter is replaced by the payables
    // side; on receivables the same call came back empty.
    expectTexts({
        {"endorsement is always a receivables name", [] { return GetVouchTypeName(QStringLiteral("9E"), 0); },
         QStringLiteral("票据背书")},
        {"bad letter on payables", [] { return GetVouchTypeName(QStringLiteral("P0"), 0, QStringLiteral("x")); },
         QStringLiteral("应付单")},
        {"payables invoice", [] { return GetVouchTypeName(QStringLiteral("专用发票"), 1); }, QStringLiteral("01")},
    });
    // "9K" is receivables only: found only through "9E"'s rule, not here.
    EXPECT_EQ(GetVouchTypeName(QStringLiteral("9K"), 0), QString());
}

// Runs without session or database, so the kind must follow from the type code alone. 0 is the
// answer for a code without a rule, the empty one included.
TEST(VouchKind, FixedRuleByTypeCode)
{
    struct Case { const char* type; int kind; };
    // Neighbours mark the limits of the rules: 26 and 29 give 1 but 25 gives 0, and 06 gives 2 but
    // 07 gives 0. 9E shares kind 7 with 50, while 9F has none.
    const Case cases[] = {
        {"R0", 3}, {"R9", 3}, {"P3", 4},  {"26", 1}, {"29", 1}, {"01", 2}, {"06", 2}, {"07", 0},
        {"11", 9}, {"13", 9}, {"48", 5},  {"49", 6}, {"50", 7}, {"9E", 7}, {"TP", 7}, {"60", 8},
        {"9F", 0}, {"", 0},   {"ZZ", 0},  {"25", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(GetVouchKind(QString::fromLatin1(c.type)), c.kind);
    }
}

// The kind number selects the archive. Code "01" exists in several of them and is a parent as a
// department, a leaf as a customer class and a parent again as a vendor class.
TEST_F(LookupsTest, LeafFlagsPerArchiveKind)
{
    struct Case { const char* name; QString code; int kind; bool leaf; };
    const Case cases[] = {
        {"department leaf", QStringLiteral("0101"), 1, true},
        {"department parent", QStringLiteral("01"), 1, false},
        {"account leaf", QStringLiteral("1122"), 3, true},
        {"account parent", QStringLiteral("11"), 3, false},
        {"settle style", QStringLiteral("1"), 23, true},
        {"missing settle style is no leaf here", QStringLiteral("9"), 23, false},
        {"customer class", QStringLiteral("01"), 26, true},
        {"vendor class", QStringLiteral("01"), 27, false},
        {"district", QStringLiteral("01"), 28, true},
        {"inventory class", QStringLiteral("01"), 29, true},
        {"apostrophe", kQuote, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsEndCode(c.code, c.kind), c.leaf);
    }
    // An unsupported kind raises an error instead of answering false, so a wrong number in a
    // caller is not mistaken for a parent code.
    EXPECT_THROW(IsEndCode(QStringLiteral("01"), 2), Error);
}

// The document type picks the table and the column for the auditor. The rows below give one
// document per table, with filled, empty and Null auditors.
TEST_F(LookupsTest, DocumentsExistAndAuditedByType)
{
    add("Ap_Vouch", {{"cLink", "R0001"}, {"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "0001"},
                     {"cCheckMan", "李四"}, {"cCoVouchType", "ZZ"}});
    add("Ap_Vouch", {{"cLink", "R0002"}, {"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "0002"},
                     {"cCheckMan", ""}});
    add("SaleBillVouch", {{"cSBVCode", "S1"}, {"cVouchType", "26"}, {"cVerifier", "李四"}});
    add("PurBillVouch", {{"cPBVCode", "B1"}, {"cPBVBillType", "03"}, {"cPBVVerifier", kNull}});
    // Has a cCancelMan but no auditor. The two are separate states: IsCloseBillVerified(41) is
    // true while IsVouchAudited for the same bill is false.
    add("Ap_CloseBill", {{"Auto_ID", 41}, {"cFlag", "AR"}, {"cVouchType", "48"}, {"cVouchID", "K1"},
                         {"cCancelMan", "王五"}});
    // Belongs to the other side: VouchExists must not see it from receivables.
    add("Ap_CloseBill", {{"Auto_ID", 42}, {"cFlag", "AP"}, {"cVouchType", "49"}, {"cVouchID", "K2"}});
    add("Ap_CloseBills", {{"iID", 1}, {"cKm", "1122"}});
    add("Ap_Note", {{"cFlag", "AR"}, {"cVouchType", "50"}, {"cVouchID", "N1"}});
    add("Ap_Detail", {{"cFlag", "AR"}, {"cVouchType", "80"}, {"cVouchID", "D1"}});

    struct Case { const char* name; QString number; QString type; bool exists; };
    // A number counts only together with its type: 0001 exists as R0 but not as R1, and S1 as 26
    // but not as 27. Type 60 has no table to search and gives false rather than an error.
    const Case cases[] = {
        {"other document", QStringLiteral("0001"), QStringLiteral("R0"), true},
        {"other document of another type", QStringLiteral("0001"), QStringLiteral("R1"), false},
        {"sales invoice", QStringLiteral("S1"), QStringLiteral("26"), true},
        {"sales invoice of another type", QStringLiteral("S1"), QStringLiteral("27"), false},
        {"purchase invoice", QStringLiteral("B1"), QStringLiteral("03"), true},
        {"receipt of this side", QStringLiteral("K1"), QStringLiteral("48"), true},
        {"payment of the other side", QStringLiteral("K2"), QStringLiteral("49"), false},
        {"note", QStringLiteral("N1"), QStringLiteral("50"), true},
        {"ledger row", QStringLiteral("D1"), QStringLiteral("80"), true},
        {"type without a table", QStringLiteral("0001"), QStringLiteral("60"), false},
        {"apostrophe", kQuote, QStringLiteral("R0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VouchExists(c.number, c.type), c.exists);
    }

    EXPECT_TRUE(IsVouchAudited(QStringLiteral("R0"), QStringLiteral("0001")));
    EXPECT_FALSE(IsVouchAudited(QStringLiteral("R0"), QStringLiteral("0002")));  // empty auditor
    // No such document: it reads as not audited, so false does not prove that the document exists.
    EXPECT_FALSE(IsVouchAudited(QStringLiteral("R0"), QStringLiteral("0003")));
    EXPECT_TRUE(IsVouchAudited(QStringLiteral("26"), QStringLiteral("S1")));
    EXPECT_FALSE(IsVouchAudited(QStringLiteral("03"), QStringLiteral("B1")));
    EXPECT_FALSE(IsVouchAudited(QStringLiteral("48"), QStringLiteral("K1")));
    EXPECT_EQ(GetCoVouchType(QStringLiteral("R0"), QStringLiteral("0001")), QStringLiteral("ZZ"));
    EXPECT_EQ(GetCoVouchType(QStringLiteral("48"), QStringLiteral("K1")), QString());
    EXPECT_TRUE(IsCloseBillVerified(41));
    EXPECT_FALSE(IsCloseBillVerified(42));
    EXPECT_FALSE(IsCloseBillVerified(43));
    // add() gave a value for iID but none for ID, the key that GetCloseLineAccount expects, so it
    // is read back. With one line inserted, the next number belongs to no row.
    const qint64 line = db().scalar(QStringLiteral("SELECT ID FROM Ap_CloseBills")).toLongLong();
    EXPECT_EQ(GetCloseLineAccount(line), QStringLiteral("1122"));
    EXPECT_EQ(GetCloseLineAccount(line + 1), QString());
}

// Entries are compared as whole strings because their layout matters: code, two blanks, name,
// where a code is shown at all.
TEST_F(LookupsTest, ComboEntries)
{
    const QStringList withAll = ExchComboEntries(true);
    ASSERT_GE(withAll.size(), 2);
    EXPECT_EQ(withAll.mid(0, 2), QStringList({QStringLiteral("所有币种"), QStringLiteral("人民币")}));
    EXPECT_EQ(withAll.mid(1), ExchComboEntries(false));
    // The local currency must come first; the order of the others is not fixed here, so both lists
    // are sorted before they are compared.
    QStringList foreign = ExchComboEntries(false);
    EXPECT_EQ(foreign.takeFirst(), QStringLiteral("人民币"));
    foreign.sort();
    QStringList wanted{QStringLiteral("日元"), QStringLiteral("港币"), QStringLiteral("美元")};
    wanted.sort();
    EXPECT_EQ(foreign, wanted);  // the hidden currency is left out

    // An empty class code lists every class, and the flag puts a blank entry in front. With "97"
    // and false, one entry is left and no blank.
    EXPECT_EQ(ItemClassComboEntries(QString(), true),
              QStringList({QString(), QStringLiteral("00  项目"), QStringLiteral("97  现金流量")}));
    EXPECT_EQ(ItemClassComboEntries(QStringLiteral("97"), false), QStringList({QStringLiteral("97  现金流量")}));

    EXPECT_EQ(VouchTypeComboEntries(QStringLiteral("YSD")),
              QStringList({QStringLiteral("00  所有类型"), QStringLiteral("R0  应收单")}));
    EXPECT_EQ(VouchTypeComboEntries(QStringLiteral("XSFP")),
              QStringList({QStringLiteral("00  所有类型"), QStringLiteral("26  专用发票"), QStringLiteral("27  普通发票"),
                           QStringLiteral("28  销售调拨单"), QStringLiteral("29  销售日报")}));
    // A group name that is not known gives the general list, still headed by the entry for all
    // types. ZZ is left out of it although documents can carry it as their cCoVouchType.
    const QStringList all = VouchTypeComboEntries(QStringLiteral("?"));
    EXPECT_EQ(all.first(), QStringLiteral("00  所有类型"));
    EXPECT_TRUE(all.contains(QStringLiteral("9E  票据背书")));
    EXPECT_FALSE(all.contains(QStringLiteral("ZZ  代垫费用")));

    // Parents are listed too: "支票" has bSSEnd 0.
    EXPECT_EQ(SSNameComboEntries(), QStringList({QStringLiteral("现金"), QStringLiteral("支票")}));
    EXPECT_EQ(ArApAccountComboEntries(), QStringList({QStringLiteral("1121  应收票据"), QStringLiteral("1122  应收账款")}));
    payables();
    EXPECT_EQ(ArApAccountComboEntries(), QStringList({QStringLiteral("1123  预付账款")}));
}

// Needs no session: with no globals set up, the product is reported as "AR".
TEST(ProductInfo, FixedValues)
{
    ProductInfo p;
    GetProductInfo(p);
    EXPECT_EQ(p.cSysID, QStringLiteral("AR"));
    EXPECT_EQ(p.cVersion, QStringLiteral("8.0"));
    EXPECT_EQ(p.cLangID, QStringLiteral("CN"));
    EXPECT_EQ(GetLangId(), QStringLiteral("CN"));
}

}  // namespace
