// The standard reports over a small book: each report's figures against
// hand sums, the options one by one, the payables side's signs, the
// filter defaults of the module's reports and the routines that open them.
#include "StdReportsFixture.h"
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;
using namespace arap::test::stdreports;

namespace {

// A row closes at qc + jf - df: C01 gives 1,000 + 700 - 350 = 1,350. A zero figure prints as an
// empty string, so C02, with 800 on both sides, has a blank ye, and C03 stays in the table with
// nothing but its code and name.
TEST_F(StdReportsTest, BalanceTableAgainstHandSums)
{
    const Sheet b = run(Side::AR, StdReportKind::Balance, kQ1);
    EXPECT_EQ(b.lines({"cDwCode", "cDwName", "qc", "jf", "df", "ye", "jf_f", "jf_s"}),
              (QStringList{"C01|一号客户|1,000.00|700.00|350.00|1,350.00|270.00|10",
                           "C02|二号客户||800.00|800.00||800.00|", "C03|三号客户||||||",
                           "合计||1,000.00|1,500.00|1,150.00|1,350.00|1,070.00|10"}));
    EXPECT_EQ(b.kinds.last(), RptRowKind::Total);

    // Later months: the first months' movement becomes the opening.
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, {{"iMonth", {"2", "3"}}}).lines({"cDwCode", "qc", "jf", "df", "ye"}).first(),
              QStringLiteral("C01|1,500.00|200.00|350.00|1,350.00"));
}

// The total table's months and subtotal, the detail ledger's running
// balance and the balance table's closing all agree.
TEST_F(StdReportsTest, TotalTableAndDetailLedgerAgreeWithTheBalanceTable)
{
    // Only the first four rows are compared, C01's three months and its subtotal. Each month opens
    // with the closing of the month before: 1,000 + 500 = 1,500, then 1,500 - 300 = 1,200, then
    // 1,200 + 200 - 50 = 1,350. The subtotal takes the first opening and the last closing and sums
    // only the movement.
    const Sheet t = run(Side::AR, StdReportKind::Total, kQ1);
    EXPECT_EQ(t.lines({"cDwCode", "cDwName", "iMonth", "qc", "jf", "df", "ye"}).mid(0, 4),
              (QStringList{"C01|一号客户|1|1,000.00|500.00||1,500.00", "C01|一号客户|2|1,500.00||300.00|1,200.00",
                           "C01|一号客户|3|1,200.00|200.00|50.00|1,350.00", "C01|小计||1,000.00|700.00|350.00|1,350.00"}));
    EXPECT_EQ(t.kinds.at(3), RptRowKind::Subtotal);

    // A range filter takes both ends, so a single partner is asked for as C01 to C01. The first
    // row carries only the opening balance, and each later row adds its jf and takes off its df.
    const Sheet d = run(Side::AR, StdReportKind::Detail, kQ1 + QList<QPair<QString, QStringList>>{{"cDwCode", {"C01", "C01"}}});
    EXPECT_EQ(d.lines({"cDwCode", "dDate", "vid", "dgst", "cPzid", "jf", "df", "ye"}),
              (QStringList{"C01|||期初余额||||1,000.00", "C01|2026-01-10|I1|摘要I1|PZ-I1|500.00||1,500.00",
                           "C01|2026-02-05|R1|摘要R1|PZ-R1||300.00|1,200.00",
                           "C01|2026-03-03|O1|摘要O1|PZ-O1|200.00||1,400.00",
                           "C01|2026-03-04|H1|摘要H1|PZ-H1||50.00|1,350.00", "C01|||小计||700.00|350.00|1,350.00"}));
    // Row 0 is the opening row, so the first document, I1, is row 1.
    EXPECT_EQ(d.at(1, "rate"), QStringLiteral("7"));
    EXPECT_EQ(d.at(1, "cSysId"), QStringLiteral("AR"));
    EXPECT_EQ(d.at(1, "price"), QStringLiteral("50"));

    // Every partner's closing is the same in the three reports.
    const Sheet b = run(Side::AR, StdReportKind::Balance, kQ1);
    const Sheet all = run(Side::AR, StdReportKind::Detail, kQ1);
    // The bound r + 1 leaves out the last row, which is the grand total and has no partner to look
    // up in the other two reports.
    for (int r = 0; r + 1 < b.rows.size(); ++r) {
        const QString code = b.at(r, "cDwCode");
        QString detailLast;
        QString totalLast;
        for (int i = 0; i < all.rows.size(); ++i)
            if (all.at(i, "cDwCode") == code && all.kinds.at(i) == RptRowKind::Subtotal) detailLast = all.at(i, "ye");
        // The subtotal row has the partner's code too but a blank iMonth, so asking for month 3
        // picks the March row and its closing balance.
        for (int i = 0; i < t.rows.size(); ++i)
            if (t.at(i, "cDwCode") == code && t.at(i, "iMonth") == QStringLiteral("3")) totalLast = t.at(i, "ye");
        EXPECT_EQ(detailLast, b.at(r, "ye")) << code.toStdString();
        EXPECT_EQ(totalLast, b.at(r, "ye")) << code.toStdString();
    }
}

