// The receipts aging over the book of RcptAgingFixture.h: which settled
// amounts count, the reference dates and due-date sources, currencies,
// object filters, the three layouts with their rows, the bucket rules and
// the failures that keep the rows before them.
#include "analyses/RcptAging.h"
#include "analyses/RcptAgingFixture.h"
#include "platform/db/Db.h"
#include "support/ProgressLog.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>


using namespace arap;
using namespace arap::test;

namespace {

constexpr int kPartner = 0;
constexpr int kClass = 1;
constexpr int kDepartment = 3;

class RcptAgingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("aging-book-1"), fillAgingBook); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.side = Side::AR;
        s.loginDate = QDate(2026, 3, 31);
        r.start = QStringLiteral("2026-03-01");
        r.end = QStringLiteral("2026-03-31");
        r.cutOff = QDate(2026, 3, 31);
        r.currency = QStringLiteral("所有币种");
        r.buckets = LoadBillAge(s);
        object(kPartner);
        detail(kPartner);
    }

    void object(int index)
    {
        const AgingObject o = AgingObjectOf(s.side, index);
        r.cxCode = o.code;
        r.cxName = o.name;
    }
    // 0 partner, 1 inventory, 2 department, 3 person.
    void detail(int index)
    {
        const AgingDetail d = AgingDetailsOf(s.side, true).at(size_t(index));
        r.mxCode = d.code;
        r.mxName = d.name;
        r.mxAbbName = d.abbreviation;
    }

    QStringList rows()
    {
        QStringList out;
        error = RunAging(s, r, [&](const QStringList& cells) { out << cells.join(u'|'); });
        return out;
    }
    // Per data row: its code and the buckets holding an amount.
    QStringList placed()
    {
        QStringList out;
        for (const QString& row : rows()) {
            const QStringList c = row.split(u'|');
            if (c[0].startsWith(QStringLiteral("合计"))) continue;
            QString line = c[0];
            for (int k = 0; 6 + 2 * k < c.size(); ++k)
                if (!c[6 + 2 * k].isEmpty()) line += QStringLiteral(" %1:%2").arg(k).arg(c[6 + 2 * k]);
            out << line;
        }
        return out;
    }
    // Per data row: its code and total.
    QStringList totals()
    {
        QStringList out;
        for (const QString& row : rows()) {
            const QStringList c = row.split(u'|');
            if (!c[0].startsWith(QStringLiteral("合计"))) out << c[0] + u' ' + c[3];
        }
        return out;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
    AgingRequest r;
    QString error;
};

TEST_F(RcptAgingTest, IntervalsLoadedWithTheDueBucketFirst)
{
    ASSERT_EQ(r.buckets.size(), 4u);
    EXPECT_EQ(r.buckets[0].label, QStringLiteral("账期内"));
    EXPECT_EQ(r.buckets[0].bound, 0);
    EXPECT_EQ(r.buckets[3].label, QStringLiteral("60天以上"));
    s.side = Side::AP;
    EXPECT_TRUE(LoadBillAge(s).empty());
}

