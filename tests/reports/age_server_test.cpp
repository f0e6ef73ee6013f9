// The aging server over a small book: the day counts at and around the
// interval bounds, the three analysis types, balance at the end date
// against final balance, due date against document date, the document's
// payment terms against the partner's, unaudited documents, goods not
// invoiced yet, a currency,
// the query and detail objects, restrictions by term, and the head and
// body documents the result window reads.
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "reports/AgeServer.h"
#include "support/ProgressLog.h"
#include "support/TestDatabase.h"

#include <QDomDocument>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Rounds to whole cents, because a product of doubles can fall just short: 19.99 * 100 is
// 1998.99..., which has to become 1999.
SqlValue yuan(double v) { return Money::fromCents(qRound64(v * 100)); }

// One ledger line of the book. The defaults describe an unlinked receivable in yuan, so the rows
// spell out only what differs from that.
struct Row {
    const char* partner;
    const char* type;
    const char* id;
    const char* date;      // document date
    const char* due;       // cAccountPDate
    const char* reg;       // registration date
    double debit;
    double credit;
    // Type and number of the document that this line settles; null leaves the link columns out of
    // the insert.
    const char* coType = nullptr;
    const char* coId = nullptr;
    int iFlag = 0;
    const char* currency = "人民币";
    // The amount in the line's own currency; 0 means that it equals the yuan amount.
    double foreign = 0;
    const char* flag = "AR";
};

