// The detail-ledger engines over a small book of voucher lines (posted,
// unposted, in error, foreign, with quantities) and the sides' opening
// rows: the rows in order with running balance, month and year rows,
// item and grand totals; the opening for either general-ledger flag; the
// filters; the three-column ledger; the stop; a failure while reading.
#include "ledgers/DetailLedger.h"
#include "ledgers/LedgerKinds.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "support/SessionFixture.h"  // prints QString values
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Scales an amount to whole ten-thousandths, the unit the integer amount columns of the book hold:
// 500 becomes 5000000. Rounding instead of truncating keeps a product that lands just under a
// whole number from losing a unit.
qlonglong units(double v) { return qlonglong(std::llround(v * 10000)); }

// One voucher line of the book. The table in fillBook fills it by position, so a new member
// belongs at the end or the existing rows shift their values into the wrong members. The defaults
// describe a posted line with an outside number and no foreign amount, quantity, department or
// person.
struct Line {
    int no;
    int period;
    const char* date;
    const char* account;
    const char* partner;  // customer, or vendor on 2202; null: none
    double md, mc;
    double mdF = 0, mcF = 0;
    double nd = 0, nc = 0;
    const char* currency = nullptr;
    double rate = 0;
    int iflag = 0;  // 0: null
    int posted = 1;
    const char* outNo = "X";  // null: none
    const char* dept = nullptr;
    const char* person = nullptr;
};

