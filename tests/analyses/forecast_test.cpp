// The collection and payment forecast over the book of ForecastFixture.h:
// the period bounds and buckets, the overdue and advance dates, the kinds,
// the currencies, the class form, the detail and document modes, the
// unaudited documents, the goods not invoiced yet and the top n.
#include "analyses/Forecast.h"
#include "analyses/ForecastFixture.h"
#include "platform/db/Db.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "support/LoginEnv.h"
#include "support/ProgressLog.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>


using namespace arap;
using namespace arap::test;

namespace {

// A fresh fixture object serves each test, so session and condition start anew, but the database
// copy is shared by the whole suite. A test that changes its data must put the data back before it
// ends.
class ForecastTest : public ::testing::Test {
protected:
    // The copy is filled once, before the first test, which keeps the many small queries below
    // cheap.
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("forecast-book-1"), fillForecastBook); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        // The connection is new for each test and is owned by the session, so it closes with the
        // fixture unless something else still holds it.
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.side = Side::AR;
        s.loginDate = QDate(2026, 5, 6);
        c.cYcObject = QStringLiteral("客户");
        c.cMxObject = QStringLiteral("客户");
        // The period starts on the login date. By month the bucket bounds are then 06-01, 07-01,
        // 08-01 and 09-01, which the expected bucket lists below depend on.
        c.dYcDate1 = QDate(2026, 5, 6);
        c.dYcDate2 = QDate(2026, 12, 31);
        c.cQueryType = QStringLiteral("按月");
    }
    // Side and object names have to change together, since the receivable side forecasts customers
    // and the payable side suppliers. Nothing here switches back, so a test calls it after its
    // receivable cases.
    void ap()
    {
        s.side = Side::AP;
        c.cYcObject = c.cMxObject = QStringLiteral("供应商");
    }

    // Rows are kept in the order the query delivers them, so comparing the resulting lists checks
    // the sorting as well as the amounts.
    QList<ForecastRow> run()
    {
        QList<ForecastRow> rows;
        QueryForecast(s, c, [&](const ForecastRow& r) { rows.append(r); });
        return rows;
    }
    // "FL MX Total Hk Ys Pre" per row.
    QStringList lines()
    {
        // The amounts obey Total = Hk + Ys - Pre: K01 shows 600 + 100 - 500 = 200. A total may
        // therefore be negative when the advances are larger than the debts.
        QStringList out;
        for (const ForecastRow& r : run())
            out << QStringList{r.FLCode, r.MXCode, r.Total.toString(), r.Hk.toString(), r.Ys.toString(), r.Pre.toString()}.join(u' ');
        return out;
    }
    // "FL: Hk1..Hk5 / Ys1..Ys5 / Pre1..Pre5" per row.
    QStringList buckets()
    {
        QStringList out;
        for (const ForecastRow& r : run()) {
            QStringList parts;
            // The three arrays are walked through pointers, in the same order as Hk, Ys and Pre in
            // lines(). The five buckets of a kind add up to its amount there.
            for (const auto* kind : {&r.HkP, &r.YsP, &r.PreP}) {
                QStringList v;
                for (const Money& m : *kind) v << m.toString(0);
                parts << v.join(u' ');
            }
            out << r.FLCode + QStringLiteral(": ") + parts.join(QStringLiteral(" / "));
        }
        return out;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
    ForecastCondition c;
};

// The bounds are pure date arithmetic, so this test needs neither the fixture nor a database. The
// first bound lies strictly after the start, and the fifth is a far date that leaves the last
// bucket open.
TEST(ForecastBoundsTest, WeeksStartOnMondaysAndMonthsOnTheFirst)
{
    const auto d = [](const char* t) { return QDate::fromString(QLatin1String(t), Qt::ISODate); };
    struct Case {
        const char *start, *type;
        std::array<const char*, 5> bounds;
    };
    const Case cases[] = {
        {"2026-05-06", "按周", {"2026-05-11", "2026-05-18", "2026-05-25", "2026-06-01", "9999-12-31"}},
        // A Monday and a Sunday start: the next Monday is a whole week or a day away.
        {"2026-05-11", "按周", {"2026-05-18", "2026-05-25", "2026-06-01", "2026-06-08", "9999-12-31"}},
        {"2026-05-10", "按周", {"2026-05-11", "2026-05-18", "2026-05-25", "2026-06-01", "9999-12-31"}},
        {"2026-05-06", "按月", {"2026-06-01", "2026-07-01", "2026-08-01", "2026-09-01", "9999-12-31"}},
        // No type counts by month too; the year turns, the 31st has no short-month trouble.
        {"2026-10-31", "", {"2026-11-01", "2026-12-01", "2027-01-01", "2027-02-01", "9999-12-31"}},
    };
    for (const Case& k : cases) {
        const auto b = ForecastBounds(d(k.start), QString::fromUtf8(k.type));
        // The label counts from 1, so a failure names b1 to b5 as the comments do, while the array
        // index runs from 0 to 4.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(b[i], d(k.bounds[i])) << k.start << ' ' << k.type << " b" << i + 1;
    }
}

