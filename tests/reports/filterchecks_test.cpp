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
#include "platform/suite/ItemClass.h"
#include "platform/suite/SysInfo.h"
#include "reports/ReportDrill.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Seeds the archives that the look-ups search. The refusal cases depend on what is left out as
// much as on what is here: C99, P02, department 02 and the currency 欧元 have no row, so adding one
// would turn an expected refusal into a pass.
void fillArchives(Db& db)
{
    // Table names are plain ASCII, so Latin-1 conversion is enough for them; the Chinese text
    // travels in the column values.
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
    row("code", {{"ccode", "2202"}, {"ccode_name", "应付账款"}});
    row("cm_type", {{"cTypeCode", "T1"}, {"cTypeName", "销售合同"}});
    // Class 01 is deliberately named "00", the code of the class before it. The text "00"
    // therefore fits both classes, and the cases can tell whether a code match wins over a name
    // match.
    AddItemClass(db, QStringLiteral("00"), QStringLiteral("工程"), QStringLiteral("22"));
    AddItemClass(db, QStringLiteral("01"), QStringLiteral("00"), QStringLiteral("22"));
    // X1 is entered under class 00 and not under class 01, which is what makes X1 an invalid item
    // once class 01 is chosen.
    row("fitemss00", {{"citemcode", "X1"}, {"citemname", "一号工程"}});
}

// Records the boxes shown.
struct RecordingSink : MessageSink {
    // The arguments of one show() call, kept unchanged so that a test can compare them after the
    // callback has returned.
    struct Shown {
        QString prompt;
        int flags;
        QString caption;
        bool plain;
    };
    // In the order of the calls. A test that reuses the sink clears this between cases, otherwise
    // its size would count earlier boxes too.
    std::vector<Shown> shown;
    int show(const QString& prompt, int flags, const QString& caption, bool plain) override
    {
        shown.push_back({prompt, flags, caption, plain});
        // A fixed answer, given at once, so no box waits for a user during the run.
        return 1;
    }
};

// Fixture that shares one seeded database across the suite while googletest builds a new object,
// and with it a new Session, for each test. Dates, side and sinks set by one test therefore don't
// reach the next; rows written to the database would.
class FilterChecksTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. fillArchives is handed over as the step that
    // puts the archive rows into the copy.
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("filter-checks-2"), fillArchives); }
    // Releases the database after the last test instead of leaving it to the destruction of
    // statics at program exit. The sessions are gone by then, since each fixture object is
    // destroyed after its own test.
    static void TearDownTestSuite() { s_db.reset(); }
    // The session owns this connection, and copies of the session share it through the pointer.
    void SetUp() override { s.db = std::shared_ptr<Db>(s_db->connect()); }

    // One filter item as a case writes it. The values are QVariant because the cases mix text,
    // QDate and double; a case that names one value leaves the second end as an empty string.
    struct Item {
        const char* name;
        QVariant first;
        QVariant second = QString();
    };
    // Builds a filter whose items stand in the order of the list. That order is part of what is
    // tested: the first failing item decides the text, and some checks use what an earlier item
    // held.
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

    // Static because SetUpTestSuite runs before any fixture object exists.
    static inline std::unique_ptr<TestDatabase> s_db;
    // Tests change the side and dates on this one object between cases, so each case has to set
    // whatever it depends on.
    Session s;
};

// Calls the check directly, without the callback, so a failure here points at the rules and not at
// how a refusal is shown.
TEST_F(FilterChecksTest, VerificationDetailRefusals)
{
    struct Case {
        Side side;
        std::vector<Item> items;
        const char* refusal;
    };
    // Most archives accept a code or a name, as 销售部 and P01 show, but the account accepts its code
    // alone: 1122 passes and 应收账款 is refused. Options have separate vocabularies: unverify takes
    // 包含, even with blanks around it, and refuses 是, while includezero takes 否 and refuses 包含. The
    // same item follows the side, so 批发, a customer class, is refused for AP. I'02 puts a quote
    // into the look-up, which must still end in the ordinary refusal.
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
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which case
        // failed.
        SCOPED_TRACE(trace.toStdString());
        EXPECT_EQ(CancelFilterRefusal(s, f), QString::fromUtf8(c.refusal));
    }
}

