// The balance-table engines over a small book of voucher lines and
// opening rows on both sides: figures, signs and words of the stored
// rows, the range and direction, sub-totals and the grand total, the
// source for either general-ledger flag, the filters, and the
// three-column balance with its running balance and captions.
#include "ledgers/BalanceTable.h"
#include "ledgers/LedgerKinds.h"
#include "ledgers/LedgerSql.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "support/SessionFixture.h"  // prints QString values
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace arap::test {
namespace {

// SetUp makes this the session's local currency. The opening rows spell the same text, and that
// match is what keeps their foreign cell empty.
const QString U = QStringLiteral("人民币");

// One voucher line of the book, filled by position in fillBook, so the order of the members
// matters. The defaults let a plain local-currency line stop after its debit and credit.
struct Line {
    int period;
    const char* account;
    const char* partner;  // customer (AR account) or vendor (AP account)
    double md, mc;
    // Foreign amounts are scaled to stored units like the local ones, while the quantities below
    // are stored as they stand.
    double mdF = 0, mcF = 0;
    double nd = 0, nc = 0;
    const char* currency = nullptr;
    const char* dept = nullptr;
    const char* person = nullptr;
    // A non-zero value is written to the row and takes the line out of the ledgers; with 0 the
    // column is not written at all.
    int iflag = 0;  // 0: null
};

// Amounts in whole units.
qlonglong units(double v) { return qlonglong(std::llround(v * 10000)); }

// Fills the one book the tests of both fixtures read. The expected rows, totals and row counts are
// worked out from it, so a line added here can change many of them, even the count of rows in
// TmpQc.
void fillBook(Db& db)
{
    auto row = [&](const char* table, ColumnValues v) { db.insertRow(QString::fromLatin1(table), v); };
    auto account = [&](const char* code, const char* name, int grade, bool leaf, const char* side, bool debit,
                       const char* currency = nullptr, const char* measure = nullptr) {
        // A side, currency or unit that is not given leaves its column out of the insert. Account
        // 6001 has no side this way, which keeps its line of 777 out of the balances.
        ColumnValues v{{QStringLiteral("ccode"), QString::fromLatin1(code)},
                       {QStringLiteral("ccode_name"), QString::fromUtf8(name)},
                       {QStringLiteral("igrade"), grade},
                       {QStringLiteral("bend"), leaf ? 1 : 0},
                       {QStringLiteral("bproperty"), debit ? 1 : 0}};
        if (side) v.push_back({QStringLiteral("cother"), QString::fromLatin1(side)});
        if (currency) v.push_back({QStringLiteral("cexch_name"), QString::fromLatin1(currency)});
        if (measure) v.push_back({QStringLiteral("cmeasure"), QString::fromUtf8(measure)});
        row("code", v);
    };
    // The parent 1122 has four leaves that cover the combinations of currency and unit: neither,
    // currency only, unit only, and both. The tests use it to select lines by code prefix.
    account("1122", "应收账款", 1, false, "AR", true);
    account("112201", "人民币", 2, true, "AR", true);
    account("112202", "美元", 2, true, "AR", true, "USD");
    account("112203", "数量", 2, true, "AR", true, nullptr, "件");
    account("112204", "美元数量", 2, true, "AR", true, "USD", "件");
    account("2203", "预收账款", 1, true, "AR", false);
    account("6001", "收入", 1, true, nullptr, false);
    account("2202", "应付账款", 1, true, "AP", false);

    // "0101" lies below "01" by its prefix, so a filter on "01" has to find both. "zzzzzz" sorts
    // behind the other classes and shows that the grand total still comes last.
    for (const char* c : {"01", "0101", "02", "03", "zzzzzz"})
        row("CustomerClass", {{QStringLiteral("cCCCode"), QString::fromLatin1(c)},
                              {QStringLiteral("cCCName"), QStringLiteral("类") + QString::fromLatin1(c)}});
    row("VendorClass", {{QStringLiteral("cVCCode"), QStringLiteral("01")}, {QStringLiteral("cVCName"), QStringLiteral("供方")}});
    for (const char* d : {"01", "0102", "02"})
        row("DistrictClass", {{QStringLiteral("cDCCode"), QString::fromLatin1(d)},
                              {QStringLiteral("cDCName"), QStringLiteral("区") + QString::fromLatin1(d)}});
    struct Partner {
        const char* code;
        const char* name;
        const char* abbr;
        const char* cls;
        const char* district;
        double credit;
    };
    // C02 has an empty full name, which makes its abbreviation appear. C07 is the only customer of
    // class 03 and has only a zero line, so neither the customer nor the class may show up.
    const Partner customers[] = {
        {"C01", "甲公司", "甲", "01", "01", 50000}, {"C02", "", "乙", "0101", "0102", 0},
        {"C03", "丙公司", "丙", "zzzzzz", "02", 0}, {"C04", "丁公司", "丁", "02", "02", 0},
        {"C05", "戊公司", "戊", "02", "02", 0},     {"C06", "己公司", "己", "02", "02", 0},
        {"C07", "庚公司", "庚", "03", "02", 0},     {"C08", "辛公司", "辛", "02", "02", 0},
    };
    for (const Partner& p : customers) {
        ColumnValues v{{QStringLiteral("cCusCode"), QString::fromLatin1(p.code)},
                       {QStringLiteral("cCusName"), QString::fromUtf8(p.name)},
                       {QStringLiteral("cCusAbbName"), QString::fromUtf8(p.abbr)},
                       {QStringLiteral("cCCCode"), QString::fromLatin1(p.cls)},
                       {QStringLiteral("cDCCode"), QString::fromLatin1(p.district)}};
        // Customers without a credit line get no value at all, so their credit cell stays empty.
        if (p.credit != 0) v.push_back({QStringLiteral("iCusCreLine"), units(p.credit)});
        row("Customer", v);
    }
    row("Vendor", {{QStringLiteral("cVenCode"), QStringLiteral("V01")}, {QStringLiteral("cVenName"), QStringLiteral("子供方")},
                   {QStringLiteral("cVenAbbName"), QStringLiteral("子")}, {QStringLiteral("cVCCode"), QStringLiteral("01")},
                   {QStringLiteral("cDCCode"), QStringLiteral("01")}});
    row("Vendor", {{QStringLiteral("cVenCode"), QStringLiteral("V02")}, {QStringLiteral("cVenName"), QString()},
                   {QStringLiteral("cVenAbbName"), QStringLiteral("丑")}, {QStringLiteral("cVCCode"), QStringLiteral("01")},
                   {QStringLiteral("cDCCode"), QStringLiteral("01")}});
    row("Person", {{QStringLiteral("cPersonCode"), QStringLiteral("P01")}, {QStringLiteral("cPersonName"), QStringLiteral("张三")}});
    row("Person", {{QStringLiteral("cPersonCode"), QStringLiteral("P02")}, {QStringLiteral("cPersonName"), QStringLiteral("李四")}});
    for (const char* d : {"01", "0101", "02"})
        row("Department", {{QStringLiteral("cDepCode"), QString::fromLatin1(d)},
                           {QStringLiteral("cDepName"), QStringLiteral("部") + QString::fromLatin1(d)}});

    // C06 ends at zero after 100 debit and 100 credit. C08 does so in local currency too, but
    // keeps 10 - 5 = 5 in foreign currency. C04 and C05 both end at -100, C04 with foreign and
    // quantity of the same sign, C05 with a foreign +5 against it.
    const Line lines[] = {
        {0, "112201", "C01", 1000, 0},
        {1, "112201", "C01", 500, 0},
        {2, "112201", "C01", 0, 200},
        {3, "112202", "C01", 700, 0, 100, 0, 0, 0, "USD"},
        {2, "112201", "C02", 300, 0, 0, 0, 0, 0, nullptr, "0101", "P01"},
        {4, "112201", "C02", 0, 400, 0, 0, 0, 0, nullptr, "02", "P02"},
        {5, "112203", "C03", 50, 0, 0, 0, 5, 0},
        {1, "112201", "C01", 9999, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 1},  // not a booked line
        {2, "6001", "C01", 777, 0},                                             // no account of the side
        {3, "2203", "C02", 0, 150},
        {1, "112204", "C04", 0, 100, 0, 20, 0, 3, "USD"},
        {1, "112204", "C05", 0, 100, 5, 0, 0, 0, "USD"},
        {1, "112201", "C06", 100, 0},
        {2, "112201", "C06", 0, 100},
        {1, "112201", "C07", 0, 0},
        {1, "2203", "C08", 100, 0, 10, 0, 0, 0, "USD"},
        {2, "2203", "C08", 0, 100, 0, 5, 0, 0, "USD"},
        {0, "2202", "V01", 0, 800},
        {2, "2202", "V01", 300, 0},
        {3, "2202", "V02", 0, 100},
    };
    int no = 0;
    for (const Line& l : lines) {
        // Decides whether the partner goes into the vendor or the customer column. All four digits
        // are needed, because 2203 differs only in the last one and belongs to the customers.
        const bool ap = QByteArray(l.account).startsWith("2202");
        // The running number makes each line a voucher of its own, with a single entry numbered 1.
        ColumnValues v{{QStringLiteral("iPeriod"), l.period},     {QStringLiteral("csign"), QStringLiteral("记")},
                       {QStringLiteral("ino_id"), ++no},           {QStringLiteral("inid"), 1},
                       {QStringLiteral("ccode"), QString::fromLatin1(l.account)},
                       {ap ? QStringLiteral("csup_id") : QStringLiteral("ccus_id"), QString::fromLatin1(l.partner)},
                       {QStringLiteral("md"), units(l.md)},        {QStringLiteral("mc"), units(l.mc)},
                       {QStringLiteral("md_f"), units(l.mdF)},     {QStringLiteral("mc_f"), units(l.mcF)},
                       {QStringLiteral("nd_s"), l.nd},             {QStringLiteral("nc_s"), l.nc}};
        if (l.currency) v.push_back({QStringLiteral("cexch_name"), QString::fromLatin1(l.currency)});
        if (l.dept) v.push_back({QStringLiteral("cdept_id"), QString::fromLatin1(l.dept)});
        // Lines carry the person's code and name side by side, and the name must agree with the
        // Person table: the detailed model groups by cName and turns a code given as filter into
        // the name.
        if (l.person) {
            v.push_back({QStringLiteral("cperson_id"), QString::fromLatin1(l.person)});
            v.push_back({QStringLiteral("cname"), QString::fromLatin1(l.person) == QLatin1String("P01") ? QStringLiteral("张三")
                                                                                                        : QStringLiteral("李四")});
        }
        if (l.iflag) v.push_back({QStringLiteral("iflag"), l.iflag});
        row("GL_accvouch", v);
    }
    // The sides' own opening rows: one without an account, one in the
    // local currency.
    auto opening = [&](const char* flag, const char* partner, const char* code, double debit, double credit,
                       const char* currency) {
        // The same number goes into the local and the foreign columns, so a foreign opening of C01
        // reads 2,000.00 in both cells.
        ColumnValues v{{QStringLiteral("cFlag"), QString::fromLatin1(flag)}, {QStringLiteral("iPeriod"), 0},
                       {QStringLiteral("cDwCode"), QString::fromLatin1(partner)},
                       {QStringLiteral("iDAmount"), units(debit)}, {QStringLiteral("iCAmount"), units(credit)},
                       {QStringLiteral("iDAmount_f"), units(debit)}, {QStringLiteral("iCAmount_f"), units(credit)}};
        if (code) v.push_back({QStringLiteral("cCode"), QString::fromLatin1(code)});
        if (currency) v.push_back({QStringLiteral("cExch_Name"), QString::fromUtf8(currency)});
        row("Ap_Detail", v);
    };
    // These openings differ on purpose from the ledger's period 0: 2000 against 1000 for C01 and
    // 600 against 800 for V01. The figures therefore tell which source a run has read.
    opening("AR", "C01", "112201", 2000, 0, "USD");
    opening("AR", "C02", "112201", 100, 0, "人民币");
    opening("AR", "C01", nullptr, 5555, 0, nullptr);
    opening("AP", "V01", "2202", 0, 600, "人民币");
}

// The database is built once for the suite, while session, book flags, grid and captions belong to
// the fixture object, which googletest creates anew for each test. A test may thus change the
// flags without restoring them, but a second run inside one test needs a fresh grid.
class BalanceTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("balance-table-book-1"), fillBook);
    }
    // Releases the database when the suite ends; the static member would otherwise hold it until
    // the program exits.
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.localCurrency = U;
        s.quantityDecimals = 2;
    }

    // Besides building the request, this sets the side in the session, so it has to be called
    // before run() hands the session to an engine. S and E are the first and last period of the
    // range.
    LedgerRequest request(Side side, int icx, bool simple, int S, int E, bool statistic = false, int second = 0)
    {
        s.side = side;
        LedgerRequest r;
        LedgerKindChoice c;
        c.icx = icx;
        c.statistic = statistic;
        c.secondChoice = second;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a request.
        EXPECT_TRUE(ApplyLedgerKind(r, side, simple, c));
        r.IntMonth1 = std::uint8_t(S);
        r.IntMonth2 = std::uint8_t(E);
        return r;
    }

    // The engine writes its rows to the fixture's grid and its progress texts to captions through
    // the callback, so the results are read from the fixture after the call.
    LedgerRun run() { return LedgerRun{s, grid, [this](const QString& t) { captions << t; }, book}; }

    // The engine may rewrite both the request and the filter value. It works on copies, which are
    // kept in last and lastItem for the checks; when it throws, those two keep the values of the
    // run before.
    void balance(LedgerRequest r, const QString& item = QString(), const QString& account = QString(), bool bMX = true)
    {
        QString value = item;
        LoadBalanceTable(run(), r, value, account, bMX);
        last = r;
        lastItem = value;
    }

    // The body row whose first and third cells are given; empty when none.
    QStringList rowOf(const QString& c0, const QString& c2 = QString())
    {
        // The search starts below the header rows and returns the first match.
        for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
            if (grid.cellText(r, 0) == c0 && grid.cellText(r, 2) == c2) return grid.row(r).cells;
        return {};
    }
    QStringList body() { return grid.bodyTexts(); }
    QStringList firstCells()
    {
        // Sub-totals and the grand total have no third cell, so they appear as 小计：/ and 合计：/ with
        // nothing behind the slash.
        QStringList out;
        for (int r = grid.fixedRows(); r < grid.rowCount(); ++r) out << grid.cellText(r, 0) + QLatin1Char('/') + grid.cellText(r, 2);
        return out;
    }

    // Opening word and local, debit, credit, ytd debit and credit, closing word and local.
    static QStringList figures(const QStringList& row)
    {
        if (row.size() < 24) return {QStringLiteral("<none>")};
        // Cells 4 to 7 hold the opening as word, quantity, foreign and local amount, and cells 20
        // to 23 hold the closing the same way. Between them lie four groups of three, each ending
        // in its local amount: 10, 13, 16 and 19.
        return {row[4], row[7], row[10], row[13], row[16], row[19], row[20], row[23]};
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
    LedgerBook book;
    LedgerRows grid;
    QStringList captions;
    LedgerRequest last;
    QString lastItem;
};