// End date 2026-03-31, intervals 1-30, 31-60 and the open one above.
// C01 (class 01, terms of 10 days): A0 due on the end date, A1 one day
// before it, an advance K1 and a voucher copy nobody reads. C02 (class
// 01): A30 due 30 days before, A31 31 days before and settled after the
// end date. C03 (class 02): A100 100 days overdue, U1 in dollars. C04':
// a code with an apostrophe. V01 on the payables side.
void fillBook(Db& db)
{
    db.insertRow("CustomerClass", {{"cCCCode", "01"}, {"cCCName", "批发"}});
    db.insertRow("CustomerClass", {{"cCCCode", "02"}, {"cCCName", "零售"}});
    // The ten days count from the document date when the partner's terms are asked for. A1 of
    // 2026-02-20 is then due on 2026-03-02, 29 days before the end date, instead of one day before
    // it.
    db.insertRow("PayCondition", {{"cPayCode", "P10"}, {"cPayName", "十日"}, {"iPayCreDays", 10}});
    db.insertRow("Customer", {{"cCusCode", "C01"}, {"cCusName", "一号客户"}, {"cCCCode", "01"}, {"iid", 1},
                              {"cCusPayCond", "P10"}, {"iCusCreLine", yuan(5000)}});
    db.insertRow("Customer", {{"cCusCode", "C02"}, {"cCusName", "二号客户"}, {"cCCCode", "01"}, {"iid", 2}});
    db.insertRow("Customer", {{"cCusCode", "C03"}, {"cCusName", "三号客户"}, {"cCCCode", "02"}, {"iid", 3}});
    db.insertRow("Customer", {{"cCusCode", "C04'"}, {"cCusName", "O'K公司"}, {"cCCCode", "02"}, {"iid", 4}});
    db.insertRow("Vendor", {{"cVenCode", "V01"}, {"cVenName", "一号供应商"}, {"iid", 1}});
    // iCount is the last day of an interval, and 0 marks the open one. Both sides need the rows,
    // since the payables test ages V01 by the same intervals.
    for (const char* flag : {"AR", "AP"}) {
        db.insertRow("Ap_BillAge", {{"cFlag", flag}, {"cNum", "01"}, {"iCount", 30}, {"cDays", "1-30天"}});
        db.insertRow("Ap_BillAge", {{"cFlag", flag}, {"cNum", "02"}, {"iCount", 60}, {"cDays", "31-60天"}});
        db.insertRow("Ap_BillAge", {{"cFlag", flag}, {"cNum", "03"}, {"iCount", 0}, {"cDays", "60天以上"}});
    }
    // The due dates are chosen to hit the bounds on 2026-03-31: A0 gives 0 days, A1 1, A30 30, A31
    // 31 and A100 100, while U1 is not due for another 19. K2 settles A31 but is registered on
    // 2026-04-05, so the 400 are still open at the end date and gone in the final balance. A
    // changed date here moves amounts between the columns of several tests.
    const Row rows[] = {
        {"C01", "26", "A0", "2026-03-01", "2026-03-31", "2026-03-01", 100, 0},
        {"C01", "26", "A0", "2026-03-01", "2026-03-31", "2026-03-02", 999, 0, nullptr, nullptr, 3},
        {"C01", "26", "A1", "2026-02-20", "2026-03-30", "2026-02-20", 200, 0},
        {"C01", "48", "K1", "2026-03-10", "2026-03-10", "2026-03-10", 0, 150},
        {"C02", "26", "A30", "2026-02-01", "2026-03-01", "2026-02-01", 300, 0},
        {"C02", "26", "A31", "2026-02-01", "2026-02-28", "2026-02-01", 400, 0},
        {"C02", "48", "K2", "2026-02-01", "2026-02-28", "2026-04-05", 0, 400, "26", "A31"},
        {"C03", "R0", "A100", "2025-12-01", "2025-12-21", "2025-12-01", 500, 0},
        {"C03", "26", "U1", "2026-03-20", "2026-04-19", "2026-03-20", 700, 0, nullptr, nullptr, 0, "美元", 100},
        {"C04'", "26", "A4", "2026-03-31", "2026-03-31", "2026-03-31", 120, 0},
        {"V01", "27", "P1", "2026-03-01", "2026-03-31", "2026-03-01", 0, 600, nullptr, nullptr, 0, "人民币", 0, "AP"},
    };
    for (const Row& r : rows) {
        // U1 keeps its 100 dollars beside the 700 yuan; the other lines repeat their debit or
        // credit. The result goes to the side that holds the amount, and the opposite side gets 0.
        const double f = r.foreign != 0 ? r.foreign : (r.debit != 0 ? r.debit : r.credit);
        ColumnValues v{{"cFlag", r.flag},          {"cDwCode", r.partner},     {"dVouchDate", r.date},
                       {"cAccountPDate", r.due},   {"dRegDate", r.reg},        {"cVouchType", r.type},
                       {"cVouchID", r.id},         {"cProcStyle", r.type},     {"iDAmount", yuan(r.debit)},
                       {"iCAmount", yuan(r.credit)}, {"iDAmount_f", yuan(r.debit != 0 ? f : 0)},
                       {"iCAmount_f", yuan(r.credit != 0 ? f : 0)}, {"iFlag", r.iFlag},
                       {"cExch_Name", r.currency}};
        if (r.coType) v.push_back({"cCoVouchType", r.coType});
        if (r.coId) v.push_back({"cCoVouchID", r.coId});
        db.insertRow("Ap_Detail", v);
    }
    // Not audited: another document of C02 due in 6 days' age, an invoice
    // of C03 75 days old; an audited document that the ledger already has.
    db.insertRow("Ap_Vouch", {{"cLink", "RUV1"}, {"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "UV1"},
                              {"dVouchDate", "2026-03-25"}, {"cAccountPDate", "2026-03-25"}, {"cDwCode", "C02"},
                              {"bd_c", 1}, {"iAmount", yuan(60)}, {"iAmount_f", yuan(60)}, {"cexch_name", "人民币"}});
    // cCheckMan is filled, so this one counts as audited. Its 99 must stay out: with unaudited
    // documents C02 comes to 700 + 60 = 760.
    db.insertRow("Ap_Vouch", {{"cLink", "RUV2"}, {"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "UV2"},
                              {"dVouchDate", "2026-03-25"}, {"cAccountPDate", "2026-03-25"}, {"cDwCode", "C02"},
                              {"bd_c", 1}, {"iAmount", yuan(99)}, {"cCheckMan", "demo"}});
    db.insertRow("SaleBillVouch", {{"cSBVCode", "S1"}, {"cVouchType", "26"}, {"dDate", "2026-01-15"},
                                   {"cAccountPDate", "2026-01-15"}, {"cCusCode", "C03"}, {"cexch_name", "人民币"}});
    // The invoice head was inserted without an SBVID, so the number is read back before the line
    // can refer to it.
    const QVariant id = db.scalar(QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = 'S1'"));
    // These 80 raise C03 from 1,200 to 1,280 in the case with unaudited documents, in the open
    // interval because the invoice is 75 days old.
    db.insertRow("SaleBillVouchs", {{"SBVID", id}, {"iNatSum", yuan(80)}, {"iSum", yuan(80)}});
    // Goods not invoiced yet: C02's delivery due 20 days before the end,
    // partly invoiced; C01's return on the end date; an unaudited delivery
    // of C03 nobody counts; V01's received goods on the payables side.
    struct Note {
        int id;
        const char* no;
        const char* partner;
        const char* date;
        // Null stands for a note that is not audited.
        const char* verifier;
        int returned;
        double amount;
        // The part already invoiced; only the rest of the amount is still open.
        double settled;
    };
    // D1 adds 90 - 30 = 60 to C02 in the 1-30 interval. D2 is a return and takes 20 from C01's
    // amount not yet due, so 100 becomes 80. With D3 left out, the total goes from 2,320 to 2,360.
    const Note notes[] = {{1, "D1", "C02", "2026-03-01", "审核人", 0, 90, 30},
                          {2, "D2", "C01", "2026-03-31", "审核人", 1, 20, 0},
                          {3, "D3", "C03", "2026-03-01", nullptr, 0, 500, 0}};
    for (const Note& n : notes) {
        // A return is due on its own date, the other notes on 2026-03-11, whatever the document
        // date says.
        db.insertRow("dispatchlist", {{"DLID", n.id}, {"cDLCode", n.no}, {"cVouchType", "05"}, {"dDate", n.date},
                                      {"cAccountPDate", n.returned ? n.date : "2026-03-11"}, {"cCusCode", n.partner},
                                      {"cexch_name", "人民币"},
                                      {"cVerifier", n.verifier ? SqlValue(n.verifier) : SqlValue(kNull)},
                                      {"bReturnFlag", n.returned}});
        db.insertRow("dispatchlists", {{"DLID", n.id}, {"cInvCode", "A1"}, {"iQuantity", 1.0}, {"iSum", yuan(n.amount)},
                                       {"iNatSum", yuan(n.amount)}, {"iSettleSum", yuan(n.settled)},
                                       {"iNatSettleSum", yuan(n.settled)}});
    }
    // Due on the end date itself, so the 80 join V01's 600 in the column of amounts not yet due.
    db.insertRow("arap_GoodsIn", {{"ID", 1}, {"cCode", "G1"}, {"dDate", "2026-03-01"}, {"cAccountPDate", "2026-03-31"},
                                  {"cVenCode", "V01"}, {"cexch_name", "人民币"}, {"cHandler", "经手人"}, {"bRedVouch", 0}});
    db.insertRow("arap_GoodsIns", {{"ID", 1}, {"iQuantity", 4.0}, {"iSum", yuan(80)}, {"iOriSum", yuan(80)}});
}

// The body's rows, cells in attribute order.
QList<QStringList> bodyRows(const QString& body)
{
    QList<QStringList> out;
    QXmlStreamReader r(body);
    // readNextStartElement also returns false at a closing tag, so atEnd keeps the loop going
    // until the document is over. That is why the body has to check for a start element again.
    while (r.readNextStartElement() || !r.atEnd()) {
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            QStringList cells;
            // Attribute names are dropped, so the tests address cells by position, and a column
            // added to the body shifts every index after it.
            for (const QXmlStreamAttribute& a : r.attributes()) cells << a.value().toString();
            out << cells;
        }
        // A malformed body ends the loop with the rows read so far; the comparisons in the tests
        // then show the gap.
        if (r.hasError()) break;
    }
    return out;
}

// The book is shared by the suite and the tests only read it. Each test has its own server, which
// matters because queryItems answers for the computation that ran last.
class AgeServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("age-server-book-2"), fillBook); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.side = Side::AR;
    }

    // The base condition: the book's end date, three months, and the defaults of AgeCondition for
    // the rest. Tests change single options on top of it, so a difference in the result can be
    // traced to that option.
    AgeCondition cond() const
    {
        AgeCondition c;
        c.endDate = QDate(2026, 3, 31);
        c.months = 3;
        return c;
    }

    // Computes; the rows by their first cells: "code|total|bucket 0|..." (amounts only).
    QStringList amounts(const AgeCondition& c)
    {
        // The first four cells are code, name, credit line and total. After them come pairs of
        // amount and ratio, so a step of 2 from cell 4 picks the amounts and skips the ratios.
        const QList<QStringList> rows = run(c);
        QStringList out;
        for (const QStringList& r : rows) {
            QStringList cells{r.value(0), r.value(3)};
            for (int i = 4; i < r.size(); i += 2) cells << r.value(i);
            out << cells.join(u'|');
        }
        return out;
    }

    QList<QStringList> run(const AgeCondition& c)
    {
        QString body, head, prompt;
        // The condition goes through its XML form, so each run also exercises the way a request is
        // written and read back. EXPECT is needed here because ASSERT cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(server.compute(s, c.toXml(), body, head, prompt, 0)) << prompt.toStdString();
        // Holds the head of the latest run only, so a test has to read it before it runs the next
        // condition.
        lastHead = head;
        return bodyRows(body);
    }

    static std::unique_ptr<TestDatabase> s_db;
    Session s;
    AgeServer server;
    QString lastHead;
};