// The filter names month 3 as well as a date range, and the dates win: R1 of February is listed
// and H1 of 4 March is not. The opening is the balance before 1 February, 1,000 + 500 = 1,500, and
// the closing is 1,500 + 200 - 300 = 1,400.
TEST_F(StdReportsTest, DatesReplaceTheMonthsOnTheDetailLedger)
{
    const Sheet d = run(Side::AR, StdReportKind::Detail,
                        {{"dDate", {"2026-02-01", "2026-03-03"}}, {"cDwCode", {"C01", "C01"}}, {"iMonth", {"3", "3"}}});
    EXPECT_EQ(d.lines({"vid", "dgst", "jf", "df", "ye"}),
              (QStringList{"|期初余额|||1,500.00", "R1|摘要R1||300.00|1,200.00", "O1|摘要O1|200.00||1,400.00",
                           "|小计|200.00|300.00|1,400.00"}));
}

// The statement: by default every row with its running balance in the
// second block; settled, each document with its open balance followed by
// the rows that settled it.
TEST_F(StdReportsTest, StatementInBothModes)
{
    const QList<QPair<QString, QStringList>> c01{{"iMonth", {"1", "3"}}, {"cDwCode", {"C01", "C01"}}};
    // The running balance is in ye for the debit rows and in ye2 for the opening, the credits and
    // the closing row, so a row fills one of the two and leaves the other blank.
    const Sheet all = run(Side::AR, StdReportKind::Statement, c01);
    EXPECT_EQ(all.lines({"vid", "jf", "df", "ye", "ye2"}),
              (QStringList{"||||1,000.00", "I1|500.00|||1,500.00", "R1||300.00||1,200.00", "O1|200.00|||1,400.00",
                           "H1||50.00||1,350.00", "|700.00|350.00||1,350.00"}));
    // In this mode ye2 holds what is still open on a document and the settling rows leave it
    // blank: I1 keeps 500 - 300 = 200 after R1, and O1 keeps 200 - 50 = 150 after H1. With the
    // opening these add up to the closing, 1,000 + 200 + 150 = 1,350.
    const Sheet settled = run(Side::AR, StdReportKind::Statement, c01 + QList<QPair<QString, QStringList>>{{"dzmode", {"回款"}}});
    EXPECT_EQ(settled.lines({"vid", "jf", "df", "ye2"}),
              (QStringList{"|||1,000.00", "I1|500.00||200.00", "R1||300.00|", "O1|200.00||150.00", "H1||50.00|",
                           "|700.00|350.00|1,350.00"}));
    // Month 0 on the statement: the opening rows become movement.
    const Sheet fromZero = run(Side::AR, StdReportKind::Statement, {{"iMonth", {"0", "3"}}, {"cDwCode", {"C01", "C01"}}});
    // Starting from month 0 nothing lies before the range, so the opening row is blank. The 1,000
    // moves into jf, 1,000 + 700 = 1,700, and the closing stays at 1,700 - 350 = 1,350.
    EXPECT_EQ(fromZero.lines({"vid", "jf", "ye2"}).first(), QStringLiteral("||"));
    EXPECT_EQ(fromZero.lines({"vid", "jf", "ye2"}).last(), QStringLiteral("|1,700.00|1,350.00"));
}