// The callback: a refused verification-detail filter shows its text in
// the plain box with the application title and sets Cancel; a passing one
// and any other report leave Cancel as it came.
TEST_F(FilterChecksTest, ConfirmedFilterOfTheVerificationDetailReport)
{
    // The test keeps its own pointer to the sink, so it can read the boxes after the callback has
    // shown them through the session.
    auto sink = std::make_shared<RecordingSink>();
    s.messages = sink;
    // The lambda returns the session by value at the time of the call. A side set on s later in
    // the loop is therefore seen by the next call, and the copy still reports to the same sink.
    clsReportCallBack callback([this] { return s; });
    struct Case {
        Side side;
        const char* report;
        const char* value;
        bool cancel;
    };
    // includezero is used throughout because both kinds of report check it: 是 passes and 全部 is
    // refused. 某报表 is neither kind, so even 全部 goes through.
    const Case cases[] = {
        {Side::AR, "应收核销明细表", "是", false},
        {Side::AR, "应收核销明细表", "全部", true},
        {Side::AP, "应付核销明细表", "全部", true},
        {Side::AR, "应收总账表", "是", false},
        {Side::AR, "应收总账表", "全部", true},
        {Side::AR, "某报表", "全部", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.report) + " " + c.value);
        s.side = c.side;
        // The sink lives across the cases; without this, a box from a refused case would be
        // counted in the next one.
        sink->shown.clear();
        RptFilter f = filter({{"includezero", c.value}});
        bool cancel = false;
        callback.On_FilterOk(QString::fromUtf8(c.report), f, cancel);
        EXPECT_EQ(cancel, c.cancel);
        if (c.cancel) {
            // ASSERT rather than EXPECT, because the following lines index shown[0] and would read
            // past the end of an empty list.
            ASSERT_EQ(sink->shown.size(), 1u);
            // Just the ending is compared, since the words before it differ between the
            // verification detail and the standard reports.
            EXPECT_TRUE(sink->shown[0].prompt.endsWith(QStringLiteral("选项不合法")));
            EXPECT_TRUE(sink->shown[0].plain);
            EXPECT_EQ(sink->shown[0].flags, 0);
            EXPECT_EQ(sink->shown[0].caption, sideAppTitle(c.side));
            // Items are numbered from 1, so this is the single item of the filter.
            EXPECT_EQ(f.item(1).varValue.toString(), QString::fromUtf8(c.value)) << "the filter stays as it was";
        } else {
            EXPECT_TRUE(sink->shown.empty());
        }
    }
}

// The stored filters of both sides with their defaults pass as they come.
TEST_F(FilterChecksTest, StoredFiltersWithTheirDefaultsPass)
{
    // Set before InitReportFilter receives the session, with both the login date and the calendar
    // in 2026 so that default dates and the account year agree.
    s.loginDate = QDate(2026, 3, 15);
    s.calendar = AccountCalendar(2026);
    for (const Side side : {Side::AR, Side::AP}) {
        s.side = side;
        const QString name = side == Side::AP ? QStringLiteral("应付核销明细表") : QStringLiteral("应收核销明细表");
        const std::optional<RptDefinition> def = rptdefs::Find(*s.db, sideText(side), name);
        // Stops the test before def is dereferenced below.
        ASSERT_TRUE(def.has_value());
        RptFilter f = def->filter();
        InitReportFilter(s, name, f, nullptr);
        // Blank values pass the checks, so an item left unfilled would make the final expectation
        // succeed without testing anything. This loop proves that the defaults are really there.
        for (const char* item : {"dDate", "spreadstyle", "includezero", "UnVerify"}) {
            ASSERT_NE(f.itemByName(QString::fromLatin1(item)), nullptr) << item;
            EXPECT_FALSE(RptFilterItem::isEmpty(f.itemByName(QString::fromLatin1(item))->varValue)) << item;
        }
        EXPECT_EQ(CancelFilterRefusal(s, f), QString()) << name.toStdString();
    }
}