std::unique_ptr<TestDatabase> AgeServerTest::s_db;

TEST_F(AgeServerTest, DaysAtAndAroundTheBoundsByDocument)
{
    AgeCondition c = cond();
    // Gives one row per document instead of one per partner. Cell 2 is then the interval, 4 the
    // number, 5 and 6 the dates, 7 the amount and 8 the days.
    c.showtype = 2;
    const QList<QStringList> rows = run(c);
    struct Case {
        const char* number;
        const char* days;
        const char* interval;
    };
    // Day 0 is not overdue yet, 30 still belongs to the first interval and 31 opens the second. A
    // document due after the end date has negative days and stands with those not yet due.
    const Case cases[] = {
        {"A0", "0", "账期内"},  {"A1", "1", "1-30天"},     {"A30", "30", "1-30天"},
        {"A31", "31", "31-60天"}, {"A100", "100", "60天以上"}, {"U1", "-19", "账期内"},
    };
    for (const Case& k : cases) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const QStringList& r) { return r.value(4) == QLatin1String(k.number); });
        // Stops before the iterator is read when the document has no row.
        ASSERT_NE(it, rows.end()) << k.number;
        EXPECT_EQ(it->value(8), QLatin1String(k.days)) << k.number;
        EXPECT_EQ(it->value(2), QString::fromUtf8(k.interval)) << k.number;
    }
    // The interval heads, each interval's total and the grand total.
    QStringList firsts;
    // Both the interval heads and their totals contain 区间, while the grand total has to match
    // exactly. Document rows begin with a partner code and drop out.
    for (const QStringList& r : rows)
        if (r.value(0).contains(QStringLiteral("区间")) || r.value(0) == QStringLiteral("合计")) firsts << r.value(0) + '|' + r.value(1) + '|' + r.value(7);
    // The first total is A0 100 + U1 700 + A4 120 = 920, which also shows that the voucher copy of
    // 999 is not counted. The second is A1 200 + A30 300, and the advance K1 of 150 appears
    // nowhere.
    EXPECT_EQ(firsts, (QStringList{"区间0|账期内|", "本区间合计:||920.00", "区间1|天数范围：1-30天|", "本区间合计:||500.00",
                                   "区间2|天数范围：31-60天|", "本区间合计:||400.00", "区间3|天数范围：60天以上|",
                                   "本区间合计:||500.00", "合计||2,320.00"}));
    // Type name, dates and amount of one document row.
    const auto a1 = std::find_if(rows.begin(), rows.end(), [](const QStringList& r) { return r.value(4) == QLatin1String("A1"); });
    EXPECT_EQ(a1->mid(0, 2), (QStringList{"C01", "一号客户"}));
    EXPECT_EQ(a1->mid(5, 3), (QStringList{"2026-02-20", "2026-03-30", "200.00"}));
    QDomDocument head;
    ASSERT_TRUE(head.setContent(lastHead));
    const QDomNodeList cols = head.documentElement().firstChildElement("Data").elementsByTagName("ColSet");
    // Nine columns, one for each of the cells 0 to 8 read above.
    ASSERT_EQ(cols.size(), 9);
    EXPECT_EQ(cols.at(4).toElement().attribute("cCaptionPar"), QStringLiteral("单据"));
}

