// The aging request: a confirmed filter turned into the condition the
// server reads back, the option line, the item class and item look-ups in
// filter order, and the codes that outlive a run.
#include "platform/db/Db.h"
#include "platform/reportmgr/RptTypes.h"
#include "platform/suite/ItemClass.h"
#include "reports/ModQuery.h"
#include "support/TestDatabase.h"

#include <QDomDocument>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Adds item class 00 first, then one item in the table whose name ends in that class code, so that
// the item can be found by its code or by its name. The apostrophe in the code checks that a
// look-up takes it as plain text.
void fillItems(Db& db)
{
    AddItemClass(db, QStringLiteral("00"), QStringLiteral("工程"), QStringLiteral("2"));
    db.insertRow(QStringLiteral("fitemss00"), {{"citemcode", "X'1"}, {"citemname", "一号工程"}});
}

// One filter item as a test writes it. When second is left out it is an empty text, not an invalid
// variant.
struct Item {
    const char* name;
    QVariant first;
    QVariant second = QString();
    bool range = false;
};

// Keeps the order of the list, on which ItemOnlyAfterAClassFound depends when it puts an item
// before its class. Both values are set even for an item that is no range.
RptFilter filterOf(std::initializer_list<Item> items)
{
    RptFilter f;
    for (const Item& i : items) {
        RptFilterItem it;
        it.Name = QLatin1String(i.name);
        it.range = i.range;
        it.setValue1(i.first);
        it.setValue2(i.second);
        f.add(it);
    }
    return f;
}

// The database is built once for the suite, while each test has its own connection, session and
// state. Within one test the state passes from call to call, so a later request can see what an
// earlier one left.
class AgeRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("age-request-items-1"), fillItems); }
    static void TearDownTestSuite() { s_db.reset(); }
    void SetUp() override { s.db = std::shared_ptr<Db>(s_db->connect()); }

    static std::unique_ptr<TestDatabase> s_db;
    Session s;
    AgeRequestState state;
};

std::unique_ptr<TestDatabase> AgeRequestTest::s_db;

TEST_F(AgeRequestTest, FourteenLinesThatTheServerReadsBack)
{
    s.side = Side::AP;
    const RptFilter f = filterOf({{"cxtype", QStringLiteral("供应商分类")},
                                  {"mxtype", QStringLiteral("供应商")},
                                  {"cDwCode", QStringLiteral("A'1&<2>"), QString(), true},
                                  {"cContractID", QStringLiteral("HT-1")},
                                  {"cExch_Name", QString()},
                                  {"fxtype", QStringLiteral("预付款")},
                                  {"showtype", QStringLiteral("月份")},
                                  {"Enddate", QDate(2026, 3, 31)},
                                  {"fxMonth", 12.0},
                                  {"fxdate", QStringLiteral("单据日期")}});
    const AgeCondition c = AgeConditionOf(s, f, state);
    const QString xml = c.toXml();
    const QStringList lines = xml.split(QStringLiteral("\r\n"));
    // Stops the test on a wrong count, because the checks below read the lines by fixed position.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_FALSE(xml.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(lines.at(0), QStringLiteral("<condition update='1'>"));
    EXPECT_EQ(lines.at(3), QStringLiteral("<bar>0</bar>"));
    EXPECT_EQ(lines.at(4), QStringLiteral("<icxtype>1</icxtype>"));
    EXPECT_EQ(lines.at(7), QStringLiteral("<cexch_name></cexch_name>"));
    EXPECT_EQ(lines.at(8), QStringLiteral("<denddate>2026-03-31</denddate>"));
    EXPECT_EQ(lines.at(9), QStringLiteral("<fxMonth>12</fxMonth>"));
    EXPECT_EQ(lines.at(13), QStringLiteral("</condition>"));
    // Every attribute of the option line, "0" for what the filter does not hold.
    QDomDocument option;
    // The option line is a complete element, so it can be parsed as a document of its own.
    ASSERT_TRUE(option.setContent(lines.at(12)));
    const QDomElement o = option.documentElement();
    // The fallback "missing" makes an absent attribute fail instead of passing for "0".
    for (const char* name : {"includeunverify", "showcredit", "fxstyle", "cIncZG", "paycondition"})
        EXPECT_EQ(o.attribute(QLatin1String(name), QStringLiteral("missing")), QStringLiteral("0")) << name;
    EXPECT_EQ(o.attribute(QStringLiteral("fxdate")), QStringLiteral("1"));
    // The server reads what was typed, apostrophe and markup included.
    const std::optional<AgeCondition> back = AgeCondition::fromXml(xml);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->side, Side::AP);
    EXPECT_EQ(back->fxtype, 1);
    EXPECT_EQ(back->showtype, 1);
    EXPECT_TRUE(back->currency.isEmpty());
    // The partner and the contract become terms; the objects, types, date and currency travel in
    // elements of their own and add none.
    ASSERT_EQ(back->where.size(), 2);
    EXPECT_EQ(back->where.at(0).from, QStringLiteral("A'1&<2>"));
    EXPECT_TRUE(back->where.at(0).range);
    // The filter's cContractID comes back as a field name in lower case.
    EXPECT_EQ(back->where.at(1).field, QStringLiteral("ccontractid"));
}