// The standard reports: each refusal with the item and value that raise
// it, the order the remembered checks depend on, both sides' texts.
TEST_F(FilterChecksTest, StandardReportRefusals)
{
    // The date cases are written for 2026: 2025-12-01 is refused for its year, while the March
    // dates get as far as the other date checks.
    s.loginDate = QDate(2026, 3, 15);
    struct Case {
        const char* report;
        std::vector<Item> items;
        const char* refusal;
    };
    // Several rules need an earlier item. X1 before its class gives 项目大类未填, though the same pair
    // in the other order is accepted, and uncheck=包含 passes only after UnVerify=包含. Class "00"
    // with X1 passes because the code match wins; taken as a name it would mean class 01, where X1
    // is refused. Month ranges depend on the report: 0 to 12 passes on the statement and is
    // refused on the general ledger, which starts at 1.
    const Case cases[] = {
        {"应收明细账", {{"cDwCode", "C01", "一号"}, {"cCode", "应收账款"}, {"cexch_name", "美元", "欧元"},
                       {"citem_class", "工程"}, {"citemcode", "X1"}, {"ccontracttype", "T1"},
                       {"iMonth", "1", "3"}, {"dDate", QDate(2026, 1, 1), "2026-03-31"}, {"rate", "17"},
                       {"UnVerify", "包含"}, {"Out", "不包含"}, {"zangu", "包含"}, {"codw", "包含"},
                       {"ShowMode", "应收应付分列"}, {"dzmode", "回款"}, {"includezero", "否"}, {"uncheck", "包含"}},
         ""},
        // Look-ups: the general ledger's account check takes a name; items
        // and contract types only by code; an item class by code before name.
        {"应收总账表", {{"cCode", "1122", "应付账款"}}, ""},
        {"应收总账表", {{"cCode", "1122", "9999"}}, "科目不合法"},
        {"应收总账表", {{"cDwCode", "C02"}}, "客户不合法"},
        {"应收总账表", {{"chDptCode", "02"}}, "主管部门不合法"},
        {"应收总账表", {{"cexch_name", "欧元"}}, "币种不合法"},
        {"应收总账表", {{"citem_class", "99"}}, "项目大类不合法"},
        {"应收总账表", {{"citemcode", "X1"}, {"citem_class", "00"}}, "项目大类未填"},
        {"应收总账表", {{"citem_class", "00"}, {"citemcode", "一号工程"}}, "项目不合法"},
        {"应收总账表", {{"citem_class", "00"}, {"citemcode", "X1", "X9"}}, ""},  // the first end only
        {"应收总账表", {{"citem_class", "01"}, {"citemcode", "X1"}}, "项目不合法"},  // "00" is 01's name
        {"应收总账表", {{"ccontracttype", "销售合同"}}, "合同类型不合法"},
        // Months.
        {"应收对账单", {{"iMonth", "0", "12"}}, ""},
        {"应收总账表", {{"iMonth", "0", "12"}}, "月份必须在1-12之间"},
        {"应付对账单", {{"iMonth", "1", "13"}}, "月份必须在0-12之间"},
        {"应收余额表", {{"iMonth", "5", "3"}}, "终止月份必须大于等于起始月份"},
        {"应收余额表", {{"iMonth", "5", ""}}, "月份必须输入"},
        {"应收余额表", {{"iMonth", "", "5"}}, "月份必须输入"},
        {"应收余额表", {{"iMonth", "五", "5"}}, "月份必须输入数字"},
        {"应收余额表", {{"iMonth", 3.0, 3.0}}, ""},
        // Dates: only on the detail ledgers and statements.
        {"应收明细账", {{"dDate", "2026-03-01", ""}}, "起始日期和终止日期都要输入"},
        {"应收明细账", {{"dDate", "", ""}}, ""},
        {"应收余额表", {{"dDate", "2026-03-01", ""}}, ""},
        {"应付对账单", {{"dDate", "2025-12-01", "2026-03-01"}}, "年份必须在当前年度帐"},
        {"应收明细账", {{"dDate", "2026-03-31", "2026-03-01"}}, "终止日期必须大于等于起始日期"},
        {"应收明细账", {{"dDate", "2026-03-01", "下月"}}, "日期不合法"},
        // Options, compared as stored.
        {"应收总账表", {{"rate", "百分之十"}}, "税率必须输入数字"},
        {"应收总账表", {{"rate", "101"}}, "税率必须在0-100之间"},
        {"应收总账表", {{"rate", "-1"}}, "税率必须在0-100之间"},
        {"应收总账表", {{"UnVerify", "是"}}, "未审核单据选项不合法"},
        {"应收总账表", {{"Out", "是"}}, "已出库未开票单据选项不合法"},
        {"应收总账表", {{"zangu", "是"}}, "已入库未结算单据选项不合法"},
        {"应收总账表", {{"codw", "是"}}, "对应供应商单据选项不合法"},
        {"应付总账表", {{"codw", "是"}}, "对应客户单据选项不合法"},
        {"应收总账表", {{"ShowMode", "分列"}}, "栏目格式选项不合法"},
        {"应收对账单", {{"dzmode", "付款"}}, "对账方式选项不合法"},
        {"应付对账单", {{"dzmode", "付款"}}, ""},
        {"应付对账单", {{"dzmode", "回款"}}, "对账方式选项不合法"},
        {"应收总账表", {{"includezero", "全部"}}, "包含余额为零选项不合法"},
        {"应收总账表", {{"uncheck", "是"}}, "未复核单据选项不合法"},
        {"应收总账表", {{"UnVerify", "不包含"}, {"uncheck", "包含"}}, "包含未复核单据,未审核单据必须包含"},
        {"应收总账表", {{"uncheck", "包含"}}, "包含未复核单据,未审核单据必须包含"},
        {"应收总账表", {{"uncheck", "包含"}, {"UnVerify", "包含"}}, "包含未复核单据,未审核单据必须包含"},
        {"应收总账表", {{"UnVerify", "包含"}, {"uncheck", "包含"}}, ""},
        // The first failing item ends the checks.
        {"应收总账表", {{"Out", "x"}, {"zangu", "x"}}, "已出库未开票单据选项不合法"},
    };
    for (const Case& c : cases) {
        // The side comes from the report name, so a case can't pair a report with the wrong side:
        // 应付对账单 runs as AP, and names without that prefix run as AR.
        s.side = QString::fromUtf8(c.report).startsWith(QStringLiteral("应付")) ? Side::AP : Side::AR;
        RptFilter f = filter(c.items);
        // The refusal for this item begins with its caption, and filter() sets none. With 包含余额为零
        // written in, the expected text is 包含余额为零选项不合法. The pointer leads into f itself, and it is
        // null for cases without the item.
        if (RptFilterItem* z = f.itemByName(QStringLiteral("includezero"))) z->strcaption = QStringLiteral("包含余额为零");
        QString trace = QString::fromUtf8(c.report) + u' ';
        for (const Item& i : c.items) trace += QString::fromLatin1(i.name) + u'=' + i.first.toString() + u'/' + i.second.toString() + u' ';
        SCOPED_TRACE(trace.toStdString());
        EXPECT_EQ(StandardFilterRefusal(s, QString::fromUtf8(c.report), f), QString::fromUtf8(c.refusal));
    }
}

