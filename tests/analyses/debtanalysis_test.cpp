// The debt analysis engine over the small book of DebtFixture.h: the debt
// parts, currencies, items, bounds, credit filters, top-n, the earliest
// and last business on both sides, the cells and the total row, and the
// work tables that no run leaves behind.
#include "analyses/DebtAnalysis.h"
#include "analyses/DebtFixture.h"
#include "platform/db/Db.h"
#include "support/ProgressLog.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

using namespace arap;
using namespace arap::test;

namespace {

class DebtAnalysisTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("debt-book-1"), fillDebtBook); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.side = Side::AR;
        s.loginDate = QDate(2026, 3, 31);
        o.endDate = s.loginDate;
    }

    QList<DebtRow> run(int object = kDebtPartner, const QString& item = QString(), bool mx = false)
    {
        DebtRequest r = DebtRequestFor(s.side, object);
        r.mx = mx;
        QList<DebtRow> rows;
        QueryDebt(s, r, o, item, DebtDetailColumns(r), [&](const DebtRow& row) { rows.append(row); });
        return rows;
    }
    // "FL QK HK YSK SKD" per row, amounts as the grid shows them.
    QStringList lines(int object = kDebtPartner, const QString& item = QString(), bool mx = false)
    {
        QStringList out;
        for (const DebtRow& r : run(object, item, mx))
            out << QStringList{r.fl, r.mx, r.qk.toString(), r.hk.toString(), r.ysk.toString(), r.skd.toString()}.join(u' ');
        return out;
    }
    bool workTablesExist()
    {
        for (const char* t : {kDebtWorkTable, "tmp1", "tmp2", "tmp3"}) {
            try {
                s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t));
                return true;
            } catch (const DbError&) {
            }
        }
        return false;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
    DebtSettings o;
};

TEST_F(DebtAnalysisTest, PartsUnauditedAndOnlyGoods)
{
    struct Case {
        const char* name;
        bool unaudited, other, advances;
        QStringList expected;
    };
    const Case cases[] = {
        {"posted, all parts", false, true, true,
         {"C01 C01 1700.00 2000.00 200.00 500.00", "C02 C02 1350.00 1350.00 0.00 0.00", "C04 C04 800.00 800.00 0.00 0.00",
          "C05 C05 300.00 300.00 0.00 0.00", "C03 C03 -600.00 0.00 0.00 600.00"}},
        // Unaudited invoices add to the goods debt, documents with their
        // direction, receipts against it (a payment to C02 the other way).
        {"with unaudited", true, true, true,
         {"C01 C01 1690.00 2030.00 200.00 540.00", "C02 C02 1420.00 1350.00 150.00 80.00",
          "C04 C04 1300.00 1300.00 0.00 0.00", "C05 C05 300.00 300.00 0.00 0.00", "C03 C03 -600.00 0.00 0.00 600.00"}},
        // Only 货款: C03, which has nothing but an advance, drops out, and
        // the unaudited documents and bills are not added.
        {"only goods", false, false, false,
         {"C01 C01 2000.00 2000.00 0.00 0.00", "C02 C02 1350.00 1350.00 0.00 0.00", "C04 C04 800.00 800.00 0.00 0.00",
          "C05 C05 300.00 300.00 0.00 0.00"}},
        {"only goods with unaudited", true, false, false,
         {"C01 C01 2030.00 2030.00 0.00 0.00", "C02 C02 1350.00 1350.00 0.00 0.00", "C04 C04 1300.00 1300.00 0.00 0.00",
          "C05 C05 300.00 300.00 0.00 0.00"}},
    };
    for (const Case& c : cases) {
        o.unaudited = c.unaudited;
        o.other = c.other;
        o.advances = c.advances;
        EXPECT_EQ(lines(), c.expected) << c.name;
    }
}