// Each option alone, against the default run's figures of C01 (jf 700,
// df 350, ye 1,350) and the three partners.
TEST_F(StdReportsTest, OptionsOneByOne)
{
    // An empty groupColumn means the usual rows by partner; what only labels a failure. The
    // expected strings hold five fields, and the total row has its caption in the code field.
    struct Case {
        const char* what;
        QList<QPair<QString, QStringList>> values;
        QString groupColumn;
        QStringList expected;  // code|qc|jf|df|ye
    };
    // The figures differ from the default run only by the option's own rows. Without the
    // red-letter offset H1, df is 350 - 50 = 300. Unaudited receipts add 60 and a refund of -10,
    // so df is 400. The related vendor's 400 opening, 250 debit and 600 credit give 1,000 - 400 =
    // 600, 700 + 250 = 950 and 350 + 600 = 950. By department, the opening falls under a blank
    // code.
    const QList<Case> cases{
        {"red-letter offsets left out", {{"cIncHPDC", {"不包含"}}}, {},
         {"C01|1,000.00|700.00|300.00|1,400.00", "C02||800.00|800.00|", "C03||||", "合计|1,000.00|1,500.00|1,100.00|1,400.00"}},
        {"all-zero partners dropped", {{"includezero", {"否"}}}, {},
         {"C01|1,000.00|700.00|350.00|1,350.00", "C02||800.00|800.00|", "合计|1,000.00|1,500.00|1,150.00|1,350.00"}},
        {"one currency", {{"cExch_Name", {"美元"}}}, {}, {"C01||500.00||500.00", "合计||500.00||500.00"}},
        {"a partner range", {{"cDwCode", {"C02", "C03"}}}, {}, {"C02||800.00|800.00|", "C03||||", "合计||800.00|800.00|"}},
        {"unaudited documents", {{"UnVerify", {"包含"}}}, {},
         {"C01|1,000.00|850.00|350.00|1,500.00", "C02|70.00|840.00|815.00|95.00", "C03||||",
          "合计|1,070.00|1,690.00|1,165.00|1,595.00"}},
        {"unaudited receipts", {{"uncheck", {"包含"}}}, {},
         {"C01|1,000.00|700.00|400.00|1,300.00", "C02||800.00|800.00|", "C03||||", "合计|1,000.00|1,500.00|1,200.00|1,300.00"}},
        {"goods sent, not invoiced", {{"Out", {"包含"}}}, {},
         {"C01|1,000.00|770.00|350.00|1,420.00", "C02||800.00|800.00|", "C03||||", "合计|1,000.00|1,570.00|1,150.00|1,420.00"}},
        {"the related vendor's rows", {{"codw", {"包含"}}}, {},
         {"C01|600.00|950.00|950.00|600.00", "C02||800.00|800.00|", "C03||||", "合计|600.00|1,750.00|1,750.00|600.00"}},
        {"a split layout without the related rows", {{"ShowMode", {"应收应付分列"}}}, {},
         {"C01|1,000.00|700.00|350.00|1,350.00", "C02||800.00|800.00|", "C03||||", "合计|1,000.00|1,500.00|1,150.00|1,350.00"}},
        {"grouped by department", {}, QStringLiteral("cDeptCode"),
         {"|1,000.00|||1,000.00", "01||700.00|350.00|350.00", "02||800.00|800.00|", "合计|1,000.00|1,500.00|1,150.00|1,350.00"}},
    };
    for (const Case& c : cases) {
        const Sheet b = run(Side::AR, StdReportKind::Balance, kQ1 + c.values, c.groupColumn);
        // Grouping replaces the partner as the row key, so the code, and the total's caption with
        // it, must be read from the grouping column.
        const char* code = c.groupColumn.isEmpty() ? "cDwCode" : "cDeptCode";
        QStringList got;
        for (int r = 0; r < b.rows.size(); ++r)
            got << QStringList{b.at(r, code), b.at(r, "qc"),
                               b.at(r, "jf"), b.at(r, "df"), b.at(r, "ye")}
                       .join(u'|');
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // The detail ledger drops a partner whose figures are all 0 as well.
    const Sheet d = run(Side::AR, StdReportKind::Detail, kQ1 + QList<QPair<QString, QStringList>>{{"includezero", {"否"}}});
    // With a single column asked for, a line is just the code, so contains compares whole codes.
    EXPECT_FALSE(d.lines({"cDwCode"}).contains(QStringLiteral("C03")));
    EXPECT_TRUE(run(Side::AR, StdReportKind::Detail, kQ1).lines({"cDwCode"}).contains(QStringLiteral("C03")));
}

// Unaudited documents count by their document date: last year's in the
// opening, a month's in that month, a later one not at all; an audited or
// voided document is no addition.
TEST_F(StdReportsTest, UnauditedDocumentsByTheirDocumentDate)
{
    using Values = QList<QPair<QString, QStringList>>;
    const Values unaudited{{"UnVerify", {"包含"}}};
    // C02 opens with last year's unaudited 70; January takes off 15 and leaves 55, February's 800
    // cancels out, and March adds 40 for 95.
    EXPECT_EQ(run(Side::AR, StdReportKind::Total, kQ1 + unaudited + Values{{"cDwCode", {"C02", "C02"}}})
                  .lines({"cDwCode", "iMonth", "qc", "jf", "df", "ye"}),
              (QStringList{"C02|1|70.00||15.00|55.00", "C02|2|55.00|800.00|800.00|55.00", "C02|3|55.00|40.00||95.00",
                           "C02||70.00|840.00|815.00|95.00"}));
    // April opens with the 95 that the first quarter closed on. Its own unaudited 90 appears only
    // here, giving 185, and is absent from the January to March run above.
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, Values{{"iMonth", {"4", "4"}}, {"cDwCode", {"C02", "C02"}}} + unaudited)
                  .lines({"cDwCode", "qc", "jf", "ye"})
                  .first(),
              QStringLiteral("C02|95.00|90.00|185.00"));

    // The detail ledger with the unaudited receipts too: an invoice line by
    // line (on one day by amount), a refund as a negative credit, the
    // running balance through them.
    const Sheet d = run(Side::AR, StdReportKind::Detail,
                        kQ1 + unaudited + Values{{"uncheck", {"包含"}}, {"cDwCode", {"C01", "C01"}}});
    // S9 appears as two rows of the same day, 50 before 100. The refund K2 is a credit of -10, so
    // it raises the balance from 1,440 to 1,450. The subtotal agrees: 1,000 + 850 - 400 = 1,450.
    EXPECT_EQ(d.lines({"dDate", "vid", "jf", "df", "ye"}),
              (QStringList{"||||1,000.00", "2026-01-10|I1|500.00||1,500.00", "2026-02-05|R1||300.00|1,200.00",
                           "2026-02-12|S9|50.00||1,250.00", "2026-02-12|S9|100.00||1,350.00",
                           "2026-03-03|O1|200.00||1,550.00", "2026-03-04|H1||50.00|1,500.00",
                           "2026-03-10|K1||60.00|1,440.00", "2026-03-11|K2||-10.00|1,450.00", "||850.00|400.00|1,450.00"}));
    // Row 3 is the smaller S9 line, where quantity 1 at price 50 makes its 50.00. Changing the
    // sort within a day would move this index.
    EXPECT_EQ(d.at(3, "jf_s"), QStringLiteral("1"));
    EXPECT_EQ(d.at(3, "price"), QStringLiteral("50"));
    EXPECT_EQ(d.at(3, "cSysId"), QStringLiteral("AR"));
    // The balance table must reach the same closing as the detail ledger above when both options
    // are on.
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, kQ1 + unaudited + Values{{"uncheck", {"包含"}}}).at(0, "ye"),
              QStringLiteral("1,450.00"));

    // On the settlement statement an unaudited document is a document of
    // its own with its open balance.
    EXPECT_EQ(run(Side::AR, StdReportKind::Statement,
                  kQ1 + unaudited + Values{{"cDwCode", {"C02", "C02"}}, {"dzmode", {"回款"}}})
                  .lines({"vid", "jf", "df", "ye2"}),
              (QStringList{"|||70.00", "U2||15.00|-15.00", "I2|800.00||", "R2||800.00|", "U1|40.00||40.00",
                           "|840.00|815.00|95.00"}));

    // Goods received and not invoiced stand as a purchase invoice would.
    EXPECT_EQ(run(Side::AP, StdReportKind::Balance, kQ1 + Values{{"zangu", {"包含"}}})
                  .lines({"cDwCode", "qc", "jf", "df", "ye"})
                  .first(),
              QStringLiteral("V01|400.00|250.00|680.00|830.00"));

    // The payables side: the purchase invoice a credit, the payment a debit.
    EXPECT_EQ(run(Side::AP, StdReportKind::Balance, kQ1 + unaudited + Values{{"uncheck", {"包含"}}})
                  .lines({"cDwCode", "qc", "jf", "df", "ye"})
                  .first(),
              QStringLiteral("V01|400.00|270.00|630.00|760.00"));
}