// Due on b1 counts in bucket 1, a day later in bucket 2, after b4 in 5;
// advances dated before the start land in bucket 1; a document-currency
// balance of 0 with a local one (K03) is kept.
TEST_F(ForecastTest, BucketsByMonthAndWeek)
{
    EXPECT_EQ(lines(), (QStringList{"K01 K01 200.00 600.00 100.00 500.00", "K02 K02 700.00 700.00 0.00 0.00",
                                    "K03 K03 10.00 10.00 0.00 0.00"}));
    // K01's goods of 600 split into 100 by 06-01, 200 by 07-01 and 300 after 09-01. The 200 is due
    // on 06-02, one day too late for the first bucket.
    EXPECT_EQ(buckets(), (QStringList{"K01: 100 200 0 0 300 / 100 0 0 0 0 / 500 0 0 0 0", "K02: 0 0 700 0 0 / 0 0 0 0 0 / 0 0 0 0 0",
                                      "K03: 10 0 0 0 0 / 0 0 0 0 0 / 0 0 0 0 0"}));
    // Only the split changes by week, not the sums. The week bounds are 05-11, 05-18, 05-25 and
    // 06-01, so the 100 due by 06-01 moves to bucket 4, and the 200 and 300 meet in bucket 5.
    // K03's 10, due on 05-20, falls in bucket 3.
    c.cQueryType = QStringLiteral("按周");
    EXPECT_EQ(buckets(), (QStringList{"K01: 0 0 0 100 500 / 0 0 100 0 0 / 500 0 0 0 0", "K02: 0 0 0 0 700 / 0 0 0 0 0 / 0 0 0 0 0",
                                      "K03: 0 0 10 0 0 / 0 0 0 0 0 / 0 0 0 0 0"}));
    const QList<ForecastRow> rows = run();
    ASSERT_EQ(rows.size(), 3);
    // Total_f is in the document currency: K02 owes 100 there against 700 in local money. K03
    // shows 0 there and is still listed for its local 10.
    EXPECT_EQ(rows[1].Total_f.toString(), QStringLiteral("100.00"));
    EXPECT_EQ(rows[2].Total_f.toString(), QStringLiteral("0.00"));
}

TEST_F(ForecastTest, OverdueDays)
{
    struct Case {
        const char* name;
        bool past;
        // With past set, 0 means no limit on the age. Otherwise an invoice counts up to and
        // including that many days before the start: the one due on 05-01 is in with 5 days and
        // out with 4.
        int days;
        const char *line, *hk1;
    };
    // K01 has invoices of 40 due 5 days and of 50 due 35 days before the start.
    const Case cases[] = {
        {"overdue left out", false, 0, "K01 K01 200.00 600.00 100.00 500.00", "100.00"},
        {"all overdue", true, 0, "K01 K01 290.00 690.00 100.00 500.00", "190.00"},
        {"5 days, the first day counted", true, 5, "K01 K01 240.00 640.00 100.00 500.00", "140.00"},
        {"4 days", true, 4, "K01 K01 200.00 600.00 100.00 500.00", "100.00"},
        {"40 days", true, 40, "K01 K01 290.00 690.00 100.00 500.00", "190.00"},
    };
    // The filter leaves a single row, so each case can look at rows[0].
    c.item = QStringLiteral("K01");
    for (const Case& k : cases) {
        c.bPast = k.past;
        c.iDays = k.days;
        const QList<ForecastRow> rows = run();
        // The assertion ends the test here if the row is absent, because the index below would
        // otherwise read past an empty list.
        ASSERT_EQ(rows.size(), 1) << k.name;
        const ForecastRow& r = rows[0];
        EXPECT_EQ(QStringList({r.FLCode, r.MXCode, r.Total.toString(), r.Hk.toString(), r.Ys.toString(), r.Pre.toString()}).join(u' '),
                  QString::fromUtf8(k.line))
            << k.name;
        // Overdue amounts go into the first bucket. With both invoices it holds 100 + 40 + 50 =
        // 190, the same rise of 90 that Hk shows from 600 to 690.
        EXPECT_EQ(r.HkP[0].toString(), QLatin1String(k.hk1)) << k.name;
    }
}

