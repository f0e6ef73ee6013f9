// The multi-column ledger over a small book: subordinate accounts with and
// without partner accounting, openings, posted and unposted lines on both
// sides of the account, a period whose lines net to zero, a line dated in
// the month before its period; both sides, both models and analyses.
#include "ledgers/MultiLedger.h"
#include "platform/db/Db.h"
#include "support/SessionFixture.h"  // prints QString values
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace arap::test {
namespace {

// The book keeps amounts as whole ten-thousandths: 1000 becomes 10000000. Rounding before the cast
// matters, since a decimal that binary cannot hold exactly could otherwise lose its last unit.
qlonglong units(double v) { return qlonglong(std::llround(v * 10000)); }

// Writes the accounts, one customer, one vendor, fifteen voucher lines and one Ap_Detail row, from
// which the figures expected in the tests follow. C02 and C04 have lines but no customer row, and
// C09 has neither.
void fillBook(Db& db)
{
    auto row = [&](const char* table, ColumnValues v) { db.insertRow(QString::fromLatin1(table), v); };
    auto account = [&](const char* code, const char* name, int grade, bool leaf, bool debit, bool cus, bool sup,
                       bool define1 = false) {
        row("code", {{QStringLiteral("ccode"), QString::fromLatin1(code)},
                     {QStringLiteral("ccode_name"), QString::fromUtf8(name)},
                     {QStringLiteral("igrade"), grade},
                     {QStringLiteral("bend"), leaf ? 1 : 0},
                     {QStringLiteral("bproperty"), debit ? 1 : 0},
                     {QStringLiteral("bcus"), cus ? 1 : 0},
                     {QStringLiteral("bsup"), sup ? 1 : 0},
                     {QStringLiteral("bcDefine1"), define1 ? 1 : 0}});
    };
    account("1122", "应收账款", 1, false, true, false, false);
    account("112201", "人民币户", 2, true, true, true, false, true);
    account("112202", "外币户", 2, false, true, true, false);
    account("11220201", "美元", 3, true, true, true, false);
    account("112203", "无往来", 2, true, true, false, false);
    account("1131", "其他", 1, true, true, false, false);
    account("1123", "预付", 1, false, true, false, false);
    // Customer accounting is set on this account but not on its leaf 11230101, which is where the
    // lines are: the opening of 20 is shown, the line of 70 is not read.
    account("112301", "预付甲", 2, false, true, true, false);
    account("11230101", "预付甲一", 3, true, true, false, false);
    account("2202", "应付账款", 1, false, false, false, false);
    account("220201", "货款", 2, true, false, false, true);
    row("Customer", {{QStringLiteral("cCusCode"), QStringLiteral("C01")}, {QStringLiteral("cCusName"), QStringLiteral("甲公司")},
                     {QStringLiteral("cCusAbbName"), QStringLiteral("甲")}});
    row("Vendor", {{QStringLiteral("cVenCode"), QStringLiteral("V01")}, {QStringLiteral("cVenName"), QStringLiteral("子供方")},
                   {QStringLiteral("cVenAbbName"), QStringLiteral("子")}});

    struct Line {
        int no, period;
        const char* date;
        const char* account;
        const char* partner;
        double md, mc;
        int posted = 1;
        // A value of 1 keeps the line out of the ledger: voucher 7 with its 5000 is in no expected
        // row.
        int iflag = 0;
        const char* define1 = nullptr;
    };
    // For customer C01 under 1122 the balance runs 1000 - 300 = 700 at the opening (period 0), 700
    // + 500 - 200 = 1000 after period 1, 900 after period 2 and again 900 after period 3, whose 50
    // and 50 cancel.
    const Line lines[] = {
        {1, 0, "2026-01-01", "112201", "C01", 1000, 0},
        {2, 0, "2026-01-01", "11220201", "C01", 0, 300},
        {3, 1, "2026-01-05", "112201", "C01", 500, 0, 1, 0, "D1"},
        {4, 1, "2026-01-20", "11220201", "C01", 0, 200, 0},
        {5, 1, "2026-01-25", "112203", "C01", 999, 0},  // no partner accounting: not read
        {6, 2, "2026-02-10", "112201", "C01", 0, 100},
        {7, 2, "2026-02-11", "112201", "C01", 5000, 0, 1, 1},  // in error
        {8, 3, "2026-02-28", "112201", "C01", 50, 0},           // dated in the month before its period
        {9, 3, "2026-03-05", "112201", "C01", 0, 50},
        {10, 2, "2026-02-15", "112201", "C02", 40, 0},
        {11, 0, "2026-01-01", "11230101", "C01", 20, 0},
        {12, 1, "2026-01-07", "11230101", "C01", 70, 0},
        {13, 0, "2026-01-01", "112201", "C04", 60, 0},
        {14, 1, "2026-01-09", "220201", "V01", 0, 800},
        {15, 2, "2026-02-09", "220201", "V01", 300, 0},
    };
    for (const Line& l : lines) {
        // The account prefix decides whether the partner goes to the vendor or the customer
        // column; a line fills just one of the two.
        const bool ap = QByteArray(l.account).startsWith("2202");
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
                       {ap ? QStringLiteral("csup_id") : QStringLiteral("ccus_id"), QString::fromLatin1(l.partner)}};
        if (l.iflag) v.push_back({QStringLiteral("iflag"), l.iflag});
        if (l.define1) v.push_back({QStringLiteral("cDefine1"), QString::fromLatin1(l.define1)});
        row("GL_accvouch", v);
    }
    // The detailed model takes the last period of 112201 from this row, hence the 7 in
    // LastGlPeriodInBothModels. There is no such row for 11220201, which gives 13.
    row("Ap_Detail", {{QStringLiteral("cFlag"), QStringLiteral("AR")}, {QStringLiteral("iPeriod"), 1},
                      {QStringLiteral("cDwCode"), QStringLiteral("C01")}, {QStringLiteral("cCode"), QStringLiteral("112201")},
                      {QStringLiteral("iFlag"), 0}, {QStringLiteral("iSignSeq"), 7}});
}

// One book serves the whole suite, and a test gets its own connection and session on it. A test
// that changes the book must not leave the change to the others, which is why
// LastGlPeriodInBothModels ends with an update of GL_mend.
class MultiLedgerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("multi-ledger-book-1"), fillBook); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.calendar = AccountCalendar(2026);
        s.loginDate = QDate(2026, 3, 31);
        s.lastClosedPeriod = 2;
    }

    // The body rows, cells TAB-joined; "*" marks the green ones.
    QStringList build(Side side, bool simple, const QString& account, const QString& partner, bool amount, int S, int E = 12)
    {
        s.side = side;
        s.SysAppStyle = simple;
        // The order is fixed: GetSubKms fills the list, SetLedgerGrid gives its entries their
        // columns and lays out the header, and only then can BuildMultiLedger write cells under
        // them. The new grid and the cleared captions keep an earlier build out of the result.
        grid = LedgerRows();
        EXPECT_TRUE(GetSubKms(s, list, account, amount));
        SetLedgerGrid(list, grid);
        captions.clear();
        BuildMultiLedger(s, list, grid, true, S, E, [this](const QString& t) { captions << t; }, partner);
        QStringList out;
        for (int r = 2; r < grid.rowCount(); ++r) {
            const LedgerRows::Row& row = grid.row(r);
            // The cells are joined with |, and a green row gets G and a space in front; green is
            // the colour of an unposted line such as voucher 4.
            QString t = row.cells.join(QLatin1Char('|'));
            if (row.backColour == 0xC0FFC0u) t = QStringLiteral("G ") + t;
            out << t;
        }
        return out;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
    SubKmList list;
    LedgerRows grid;
    QStringList captions;
};