// The related partner's rows stand under ours, signed as our side signs:
// in our columns, or in the second block when the layout is split; the
// balances take both.
TEST_F(StdReportsTest, RelatedPartnersRowsInTheSameOrTheSecondBlock)
{
    using Values = QList<QPair<QString, QStringList>>;
    const Values c01 = kQ1 + Values{{"codw", {"包含"}}, {"cDwCode", {"C01", "C01"}}};
    const Values split{{"ShowMode", {"应收应付分列"}}};
    // cSysId tells which ledger a row came from. The vendor's P1 lowers our balance, 800 - 600 =
    // 200, and its payment F1 raises it, 350 + 250 = 600. The opening is already net, 1,000 - 400
    // = 600.
    EXPECT_EQ(run(Side::AR, StdReportKind::Detail, c01).lines({"vid", "cSysId", "jf", "df", "ye"}),
              (QStringList{"||||600.00", "I1|AR|500.00||1,100.00", "R1|AR||300.00|800.00", "P1|AP||600.00|200.00",
                           "O1|AR|200.00||400.00", "H1|AR||50.00|350.00", "F1|AP|250.00||600.00",
                           "||950.00|950.00|600.00"}));
    // The split moves P1 and F1 into jf2 and df2 and touches nothing else: the ye column is the
    // same, row for row, as in the run above.
    EXPECT_EQ(run(Side::AR, StdReportKind::Detail, c01 + split).lines({"vid", "jf", "df", "jf2", "df2", "ye"}),
              (QStringList{"|||||600.00", "I1|500.00||||1,100.00", "R1||300.00|||800.00", "P1||||600.00|200.00",
                           "O1|200.00||||400.00", "H1||50.00|||350.00", "F1|||250.00||600.00",
                           "|700.00|350.00|250.00|600.00|600.00"}));
    // The closing takes in both blocks: 600 + 700 - 350 + 250 - 600 = 600.
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, c01 + split).lines({"cDwCode", "cDwName", "qc", "jf", "df", "jf2", "df2", "ye"}),
              (QStringList{"C01|一号客户|600.00|700.00|350.00|250.00|600.00|600.00",
                           "合计||600.00|700.00|350.00|250.00|600.00|600.00"}));
    // mid(1, 1) picks February alone, where both blocks move: 1,100 - 300 - 600 = 200.
    EXPECT_EQ(run(Side::AR, StdReportKind::Total, c01 + split).lines({"iMonth", "qc", "jf", "df", "jf2", "df2", "ye"}).mid(1, 1),
              QStringList{QStringLiteral("2|1,100.00||300.00||600.00|200.00")});

    // From the payables side the same pair nets to the opposite figure.
    EXPECT_EQ(run(Side::AP, StdReportKind::Balance, kQ1 + Values{{"codw", {"包含"}}}).lines({"cDwCode", "qc", "jf", "df", "ye"}),
              (QStringList{"V01|-600.00|950.00|950.00|-600.00", "合计|-600.00|950.00|950.00|-600.00"}));
    // With the unaudited documents the related partner's come along.
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, c01 + Values{{"UnVerify", {"包含"}}}).at(0, "ye"),
              QStringLiteral("720.00"));
}

