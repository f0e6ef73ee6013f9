// Assembly of voucher entries into waiting vouchers, with entries handed in
// by a builder of the test: merging, clearing of auxiliaries, netting,
// numbering and the long document numbers of the interface rows.
#include "../posting/ProcessingKit.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/ZzPub.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/session/Messages.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "vouchers/VoucherAssembly.h"

#include <algorithm>
#include <map>

using namespace arap;
using namespace arap::test;

namespace {

// The tests also spell both table names out in their SQL, so a changed constant needs the same
// change in those queries.
const QString T1 = QStringLiteral("TmpZD1");
const QString T2 = QStringLiteral("TmpZD2");

// The tests share one pattern: set the options, hand batches of entries to assemble(), then read
// the waiting lines from arap_VouchWb and, where needed, the two work tables. Each test gets a
// fresh fixture, but inside one test the waiting lines stay from run to run unless they are
// deleted.
class AssemblyTest : public ProcessingFixture {
protected:
    AssemblyTest()
    {
        // Revenue without auxiliaries, an expense by department, one by
        // person; the receivable carries customers.
        conn->insertRow("code", {{"ccode", "6001"}, {"ccode_name", "主营业务收入"}, {"bend", 1}});
        // The flags decide which auxiliaries survive on a line: 6601 keeps the department, 6602
        // keeps department and person, and 6001 has no flag set and keeps neither.
        conn->insertRow("code", {{"ccode", "6601"}, {"ccode_name", "销售费用"}, {"bend", 1}, {"bdept", 1}});
        conn->insertRow("code", {{"ccode", "6602"}, {"ccode_name", "管理费用"}, {"bend", 1}, {"bperson", 1}, {"bdept", 1}});
        // This update adds no account: 1122 must already be in the chart that the base fixture
        // sets up.
        conn->exec("UPDATE code SET bcus = 1 WHERE ccode = '1122'");
        // This id is what a voucher of mixed entry types ends up showing as its coutsign; the
        // batch test below relies on it.
        info->setSysID(QStringLiteral("AR"));
        CreateVoucherInterfaceTable(*conn);
        // The summaries are the entries' own texts.
        conn->exec("UPDATE Ap_DigSet SET bSelect = CASE WHEN cId = 'cdigest' THEN 1 ELSE 0 END");
    }

    // Every call makes a new session, but all of them point to the same info, so options() also
    // reaches sessions made before it was called.
    Session s() const
    {
        Session x = session(Side::AR);
        x.sysInfo = info;
        return x;
    }

