// Document numbers: never handed out twice, also when two sessions save at
// the same time; typed numbers under the type's numbering rule.
#include "DocTestKit.h"

#include "platform/docsvc/DocNumbering.h"
#include "platform/docsvc/DocXml.h"
#include "shell/RsHelpers.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>

using namespace arap;
using namespace arap::test;

namespace {

class NumberingTest : public DocFixture {
protected:
    void setRule(bool manual, bool retake)
    {
        conn->exec("UPDATE arap_NumberRule SET bManual = ?, bRetake = ? WHERE CardNumber = 'R0'", {manual, retake});
    }
    // What the card's SetVoucherNo does on a new card.
    static void putNumber(Card& c, const QString& number)
    {
        for (QDomElement e : RowsetRows(c.head)) e.setAttribute("cVouchID", number);
    }
    int duplicates()
    {
        return conn->scalar("SELECT COUNT(*) FROM (SELECT cVouchID FROM Ap_Vouch GROUP BY cVouchType, cVouchID "
                            "HAVING COUNT(*) > 1) d")
            .toInt();
    }
};

TEST_F(NumberingTest, TwoSessionsSavingAtOnceNeverShareANumber)
{
    constexpr int kPerSession = 20;
    auto worker = [this](int sessionNo) {
        // An error escaping a thread would end the whole test program.
        try {
            auto bo = service("AR", sessionNo);
            for (int i = 0; i < kPerSession; ++i) {
                Card c = fill(*bo, DocSpec{});
                putNumber(c, bo->provisionalNumber("R0", c.head, "取假号"));
                QString err;
                EXPECT_TRUE(save(*bo, c, true, err)) << err;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "session " << sessionNo << ": " << e.what();
        }
    };
    std::thread a(worker, 2);
    std::thread b(worker, 3);
    a.join();
    b.join();
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Vouch").toInt(), 2 * kPerSession);
    EXPECT_EQ(duplicates(), 0);
    EXPECT_EQ(conn->scalar("SELECT COUNT(DISTINCT cOperator) FROM Ap_Vouch").toInt(), 1);
}

TEST_F(NumberingTest, TheSameProvisionalNumberOnTwoCardsGivesTwoNumbers)
{
    struct Rule {
        const char* name;
        bool manual, retake;
    };
    const Rule rules[] = {{"automatic", false, false}, {"typed kept, no retake", true, false}, {"typed kept, retake", true, true}};
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.name);
        conn->exec("DELETE FROM Ap_Vouch");
        setRule(r.manual, r.retake);
        auto first = service("AR", 1);
        auto second = service("AR", 2);
        Card a = fill(*first, DocSpec{});
        Card b = fill(*second, DocSpec{});
        const QString pa = first->provisionalNumber("R0", a.head, "取假号");
        const QString pb = second->provisionalNumber("R0", b.head, "取假号");
        EXPECT_EQ(pa, pb);
        putNumber(a, pa);
        putNumber(b, pb);
        QString err;
        ASSERT_TRUE(save(*first, a, true, err)) << err;
        ASSERT_TRUE(save(*second, b, true, err)) << err;
        EXPECT_EQ(a.value("cVouchID"), pa);
        EXPECT_NE(b.value("cVouchID"), pa);
        EXPECT_EQ(duplicates(), 0);
    }
}

TEST_F(NumberingTest, TypedNumbersFollowTheRule)
{
    auto bo = service("AR");
    QString err;
    // Kept and passed over by later draws.
    setRule(true, true);
    DocSpec spec;
    spec.number = QStringLiteral("00000002");
    Card typed = fill(*bo, spec);
    ASSERT_TRUE(save(*bo, typed, true, err)) << err;
    EXPECT_EQ(typed.value("cVouchID"), "00000002");
    QStringList drawn;
    for (int i = 0; i < 2; ++i) {
        Card c = fill(*bo, DocSpec{});
        ASSERT_TRUE(save(*bo, c, true, err)) << err;
        drawn << c.value("cVouchID");
    }
    EXPECT_EQ(drawn, QStringList({"00000001", "00000003"}));

    // A duplicate is replaced under retake ...
    Card dup = fill(*bo, spec);
    ASSERT_TRUE(save(*bo, dup, true, err)) << err;
    EXPECT_EQ(dup.value("cVouchID"), "00000004");
    // ... and refused without it.
    setRule(true, false);
    Card refused = fill(*bo, spec);
    EXPECT_FALSE(save(*bo, refused, true, err));
    EXPECT_EQ(err, "单据编号重复");
    EXPECT_TRUE(bo->allowManualNumber("R0"));
    EXPECT_FALSE(bo->retakeNumber("R0"));
    // Automatic numbering ignores a typed number.
    setRule(false, false);
    EXPECT_FALSE(bo->allowManualNumber("R0"));
    spec.number = QStringLiteral("X-1");
    Card automatic = fill(*bo, spec);
    ASSERT_TRUE(save(*bo, automatic, true, err)) << err;
    EXPECT_EQ(automatic.value("cVouchID"), "00000005");
    EXPECT_EQ(duplicates(), 0);
}