TEST_F(ForecastTest, PeriodEndCutsLaterDueDates)
{
    // The end date itself still belongs to the period, so K01 keeps the 100 due by 06-01. Its
    // total turns negative, 100 + 100 - 500 = -300, and K02 disappears because nothing else of it
    // is left.
    c.dYcDate2 = QDate(2026, 6, 1);
    // SB (06-02) and SC (09-02) and K02's 07-15 are after the end.
    EXPECT_EQ(lines(), (QStringList{"K01 K01 -300.00 100.00 100.00 500.00", "K03 K03 10.00 10.00 0.00 0.00"}));
}

TEST_F(ForecastTest, KindsLeftOut)
{
    struct Case {
        const char* name;
        bool ap, hk, ysk, pre;
        QStringList expected;
    };
    // Leaving out a kind takes its amount out of the total too. Without goods G01 goes from 685 to
    // 85 - 100 = -15. Without other documents 25 of the 85 remains, so the total is 700 + 25 - 100
    // = 625.
    const Case cases[] = {
        {"AR without goods", false, false, true, true, {"K01 K01 -400.00 0.00 100.00 500.00"}},
        {"AR without advances", false, true, true, false,
         {"K01 K01 700.00 600.00 100.00 0.00", "K02 K02 700.00 700.00 0.00 0.00", "K03 K03 10.00 10.00 0.00 0.00"}},
        {"AP all", true, true, true, true, {"G01 G01 685.00 700.00 85.00 100.00"}},
        // Purchase (0…) and outsourcing (1…) invoices both are goods.
        {"AP without goods", true, false, true, true, {"G01 G01 -15.00 0.00 85.00 100.00"}},
        // Contract settlements stay when the other documents are left out.
        {"AP without other documents", true, true, false, true, {"G01 G01 625.00 700.00 25.00 100.00"}},
    };
    for (const Case& k : cases) {
        // The switch to payables lasts for the rest of the loop, so the receivable cases must
        // stand before the payable ones.
        if (k.ap) ap();
        c.bHk = k.hk;
        c.bYsk = k.ysk;
        c.bPre = k.pre;
        EXPECT_EQ(lines(), k.expected) << k.name;
    }
}

TEST_F(ForecastTest, CurrencyAndFilters)
{
    struct Case {
        const char* name;
        std::function<void(ForecastCondition&)> set;
        QStringList expected;
    };
    // A currency selects documents but leaves Total in local money, hence 700 and not 100 for K02.
    // In a range an empty lower code leaves that end open. Class and department codes match by
    // prefix, so class 01 takes 0101 and 0102.
    const Case cases[] = {
        {"美元", [](ForecastCondition& c) { c.cExchName = QStringLiteral("美元"); },
         {"K02 K02 700.00 700.00 0.00 0.00", "K03 K03 10.00 10.00 0.00 0.00"}},
        {"range", [](ForecastCondition& c) { c.bCXFW = true; c.FLCode1 = QStringLiteral("K02"); c.FLCode2 = QStringLiteral("K03"); },
         {"K02 K02 700.00 700.00 0.00 0.00", "K03 K03 10.00 10.00 0.00 0.00"}},
        {"upper bound only", [](ForecastCondition& c) { c.bCXFW = true; c.FLCode2 = QStringLiteral("K01"); },
         {"K01 K01 200.00 600.00 100.00 500.00"}},
        {"one partner", [](ForecastCondition& c) { c.FLCode1 = QStringLiteral("K02"); }, {"K02 K02 700.00 700.00 0.00 0.00"}},
        // A partner is matched whole, and a pattern character is no pattern.
        {"partner prefix is no match", [](ForecastCondition& c) { c.FLCode1 = QStringLiteral("K0"); }, {}},
        {"class prefix with a wildcard",
         [](ForecastCondition& c) { c.cYcObject = QStringLiteral("客户分类"); c.FLCode1 = QStringLiteral("0_"); }, {}},
        {"class prefix", [](ForecastCondition& c) { c.cYcObject = QStringLiteral("客户分类"); c.FLCode1 = QStringLiteral("01"); c.cMxObject = QStringLiteral("客户"); },
         {"0101 K01 200.00 600.00 100.00 500.00", "0102 K02 700.00 700.00 0.00 0.00"}},
        {"detail department prefix", [](ForecastCondition& c) { c.cMxObject = QStringLiteral("部门"); c.MXCode1 = QStringLiteral("0"); },
         {"K01 01 200.00 600.00 100.00 500.00", "K02 01 700.00 700.00 0.00 0.00", "K03 01 10.00 10.00 0.00 0.00"}},
    };
    for (const Case& k : cases) {
        // Each case sets only the fields it is about. Without the reset and the new SetUp, the
        // filters of the previous case would stay in force and narrow this one too.
        c = ForecastCondition();
        SetUp();
        k.set(c);
        EXPECT_EQ(lines(), k.expected) << k.name;
    }
}