// The stored filters of the eight standard reports with their defaults pass.
TEST_F(FilterChecksTest, StoredStandardFiltersWithTheirDefaultsPass)
{
    s.loginDate = QDate(2026, 3, 15);
    s.calendar = AccountCalendar(2026);
    // Two sides times four kinds give the eight reports.
    for (const Side side : {Side::AR, Side::AP})
        for (const StdReportKind kind :
             {StdReportKind::Total, StdReportKind::Balance, StdReportKind::Detail, StdReportKind::Statement}) {
            s.side = side;
            const QString name = StdReportName(side, kind);
            const std::optional<RptDefinition> def = rptdefs::Find(*s.db, sideText(side), name);
            // The name is in the message because this ends the test at the first report without a
            // definition, before the trace of any comparison.
            ASSERT_TRUE(def.has_value()) << name.toStdString();
            RptFilter f = def->filter();
            InitReportFilter(s, name, f, nullptr);
            // The filter goes in as InitReportFilter left it, so a default outside the permitted
            // values or a wrong item order in a stored definition shows up here.
            EXPECT_EQ(StandardFilterRefusal(s, name, f), QString()) << name.toStdString();
        }
}

// After a confirmed standard filter the kind's stored action is applied to
// the open report's format again; a refused filter, "..." or no action
// leave it alone.
TEST_F(FilterChecksTest, ConfirmedStandardFilterAppliesTheStoredAction)
{
    auto sink = std::make_shared<RecordingSink>();
    s.messages = sink;
    s.side = Side::AR;
    s.loginDate = QDate(2026, 3, 15);
    RptFormat format;
    // The columns start hidden, so one found visible later must have been shown by the applied
    // action.
    for (const char* c : {"qc", "qc_f", "qc_s", "rate", "price", "ye", "ye_f"}) {
        RptColumn col;
        col.Name = QString::fromLatin1(c);
        col.visible = false;
        format.cols.push_back(col);
    }
    // Handed to the callback by reference. The lambda below spells out its return type for that
    // reason: a deduced one would drop the reference and return a copy.
    StdReportActions actions;
    QString asked;
    clsReportCallBack callback([this] { return s; },
                               [&](const QString& name) {
                                   // Records which report's format the callback wanted, which
                                   // shows that the report name is passed on.
                                   asked = name;
                                   // Points at the test's own format, so changes made by the
                                   // callback can be read through visible() below.
                                   return &format;
                               },
                               [&]() -> StdReportActions& { return actions; });
    const auto visible = [&](const char* c) { return format.isVisible(format.GetColByname(QString::fromLatin1(c))); };
    // Puts the format back to hidden columns. Without it, the columns shown by the first case
    // would still be visible in the refused case and make it fail.
    const auto resetFormat = [&] {
        for (RptColumn& c : format.cols) c.visible = false;
    };
    struct Case {
        const char* action;
        const char* month2;
        bool cancel;
        bool foreignShown;
    };
    // Months 1 to 3 are accepted and the action is applied; 1 to 13 leaves the permitted range, so
    // the same action must have no effect.
    const Case cases[] = {
        {"外币金额式", "3", false, true},
        {"外币金额式", "13", true, false},  // refused: nothing applied
        {"...", "3", false, false},
        {"", "3", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.month2);
        resetFormat();
        // The balance action is the one set because the callback below is called for 应收余额表; the
        // action has to belong to the kind of the report.
        actions.gBalanceAction = QString::fromUtf8(c.action);
        RptFilter f = filter({{"iMonth", "1", c.month2}});
        bool cancel = false;
        callback.On_FilterOk(QStringLiteral("应收余额表"), f, cancel);
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(visible("qc_f"), c.foreignShown);
        EXPECT_EQ(visible("rate"), c.foreignShown);
        EXPECT_EQ(visible("qc"), c.foreignShown);
        // Expected hidden even when the foreign-currency action is applied: the action picks
        // certain columns and doesn't simply show everything.
        EXPECT_FALSE(visible("qc_s"));
        // Checked just where the action took effect, because asked keeps its text from one case to
        // the next.
        if (c.foreignShown) EXPECT_EQ(asked, QStringLiteral("应收余额表"));
    }
}

