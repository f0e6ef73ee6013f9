// The report manager on its own: stored definitions, filters and formats,
// opening a report through the module's callbacks, the open reports' lists
// and the actions handed to the drill-down object.
#include "RptKit.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/reportmgr/RptDefinitions.h"
#include "platform/reportmgr/RptManager.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Views of the tests: the filter dialog answers from a plan (after a
// scripted edit of the filter), report windows are counted.
class ScriptedViews : public IRptViews {
public:
    // Logs before the edit runs, so entries written by the edit follow the "dialog:" line.
    // On_FilterOk is not called from here; with these views a report's calls show only "init:".
    bool runFilter(const QString& reportName, RptFilter& filter, const std::shared_ptr<RptRefInterface>&) override
    {
        log << QStringLiteral("dialog:") + reportName;
        // The edit reaches the filter even when confirm is false; only the returned answer
        // differs.
        if (edit) edit(filter);
        return confirm;
    }
    void showReport(RptOpenReport& report) override { log << QStringLiteral("show:") + report.def.name; }
    void closeReport(RptOpenReport& report) override { log << QStringLiteral("close:") + report.def.name; }

    QStringList log;
    bool confirm = true;
    std::function<void(RptFilter&)> edit;
};

class RptManagerTest : public ::testing::Test {
protected:
    // The source is registered here, before a test saves anything, because save() checks a
    // definition against the manager's sources.
    void SetUp() override
    {
        account = std::make_unique<TestDatabase>(SchemaKind::Account);
        db = std::shared_ptr<Db>(account->connect());
        // The tests' own reports stand in for the module's shipped ones.
        for (const char* t : {"RPT_FltDEF", "RPT_FldDEF", "RPT_GlbDEF"}) db->exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        sink = std::make_shared<ScriptedSink>();
        session.db = db;
        session.operatorId = QStringLiteral("demo");
        session.messages = sink;
        // The manager gets a function, not a fixed session: a test that changes session.operatorId
        // makes the manager's next look at the session find another login.
        mgr = std::make_unique<RptManager>([this] { return session; });
        // Each request gets the same object, so runs counts the computations of all reports
        // together and seenValues belongs to the latest one.
        mgr->sources().add(QStringLiteral("test.partners"), [this] { return source; });
        mgr->setCallBack(callBack);
        mgr->setDataLibrary(library);
        // A plain pointer to a member of this fixture; the manager must not outlive it.
        mgr->setViews(&views);
        mgr->setRightCheck([this](const QString& authId) { return !deniedRights.contains(authId); });
    }

    // Returns the ID of the stored report and throws Error when the definition is refused.
    int save(const RptDefinition& d) { return rptdefs::Save(*db, d, mgr->sources()); }

    // Opens on the "AR" side. Without a filter the callbacks and the dialog run; with one they are
    // skipped.
    bool open(const QString& name, const QString& authId = QString(), std::shared_ptr<RptFilter> filter = {})
    {
        QString op = session.operatorId;
        std::shared_ptr<Db> conn;
        return mgr->OpenReport(name, QStringLiteral("AR"), authId, op, conn, {}, {}, {}, std::move(filter));
    }

    std::unique_ptr<TestDatabase> account;
    std::shared_ptr<Db> db;
    std::shared_ptr<ScriptedSink> sink;
    Session session;
    std::shared_ptr<PartnerSource> source = std::make_shared<PartnerSource>();
    std::shared_ptr<RecordingCallBack> callBack = std::make_shared<RecordingCallBack>();
    std::shared_ptr<TestLibrary> library = std::make_shared<TestLibrary>();
    ScriptedViews views;
    QStringList deniedRights;
    // Declared last and so destroyed first, while the views it points to still exist.
    std::unique_ptr<RptManager> mgr;
};