// The options add figures, never names: each partner keeps its name and
// short name on both sides, in the balance and the total table, and the
// related partner's rows are named by ours.
TEST_F(StdReportsTest, OptionsKeepThePartnersNames)
{
    using Values = QList<QPair<QString, QStringList>>;
    // All three options run together, so rows from several sources meet under one partner, which
    // is where a blank or foreign name could slip in.
    const Values all{{"UnVerify", {"包含"}}, {"uncheck", {"包含"}}, {"codw", {"包含"}}};
    const struct {
        Side side;
        QStringList named;
    } sides[] = {{Side::AR, {"C01|一号客户|一号", "C02|二号客户|二号", "C03|三号客户|三号"}},
                 {Side::AP, {"V01|一号供应商|供一"}}};
    for (const auto& side : sides)
        for (const StdReportKind kind : {StdReportKind::Balance, StdReportKind::Total}) {
            // The total table repeats a partner for each month, so duplicates are folded. If one
            // month had a different or missing name, a second line for that code would survive and
            // the comparison would fail.
            QStringList got = run(side.side, kind, kQ1 + all).lines({"cDwCode", "cDwName", "cDwAbbName"});
            got.removeDuplicates();
            // What is dropped is the grand total, rows without a code and the subtotals, which
            // show their caption in the name column. Only lines of code, name and short name
            // remain.
            got.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("合计")) || l.count(u'|') != 2 ||
                                                       l.section(u'|', 0, 0).isEmpty() ||
                                                       l.section(u'|', 1, 1) == QStringLiteral("小计"); });
            EXPECT_EQ(got, side.named) << sideText(side.side).toStdString() << ' ' << int(kind);
        }
}

// Here ye is qc + df - jf, the reverse of the receivables side: 400 + 600 - 250 = 750. The jf and
// df columns keep their meaning; only the balance changes sign.
TEST_F(StdReportsTest, PayablesBalancesAreCreditLessDebit)
{
    EXPECT_EQ(run(Side::AP, StdReportKind::Balance, kQ1).lines({"cDwCode", "cDwName", "qc", "jf", "df", "ye"}),
              (QStringList{"V01|一号供应商|400.00|250.00|600.00|750.00", "合计||400.00|250.00|600.00|750.00"}));
    EXPECT_EQ(run(Side::AP, StdReportKind::Detail, kQ1).lines({"vid", "ye"}),
              (QStringList{"|400.00", "P1|1,000.00", "F1|750.00", "|750.00"}));
}