TEST_F(DebtAnalysisTest, CurrencyItemsAndObjects)
{
    struct Case {
        const char* name;
        const char* currency;
        int object;
        const char* item;
        QStringList expected;
    };
    const Case cases[] = {
        {"a currency: its foreign amounts only", "美元", kDebtPartner, "", {"C02 C02 100.00 100.00 0.00 0.00"}},
        {"one partner", "", kDebtPartner, "C02", {"C02 C02 1350.00 1350.00 0.00 0.00"}},
        {"a class takes its sub-classes", "", kDebtPartnerClass, "01",
         {"0101 0101 2500.00 2800.00 200.00 500.00", "0102 0102 1350.00 1350.00 0.00 0.00"}},
        {"a person by equality, not as a prefix", "", kDebtPerson, "P1", {"P1 P1 2200.00 3100.00 200.00 1100.00"}},
        {"every department", "", kDebtDepartment, "",
         {"02 02 2150.00 2150.00 0.00 0.00", "01 01 1400.00 2300.00 200.00 1100.00"}},
        {"inventory: rows without an item stay out", "", kDebtInventory, "",
         {"I1 I1 3000.00 3000.00 0.00 0.00", "I2 I2 1450.00 1450.00 0.00 0.00"}},
        {"an item without data", "", kDebtPartner, "C99", {}},
    };
    for (const Case& c : cases) {
        o.currency = QString::fromUtf8(c.currency);
        EXPECT_EQ(lines(c.object, QString::fromUtf8(c.item)), c.expected) << c.name;
    }
}

TEST_F(DebtAnalysisTest, DetailDimensions)
{
    // 存货分类 with detail: the inventory items under each class.
    DebtRequest r = DebtRequestFor(s.side, kDebtInventoryClass);
    EXPECT_TRUE(r.QH);
    r.mx = true;
    EXPECT_EQ(DebtDetailColumns(r).code, QStringLiteral("cInvCode"));
    EXPECT_EQ(lines(kDebtInventoryClass, QString(), true),
              (QStringList{"0101 I1 3000.00 3000.00 0.00 0.00", "01 I2 1450.00 1450.00 0.00 0.00"}));
    // 存货 with detail: always the partners.
    r = DebtRequestFor(s.side, kDebtInventory);
    r.mx = true;
    EXPECT_EQ(DebtDetailColumns(r).code, QStringLiteral("cDwCode"));
    EXPECT_EQ(lines(kDebtInventory, QStringLiteral("I2"), true),
              (QStringList{"I2 C04 800.00 800.00 0.00 0.00", "I2 C02 650.00 650.00 0.00 0.00"}));
    // A department with its partners.
    EXPECT_EQ(lines(kDebtDepartment, QStringLiteral("02"), true),
              (QStringList{"02 C02 1350.00 1350.00 0.00 0.00", "02 C04 800.00 800.00 0.00 0.00"}));
}

TEST_F(DebtAnalysisTest, BoundsCreditAndTop)
{
    struct Case {
        const char* name;
        std::optional<double> lower, upper;
        DebtCreditFilter credit;
        int count;
        bool high;
        bool unaudited;
        QStringList expected;
    };
    const Case cases[] = {
        // The bound tests the group's sum: C04's 800 posted and 500
        // unaudited pass a lower bound of 1000 together.
        {"lower bound on sums", 1000.0, std::nullopt, DebtCreditFilter::All, 0, true, true, {"C01", "C02", "C04"}},
        {"upper bound only", std::nullopt, 1000.0, DebtCreditFilter::All, 0, true, false, {"C04", "C05", "C03"}},
        {"both bounds", 0.0, 1350.0, DebtCreditFilter::All, 0, true, false, {"C02", "C04", "C05"}},
        // A missing or zero credit line: any positive debt is over it.
        {"over the line", std::nullopt, std::nullopt, DebtCreditFilter::Over, 0, true, false, {"C01", "C02", "C04"}},
        {"within the line", std::nullopt, std::nullopt, DebtCreditFilter::Within, 0, true, false, {"C05", "C03"}},
        {"top 2 high", std::nullopt, std::nullopt, DebtCreditFilter::All, 2, true, false, {"C01", "C02"}},
        {"top 3 low, advances first", std::nullopt, std::nullopt, DebtCreditFilter::All, 3, false, false, {"C03", "C05", "C04"}},
    };
    for (const Case& c : cases) {
        o.lower = c.lower ? std::optional(Money::fromCents(qRound64(*c.lower * 100))) : std::nullopt;
        o.upper = c.upper ? std::optional(Money::fromCents(qRound64(*c.upper * 100))) : std::nullopt;
        o.creditFilter = c.credit;
        o.count = c.count;
        o.high = c.high;
        o.unaudited = c.unaudited;
        QStringList codes;
        for (const DebtRow& r : run()) codes << r.fl;
        EXPECT_EQ(codes, c.expected) << c.name;
    }
    // The credit filter applies only while the credit columns are shown.
    o = DebtSettings{};
    o.endDate = s.loginDate;
    o.credit = false;
    o.creditFilter = DebtCreditFilter::Over;
    EXPECT_EQ(run().size(), 5);
}