TEST_F(RptManagerTest, DefinitionsRoundTripAndRefuseWhatNoSourceOffers)
{
    const RptDefinition d = PartnerReport(QStringLiteral("测试余额表"));
    const int id = save(d);
    ASSERT_GT(id, 0);
    const std::optional<RptDefinition> back = rptdefs::Find(*db, QStringLiteral("AR"), d.name);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, id);
    EXPECT_EQ(back->source, d.source);
    ASSERT_EQ(back->fields.size(), d.fields.size());
    // Compared by position, so a change in the stored order of fields fails here as well.
    for (int i = 0; i < d.fields.size(); ++i) {
        EXPECT_EQ(back->fields[i].name, d.fields[i].name);
        EXPECT_EQ(back->fields[i].captionPar, d.fields[i].captionPar);
        EXPECT_EQ(back->fields[i].tpyGroup, d.fields[i].tpyGroup);
        EXPECT_EQ(back->fields[i].codeName, d.fields[i].codeName);
        EXPECT_EQ(back->fields[i].visible, d.fields[i].visible);
        EXPECT_EQ(back->fields[i].align, d.fields[i].align);
    }
    ASSERT_EQ(back->filters.size(), d.filters.size());
    EXPECT_EQ(back->filters[3].options, d.filters[3].options);
    EXPECT_EQ(back->filters[0].kind, RptItemKind::Code);
    EXPECT_TRUE(back->filters[0].range);
    // The other side has no report of that name.
    EXPECT_FALSE(rptdefs::Find(*db, QStringLiteral("AP"), d.name));

    // Whatever the registered source does not offer is refused, nothing stored.
    struct Bad { const char* what; std::function<void(RptDefinition&)> spoil; };
    const std::vector<Bad> bad{
        {"unknown source", [](RptDefinition& x) { x.source = QStringLiteral("SELECT * FROM Customer"); }},
        {"unknown column", [](RptDefinition& x) { x.fields[0].name = QStringLiteral("cCusCode; DROP TABLE x"); }},
        {"unknown reference", [](RptDefinition& x) { x.filters[0].expression = QStringLiteral("Customer WHERE 1=1"); }},
        {"taken name", [](RptDefinition&) {}},
    };
    for (const Bad& b : bad) {
        RptDefinition x = PartnerReport(QStringLiteral("测试余额表"));
        // A new name for the first three cases, so that a name clash cannot be what refuses them.
        // The last case keeps the taken name and is otherwise a valid definition.
        if (std::string(b.what) != "taken name") x.name = QStringLiteral("另一张");
        b.spoil(x);
        EXPECT_THROW(save(x), Error) << b.what;
    }
    // Only the first report's header row is there: the four refused saves added none.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM RPT_GlbDEF")).toInt(), 1);

    // A removed report's ID is not given again.
    rptdefs::Remove(*db, id);
    // Removing takes the field rows along with the header, and the name becomes free for the save
    // below.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM RPT_FldDEF")).toInt(), 0);
    EXPECT_GT(save(d), id);
}