TEST_F(AgeRequestTest, ItemOnlyAfterAClassFound)
{
    struct Case {
        const char* what;
        RptFilter filter;
        QStringList terms;  // field=value
    };
    // Names are turned into codes: 工程 gives 00 and 一号工程 gives X'1. An item needs a class found
    // before it in the filter, so the second case drops the item, and the third drops both class
    // and item.
    const Case cases[] = {
        {"class by name, item by name", filterOf({{"cItem_Class", QStringLiteral("工程")}, {"cItemCode", QStringLiteral("一号工程")}}),
         {"citem_class=00", "citemcode=X'1"}},
        {"item before its class", filterOf({{"cItemCode", QStringLiteral("X'1")}, {"cItem_Class", QStringLiteral("00")}}),
         {"citem_class=00"}},
        {"class not found", filterOf({{"cItem_Class", QStringLiteral("99")}, {"cItemCode", QStringLiteral("X'1")}}), {}},
        {"item not found", filterOf({{"cItem_Class", QStringLiteral("00")}, {"cItemCode", QStringLiteral("无")}}),
         {"citem_class=00"}},
    };
    // The cases share one state on purpose: the class found by the first two must not help the
    // third, whose own class is unknown.
    for (const Case& k : cases) {
        const AgeCondition c = AgeConditionOf(s, k.filter, state);
        QStringList terms;
        for (const AgeTerm& t : c.where) terms << t.field + '=' + t.value;
        EXPECT_EQ(terms, k.terms) << k.what;
    }
}

TEST_F(AgeRequestTest, CodesOutliveARunTheRestIsReset)
{
    // The first request leaves its codes in the state, 6 for 部门 and 2 for both 业务员 and 单据, which
    // the second request then falls back on.
    AgeConditionOf(s, filterOf({{"cxtype", QStringLiteral("部门")}, {"mxtype", QStringLiteral("业务员")},
                                {"showtype", QStringLiteral("单据")}, {"fxtype", QStringLiteral("余额")},
                                {"Enddate", QDate(2026, 3, 31)}, {"cExch_Name", QStringLiteral("美元")}}),
                   state);
    EXPECT_EQ(state.currency, QStringLiteral("美元"));
    state.resetRun();
    const AgeCondition c = AgeConditionOf(
        s, filterOf({{"cxtype", QStringLiteral("无此对象")}, {"mxtype", QStringLiteral("?")}, {"showtype", QString()},
                     {"Enddate", QStringLiteral("不是日期")}}),
        state);
    // An unknown object name keeps the code of the request before, and so does the empty showtype
    // below.
    EXPECT_EQ(c.icxtype, 6);
    EXPECT_EQ(c.imxtype, 2);
    EXPECT_EQ(c.showtype, 2);
    // The second filter has no fxtype, so the type starts again from 0.
    EXPECT_EQ(c.fxtype, 0);
    // A text that is no date gives an invalid date, not the end date of the first request.
    EXPECT_FALSE(c.endDate.isValid());
    EXPECT_TRUE(c.currency.isEmpty());
    // An empty query object is the partner.
    EXPECT_EQ(AgeConditionOf(s, filterOf({{"cxtype", QString()}}), state).icxtype, 0);
}

}  // namespace