TEST_F(DebtAnalysisTest, CellsAndTotalRow)
{
    o.alarm = true;
    o.count = 3;
    o.high = false;
    DebtTotals t;
    QHash<QString, QStringList> cells;
    for (const DebtRow& r : run()) {
        cells.insert(r.fl, DebtCells(s, o, r));
        t.add(r);
    }
    ASSERT_EQ(cells.size(), 3);
    const auto pick = [](const QStringList& c, std::initializer_list<int> cols) {
        QStringList out;
        for (int i : cols) out << c.at(i);
        return out.join(u'|');
    };
    const std::initializer_list<int> cols{0, 1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // A missing credit line: no line, no balance, no alarm level.
    EXPECT_EQ(pick(cells.value("C04"), cols), "C04|丁公司|丁|800.00|||800.00|100.00|||||");
    // An advance only: its share is positive against a negative debt, and a
    // negative ratio falls in no alarm band.
    EXPECT_EQ(pick(cells.value("C03"), cols), "C03|丙公司|丙|-600.00|5,000.00|5,600.00|||||600.00|100.00|");
    EXPECT_EQ(pick(cells.value("C05"), cols), "C05|戊公司|戊|300.00|2,000.00|1,700.00|300.00|100.00|||||0-100%");
    // The total of the three rows shown.
    EXPECT_EQ(pick(DebtTotalCells(t), cols), "总计|||500.00|||1,100.00|220.00|||600.00|-120.00|");

    o = DebtSettings{};
    o.endDate = s.loginDate;
    o.alarm = true;
    for (const DebtRow& r : run()) cells.insert(r.fl, DebtCells(s, o, r));
    // Over the line: a negative balance and the upper band; a zero line
    // shows no line, the whole debt as negative balance and no level.
    EXPECT_EQ(pick(cells.value("C01"), cols),
              "C01|甲公司|甲|1,700.00|1,000.00|-700.00|2,000.00|117.65|200.00|11.76|500.00|-29.41|100%以上");
    EXPECT_EQ(pick(cells.value("C02"), {6, 7, 8, 15}), "1,350.00||-1,350.00|");
    // Without the credit option cells 7 and 8 stay empty.
    o.credit = false;
    EXPECT_EQ(pick(DebtCells(s, o, run(kDebtPartner, "C01").value(0)), {7, 8}), "|");
}

TEST_F(DebtAnalysisTest, EarliestAndLastBusinessReceivables)
{
    o.earliest = true;
    o.lastBusiness = true;
    struct Case {
        bool unaudited;
        const char* code;
        const char* expected;  // cells 16-25
    };
    const Case cases[] = {
        // Two verified invoices on the last date (one after the end date
        // does not count); the last audited receipt; the earliest posted debt.
        {false, "C01", "2026-03-10|150.00|8.82|2026-02-15|500.00|-29.41|2026-01-10|3,000.00||80"},
        {true, "C01", "2026-03-20|30.00|1.78|2026-03-15|40.00|-2.37|2026-01-10|3,000.00||80"},
        // Two documents on the earliest date; with U the unaudited document
        // dated before them is the earliest.
        {false, "C02", "||||||2026-01-05|650.00||85"},
        {true, "C02", "|||2026-03-03|100.00|-7.04|2026-01-02|150.00||88"},
        // Nothing open but an advance, or a document dated after the end.
        {false, "C03", "|||2026-02-05|600.00|100.00||||"},
        {false, "C05", "|||||||||"},
        {true, "C04", "2026-03-05|500.00|38.46||||2026-03-01|800.00||30"},
    };
    for (const Case& c : cases) {
        o.unaudited = c.unaudited;
        const QStringList cells = DebtCells(s, o, run(kDebtPartner, QString::fromUtf8(c.code)).value(0));
        EXPECT_EQ(cells.mid(16).join(u'|'), QString::fromUtf8(c.expected)) << c.code << " U=" << c.unaudited;
    }
}

TEST_F(DebtAnalysisTest, EndDateBeforeTheDocuments)
{
    o.earliest = true;
    o.lastBusiness = true;
    o.endDate = QDate(2026, 1, 7);
    const QList<DebtRow> rows = run();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(DebtCells(s, o, rows[0]).mid(16).join(u'|'), "||||||2026-01-05|650.00||2");
}

TEST_F(DebtAnalysisTest, PayablesEarliestAndLastPurchase)
{
    s.side = Side::AP;
    o.earliest = true;
    o.lastBusiness = true;
    struct Case {
        bool unaudited;
        const char* expected;  // QK, then cells 16-25
    };
    const Case cases[] = {
        // The outsourcing invoice is the earliest debt; two verified
        // invoices on the last purchase date.
        {false, "1100.00|2026-03-01|200.00|18.18|2026-02-20|200.00|-18.18|2026-01-15|300.00||75"},
        // With U an unverified invoice counts, the locked one never does.
        {true, "1500.00|2026-03-05|400.00|26.67|2026-02-20|200.00|-13.33|2026-01-15|300.00||75"},
    };
    for (const Case& c : cases) {
        o.unaudited = c.unaudited;
        const QList<DebtRow> rows = run();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].qk.toString() + u'|' + DebtCells(s, o, rows[0]).mid(16).join(u'|'), QString::fromUtf8(c.expected))
            << "U=" << c.unaudited;
    }
}