TEST_F(RptManagerTest, FilterItemsFormatsAndTypedValues)
{
    save(PartnerReport(QStringLiteral("测试余额表")));
    const RptDefinition d = *rptdefs::Find(*db, QStringLiteral("AR"), QStringLiteral("测试余额表"));
    RptFilter f = d.filter();
    // Items count from 1, so 0 and 7 are the nearest positions outside the six and both throw.
    ASSERT_EQ(f.count(), 6);
    EXPECT_EQ(f.item(1).Name, QStringLiteral("cDwCode"));
    EXPECT_EQ(f.item(6).Name, QStringLiteral("cMemo"));
    EXPECT_THROW(f.item(0), Error);
    EXPECT_THROW(f.item(7), Error);
    EXPECT_EQ(f.item(1).referKind, 11);
    EXPECT_TRUE(f.item(5).referInterface);
    // Compares addresses: the lookup ignores case and returns the filter's own item, so a change
    // made through it reaches the filter.
    EXPECT_EQ(f.itemByName(QStringLiteral("DDATE")), &f.item(3));

    RptFilterItem& code = f.item(1);
    code.setValue1(QStringLiteral("A01"));
    code.setValue2(QStringLiteral("A02"));
    // The list values follow the setters at once, before prepare() has run.
    EXPECT_EQ(code.ListValue1, QVariant(QStringLiteral("A01")));
    EXPECT_EQ(code.ListValue2, QVariant(QStringLiteral("A02")));

    // Each end as its kind; what does not read as one stays empty.
    f.item(2).setValue1(QStringLiteral(" 12.5 "));
    f.item(3).setValue1(QStringLiteral("2026-03-05"));
    // February has no 30th. After prepare() this end holds an empty text, not an invalid date,
    // which is what the comparison with QVariant(QString()) pins down.
    f.item(3).setValue2(QStringLiteral("2026-02-30"));
    f.item(6).setValue1(QStringLiteral("  x "));
    // Turns the typed-in texts into values of each item's kind: " 12.5 " becomes the number 12.5,
    // and "  x " loses its outer blanks.
    f.prepare(true);
    EXPECT_EQ(f.item(2).varValue, QVariant(12.5));
    EXPECT_EQ(f.item(3).varValue, QVariant(QDate(2026, 3, 5)));
    EXPECT_EQ(f.item(3).varValue2, QVariant(QString()));
    EXPECT_EQ(f.item(3).ListValue1, QVariant(QDate(2026, 3, 5)));
    EXPECT_EQ(f.item(6).varValue, QVariant(QStringLiteral("x")));

    RptFormat fmt = d.format();
    // Format columns count from 0, unlike filter items: cDwName is column 1 here but cDwCode is
    // item 1 of the filter. An unknown name gives -1, which colVisible() accepts without effect.
    EXPECT_EQ(fmt.GetColByname(QStringLiteral("CDWNAME")), 1);
    EXPECT_EQ(fmt.GetColByname(QStringLiteral("nothing")), -1);
    EXPECT_FALSE(fmt.isVisible(5));
    fmt.colVisible(5, true);
    fmt.colVisible(-1, false);  // no column: nothing happens
    EXPECT_TRUE(fmt.isVisible(5));
    EXPECT_EQ(fmt.cols[0].TpyGroup, 2);
    EXPECT_TRUE(fmt.cols[0].CodeName);
}

TEST_F(RptManagerTest, OpeningRunsTheCallbacksThenTheDialogAndListsTheReport)
{
    save(PartnerReport(QStringLiteral("测试余额表")));
    callBack->initPartner = QStringLiteral("A01");
    // Captures by reference and writes into the views' own log, which places the default's value
    // between the "dialog:" and "show:" entries.
    views.edit = [&](RptFilter& f) {
        // The module's default is there when the dialog shows.
        views.log << f.itemByName(QStringLiteral("cDwCode"))->varValue.toString();
        f.itemByName(QStringLiteral("me"))->setValue1(QStringLiteral("5"));
    };
    ASSERT_TRUE(open(QStringLiteral("测试余额表")));
    EXPECT_EQ(callBack->calls, QStringList{QStringLiteral("init:测试余额表")});
    EXPECT_EQ(views.log, (QStringList{QStringLiteral("dialog:测试余额表"), QStringLiteral("A01"),
                                      QStringLiteral("show:测试余额表")}));
    EXPECT_EQ(library->asked, QStringList{QStringLiteral("测试余额表")});
    // The data object read typed values: the text "5" as a number.
    ASSERT_GE(source->seenValues.size(), 2);
    EXPECT_EQ(source->seenValues[1], QVariant(5.0));

    ASSERT_EQ(mgr->Reports().size(), 1u);
    const RptOpenReport& r = *mgr->Reports().front();
    EXPECT_EQ(r.strReportName(), QStringLiteral("测试余额表"));
    const RptGrid& head = r.ObjReportListForm.GridTitle;
    const RptGrid& rows = r.ObjReportListForm.MSHFlexGrid1;
    ASSERT_EQ(head.cols(), 6);
    EXPECT_EQ(head.TextMatrix(0, 2), QStringLiteral("金额"));
    EXPECT_EQ(head.TextMatrix(1, 2), QStringLiteral("本币"));
    // A caption without a parent stands in both header rows, so the two cells joined read the same
    // text twice.
    EXPECT_EQ(head.TextMatrix(0, 0) + head.TextMatrix(1, 0), QStringLiteral("客户编码客户编码"));
    // A01 and A03 (A02's 0 is below 5), a subtotal and a total.
    ASSERT_EQ(rows.rows(), 4);
    EXPECT_EQ(rows.TextMatrix(0, 2), QStringLiteral("1,234.50"));
    EXPECT_EQ(rows.TextMatrix(0, 3), QStringLiteral("2.5"));
    EXPECT_EQ(rows.TextMatrix(0, 4), QStringLiteral("2026-03-05"));
    EXPECT_EQ(rows.TextMatrix(1, 0), QStringLiteral("A03"));
    // Row 3 is the total: 1,234.50 + 10.00 = 1,244.50, without the partner that the limit removed.
    EXPECT_EQ(rows.TextMatrix(3, 2), QStringLiteral("1,244.50"));
    EXPECT_EQ(r.rowKinds, (QList<RptRowKind>{RptRowKind::Data, RptRowKind::Data, RptRowKind::Subtotal, RptRowKind::Total}));
    // Address of the open report's own format, not of a copy; a change through it acts on that
    // report.
    EXPECT_EQ(mgr->ReportFormatByName(QStringLiteral("测试余额表")), &mgr->Reports().front()->format);
    EXPECT_EQ(mgr->ReportFilterByName(QStringLiteral("测试余额表")), r.filter);
    EXPECT_EQ(mgr->ReportFilterByName(QStringLiteral("别的")), nullptr);
    // Side, report ID and operator make up the key, so two operators keep separate print settings
    // for one report.
    EXPECT_EQ(r.printKey(), QStringLiteral("AR_Rpt_%1_demo").arg(r.def.id));
    EXPECT_TRUE(sink->shown().empty());
}