TEST_F(MultiLedgerTest, SubordinateAccountsAndTheGridLayout)
{
    s.side = Side::AR;
    EXPECT_FALSE(GetSubKms(s, list, QStringLiteral("1131"), false));
    EXPECT_TRUE(list.isEmpty());
    ASSERT_TRUE(GetSubKms(s, list, QStringLiteral("1122"), true));
    ASSERT_EQ(list.size(), 2);  // 112203 carries no customer accounting
    EXPECT_EQ(list[0].code, QStringLiteral("112201"));
    EXPECT_EQ(list[0].name, QStringLiteral("人民币户"));
    EXPECT_EQ(list[1].code, QStringLiteral("112202"));
    EXPECT_TRUE(list[1].debitSide);
    EXPECT_TRUE(list[1].amountAnalysis);
    // The result names leaves: 112201 is one itself, while 112202 is replaced by 11220201 below
    // it.
    EXPECT_EQ(GetLeafKms(s, list), (QStringList{QStringLiteral("112201"), QStringLiteral("11220201")}));

    // A wider grid before: its joins go, the new layout comes.
    grid.setColumnCount(21);
    grid.joinHeaderCells(0, 11, 0, 13, true);
    SetLedgerGrid(list, grid);
    // 8 fixed columns plus 2 subordinate accounts give 10, so the first account lands in column 8.
    EXPECT_EQ(grid.columnCount(), 10);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.fixedRows(), 2);
    EXPECT_EQ(grid.fixedCols(), 3);
    EXPECT_EQ(list[0].column, 8);
    EXPECT_EQ(list[1].column, 9);
    const QStringList heads{QString(), QStringLiteral("日期"), QStringLiteral("凭证号数"), QStringLiteral("摘要"),
                            QStringLiteral("借方"), QStringLiteral("贷方"), QStringLiteral("方向"), QStringLiteral("余额"),
                            QStringLiteral("人民币户(112201)"), QStringLiteral("外币户(112202)")};
    const int widths[] = {0, 1000, 1000, 2000, 1500, 1500, 260, 1500, 1500, 1500};
    const int aligns[] = {0, 0, 0, 0, 1, 1, 2, 1, 1, 1};
    QStringList joins;
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(grid.cellText(0, c), heads[c]) << c;
        EXPECT_EQ(grid.cellText(1, c), heads[c]) << c;
        EXPECT_EQ(grid.layout(c).width, widths[c]) << c;
        EXPECT_EQ(grid.layout(c).alignment, aligns[c]) << c;
        // A join reads as first row, first column, last row, last column: 0,4,1,4 merges the two
        // header rows of column 4.
        joins << QStringLiteral("0,%1,1,%1").arg(c);
    }
    EXPECT_EQ(grid.joins(), joins);
    EXPECT_EQ(grid.headFont(), QStringLiteral("宋体 9"));

    // Vendor accounting on AP.
    s.side = Side::AP;
    ASSERT_TRUE(GetSubKms(s, list, QStringLiteral("2202"), false));
    ASSERT_EQ(list.size(), 1);
    EXPECT_FALSE(list[0].debitSide);
    // The accounts under 1122 carry customer accounting but no vendor accounting, so on AP nothing
    // is left.
    EXPECT_FALSE(GetSubKms(s, list, QStringLiteral("1122"), false));
}