TEST_F(AgeServerTest, ProgressCountsTheDueDatesOnlyWhenTheTermsAreRead)
{
    struct Case {
        const char* what;
        std::function<void(AgeCondition&)> set;
        QStringList stages;
    };
    // Only the partner's terms need a pass that works out due dates, and it comes before the
    // summing.
    const Case cases[] = {
        {"by the documents' due dates", [](AgeCondition&) {}, {"正在汇总账龄"}},
        {"by document", [](AgeCondition& c) { c.showtype = 2; }, {"正在汇总账龄"}},
        {"the partner's payment terms", [](AgeCondition& c) { c.paycondition = 1; }, {"正在计算到期日", "正在汇总账龄"}},
    };
    for (const Case& k : cases) {
        // Names the case in the messages of all checks below, which do not print it themselves.
        SCOPED_TRACE(k.what);
        AgeCondition c = cond();
        k.set(c);
        // A run without a callback gives the rows to compare with, so that reporting progress is
        // shown not to change the result.
        const QList<QStringList> plain = run(c);
        ProgressLog log;
        QString body, head, prompt;
        ASSERT_TRUE(server.compute(s, c.toXml(), body, head, prompt, 0, log.callback())) << prompt.toStdString();
        EXPECT_EQ(log.fault(), QString());
        EXPECT_EQ(log.texts(), k.stages);
        EXPECT_EQ(log.total(), k.stages.size());
        EXPECT_EQ(bodyRows(body), plain);
        // Without this, two empty results would pass as equal.
        EXPECT_FALSE(plain.isEmpty());
    }
}