// In detail mode a row needs its detail code; outside it only the forecast
// object's code counts, so rows without an inventory still add up.
TEST_F(ForecastTest, DetailModeAndEmptyDetailCodes)
{
    c.item = QStringLiteral("K01");
    c.cMxObject = QStringLiteral("存货");
    // Only the goods carry an inventory code, so the 100 of other debts and the 500 of advances
    // drop out and the total rises from 200 to 600.
    EXPECT_EQ(lines(), (QStringList{"K01 I1 600.00 600.00 0.00 0.00"}));
    // The detail object is still set but no longer matters: the detail column repeats the partner
    // code and all of K01's amounts are back.
    c.detail = false;
    EXPECT_EQ(lines(), (QStringList{"K01 K01 200.00 600.00 100.00 500.00"}));
}

TEST_F(ForecastTest, ClassForm)
{
    c.cYcObject = QStringLiteral("客户分类");
    struct Case {
        int from, to;
        // A class summed without a detail has an empty MX, which shows as two spaces in a row in
        // the joined text.
        QStringList expected;  // FL grade MX Total Total_f
    };
    // Class 01 sums its sub-classes: 200 + 700 = 900 in local money and 200 + 100 = 300 in
    // document currency. With grade 2 alone K03 is absent, since its class 02 has no sub-class to
    // carry it.
    const Case cases[] = {
        // Grade 1 sums its grade-2 classes without a detail; the end class
        // 02 of grade 1 carries its partners.
        {1, 2, {"01 1  900.00 300.00", "0101 2 K01 200.00 200.00", "0102 2 K02 700.00 100.00", "02 1 K03 10.00 0.00"}},
        {1, 1, {"01 1 K01 200.00 200.00", "01 1 K02 700.00 100.00", "02 1 K03 10.00 0.00"}},
        {2, 2, {"0101 2 K01 200.00 200.00", "0102 2 K02 700.00 100.00"}},
    };
    for (const Case& k : cases) {
        c.iLvl1 = k.from;
        c.iLvl2 = k.to;
        QStringList out;
        for (const ForecastRow& r : run())
            out << QStringList{r.FLCode, QString::number(r.iGrd), r.MXCode, r.Total.toString(), r.Total_f.toString()}.join(u' ');
        EXPECT_EQ(out, k.expected) << k.from << ".." << k.to;
    }
}

