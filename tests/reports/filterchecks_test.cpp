// The checks of a confirmed verification-detail filter: each refusal with
// the item and value that raise it, the order of the items, both sides'
// texts, and a filter that passes.
#include "platform/db/Db.h"
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/reportmgr/RptTypes.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "reports/FilterChecks.h"
#include "reports/ReportCallBack.h"
#include "platform/session/MessageSink.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

void fillArchives(Db& db)
{
    const auto row = [&db](const char* table, ColumnValues values) { db.insertRow(QString::fromLatin1(table), values); };
    row("Customer", {{"cCusCode", "C01"}, {"cCusName", "一号客户"}, {"cCusAbbName", "一号"}, {"iid", 1}});
    row("Vendor", {{"cVenCode", "V01"}, {"cVenName", "一号供应商"}, {"cVenAbbName", "供一"}, {"iid", 1}});
    row("CustomerClass", {{"cCCCode", "01"}, {"cCCName", "批发"}});
    row("VendorClass", {{"cVCCode", "01"}, {"cVCName", "原料商"}});
    row("DistrictClass", {{"cDCCode", "01"}, {"cDCName", "华北"}});
    row("Department", {{"cDepCode", "01"}, {"cDepName", "销售部"}});
    row("Person", {{"cPersonCode", "P01"}, {"cPersonName", "张三"}});
    row("Inventory", {{"cInvCode", "I01"}, {"cInvName", "钢板"}});
    row("InventoryClass", {{"cInvCCode", "01"}, {"cInvCName", "原料"}});
    row("code", {{"ccode", "1122"}, {"ccode_name", "应收账款"}});
    row("foreigncurrency", {{"cexch_name", "美元"}, {"cexch_code", "USD"}});
}

// Records the boxes shown.
struct RecordingSink : MessageSink {
    struct Shown {
        QString prompt;
        int flags;
        QString caption;
        bool plain;
    };
    std::vector<Shown> shown;
    int show(const QString& prompt, int flags, const QString& caption, bool plain) override
    {
        shown.push_back({prompt, flags, caption, plain});
        return 1;
    }
};

class FilterChecksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("filter-checks-1"), fillArchives); }
    static void TearDownTestSuite() { s_db.reset(); }
    void SetUp() override { s.db = std::shared_ptr<Db>(s_db->connect()); }

    struct Item {
        const char* name;
        QVariant first;
        QVariant second = QString();
    };
    static RptFilter filter(const std::vector<Item>& items)
    {
        RptFilter f;
        for (const Item& i : items) {
            RptFilterItem it;
            it.Name = QString::fromLatin1(i.name);
            it.setValue1(i.first);
            it.setValue2(i.second);
            f.add(it);
        }
        return f;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
};

TEST_F(FilterChecksTest, VerificationDetailRefusals)
{
    struct Case {
        Side side;
        std::vector<Item> items;
        const char* refusal;
    };
    const Case cases[] = {
        {Side::AR, {{"cDwCode", "C01", "一号"}, {"cDeptCode", "销售部"}, {"cPerson", "P01"}, {"cInvCode", "钢板"},
                    {"cInvCCode", "原料"}, {"cDwCCode", "批发"}, {"cDwDCode", "01"}, {"cCode", "1122"},
                    {"cexch_name", "USD"}, {"unverify", " 包含 "}, {"includezero", "否"},
                    {"spreadstyle", "根据回款展开其应收"}, {"dDate", QDate(2026, 1, 1), "2026-03-31"}},
         ""},
        {Side::AR, {{"cDwCode", "", "  "}, {"ddate", "", ""}}, ""},
        {Side::AR, {{"cDwCode", "C01", "C99"}}, "客户不合法"},
        {Side::AP, {{"cDwCode", "C01"}}, "供应商不合法"},
        {Side::AR, {{"chDwCode", "X"}}, "客户总公司不合法"},
        {Side::AR, {{"cDwCCode", "原料商"}}, "客户分类不合法"},
        {Side::AP, {{"cDwCCode", "批发"}}, "供应商分类不合法"},
        {Side::AR, {{"cDwDCode", "华南"}}, "地区不合法"},
        {Side::AR, {{"cDeptCode", "01", "02"}}, "部门不合法"},
        {Side::AR, {{"chDptCode", "02"}}, "主管部门不合法"},
        {Side::AR, {{"cPerson", "李四"}}, "业务员不合法"},
        {Side::AR, {{"chPsnCode", "P02"}}, "主管业务员不合法"},
        {Side::AR, {{"cInvCode", "I'02"}}, "存货不合法"},
        {Side::AR, {{"cInvCCode", "02"}}, "存货分类不合法"},
        {Side::AR, {{"cCode", "应收账款"}}, "科目不合法"},
        {Side::AR, {{"cexch_name", "欧元"}}, "币种不合法"},
        {Side::AR, {{"cexch_name", "美元", "欧元"}}, ""},  // the first end only
        {Side::AR, {{"citemcode", "X"}, {"ccontracttype", "X"}}, ""},  // not checked here
        {Side::AR, {{"unverify", "是"}}, "未审核单据选项不合法"},
        {Side::AR, {{"includezero", "包含"}}, "包含已结清选项不合法"},
        {Side::AR, {{"spreadstyle", "根据付款展开其应付"}}, "展开方式选项不合法"},
        {Side::AP, {{"spreadstyle", "根据付款展开其应付"}}, ""},
        {Side::AP, {{"spreadstyle", "根据回款展开其应收"}}, "展开方式选项不合法"},
        {Side::AR, {{"ddate", "2026-13-01"}}, "日期不合法"},
        {Side::AR, {{"ddate", "", "明天"}}, "日期不合法"},
        {Side::AR, {{"ddate", "2026-03-31", "2026-03-01"}}, "起始日期不能大于截止日期"},
        {Side::AR, {{"ddate", "2026-03-31", ""}}, ""},
        // The first failing item ends the checks.
        {Side::AR, {{"includezero", "x"}, {"unverify", "x"}}, "包含已结清选项不合法"},
    };
    for (const Case& c : cases) {
        s.side = c.side;
        const RptFilter f = filter(c.items);
        QString trace;
        for (const Item& i : c.items) trace += QString::fromLatin1(i.name) + u'=' + i.first.toString() + u'/' + i.second.toString() + u' ';
        SCOPED_TRACE(trace.toStdString());
        EXPECT_EQ(CancelFilterRefusal(s, f), QString::fromUtf8(c.refusal));
    }
}