TEST_F(AgeServerTest, AnalysisTypesStylesAndDates)
{
    // Each case sets one option on the base condition, so its rows can be compared with those of
    // the first case.
    struct Case {
        const char* what;
        std::function<void(AgeCondition&)> set;
        // An interval with nothing in it is an empty cell, not 0.00.
        QStringList rows;  // code|total|账期内|1-30|31-60|60+
    };
    // Some of the sums. Net balance sets K1 against A1, 200 - 150 = 50. Final balance lets K2
    // clear A31, so C02 falls from 700 to 300. From the document date A0 is 30 days old and A1 39,
    // so they move to the first and second interval. By the partner's terms A0 is due on
    // 2026-03-11 and joins A1 in the first. The dollar case reads U1's 100, not its 700 yuan.
    const Case cases[] = {
        {"documents at the end date", [](AgeCondition&) {},
         {"C01|300.00|100.00|200.00||", "C02|700.00||300.00|400.00|", "C03|1,200.00|700.00|||500.00",
          "C04'|120.00|120.00|||", "合计|2,320.00|920.00|500.00|400.00|500.00"}},
        {"advances", [](AgeCondition& c) { c.fxtype = 1; }, {"C01|150.00||150.00||", "合计|150.00||150.00||"}},
        {"net balance", [](AgeCondition& c) { c.fxtype = 2; },
         {"C01|150.00|100.00|50.00||", "C02|700.00||300.00|400.00|", "C03|1,200.00|700.00|||500.00",
          "C04'|120.00|120.00|||", "合计|2,170.00|920.00|350.00|400.00|500.00"}},
        {"final balance takes the later settlement", [](AgeCondition& c) { c.fxstyle = 1; },
         {"C01|300.00|100.00|200.00||", "C02|300.00||300.00||", "C03|1,200.00|700.00|||500.00",
          "C04'|120.00|120.00|||", "合计|1,920.00|920.00|500.00||500.00"}},
        {"from the document date", [](AgeCondition& c) { c.fxdate = 1; },
         {"C01|300.00||100.00|200.00|", "C02|700.00|||700.00|", "C03|1,200.00||700.00||500.00",
          "C04'|120.00|120.00|||", "合计|2,320.00|120.00|800.00|900.00|500.00"}},
        {"the partner's payment terms", [](AgeCondition& c) { c.paycondition = 1; },
         {"C01|300.00||300.00||", "C02|700.00|||700.00|", "C03|1,200.00||700.00||500.00",
          "C04'|120.00|120.00|||", "合计|2,320.00|120.00|1,000.00|700.00|500.00"}},
        {"unaudited documents whole", [](AgeCondition& c) { c.includeUnverified = true; },
         {"C01|300.00|100.00|200.00||", "C02|760.00||360.00|400.00|", "C03|1,280.00|700.00|||580.00",
          "C04'|120.00|120.00|||", "合计|2,460.00|920.00|560.00|400.00|580.00"}},
        {"unsettled goods", [](AgeCondition& c) { c.cIncZG = 1; },
         {"C01|280.00|80.00|200.00||", "C02|760.00||360.00|400.00|", "C03|1,200.00|700.00|||500.00",
          "C04'|120.00|120.00|||", "合计|2,360.00|900.00|560.00|400.00|500.00"}},
        {"a currency in its own amounts", [](AgeCondition& c) { c.currency = QStringLiteral("美元"); },
         {"C03|100.00|100.00|||", "合计|100.00|100.00|||"}},
    };
    for (const Case& k : cases) {
        AgeCondition c = cond();
        k.set(c);
        EXPECT_EQ(amounts(c), k.rows) << k.what;
    }
}