// With the customer rights in force an operator sees the customers he may
// see; without them every one.
TEST_F(StdReportsTest, DataRightsLimitThePartners)
{
    // This test needs a real login and its own account database, so it fills the book there and
    // then points s at that connection and its PubSvc before the first run.
    LoginEnv env(2026);
    std::shared_ptr<Db> conn = env.account();
    fillBook(*conn);
    env.addUser(QStringLiteral("u1"), QStringLiteral("张三"));
    const std::shared_ptr<Login> login = env.login(QStringLiteral("u1"), QStringLiteral("AR"), QDate(2026, 3, 15));
    ASSERT_TRUE(login) << env.lastError().toStdString();
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    s.db = conn;
    s.pub = pub;
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, kQ1).lines({"cDwCode"}),
              (QStringList{"C01", "C02", "C03", "合计"}));
    // With the options the rights read the partner's key from the ledger's
    // partner, on every source of rows.
    using Values = QList<QPair<QString, QStringList>>;
    const Values options = kQ1 + Values{{"UnVerify", {"包含"}}, {"uncheck", {"包含"}}, {"codw", {"包含"}}};
    // Taken before the rights are switched on, as the unrestricted figures to hold the limited run
    // against.
    const QStringList everyone = run(Side::AR, StdReportKind::Balance, options).lines({"cDwCode", "qc", "jf", "df", "ye"});
    // The switch alone names no customer; the row inserted next does that. From here on C02 is the
    // only partner the reports show.
    login->SetDataRightSwitches(QStringLiteral("customer=True"));
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '2', 0)");
    EXPECT_EQ(run(Side::AR, StdReportKind::Balance, kQ1).lines({"cDwCode", "ye"}),
              (QStringList{"C02|", "合计|"}));
    const QStringList limited = run(Side::AR, StdReportKind::Balance, options).lines({"cDwCode", "qc", "jf", "df", "ye"});
    // One partner and the total are expected. The assertion stops the test here because the checks
    // below read the first and last line.
    ASSERT_EQ(limited.size(), 2) << qPrintable(limited.join(u'\n'));
    // The rights may remove partners but must not alter the figures of those left, so C02's line
    // has to be one of the unrestricted lines.
    EXPECT_TRUE(everyone.contains(limited.first())) << qPrintable(limited.first());
    EXPECT_TRUE(limited.first().startsWith(QStringLiteral("C02|")));
    // Compared from the first bar on, the total equals C02's own figures, which shows that hidden
    // partners are not summed in.
    EXPECT_EQ(limited.last().mid(limited.last().indexOf(u'|')), limited.first().mid(limited.first().indexOf(u'|')));
    QStringList partners = run(Side::AR, StdReportKind::Detail, kQ1).lines({"cDwCode"});
    partners.removeDuplicates();
    EXPECT_EQ(partners, QStringList{QStringLiteral("C02")});
}