// Receipts R3 (before the period) and the settlement of I3 (after it), the
// 9K transfer and the undone I6 add nothing; R4's advance nets to zero.
TEST_F(RcptAgingTest, IntervalLayoutRowsPerPartner)
{
    EXPECT_EQ(rows(), (QStringList{
                          "C01|甲公司|甲|1,000.00|100.00|10.00|300.00|30.00|600.00|60.00||||",
                          "C02|乙公司|乙|700.00|||700.00|100.00||||||",
                          "C03|丙公司|丙|400.00|||||||400.00|100.00||",
                          "合计： |数量||4|||2|50.00|1|25.00|1|25.00||",
                          "合计： |金额||2,100.00|100.00|4.76|1,000.00|47.62|600.00|28.57|400.00|19.05||",
                      }));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(RcptAgingTest, ReferenceDateAndDueDateSources)
{
    struct Case {
        const char* name;
        AgingReference reference;
        bool byPartner;
        int object;
        QStringList expected;
    };
    const Case cases[] = {
        // I7 is due the day after its receipt: -1 days, still 账期内.
        {"receipt date", AgingReference::Receipt, false, kPartner, {"C01 0:300.00 1:600.00", "C02 0:700.00", "C03 2:400.00"}},
        // I7 settled on its due date: 0 days; I2 10, I1 31, I5 45 days.
        {"settlement date", AgingReference::Settlement, false, kPartner,
         {"C01 1:300.00 2:600.00", "C02 0:700.00", "C03 2:400.00"}},
        {"cut-off date", AgingReference::CutOff, false, kPartner, {"C01 1:300.00 2:600.00", "C02 1:700.00", "C03 3:400.00"}},
        // Without terms the document date is due; C03's 30 days move I5 to 02-19.
        {"partner terms", AgingReference::Receipt, true, kPartner, {"C01 1:300.00 2:600.00", "C02 0:700.00", "C03 1:400.00"}},
        // No partner behind a department: the documents' own due dates.
        {"department, partner terms", AgingReference::Receipt, true, kDepartment,
         {"01 1:600.00", "0101 2:400.00", "02 0:1,000.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.reference = c.reference;
        r.dueByPartner = c.byPartner;
        object(c.object);
        detail(c.object == kDepartment ? 2 : 0);
        EXPECT_EQ(placed(), c.expected);
    }
}

TEST_F(RcptAgingTest, CurrencyChoosesRowsAndAmounts)
{
    struct Case {
        const char* currency;
        QStringList expected;
    };
    const Case cases[] = {
        {"所有币种", {"C01 1,000.00", "C02 700.00", "C03 400.00"}},
        {"人民币", {"C01 1,000.00", "C03 400.00"}},
        {"美元", {"C02 100.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        r.currency = QString::fromUtf8(c.currency);
        EXPECT_EQ(totals(), c.expected);
    }
    EXPECT_FALSE(AgingForeign(s, QStringLiteral("所有币种")));
    EXPECT_FALSE(AgingForeign(s, QStringLiteral("人民币")));
    EXPECT_TRUE(AgingForeign(s, QStringLiteral("美元")));
}

TEST_F(RcptAgingTest, ObjectFilters)
{
    struct Case {
        const char* name;
        int object;
        const char* strCX;
        bool range;
        QStringList expected;
    };
    const Case cases[] = {
        {"one partner", kPartner, "C01", false, {"C01"}},
        {"a partner is no prefix", kPartner, "C0", false, {}},
        {"partner range", kPartner, "C01 C02", true, {"C01", "C02"}},
        {"a blank without 范围 is no range", kPartner, "C01 C02", false, {}},
        {"department and its sub-departments", kDepartment, "01", false, {"01", "0101"}},
        {"wildcards in a code match themselves", kDepartment, "0_", false, {}},
        {"department range", kDepartment, "0101 02", true, {"0101", "02"}},
        {"class prefix", kClass, "01", false, {"0101", "0102"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        object(c.object);
        detail(c.object == kDepartment ? 2 : 0);
        r.strCX = QString::fromUtf8(c.strCX);
        r.range = c.range;
        r.bMX = false;
        QStringList codes;
        for (const QString& line : totals()) codes << line.section(u' ', 0, 0);
        if (c.object == kClass) codes.removeAll(QString());  // the summary rows' codes are the classes
        EXPECT_EQ(codes, c.expected);
    }
}

TEST_F(RcptAgingTest, DetailObjectsSubtotalsAndSummaries)
{
    detail(2);  // departments of each partner
    EXPECT_EQ(totals(), (QStringList{"01 1,000.00", "02 ", "小计： C01 1,000.00", "02 700.00", "小计： C02 700.00",
                                     "0101 400.00", "小计： C03 400.00"}));
    // The advance moved to department 02 with I2 leaves it a zero total.
    EXPECT_TRUE(rows().at(1).startsWith(QStringLiteral("02|销售二部|销售二部||-300.00||300.00||")));
    r.bMX = false;
    EXPECT_EQ(totals(), (QStringList{"C01 1,000.00", "C02 700.00", "C03 400.00"}));
    EXPECT_TRUE(rows().at(0).startsWith(QStringLiteral("C01|甲公司||1,000.00|100.00|10.00|")));
}

TEST_F(RcptAgingTest, MonthLayout)
{
    r.layout = AgingLayout::Month;
    struct Case {
        const char* name;
        QDate cutOff;
        int count;
        QStringList labels, expected;
    };
    const Case cases[] = {
        {"three buckets", QDate(2026, 3, 31), 3, {"2026年3月", "2026年2月", "2026年1月以前"},
         {"C01 0:300.00 2:600.00", "C02 0:700.00", "C03 2:400.00"}},
        // March documents after a February cut-off count in February.
        {"after the cut-off month", QDate(2026, 2, 15), 2, {"2026年2月", "2026年1月以前"},
         {"C01 0:300.00 1:600.00", "C02 0:700.00", "C03 1:400.00"}},
        {"no month: one bucket", QDate(2026, 3, 31), 1, {"2026年3月以前"}, {"C01 0:900.00", "C02 0:700.00", "C03 0:400.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.buckets = MonthBuckets(c.cutOff, c.count);
        QStringList labels;
        for (const AgingBucket& b : r.buckets) labels << b.label;
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(placed(), c.expected);
    }
}

TEST_F(RcptAgingTest, DocumentLayoutSections)
{
    r.layout = AgingLayout::Document;
    // R1's advance rows sum to what it left open; R2's and R4's to nothing.
    EXPECT_EQ(rows(), (QStringList{
                          "区间0|预收款||||",
                          "C01|甲公司|甲|收款单|R1|100.00|0",
                          "本区间合计:|||||100.00|",
                          "区间0|账期内||||",
                          "C01|甲公司|甲|专用发票|I2|300.00|0",
                          "C02|乙公司|乙|专用发票|I7|700.00|-1",
                          "本区间合计:|||||1,000.00|",
                          "区间1|天数范围：1-30天||||",
                          "C01|甲公司|甲|专用发票|I1|600.00|29",
                          "本区间合计:|||||600.00|",
                          "区间2|天数范围：31-60天||||",
                          "C03|丙公司|丙|专用发票|I5|400.00|44",
                          "本区间合计:|||||400.00|",
                          "区间3|天数范围：60天以上||||",
                          "本区间合计:||||||",
                      }));
    // Nothing settled in the period: not even the section heads.
    r.start = QStringLiteral("2025-01-01");
    r.end = QStringLiteral("2025-12-31");
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(RcptAgingTest, ProgressCountsItsTwoStagesInEveryLayout)
{
    for (const AgingLayout layout : {AgingLayout::Interval, AgingLayout::Document}) {
        r.layout = layout;
        const QStringList plain = rows();
        ProgressLog log;
        int seen = 0;
        log.rowsSeen = &seen;
        QStringList out;
        EXPECT_EQ(RunAging(s, r, [&](const QStringList& cells) {
            out << cells.join(u'|');
            ++seen;
        }, log.callback()), QString());
        EXPECT_EQ(log.fault(), QString());
        EXPECT_EQ(log.texts(), (QStringList{"正在读取本期收付款", "正在计算账龄"}));
        EXPECT_EQ(log.total(), 2);
        EXPECT_EQ(log.rowsAtCall.value(1, -1), 0);
        EXPECT_EQ(out, plain);
        EXPECT_FALSE(out.isEmpty());
    }
}

TEST_F(RcptAgingTest, BucketRules)
{
    struct Case {
        qint64 days;
        int interval, document;
    };
    // Bounds 0, 30, 60 and the open last interval; days past 16 bits.
    const Case cases[] = {{-5, 0, 0}, {0, 0, 0}, {1, 1, 1}, {30, 1, 1}, {31, 2, 2}, {60, 2, 2}, {61, 3, 3}, {40000, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(IntervalBucket(r.buckets, c.days), c.interval);
        EXPECT_EQ(DocumentBucket(r.buckets, c.days), c.document);
    }
    // Bounds out of order: an interval takes what its neighbours leave.
    const std::vector<AgingBucket> odd{{"0", 0, "账期内"}, {"1", 60, "a"}, {"2", 30, "b"}, {"3", 0, "c"}};
    EXPECT_EQ(IntervalBucket(odd, 40), 1);
    EXPECT_EQ(DocumentBucket(odd, 40), 1);
    EXPECT_EQ(DocumentBucket(odd, 20), 1);

    const std::vector<AgingBucket> months = MonthBuckets(QDate(2026, 1, 31), 3);
    EXPECT_EQ(months[1].key, QStringLiteral("202512"));
    EXPECT_EQ(MonthBucket(months, QDate(2026, 1, 1)), 0);
    EXPECT_EQ(MonthBucket(months, QDate(2025, 12, 31)), 1);
    EXPECT_EQ(MonthBucket(months, QDate(2025, 11, 2)), 2);
    EXPECT_EQ(MonthBucket(months, QDate(2024, 1, 2)), 2);
    EXPECT_EQ(MonthBucket(months, QDate(2026, 7, 1)), 0);
}

// Bounds out of order in a run (I2 10, I1 31, I5 45 days to settlement):
// each amount lands once, where IntervalBucket puts it.
TEST_F(RcptAgingTest, OutOfOrderBoundsInARun)
{
    struct Case {
        const char* name;
        std::vector<AgingBucket> buckets;
        QStringList expected;
    };
    const Case cases[] = {
        // 31 is within 40: not again in the last interval for being above 20.
        {"40, 20", {{"0", 0, "账期内"}, {"1", 40, "a"}, {"2", 20, "b"}, {"3", 0, "c"}},
         {"C01 1:900.00", "C02 0:700.00", "C03 3:400.00"}},
        // 10 days pass 0 and 5 but fall within 30.
        {"5, 0, 30", {{"0", 0, "账期内"}, {"1", 5, "a"}, {"2", 0, "b"}, {"3", 30, "c"}, {"4", 0, "d"}},
         {"C01 3:300.00 4:600.00", "C02 0:700.00", "C03 4:400.00"}},
        {"due bucket only", {{"0", 0, "账期内"}}, {"C01 0:900.00", "C02 0:700.00", "C03 0:400.00"}},
    };
    r.reference = AgingReference::Settlement;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.buckets = c.buckets;
        EXPECT_EQ(placed(), c.expected);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

TEST_F(RcptAgingTest, FilterTextSplitsOnlyWithRange)
{
    struct Case {
        const char *text;
        bool range;
        const char *from, *to;
    };
    const Case cases[] = {{"C01", false, "C01", ""},          {"C01  ", false, "C01", ""},
                          {"C01 C09", true, "C01", "C09"},    {"C01 C09", false, "C01 C09", ""},
                          {"甲类 乙类", true, "甲类", "乙类"}, {"C01", true, "C01", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const AgingFilter f = AgingFilterOf(QString::fromUtf8(c.text), c.range);
        EXPECT_EQ(f.from, QString::fromUtf8(c.from));
        EXPECT_EQ(f.to, QString::fromUtf8(c.to));
    }
}

// A date no run can read stops it at C03: the rows of C01 and C02 stay.
TEST_F(RcptAgingTest, FailureKeepsTheRowsBeforeIt)
{
    Transaction t(*s.db);
    s.db->insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cDwCode", "C03"}, {"iPeriod", 3}, {"dVouchDate", "2026-02-01"},
                                  {"dRegDate", "2026-03-08"}, {"cVouchType", "48"}, {"cVouchID", "R4"},
                                  {"cCoVouchType", "26"}, {"cCoVouchID", "I9"}, {"iDAmount", agingYuan(0)},
                                  {"iCAmount", agingYuan(10)}, {"cExch_Name", "人民币"}, {"cProcStyle", "48"},
                                  {"iFlag", 0}, {"iClosesID", 14}, {"cAccountPDate", "not a date"}});
    const QStringList got = rows();
    t.rollback();
    EXPECT_EQ(got.size(), 2);
    EXPECT_TRUE(got.value(1).startsWith(QStringLiteral("C02|")));
    EXPECT_TRUE(error.startsWith(kAgingErrorText));
    EXPECT_TRUE(error.contains(QStringLiteral("I9")));
}

TEST_F(RcptAgingTest, DatabaseErrorIsAnswered)
{
    // A payment-condition table without its columns hides the real one.
    s.db->exec(QStringLiteral("CREATE TEMP TABLE PayCondition (cPayCode TEXT)"));
    r.dueByPartner = true;
    const QStringList got = rows();
    s.db->exec(QStringLiteral("DROP TABLE PayCondition"));
    EXPECT_TRUE(got.isEmpty());
    EXPECT_TRUE(error.startsWith(kAgingErrorText)) << error.toStdString();
    EXPECT_GT(error.size(), kAgingErrorText.size());
    // The work table is left in place and the next run builds it again.
    r.dueByPartner = false;
    EXPECT_EQ(rows().size(), 5);
    EXPECT_TRUE(error.isEmpty());
}

}  // namespace