TEST_F(AgeServerTest, MonthsBackFromTheEndMonth)
{
    AgeCondition c = cond();
    // Puts calendar months in place of the intervals: the end month, the two before it and an open
    // column for what is older. The due date does not decide the month here: A1, of 2026-02-20 and
    // due on 2026-03-30, stands under February.
    c.showtype = 1;
    EXPECT_EQ(amounts(c), (QStringList{"C01|300.00|100.00|200.00||", "C02|700.00||700.00||",
                                       "C03|1,200.00|700.00|||500.00", "C04'|120.00|120.00|||",
                                       "合计|2,320.00|920.00|900.00||500.00"}));
    QDomDocument head;
    ASSERT_TRUE(head.setContent(lastHead));
    const QDomNodeList cols = head.documentElement().firstChildElement("Data").elementsByTagName("ColSet");
    QStringList labels;
    // The label of a pair sits on its amount column, so the loop starts behind the four fixed
    // columns and skips the ratios.
    for (int i = 4; i < cols.size(); i += 2) labels << cols.at(i).toElement().attribute("cCaptionPar");
    EXPECT_EQ(labels, (QStringList{"2026年3月", "2026年2月", "2026年1月", "2025年12月以前"}));
}

TEST_F(AgeServerTest, QueryAndDetailObjects)
{
    struct Case {
        int cx;
        int mx;
        QStringList firsts;
    };
    // Partners under a class get a subtotal after each class. With 100 as the detail object the
    // rows stop at the query object itself, so a class query has no partner rows and a partner
    // query looks the same as without it.
    const Case cases[] = {
        {0, 0, {"C01", "C02", "C03", "C04'", "合计"}},
        {1, 0, {"C01", "C02", "小计：01", "C03", "C04'", "小计：02", "合计"}},
        {1, 100, {"01", "02", "合计"}},
        {0, 100, {"C01", "C02", "C03", "C04'", "合计"}},
    };
    for (const Case& k : cases) {
        AgeCondition c = cond();
        c.icxtype = k.cx;
        c.imxtype = k.mx;
        QStringList firsts;
        for (const QStringList& r : run(c)) firsts << r.value(0);
        EXPECT_EQ(firsts, k.firsts) << k.cx << "/" << k.mx;
    }
    // The class rows carry the class names and sums; the query items follow the rows.
    AgeCondition c = cond();
    c.icxtype = 1;
    c.imxtype = 100;
    const QList<QStringList> rows = run(c);
    // Class 01 is C01's 300 and C02's 700 in one row.
    EXPECT_EQ(rows.at(0).mid(0, 4), (QStringList{"01", "批发", "", "1,000.00"}));
    EXPECT_EQ(rows.at(0).value(5), QStringLiteral("10.00"));  // 账期内 100 of 1,000
    // The items belong to the run just made, one for each class and without the total row.
    const RecordSet items = server.queryItems();
    ASSERT_EQ(items.recordCount(), 2);
    EXPECT_EQ(items.at(1, 0).toString(), QStringLiteral("02"));
    EXPECT_EQ(items.at(1, 1).toString(), QStringLiteral("零售"));
}