TEST_F(ForecastTest, DocumentMode)
{
    c.document = true;
    c.item = QStringLiteral("K03");
    QList<ForecastRow> rows = run();
    ASSERT_EQ(rows.size(), 1);
    // The receipt that settles the invoice belongs to it but is not its own amount.
    EXPECT_EQ(rows[0].cVouchID, QStringLiteral("SG"));
    // iAmount is what the invoice was written for, 700 local and 100 foreign, while Total is what
    // is still open, here 10.
    EXPECT_EQ(rows[0].cVouchType, QStringLiteral("专用发票"));
    EXPECT_EQ(rows[0].dExpireDate, QDate(2026, 5, 20));
    EXPECT_EQ(rows[0].iAmount.toString(), QStringLiteral("700.00"));
    EXPECT_EQ(rows[0].iAmount_f.toString(), QStringLiteral("100.00"));
    EXPECT_EQ(rows[0].Total.toString(), QStringLiteral("10.00"));

    c.item = QStringLiteral("K01");
    QStringList out;
    // The open amounts of the documents add up to the partner's total in the summed form: -500 +
    // 70 + 30 + 100 + 200 + 300 = 200. An advance enters with a minus although its own amount is
    // positive.
    for (const ForecastRow& r : run()) out << r.cVouchID + u' ' + r.iAmount.toString() + u' ' + r.Total.toString();
    // By due date: the advance of 03-01 first, its own amount the receipt.
    EXPECT_EQ(out, (QStringList{"RA 500.00 -500.00", "OA 70.00 70.00", "HA 30.00 30.00", "SA 100.00 100.00", "SB 200.00 200.00",
                                "SC 300.00 300.00"}));
}

TEST_F(ForecastTest, UnauditedDocumentsByKind)
{
    c.bInc = true;
    struct Case {
        const char* name;
        bool hk, ysk, pre;
        QStringList expected;
    };
    // For K01 the unaudited documents raise the goods from 600 to 680 and the advances from 500 to
    // 520, so the total is 680 + 100 - 520 = 260. Without other documents 30 of the 100 stays, the
    // amount of HA in the document test.
    const Case cases[] = {
        // The unaudited receipt of 04-01 counts although dated before the
        // start; K04's receipt and refund cancel out and still show.
        {"all kinds", true, true, true,
         {"K01 K01 260.00 680.00 100.00 520.00", "K02 K02 715.00 700.00 15.00 0.00", "K03 K03 10.00 10.00 0.00 0.00",
          "K04 K04 0.00 0.00 0.00 0.00"}},
        {"goods and advances", true, false, true,
         {"K01 K01 190.00 680.00 30.00 520.00", "K02 K02 700.00 700.00 0.00 0.00", "K03 K03 10.00 10.00 0.00 0.00",
          "K04 K04 0.00 0.00 0.00 0.00"}},
        {"other documents only", false, true, false, {"K01 K01 100.00 0.00 100.00 0.00", "K02 K02 15.00 0.00 15.00 0.00"}},
    };
    for (const Case& k : cases) {
        c.bHk = k.hk;
        c.bYsk = k.ysk;
        c.bPre = k.pre;
        EXPECT_EQ(lines(), k.expected) << k.name;
    }
    // The last case left only the other documents on, so the kinds are switched back before the
    // buckets are read. The unaudited 80 of goods lands in the first bucket, 100 + 80 = 180.
    c.bHk = c.bYsk = c.bPre = true;
    c.item = QStringLiteral("K01");
    EXPECT_EQ(buckets(), (QStringList{"K01: 180 200 0 0 300 / 100 0 0 0 0 / 520 0 0 0 0"}));
}

TEST_F(ForecastTest, GoodsNotInvoicedAndInventoryObjects)
{
    // Goods not invoiced add to Hk alone: 400 for K01, 700 for K02 and 2000 for K03, together
    // 3100.
    c.bIncludeZangu = true;
    EXPECT_EQ(lines(), (QStringList{"K01 K01 600.00 1000.00 100.00 500.00", "K02 K02 1400.00 1400.00 0.00 0.00",
                                    "K03 K03 2010.00 2010.00 0.00 0.00"}));
    // Inventory objects take no unaudited documents, only the goods.
    c.cYcObject = c.cMxObject = QStringLiteral("存货");
    c.bInc = true;
    // The same 3100 appears by inventory as 3300 for I1 and -200 for I2. A negative sum is kept as
    // a row. The unaudited switch is on but changes nothing here.
    EXPECT_EQ(lines(), (QStringList{"I1 I1 5300.00 5300.00 0.00 0.00", "I2 I2 -200.00 -200.00 0.00 0.00"}));
    c.bIncludeZangu = false;
    EXPECT_EQ(lines(), (QStringList{"I1 I1 2000.00 2000.00 0.00 0.00"}));
}

