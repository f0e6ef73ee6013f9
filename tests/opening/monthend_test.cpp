// Month-end on the demo company: the month to close, the checklist's
// answers and closing rule under the options, the lists behind its rows,
// closing (the linked system's guard, the re-check, the flag and the
// login's month kept together when either fails, a run stopped between
// them, two closings at once) and reopening.
#include "MonthEndKit.h"

#include "opening/MonthEnd.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/session/Session.h"
#include "platform/suite/DemoSystem.h"

#include <functional>
#include <map>

namespace arap::test {
namespace {

using Answers = std::map<EndKind, bool>;

class MonthEndTest : public MonthEndFixture {
protected:
    void SetUp() override
    {
        MonthEndFixture::SetUp();
        login();
    }
    MonthEndChecklist check(int m) { return CheckMonthEnd(CurrentSession(), m); }
    static Answers answers(const MonthEndChecklist& c)
    {
        Answers out;
        for (const ChecklistRow& r : c.rows) out[r.kind] = r.yes;
        return out;
    }
    QStringList numbers(EndKind kind, int m)
    {
        QStringList out;
        for (const EndDetailRow& r : LoadEndDetail(CurrentSession(), m, kind)) out << r.number;
        return out;
    }
    // Makes the system-database refuse the login's record of a closed month.
    void refuseLoginMonth()
    {
        Db& sys = *g.gLogin->systemDb();
        if (usingPostgres()) {
            sys.exec("CREATE FUNCTION arap_refuse_state() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                     "LANGUAGE plpgsql");
            sys.exec("CREATE TRIGGER arap_refuse_state BEFORE INSERT OR UPDATE ON arap_SysState "
                     "FOR EACH ROW EXECUTE FUNCTION arap_refuse_state()");
        } else {
            sys.exec("CREATE TRIGGER arap_refuse_update BEFORE UPDATE ON arap_SysState BEGIN SELECT RAISE(ABORT, 'refused'); END");
            sys.exec("CREATE TRIGGER arap_refuse_insert BEFORE INSERT ON arap_SysState BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
    }
    // A session whose commit of the closing fails as the database would.
    static Session failingCommit(Session s)
    {
        s.beforeWrite = [](const QString& sql) {
            if (sql == QLatin1String("COMMIT")) throw Error(1, QStringLiteral("test"), QStringLiteral("磁盘已满"));
        };
        return s;
    }
};

TEST_F(MonthEndTest, MonthToCloseFollowsStartAndClosing)
{
    struct Case {
        QDate start;
        int closed;
        int month;
    };
    const Case cases[] = {{QDate(kYear, 1, 1), 0, 1}, {QDate(kYear, 3, 1), 0, 3}, {QDate(kYear, 3, 20), 5, 6},
                          {QDate(kYear - 1, 7, 1), 0, 1}, {QDate(kYear, 1, 1), 11, 12}, {QDate(kYear, 1, 1), 12, 13}};
    for (const Case& c : cases) {
        startDate("AR", c.start);
        closedThrough(c.closed);
        EXPECT_EQ(MonthToClose(info()), c.month) << c.start.toString().toStdString() << " closed " << c.closed;
    }
}

TEST_F(MonthEndTest, CaptionsAndEntriesBySideContractsAndDecember)
{
    const Session s = CurrentSession();
    EXPECT_EQ(ChecklistCaptions(s), (QStringList{"截止到本月应收单据全部记账", "截止到本月收款单据全部记账",
                                                 "截止到本月应收单据全部制单", "截止到本月收款单据全部制单",
                                                 "截止到本月票据处理全部制单", "截止到本月其他处理全部制单"}));
    EXPECT_EQ(DetailEntries(s), (QStringList{"截止到本月未记账应收单据", "截止到本月未记账收款单据",
                                             "截止到本月未制单应收单据", "截止到本月未制单收款单据",
                                             "截止到本月未制单票据处理", "截止到本月未制单其他处理"}));
    for (int entry = 0; entry < 6; ++entry) EXPECT_EQ(int(*DetailKindOfEntry(false, entry)), entry + 1);
    EXPECT_FALSE(DetailKindOfEntry(false, 6));

    // Contract management in use, December next: seven rows, "本年".
    startDate("CM", QDate(kYear, 1, 1));
    closedThrough(11);
    const Session cm = CurrentSession();
    const QStringList captions = ChecklistCaptions(cm);
    ASSERT_EQ(captions.size(), 7);
    EXPECT_EQ(captions.at(1), QStringLiteral("本年合同结算单全部记账"));
    for (const QString& c : captions) EXPECT_TRUE(c.startsWith(QStringLiteral("本年"))) << c.toStdString();
    EXPECT_EQ(DetailEntries(cm).at(1), QStringLiteral("本年未记账合同结算单"));
    const int kinds[] = {1, 7, 2, 3, 4, 5, 6};
    for (int entry = 0; entry < 7; ++entry) EXPECT_EQ(int(*DetailKindOfEntry(true, entry)), kinds[entry]);

    login("AP");
    const QStringList ap = ChecklistCaptions(CurrentSession());
    EXPECT_EQ(ap.first(), QStringLiteral("截止到本月应付单据全部记账"));
    EXPECT_EQ(ap.at(2), QStringLiteral("截止到本月付款单据全部记账"));
}

// Each case on a clean month 3 of AR: rows written, options, the rows
// that answer "否" and whether the month may close.
TEST_F(MonthEndTest, ChecklistAnswersAndClosingRule)
{
    struct Case {
        const char* name;
        std::function<void(MonthEndTest&)> rows;
        int regDateRefer;
        bool allZd, hx, yscys, red;
        std::vector<EndKind> no;
        bool canClose;
    };
    using K = EndKind;
    const auto oneAccount = [](MonthEndTest& t, const char* second) {
        t.document("D1", day(3, 1), true, "1122");
        t.document("D2", day(3, 2), true, second);
        t.detail("9P", "HX01", 3, {}, "R0", "D1");
        t.detail("9P", "HX01", 3, {}, "R0", "D2");
    };
    const Case cases[] = {
        {"nothing", [](MonthEndTest&) {}, 0, true, true, true, true, {}, true},
        {"unaudited document in m", [](MonthEndTest& t) { t.document("D1", day(3, 31), false); }, 0, false, false, false, false,
         {K::Unaudited}, false},
        {"unaudited document before m, within-month window",
         [](MonthEndTest& t) { t.document("D1", day(2, 28), false); }, 0, false, false, false, false, {}, true},
        {"unaudited document before m, up-to window never blocks",
         [](MonthEndTest& t) { t.document("D1", day(2, 28), false); }, 1, true, false, false, false, {K::Unaudited}, true},
        {"unaudited document after m", [](MonthEndTest& t) { t.document("D1", day(4, 1), false); }, 1, false, false, false,
         false, {}, true},
        {"reviewed sales invoice not audited", [](MonthEndTest& t) { t.invoice("S1", day(3, 5), false); }, 0, false, false,
         false, false, {K::Unaudited}, false},
        {"sales invoice not reviewed yet", [](MonthEndTest& t) { t.invoice("S1", day(3, 5), false, false); }, 0, false, false,
         false, false, {}, true},
        {"unaudited receipt of an earlier period", [](MonthEndTest& t) { t.receipt("SK1", 1, false); }, 1, false, false, false,
         false, {K::UnauditedReceipts}, false},
        {"receipt of a later period", [](MonthEndTest& t) { t.receipt("SK1", 4, false); }, 0, false, false, false, false, {},
         true},
        {"receipt without voucher, vouchers optional", [](MonthEndTest& t) { t.detail("48", "JZ48SK1", 3); }, 0, false,
         false, false, false, {K::ReceiptsNoVoucher}, true},
        {"receipt without voucher, all vouchers before closing", [](MonthEndTest& t) { t.detail("48", "JZ48SK1", 3); }, 0,
         true, false, false, false, {K::ReceiptsNoVoucher}, false},
        {"document without voucher", [](MonthEndTest& t) { t.detail("R0", "JZR0D1", 2); }, 0, true, false, false, false,
         {K::DocumentsNoVoucher}, false},
        {"document with voucher", [](MonthEndTest& t) { t.detail("R0", "JZR0D1", 2, "PZ1"); }, 0, true, false, false, false,
         {}, true},
        {"note processing without voucher", [](MonthEndTest& t) { t.noteProcessing("N1", day(3, 9)); }, 0, true, false,
         false, false, {K::NotesNoVoucher}, false},
        {"note processing after m", [](MonthEndTest& t) { t.noteProcessing("N1", day(4, 9)); }, 0, true, false, false, false,
         {}, true},
        {"bad-debt occurrence without voucher", [](MonthEndTest& t) { t.detail("9G", "HZ02", 3); }, 0, true, false, false,
         false, {K::OthersNoVoucher}, false},
        {"merge without voucher", [](MonthEndTest& t) { t.detail("BZ", "BZ01", 1); }, 0, true, false, false, false,
         {K::OthersNoVoucher}, false},
        {"write-off on two accounts, option clear", [&](MonthEndTest& t) { oneAccount(t, "1123"); }, 0, true, false, false,
         false, {}, true},
        {"write-off on two accounts, option set", [&](MonthEndTest& t) { oneAccount(t, "1123"); }, 0, true, true, false,
         false, {K::OthersNoVoucher}, false},
        {"write-off on one control account, option set", [&](MonthEndTest& t) { oneAccount(t, "1122"); }, 0, true, true,
         false, false, {}, true},
        {"advance transfer, its option set", [](MonthEndTest& t) { t.detail("9K", "ZK01", 2); }, 0, true, false, true, false,
         {K::OthersNoVoucher}, false},
        {"red-letter offset, another option set", [](MonthEndTest& t) { t.detail("9N", "HC01", 2); }, 0, true, true, true,
         false, {}, true},
        {"transfer of the other side never blocks", [](MonthEndTest& t) { t.detail("9J", "ZZ01", 2); }, 0, true, true, true,
         true, {}, true},
        {"provision without voucher", [](MonthEndTest& t) { t.provision(day(3, 31)); }, 0, true, false, false, false,
         {K::OthersNoVoucher}, false},
        {"provision after the month", [](MonthEndTest& t) { t.provision(day(4, 1)); }, 0, true, false, false, false, {}, true},
        {"provision with voucher", [](MonthEndTest& t) { t.provision(day(3, 1), "PZ9"); }, 0, true, false, false, false, {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"Ap_Vouch", "SaleBillVouchs", "SaleBillVouch", "Ap_CloseBill", "Ap_Detail", "Ap_Note_Sub",
                                  "Ap_Note", "Ar_BadPara"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        options(c.regDateRefer, c.allZd, c.hx, c.yscys, c.red);
        c.rows(*this);
        const MonthEndChecklist got = check(3);
        Answers want;
        for (const ChecklistRow& r : got.rows) want[r.kind] = true;
        for (const EndKind k : c.no) want[k] = false;
        EXPECT_EQ(answers(got), want);
        EXPECT_EQ(got.canClose, c.canClose);
    }
}

// Many write-offs that need no voucher come before the one that does.
// The checklist counts its tests to whoever watches: one call before each,
// in order, with its caption and the total.
TEST_F(MonthEndTest, ChecklistReportsEachTestBeforeItRuns)
{
    QStringList seen;
    const MonthEndChecklist c = CheckMonthEnd(CurrentSession(), 3, [&](int done, int total, const QString& caption) {
        seen << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(caption);
    });
    ASSERT_FALSE(c.rows.isEmpty());
    ASSERT_EQ(seen.size(), c.rows.size() + 1);
    for (qsizetype i = 0; i < c.rows.size(); ++i)
        EXPECT_EQ(seen.at(i), QStringLiteral("%1/%2 %3").arg(i).arg(c.rows.size()).arg(c.rows.at(i).caption));
    // The bar ends full.
    EXPECT_EQ(seen.last(), QStringLiteral("%1/%1 ").arg(c.rows.size()));
}

TEST_F(MonthEndTest, OptionGovernedProcessingsAreReadToTheFirstThatNeedsAVoucher)
{
    options(0, true, true);
    document("D1", day(3, 1), true, "1122");
    document("D2", day(3, 2), true, "1123");
    for (int i = 0; i < 150; ++i) detail("9P", QStringLiteral("HX%1").arg(i, 3, 10, QLatin1Char('0')), 3, {}, "R0", "D1");
    EXPECT_TRUE(CheckNeedZdDone(CurrentSession(), 3));
    detail("9P", "HX999", 3, {}, "R0", "D1");
    detail("9P", "HX999", 3, {}, "R0", "D2");
    EXPECT_FALSE(CheckNeedZdDone(CurrentSession(), 3));
    EXPECT_TRUE(CheckNeedZdDone(CurrentSession(), 2));
}

TEST_F(MonthEndTest, PayablesSideTestsItsOwnRows)
{
    login("AP");
    options(0, true, true, true, true);
    // The receivables side's rows are not this side's.
    detail("48", "JZ48SK1", 3, {}, {}, {}, "AR");
    detail("9I", "ZZ01", 3);
    EXPECT_TRUE(check(3).canClose);
    invoice("CG1", day(3, 3), false);
    detail("9L", "ZK01", 3);
    const MonthEndChecklist c = check(3);
    EXPECT_EQ(answers(c), (Answers{{EndKind::Unaudited, false}, {EndKind::UnauditedReceipts, true},
                                   {EndKind::DocumentsNoVoucher, true}, {EndKind::ReceiptsNoVoucher, true},
                                   {EndKind::NotesNoVoucher, true}, {EndKind::OthersNoVoucher, false}}));
    EXPECT_FALSE(c.canClose);
}

TEST_F(MonthEndTest, ContractRowAnswersButNeverBlocks)
{
    startDate("CM", QDate(kYear, 1, 1));
    options(0, true);
    contract("JS1", day(3, 8), false);
    contract("JS0", day(2, 8), true);
    MonthEndChecklist c = check(3);
    EXPECT_EQ(c.yes(EndKind::Contracts), false);
    EXPECT_TRUE(c.canClose);
    const QList<EndDetailRow> rows = LoadEndDetail(CurrentSession(), 3, EndKind::Contracts);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().typeName, QStringLiteral("合同结算单"));
    EXPECT_EQ(rows.first().number, QStringLiteral("JS1"));
    EXPECT_EQ(rows.first().partner, QStringLiteral("C001 上海东方机电设备有限公司"));
}

TEST_F(MonthEndTest, DetailListsShowWhatTheRowsFound)
{
    options(0, true, true);
    document("D1", day(3, 4), false);
    invoice("S1", day(3, 5), false);
    receipt("SK1", 1, false);  // an earlier period counts, as on the checklist
    receipt("SK3", 3, false);
    receipt("SK4", 4, false);
    detail("R0", "JZR0D9", 2);
    detail("9G", "HZ02", 3);
    document("D2", day(3, 1), true, "1122");
    document("D3", day(3, 2), true, "1123");
    detail("9P", "HX01", 3, {}, "R0", "D2");
    detail("9P", "HX01", 3, {}, "R0", "D3");
    detail("BZ", "BZ01", 2);
    provision(day(3, 31));

    const QList<EndDetailRow> unaudited = LoadEndDetail(CurrentSession(), 3, EndKind::Unaudited);
    ASSERT_EQ(unaudited.size(), 2);
    EXPECT_EQ(unaudited.at(0).typeName, QStringLiteral("应收单"));
    EXPECT_EQ(unaudited.at(0).number, QStringLiteral("D1"));
    EXPECT_EQ(unaudited.at(0).date, day(3, 4));
    EXPECT_EQ(unaudited.at(0).partner, QStringLiteral("C001 上海东方机电设备有限公司"));
    // Invoices are listed beside open documents, under the abbreviation.
    EXPECT_EQ(unaudited.at(1).number, QStringLiteral("S1"));
    EXPECT_EQ(unaudited.at(1).partner, QStringLiteral("C001 东方机电"));

    EXPECT_EQ(numbers(EndKind::UnauditedReceipts, 3), (QStringList{"SK1", "SK3"}));
    EXPECT_EQ(numbers(EndKind::DocumentsNoVoucher, 3), QStringList{"JZR0D9"});
    const QList<EndDetailRow> others = LoadEndDetail(CurrentSession(), 3, EndKind::OthersNoVoucher);
    QStringList seen;
    for (const EndDetailRow& r : others) seen << r.typeName + u':' + r.number;
    // The write-off shows its processing number like the others.
    EXPECT_EQ(seen, (QStringList{"坏账发生:HZ02", "核销:HX01", "并账:BZ01", "坏账计提:HZ0001"}));
    EXPECT_EQ(others.at(2).partner, QStringLiteral("C001 上海东方机电设备有限公司"));

    // With the write-off option clear, the write-off is not listed.
    options(0, true);
    EXPECT_EQ(numbers(EndKind::OthersNoVoucher, 3), (QStringList{"HZ02", "BZ01", "HZ0001"}));
}

TEST_F(MonthEndTest, PayablesListsNameVendors)
{
    login("AP");
    document("P1", day(3, 4), false);
    invoice("CG1", day(3, 5), false);
    const QList<EndDetailRow> rows = LoadEndDetail(CurrentSession(), 3, EndKind::Unaudited);
    ASSERT_EQ(rows.size(), 2);
    const QString vendor = db().scalar("SELECT cVenName FROM Vendor WHERE cVenCode = 'V001'").toString();
    const QString abbreviation = db().scalar("SELECT cVenAbbName FROM Vendor WHERE cVenCode = 'V001'").toString();
    EXPECT_EQ(rows.at(0).partner, "V001 " + vendor);
    EXPECT_EQ(rows.at(1).partner, "V001 " + abbreviation);
    EXPECT_EQ(rows.at(1).typeName, QStringLiteral("专用发票"));
}

TEST_F(MonthEndTest, ClosingSetsFlagAndLoginTogether)
{
    options(0, false);
    startDate("AR", QDate(kYear, 3, 1));
    ASSERT_EQ(MonthToClose(info()), 3);
    // Only the next month closes.
    MonthEndAnswer a = CloseMonth(CurrentSession(), 4);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(flag(4), 0);

    // The closing's checklist counts up to its total before anything is written.
    int done = -1, total = -1;
    a = CloseMonth(CurrentSession(), 3, [&](int d, int t, const QString&) {
        EXPECT_GE(d, done);
        done = d;
        total = t;
        EXPECT_EQ(flag(3), 0);
    });
    EXPECT_GT(total, 0);
    EXPECT_EQ(done, total);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.text, QStringLiteral("3月份结账成功"));
    EXPECT_EQ(a.flags, 64);
    EXPECT_EQ(flag(3), 1);
    EXPECT_EQ(flag(4), 0);
    EXPECT_EQ(loginMonth(), 3);
    EXPECT_EQ(info().LastClosedPeriod(), 3);
    EXPECT_EQ(MonthToClose(info()), 4);
    EXPECT_EQ(CurrentSession().lastClosedPeriod, 3);
    // The other side's column is untouched.
    EXPECT_EQ(db().scalar("SELECT bFlag_AP FROM GL_mend WHERE iPeriod = 3").toInt(), 0);
}

TEST_F(MonthEndTest, ClosingRefusedWhenTheChecklistChanged)
{
    options(0, false);
    document("D1", day(1, 20), false);
    const MonthEndAnswer a = CloseMonth(CurrentSession(), 1);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, kChecklistChanged);
    EXPECT_EQ(a.flags, 48);
    ASSERT_TRUE(a.checklist);
    EXPECT_EQ(a.checklist->yes(EndKind::Unaudited), false);
    EXPECT_EQ(flag(1), 0);
    EXPECT_EQ(loginMonth(), 0);
}

TEST_F(MonthEndTest, LinkedSystemMustHaveClosedTheMonth)
{
    struct Case {
        const char* side;
        QDate linkedStart;
        int linkedClosed;
        bool refused;
    };
    const Case cases[] = {
        {"AR", QDate(kYear - 1, 1, 1), 4, true},   // sales in use since last year, closed to April
        {"AR", QDate(kYear - 1, 1, 1), 5, false},  // ... closed to May
        {"AR", QDate(kYear, 7, 1), 0, false},      // sales starts in July
        {"AP", QDate(kYear - 1, 1, 1), 4, true},
        {"AR", QDate(), 0, false},                 // no sales system
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.linkedStart.toString().toStdString());
        login(QLatin1String(c.side));
        options(0, false);
        const QString linked = sysId == "AP" ? QStringLiteral("PU") : QStringLiteral("SA");
        startDate(linked, c.linkedStart);
        if (c.linkedStart.isValid() && c.linkedStart.year() < kYear) systemClosedThrough(linked, c.linkedClosed);
        closedThrough(4);
        const MonthEndAnswer a = CloseMonth(CurrentSession(), 5);
        EXPECT_EQ(a.ok, !c.refused) << a.text.toStdString();
        if (c.refused) {
            EXPECT_EQ(a.text, sysId == "AP" ? QStringLiteral("采购系统未结账,应付不能结账")
                                            : QStringLiteral("销售系统未结账,应收不能结账"));
            EXPECT_EQ(a.flags, 48);
        }
        EXPECT_EQ(flag(5), c.refused ? 0 : 1);
        EXPECT_EQ(loginMonth(), c.refused ? 4 : 5);
    }
}

TEST_F(MonthEndTest, LoginRefusingTheMonthLeavesTheFlagClear)
{
    options(0, false);
    closedThrough(2);
    refuseLoginMonth();
    const MonthEndAnswer a = CloseMonth(CurrentSession(), 3);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, QStringLiteral("设置最大结账月失败,错误原因为[Login对象的GetAccInfo(202,vValue)方法返回False。]"));
    EXPECT_EQ(a.flags, 64);
    EXPECT_EQ(flag(3), 0);
    EXPECT_EQ(loginMonth(), 2);
    EXPECT_EQ(info().LastClosedPeriod(), 2);
}

TEST_F(MonthEndTest, FailedCommitSetsTheLoginBack)
{
    options(0, false);
    closedThrough(2);
    const MonthEndAnswer a = CloseMonth(failingCommit(CurrentSession()), 3);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, QStringLiteral("结账失败,原因为[磁盘已满]"));
    EXPECT_EQ(flag(3), 0);
    EXPECT_EQ(loginMonth(), 2);
    EXPECT_EQ(info().LastClosedPeriod(), 2);