// The filter defaults: each end by itself, value and list value together,
// the value types, the aging end date, and nothing for other reports.
TEST_F(StdReportsTest, FilterDefaults)
{
    // The values default to an empty QString and not to an invalid QVariant, so an item left alone
    // matches none in type as well as in value.
    const auto item = [](const char* name, const QVariant& a = QString(), const QVariant& b = QString()) {
        RptFilterItem i;
        i.Name = QLatin1String(name);
        i.range = true;
        i.setValue1(a);
        i.setValue2(b);
        return i;
    };
    struct Case {
        const char* report;
        int closed;
        QDate login;
        RptFilterItem given;
        QVariant first;
        QVariant second;
    };
    const QVariant none = QString();
    // A blank end of iMonth takes the login month even when the given start is later, as in 5 to
    // 3, and the name matches in any case. The aging end date is the end of the month after the
    // last closed one, but no later than the login date: with 3 closed, a login on 20 May gives 30
    // April and one on 10 April gives 10 April. With 12 closed it is the login date.
    const QList<Case> cases{
        {"应收余额表", 0, {2026, 3, 15}, item("IMONTH"), 3, 3},
        {"应收余额表", 0, {2026, 3, 15}, item("iMonth", 5), 5, 3},
        {"应收余额表", 0, {2026, 3, 15}, item("iMonth", 5, 7), 5, 7},
        {"应付对账单", 0, {2026, 3, 15}, item("dzmode"), QStringLiteral("明细"), none},
        {"应付对账单", 0, {2026, 3, 15}, item("dzmode", QStringLiteral("付款")), QStringLiteral("付款"), none},
        {"应收明细账", 0, {2026, 3, 15}, item("cIncHPDC"), QStringLiteral("包含"), none},
        {"应收明细账", 0, {2026, 3, 15}, item("ShowMode"), QStringLiteral("应收应付同列"), none},
        {"应收账龄分析", 3, {2026, 5, 20}, item("Enddate"), QDate(2026, 4, 30), none},
        {"应收账龄分析", 3, {2026, 4, 10}, item("Enddate"), QDate(2026, 4, 10), none},
        {"应收账龄分析", 12, {2026, 4, 10}, item("Enddate"), QDate(2026, 4, 10), none},
        {"应付账龄分析", 0, {2026, 4, 10}, item("cxtype"), QStringLiteral("供应商"), QStringLiteral("供应商")},
        {"应付账龄分析", 0, {2026, 4, 10}, item("fxMonth"), 6, none},
        {"应收核销明细表", 0, {2026, 4, 10}, item("dDate"), QDate(2026, 4, 1), QDate(2026, 4, 10)},
        {"应付核销明细表", 0, {2026, 4, 10}, item("spreadstyle"), QStringLiteral("根据应付展开其付款"), none},
        {"自定义报表", 0, {2026, 4, 10}, item("iMonth"), none, none},
        {"应收账龄分析", 0, {2026, 4, 10}, item("iMonth"), none, none},
    };
    for (const Case& c : cases) {
        // The defaults are worked out from these two fields, so they must be set before
        // InitReportFilter is called.
        s.lastClosedPeriod = c.closed;
        s.loginDate = c.login;
        RptFilter f;
        f.add(c.given);
        InitReportFilter(s, QString::fromUtf8(c.report), f, nullptr);
        const RptFilterItem& got = f.item(1);
        const std::string what = std::string(c.report) + " " + got.Name.toStdString();
        EXPECT_EQ(got.varValue, c.first) << what;
        // QVariant can find numbers of different types equal, so the type is checked separately
        // from the value.
        EXPECT_EQ(got.varValue.typeId(), c.first.typeId()) << what;
        EXPECT_EQ(got.ListValue1, got.varValue) << what;
        EXPECT_EQ(got.varValue2, c.second) << what;
        EXPECT_EQ(got.ListValue2, got.varValue2) << what;
    }

    // Column flags on the standard reports only.
    RptFormat format;
    // The first three names are expected to be flagged, however they are capitalised; the amount
    // and the digest are not.
    for (const char* n : {"cDwCode", "CCODE_NAME", "ccontractname", "jf", "dgst"}) format.cols.append(RptColumn{QLatin1String(n)});
    // Copied before either call, so both formats start with the same unset flags.
    RptFormat other = format;
    RptFilter empty;
    InitReportFilter(s, QStringLiteral("应付总账表"), empty, &format);
    InitReportFilter(s, QStringLiteral("自定义报表"), empty, &other);
    QList<bool> flags;
    for (const RptColumn& c : format.cols) flags << c.CodeName;
    EXPECT_EQ(flags, (QList<bool>{true, true, true, false, false}));
    for (const RptColumn& c : other.cols) EXPECT_FALSE(c.CodeName);
}