// Fills an empty account database with the master data, the voucher lines and the sides' opening
// rows that the tests below rely on. The expected figures in those tests are worked out from this
// book by hand, so a changed amount, code or period has to be followed through them.
void fillBook(Db& db)
{
    auto row = [&](const char* table, ColumnValues v) { db.insertRow(QString::fromLatin1(table), v); };
    // The optional columns are left out of the insert when their argument is null, so an account
    // without side, currency or unit gets no value written there at all. That is what sets 6001
    // apart from the accounts of a side, and 112203 from those without a unit.
    auto account = [&](const char* code, const char* name, int grade, bool leaf, const char* side,
                       const char* currency = nullptr, const char* measure = nullptr, bool dept = false) {
        ColumnValues v{{QStringLiteral("ccode"), QString::fromLatin1(code)},
                       {QStringLiteral("ccode_name"), QString::fromUtf8(name)},
                       {QStringLiteral("igrade"), grade},
                       {QStringLiteral("bend"), leaf ? 1 : 0},
                       {QStringLiteral("bproperty"), 1},
                       {QStringLiteral("bdept"), dept ? 1 : 0}};
        if (side) v.push_back({QStringLiteral("cother"), QString::fromLatin1(side)});
        if (currency) v.push_back({QStringLiteral("cexch_name"), QString::fromLatin1(currency)});
        if (measure) v.push_back({QStringLiteral("cmeasure"), QString::fromUtf8(measure)});
        row("code", v);
    };
    account("1122", "应收账款", 1, false, "AR");
    account("112201", "人民币户", 2, true, "AR", nullptr, nullptr, true);
    account("112202", "美元户", 2, true, "AR", "USD");
    account("112203", "数量户", 2, true, "AR", nullptr, "件");
    account("6001", "收入", 1, true, nullptr);
    account("2202", "应付账款", 1, true, "AP", "USD");
    row("foreigncurrency", {{QStringLiteral("cexch_code"), QStringLiteral("USD")}, {QStringLiteral("cexch_name"), QStringLiteral("USD")},
                            {QStringLiteral("idec"), 4}});

    // The codes nest by prefix: 0101 lies under 01, while 02 stands apart. The districts and
    // departments below use the same three codes, so each filter can be tried on a parent, a child
    // and an unrelated code.
    for (const char* c : {"01", "0101", "02"})
        row("CustomerClass", {{QStringLiteral("cCCCode"), QString::fromLatin1(c)},
                              {QStringLiteral("cCCName"), QStringLiteral("类") + QString::fromLatin1(c)}});
    for (const char* d : {"01", "0101", "02"})
        row("DistrictClass", {{QStringLiteral("cDCCode"), QString::fromLatin1(d)},
                              {QStringLiteral("cDCName"), QStringLiteral("区") + QString::fromLatin1(d)}});
    struct Partner {
        const char* code;
        const char* name;
        const char* abbr;
        const char* cls;
    };
    // C02 has an empty full name, so its ledger rows have to fall back to the short one. Its class
    // 0101 makes it a member of class 01 together with C01. The class code is stored as the
    // district code too, so both filters pick the same partners.
    for (const Partner& p : {Partner{"C01", "甲公司", "甲", "01"}, Partner{"C02", "", "乙", "0101"}, Partner{"C03", "丙公司", "丙", "02"}})
        row("Customer", {{QStringLiteral("cCusCode"), QString::fromLatin1(p.code)},
                         {QStringLiteral("cCusName"), QString::fromUtf8(p.name)},
                         {QStringLiteral("cCusAbbName"), QString::fromUtf8(p.abbr)},
                         {QStringLiteral("cCCCode"), QString::fromLatin1(p.cls)},
                         {QStringLiteral("cDCCode"), QString::fromLatin1(p.cls)}});
    row("Vendor", {{QStringLiteral("cVenCode"), QStringLiteral("V01")}, {QStringLiteral("cVenName"), QStringLiteral("子供方")},
                   {QStringLiteral("cVenAbbName"), QStringLiteral("子")}, {QStringLiteral("cVCCode"), QStringLiteral("01")},
                   {QStringLiteral("cDCCode"), QStringLiteral("01")}});
    row("Person", {{QStringLiteral("cPersonCode"), QStringLiteral("P01")}, {QStringLiteral("cPersonName"), QStringLiteral("张三")}});
    row("Person", {{QStringLiteral("cPersonCode"), QStringLiteral("P02")}, {QStringLiteral("cPersonName"), QStringLiteral("李四")}});
    for (const char* d : {"01", "0101", "02"})
        row("Department", {{QStringLiteral("cDepCode"), QString::fromLatin1(d)},
                           {QStringLiteral("cDepName"), QStringLiteral("部") + QString::fromLatin1(d)}});

    // The amounts are chosen so that the balances are easy to follow. C01 on 112201 runs 1000 +
    // 500 - 200 - 100 + 60 = 1260, with the 300 in error left out. C02 goes 400, then 0, then 50,
    // passing through a zero balance at the end of period 2. Period 0 holds the opening of the
    // general ledger.
    const Line lines[] = {
        {1, 0, "2026-01-01", "112201", "C01", 1000, 0},
        {2, 1, "2026-01-05", "112201", "C01", 500, 0},
        {3, 1, "2026-01-20", "112201", "C01", 0, 200, 0, 0, 0, 0, nullptr, 0, 0, 0, nullptr},  // unposted, no outside number
        {4, 2, "2026-02-10", "112201", "C01", 300, 0, 0, 0, 0, 0, nullptr, 0, 1},               // in error
        {5, 3, "2026-03-03", "112201", "C01", 0, 100, 0, 0, 0, 0, nullptr, 0, 0, 1, "", "0101", "P01"},
        {6, 2, "2026-02-15", "112202", "C01", 700, 0, 100, 0, 0, 0, "USD", 7},
        {7, 1, "2026-01-08", "112201", "C02", 400, 0, 0, 0, 0, 0, nullptr, 0, 0, 1, "X", "02", "P02"},
        {8, 2, "2026-02-08", "112201", "C02", 0, 400, 0, 0, 0, 0, nullptr, 0, 0, 1, "X", "02", "P02"},
        {9, 3, "2026-03-09", "112201", "C02", 50, 0, 0, 0, 0, 0, nullptr, 0, 0, 1, "X", "02", "P02"},
        {10, 2, "2026-02-12", "112203", "C03", 1000, 0, 0, 0, 4, 0},
        {11, 3, "2026-03-01", "112203", "C03", 0, 500, 0, 0, 0, 2},
        {12, 2, "2026-02-11", "6001", "C01", 777, 0},     // no account of the side
        {13, 2, "2026-02-11", "112201", nullptr, 999, 0},  // no partner
        {14, 0, "2026-01-01", "2202", "V01", 0, 800, 0, 100, 0, 0, "USD", 1},
        {15, 2, "2026-02-01", "2202", "V01", 300, 0, 20, 0, 0, 0, "USD", 15},
        {16, 3, "2026-03-20", "112201", "C01", 60, 0, 0, 0, 0, 0, nullptr, 0, 2},  // flag 2 counts
    };
    for (const Line& l : lines) {
        // Decides which column takes the partner code below. QByteArray compares the characters;
        // comparing the two pointers would not tell whether the codes are equal.
        const bool ap = QByteArray(l.account) == "2202";
        // The amounts and foreign amounts are scaled by units, while quantities and the rate go in
        // as plain numbers. Mixing the two up would put a figure out by a factor of 10000.
        ColumnValues v{{QStringLiteral("iPeriod"), l.period},
                       {QStringLiteral("csign"), QStringLiteral("记")},
                       {QStringLiteral("ino_id"), l.no},
                       {QStringLiteral("inid"), 1},
                       {QStringLiteral("dbill_date"), QString::fromLatin1(l.date)},
                       {QStringLiteral("ibook"), l.posted},
                       {QStringLiteral("cdigest"), QStringLiteral("摘要%1").arg(l.no)},
                       {QStringLiteral("ccode"), QString::fromLatin1(l.account)},
                       {QStringLiteral("md"), units(l.md)},
                       {QStringLiteral("mc"), units(l.mc)},
                       {QStringLiteral("md_f"), units(l.mdF)},
                       {QStringLiteral("mc_f"), units(l.mcF)},
                       {QStringLiteral("nd_s"), l.nd},
                       {QStringLiteral("nc_s"), l.nc},
                       {QStringLiteral("nfrat"), l.rate}};
        if (l.partner) v.push_back({ap ? QStringLiteral("csup_id") : QStringLiteral("ccus_id"), QString::fromLatin1(l.partner)});
        if (l.currency) v.push_back({QStringLiteral("cexch_name"), QString::fromLatin1(l.currency)});
        if (l.iflag) v.push_back({QStringLiteral("iflag"), l.iflag});
        if (l.outNo) v.push_back({QStringLiteral("coutno_id"), QString::fromLatin1(l.outNo)});
        if (l.dept) v.push_back({QStringLiteral("cdept_id"), QString::fromLatin1(l.dept)});
        if (l.person) {
            v.push_back({QStringLiteral("cperson_id"), QString::fromLatin1(l.person)});
            // The line carries the person's name besides the code, matching the Person rows above,
            // because the person filter is asked for by code but compares names.
            v.push_back({QStringLiteral("cname"), QByteArray(l.person) == "P01" ? QStringLiteral("张三") : QStringLiteral("李四")});
        }
        row("GL_accvouch", v);
    }
    // Writes one period-0 row of a side's own opening. Amounts are scaled like those of the
    // vouchers, the quantity is not, and foreign amounts stay zero.
    auto opening = [&](const char* flag, const char* partner, const char* code, double debit, double credit, double quantity) {
        row("Ap_Detail", {{QStringLiteral("cFlag"), QString::fromLatin1(flag)}, {QStringLiteral("iPeriod"), 0},
                          {QStringLiteral("cDwCode"), QString::fromLatin1(partner)}, {QStringLiteral("cCode"), QString::fromLatin1(code)},
                          {QStringLiteral("iDAmount"), units(debit)}, {QStringLiteral("iCAmount"), units(credit)},
                          {QStringLiteral("iDAmount_f"), 0}, {QStringLiteral("iCAmount_f"), 0},
                          {QStringLiteral("iDAmount_s"), quantity}, {QStringLiteral("iCAmount_s"), 0},
                          {QStringLiteral("cExch_Name"), QStringLiteral("人民币")}});
    };
    // These figures differ on purpose from the period-0 voucher lines: C01 on 112201 opens with
    // 2000 here and with 1000 in the general ledger, so the first balance of a run tells which
    // source it was read from.
    opening("AR", "C01", "112201", 2000, 0, 0);
    opening("AR", "C03", "112203", 100, 0, 3);
    opening("AR", "C02", "112202", 10, 0, 5);  // quantity on an account without a unit: dropped
    opening("AP", "V01", "2202", 0, 600, 0);
}