    // Reopening likewise: the flag stays set, the login keeps the month.
    closedThrough(3);
    const MonthEndAnswer r = ReopenLastMonth(failingCommit(CurrentSession()));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("取消结账失败"))) << r.text.toStdString();
    EXPECT_EQ(flag(3), 1);
    EXPECT_EQ(loginMonth(), 3);
    EXPECT_EQ(info().LastClosedPeriod(), 3);
}

// The desktop dies at a write: nothing after it runs, and what was not
// committed is rolled back by the database (the transaction's scope here).
struct Killed {};

TEST_F(MonthEndTest, AStopAtAnyWriteLeavesAMonthTheNextLoginAgreesOn)
{
    struct Case {
        const char* name;
        bool reopen;
        int killedAt;  // the write the desktop stops at: flag, its commit, the login's month
        int closedAfter;
    };
    const Case cases[] = {
        {"closing, before the flag", false, 1, 2},
        {"closing, before the flag's commit", false, 2, 2},
        {"closing, before the login's month", false, 3, 3},
        {"reopening, before the flag", true, 1, 3},
        {"reopening, before the flag's commit", true, 2, 3},
        {"reopening, before the login's month", true, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        login();
        options(0, false);
        closedThrough(c.reopen ? 3 : 2);
        Session s = CurrentSession();
        int writes = 0;
        QStringList seen;
        s.beforeWrite = [&](const QString& sql) {
            seen << sql;
            if (++writes == c.killedAt) throw Killed{};
        };
        EXPECT_THROW(c.reopen ? ReopenLastMonth(s) : CloseMonth(s, 3), Killed);
        ASSERT_EQ(seen.size(), c.killedAt);
        if (c.killedAt == 3) EXPECT_EQ(seen.last(), kRecordClosedMonth);

        // The next login finds one closing state in both places.
        login();
        EXPECT_EQ(loginMonth(), c.closedAfter);
        EXPECT_EQ(flag(3), c.closedAfter >= 3 ? 1 : 0);
        EXPECT_EQ(flag(2), 1);
        EXPECT_EQ(info().LastClosedPeriod(), c.closedAfter);
        // And the next closing goes on from there, flag and login together.
        const int next = c.closedAfter + 1;
        const MonthEndAnswer a = CloseMonth(CurrentSession(), next);
        EXPECT_TRUE(a.ok) << a.text.toStdString();
        EXPECT_EQ(flag(next), 1);
        EXPECT_EQ(loginMonth(), next);
    }
}

TEST_F(MonthEndTest, AStoppedClosingIsCompletedBeforeTheNextClosingOrReopening)
{
    options(0, false);
    closedThrough(2);
    // Stopped after the flag of March committed: the login still says February.
    Session s = CurrentSession();
    s.beforeWrite = [](const QString& sql) {
        if (sql == kRecordClosedMonth) throw Killed{};
    };
    EXPECT_THROW(CloseMonth(s, 3), Killed);
    ASSERT_EQ(loginMonth(), 2);
    ASSERT_EQ(flag(3), 1);

    // The same session, without a new login: March is closed, April is next.
    MonthEndAnswer a = CloseMonth(CurrentSession(), 3);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, QStringLiteral("三月已结账"));
    EXPECT_EQ(a.flags, 48);
    EXPECT_EQ(loginMonth(), 3);
    EXPECT_EQ(info().LastClosedPeriod(), 3);

    // Stopped reopening March after its flag was cleared: reopening again
    // reopens February, the month that is now the last closed.
    s.beforeWrite = [](const QString& sql) {
        if (sql == kRecordClosedMonth) throw Killed{};
    };
    EXPECT_THROW(ReopenLastMonth(s), Killed);
    ASSERT_EQ(loginMonth(), 3);
    ASSERT_EQ(flag(3), 0);
    a = ReopenLastMonth(CurrentSession());
    EXPECT_TRUE(a.ok) << a.text.toStdString();
    EXPECT_EQ(flag(2), 0);
    EXPECT_EQ(loginMonth(), 1);
}