TEST_F(AgeServerTest, TermsAreBoundAndUnknownFieldsRefused)
{
    AgeCondition c = cond();
    // The value holds an apostrophe and still has to find exactly one partner, which works when it
    // reaches the database as a bound value and not as part of the statement.
    c.where.append(AgeTerm{QStringLiteral("cdwcode"), false, false, {}, {}, QStringLiteral("C04'")});
    EXPECT_EQ(amounts(c), (QStringList{"C04'|120.00|120.00|||", "合计|120.00|120.00|||"}));
    // A range includes both of its ends, so 02 to 02 selects the whole class 02.
    c.where = {AgeTerm{QStringLiteral("cdwccode"), true, false, QStringLiteral("02"), QStringLiteral("02"), {}}};
    EXPECT_EQ(amounts(c).size(), 3);  // C03, C04' and the total
    // A term without values restricts nothing: the four partners and the total remain.
    c.where = {AgeTerm{QStringLiteral("cdwcode"), false, true, {}, {}, {}}};
    EXPECT_EQ(amounts(c).size(), 5);
    const RecordSet items = server.queryItems();
    EXPECT_EQ(items.at(3, 1).toString(), QStringLiteral("O'K公司"));

    QString body = QStringLiteral("x"), head, prompt;
    // A column name cannot be bound like a value, so the server has to refuse names it does not
    // know. The second name is harmless in form and is refused all the same.
    for (const QString& field : {QStringLiteral("cdwcode; DROP TABLE Ap_Detail"), QStringLiteral("iamount")}) {
        c.where = {AgeTerm{field, false, false, {}, {}, QStringLiteral("C01")}};
        EXPECT_FALSE(server.compute(s, c.toXml(), body, head, prompt)) << field.toStdString();
        EXPECT_EQ(prompt, QStringLiteral("账龄分析条件不合法"));
    }
    // Three ways to be invalid: XML that is not closed, a condition without content, and a
    // well-formed one whose 3 months have become 37. All end in the same prompt as an unknown
    // field.
    for (const QString& bad : {QStringLiteral("<condition>"), QStringLiteral("<condition/>"), cond().toXml().replace("<fxMonth>3", "<fxMonth>37")}) {
        EXPECT_FALSE(server.compute(s, bad, body, head, prompt));
        EXPECT_EQ(prompt, QStringLiteral("账龄分析条件不合法"));
    }
}

TEST_F(AgeServerTest, HeadColumnsAndThePayablesSide)
{
    AgeCondition c = cond();
    c.showCredit = true;
    const QList<QStringList> rows = run(c);
    EXPECT_EQ(rows.at(0).value(2), QStringLiteral("5,000.00"));  // C01's credit line
    QDomDocument head;
    ASSERT_TRUE(head.setContent(lastHead));
    EXPECT_EQ(head.documentElement().attribute("QueryItem"), QStringLiteral("客户"));
    const QDomNodeList cols = head.documentElement().firstChildElement("Data").elementsByTagName("ColSet");
    // Four fixed columns, then an amount and a ratio for each of the four intervals.
    ASSERT_EQ(cols.size(), 4 + 2 * 4);
    QStringList seen;
    // Six columns cover the fixed ones and the first pair. iMergeCols is 2 on the first column of
    // a shared caption, 0 on the one it covers and 1 on a column that stands alone.
    for (int i = 0; i < 6; ++i) {
        const QDomElement e = cols.at(i).toElement();
        seen << e.attribute("cCaptionPar") + '/' + e.attribute("cCaption") + '/' + e.attribute("iMergeCols") + '/'
                    + e.attribute("bDisp");
    }
    EXPECT_EQ(seen, (QStringList{"客户/编码/2/-1", "客户/名称/0/-1", "信用额度/信用额度/1/-1", "合计/合计/1/-1",
                                 "账期内/金额/2/-1", "账期内/比率%/0/-1"}));
    // The credit column stays in the head and is only marked as not displayed, so the positions of
    // the cells after it do not change.
    c.showCredit = false;
    run(c);
    ASSERT_TRUE(head.setContent(lastHead));
    EXPECT_EQ(head.documentElement().firstChildElement("Data").elementsByTagName("ColSet").at(2).toElement().attribute("bDisp"),
              QStringLiteral("0"));

    // Payables: credits are what is owed.
    s.side = Side::AP;
    // The side is set in the session and in the condition, which carries it in the XML.
    c.side = Side::AP;
    EXPECT_EQ(amounts(c), (QStringList{"V01|600.00|600.00|||", "合计|600.00|600.00|||"}));
    ASSERT_TRUE(head.setContent(lastHead));
    EXPECT_EQ(head.documentElement().attribute("QueryItem"), QStringLiteral("供应商"));
    // Goods received and not invoiced yet are owed too.
    c.cIncZG = 1;
    EXPECT_EQ(amounts(c), (QStringList{"V01|680.00|680.00|||", "合计|680.00|680.00|||"}));
}

}  // namespace