// The aging analysis: each refusal with the item and value that raise it,
// the checks that depend on an earlier item, and the two cross-checks
// after the last item.
TEST_F(FilterChecksTest, AgingRefusals)
{
    s.loginDate = QDate(2026, 3, 15);
    s.calendar = AccountCalendar(2026);
    struct Case {
        Side side;
        std::vector<Item> items;
        const char* refusal;
    };
    // A check between two items may run at the second one or after the last. fxtype=余额 followed by
    // showtype=单据 is refused at once, and showtype=月份 before fxtype=余额 passes. The rules for
    // showtype=单据 wait for the end, so cxtype=部门 is refused whether it stands before or after.
    // Month counts pass at 36 and fail at 0 and 37.
    const Case cases[] = {
        {Side::AR, {{"cxtype", " 客户 "}, {"mxtype", "部门"}, {"fxtype", "应收款"}, {"showtype", "月份"},
                    {"showcredit", "否"}, {"fxstyle", "最终余额"}, {"fxdate", "单据日期"}, {"paycondition", "客户"},
                    {"fxMonth", "36"}, {"UnVerify", "是"}, {"Enddate", "2026-03-31"},
                    {"citem_class", "工程"}, {"citemcode", "一号工程"}, {"ccontracttype", "销售合同"}, {"cCode", "1122"}},
         ""},
        // Look-ups by code or name here; the account by its code.
        {Side::AR, {{"citem_class", "00"}, {"citemcode", "X9"}}, "项目不合法"},
        {Side::AR, {{"citemcode", "X1"}}, "项目大类未填"},
        {Side::AR, {{"ccontracttype", "框架合同"}}, "合同类型不合法"},
        {Side::AR, {{"cCode", "应收账款"}}, "科目不合法"},
        {Side::AP, {{"cDwCode", "C01"}}, "供应商不合法"},
        // Options.
        {Side::AR, {{"cxtype", "供应商分类"}}, "查询对象选项不合法"},
        {Side::AP, {{"cxtype", "供应商总公司"}}, ""},
        {Side::AR, {{"mxtype", "地区分类"}}, "明细对象选项不合法"},
        {Side::AR, {{"fxtype", "应付款"}}, "分析类型选项不合法"},
        {Side::AP, {{"fxtype", "预付款"}}, ""},
        {Side::AR, {{"showtype", "年份"}}, "显示类型选项不合法"},
        {Side::AR, {{"fxtype", "余额"}, {"showtype", "单据"}}, "当分析类型为余额时，显示类型不能为月份和单据"},
        {Side::AR, {{"showtype", "月份"}, {"fxtype", "余额"}}, ""},  // the order counts
        {Side::AR, {{"showcredit", "包含"}}, "显示信用额度选项不合法"},
        {Side::AR, {{"fxstyle", "余额"}}, "分析方式选项不合法"},
        {Side::AR, {{"fxtype", "余额"}, {"fxstyle", "最终余额"}}, "当分析类型为余额时，分析方式不能为最终余额"},
        {Side::AR, {{"fxdate", "今天"}}, "分析日期选项不合法"},
        {Side::AP, {{"paycondition", "客户"}}, "付款条件选项不合法"},
        {Side::AR, {{"fxMonth", "六"}}, "月份必须输入数字"},
        {Side::AR, {{"fxMonth", "37"}}, "月份必须在1-36之间"},
        {Side::AR, {{"fxMonth", "0"}}, "月份必须在1-36之间"},
        {Side::AR, {{"UnVerify", "包含"}}, "包含未审核单据选项不合法"},
        // The end date.
        {Side::AR, {{"Enddate", "月底"}}, "截止日期不合法"},
        {Side::AR, {{"Enddate", "2025-12-31"}}, "分析的截止日期必须在本年度范围内！"},
        {Side::AR, {{"Enddate", "2026-01-31"}}, "分析的截止日期必须大于等于本账套的启动日期！"},  // started in February
        {Side::AR, {{"Enddate", "2026-02-01"}}, ""},
        // After the last item.
        {Side::AR, {{"showtype", "单据"}, {"cxtype", "部门"}}, "当显示类型为单据时，查询对象必须为客户"},
        {Side::AP, {{"cxtype", "部门"}, {"showtype", "单据"}}, "当显示类型为单据时，查询对象必须为供应商"},
        {Side::AR, {{"showtype", "单据"}, {"cxtype", "客户"}, {"mxtype", "存货"}}, "当显示类型为单据时，明细对象必须为客户"},
        {Side::AR, {{"showtype", "单据"}, {"cxtype", ""}, {"mxtype", ""}}, ""},
    };
    auto info = std::make_shared<SysInfo>();
    // The day within the month is chosen on purpose. An end date of 2026-02-01 passes although it
    // lies before the 10th, and 2026-01-31 is refused, so the limit is the start of the first
    // month and not the start date itself.
    info->setStartDate(QStringLiteral("AR"), QDate(2026, 2, 10));
    info->setStartDate(QStringLiteral("AP"), QDate(2026, 2, 10));
    s.sysInfo = info;
    for (const Case& c : cases) {
        s.side = c.side;
        // Built anew for each case and not const, because the aging check can write default values
        // into the filter it is given.
        RptFilter f = filter(c.items);
        QString trace;
        for (const Item& i : c.items) trace += QString::fromLatin1(i.name) + u'=' + i.first.toString() + u'/' + i.second.toString() + u' ';
        SCOPED_TRACE(trace.toStdString());
        EXPECT_EQ(AgeFilterRefusal(s, f), QString::fromUtf8(c.refusal));
    }
}