// A deeper code leads to the listed account above it: 11220201 gives 112202 at index 1, column 9.
// 112203 has no column for want of customer accounting, and 6001 lies under another account, so
// neither is found.
TEST_F(MultiLedgerTest, FindSubKmByGradeAndSide)
{
    s.side = Side::AR;
    // Code lengths at the end of each grade. 1122020 has seven digits, which fits no grade, so it
    // is refused although it begins like 112202.
    const QList<int> lengths{4, 6, 8, 10};
    struct Case {
        const char* code;
        bool amount;
        bool debit;
        int index;  // -1: none
    };
    // The same account is found or not by side: under amount analysis a debit account takes debit
    // lines alone, under balance analysis both sides.
    for (const Case& c : {Case{"112201", false, true, 0}, Case{"11220201", false, false, 1}, Case{"11220201", true, false, -1},
                          Case{"11220201", true, true, 1}, Case{"112203", false, true, -1}, Case{"1122020", false, true, -1},
                          Case{"6001", false, true, -1}}) {
        GetSubKms(s, list, QStringLiteral("1122"), c.amount);
        SetLedgerGrid(list, grid);
        int index = -1, column = -1;
        const bool found = FindSubKm(list, lengths, QString::fromLatin1(c.code), c.debit, index, column);
        EXPECT_EQ(found, c.index >= 0) << c.code;
        if (found) {
            EXPECT_EQ(index, c.index) << c.code;
            EXPECT_EQ(column, 8 + c.index) << c.code;
        }
    }
}