// The routines: the report of the side and kind with its authority id,
// the kind's stored action emptied, the host given the module's context.
TEST_F(StdReportsTest, RoutinesOpenTheSidesReports)
{
    // Stands in for the host's windows. It accepts the filter at once and records what it was
    // shown, so the whole routine runs without a user.
    class Views : public IRptViews {
    public:
        bool runFilter(const QString& name, RptFilter& filter, const std::shared_ptr<RptRefInterface>&) override
        {
            shown << name;
            const RptFilterItem* m = filter.itemByName(QStringLiteral("iMonth"));
            // Read while the filter is being offered, so the test sees that the defaults were
            // filled in before the user would see them. A filter without the item leaves an
            // invalid variant.
            month = m ? m->varValue : QVariant();
            return true;
        }
        // The row count goes after the bar so that the test can tell an opened report with rows
        // from an empty one.
        void showReport(RptOpenReport& report) override { opened << report.def.name + u'|' + QString::number(report.rowKinds.size()); }
        void closeReport(RptOpenReport&) override {}
        QStringList shown;
        QStringList opened;
        QVariant month;
    };
    struct Case {
        Side side;
        StdReportKind kind;
        const char* name;
        const char* auth;
    };
    const QList<Case> cases{{Side::AP, StdReportKind::Detail, "应付明细账", "AP060202"},
                            {Side::AR, StdReportKind::Statement, "应收对账单", "AR060203"},
                            {Side::AR, StdReportKind::Balance, "应收余额表", "AR060204"},
                            {Side::AP, StdReportKind::Total, "应付总账表", "AP060201"}};
    for (const Case& c : cases) {
        s.side = c.side;
        Views views;
        QStringList asked;
        // The callback returns a copy of s as it stands when called, so the side set at the top of
        // the loop is the one the manager works with.
        RptManager mgr([this] { return s; });
        mgr.setViews(&views);
        // Grants everything and notes the ids asked for, which is how the authority id of each
        // report is checked.
        mgr.setRightCheck([&asked](const QString& id) {
            asked << id;
            return true;
        });
        InstallStandardReports(mgr);
        StdReportActions actions;
        actions.of(c.kind) = QStringLiteral("外币金额式");
        // A second kind gets an action too, Total when the balance table is under test and Balance
        // otherwise, to show below that only the opened kind's action is emptied.
        actions.of(StdReportKind::Balance == c.kind ? StdReportKind::Total : StdReportKind::Balance) = QStringLiteral("数量金额式");
        ShowStandardReport(mgr, s, c.kind, actions, QStringLiteral("help.qch"));
        EXPECT_EQ(views.shown, QStringList{QString::fromUtf8(c.name)});
        EXPECT_EQ(views.month, QVariant(3));
        ASSERT_EQ(views.opened.size(), 1);
        EXPECT_TRUE(views.opened.first().startsWith(QString::fromUtf8(c.name) + u'|'));
        EXPECT_NE(views.opened.first(), QString::fromUtf8(c.name) + QStringLiteral("|0"));
        EXPECT_TRUE(asked.contains(QLatin1String(c.auth))) << c.name;
        EXPECT_TRUE(actions.of(c.kind).isEmpty());
        EXPECT_FALSE((StdReportKind::Balance == c.kind ? actions.gTotalAction : actions.gBalanceAction).isEmpty());
        EXPECT_EQ(mgr.hostSys().sysId(), sideText(c.side));
        EXPECT_EQ(mgr.hostSys().connection(), s.db);
        EXPECT_EQ(mgr.hostSys().helpPath(), QStringLiteral("help.qch"));
    }
    // A new login empties every stored action.
    StdReportActions a;
    // The two integers serve only as distinct addresses: the same pointer counts as the same login
    // and keeps the actions, and another pointer empties them.
    int one = 0;
    int two = 0;
    a.watchLogin(&one);
    a.gDetailAction = QStringLiteral("金额式");
    a.watchLogin(&one);
    EXPECT_EQ(a.gDetailAction, QStringLiteral("金额式"));
    a.watchLogin(&two);
    EXPECT_TRUE(a.gDetailAction.isEmpty());
}

// The eight names get their data object, a drill-down object and their
// actions ("..." on the detail ledgers only); any other name nothing.
TEST_F(StdReportsTest, DataLibraryHandsOverTheStandardReportsOnly)
{
    clsDataLibrary lib;
    struct Asked {
        bool data = false;
        bool sub = false;
        QStringList actions;
        bool none = true;
    };
    // All the out parameters start empty, so none is true only if the call left every one of them
    // alone. The call itself returns true even for a name it does not know.
    const auto ask = [&](const QString& name) {
        std::shared_ptr<IRptDataObject> data;
        std::shared_ptr<IRptGetSub> sub;
        std::shared_ptr<RptRefInterface> ref;
        std::shared_ptr<RptFilter> filter;
        QVariant user;
        bool shield = false;
        bool high = false;
        std::shared_ptr<RptActionList> actions;
        EXPECT_TRUE(lib.GetCallBackPoint(name, data, sub, ref, filter, user, shield, actions, high));
        Asked a;
        a.data = data != nullptr;
        // The cast gives null for a missing object as well as for one of another class, so sub is
        // true only for a clsGetSub.
        a.sub = dynamic_cast<clsGetSub*>(sub.get()) != nullptr;
        a.actions = actions ? actions->actions() : QStringList();
        a.none = !data && !sub && !actions && !ref && !filter && !user.isValid() && !shield && !high;
        return a;
    };
    const QStringList four{"金额式", "外币金额式", "数量外币式", "数量金额式"};
    for (Side side : {Side::AR, Side::AP})
        for (StdReportKind kind : {StdReportKind::Total, StdReportKind::Balance, StdReportKind::Detail, StdReportKind::Statement}) {
            const Asked a = ask(StdReportName(side, kind));
            EXPECT_TRUE(a.data && a.sub);
            // On the detail ledgers "..." must come first, ahead of the four amount layouts; the
            // order is compared as well.
            EXPECT_EQ(a.actions, kind == StdReportKind::Detail ? QStringList{"..."} + four : four);
        }
    // The aging report has filter defaults of its own but still gets nothing from this library,
    // just like a name the module does not have.
    for (const char* other : {"应收账龄分析", "自定义报表"}) EXPECT_TRUE(ask(QString::fromUtf8(other)).none) << other;
}

}  // namespace