// Empty month counts and end dates are written in, and stay in the filter
// even when a later item refuses it; the callback refuses through the box.
TEST_F(FilterChecksTest, AgingDefaultsWrittenIn)
{
    s.calendar = AccountCalendar(2026);
    // The session shares this object, so a start date set inside the loop is seen without
    // assigning sysInfo again.
    auto info = std::make_shared<SysInfo>();
    s.sysInfo = info;
    s.side = Side::AR;
    auto sink = std::make_shared<RecordingSink>();
    s.messages = sink;
    clsReportCallBack callback([this] { return s; });
    struct Case {
        QDate login;
        QDate start;
        QDate written;
    };
    // The end date written in is the later of login and start: 15 March against 20 May gives 20
    // May. An invalid start date, as in the last case, leaves the login date.
    const Case cases[] = {
        {QDate(2026, 3, 15), QDate(2026, 1, 1), QDate(2026, 3, 15)},
        {QDate(2026, 3, 15), QDate(2026, 5, 20), QDate(2026, 5, 20)},  // the login date comes before the start
        {QDate(2026, 3, 15), QDate(), QDate(2026, 3, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString());
        s.loginDate = c.login;
        info->setStartDate(QStringLiteral("AR"), c.start);
        // The order matters. The two blank items come first and are filled in, then fxdate=今天
        // raises the refusal; with fxdate in front, the checks would end before reaching them.
        RptFilter f = filter({{"fxMonth", " "}, {"Enddate", ""}, {"fxdate", "今天"}});
        bool cancel = false;
        sink->shown.clear();
        callback.On_FilterOk(QStringLiteral("应收账龄分析"), f, cancel);
        EXPECT_TRUE(cancel);
        ASSERT_EQ(sink->shown.size(), 1u);
        // This text belongs to the third item, which proves that the first two got through with
        // their defaults.
        EXPECT_EQ(sink->shown[0].prompt, QStringLiteral("分析日期选项不合法"));
        // The month count follows the login date even where the end date follows the start: login
        // in March and start in May give 3 and 2026-05-20. The lower-case name finds fxMonth, so
        // the look-up ignores case.
        EXPECT_EQ(f.itemByName(QStringLiteral("fxmonth"))->varValue.toInt(), c.login.month());
        EXPECT_EQ(f.itemByName(QStringLiteral("enddate"))->varValue.toDate(), c.written);
    }
}

}  // namespace