TEST_F(MultiLedgerTest, BalanceAnalysisFromTheFirstPeriodInBothModels)
{
    // Columns 112201 and 112202 add up to the balance: 1,500 - 500 = 1,000 after period 1. Their
    // year rows start from the opening (1,000 + 500), while the year's debit and credit leave it
    // out (500 and 200). Voucher 8 is dated in February but stands after February's totals,
    // because the period and not the date groups the lines. In March 50 - 50 leaves the cell
    // blank.
    const QStringList expected{
        QStringLiteral("|||上年结转|||借|700.00|1,000.00|-300.00"),
        QStringLiteral("|2026.01.05|记-0003|摘要3_D1|500.00||借|1,200.00|500.00|"),
        QStringLiteral("G |2026.01.20|记-0004|*摘要4||200.00|借|1,000.00||-200.00"),
        QStringLiteral("|2026.01||当前合计|500.00|200.00|借|1,000.00|500.00|-200.00"),
        QStringLiteral("|2026.01||%1|500.00|200.00|借|1,000.00|1,500.00|-500.00"),
        QStringLiteral("|2026.02.10|记-0006|摘要6||100.00|借|900.00|-100.00|"),
        QStringLiteral("|2026.02||当前合计||100.00|借|900.00|-100.00|"),
        QStringLiteral("|2026.02||%2|500.00|300.00|借|900.00|1,400.00|-500.00"),
        QStringLiteral("|2026.02.28|记-0008|摘要8|50.00||借|950.00|50.00|"),
        QStringLiteral("|2026.03.05|记-0009|摘要9||50.00|借|900.00|-50.00|"),
        QStringLiteral("|2026.03||当前合计|50.00|50.00|借|900.00||"),
        QStringLiteral("|2026.03||%3|550.00|350.00|借|900.00|1,400.00|-500.00"),
    };
    // Simple model: the last line period of the account (1 for 11220201,
    // 3 for 112201); detailed: Ap_Detail's 7 for 112201, 13 for 11220201.
    const QStringList simple{QStringLiteral("本年累计"), QStringLiteral("累    计"), QStringLiteral("本年累计")};
    const QStringList detailed{QStringLiteral("累    计"), QStringLiteral("累    计"), QStringLiteral("累    计")};
    for (bool model : {true, false}) {
        const QStringList& y = model ? simple : detailed;
        QStringList want = expected;
        // The year rows sit at 4, 7 and 11. A single arg call replaces the lowest marker present,
        // so %2 and %3 need no other arguments.
        want[4] = want[4].arg(y[0]);
        want[7] = want[7].arg(y[1]);
        want[11] = want[11].arg(y[2]);
        EXPECT_EQ(build(Side::AR, model, QStringLiteral("1122"), QStringLiteral("C01"), false, 1), want) << model;
        EXPECT_EQ(grid.currentRow(), 2);
        EXPECT_TRUE(grid.redraw());
    }
    // The captions are those of the last pass, as build clears them first. A caption gives the
    // voucher number as 记-3, without the zeros of the row's 记-0003, and the closing empty text
    // wipes the message.
    EXPECT_EQ(captions.first(), QStringLiteral("正在准备相关数据，请稍候 ..."));
    EXPECT_TRUE(captions.contains(QStringLiteral("正在处理多栏账的期初余额 ...")));
    EXPECT_TRUE(captions.contains(QStringLiteral("正在处理( 科目:112201 客户:甲 )的第 记-3 号凭证")));
    EXPECT_EQ(captions.last(), QString());
}