// A grid that fails at its n-th row, as a reading failure would.
class FailingRows : public LedgerRows {
public:
    // The limit is compared with the grid's whole row count, in which the header rows are
    // included. With two headers and a limit of 5, three body rows go in and the fourth throws.
    explicit FailingRows(int failAt) : m_failAt(failAt) {}
    void addRow(const QString& cells, std::optional<std::uint32_t> colour = std::nullopt) override
    {
        // Throws before the base class is called, so the refused row leaves no trace and the count
        // stays at the limit; a further attempt would fail the same way.
        if (rowCount() >= m_failAt) throw Error(51400, QStringLiteral("test"), QStringLiteral("grid failed"));
        LedgerRows::addRow(cells, colour);
    }

private:
    int m_failAt;
};

// Runs the engines against the book and reads the grid back as text. The database is shared by the
// suite, whereas the session, the ledger settings and the grid are made anew for each test, so a
// test may change settings freely but must leave the book's rows as they are.
class DetailLedgerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("detail-ledger-book-1"), fillBook); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        // A connection per test: temporary tables or an open transaction left behind by one run
        // can then be checked on the connection that made them, without reaching the next test.
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.quantityDecimals = 2;
        // Periods 1 and 2 are closed, period 3 is not. This decides the captions of the subtotal
        // rows: 本月合计 and 本年累计 for the first two months, 当前合计 and 当前累计 for March.
        s.lastClosedPeriod = 2;
    }

    // Builds a request for periods S to E of one ledger kind. It also switches the session to the
    // given side, so it has to be called before the detail run it is meant for; a request kept
    // from an earlier side would run under the wrong session.
    LedgerRequest request(Side side, int icx, int S, int E, bool simple = true, int second = 0)
    {
        s.side = side;
        LedgerRequest r;
        LedgerKindChoice c;
        c.icx = icx;
        c.secondChoice = second;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. A kind that is refused fails the test, yet the request still comes
        // back.
        EXPECT_TRUE(ApplyLedgerKind(r, side, simple, c));
        r.IntMonth1 = std::uint8_t(S);
        r.IntMonth2 = std::uint8_t(E);
        return r;
    }

    // Runs one ledger from a clean state. The request is taken by value, so the caller's copy
    // stays as it was, and the state after the run is kept in last. When a sink is passed the rows
    // go there and grid remains empty. If the engine throws, last still holds the request of the
    // run before.
    void detail(LedgerRequest r, const QString& item = QString(), const QString& account = QString(), LedgerRowSink* sink = nullptr)
    {
        grid = LedgerRows();
        captions.clear();
        QString code = item;
        // The caption callback doubles as the stop button. It records the text, then raises stop
        // once a caption contains stopAt; an empty stopAt means the run goes to its end. The flag
        // is only ever raised here, so a later caption can't take a stop back.
        const LedgerRun run{s, sink ? *sink : grid, [this](const QString& t) {
                                captions << t;
                                if (stopAt.isEmpty() || !t.contains(stopAt)) return;
                                stop = true;
                            },
                            book};
        stop = false;
        // The three-column kind has its own engine with the same arguments; the other kinds go
        // through the general one. Both receive stop by name, the variable that the callback above
        // changes during the run.
        if (r.icx == 2) LoadThreeColumnDetail(run, r, code, account, stop);
        else LoadDetailLedger(run, r, code, account, stop);
        last = r;
    }

    // Month, day, number, NaCo1, NaCo2, caption, debit, credit, direction, balance.
    QStringList brief() const
    {
        // Keeps ten of the 21 cells so that expected rows stay readable. Left out are the names
        // (4, 6), the voucher key (7), rate and price (9, 10), the quantities (11, 14, 18) and the
        // foreign amounts (12, 15, 19); tests that need those read the full row. A cell past the
        // end of a short row reads as empty.
        QStringList out;
        for (const QString& row : grid.bodyTexts()) {
            const QStringList c = row.split(QLatin1Char('\t'));
            out << QStringList{c.value(0), c.value(1), c.value(2), c.value(3), c.value(5), c.value(8), c.value(13), c.value(16),
                               c.value(17), c.value(20)}
                       .join(QLatin1Char('|'));
        }
        return out;
    }
    // Returns the cells of the first row with this voucher number. Without a match the list is
    // empty and value() then gives empty strings, so a missing row shows up as a failed comparison
    // and not as a crash.
    QStringList rowNumbered(const QString& number) const
    {
        for (const QString& row : grid.bodyTexts())
            if (row.split(QLatin1Char('\t')).value(2) == number) return row.split(QLatin1Char('\t'));
        return {};
    }
    // Lists the voucher numbers in grid order. Opening, subtotal and total rows have an empty
    // number cell and drop out.
    QStringList numbers() const
    {
        QStringList out;
        for (const QString& row : grid.bodyTexts())
            if (const QString n = row.split(QLatin1Char('\t')).value(2); !n.isEmpty()) out << n;
        return out;
    }
    // Looks for the work table of the openings by querying it on the connection the engine used.
    // The query throwing is taken to mean that the table is gone, so the catch is the expected way
    // out after a finished run.
    bool workTableLeft() const
    {
        try {
            s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM TmpQc"));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
    LedgerBook book;
    LedgerRows grid;
    QStringList captions;
    QString stopAt;
    bool stop = false;
    // The request as it stood after the last run that did not throw, for checking the fields
    // derived from the ledger kind.
    LedgerRequest last;
};

// Turns literals into a list for comparison with brief(). They are read as UTF-8, which the
// Chinese captions need.
QStringList L(std::initializer_list<const char*> v)
{
    QStringList out;
    for (const char* t : v) out << QString::fromUtf8(t);
    return out;
}

TEST_F(DetailLedgerTest, CustomerLedgerOverTheWholeYear)
{
    // Both models have to produce the same rows, so one expected list serves the two of them.
    for (bool simple : {true, false}) {
        SCOPED_TRACE(simple ? "simple model" : "detailed model");
        detail(request(Side::AR, 1, 1, 12, simple));
        EXPECT_EQ(last.StrFLXM, QStringLiteral("ccus_id"));
        EXPECT_EQ(grid.fixedRows(), 2);
        EXPECT_EQ(grid.fixedCols(), 4);
        EXPECT_TRUE(grid.redraw());
        // Worked through for C01: debits 500 + 60 + 700 = 1260, credits 200 + 100 = 300, and the
        // closing balances 1260 on 112201 and 700 on 112202 add up to 1960. The opening 1000
        // counts in the balance but not in the movements. Over the three partners the balances
        // give 1960 + 50 + 500 = 2510. Vouchers 4, 12 and 13 must not appear.
        EXPECT_EQ(brief(), L({
                               "|||C01|112201|期初余额|||借|1,000.00",
                               "01|05|记-0002|C01|112201|摘要2|500.00||借|1,500.00",
                               "01|20|记-0003|C01|112201|摘要3||200.00|借|1,300.00",
                               "01|||C01|112201|本月合计|500.00|200.00|借|1,300.00",
                               "01|||C01|112201|本年累计|500.00|200.00|借|1,300.00",
                               "03|03|记-0005|C01|112201|摘要5||100.00|借|1,200.00",
                               "03|20|记-0016|C01|112201|摘要16|60.00||借|1,260.00",
                               "03|||C01|112201|当前合计|60.00|100.00|借|1,260.00",
                               "03|||C01|112201|当前累计|560.00|300.00|借|1,260.00",
                               "02|15|记-0006|C01|112202|摘要6|700.00||借|700.00",
                               "02|||C01|112202|本月合计|700.00||借|700.00",
                               "02|||C01|112202|本年累计|700.00||借|700.00",
                               "|||C01||合    计|1,260.00|300.00|借|1,960.00",
                               "|||C01||累    计|1,260.00|300.00|借|1,960.00",
                               "01|08|记-0007|C02|112201|摘要7|400.00||借|400.00",
                               "01|||C02|112201|本月合计|400.00||借|400.00",
                               "01|||C02|112201|本年累计|400.00||借|400.00",
                               "02|08|记-0008|C02|112201|摘要8||400.00|平|",
                               "02|||C02|112201|本月合计||400.00|平|",
                               "02|||C02|112201|本年累计|400.00|400.00|平|",
                               "03|09|记-0009|C02|112201|摘要9|50.00||借|50.00",
                               "03|||C02|112201|当前合计|50.00||借|50.00",
                               "03|||C02|112201|当前累计|450.00|400.00|借|50.00",
                               "|||C02||合    计|450.00|400.00|借|50.00",
                               "|||C02||累    计|450.00|400.00|借|50.00",
                               "02|12|记-0010|C03|112203|摘要10|1,000.00||借|1,000.00",
                               "02|||C03|112203|本月合计|1,000.00||借|1,000.00",
                               "02|||C03|112203|本年累计|1,000.00||借|1,000.00",
                               "03|01|记-0011|C03|112203|摘要11||500.00|借|500.00",
                               "03|||C03|112203|当前合计||500.00|借|500.00",
                               "03|||C03|112203|当前累计|1,000.00|500.00|借|500.00",
                               "|||C03||合    计|1,000.00|500.00|借|500.00",
                               "|||C03||累    计|1,000.00|500.00|借|500.00",
                               "|||||合    计|2,710.00|1,200.00|借|2,510.00",
                               "|||||累    计|2,710.00|1,200.00|借|2,510.00",
                           }));
        // Names: the full name, the short one when it is empty.
        EXPECT_EQ(rowNumbered(QStringLiteral("记-0002")).value(4), QStringLiteral("甲公司"));
        // C02 has no full name in the book, so this is the fallback.
        EXPECT_EQ(rowNumbered(QStringLiteral("记-0007")).value(4), QStringLiteral("乙"));
        EXPECT_EQ(rowNumbered(QStringLiteral("记-0007")).value(6), QStringLiteral("人民币户"));
        // The voucher key: posted flag, period, sign, number; an unposted
        // line and lines without or with an empty outside number alike.
        EXPECT_EQ(rowNumbered(QStringLiteral("记-0002")).value(7), QStringLiteral("1,1,记,2"));
        // The first part of the key is 0 here because this line is unposted; it is listed and
        // counted all the same.
        EXPECT_EQ(rowNumbered(QStringLiteral("记-0003")).value(7), QStringLiteral("0,1,记,3"));
        EXPECT_EQ(rowNumbered(QStringLiteral("记-0005")).value(7), QStringLiteral("1,3,记,5"));
        // Foreign line: rate and foreign debit and balance; price by quantity.
        const QStringList usd = rowNumbered(QStringLiteral("记-0006"));
        // 700 at a rate of 7 is 100 in foreign currency, which is also the foreign balance, as it
        // is the one line on this account.
        EXPECT_EQ((QStringList{usd.value(9), usd.value(12), usd.value(19)}), L({"7.00", "100.00", "100.00"}));
        const QStringList q1 = rowNumbered(QStringLiteral("记-0010"));
        // The price is derived from amount and quantity: 1000 / 4 = 250. The rate cell stays empty
        // on a line without currency.
        EXPECT_EQ((QStringList{q1.value(9), q1.value(10), q1.value(11), q1.value(18)}), L({"", "250.00", "4.00", "4.00"}));
        const QStringList q2 = rowNumbered(QStringLiteral("记-0011"));
        // 500 / 2 gives 250 again on the credit side, and the quantity balance falls from 4 to 2.
        EXPECT_EQ((QStringList{q2.value(10), q2.value(14), q2.value(18)}), L({"250.00", "2.00", "2.00"}));
        EXPECT_EQ(captions.value(0), QStringLiteral("正在组织数据，请稍侯..."));
        EXPECT_TRUE(captions.contains(QStringLiteral("正在处理乙及人民币户的数据!")));
        EXPECT_FALSE(workTableLeft());
    }
}

TEST_F(DetailLedgerTest, LaterStartPeriodCarriesTheEarlierMovements)
{
    // Starts at period 3, so periods 0 to 2 have to reach the ledger through the opening balance
    // and the year figures instead of as lines.
    detail(request(Side::AR, 1, 3, 3));
    const QStringList rows = brief();
    // C01/112201: 1000 + 500 - 200 brought forward; C02 netted to zero
    // writes no opening row, but its earlier movements count in the year.
    EXPECT_EQ(rows.value(0), QStringLiteral("|||C01|112201|期初余额|||借|1,300.00"));
    // The year row reaches back before the start: debit 500 + 60 = 560, credit 200 + 100 = 300.
    // The total of the partner below splits the same way: 合计 holds period 3 alone (60 and 100), 累计
    // the whole year with the 700 of the foreign account.
    EXPECT_TRUE(rows.contains(QStringLiteral("03|||C01|112201|当前累计|560.00|300.00|借|1,260.00")));
    EXPECT_TRUE(rows.contains(QStringLiteral("|||C01|112202|期初余额|||借|700.00")));
    EXPECT_TRUE(rows.contains(QStringLiteral("|||C01||合    计|60.00|100.00|借|1,960.00")));
    EXPECT_TRUE(rows.contains(QStringLiteral("|||C01||累    计|1,260.00|300.00|借|1,960.00")));
    EXPECT_FALSE(rows.contains(QStringLiteral("|||C02|112201|期初余额|||平|")));
    EXPECT_TRUE(rows.contains(QStringLiteral("03|||C02|112201|当前累计|450.00|400.00|借|50.00")));
    // Wider than the check on the exact row above: no opening row for this pair may exist,
    // whatever its amounts or direction.
    EXPECT_EQ(rows.filter(QStringLiteral("|C02|112201|期初余额")).size(), 0);
    // The month caption past the last closed period.
    EXPECT_TRUE(rows.contains(QStringLiteral("03|||C02|112201|当前合计|50.00||借|50.00")));
    // Closing period 3 changes the captions of its subtotal rows; the figures have to stay the
    // same.
    s.lastClosedPeriod = 3;
    detail(request(Side::AR, 1, 3, 3));
    EXPECT_TRUE(brief().contains(QStringLiteral("03|||C02|112201|本月合计|50.00||借|50.00")));
    EXPECT_TRUE(brief().contains(QStringLiteral("03|||C02|112201|本年累计|450.00|400.00|借|50.00")));
}

// Runs the ledger kinds with an item, an account or neither, and compares which vouchers come out.
// Vouchers 1 and 14 are missing from the lists since period 0 is brought in as an opening, 4
// because it is in error, 12 and 13 because they lack an account of the side or a partner.
TEST_F(DetailLedgerTest, FiltersOfTheKinds)
{
    struct Case {
        const char* name;
        Side side;
        int icx, second;
        QString item, account;
        QStringList numbers;
    };
    const Case cases[] = {
        {"empty account: every account of the side", Side::AR, 1, 0, QString(), QString(),
         L({"记-0002", "记-0003", "记-0005", "记-0016", "记-0006", "记-0007", "记-0008", "记-0009", "记-0010", "记-0011"})},
        {"parent account takes its sub-accounts", Side::AR, 1, 0, QString(), QStringLiteral("1122"),
         L({"记-0002", "记-0003", "记-0005", "记-0016", "记-0006", "记-0007", "记-0008", "记-0009", "记-0010", "记-0011"})},
        {"leaf account exactly", Side::AR, 1, 0, QString(), QStringLiteral("112202"), L({"记-0006"})},
        {"one customer", Side::AR, 1, 0, QStringLiteral("C03"), QString(), L({"记-0010", "记-0011"})},
        {"account ledger of one account", Side::AR, 0, 0, QString(), QStringLiteral("112203"), L({"记-0010", "记-0011"})},
        {"department with its sub-departments", Side::AR, 3, 0, QStringLiteral("01"), QString(), L({"记-0005"})},
        {"person compared by name", Side::AR, 5, 0, QStringLiteral("P02"), QString(), L({"记-0007", "记-0008", "记-0009"})},
        {"customer class with its sub-classes", Side::AR, 6, 0, QStringLiteral("01"), QString(),
         L({"记-0002", "记-0003", "记-0005", "记-0016", "记-0006", "记-0007", "记-0008", "记-0009"})},
        {"district class by partner", Side::AR, 7, 1, QStringLiteral("02"), QString(), L({"记-0010", "记-0011"})},
        {"unknown customer: headers only", Side::AR, 1, 0, QStringLiteral("C99"), QString(), {}},
        {"vendor ledger", Side::AP, 1, 0, QString(), QString(), L({"记-0015"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detail(request(c.side, c.icx, 1, 12, true, c.second), c.item, c.account);
        // Compared as sorted sets, since each kind groups its rows in its own order; the order
        // itself is checked in the whole-year test.
        QStringList got = numbers();
        got.removeDuplicates();
        QStringList want = c.numbers;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
        if (c.numbers.isEmpty()) {
            // Two rows are the headers alone, which shows that an empty result gets no total rows
            // either.
            EXPECT_EQ(grid.rowCount(), 2);
        }
    }
}

// Starts at period 3, after the vendor's last line, so a single opening row is left. Its amount is
// -800 + 300 = -500 and its foreign amount -100 + 20 = -80; both are shown without a sign, with 贷
// giving the direction.
TEST_F(DetailLedgerTest, PayableCreditBalanceAndForeignShownUnsigned)
{
    detail(request(Side::AP, 1, 3, 12));
    const QStringList opening = grid.bodyTexts().value(0).split(QLatin1Char('\t'));
    // -800 + 300 and foreign -100 + 20.
    EXPECT_EQ((QStringList{opening.value(3), opening.value(4), opening.value(8), opening.value(17), opening.value(19),
                           opening.value(20)}),
              L({"V01", "子供方", "期初余额", "贷", "80.00", "500.00"}));
    // An opening row only: no totals follow it.
    EXPECT_EQ(grid.rowCount(), 3);
}

TEST_F(DetailLedgerTest, SideOpeningRowsWhenTheGeneralLedgerLacksThem)
{
    // From here the openings come from the Ap_Detail rows in place of the period-0 vouchers, so
    // C01 opens with 2000 and not 1000.
    book.glHoldsOpenings = false;
    struct Case {
        const char* name;
        int first, S;
        int loginYear, startYear;
        QStringList head;  // the first rows
    };
    // In the third case the opening stays at 2000: the period-1 lines lie before the first period
    // of use, and the one period-2 line of C01 on 112201 is in error. Then 2000 - 100 = 1900. This
    // case has to remain last, because a check after the loop reads the grid it leaves behind.
    const Case cases[] = {
        {"start at the first period: the side's own opening", 1, 1, 2026, 2026,
         L({"|||C01|112201|期初余额|||借|2,000.00", "01|05|记-0002|C01|112201|摘要2|500.00||借|2,500.00"})},
        {"carried over from the year before", 1, 1, 2026, 2025,
         L({"|||C01|112201|上年结转|||借|2,000.00", "01|05|记-0002|C01|112201|摘要2|500.00||借|2,500.00"})},
        {"later start: lines from the first period of use on", 2, 3, 2026, 2025,
         L({"|||C01|112201|期初余额|||借|2,000.00", "03|03|记-0005|C01|112201|摘要5||100.00|借|1,900.00"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        book.firstPeriod = c.first;
        book.loginYear = c.loginYear;
        book.startYear = c.startYear;
        detail(request(Side::AR, 1, c.S, 12));
        // Compares just the leading rows, as many as the case lists, which is enough to tell the
        // source, the caption and the first running balance.
        EXPECT_EQ(brief().mid(0, c.head.size()), c.head);
        EXPECT_FALSE(workTableLeft());
    }
    // First period 2, start 3: C02's period-2 credit is its opening, its
    // period-1 debit is before the first period and left out.
    EXPECT_TRUE(brief().contains(QStringLiteral("|||C02|112201|期初余额|||贷|400.00")));
    // Quantities of the side's opening only on an account with a unit.
    book.firstPeriod = 1;
    // The quantity 3 of the side's opening is kept on 112203, which has a unit. The run for C02
    // below must show an empty quantity cell for its 5 on 112202, while the amount of 10 still
    // comes through.
    detail(request(Side::AR, 1, 1, 12), QStringLiteral("C03"));
    EXPECT_EQ(grid.bodyTexts().value(0).split(QLatin1Char('\t')).value(18), QStringLiteral("3.00"));
    detail(request(Side::AR, 1, 1, 12), QStringLiteral("C02"));
    const QStringList c02 = grid.bodyTexts().filter(QStringLiteral("112202")).value(0).split(QLatin1Char('\t'));
    EXPECT_EQ((QStringList{c02.value(18), c02.value(20)}), L({"", "10.00"}));
    // The class kind reads the lines from the partner view and the
    // opening from the work table with the class columns.
    detail(request(Side::AR, 6, 1, 12, true, 1), QStringLiteral("0101"));
    EXPECT_EQ(numbers(), L({"记-0007", "记-0008", "记-0009"}));
    detail(request(Side::AR, 6, 1, 12, true, 1), QStringLiteral("01"));
    // Class 01 takes in C01 of the class itself, whose opening of 2000 leads the grid; the run
    // before, on the sub-class 0101, was limited to C02.
    EXPECT_EQ(grid.bodyTexts().value(0).split(QLatin1Char('\t')).value(20), QStringLiteral("2,000.00"));
}

// The three-column ledger takes one account and lists its partners, with the partner code in both
// code cells. It differs from the detail ledger in the year figures of a pair without opening (C02
// shows 50 here, 450 there) and in where totals are written.
TEST_F(DetailLedgerTest, ThreeColumnLedgerOfSeveralPartners)
{
    detail(request(Side::AR, 2, 3, 12), QString(), QStringLiteral("112201"));
    const QStringList rows = brief();
    // C02 netted to zero before period 3: no opening row at all, so its
    // year row holds period 3 alone.
    EXPECT_EQ(rows.filter(QStringLiteral("期初余额")), L({"|||C01|C01|期初余额|||借|1,300.00"}));
    EXPECT_TRUE(rows.contains(QStringLiteral("03|||C02|C02|当前累计|50.00||借|50.00")));
    // Totals after every partner but the last; no grand totals.
    EXPECT_EQ(rows.filter(QStringLiteral("合    计")), L({"|||C01||合    计|60.00|100.00|借|1,260.00"}));
    EXPECT_EQ(rows.last(), QStringLiteral("03|||C02|C02|当前累计|50.00||借|50.00"));
    // Short names on both levels.
    EXPECT_EQ(rowNumbered(QStringLiteral("记-0005")).value(4), QStringLiteral("甲"));
    EXPECT_FALSE(workTableLeft());
}

// Splitting the reading into ranges must not change the output. Each case is read once in a single
// range and then with 1, 2 and 3 codes in the first range, and the full rows are compared, so a
// balance or total lost or repeated at a range border would show.
TEST_F(DetailLedgerTest, ReadingInRangesOfFirstLevelCodesGivesTheLedgerReadWhole)
{
    // A few codes, then the rest: the range end falls between partners,
    // accounts and departments of the book, on codes with and without lines.
    struct Case {
        const char* name;
        Side side;
        int icx, S;
        bool glOpenings;
        QString account;
    };
    const Case cases[] = {
        {"customers", Side::AR, 1, 1, true, QString()},
        {"customers from a later start", Side::AR, 1, 3, true, QString()},
        {"customers, openings from the side", Side::AR, 1, 2, false, QString()},
        {"accounts", Side::AR, 0, 1, true, QString()},
        {"departments", Side::AR, 3, 1, true, QString()},
        {"three columns", Side::AR, 2, 3, true, QStringLiteral("112201")},
        {"vendors", Side::AP, 1, 3, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        book.glHoldsOpenings = c.glOpenings;
        // Far more than the codes in the book, so the first range covers everything and this run
        // gives the reference.
        book.detailFirstRange = 100000;
        detail(request(c.side, c.icx, c.S, 12), QString(), c.account);
        const QStringList whole = grid.bodyTexts();
        // Without this check two empty ledgers would pass as equal.
        EXPECT_FALSE(whole.isEmpty());
        for (int first : {1, 2, 3}) {
            SCOPED_TRACE(first);
            book.detailFirstRange = first;
            detail(request(c.side, c.icx, c.S, 12), QString(), c.account);
            EXPECT_EQ(grid.bodyTexts(), whole);
            EXPECT_FALSE(workTableLeft());
        }
    }
}

// The short name of C02 first turns up in the caption of its own pair, when C01 is already
// finished. The rows and totals of C01 therefore stay, nothing of C02 is written, and the grand
// totals are left out. Redrawing must be on again and the work table dropped, just as after a full
// run.
TEST_F(DetailLedgerTest, StopBetweenPairsKeepsTheRowsWithoutTotals)
{
    stopAt = QStringLiteral("乙");
    detail(request(Side::AR, 1, 1, 12));
    const QStringList rows = brief();
    EXPECT_EQ(rows.last(), QStringLiteral("|||C01||累    计|1,260.00|300.00|借|1,960.00"));
    EXPECT_TRUE(rows.filter(QStringLiteral("C02")).isEmpty());
    EXPECT_TRUE(grid.redraw());
    EXPECT_FALSE(workTableLeft());
}

TEST_F(DetailLedgerTest, FailureWhileReadingCleansUp)
{
    // With the openings taken from the side the work table is in use, so the cleanup after the
    // failure has something to remove.
    book.glHoldsOpenings = false;
    FailingRows failing(5);
    LedgerRequest r = request(Side::AR, 1, 1, 12);
    // The error has to reach the caller unchanged in type; the checks after it cover what must be
    // put right on the way out: redrawing, the work table and the transaction.
    EXPECT_THROW(detail(r, QString(), QString(), &failing), Error);
    EXPECT_TRUE(failing.redraw());
    EXPECT_FALSE(workTableLeft());
    EXPECT_FALSE(s.db->inTransaction());
    // The connection serves the next run.
    detail(request(Side::AR, 1, 1, 12));
    // More rows than the failing grid accepted, so this run got past the point where the first one
    // broke off.
    EXPECT_GT(grid.rowCount(), 5);
    // A name outside the kind table is refused before anything runs.
    LedgerRequest bad = request(Side::AR, 1, 1, 12);
    // Set after request() has filled in the kind, so its check has already passed and the refusal
    // can come only from the load itself.
    bad.FLTable = QStringLiteral("Customer c; DELETE FROM code");
    EXPECT_THROW(detail(bad), Error);
    EXPECT_TRUE(grid.redraw());
}

// Checks the arithmetic on amount records without a database: adding to totals in its three forms,
// clearing, and the formatting into cells.
TEST_F(DetailLedgerTest, AmountRecordsAndCells)
{
    LedgerAmount a;
    a.debit = Money::fromWhole(10);
    a.credit = Money::fromWhole(3);
    a.balance = Money::fromWhole(7);
    a.direction = QStringLiteral("借");
    LedgerAmount t;
    t.balance = Money::fromWhole(100);
    // Without the third argument only the movements are added: debit becomes 10 and the balance
    // stays at 100.
    AddTotals(t, a);
    EXPECT_EQ(t.debit, Money::fromWhole(10));
    EXPECT_EQ(t.balance, Money::fromWhole(100));
    // With false the balance is added up as well, 100 + 7 = 107, as for totals over several
    // accounts. The direction is left at its initial 平.
    AddTotals(t, a, false);
    EXPECT_EQ(t.balance, Money::fromWhole(107));
    EXPECT_EQ(t.direction, QStringLiteral("平"));
    // With true the balance and direction are taken over instead of added: the balance becomes 7,
    // while the debit goes on to 10 + 10 + 10 = 30.
    AddTotals(t, a, true);
    EXPECT_EQ((std::pair{t.debit, t.balance}), (std::pair{Money::fromWhole(30), Money::fromWhole(7)}));
    EXPECT_EQ(t.direction, QStringLiteral("借"));
    // Clearing the movements keeps the balance, so it can be carried on into the next period;
    // ClearTotals below removes the balance too, though the direction stays.
    ClearMovements(t);
    EXPECT_TRUE(t.debit.isZero() && t.credit.isZero());
    EXPECT_EQ(t.balance, Money::fromWhole(7));
    ClearTotals(t);
    EXPECT_TRUE(t.balance.isZero());
    EXPECT_EQ(t.direction, QStringLiteral("借"));

    struct Case {
        const char* name;
        LedgerAmount a;
        QString cells;
    };
    // A credit balance is held as a negative number. When formatted under 贷 the amount, foreign
    // amount and quantity are turned positive, so -500, -80 and -2 come out as 500.00, 80.00 and
    // 2.00.
    LedgerAmount credit;
    credit.direction = QStringLiteral("贷");
    credit.balance = -Money::fromWhole(500);
    credit.balanceForeign = -Money::fromWhole(80);
    credit.balanceQuantity = -2;
    credit.rate = 6.5;
    credit.price = 1250;
    credit.creditQuantity = 1234.5;
    // Twelve cells in both cases, in the order of grid columns 9 to 20. Zero values become empty
    // cells, so a blank record shows its direction alone.
    const Case cases[] = {
        {"all zero: direction only", LedgerAmount{}, QStringLiteral("\t\t\t\t\t\t\t\t平\t\t\t")},
        {"credit row turned", credit, QStringLiteral("6.5000\t1,250.00\t\t\t\t1,234.50\t\t\t贷\t2.00\t80.00\t500.00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatLedgerAmounts(c.a, LedgerDigits{4, 2, 2}), c.cells);
    }
}

TEST_F(DetailLedgerTest, LongBlockTurnsTheLoopButStopsOnlyAtItsEnd)
{
    // One pair: 4,500 lines in period 1, ten in period 2.
    DetailStatement st;
    // The lines query below reads from n, which is defined here, so the two texts work only when
    // joined into one statement with this one first. The column names come from here as well; the
    // second part matches them by position. An amount of 10000 stands for 1.00.
    st.opening.sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4500) SELECT 1 AS iperiod, "
        "'C01' AS NaCo1, 'A' AS Name1, '1' AS NaCo2, 'B' AS Name2, 'x' AS Dgst, '记' AS csign, 'X' AS PZID, i AS ino_id, "
        "'2026-01-05' AS dbill_date, 1 AS ibook, '' AS Exch, CAST(10000 AS BIGINT) AS md, CAST(0 AS BIGINT) AS mc, "
        "CAST(0 AS BIGINT) AS md_f, CAST(0 AS BIGINT) AS mc_f, 1.0 AS nfrat, 0.0 AS Price, 0.0 AS nd_s, 0.0 AS nc_s, "
        "CAST(0 AS BIGINT) AS Qc, CAST(0 AS BIGINT) AS Qc_f, 0.0 AS Qc_s, '' AS coutsign, 0 AS bQc FROM n");
    // The closing ORDER BY applies to both parts and sorts by first code, second code, period,
    // date, sign and number, which keeps the two periods of the pair as consecutive blocks.
    st.lines.sql = QStringLiteral("SELECT 2, 'C01', 'A', '1', 'B', 'y', '记', 'X', i, '2026-02-05', 1, '', 10000, 0, 0, 0, 1.0, "
                                  "0.0, 0.0, 0.0, 0, 0, 0.0, '', 0 FROM n WHERE i <= 10 ORDER BY 2, 4, 1, 10, 7, 9");
    const QString organising = QStringLiteral("正在组织数据，请稍侯...");
    for (bool stopping : {false, true}) {
        SCOPED_TRACE(stopping ? "stop asked inside the block" : "no stop");
        grid = LedgerRows();
        // FillDetailLedger is called directly here, without the load that otherwise leads up to
        // it, so the test sets up the header rows and fixed columns itself.
        grid.reset(2, 2, 4);
        captions.clear();
        stop = false;
        const LedgerRun run{s, grid, [&](const QString& t) {
                                captions << t;
                                // Raised from the first caption on, so the stop is pending long
                                // before the block of period 1 is through.
                                if (stopping) stop = true;
                            },
                            book};
        FillDetailLedger(run, st, 1, QString(), false, stop);
        // The organising caption comes back while the long block is being read, which shows the
        // loop turning; the pair is announced once, although it has two periods. The list is the
        // same with and without a stop.
        EXPECT_EQ(captions, (QStringList{organising, organising, organising, QStringLiteral("正在处理A及B的数据!")}));
        const QStringList rows = brief();
        // Rows 0 to 4499 are the lines, 4500 is the month row and 4501 the year row: 4,500 lines
        // of 1.00 add up to 4,500.00. This must hold even when stopping, since a block is finished
        // once begun.
        EXPECT_EQ(rows.value(4501), QStringLiteral("01|||C01|1|本年累计|4,500.00||借|4,500.00"));
        // A stop leaves the 4,500 lines and two subtotal rows. Otherwise ten lines and two
        // subtotals of period 2 follow, then two total rows for the partner and two for the whole
        // ledger, 4518 in all.
        EXPECT_EQ(rows.size(), stopping ? 4502 : 4500 + 2 + 10 + 2 + 4);
        EXPECT_TRUE(grid.redraw());
    }
}

}  // namespace
}  // namespace arap::test