    // The first mode governs the value-editable entries and the second the bound ones. Mode 2
    // keeps documents apart, and mode 3 also clears auxiliaries the account does not carry before
    // grouping. With unite, debits and credits of a group share one line and are netted.
    void options(int makeShtFs, int ctlMakeShtFs, bool unite)
    {
        info->setOption(QStringLiteral("MakeShtFs"), QString::number(makeShtFs));
        info->setOption(QStringLiteral("CtlMakeShtFs"), QString::number(ctlMakeShtFs));
        info->setOption(QStringLiteral("UniteDiffDirection"), unite ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // A value-editable entry of document R0/D1 on the account.
    static clsFL entry(const char* account, int debit, int credit)
    {
        // Local and foreign amounts start equal and no rate is set. The batch number, processing
        // number, cancel number and entry number are left open here, because the builder in
        // assemble() fills them in.
        clsFL e;
        e.coutsign = QStringLiteral("AR");
        e.coutbillsign = QStringLiteral("R0");
        e.coutid = QStringLiteral("D1");
        e.cSign = QStringLiteral("记");
        e.cDigest = QStringLiteral("摘要");
        e.cCode = QString::fromUtf8(account);
        e.md = Money::fromWhole(debit);
        e.mc = Money::fromWhole(credit);
        e.md_f = e.md;
        e.mc_f = e.mc;
        e.bvalueedit = true;
        e.ccodecontrol = QStringLiteral("! AR AP #");
        e.cProcStyle = QStringLiteral("R0");
        e.iLink = 0;
        return e;
    }
    // Works on a copy, so the entry passed in stays editable. The locked amount and the control by
    // one system alone put the result under the second mode of options().
    static clsFL bound(clsFL e)
    {
        e.bvalueedit = false;
        e.ccodecontrol = QStringLiteral("AR");
        return e;
    }

    // One request per batch given, its entries as listed; the entries get
    // the batch as provisional number and the request's processing.
    AssemblyAnswer assemble(const std::vector<std::pair<QString, std::vector<clsFL>>>& batches, const QDate& date = QDate())
    {
        clsZDList list;
        // Keyed by cancel number and not by batch, since two requests may share a batch, as the
        // two requests of batch "7" do.
        std::map<QString, std::vector<clsFL>> byRequest;
        int n = 0;
        for (const auto& [batch, entries] : batches) {
            auto r = std::make_shared<clsZD>();
            r->cPH = batch;
            r->cProcSign = QStringLiteral("AR");
            r->cProcStyle = QStringLiteral("R0");
            // Gives JZR0D1, JZR0D2 and so on, unique within one call. The builder finds its
            // entries again by this number.
            r->cCancelNo = QStringLiteral("JZR0D%1").arg(++n);
            // Without a date argument this is an invalid QDate, and the assembled lines then take
            // the login date.
            r->dBillDate = date;
            byRequest[r->cCancelNo] = entries;
            list.Add(r);
        }
        const Session x = s();
        // Has to come before AssemblePZ, which fills this table. It also starts the table empty,
        // so rows of an earlier run in the same test do not count.
        CreateZDTmp(x, T1);
        return AssemblePZ(
            x, list, T1, T2,
            [&](const Session&, const clsZD& request, clsFLList& out) {
                // Entry numbers restart at 1 for every request, so two requests in one batch both
                // hand in an entry 1.
                int inid = 0;
                // The loop copies each entry, so the numbers written below never reach the stored
                // originals.
                for (clsFL e : byRequest[request.cCancelNo]) {
                    // The batch text must be a number that fits an int: 1000000005 does, while a
                    // text that is no number would turn into 0.
                    e.coutno_id = request.cPH.toInt();
                    e.cProcNo = request.cPH;
                    // An entry that brings its own cancel number keeps it.
                    if (e.cCancelNo.isEmpty()) e.cCancelNo = request.cCancelNo;
                    e.inid = ++inid;
                    out.AddFL(std::make_shared<clsFL>(e));
                }
                return true;
            },
            [&](int done, int total, const QString& text) { stages << QStringLiteral("%1 %2/%3").arg(text).arg(done).arg(total); });
    }

    // The waiting lines, "account D/C" per line in voucher and line order.
    QString lines() const
    {
        // Reads the whole table, including vouchers of earlier runs. Amounts are shown without
        // decimals, and an entry without account gives a line that begins with a blank, such as "
        // 10/0".
        const RecordSet r = conn->query(
            "SELECT ccode, md, mc FROM arap_VouchWb ORDER BY coutno_id, inid");
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i)
            out << QStringLiteral("%1 %2/%3")
                       .arg(r.at(i, 0).toString(), r.at(i, 1).toMoney().toString(0), r.at(i, 2).toMoney().toString(0));
        return out.join(QStringLiteral("; "));
    }

    // Initialized before the constructor body runs, although it is declared below it, so the
    // constructor may already use it.
    std::shared_ptr<SysInfo> info = std::make_shared<SysInfo>();
    // Collects the progress messages of every assemble() call and is not cleared in between, so a
    // test that compares it must have assembled just once.
    QStringList stages;
};

// Runs one batch per case under its own options and compares the resulting lines as text. Cases
// that differ in a single option or field show which of them joins or separates entries.
TEST_F(AssemblyTest, MergeRulesAndOptions)
{
    // This helper and the three after it change a copy and return it, so they can be nested around
    // entry() and bound().
    auto doc = [](clsFL e, const char* id) {
        e.coutid = QString::fromUtf8(id);
        return e;
    };
    auto style = [](clsFL e, const char* code) {
        e.cProcStyle = QString::fromUtf8(code);
        return e;
    };
    auto customer = [](clsFL e, const char* c) {
        e.ccus_id = QString::fromUtf8(c);
        return e;
    };
    auto rate = [](clsFL e, double r) {
        e.nfrat = r;
        return e;
    };
    struct Case {
        const char* name;
        int makeShtFs, ctlMakeShtFs;
        bool unite;
        std::vector<clsFL> entries;
        // Written in the format of lines(): voucher and line order, "account debit/credit", parted
        // by "; ".
        const char* expected;
    };
    // Worked example for the united sides: 100 debit and 30 credit give 70/0. Debit 50 and credit
    // 50 give 0/0 and the line stays, because the group had amounts on both sides before netting.
    // Processing code 9F keeps its sides apart even with unite set.
    const std::vector<Case> cases{
        {"two debits merge", 1, 1, false, {entry("6001", 100, 0), entry("6001", 20, 0)}, "6001 120/0"},
        {"editable and bound stay apart", 1, 1, false, {entry("1122", 100, 0), bound(entry("1122", 20, 0))},
         "1122 100/0; 1122 20/0"},
        {"editable without account apart", 1, 1, false, {entry("", 10, 0), entry("", 20, 0)}, " 10/0;  20/0"},
        {"bound invoice without account merges", 1, 1, false,
         {style(bound(entry("", 10, 0)), "26"), style(bound(entry("", 20, 0)), "26")}, " 30/0"},
        {"bound receipt without account apart", 1, 1, false, {bound(entry("", 10, 0)), bound(entry("", 20, 0))},
         " 10/0;  20/0"},
        {"sides apart", 1, 1, false, {entry("6001", 100, 0), entry("6001", 0, 30)}, "6001 100/0; 6001 0/30"},
        {"sides united and netted", 1, 1, true, {entry("6001", 100, 0), entry("6001", 0, 30)}, "6001 70/0"},
        {"netted to nothing stays", 1, 1, true, {entry("6001", 50, 0), entry("6001", 0, 50)}, "6001 0/0"},
        {"bad debts never united", 1, 1, true, {style(entry("6001", 100, 0), "9F"), style(entry("6001", 0, 30), "9F")},
         "6001 100/0; 6001 0/30"},
        {"documents apart by mode 2", 2, 1, false, {entry("6001", 10, 0), doc(entry("6001", 20, 0), "D2")},
         "6001 10/0; 6001 20/0"},
        {"documents together by mode 1", 1, 2, false, {entry("6001", 10, 0), doc(entry("6001", 20, 0), "D2")},
         "6001 30/0"},
        {"documents together by mode 3", 3, 2, false, {entry("6001", 10, 0), doc(entry("6001", 20, 0), "D2")},
         "6001 30/0"},
        {"bound documents apart by their mode", 1, 2, false,
         {bound(entry("1122", 10, 0)), bound(doc(entry("1122", 20, 0), "D2"))}, "1122 10/0; 1122 20/0"},
        {"bound documents together under mode 2 of the others", 2, 1, false,
         {bound(entry("1122", 10, 0)), bound(doc(entry("1122", 20, 0), "D2"))}, "1122 30/0"},
        {"customers cleared where the account has none", 3, 1, false,
         {customer(entry("6001", 10, 0), "C001"), customer(entry("6001", 20, 0), "C002")}, "6001 30/0"},
        {"customers kept without mode 3", 1, 1, false,
         {customer(entry("6001", 10, 0), "C001"), customer(entry("6001", 20, 0), "C002")}, "6001 10/0; 6001 20/0"},
        {"customers kept where the account has them", 3, 1, false,
         {customer(entry("1122", 10, 0), "C001"), customer(entry("1122", 20, 0), "C002")}, "1122 10/0; 1122 20/0"},
        {"rates apart", 1, 1, false, {rate(entry("6001", 10, 0), 7), rate(entry("6001", 20, 0), 8)},
         "6001 10/0; 6001 20/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The waiting lines of the previous case would otherwise appear in lines() as well.
        conn->exec("DELETE FROM arap_VouchWb");
        options(c.makeShtFs, c.ctlMakeShtFs, c.unite);
        const AssemblyAnswer a = assemble({{"1", c.entries}});
        ASSERT_TRUE(a.ok) << a.refusal;
        EXPECT_EQ(lines(), QString::fromUtf8(c.expected));
    }
}

TEST_F(AssemblyTest, AMergedLineSumsAndTakesTheGreatestTexts)
{
    options(1, 1, false);
    // The account keeps quantities (a unit of measure), so they are summed.
    conn->exec("UPDATE code SET cmeasure = '台' WHERE ccode = '6001'");
    clsFL a = entry("6001", 100, 0);
    a.nd_s = 1;
    a.cDigest = QStringLiteral("A's summary");
    clsFL b = entry("6001", 20, 0);
    b.nd_s = 2;
    b.cDigest = QStringLiteral("B's summary");
    // Placed second, it takes entry number 2 and leaves numbers 1 and 3 to the real entries, so
    // the merge has to work across a gap.
    clsFL zero = entry("6001", 0, 0);
    zero.md_f = zero.mc_f = Money();
    ASSERT_TRUE(assemble({{"1", {a, zero, b}}}).ok);
    const RecordSet r = conn->query("SELECT md, nd_s, cdigest, idoc, inid, ioutperiod, doutbilldate FROM arap_VouchWb");
    ASSERT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.at(0, 0).toMoney(), money("120"));
    // Quantities 1 and 2 add up to 3; the zero entry adds nothing.
    EXPECT_EQ(r.at(0, 1).toDouble(), 3.0);
    EXPECT_EQ(r.at(0, 2).toString(), QStringLiteral("B's summary"));
    EXPECT_EQ(r.at(0, 3).toInt(), 1);
    EXPECT_EQ(r.at(0, 4).toInt(), 1);
    // No date: the login date and its period.
    EXPECT_EQ(r.at(0, 5).toInt(), 6);
    EXPECT_EQ(r.at(0, 6).toString(), QStringLiteral("2025-06-30"));
    // The all-zero entry never reached work table 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpZD1"), 2);
    // The requests are counted up to all of them; the set-based stages have no count.
    EXPECT_EQ(stages, (QStringList{QStringLiteral("正在准备制单数据，请稍候... 0/1"), QStringLiteral("正在准备制单数据，请稍候... 1/1"),
                                   QStringLiteral("正在处理凭证分录，请稍候... 0/0"), QStringLiteral("正在合并凭证分录，请稍候... 0/0"),
                                   QStringLiteral("正在调整凭证分录行序，请稍候... 0/0")}));
}

TEST_F(AssemblyTest, ALineOfOneEntryCarriesItsValuesAsAMergedLineWould)
{
    options(1, 1, false);
    // Only these two accounts get a unit of measure. The line on 1122 is therefore expected with
    // quantity 0.
    conn->exec("UPDATE code SET cmeasure = '台' WHERE ccode IN ('6001', '6601')");
    auto marked = [](clsFL e, int quantity, const char* digest) {
        e.nd_s = quantity;
        e.cDigest = QString::fromUtf8(digest);
        // The array counts from 0 and the columns from 1: index 4 is read back as cDefine5 and
        // index 6 as cDefine7.
        e.cDefine[4] = QStringLiteral("7");    // a whole number
        e.cDefine[6] = QStringLiteral("2.5");  // a number
        e.bvouchedit = true;
        return e;
    };
    clsFL alone = marked(entry("6601", 30, 0), 4, "单独");
    alone.cdept_id = QStringLiteral("01");
    // Two entries merge on 6001; the department expense and the
    // receivable stand alone.
    ASSERT_TRUE(assemble({{"1", {marked(entry("6001", 10, 0), 1, "甲"), alone, marked(entry("6001", 20, 0), 2, "乙"),
                                 entry("1122", 0, 60)}}})
                    .ok);
    // Ordered by inid because the checks below go by position: row 0 is the single entry, row 1
    // the merged line, row 2 the credit.
    const RecordSet r = conn->query("SELECT ccode, md, mc, md_f, nd_s, cdigest, cdept_id, cDefine5, cDefine7, bvouchedit, "
                                    "bvalueedit, inid FROM arap_VouchWb ORDER BY inid");
    struct Line {
        const char *account, *md, *mc;
        double quantity;
        const char *digest, *dept;
        int define5;
        double define7;
        int locked;
    };
    // Debits first, the one of the lower entry number first.
    const Line want[] = {{"6601", "30", "0", 4, "单独", "01", 7, 2.5, 1},
                         {"6001", "30", "0", 3, "甲", "", 7, 2.5, 1},  // the greatest summary
                         {"1122", "0", "60", 0, "摘要", "", 0, 0, 0}};
    // 6601 is entry 2, while 6001 merges entries 1 and 3 into 30 with quantity 1 + 2 = 3. The
    // merged line follows 6601, so it does not take the place of its first entry. Its summary is
    // 甲, which has the higher code point of the two.
    ASSERT_EQ(r.recordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].account);
        EXPECT_EQ(r.at(i, 0).toString(), QString::fromUtf8(want[i].account));
        EXPECT_EQ(r.at(i, 1).toMoney(), money(want[i].md));
        EXPECT_EQ(r.at(i, 2).toMoney(), money(want[i].mc));
        EXPECT_TRUE(r.at(i, 3).toMoney().isZero());  // no rate, no foreign amount
        EXPECT_EQ(r.at(i, 4).toDouble(), want[i].quantity);
        EXPECT_EQ(r.at(i, 5).toString(), QString::fromUtf8(want[i].digest));
        EXPECT_EQ(r.at(i, 6).toString(), QString::fromUtf8(want[i].dept));
        EXPECT_EQ(r.at(i, 7).toInt(), want[i].define5);
        EXPECT_EQ(r.at(i, 8).toDouble(), want[i].define7);
        EXPECT_EQ(r.at(i, 9).toInt(), want[i].locked);
        EXPECT_EQ(r.at(i, 10).toInt(), 1);
        EXPECT_EQ(r.at(i, 11).toInt(), i + 1);
    }
    // typeof is an SQLite function. SQLite lets values of different kinds share a column, so a
    // single-entry line could differ from a merged one in kind while still comparing equal by
    // value.
    if (conn->isSqlite()) {
        // The line of one entry keeps the kinds of values a summed line has.
        const RecordSet kinds = conn->query("SELECT typeof(md), typeof(mc), typeof(nd_s), typeof(cDefine5), typeof(cDefine7), "
                                            "typeof(bvouchedit), typeof(idoc) FROM arap_VouchWb ORDER BY inid");
        // Compares row 0, the single entry, with row 1, the merged line, column by column.
        for (int c = 0; c < kinds.fieldCount(); ++c)
            EXPECT_EQ(kinds.at(0, c).toString(), kinds.at(1, c).toString()) << kinds.fieldNames().at(c);
    }
    // Work table 2 holds its groups in merge-number order (as texts), some
    // merged or none: twelve partners' receivables stand alone.
    auto groupOrder = [&] {
        // There is no ORDER BY on purpose: the order in which the table itself returns its rows is
        // what is tested. That order is asserted for SQLite alone.
        const RecordSet groups = conn->query("SELECT cmergeno FROM TmpZD2");
        QStringList order;
        for (int g = 0; g < groups.recordCount(); ++g) order << groups.at(g, 0).toString();
        return order;
    };
    auto sorted = [](QStringList l) {
        std::sort(l.begin(), l.end());
        return l;
    };
    const QStringList mixed = groupOrder();
    EXPECT_EQ(mixed.size(), 3);
    if (conn->isSqlite()) EXPECT_EQ(mixed, sorted(mixed));
    // Leaves just the second run's vouchers for the query on the credits below.
    conn->exec("DELETE FROM arap_VouchWb");
    std::vector<clsFL> partners;
    for (int p = 0; p < 12; ++p) {
        clsFL e = entry("1122", 0, 1);
        // Two digits with a leading zero give C00 to C11, so ordering by text matches the loop
        // index when the credits are checked.
        e.ccus_id = QStringLiteral("C%1").arg(p, 2, 10, QLatin1Char('0'));
        partners.push_back(e);
    }
    // One debit of 12 against twelve credits of 1. It forms the thirteenth group.
    partners.push_back(entry("6001", 12, 0));
    ASSERT_TRUE(assemble({{"1", partners}}).ok);
    const QStringList single = groupOrder();
    EXPECT_EQ(single.size(), 13);
    if (conn->isSqlite()) EXPECT_EQ(single, sorted(single));
    const RecordSet credits = conn->query("SELECT ccus_id, mc FROM arap_VouchWb WHERE ccode = '1122' ORDER BY ccus_id");
    ASSERT_EQ(credits.recordCount(), 12);
    for (int p = 0; p < 12; ++p) {
        EXPECT_EQ(credits.at(p, 0).toString(), QStringLiteral("C%1").arg(p, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(credits.at(p, 1).toMoney(), money("1"));
    }
}

TEST_F(AssemblyTest, DepartmentPersonAndForeignAmountsOfTheAccount)
{
    options(1, 1, false);
    // Every entry gets all the auxiliaries, so whatever is missing from a line afterwards was
    // removed because of its account.
    auto aux = [](clsFL e) {
        e.cdept_id = QStringLiteral("01");
        e.cPerson_id = QStringLiteral("P01");
        e.citem_id = QStringLiteral("X1");
        e.cItem_Class = QStringLiteral("00");
        return e;
    };
    clsFL local = aux(entry("6602", 5, 0));
    // entry() set the foreign debit to 5. With rate 0 the waiting line must still show a foreign
    // amount of zero.
    local.nfrat = 0;  // foreign amounts given but no rate
    // A date in May, before the login date in June, shows that the period follows the request: 5
    // and not 6.
    ASSERT_TRUE(assemble({{"1", {aux(entry("6001", 10, 0)), aux(entry("6601", 20, 0)), local}}}, day(5, 31)).ok);
    const RecordSet r = conn->query(
        "SELECT ccode, cdept_id, cperson_id, cname, citem_id, md_f, ioutperiod FROM arap_VouchWb ORDER BY ccode");
    ASSERT_EQ(r.recordCount(), 3);
    struct Row {
        const char *account, *dept, *person;
    };
    const Row want[] = {{"6001", "", ""}, {"6601", "01", ""}, {"6602", "01", "P01"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(want[i].account);
        EXPECT_EQ(r.at(i, 0).toString(), QString::fromUtf8(want[i].account));
        EXPECT_EQ(r.at(i, 1).toString(), QString::fromUtf8(want[i].dept));
        EXPECT_EQ(r.at(i, 2).toString(), QString::fromUtf8(want[i].person));
        EXPECT_TRUE(r.at(i, 4).isNull());  // no account carries items
        EXPECT_EQ(r.at(i, 6).toInt(), 5);
    }
    // The entry carries just the person's code, so this name must have been looked up during
    // assembly.
    EXPECT_EQ(r.at(2, 3).toString(), QStringLiteral("李销售"));
    EXPECT_TRUE(r.at(2, 5).toMoney().isZero());
}

TEST_F(AssemblyTest, BatchesNumbersLinesAndMixedTypes)
{
    options(1, 1, false);
    // The credit is handed in first here, so the debit-first order of the second voucher cannot
    // come from the entry order.
    clsFL sa = entry("6001", 0, 100);
    sa.coutsign = QStringLiteral("SA");
    clsFL hx = entry("1122", 100, 0);
    hx.coutsign = QStringLiteral("HX");
    ASSERT_TRUE(assemble({{"1", {entry("6001", 10, 0), entry("1122", 0, 10)}}, {"2", {sa, hx}}}).ok);
    const RecordSet r = conn->query("SELECT coutno_id, inid, coutsign, md, idoc FROM arap_VouchWb ORDER BY coutno_id, inid");
    ASSERT_EQ(r.recordCount(), 4);
    // Each voucher has two lines, so rows 0 and 1 belong to the first and rows 2 and 3 to the
    // second.
    EXPECT_NE(r.at(0, 0).toString(), r.at(2, 0).toString());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.at(i, 1).toInt(), i % 2 + 1) << i;  // lines from 1, debit first
        EXPECT_EQ(r.at(i, 3).toMoney().isZero(), i % 2 == 1) << i;
        EXPECT_EQ(r.at(i, 4).toInt(), 1);
    }
    EXPECT_EQ(r.at(0, 2).toString(), QStringLiteral("AR"));
    // The second voucher mixes two types: the system id on every line.
    EXPECT_EQ(r.at(2, 2).toString(), QStringLiteral("AR"));
    // Neither SA nor HX survives, though no entry of this voucher was AR; the value comes from the
    // system id set in the fixture.
    EXPECT_EQ(r.at(3, 2).toString(), QStringLiteral("AR"));
    // Work table 1 knows the final numbers.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT coutno_id) FROM TmpZD1 WHERE coutno_id IN (SELECT coutno_id FROM arap_VouchWb)"), 2);

    // One batch of two requests: one voucher counting both documents.
    conn->exec("DELETE FROM arap_VouchWb");
    ASSERT_TRUE(assemble({{"7", {entry("6001", 10, 0)}}, {"7", {entry("1122", 0, 10)}}}).ok);
    const RecordSet one = conn->query("SELECT DISTINCT coutno_id, idoc FROM arap_VouchWb");
    ASSERT_EQ(one.recordCount(), 1);
    // Both entries name document D1, and still the count is 2, as they come from two requests.
    EXPECT_EQ(one.at(0, 1).toInt(), 2);
}

TEST_F(AssemblyTest, AFinalNumberEqualToAWaitingProvisionalOneMixesNothing)
{
    options(1, 1, false);
    // The first number drawn will be 1000000005, the provisional number of
    // the second batch, which is renumbered after the first.
    GetCancelNo(s(), QStringLiteral("PZ"));
    // The counter holds the last number given out, so 1000000004 makes the next two draws
    // 1000000005 and 1000000006. An UPDATE needs an existing row, hence the draw before it.
    conn->counterConnection().exec("UPDATE Ap_CancelNo SET iCancelNo = 1000000004 WHERE cType = 'PZ'");
    // The first batch goes from 1000000000 to 1000000005, the second from 1000000005 to
    // 1000000006. If the second renumbering matched by number alone, it would also catch the first
    // batch's rows and both would end as 1000000006.
    ASSERT_TRUE(assemble({{"1000000000", {entry("6001", 10, 0)}}, {"1000000005", {entry("1122", 0, 20)}}}).ok);
    const RecordSet r = conn->query("SELECT coutno_id, ccode FROM arap_VouchWb ORDER BY ccode");
    ASSERT_EQ(r.recordCount(), 2);
    EXPECT_EQ(r.at(0, 0).toString(), QStringLiteral("1000000006"));  // 1122: the second batch
    EXPECT_EQ(r.at(1, 0).toString(), QStringLiteral("1000000005"));
    // Number and account are checked together, since a count per number alone would not show
    // entries that had changed places.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpZD1 WHERE coutno_id = '1000000005' AND ccode = '6001'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpZD1 WHERE coutno_id = '1000000006' AND ccode = '1122'"), 1);
}

TEST_F(AssemblyTest, LongDocumentNumbers)
{
    const QString blanks30(30, QLatin1Char(' '));
    // LongOutId cuts or pads the document number to exactly 30 bytes and puts the merge number
    // behind it, so the merge number can be found again at byte 31.
    struct Case {
        QString number;
        QString expectedHead;  // the first 30 bytes
    };
    const QString a31 = QString(31, QLatin1Char('A'));
    // The Chinese character counts as two bytes: 2 + 27 = 29, which leaves one blank to fill.
    const QString han29 = QStringLiteral("单") + QString(27, QLatin1Char('B'));            // 29 bytes
    // Here the character would take bytes 30 and 31. It is dropped whole instead of being cut in
    // half, and a blank fills byte 30.
    const QString split = QString(29, QLatin1Char('C')) + QStringLiteral("单");             // 31 bytes
    const Case cases[] = {{a31, QString(30, QLatin1Char('A'))},
                          {han29, han29 + QLatin1Char(' ')},
                          {split, QString(29, QLatin1Char('C')) + QLatin1Char(' ')},
                          {QString(), blanks30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        const QString id = LongOutId(c.number, QStringLiteral("12"));
        EXPECT_EQ(id, c.expectedHead + QStringLiteral("12"));
        EXPECT_EQ(MidByte(id, 31), QStringLiteral("12"));
    }
    // Through assembly, with the merge number behind.
    options(1, 1, false);
    clsFL e = entry("6001", 10, 0);
    e.coutid = han29;
    ASSERT_TRUE(assemble({{"1", {e}}}).ok);
    const QString stored = conn->scalar("SELECT coutid FROM arap_VouchWb").toString();
    EXPECT_EQ(LeftByte(stored, 30), han29 + QLatin1Char(' '));
    // The work table holds a single entry in this run, so the unfiltered query can only return its
    // merge number.
    EXPECT_EQ(MidByte(stored, 31), conn->scalar("SELECT cmergeno FROM TmpZD1").toString());
}

TEST_F(AssemblyTest, RefusalsLeaveTheTablesAsTheyWere)
{
    options(1, 1, true);
    // A waiting voucher of an earlier run stays whatever happens.
    ASSERT_TRUE(assemble({{"1", {entry("6001", 10, 0)}}}).ok);
    // The earlier voucher, as text. Each refusal and the failure below must leave exactly this.
    const QString before = lines();

    const AssemblyAnswer zero = assemble({{"1", {entry("6001", 0, 0), entry("6001", 0, 0)}}});
    EXPECT_FALSE(zero.ok);
    EXPECT_EQ(zero.refusal, QStringLiteral("有效凭证分录数为0，不能生成凭证"));
    EXPECT_EQ(zero.flags, mb::Information);
    EXPECT_EQ(lines(), before);

    // A group summing to nothing on both sides is dropped before netting.
    const AssemblyAnswer empty = assemble({{"1", {entry("6001", 10, 0), entry("6001", -10, 0)}}});
    // The debits 10 and -10 sum to 0 while the credit side is 0 too, so no group is left. Debit 50
    // against credit 50 in the merge cases differs: each side has a sum of its own, and the line
    // stays.
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(lines(), before);

    // A builder that says no: nothing written, no message.
    const Session x = s();
    CreateZDTmp(x, T1);
    clsZDList list;
    list.Add(std::make_shared<clsZD>());
    // The builder adds an entry before it returns false, so the check also covers that an entry
    // already handed over is thrown away.
    const AssemblyAnswer no = AssemblePZ(x, list, T1, T2, [](const Session&, const clsZD&, clsFLList& out) {
        out.AddFL(std::make_shared<clsFL>(entry("6001", 1, 0)));
        return false;
    });
    EXPECT_FALSE(no.ok);
    EXPECT_TRUE(no.refusal.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpZD1"), 0);

    // A failing statement: everything as before, the error raised.
    Session failing = s();
    // The hook sees the SQL before it is written and throws at the insert into the interface
    // table. It matches the beginning of the statement literally, so if that wording changes
    // nothing is thrown and EXPECT_THROW reports it.
    failing.beforeWrite = [](const QString& sql) {
        if (sql.startsWith(QStringLiteral("INSERT INTO arap_VouchWb"))) throw std::runtime_error("injected");
    };
    CreateZDTmp(failing, T1);
    clsZDList again;
    again.Add(std::make_shared<clsZD>());
    EXPECT_THROW(AssemblePZ(failing, again, T1, T2, [](const Session&, const clsZD&, clsFLList& out) {
        out.AddFL(std::make_shared<clsFL>(entry("6001", 1, 0)));
        return true;
    }),
                 std::runtime_error);
    EXPECT_EQ(lines(), before);
    // The entry handed over by the builder must be gone from the work table as well, not just from
    // the waiting vouchers.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpZD1"), 0);
    EXPECT_FALSE(conn->inTransaction());
}

TEST_F(AssemblyTest, TextsArriveUnchangedAndTableNamesAreChecked)
{
    options(1, 1, false);
    clsFL e = entry("6001", 10, 0);
    // Quotes, a semicolon and comment dashes must come back character for character, and the
    // statement inside the text must not run.
    e.cDigest = QStringLiteral("O'Neil's '; DROP TABLE code; --");
    e.coutid = QStringLiteral("D'1");
    ASSERT_TRUE(assemble({{"1", {e}}}).ok);
    EXPECT_EQ(conn->scalar("SELECT cdigest FROM arap_VouchWb").toString(), e.cDigest);
    // Three of the nine accounts come from this fixture and the other six from the base, so the
    // number changes with either chart.
    EXPECT_EQ(count("SELECT COUNT(*) FROM code"), 9);
    EXPECT_THROW(CreateZDTmp(s(), QStringLiteral("x; DROP TABLE code")), Error);
    clsZDList list;
    // The second work table's name is checked too: a blank in it is enough for an error, even with
    // an empty request list.
    EXPECT_THROW(AssemblePZ(s(), list, T1, QStringLiteral("a b")), Error);
}

}  // namespace