// In amount analysis the openings stay out of the account columns: the year row of 112201 shows
// 500 and, after March, 550, where the balance analysis shows 1,500 and 1,400. The column of
// 112202 stays empty, as its lines are credits.
TEST_F(MultiLedgerTest, AmountAnalysisAndALaterStart)
{
    for (bool model : {true, false}) {
        // Amount analysis from period 1: the credit lines leave the columns
        // empty, the opening row has no subordinate cells.
        const QStringList rows = build(Side::AR, model, QStringLiteral("1122"), QStringLiteral("C01"), true, 1);
        ASSERT_EQ(rows.size(), 12) << model;
        EXPECT_EQ(rows[0], QStringLiteral("|||上年结转|||借|700.00")) << model;
        EXPECT_EQ(rows[2], QStringLiteral("G |2026.01.20|记-0004|*摘要4||200.00|借|1,000.00||")) << model;
        EXPECT_EQ(rows[3], QStringLiteral("|2026.01||当前合计|500.00|200.00|借|1,000.00|500.00|")) << model;
        EXPECT_TRUE(rows[4].endsWith(QStringLiteral("|500.00|200.00|借|1,000.00|500.00|"))) << model;
        EXPECT_EQ(rows[5], QStringLiteral("|2026.02.10|记-0006|摘要6||100.00|借|900.00||")) << model;
        EXPECT_TRUE(rows[11].endsWith(QStringLiteral("|550.00|350.00|借|900.00|550.00|"))) << model;

        // Balance analysis from period 2: the balance carried in, the
        // year rows with period 1 in them.
        const QStringList later = build(Side::AR, model, QStringLiteral("1122"), QStringLiteral("C01"), false, 2);
        // One carried-in row, three rows for period 2 and four for period 3. The carried-in 1,500
        // and -500 are the opening plus period 1: 1000 + 500 and -300 - 200.
        ASSERT_EQ(later.size(), 8) << model;
        EXPECT_EQ(later[0], QStringLiteral("|||期初余额|||借|1,000.00|1,500.00|-500.00")) << model;
        EXPECT_TRUE(later[3].endsWith(QStringLiteral("|500.00|300.00|借|900.00|1,400.00|-500.00"))) << model;

        // Amount analysis from period 2: year values from the year-to-date debits.
        const QStringList laterAmount = build(Side::AR, model, QStringLiteral("1122"), QStringLiteral("C01"), true, 2, 2);
        ASSERT_EQ(laterAmount.size(), 4) << model;
        // Period 2 has credits alone, so the 500 in the account column comes from period 1, before
        // the range shown.
        EXPECT_TRUE(laterAmount[3].endsWith(QStringLiteral("|500.00|300.00|借|900.00|500.00|"))) << model;
    }
}