TEST_F(ForecastTest, ProgressCountsTheSourcesItReads)
{
    struct Case {
        bool inc, hk, ysk, pre, goods, inventory;
        const char* stages;
    };
    // The stages follow the kinds that are switched on, in a fixed order. The listing stage
    // appears in the cases that read a second source; with the ledger alone the rows come from the
    // reading stage itself.
    const Case cases[] = {
        {false, false, false, false, false, false, "正在读取账款"},
        {true, true, false, true, false, false, "正在读取账款|正在读取未审核发票|正在读取未审核收付款单|正在列出预测"},
        {true, true, true, true, true, false,
         "正在读取账款|正在读取未审核发票|正在读取未审核单据|正在读取未审核收付款单|正在读取暂估|正在列出预测"},
        // Inventory objects read no unaudited documents: no stage for them.
        {true, true, true, true, true, true, "正在读取账款|正在读取暂估|正在列出预测"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stages);
        c.bInc = k.inc;
        c.bHk = k.hk;
        c.bYsk = k.ysk;
        c.bPre = k.pre;
        c.bIncludeZangu = k.goods;
        c.cYcObject = c.cMxObject = k.inventory ? QStringLiteral("存货") : QStringLiteral("客户");
        // This run without a progress callback gives the row count that the run with one has to
        // match.
        const QStringList plain = lines();
        ProgressLog log;
        int rows = 0;
        // The log gets the address of the counter, so it can note how many rows had arrived at
        // each call. The counter must live as long as the query runs.
        log.rowsSeen = &rows;
        QueryForecast(s, c, [&](const ForecastRow&) { ++rows; }, log.callback());
        EXPECT_EQ(log.fault(), QString());
        EXPECT_EQ(log.texts().join(u'|'), QString::fromUtf8(k.stages));
        EXPECT_EQ(log.total(), log.texts().size());
        // At the last call but one no row may have arrived yet. The default of -1 makes the check
        // fail if there were fewer than two calls, instead of passing on a missing entry.
        EXPECT_EQ(log.rowsAtCall.value(log.rowsAtCall.size() - 2, -1), 0);
        EXPECT_EQ(rows, plain.size());
        EXPECT_GT(rows, 0);
    }
}

TEST_F(ForecastTest, GoodsOnTheApSide)
{
    ap();
    c.bIncludeZangu = true;
    // The goods add 640 to the payables shown without them: Hk goes from 700 to 1340 and the total
    // from 685 to 1325. The other two amounts stay.
    EXPECT_EQ(lines(), (QStringList{"G01 G01 1325.00 1340.00 85.00 100.00"}));
}

TEST_F(ForecastTest, TopAndOrder)
{
    struct Case {
        const char* name;
        int sort;
        const char* dir;
        // 0 sets no limit, and a number above the row count, such as 5 for four partners, returns
        // them all.
        int num;
        bool inc, goods;
        QStringList codes;
    };
    const Case cases[] = {
        {"by code", 0, "ASC", 2, false, false, {"K01", "K02"}},
        {"by code descending", 0, "DESC", 0, false, false, {"K03", "K02", "K01"}},
        {"by total", 1, "DESC", 2, false, false, {"K02", "K01"}},
        {"by total with unaudited", 1, "DESC", 2, true, false, {"K02", "K01"}},
        {"by total ascending with unaudited", 1, "ASC", 5, true, false, {"K04", "K03", "K01", "K02"}},
        // Ranked on the whole data: K03's goods lift it over K02, and its
        // ledger part stays with it.
        {"by total with goods", 1, "DESC", 1, false, true, {"K03"}},
    };
    // All five settings are written in each pass, so no case inherits anything from the one
    // before.
    for (const Case& k : cases) {
        c.iSort = k.sort;
        c.cSort = QLatin1String(k.dir);
        c.iNum = k.num;
        c.bInc = k.inc;
        c.bIncludeZangu = k.goods;
        QStringList codes;
        const QList<ForecastRow> rows = run();
        for (const ForecastRow& r : rows) codes << r.FLCode;
        EXPECT_EQ(codes, k.codes) << k.name;
        // The 2010 is the ledger's 10 plus 2000 of goods. A ranking on the ledger alone would have
        // put K02 first with 700.
        if (k.goods) {
            EXPECT_EQ(rows.value(0).Total.toString(), QStringLiteral("2010.00"));
        }
    }
}