TEST_F(DebtAnalysisTest, WorkTablesGoneAfterRunsAndFailures)
{
    o.earliest = true;
    o.lastBusiness = true;
    o.unaudited = true;
    EXPECT_EQ(run().size(), 5);
    EXPECT_FALSE(workTablesExist());
    // A view the last business reads, shadowed on this connection by one
    // without its columns: the run fails after the work table was made.
    s.db->exec(QStringLiteral("CREATE TEMP VIEW Ap_CloseCust_V AS SELECT 1 AS x"));
    EXPECT_THROW(run(), DbError);
    s.db->exec(QStringLiteral("DROP VIEW Ap_CloseCust_V"));
    EXPECT_FALSE(workTablesExist());
    // The next run works on the same connection.
    EXPECT_EQ(run().size(), 5);
}

TEST_F(DebtAnalysisTest, ProgressCountsTheStatementsTheSettingsRun)
{
    struct Case {
        bool unaudited, earliest, lastBusiness;
        const char* stages;
    };
    const Case cases[] = {
        {false, false, false, "正在汇总欠款|正在列出欠款"},
        {true, false, false, "正在汇总欠款|正在汇总未审核单据|正在列出欠款"},
        {true, true, true, "正在汇总欠款|正在汇总未审核单据|正在查找最早欠款|正在查找最后业务|正在列出欠款"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stages);
        o.unaudited = c.unaudited;
        o.earliest = c.earliest;
        o.lastBusiness = c.lastBusiness;
        const QStringList plain = lines();
        ProgressLog log;
        int rows = 0;
        log.rowsSeen = &rows;
        const DebtRequest r = DebtRequestFor(s.side, kDebtPartner);
        QueryDebt(s, r, o, QString(), DebtDetailColumns(r), [&](const DebtRow&) { ++rows; }, log.callback());
        EXPECT_EQ(log.fault(), QString());
        EXPECT_EQ(log.texts().join(u'|'), QString::fromUtf8(c.stages));
        EXPECT_EQ(log.total(), log.texts().size());
        // The rows come in the last stage, and the bar does not change them.
        EXPECT_EQ(log.rowsAtCall.value(log.rowsAtCall.size() - 2, -1), 0);
        EXPECT_EQ(rows, plain.size());
        EXPECT_GT(rows, 0);
    }
}

TEST_F(DebtAnalysisTest, RefusesColumnsOutsideTheObjectTable)
{
    DebtRequest r = DebtRequestFor(s.side, kDebtPartner);
    r.FLCode = QStringLiteral("cDwCode; DROP TABLE Ap_Detail");
    EXPECT_THROW(QueryDebt(s, r, o, QString(), DebtDetailColumns(DebtRequestFor(s.side, kDebtPartner)), [](const DebtRow&) {}),
                 Error);
    // An item text is bound, never spliced.
    EXPECT_TRUE(run(kDebtPartner, QStringLiteral("C01' OR '1'='1")).isEmpty());
    EXPECT_TRUE(run(kDebtPartnerClass, QStringLiteral("0%")).isEmpty());
}

}  // namespace