QStringList F(std::initializer_list<const char*> v)
{
    QStringList out;
    for (const char* t : v) out << QString::fromUtf8(t);
    return out;
}

TEST_F(BalanceTableTest, CustomerTableInBothModels)
{
    for (bool simple : {true, false}) {
        SCOPED_TRACE(simple ? "simple model" : "detailed model");
        // Both models must give the same figures, so the second pass starts from an empty grid and
        // not from the rows of the first.
        grid = LedgerRows();
        captions.clear();
        balance(request(Side::AR, 1, simple, 1, 12));
        EXPECT_EQ(last.StrFLXM, QStringLiteral("ccus_id"));
        EXPECT_EQ(last.StrCXXM, QStringLiteral("ccus_id"));
        EXPECT_EQ(grid.fixedRows(), 2);
        EXPECT_TRUE(grid.redraw());
        // 1000 + 500 - 200 = 1300. Period 0 counts as opening only and stays out of the year to
        // date, and the flagged line of 9999 appears nowhere.
        EXPECT_EQ(figures(rowOf(QStringLiteral("C01"), QStringLiteral("112201"))),
                  F({"借", "1,000.00", "500.00", "200.00", "500.00", "200.00", "借", "1,300.00"}));
        // The customer without a full name shows by its abbreviation.
        EXPECT_EQ(rowOf(QStringLiteral("C02"), QStringLiteral("112201")).value(1), QStringLiteral("乙"));
        EXPECT_EQ(rowOf(QStringLiteral("C01"), QStringLiteral("112201")).value(1), QStringLiteral("甲公司"));
        // Foreign and quantity only where the line has a currency or the account a unit.
        const QStringList usd = rowOf(QStringLiteral("C01"), QStringLiteral("112202"));
        EXPECT_EQ(usd.value(9), QStringLiteral("100.00"));
        EXPECT_EQ(usd.value(22), QStringLiteral("100.00"));
        EXPECT_EQ(rowOf(QStringLiteral("C03"), QStringLiteral("112203")).value(21), QStringLiteral("5.00"));
        EXPECT_EQ(rowOf(QStringLiteral("C01"), QStringLiteral("112201")).value(9), QString());
        // C07's only line is zero: no row; the sub-totals follow each customer.
        EXPECT_TRUE(rowOf(QStringLiteral("C07"), QStringLiteral("112201")).isEmpty());
        EXPECT_EQ(firstCells(),
                  F({"C01/112201", "C01/112202", "小计：/", "C02/112201", "C02/2203", "小计：/", "C03/112203", "小计：/",
                     "C04/112204", "小计：/", "C05/112204", "小计：/", "C06/112201", "小计：/", "C08/2203", "小计：/", "合计：/"}));
        // C02: -100 and -150 closing.
        const QStringList sub = grid.row(grid.fixedRows() + 5).cells;
        // Row 5 of the body is the sub-total of C02. Its debit is 300 and its credit 400 + 150 =
        // 550, which leaves -250, shown as 贷 250.00. An opening of zero has the word 平 and an
        // empty amount.
        EXPECT_EQ(figures(sub), F({"平", "", "300.00", "550.00", "300.00", "550.00", "贷", "250.00"}));
        // The total: 1000 opening; 500+700+300+50+100+100 debit, 200+400+150+100+100+100+100 credit.
        EXPECT_EQ(figures(grid.row(grid.rowCount() - 1).cells),
                  F({"借", "1,000.00", "1,750.00", "1,150.00", "1,750.00", "1,150.00", "借", "1,600.00"}));
        // The first text comes before any figures, then one names the partner and account in work,
        // and the last one names the total.
        EXPECT_EQ(captions.value(0), QStringLiteral("正在组织数据，请稍侯..."));
        EXPECT_EQ(captions.value(1), QStringLiteral("正在处理(甲公司,人民币)的数据"));
        EXPECT_EQ(captions.last(), QStringLiteral("正在处理(合计)的数据"));
    }
}