TEST_F(RptManagerTest, ZeroAmountsShowEmptyAndAHandedFilterSkipsCallbacksAndDialog)
{
    save(PartnerReport(QStringLiteral("测试余额表")));
    save(PartnerReport(QStringLiteral("测试明细账")));
    ASSERT_TRUE(open(QStringLiteral("测试余额表")));
    // No limit is set in this test, so A02 stays in the rows and its zero shows as an empty cell.
    EXPECT_EQ(mgr->Reports().front()->ObjReportListForm.MSHFlexGrid1.TextMatrix(1, 2), QString());  // A02's 0
    callBack->calls.clear();
    views.log.clear();

    // A drill-down hands the current filter over: it is used as it is.
    auto handed = mgr->ReportFilterByName(QStringLiteral("测试余额表"));
    handed->itemByName(QStringLiteral("cDwCode"))->setValue1(QStringLiteral("A03"));
    handed->itemByName(QStringLiteral("cDwCode"))->setValue2(QStringLiteral("A03"));
    ASSERT_TRUE(open(QStringLiteral("测试明细账"), QString(), handed));
    EXPECT_TRUE(callBack->calls.isEmpty());
    // No "dialog:" entry: the handed filter goes straight to the computation and the window.
    EXPECT_EQ(views.log, QStringList{QStringLiteral("show:测试明细账")});
    const RptGrid& rows = mgr->openReport(QStringLiteral("测试明细账"))->ObjReportListForm.MSHFlexGrid1;
    // A03, the subtotal and the total.
    EXPECT_EQ(rows.rows(), 3);
    EXPECT_EQ(rows.TextMatrix(0, 0), QStringLiteral("A03"));
    // Listed in the order of opening.
    EXPECT_EQ(mgr->openReports(), (QStringList{QStringLiteral("测试余额表"), QStringLiteral("测试明细账")}));
}