// The operator's partner and department rights limit the ledger, the
// unaudited documents and the class sums alike.
TEST_F(ForecastTest, DataRights)
{
    // Rights need a real login and user, so this test fills an account of its own and leaves the
    // suite's copy alone.
    LoginEnv env(2026);
    std::shared_ptr<Db> conn = env.account();
    fillForecastBook(*conn);
    env.addUser(QStringLiteral("u1"), QStringLiteral("张三"));
    const std::shared_ptr<Login> login = env.login(QStringLiteral("u1"), QStringLiteral("AR"), QDate(2026, 5, 6));
    ASSERT_TRUE(login) << env.lastError().toStdString();
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    // The session must use the connection that PubSvc was initialised with, in place of the one
    // SetUp opened. The rights rows below are written through it too.
    s.db = conn;
    s.pub = pub;
    // Only the customer right is switched on at first. The two rows then admit K01 and K03, and
    // K02 disappears from the results.
    login->SetDataRightSwitches(QStringLiteral("customer=True"));
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '1', 0)");
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '3', 0)");
    EXPECT_EQ(lines(), (QStringList{"K01 K01 200.00 600.00 100.00 500.00", "K03 K03 10.00 10.00 0.00 0.00"}));
    c.bInc = true;
    c.bIncludeZangu = true;
    // K01's goods are 600 from the ledger, 80 unaudited and 400 not invoiced, 1080 in all. K02
    // stays hidden in these sources too, and so does K04, which has only unaudited documents.
    EXPECT_EQ(lines(), (QStringList{"K01 K01 660.00 1080.00 100.00 520.00", "K03 K03 2010.00 2010.00 0.00 0.00"}));
    c.bInc = c.bIncludeZangu = false;
    c.cYcObject = QStringLiteral("客户分类");
    c.iLvl1 = 1;
    c.iLvl2 = 2;
    QStringList classes;
    for (const ForecastRow& r : run()) classes << r.FLCode + u' ' + r.MXCode + u' ' + r.Total.toString();
    // Class 01 sums only what the operator may see, 200 instead of 900, and 0102 is gone because
    // K02 was its only partner.
    EXPECT_EQ(classes, (QStringList{"01  200.00", "0101 K01 200.00", "02 K03 10.00"}));
    // Both rights now have to hold at once. The ledger rows belong to department 01 and only 02 is
    // granted, so nothing is left.
    login->SetDataRightSwitches(QStringLiteral("customer=True,department=True"));
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Department', '02', 0)");
    EXPECT_TRUE(run().isEmpty());
}

TEST_F(ForecastTest, LevelsOfTheClassKinds)
{
    // The level texts give the grade and the length of its codes, 2 characters for class 01 and 4
    // for 0101. Partners have no grades and return an empty list.
    const auto texts = [&](const char* object) {
        QStringList out;
        for (const ForecastLevel& l : ForecastLevels(s, ForecastObjectOf(Side::AR, QString::fromUtf8(object)))) out << l.text;
        return out;
    };
    EXPECT_EQ(texts("客户分类"), (QStringList{"第一级[2位]", "第二级[4位]"}));
    EXPECT_EQ(texts("客户"), QStringList());
    // The department levels come from the stored grades, so the test sets one first.
    s.db->exec(QStringLiteral("UPDATE Department SET iDepGrade = 1"));
    EXPECT_EQ(texts("主管部门"), QStringList{"第一级[2位]"});
    // The suite shares this database, so the grade is cleared again. The checks above do not stop
    // the test when they fail, so this line is still reached.
    s.db->exec(QStringLiteral("UPDATE Department SET iDepGrade = NULL"));
}

TEST_F(ForecastTest, RefusesWhatCannotBeBound)
{
    // A sort direction is an SQL keyword and cannot be passed as a bound value, so text other than
    // a valid direction has to be refused before the statement is built.
    c.cSort = QStringLiteral("ASC; DROP TABLE Ap_Detail");
    EXPECT_THROW(run(), Error);
    // Each wrong setting is put right before the next is tried, so every throw can come only from
    // the setting under test.
    c.cSort = QStringLiteral("ASC");
    c.cYcObject = QStringLiteral("客户");
    c.iLvl1 = 1;  // partners have no grades
    EXPECT_THROW(run(), Error);
    c.iLvl1 = 0;
    c.cMxObject = QStringLiteral("客户分类");  // no detail object
    EXPECT_THROW(run(), Error);
}

}  // namespace