// The callback: a refused verification-detail filter shows its text in
// the plain box with the application title and sets Cancel; a passing one
// and any other report leave Cancel as it came.
TEST_F(FilterChecksTest, ConfirmedFilterOfTheVerificationDetailReport)
{
    auto sink = std::make_shared<RecordingSink>();
    s.messages = sink;
    clsReportCallBack callback([this] { return s; });
    struct Case {
        Side side;
        const char* report;
        const char* value;
        bool cancel;
    };
    const Case cases[] = {
        {Side::AR, "应收核销明细表", "是", false},
        {Side::AR, "应收核销明细表", "全部", true},
        {Side::AP, "应付核销明细表", "全部", true},
        {Side::AR, "应收总账表", "全部", false},
        {Side::AR, "某报表", "全部", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.report) + " " + c.value);
        s.side = c.side;
        sink->shown.clear();
        RptFilter f = filter({{"includezero", c.value}});
        bool cancel = false;
        callback.On_FilterOk(QString::fromUtf8(c.report), f, cancel);
        EXPECT_EQ(cancel, c.cancel);
        if (c.cancel) {
            ASSERT_EQ(sink->shown.size(), 1u);
            EXPECT_EQ(sink->shown[0].prompt, QStringLiteral("包含已结清选项不合法"));
            EXPECT_TRUE(sink->shown[0].plain);
            EXPECT_EQ(sink->shown[0].flags, 0);
            EXPECT_EQ(sink->shown[0].caption, sideAppTitle(c.side));
            EXPECT_EQ(f.item(1).varValue.toString(), QString::fromUtf8(c.value)) << "the filter stays as it was";
        } else {
            EXPECT_TRUE(sink->shown.empty());
        }
    }
}

// The stored filters of both sides with their defaults pass as they come.
TEST_F(FilterChecksTest, StoredFiltersWithTheirDefaultsPass)
{
    s.loginDate = QDate(2026, 3, 15);
    s.calendar = AccountCalendar(2026);
    for (const Side side : {Side::AR, Side::AP}) {
        s.side = side;
        const QString name = side == Side::AP ? QStringLiteral("应付核销明细表") : QStringLiteral("应收核销明细表");
        const std::optional<RptDefinition> def = rptdefs::Find(*s.db, sideText(side), name);
        ASSERT_TRUE(def.has_value());
        RptFilter f = def->filter();
        InitReportFilter(s, name, f, nullptr);
        for (const char* item : {"dDate", "spreadstyle", "includezero", "UnVerify"}) {
            ASSERT_NE(f.itemByName(QString::fromLatin1(item)), nullptr) << item;
            EXPECT_FALSE(RptFilterItem::isEmpty(f.itemByName(QString::fromLatin1(item))->varValue)) << item;
        }
        EXPECT_EQ(CancelFilterRefusal(s, f), QString()) << name.toStdString();
    }
}

}  // namespace