TEST_F(MonthEndTest, TheSecondOfTwoClosingsOfAMonthFindsItClosed)
{
    options(0, false);
    closedThrough(2);
    // Another desktop of a colleague, with its own system information.
    auto other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-OTHER"));
    ASSERT_TRUE(other);
    auto otherInfo = std::make_shared<SysInfo>();
    ASSERT_TRUE(otherInfo->Init(*other));
    std::shared_ptr<Db> otherDb = other->accountDb();
    QString err;
    std::optional<Session> theirs = SessionOfLogin(*other, otherDb, *otherInfo, err);
    ASSERT_TRUE(theirs) << err.toStdString();
    theirs->login = other;
    theirs->sysInfo = otherInfo;

    struct Case {
        const char* name;
        bool reopen;
        bool whileWriting;  // the other runs right before this one's write; else it ran before this one began
        QString refusal;
    };
    const Case cases[] = {
        {"closing, the other closed meanwhile", false, true, QStringLiteral("三月已结账")},
        {"closing, the other closed before", false, false, QStringLiteral("三月已结账")},
        {"reopening, the other reopened meanwhile", true, true, QStringLiteral("三月未结账")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closedThrough(c.reopen ? 3 : 2);
        ASSERT_TRUE(otherInfo->Refresh());
        Session mine = CurrentSession();
        auto run = [&](const Session& s) { return c.reopen ? ReopenLastMonth(s) : CloseMonth(s, 3); };
        MonthEndAnswer theirAnswer;
        bool ran = false;  // outlives the hook, which runs after this block
        if (c.whileWriting) {
            // Both judged the month open (closed); the other writes first.
            mine.beforeWrite = [&](const QString&) {
                if (ran) return;
                ran = true;
                theirAnswer = run(*theirs);
            };
        } else {
            theirAnswer = run(*theirs);
        }
        const MonthEndAnswer a = run(mine);
        EXPECT_TRUE(theirAnswer.ok) << theirAnswer.text.toStdString();
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, c.refusal);
        EXPECT_EQ(a.flags, 48);
        const int closed = c.reopen ? 2 : 3;
        EXPECT_EQ(flag(3), c.reopen ? 0 : 1);
        EXPECT_EQ(loginMonth(), closed);
        EXPECT_EQ(info().LastClosedPeriod(), closed);
    }
}