TEST_F(MultiLedgerTest, OpeningsPartnersAndTheVendorSide)
{
    for (bool model : {true, false}) {
        // No opening balance: no opening row.
        // (the year caption: the partner's last period 2 on 112201, or
        // none in the detailed model's Ap_Detail)
        EXPECT_EQ(build(Side::AR, model, QStringLiteral("1122"), QStringLiteral("C02"), false, 1),
                  (QStringList{QStringLiteral("|2026.02.15|记-0010|摘要10|40.00||借|40.00|40.00|"),
                               QStringLiteral("|2026.02||当前合计|40.00||借|40.00|40.00|"),
                               QStringLiteral("|2026.02||%1|40.00||借|40.00|40.00|")
                                   .arg(model ? QStringLiteral("本年累计") : QStringLiteral("累    计"))}))
            << model;
        // An opening without lines; a partner with neither.
        EXPECT_EQ(build(Side::AR, model, QStringLiteral("1122"), QStringLiteral("C04"), false, 1),
                  (QStringList{QStringLiteral("|||上年结转|||借|60.00|60.00|")}))
            << model;
        EXPECT_TRUE(build(Side::AR, model, QStringLiteral("1122"), QStringLiteral("C09"), false, 1).isEmpty()) << model;
        EXPECT_EQ(grid.currentRow(), -1);
        // Partner accounting on the subordinate account, none on its leaf:
        // no line is read, the opening row stays.
        EXPECT_EQ(build(Side::AR, model, QStringLiteral("1123"), QStringLiteral("C01"), false, 1),
                  (QStringList{QStringLiteral("|||上年结转|||借|20.00|20.00")}))
            << model;

        // The vendor side on a credit account.
        const QStringList ap = build(Side::AP, model, QStringLiteral("2202"), QStringLiteral("V01"), false, 1);
        ASSERT_EQ(ap.size(), 6) << model;
        // On a credit account the signs turn: the credit of 800 shows as positive and the debit of
        // 300 as -300, leaving 500. Amount analysis shows the credits alone, so its year row stays
        // at 800.
        EXPECT_EQ(ap[0], QStringLiteral("|2026.01.09|记-0014|摘要14||800.00|贷|800.00|800.00")) << model;
        EXPECT_EQ(ap[3], QStringLiteral("|2026.02.09|记-0015|摘要15|300.00||贷|500.00|-300.00")) << model;
        EXPECT_TRUE(ap[5].endsWith(QStringLiteral("|300.00|800.00|贷|500.00|500.00"))) << model;
        EXPECT_TRUE(captions.contains(QStringLiteral("正在处理( 科目:220201 供应商:子 )的第 记-14 号凭证")));
        const QStringList apAmount = build(Side::AP, model, QStringLiteral("2202"), QStringLiteral("V01"), true, 1);
        EXPECT_EQ(apAmount[3], QStringLiteral("|2026.02.09|记-0015|摘要15|300.00||贷|500.00|")) << model;
        EXPECT_TRUE(apAmount[5].endsWith(QStringLiteral("|300.00|800.00|贷|500.00|800.00"))) << model;
    }
}

TEST_F(MultiLedgerTest, LastGlPeriodInBothModels)
{
    s.side = Side::AR;
    // Period 1 ends up with one row whose flag is 1, whatever the table held before. The simple
    // model's answer 1 for the parent account and for the empty code matches it.
    s.db->exec(QStringLiteral("DELETE FROM GL_mend WHERE iPeriod = 1"));
    s.db->exec(QStringLiteral("INSERT INTO GL_mend (iPeriod, bFlag_GL) VALUES (1, 1)"));
    struct Case {
        bool simple;
        const char* account;
        const char* partner;
        int last;
    };
    // In the simple model a single account answers from its own lines: 3 is the last period of
    // 112201 for C01. With no line for the partner the answer is 13, past the twelve periods of
    // the year.
    for (const Case& c : {Case{true, "112201", "C01", 3}, Case{true, "112201", "C09", 13}, Case{true, "1122", "C01", 1},
                          Case{true, "", "C01", 1}, Case{false, "112201", "C01", 7}, Case{false, "11220201", "C01", 13},
                          Case{false, "1122", "C01", 2}}) {
        s.SysAppStyle = c.simple;
        EXPECT_EQ(LastGLPeriod(s, QString::fromLatin1(c.account), QString::fromLatin1(c.partner)), c.last)
            << c.simple << c.account << c.partner;
    }
    // The book is shared by the suite, so the flag is switched off. The checks above do not leave
    // the test on a failure, so this line is reached.
    s.db->exec(QStringLiteral("UPDATE GL_mend SET bFlag_GL = 0"));
}

}  // namespace
}  // namespace arap::test