TEST_F(BalanceTableTest, PeriodsOpeningAndYearToDate)
{
    struct Case {
        const char* name;
        int S, E;
        QStringList c01;  // C01/112201
    };
    // The opening gathers what lies before S, and the year to date runs from period 1 to E
    // whatever S is. With S = E = 2 the opening is 1000 + 500 = 1500 and the only movement is the
    // credit of 200, yet the year to date still shows the debit of 500.
    const Case cases[] = {
        {"S = 1: the opening is period 0", 1, 12, F({"借", "1,000.00", "500.00", "200.00", "500.00", "200.00", "借", "1,300.00"})},
        {"S = E = 2: one period's movements", 2, 2, F({"借", "1,500.00", "", "200.00", "500.00", "200.00", "借", "1,300.00"})},
        {"S = E = 1: year to date from period 1", 1, 1, F({"借", "1,000.00", "500.00", "", "500.00", "", "借", "1,500.00"})},
        {"S = 3: no movement left", 3, 12, F({"借", "1,300.00", "", "", "500.00", "200.00", "借", "1,300.00"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid = LedgerRows();
        balance(request(Side::AR, 1, true, c.S, c.E));
        EXPECT_EQ(figures(rowOf(QStringLiteral("C01"), QStringLiteral("112201"))), c.c01);
    }
}

TEST_F(BalanceTableTest, NoQualifyingLineLeavesTheHeaderRows)
{
    balance(request(Side::AR, 1, true, 1, 12), QStringLiteral("C99"));
    // Without a qualifying line even the grand total is left out, so only the two header rows
    // remain.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(grid.redraw());
    // The work tables are gone.
    EXPECT_THROW(s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM arap_XBalance01")), std::exception);
    EXPECT_THROW(s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM TmpQc")), std::exception);
}

TEST_F(BalanceTableTest, SideOpeningRowsWhenTheGeneralLedgerLacksThem)
{
    // With this flag off, the openings come from Ap_Detail and the ledger counts only from
    // firstPeriod on. Periods 4 and 5 lie before S = 6 and so join the opening.
    book.glHoldsOpenings = false;
    book.firstPeriod = 4;
    balance(request(Side::AR, 1, true, 6, 12));
    // C01: its opening row (2000, the one without account left out) and no
    // line of periods 4 and 5; the general ledger's own period 0 and
    // periods 1 to 3 do not count.
    EXPECT_EQ(figures(rowOf(QStringLiteral("C01"), QStringLiteral("112201"))),
              F({"借", "2,000.00", "", "", "", "", "借", "2,000.00"}));
    // The foreign opening counts for a row in a foreign currency only.
    EXPECT_EQ(rowOf(QStringLiteral("C01"), QStringLiteral("112201")).value(6), QStringLiteral("2,000.00"));
    // C02: 100 opening in the local currency, 400 credit in period 4.
    const QStringList c02 = rowOf(QStringLiteral("C02"), QStringLiteral("112201"));
    // 100 - 400 = -300, shown as a credit. The credit of 400 also counts in the year to date,
    // though it lies before the range, while the lines of periods 2 and 3 are gone.
    EXPECT_EQ(figures(c02), F({"贷", "300.00", "", "", "", "400.00", "贷", "300.00"}));
    EXPECT_EQ(c02.value(6), QString());
    // The only line of this account lies in period 3, before the first period that counts.
    EXPECT_TRUE(rowOf(QStringLiteral("C01"), QStringLiteral("112202")).isEmpty());
    EXPECT_THROW(s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM TmpQc")), std::exception);

    // The class table reads the partner's class with each copied row.
    grid = LedgerRows();
    balance(request(Side::AR, 6, true, 6, 12, false, 1));
    // C03 has no opening row in Ap_Detail; its line of 50 in period 5 alone brings it into the
    // table.
    EXPECT_EQ(firstCells(), F({"01/C01", "小计：/", "0101/C02", "小计：/", "zzzzzz/C03", "小计：/", "合计：/"}));
    EXPECT_EQ(figures(rowOf(QStringLiteral("01"), QStringLiteral("C01"))),
              F({"借", "2,000.00", "", "", "", "", "借", "2,000.00"}));

    // Payables: the vendor's own opening of 600 stands in for the ledger's 800.
    grid = LedgerRows();
    book.firstPeriod = 1;
    balance(request(Side::AP, 1, false, 1, 12));
    // 600 - 300 = 300 on the credit side. With the ledger's own 800 the same row closes at 500.
    EXPECT_EQ(figures(rowOf(QStringLiteral("V01"), QStringLiteral("2202"))),
              F({"贷", "600.00", "300.00", "", "300.00", "", "贷", "300.00"}));
}

TEST_F(BalanceTableTest, PayablesWithTheLedgersOwnOpening)
{
    balance(request(Side::AP, 1, true, 1, 12));
    EXPECT_EQ(figures(rowOf(QStringLiteral("V01"), QStringLiteral("2202"))),
              F({"贷", "800.00", "300.00", "", "300.00", "", "贷", "500.00"}));
    EXPECT_EQ(rowOf(QStringLiteral("V02"), QStringLiteral("2202")).value(1), QStringLiteral("丑"));
    EXPECT_EQ(firstCells(), F({"V01/2202", "小计：/", "V02/2202", "小计：/", "合计：/"}));
    // The opening of 800 and V02's 100 are credits and 300 is a debit: 800 + 100 - 300 = 600.
    EXPECT_EQ(figures(grid.row(grid.rowCount() - 1).cells),
              F({"贷", "800.00", "300.00", "100.00", "300.00", "100.00", "贷", "600.00"}));
}

TEST_F(BalanceTableTest, FiltersByAccountPersonClassDistrictAndDepartment)
{
    struct Case {
        const char* name;
        int icx;
        bool statistic;
        int second;
        QString item, account;
        QStringList cells;
    };
    // Account, class, district and department filters take a code with those below it, so class
    // "01" also brings "0101". Only one line carries a department under "01", and the line of
    // department "02" drops out. Sub-totals follow the first grouping value, here the account in
    // the first two cases.
    const Case cases[] = {
        {"a parent account by prefix", 0, false, 0, QString(), QStringLiteral("1122"),
         F({"112201/C01", "112201/C02", "112201/C06", "小计：/", "112202/C01", "小计：/", "112203/C03", "小计：/",
            "112204/C04", "112204/C05", "小计：/", "合计：/"})},
        {"a leaf account exactly", 0, false, 0, QString(), QStringLiteral("112202"), F({"112202/C01", "小计：/", "合计：/"})},
        {"a person code matched by name", 5, false, 0, QStringLiteral("P01"), QString(), F({"P01/C02", "小计：/", "合计：/"})},
        {"a class by prefix", 6, false, 1, QStringLiteral("01"), QString(), F({"01/C01", "小计：/", "0101/C02", "小计：/", "合计：/"})},
        {"a district by prefix", 7, false, 1, QStringLiteral("01"), QString(),
         F({"01/C01", "小计：/", "0102/C02", "小计：/", "合计：/"})},
        {"a department by prefix", 3, true, 0, QStringLiteral("01"), QString(), F({"0101/C02", "小计：/", "合计：/"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid = LedgerRows();
        LedgerRequest r = request(Side::AR, c.icx, true, 1, 12, c.statistic, c.second);
        r.strcode = AccountCondition::None;  // the book's accounts carry no department flag
        balance(r, c.item, c.account);
        EXPECT_EQ(firstCells(), c.cells);
    }
    // Left from the last case of the loop: the department code comes back unchanged, unlike the
    // person's code further down.
    EXPECT_EQ(lastItem, QStringLiteral("01"));
    // A selection of accounts keeps their lines only.
    grid = LedgerRows();
    LedgerRequest chosen = request(Side::AR, 1, true, 1, 12);
    // C02 keeps its 2203 row but loses 112201, and customers with neither account vanish together
    // with their sub-totals.
    chosen.StrIn = LedgerSelection::accounts({QStringLiteral("112202"), QStringLiteral("2203")});
    balance(chosen);
    EXPECT_EQ(firstCells(), F({"C01/112202", "小计：/", "C02/2203", "小计：/", "C08/2203", "小计：/", "合计：/"}));
    // The person's query value came back as the name.
    grid = LedgerRows();
    balance(request(Side::AR, 5, false, 1, 12), QStringLiteral("P02"));
    EXPECT_EQ(lastItem, QStringLiteral("李四"));
    EXPECT_EQ(last.StrFLXM, QStringLiteral("cName"));
}

TEST_F(BalanceTableTest, StoredSignsFollowTheLocalBalance)
{
    // With S = E = 12 the book's movements all lie before the range, so opening and closing show
    // the same balance.
    balance(request(Side::AR, 1, true, 12, 12));
    // -100.00 / -20.00 / -3 is a credit of 100.00, 20.00 and 3.
    const QStringList c04 = rowOf(QStringLiteral("C04"), QStringLiteral("112204"));
    EXPECT_EQ((QStringList{c04.value(4), c04.value(5), c04.value(6), c04.value(7)}),
              F({"贷", "3.00", "20.00", "100.00"}));
    // -100.00 with +5.00 foreign: the foreign reads -5.00 beside the credit.
    const QStringList c05 = rowOf(QStringLiteral("C05"), QStringLiteral("112204"));
    // The local amount decides the side, and the signs of foreign and quantity turn with it. -100
    // becomes 100 with 贷, and the foreign +5 must then become -5 to keep its meaning beside that
    // word.
    EXPECT_EQ((QStringList{c05.value(20), c05.value(21), c05.value(22), c05.value(23)}),
              F({"贷", "", "-5.00", "100.00"}));
    // C04's sub-total reads like a stored row.
    const int at = grid.bodyTexts().indexOf(c04.join(QLatin1Char('\t')));
    // The sub-total of a customer with one row stands directly below that row.
    const QStringList sub = grid.row(grid.fixedRows() + at + 1).cells;
    EXPECT_EQ(sub.value(0), QStringLiteral("小计："));
    EXPECT_EQ((QStringList{sub.value(4), sub.value(5), sub.value(6), sub.value(7)}), F({"贷", "3.00", "20.00", "100.00"}));
    // A closing of exactly 0 is "平" and shows no amount.
    const QStringList c06 = rowOf(QStringLiteral("C06"), QStringLiteral("112201"));
    // The row is still there because its year to date holds 100 on both sides; only a row without
    // any figure is dropped.
    EXPECT_EQ(c06.value(20), QStringLiteral("平"));
    EXPECT_EQ(c06.value(23), QString());
}

TEST_F(BalanceTableTest, RangeAndDirectionResumTheTotal)
{
    struct Case {
        const char* name;
        QString from, to;
        int dir;
        QStringList cells;
        QStringList total;  // closing word and amount; empty: no total
    };
    // The bounds are compared with the closing without its sign, and both ends belong to the
    // range: 50 and 100 are kept. The test is made for each row, so of C02's -100 and -150 only
    // the first passes "up to 100". The total there is -100 + 50 - 100 - 100 = -250.
    const Case cases[] = {
        {"from 1000 whatever the direction", QStringLiteral("1000"), QString(), 0, F({"C01/112201", "小计：/", "合计：/"}),
         F({"借", "1,300.00"})},
        {"up to 100", QString(), QStringLiteral("100"), 0,
         F({"C02/112201", "小计：/", "C03/112203", "小计：/", "C04/112204", "小计：/", "C05/112204", "小计：/", "C06/112201",
            "小计：/", "C08/2203", "小计：/", "合计：/"}),
         F({"贷", "250.00"})},
        {"credit balances", QString(), QString(), 2,
         F({"C02/112201", "C02/2203", "小计：/", "C04/112204", "小计：/", "C05/112204", "小计：/", "合计：/"}),
         F({"贷", "450.00"})},
        {"debit balances between 50 and 100, the zero closing gone", QStringLiteral("50"), QStringLiteral("100"), 1,
         F({"C03/112203", "小计：/", "合计：/"}), F({"借", "50.00"})},
        {"nothing left: no total", QStringLiteral("100000"), QString(), 0, QStringList(), QStringList()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid = LedgerRows();
        LedgerRequest r = request(Side::AR, 1, true, 1, 12);
        // The bounds are texts in whole currency units, and an empty one leaves its end open.
        r.StrYE1 = c.from;
        r.StrYE2 = c.to;
        // 0 takes both sides, 1 debit balances only and 2 credit balances only; 1 and 2 both leave
        // out a closing of zero.
        r.IntDir = std::uint8_t(c.dir);
        balance(r);
        EXPECT_EQ(firstCells(), c.cells);
        // When the filter leaves nothing, the last row would be a header, so there is no total to
        // read.
        if (!c.total.isEmpty()) {
            const QStringList t = grid.row(grid.rowCount() - 1).cells;
            EXPECT_EQ((QStringList{t.value(20), t.value(23)}), c.total);
        }
    }
}

TEST_F(BalanceTableTest, ClassRowsCreditCellsAndACodeAfterTheTotalsOldMark)
{
    LedgerRequest r = request(Side::AR, 6, true, 1, 12, false, 1);  // class, then customer
    // This setting adds the customer's credit line as a 25th cell at the end of the detail rows.
    r.IntInclude = 2;
    balance(r);
    // C07 is all zero; class 02 keeps its other customers; "zzzzzz" is a
    // class like any other, the total last.
    EXPECT_EQ(firstCells(), F({"01/C01", "小计：/", "0101/C02", "小计：/", "02/C04", "02/C05", "02/C06", "02/C08", "小计：/",
                               "zzzzzz/C03", "小计：/", "合计：/"}));
    EXPECT_EQ(rowOf(QStringLiteral("01"), QStringLiteral("C01")).value(24), QStringLiteral("50,000.00"));
    EXPECT_EQ(rowOf(QStringLiteral("0101"), QStringLiteral("C02")).value(24), QString());
    // Rows with an empty third cell are the sub-totals and the total. They keep 24 cells, as a
    // credit line belongs to one customer and is not summed.
    for (int row = grid.fixedRows(); row < grid.rowCount(); ++row)
        if (grid.cellText(row, 2).isEmpty()) {
            EXPECT_EQ(grid.row(row).cells.size(), 24);
        }

    // Without details: one row per class, labelled with its code and name.
    grid = LedgerRows();
    r = request(Side::AR, 6, true, 1, 12, false, 1);
    balance(r, QString(), QString(), false);
    // Each class row already is the sum of its customers, so no sub-totals follow, and class 03 is
    // missing here too.
    EXPECT_EQ(firstCells(), F({"01/", "0101/", "02/", "zzzzzz/", "合计：/"}));
    EXPECT_EQ(grid.cellText(grid.fixedRows() + 3, 1), QStringLiteral("类zzzzzz"));

    // A class whose rows are all zero gives no sub-total.
    grid = LedgerRows();
    balance(request(Side::AR, 6, true, 1, 12, false, 1), QString(), QStringLiteral("112201"));
    EXPECT_EQ(firstCells(), F({"01/C01", "小计：/", "0101/C02", "小计：/", "02/C06", "小计：/", "合计：/"}));
}

TEST_F(BalanceTableTest, AFailingStatementDropsTheTablesAndReachesTheCaller)
{
    // Redraw is on before the call, so the check after the exception shows that it is on again and
    // the grid is not left frozen.
    grid.setRedraw(true);
    LedgerStatement bad{QStringLiteral("SELECT no_such_column FROM GL_accvouch"), {}};
    EXPECT_THROW(FillBalanceTable(run(), bad, QString(), QString(), 0, 0, true), std::exception);
    EXPECT_TRUE(grid.redraw());
    EXPECT_THROW(s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM arap_XBalance01")), std::exception);
    // A name outside the kind table never reaches a statement.
    LedgerRequest r = request(Side::AR, 1, true, 1, 12);
    r.FLTable = QStringLiteral("Customer c; DROP TABLE code");
    EXPECT_THROW(balance(r), Error);
    r = request(Side::AR, 1, true, 1, 12);
    // md is a real column of the voucher table and is refused all the same: the name has to come
    // from the kind table, not merely exist.
    r.StrMXXM = QStringLiteral("md");
    EXPECT_THROW(balance(r), Error);
    // A value is bound, an apostrophe and wildcards are no syntax.
    grid = LedgerRows();
    // Read as a pattern, the text could match other codes; as a plain value it matches no class
    // and leaves the header rows.
    balance(request(Side::AR, 6, true, 1, 12, false, 1), QStringLiteral("0'%"));
    EXPECT_EQ(grid.rowCount(), 2);
}

// ---- Three-column balance ----

class ThreeColumnTest : public BalanceTableTest {
protected:
    void threeColumn(const QString& partner, const QString& account, int S, int E = 12)
    {
        LedgerRequest r = request(Side::AR, 2, true, S, E);
        // The engine takes the code by reference and may rewrite it, so it gets a copy of its own.
        QString code = partner;
        LoadThreeColumnBalance(run(), r, code, account);
    }
    // Period, caption, debit, credit, direction, balance.
    QStringList lines()
    {
        QStringList out;
        for (int r = grid.fixedRows(); r < grid.rowCount(); ++r)
            out << QStringList{grid.cellText(r, 0), grid.cellText(r, 3), grid.cellText(r, 6), grid.cellText(r, 9),
                               grid.cellText(r, 10), grid.cellText(r, 13)}
                       .join(QLatin1Char('|'));
        return out;
    }
};

TEST_F(ThreeColumnTest, RunningBalanceByPeriod)
{
    struct Case {
        const char* name;
        QString partner, account;
        int S;
        int lastClosed;
        QStringList lines;
    };
    // Each period gives a total and a cumulative line. The balance runs on from the opening, 1000
    // + 500 - 200 = 1300, and stands only on the total line. The cumulative figures start at S: in
    // the last case period 4 shows a credit of 400 without C02's debit of 300 from period 2.
    const Case cases[] = {
        {"no lines", QStringLiteral("C99"), QStringLiteral("112201"), 1, 0, F({"|期初余额|||平|"})},
        {"opening only", QStringLiteral("C01"), QStringLiteral("112201"), 3, 0, F({"|期初余额|||借|1,300.00"})},
        {"two periods", QStringLiteral("C01"), QStringLiteral("112201"), 1, 1,
         F({"|期初余额|||借|1,000.00", "01|本月合计|500.00||借|1,500.00", "01|累    计|500.00|||",
            "02|当前合计||200.00|借|1,300.00", "02|当前累计|500.00|200.00||"})},
        {"a credit balance", QStringLiteral("C02"), QStringLiteral("112201"), 1, 0,
         F({"|期初余额|||平|", "02|当前合计|300.00||借|300.00", "02|当前累计|300.00|||", "04|当前合计||400.00|贷|100.00",
            "04|当前累计|300.00|400.00||"})},
        {"a zero period writes nothing", QStringLiteral("C07"), QStringLiteral("112201"), 1, 0, F({"|期初余额|||平|"})},
        {"all partners: the opening summed over them, the balance running on", QString(), QStringLiteral("112201"), 3, 0,
         F({"|期初余额|||借|1,600.00", "04|当前合计||400.00|借|1,200.00", "04|当前累计||400.00||"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid = LedgerRows();
        // The last closed period changes only the captions. With 1, period 1 reads 本月合计 and period
        // 2 still reads 当前合计.
        s.lastClosedPeriod = c.lastClosed;
        threeColumn(c.partner, c.account, c.S);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_TRUE(grid.redraw());
    }
}

TEST_F(ThreeColumnTest, AllPartnersFromTheStartRunAcrossValues)
{
    // Within a period the partners follow one another, and neither the balance nor the cumulative
    // sums restart between them. In period 1, C01 brings 1,500.00 and C06 then 1,600.00, with a
    // cumulative debit of 500 + 100 = 600.
    threeColumn(QString(), QStringLiteral("112201"), 1);
    EXPECT_EQ(lines(), F({"|期初余额|||借|1,000.00", "01|当前合计|500.00||借|1,500.00", "01|当前累计|500.00|||",
                          "01|当前合计|100.00||借|1,600.00", "01|当前累计|600.00|||", "02|当前合计||200.00|借|1,400.00",
                          "02|当前累计|600.00|200.00||", "02|当前合计|300.00||借|1,700.00", "02|当前累计|900.00|200.00||",
                          "02|当前合计||100.00|借|1,600.00", "02|当前累计|900.00|300.00||",
                          "04|当前合计||400.00|借|1,200.00", "04|当前累计|900.00|700.00||"}));
    // The fifteenth cell is the period.
    EXPECT_EQ(grid.cellText(grid.fixedRows() + 1, 14), QStringLiteral("1"));
}

TEST_F(ThreeColumnTest, ZeroBalanceShowsTheForeignNegatedByTheAccountsDirection)
{
    // 2203 is a credit account: direction flag 0.
    threeColumn(QStringLiteral("C08"), QStringLiteral("2203"), 1);
    // Two header rows, the opening, and two lines for each of periods 1 and 2. The row before the
    // last is therefore the total of period 2, the last line with a balance.
    ASSERT_EQ(grid.rowCount(), 2 + 5);
    const int r = grid.rowCount() - 2;
    EXPECT_EQ(grid.cellText(r, 10), QStringLiteral("平"));
    // The local balance is 100 - 100 = 0 and so gives no side. The foreign rest of 10 - 5 = 5
    // takes its sign from the account instead, and a credit account turns it into -5.00.
    EXPECT_EQ(grid.cellText(r, 12), QStringLiteral("-5.00"));
    EXPECT_EQ(grid.cellText(r, 13), QString());
}

TEST_F(ThreeColumnTest, OpeningFromTheSidesRowsWhenTheLedgerLacksThem)
{
    book.glHoldsOpenings = false;
    book.firstPeriod = 2;
    // The parent code 1122 takes in the leaves below it, so 112201 and 112202 run in one balance:
    // 2000 - 200 = 1800, then + 700 = 2500.
    threeColumn(QStringLiteral("C01"), QStringLiteral("1122"), 2);
    // 2000 of its own opening; period 1 of the ledger left out.
    EXPECT_EQ(lines(), F({"|期初余额|||借|2,000.00", "02|当前合计||200.00|借|1,800.00", "02|当前累计||200.00||",
                          "03|当前合计|700.00||借|2,500.00", "03|当前累计|700.00|200.00||"}));
    // The table stays for the next run, which drops it first.
    EXPECT_GT(s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM TmpQc")).toInt(), 0);
    grid = LedgerRows();
    // The second run meets the table left by the first and must replace it, or its rows would
    // count twice.
    threeColumn(QStringLiteral("C01"), QStringLiteral("1122"), 2);
    EXPECT_EQ(lines().size(), 5);
}

TEST_F(ThreeColumnTest, ByPartnerClassWithoutTheLedgersOpeningsThenTheLinesTableRebuiltAndDropped)
{
    book.glHoldsOpenings = false;
    book.firstPeriod = 2;
    LedgerRequest r = request(Side::AR, 2, true, 2, 12);
    // The request is built for a single partner; changing the query column afterwards makes the
    // value a class code, which is matched by prefix.
    r.StrCXXM = QStringLiteral("cDwCCode");
    QString cls = QStringLiteral("01");  // C01 (class 01) and C02 (class 0101)
    LoadThreeColumnBalance(run(), r, cls, QStringLiteral("1122"));
    // Openings 2000 + 100, a period's partners one after the other; C03
    // (class zzzzzz) and the other accounts' lines left out.
    EXPECT_EQ(lines(), F({"|期初余额|||借|2,100.00", "02|当前合计||200.00|借|1,900.00", "02|当前累计||200.00||",
                          "02|当前合计|300.00||借|2,200.00", "02|当前累计|300.00|200.00||",
                          "03|当前合计|700.00||借|2,900.00", "03|当前累计|1,000.00|200.00||",
                          "04|当前合计||400.00|借|2,500.00", "04|当前累计|1,000.00|600.00||"}));
    // What stays holds the side's two opening rows with an account and the
    // eleven lines of periods 2 to 12; the detail ledger's table of the
    // same name replaces it, and a balance table run drops that.
    const QString count = QStringLiteral("SELECT COUNT(*) FROM TmpQc");
    // The eleven lines include the one on 6001 and the two of the vendors: the table is filled
    // before the account filter applies, and the query for the balance picks out the lines it
    // needs.
    EXPECT_EQ(s.db->scalar(count).toInt(), 13);
    // C02's opening and its lines of periods 2, 3 and 4, the one on 2203 among them.
    EXPECT_EQ(s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM TmpQc WHERE cDwCCode = '0101'")).toInt(), 4);
    ledgersql::buildTmpQc(run(), 3, false, true);
    // Rows added to the old table would have made 24; a count of 11 shows that it was built anew.
    EXPECT_EQ(s.db->scalar(count).toInt(), 2 + 9);
    // With the openings in the ledger again, the balance run has no use for the table and still
    // must not leave the old one behind.
    book.glHoldsOpenings = true;
    grid = LedgerRows();
    balance(request(Side::AR, 1, true, 1, 12), QStringLiteral("C01"));
    EXPECT_THROW(s.db->scalar(count), std::exception);
}

// The two caption functions take plain numbers, so this test needs neither the database nor the
// fixture.
TEST(ThreeColumnCaptions, ByTheLastClosedPeriod)
{
    struct Case {
        int period, end;
        bool leaf;
        int closed;
        const char* month;
        const char* cum;
    };
    // Periods up to the last closed one read 本月合计, later ones 当前合计. 本年累计 stands only at the last
    // closed period itself, and for a leaf only if that is also the end of the range: period 3 of
    // 12 gives 累    计, period 3 of 3 gives 本年累计. A closed period of 13 or a period of 0 counts as
    // not closed.
    const Case cases[] = {
        {1, 12, false, 3, "本月合计", "累    计"}, {2, 12, false, 3, "本月合计", "累    计"},
        {3, 12, false, 3, "本月合计", "本年累计"}, {4, 12, false, 3, "当前合计", "当前累计"},
        {5, 12, false, 3, "当前合计", "当前累计"}, {3, 12, true, 3, "本月合计", "累    计"},
        {3, 3, true, 3, "本月合计", "本年累计"},   {1, 12, false, 13, "当前合计", "当前累计"},
        {0, 12, false, 3, "当前合计", "当前累计"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << " closed " << c.closed << (c.leaf ? " leaf" : ""));
        EXPECT_EQ(GetMonthTotalText(c.period, c.closed), QString::fromUtf8(c.month));
        EXPECT_EQ(GetCumTotalText(c.period, c.end, c.leaf, c.closed), QString::fromUtf8(c.cum));
    }
}

}  // namespace
}  // namespace arap::test