TEST_F(RptManagerTest, RefusalsLeaveNothingOpen)
{
    RptDefinition own = PartnerReport(QStringLiteral("应收账龄分析"));
    own.filterOnly = true;
    save(own);
    RptDefinition guarded = PartnerReport(QStringLiteral("受限报表"));
    guarded.authId = QStringLiteral("AR060299");
    save(guarded);
    save(PartnerReport(QStringLiteral("测试余额表")));
    // One right is stored in a definition, the other is passed in by the caller; either one being
    // denied is enough to refuse.
    deniedRights << QStringLiteral("AR060299") << QStringLiteral("AR060204");

    struct Case { const char* name; const char* authId; const char* message; };
    // A report kept only for its filter is answered exactly like one that does not exist, so the
    // caller cannot tell the two apart from the message.
    const std::vector<Case> cases{
        {"没有的报表", "", "报表[没有的报表]不存在。"},
        {"应收账龄分析", "", "报表[应收账龄分析]不存在。"},  // the module computes it: only its filter
        {"受限报表", "", "您没有打开报表[受限报表]的权限。"},
        {"测试余额表", "AR060204", "您没有打开报表[测试余额表]的权限。"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of one message belongs to this case alone.
        sink->clear();
        EXPECT_FALSE(open(QString::fromUtf8(c.name), QString::fromUtf8(c.authId))) << c.name;
        ASSERT_EQ(sink->shown().size(), 1u) << c.name;
        EXPECT_EQ(sink->shown().front().prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(sink->shown().front().flags, 48);
    }
    EXPECT_TRUE(mgr->Reports().empty());
    // The refusals come before On_InitFilter, so the module never hears of these reports.
    EXPECT_TRUE(callBack->calls.isEmpty());

    // The open check says the same, without a word.
    sink->clear();
    EXPECT_TRUE(mgr->CheckReport(QStringLiteral("AR"), QStringLiteral("测试余额表")));
    // Stored for "AR" only; the same name on the other side is not found.
    EXPECT_FALSE(mgr->CheckReport(QStringLiteral("AP"), QStringLiteral("测试余额表")));
    EXPECT_FALSE(mgr->CheckReport(QStringLiteral("AR"), QStringLiteral("受限报表")));
    EXPECT_FALSE(mgr->CheckReport(QStringLiteral("AR"), QStringLiteral("应收账龄分析")));
    EXPECT_TRUE(sink->shown().empty());

    // A cancelled dialog opens nothing.
    views.confirm = false;
    EXPECT_FALSE(open(QStringLiteral("测试余额表")));
    EXPECT_TRUE(mgr->Reports().empty());
    // A cancelled dialog ends the opening before the data object is asked for rows, and the
    // refused cases above never got that far either.
    EXPECT_EQ(source->runs, 0);
}

TEST_F(RptManagerTest, ReopeningRecomputesAndValuesLastForTheLogin)
{
    save(PartnerReport(QStringLiteral("测试余额表")));
    save(PartnerReport(QStringLiteral("测试明细账")));
    // Fills the item only when it is empty, so a value remembered from earlier would pass through
    // untouched.
    views.edit = [](RptFilter& f) {
        if (RptFilterItem::isEmpty(f.item(6).varValue)) f.item(6).setValue1(QStringLiteral("记住"));
    };
    ASSERT_TRUE(open(QStringLiteral("测试余额表")));
    ASSERT_TRUE(open(QStringLiteral("测试明细账")));
    views.log.clear();
    // The open one comes to the front recomputed, without a dialog.
    ASSERT_TRUE(open(QStringLiteral("测试余额表")));
    EXPECT_EQ(views.log, QStringList{QStringLiteral("show:测试余额表")});
    // Two first openings and one recomputation of the report that was already open.
    EXPECT_EQ(source->runs, 3);
    EXPECT_EQ(mgr->Reports().size(), 2u);

    // Closed and opened again: the dialog starts from the values confirmed.
    mgr->closeReport(QStringLiteral("测试余额表"));
    EXPECT_EQ(mgr->openReports(), QStringList{QStringLiteral("测试明细账")});
    QString seen;
    // Only looks and no longer fills, so what it sees can come only from the manager's memory.
    views.edit = [&](RptFilter& f) { seen = f.item(6).varValue.toString(); };
    ASSERT_TRUE(open(QStringLiteral("测试余额表")));
    EXPECT_EQ(seen, QStringLiteral("记住"));

    // Forgotten: closed, and the values are gone.
    mgr->ForgetReport(QStringLiteral("测试余额表"));
    // Forgetting also closes the window; the other report stays open.
    EXPECT_EQ(mgr->openReports(), QStringList{QStringLiteral("测试明细账")});
    ASSERT_TRUE(open(QStringLiteral("测试余额表")));
    // The edit writes seen on each dialog. Had no dialog run, the text from before would still be
    // here.
    EXPECT_EQ(seen, QString());

    // Another login closes every report and forgets every value.
    views.log.clear();
    // Nothing happens at the assignment itself. The manager notices the new operator at the next
    // call, here CheckReport(), and clears up before it answers.
    session.operatorId = QStringLiteral("other");
    EXPECT_TRUE(mgr->CheckReport(QStringLiteral("AR"), QStringLiteral("测试余额表")));
    EXPECT_TRUE(mgr->openReports().isEmpty());
    // The balance report was reopened last and is closed first: the list is taken down from its
    // end.
    EXPECT_EQ(views.log, (QStringList{QStringLiteral("close:测试余额表"), QStringLiteral("close:测试明细账")}));
    ASSERT_TRUE(open(QStringLiteral("测试明细账")));
    // This report was confirmed with a text under the first login and never forgotten by name, so
    // a value that survived the change of login would show up here.
    EXPECT_EQ(seen, QString());
}

TEST_F(RptManagerTest, ActionsReachTheDrillDownObjectWithTheRow)
{
    save(PartnerReport(QStringLiteral("应收余额表")));
    save(PartnerReport(QStringLiteral("测试明细账")));
    ASSERT_TRUE(open(QStringLiteral("应收余额表")));
    ASSERT_TRUE(open(QStringLiteral("测试明细账")));
    // A reference into the manager's list, good only while this report stays open.
    RptOpenReport& balance = *mgr->openReport(QStringLiteral("应收余额表"));
    EXPECT_EQ(balance.actions->actions(), (QStringList{QStringLiteral("..."), QStringLiteral("金额式")}));
    mgr->runAction(balance, QStringLiteral("金额式"), 2);
    mgr->runAction(*mgr->openReport(QStringLiteral("测试明细账")), QStringLiteral("..."), 1);
    mgr->runAction(balance, QStringLiteral("..."), -1);
    // Each entry reads report, action, row index, grid row and first cell. The balance report
    // passes its row 2 as index "2". The detail report leaves the index empty, though the grid
    // stands on row 1. With -1 no row is chosen, so index and cell are both empty.
    EXPECT_EQ(library->getSub->calls,
              (QStringList{QStringLiteral("应收余额表|金额式|2|2|A03"), QStringLiteral("测试明细账|...||1|A02"),
                           QStringLiteral("应收余额表|...||-1|")}));
    // TestLibrary does not set this pointer; the manager enters itself, which gives the drill-down
    // object a way back to open further reports.
    EXPECT_EQ(library->getSub->ObjReportManager, mgr.get());
}

}  // namespace

namespace {

TEST_F(RptManagerTest, LongReportsReportProgressEveryHundredRows)
{
    save(PartnerReport(QStringLiteral("测试余额表")));
    ASSERT_TRUE(open(QStringLiteral("测试余额表")));
    // Set after the opening, so only the direct compute() below sees the extra rows.
    source->extraRows = 250;
    QList<int> seen;
    ASSERT_TRUE(mgr->compute(*mgr->openReport(QStringLiteral("测试余额表")), [&](int rows) { seen << rows; }));
    // Called at each full hundred only: the rest up to row 255 brings no further call.
    EXPECT_EQ(seen, (QList<int>{100, 200}));
    // 253 data rows, a subtotal and a total; the amounts add up to the cent.
    const RptGrid& rows = mgr->openReport(QStringLiteral("测试余额表"))->ObjReportListForm.MSHFlexGrid1;
    // 255 and not 260: the five rows of the first computation were replaced, not added to.
    ASSERT_EQ(rows.rows(), 255);
    // Row 254 is the last one, the total: 1,234.50 + 0 + 10.00 + 250 times 1.00 = 1,494.50.
    EXPECT_EQ(rows.TextMatrix(254, 2), QStringLiteral("1,494.50"));
}

}  // namespace