TEST_F(MonthEndTest, ReopeningTheStartMonthOffersItAgain)
{
    options(0, false);
    startDate("AR", QDate(kYear, 4, 1));
    ASSERT_TRUE(CloseMonth(CurrentSession(), 4).ok);
    const MonthEndAnswer a = ReopenLastMonth(CurrentSession());
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.text, QStringLiteral("取消结账成功"));
    EXPECT_EQ(a.flags, 64);
    EXPECT_EQ(loginMonth(), 3);
    EXPECT_EQ(flag(4), 0);
    // The months before the start stay as they were.
    EXPECT_EQ(flag(3), 1);
    EXPECT_EQ(MonthToClose(info()), 4);
    // Nothing closed any more.
    const MonthEndAnswer none = ReopenLastMonth(CurrentSession());
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.text, QStringLiteral("本年度没有结账"));
}

TEST_F(MonthEndTest, ReopeningRefusedByTheGeneralLedgerOrCarriedForward)
{
    struct Case {
        const char* name;
        QDate glStart;
        int glClosed;
        bool carried;
        QString refusal;
    };
    const QString gl = QStringLiteral("总账已结账,应收系统不能取消结账");
    const QString carried = QStringLiteral("本年数据已经结转，不能取消结账。");
    const Case cases[] = {
        {"ledger closed to the same month", QDate(kYear, 1, 1), 3, false, gl},
        {"ledger closed to an earlier month", QDate(kYear, 1, 1), 2, false, QString()},
        {"ledger started in an earlier year, closed to the month", QDate(kYear - 1, 1, 1), 3, false, gl},
        {"ledger started this year, nothing closed", QDate(kYear, 4, 1), 3, false, QString()},
        {"no ledger", QDate(), 0, false, QString()},
        {"carried forward though the ledger allows", QDate(kYear, 1, 1), 0, true, carried},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startDate("GL", c.glStart);
        systemClosedThrough("GL", c.glClosed);
        closedThrough(3);
        g.gLogin->systemDb()->exec("UPDATE arap_SysState SET bCarriedForward = ? WHERE cAcc_Id = ? AND iYear = ?",
                                   {c.carried ? 1 : 0, g.gLogin->AccId(), kYear});
        const MonthEndAnswer a = ReopenLastMonth(CurrentSession());
        EXPECT_EQ(a.ok, c.refusal.isEmpty());
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(a.text, c.refusal);
            EXPECT_EQ(a.flags, 64);
        }
        EXPECT_EQ(flag(3), a.ok ? 0 : 1);
        EXPECT_EQ(loginMonth(), a.ok ? 2 : 3);
    }
}

TEST_F(MonthEndTest, LoginRefusingTheReopenedMonthLeavesTheFlagSet)
{
    closedThrough(3);
    refuseLoginMonth();
    const MonthEndAnswer a = ReopenLastMonth(CurrentSession());
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, QStringLiteral("取消结账失败"));
    EXPECT_EQ(flag(3), 1);
    EXPECT_EQ(loginMonth(), 3);
    EXPECT_EQ(info().LastClosedPeriod(), 3);
}

}  // namespace
}  // namespace arap::test
