// The session forms engines call: processing numbers, local amounts and
// cash-discount rates on a session's own connection, with no installed
// session anywhere.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Procedures.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/suite/CashDiscount.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QSet>
#include <thread>

using namespace arap;
using namespace arap::test;

namespace {

// A text Money cannot hold throws rather than reading an empty value.
Money money(const char* text) { return Money::parse(QString::fromLatin1(text)).value(); }

// Gives each test an account database, a system info set to AR and a session joining the two. The
// system info is shared by pointer, so an option set on info later is seen by sessions already
// made.
class SessionFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<TestDatabase>(SchemaKind::Account);
        info = std::make_shared<SysInfo>();
        info->setSysID(QStringLiteral("AR"));
        s = sessionOn(account->connect());
    }
    // Every call takes over a connection of its own but shares the one system info. The worker
    // threads call this too, and it only reads the fixture.
    Session sessionOn(std::unique_ptr<Db> conn) const
    {
        Session made;
        made.db = std::move(conn);
        made.sysInfo = info;
        return made;
    }
    void add(const char* table, std::initializer_list<std::pair<const char*, SqlValue>> values)
    {
        ColumnValues cv;
        for (const auto& [k, v] : values) cv.emplace_back(QString::fromLatin1(k), v);
        s.db->insertRow(QString::fromLatin1(table), cv);
    }

    // The session comes last among the members, so its connection is released before the database
    // is destroyed.
    std::unique_ptr<TestDatabase> account;
    std::shared_ptr<SysInfo> info;
    Session s;
};

TEST_F(SessionFormsTest, ProcessingNumbersAreNeverDrawnTwiceAcrossSessionsOrAfterARollback)
{
    info->setOption(QStringLiteral("RemoteID"), QStringLiteral("07"));
    const QString first = GetCancelNo(s, QStringLiteral("HX"));
    // The number is the remote id followed by a counter of ten digits: "07" and "0000000001".
    EXPECT_EQ(first, QStringLiteral("070000000001"));
    QString rolledBack;
    {
        // The inner block matters: t is destroyed at its end without a commit, so the rollback is
        // done before the next number is drawn.
        Transaction t(*s.db);
        rolledBack = GetCancelNo(s, QStringLiteral("HX"));
        // the processing fails: t rolls back, its number stays spent
    }
    const QString after = GetCancelNo(s, QStringLiteral("HX"));
    // The numbers are compared as text. That follows their numeric order because they share the
    // prefix and have the same length.
    EXPECT_GT(rolledBack, first);
    EXPECT_GT(after, rolledBack);
    // Another kind and another side count on their own.
    EXPECT_EQ(GetCancelNo(s, QStringLiteral("ZK")), QStringLiteral("070000000001"));
    EXPECT_EQ(GetCancelNo(s, QStringLiteral("HX"), QStringLiteral("AP")), QStringLiteral("070000000001"));

    // Two sessions, each drawing inside its own writes at once.
    constexpr int kPerSession = 30;
    // Each worker writes only its own slot, and the slots are read after both joins, so no lock is
    // needed.
    QStringList drawn[2];
    std::string failure[2];
    auto worker = [&](int i) {
        // An exception leaving a thread function would end the whole program, so it is kept as
        // text and checked after the join.
        try {
            const Session mine = sessionOn(account->connect());
            for (int n = 0; n < kPerSession; ++n) {
                Transaction t(*mine.db);
                drawn[i] << GetCancelNo(mine, QStringLiteral("HX"));
                // With n from 0 to 29 this skips the commit ten times per worker; those numbers
                // count as spent like the twenty committed ones.
                if (n % 3 == 0) continue;  // every third write rolls back
                t.commit();
            }
        } catch (const std::exception& e) {
            failure[i] = e.what();
        }
    };
    std::thread a(worker, 0), b(worker, 1);
    a.join();
    b.join();
    EXPECT_EQ(failure[0], "");
    EXPECT_EQ(failure[1], "");
    QSet<QString> all{first, rolledBack, after};
    for (const auto& list : drawn)
        for (const QString& n : list) all.insert(n);
    // A set drops duplicates, so 3 + 2 * 30 = 63 is reached only if no number was drawn twice. The
    // ZK and AP numbers stay out because they repeat 070000000001 by design.
    EXPECT_EQ(all.size(), 3 + 2 * kPerSession);
}

TEST_F(SessionFormsTest, ProcessingNumbersNeedAConnectionAndFollowTheSideWithoutSystemInfo)
{
    Session bare;
    bare.side = Side::AP;
    // Caught by hand rather than with EXPECT_THROW, since the error number has to be checked as
    // well.
    try {
        GetCancelNo(bare, QStringLiteral("HX"));
        FAIL() << "drawn without a connection";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kCancelNoError);
    }
    bare.db = account->connect();
    const QString n = GetCancelNo(bare, QStringLiteral("HX"));
    // Without system info there is no remote id in front, so the counter stands alone.
    EXPECT_EQ(n, QStringLiteral("0000000001"));
    // Drawing for AP through the other connection gives 2, which shows that the bare session
    // counted under its own side and that the count lives in the database.
    EXPECT_EQ(Ap_Proc_CancelNo(*s.db, QStringLiteral("HX"), QStringLiteral("AP"), QString()),
              QStringLiteral("0000000002"));
}