TEST_F(NumberingTest, TheRuleFollowsTheDocumentTypes)
{
    Ap_Proc_VoucherNumber(*conn, "R1", "代垫应收单");
    NumberRule r = readNumberRule(*conn, "R1");
    EXPECT_EQ(r.name, "代垫应收单");
    EXPECT_TRUE(r.manual);
    EXPECT_EQ(r.format(12), "00000012");
    Ap_Proc_VoucherNumber(*conn, "R1", "其他应收单", 1);
    EXPECT_EQ(readNumberRule(*conn, "R1").name, "其他应收单");
    Ap_Proc_VoucherNumber(*conn, "R1", QString(), 2);
    EXPECT_TRUE(readNumberRule(*conn, "R1").name.isEmpty());
    EXPECT_FALSE(readNumberRule(*conn, "R1").allowsTyping());
}

// A service reads a type's rule once and keeps it while documents are
// saved and audited; a new service, or a new card, reads the changed rule.
// The type's class is read once as well.
TEST_F(NumberingTest, AServiceReadsTheRuleOnceAndANewServiceSeesItChanged)
{
    const auto runs = [this] { return conn->statementCounts().runs + conn->counterConnection().statementCounts().runs; };
    const auto setPrefix = [this](const QString& prefix) {
        conn->exec("UPDATE arap_NumberRule SET cPrefix = ? WHERE CardNumber = 'R0'", {prefix});
    };
    setPrefix("A-");
    auto bo = service("AR");
    const Card blank = fill(*bo, DocSpec{});
    QStringList numbers;
    qint64 saveRuns[2] = {};
    qint64 auditRuns[2] = {};
    for (int i = 0; i < 2; ++i) {
        Card c{blank.head.cloneNode(true).toDocument(), blank.body.cloneNode(true).toDocument()};
        QString err;
        qint64 at = runs();
        ASSERT_TRUE(save(*bo, c, true, err)) << err;
        saveRuns[i] = runs() - at;
        numbers << c.value("cVouchID");
        at = runs();
        ASSERT_TRUE(bo->audit(auditCondition(c.value("cLink"), c.value("Zorvts"), "R0", c.value("cVouchID")), err)) << err;
        auditRuns[i] = runs() - at;
        setPrefix("B-");
    }
    EXPECT_EQ(numbers, QStringList({"A-00000001", "A-00000002"}));
    EXPECT_EQ(saveRuns[1], saveRuns[0] - 1);
    EXPECT_EQ(auditRuns[1], auditRuns[0] - 1);

    auto fresh = service("AR");
    EXPECT_EQ(create(*fresh, DocSpec{}), "R0B-00000003");
    EXPECT_EQ(create(*bo, DocSpec{}), "R0B-00000004");
}

}  // namespace

// Every draw commits on the counter file at once; a draw that left its
// statement unfinished would keep a reader open there, and the file's log
// could then never start over: it would grow by a page with every number.
TEST_F(NumberingTest, ManyDrawsLeaveTheCounterLogBounded)
{
    if (!conn->isSqlite()) GTEST_SKIP() << "the server keeps its own log";
    constexpr int kDraws = 10000;
    // SQLite starts the log over once a checkpoint has copied its default
    // 1000 pages back; a page is at most 4 KB here.
    constexpr qint64 kLogBound = 2000 * 4096;
    const NumberRule rule = readNumberRule(*conn, "R0");
    Db& counter = conn->counterConnection();
    const QString log = counter.url().path + "-wal";
    QString last;
    for (int i = 0; i < kDraws; ++i) {
        last = drawNumber(*conn, rule, "AR", {});
        // The peek is the other single-value read of the counter.
        if (i % 100 == 0) EXPECT_EQ(peekNumber(*conn, rule, "AR", {}), rule.format(i + 2));
    }
    EXPECT_EQ(last, rule.format(kDraws));
    ASSERT_TRUE(QFileInfo::exists(log));
    EXPECT_LT(QFileInfo(log).size(), kLogBound);
}