TEST_F(SessionFormsTest, LocalAmountsOfEachKindOfCurrency)
{
    // bcal decides the direction: 1 multiplies the amount by the rate, 0 divides by it.
    add("foreigncurrency", {{"cexch_name", "美元"}, {"cexch_code", "USD"}, {"bcal", 1}, {"idec", 4}});
    add("foreigncurrency", {{"cexch_name", "日元"}, {"cexch_code", "JPY"}, {"bcal", 0}, {"idec", 0}});
    s.localCurrency = QStringLiteral("人民币");
    struct Case {
        const char* name;
        Money amount;
        QString currency;
        double rate;
        int decimals;
        Money want;
    };
    // Rounding comes after the conversion: 100.0055 * 7 = 700.0385 gives 700.04, while rounding
    // first would give 100.01 * 7 = 700.07. The local currency skips both rate and rounding, so
    // 100.0055 comes back whole despite rate 7 and 2 decimals.
    const Case cases[] = {
        {"local currency, unrounded", money("100.0055"), QStringLiteral("人民币"), 7.0, 2, money("100.0055")},
        {"no currency is the local one", money("100.0055"), QString(), 7.0, 2, money("100.0055")},
        {"local currency padded", money("-3.3333"), QStringLiteral(" 人民币 "), 2.0, 0, money("-3.3333")},
        {"multiplying currency", money("100.0055"), QStringLiteral("美元"), 7.0, 2, money("700.04")},
        {"multiplying, negative, half away", money("-0.125"), QStringLiteral("美元"), 1.0, 2, money("-0.13")},
        {"dividing currency", money("100"), QStringLiteral("日元"), 8.0, 2, money("12.5")},
        {"dividing, rounded once", money("200"), QStringLiteral("日元"), 3.0, 2, money("66.67")},
        {"rate 0 counts as 1", money("100"), QStringLiteral("美元"), 0.0, 2, money("100")},
        {"rate 0 when dividing", money("42.425"), QStringLiteral("日元"), 0.0, 2, money("42.43")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToNatAmount(s, c.amount, c.currency, c.rate, c.decimals), c.want);
    }
    // The session's own local currency counts, not a fixed name.
    s.localCurrency = QStringLiteral("美元");
    EXPECT_EQ(ToNatAmount(s, money("100.0055"), QStringLiteral("美元"), 7.0, 2), money("100.0055"));
}

TEST_F(SessionFormsTest, CashDiscountRateAtEachTermsLimit)
{
    // Each pair of columns is one term: 3 percent up to day 10, then 2 up to day 20, 1 up to day
    // 30 and 0.5 up to day 45.
    add("PayCondition", {{"cPayCode", "01"}, {"cPayName", "3/10,2/20,1/30,0.5/45"}, {"iPayCreDays", 60},
                         {"iPayFaDays1", 10}, {"iPayFaRate1", 3.0}, {"iPayFaDays2", 20}, {"iPayFaRate2", 2.0},
                         {"iPayFaDays3", 30}, {"iPayFaRate3", 1.0}, {"iPayFaDays4", 45}, {"iPayFaRate4", 0.5}});
    info->setOption(QStringLiteral("DispCurAgio"), QStringLiteral("True"));
    struct Case {
        const char* name;
        int days;
        double rate;
    };
    // Each limit belongs to its own term: day 10 still earns 3.0, and day 11 falls to 2.0.
    const Case cases[] = {
        {"paid at once", 0, 3.0},          {"first limit", 10, 3.0},  {"a day past it", 11, 2.0},
        {"second limit", 20, 2.0},         {"a day past it", 21, 1.0}, {"third limit", 30, 1.0},
        {"a day past it", 31, 0.5},        {"fourth limit", 45, 0.5},  {"after every term", 46, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(GetAgioRate(s, QStringLiteral("01"), c.days), c.rate);
    }
    EXPECT_DOUBLE_EQ(GetAgioRate(s, QStringLiteral(" 01 "), 5), 3.0);
    EXPECT_DOUBLE_EQ(GetAgioRate(s, QStringLiteral("99"), 5), 0.0);

    // With the option off the same condition and day that gave 3.0 give 0. The change goes through
    // info and reaches s without rebuilding it.
    info->setOption(QStringLiteral("DispCurAgio"), QStringLiteral("False"));
    EXPECT_DOUBLE_EQ(GetAgioRate(s, QStringLiteral("01"), 5), 0.0);
    Session withoutInfo = s;
    // Only the copy lets go of the system info; s and the fixture keep theirs.
    withoutInfo.sysInfo.reset();
    EXPECT_DOUBLE_EQ(GetAgioRate(withoutInfo, QStringLiteral("01"), 5), 0.0);
}

}  // namespace
