/*
 * Exercises the drawing of processing numbers on two levels. GetCancelNo is first run with a
 * scripted procedure, which needs no database and shows its defaults, its retries and its bound.
 * The fixture tests then draw from real counters, directly through Ap_Proc_CancelNo and
 * Ap_Proc_CancelNos or through GetCancelNo with the session's settings. A number is the site id
 * followed by a ten-digit counter, and each combination of kind, side and site has its own
 * counter. The last tests cover rollback, a write already open in the caller, and two sessions at
 * once.
 */
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Procedures.h"
#include "platform/suite/SysInfo.h"
#include "shell/CancelNo.h"
#include "support/SessionFixture.h"

#include <QSet>
#include <thread>

using namespace arap;

namespace {

class CancelNoTest : public test::SessionFixture {};

TEST(GetCancelNoRetry, SideDefaultsToSystemIdAndEmptyAnswersAreRetried)
{
    QStringList calls;
    int answersLeftEmpty = 1;
    // Records the arguments as kind/side/site. The post-decrement makes the first answersLeftEmpty
    // calls return an empty text: with 1, the first call is empty and the second gives the number.
    const auto proc = [&](const QString& t, const QString& f, const QString& id) {
        calls << t + QLatin1Char('/') + f + QLatin1Char('/') + id;
        return answersLeftEmpty-- > 0 ? QString() : QStringLiteral("0000000007");
    };
    EXPECT_EQ(GetCancelNo(QStringLiteral("HX"), QString(), QStringLiteral("AP"), QStringLiteral("03"), proc),
              QStringLiteral("0000000007"));
    // The empty side was replaced by the system id AP, and the retry repeats exactly the same
    // arguments.
    EXPECT_EQ(calls, QStringList({QStringLiteral("HX/AP/03"), QStringLiteral("HX/AP/03")}));

    calls.clear();
    answersLeftEmpty = 0;
    // A side that is given wins over the system id, so AP is passed on and not AR. The empty site
    // goes through as it is.
    GetCancelNo(QStringLiteral("YCF"), QStringLiteral("AP"), QStringLiteral("AR"), QString(), proc);
    EXPECT_EQ(calls.first(), QStringLiteral("YCF/AP/"));
}

TEST(GetCancelNoRetry, AlwaysEmptyRaisesInsteadOfReturningEmpty)
{
    int calls = 0;
    // Two blanks rather than an empty text: an answer of blanks must count as no number too.
    const auto proc = [&](const QString&, const QString&, const QString&) { ++calls; return QStringLiteral("  "); };
    try {
        GetCancelNo(QStringLiteral("HX"), QString(), QStringLiteral("AR"), QString(), proc);
        // Reached only if nothing was thrown; without it, a GetCancelNo that returned an empty
        // number would pass the error checks unnoticed.
        FAIL() << "no error at the bound";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kCancelNoError);
        EXPECT_EQ(e.source(), QStringLiteral("GetCancelNo"));
    }
    // The error must come after the full number of attempts, neither sooner nor later.
    EXPECT_EQ(calls, kCancelNoAttempts);
}

TEST_F(CancelNoTest, NumbersFollowKindSideAndSiteAndComeFromTheSessionsOptions)
{
    auto info = std::make_shared<SysInfo>();
    info->setSysID(QStringLiteral("AP"));
    info->setOption(QStringLiteral("RemoteID"), QStringLiteral("07"));
    g.gSysInfo = info;
    const QString a = GetCancelNo(QStringLiteral("HX"));
    const QString b = GetCancelNo(QStringLiteral("HX"));
    const QString other = GetCancelNo(QStringLiteral("ZK"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("07")));
    EXPECT_NE(a, b);
    // Comparing as text gives the numeric order because the counter part is padded to a fixed
    // width.
    EXPECT_LT(a, b);
    EXPECT_EQ(other, a);  // its own counter: the first ZK number
    // Drawing directly with AP and 07 continues the same counter at 3, which proves that
    // GetCancelNo took side and site from gSysInfo.
    EXPECT_EQ(Ap_Proc_CancelNo(db(), QStringLiteral("HX"), QStringLiteral("AP"), QStringLiteral("07")),
              QStringLiteral("070000000003"));
}

TEST_F(CancelNoTest, ABlockOfNumbersIsWhatSingleDrawsWouldGive)
{
    // A new counter starts at 1; a block moves it as many single draws would.
    EXPECT_EQ(Ap_Proc_CancelNos(db(), QStringLiteral("QB"), QStringLiteral("AR"), QString(), 3),
              (QStringList{"0000000001", "0000000002", "0000000003"}));
    EXPECT_EQ(Ap_Proc_CancelNo(db(), QStringLiteral("QB"), QStringLiteral("AR"), QString()), QStringLiteral("0000000004"));
    // Another site means another counter, so this block starts at 1 and leaves the counter without
    // a site at 4.
    EXPECT_EQ(Ap_Proc_CancelNos(db(), QStringLiteral("QB"), QStringLiteral("AR"), QStringLiteral("07"), 2),
              (QStringList{"070000000001", "070000000002"}));
    EXPECT_EQ(Ap_Proc_CancelNos(db(), QStringLiteral("QB"), QStringLiteral("AR"), QString(), 2),
              (QStringList{"0000000005", "0000000006"}));
    // A block of zero gives an empty list and must not move the counter; the next single draw is
    // therefore 7, straight after 6.
    EXPECT_TRUE(Ap_Proc_CancelNos(db(), QStringLiteral("QB"), QStringLiteral("AR"), QString(), 0).isEmpty());
    EXPECT_EQ(Ap_Proc_CancelNo(db(), QStringLiteral("QB"), QStringLiteral("AR"), QString()), QStringLiteral("0000000007"));
}

TEST_F(CancelNoTest, NumberOfARolledBackProcessingIsNeverDrawnAgain)
{
    QString first;
    {
        // The transaction ends without a commit, so the caller's work is undone at the closing
        // brace. The counter must keep its step regardless, or the second draw would repeat the
        // first number.
        Transaction t(db());
        first = GetCancelNo(QStringLiteral("HX"));
        // the processing fails: t rolls back
    }
    const QString second = GetCancelNo(QStringLiteral("HX"));
    EXPECT_NE(first, second);
    EXPECT_GT(second, first);
}

TEST_F(CancelNoTest, DrawingInsideTheCallersWriteDoesNotWaitOnItsOwnLock)
{
    Transaction t(db());
    // An uncommitted write comes first, so that the draw meets a database this very session is
    // already writing to.
    db().insertRow(QStringLiteral("arap_SchemaVersion"),
                   {{QStringLiteral("iVersion"), 99999}, {QStringLiteral("cName"), "probe"}, {QStringLiteral("dApplied"), "x"}});
    EXPECT_FALSE(GetCancelNo(QStringLiteral("HX")).isEmpty());
    t.commit();
}

TEST_F(CancelNoTest, TwoSessionsDrawingAtOnceNeverShareANumber)
{
    const QString url = account->url();
    constexpr int kPerSession = 40;
    // Each thread writes only to its own slot, and the slots are read after both joins, so no
    // mutex is needed.
    QStringList drawn[2];
    std::string failure[2];
    auto worker = [&](int i) {
        // An exception that leaves a thread function ends the whole process, so it is kept as text
        // and checked after the joins.
        try {
            auto session = Db::open(url);
            for (int n = 0; n < kPerSession; ++n) {
                Transaction t(*session);
                // Both sessions use the same kind, side and site on purpose, so that they compete
                // for one counter.
                drawn[i] << Ap_Proc_CancelNo(*session, QStringLiteral("HX"), QStringLiteral("AR"), QString());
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
    QSet<QString> all;
    for (const auto& list : drawn)
        for (const QString& n : list) all.insert(n);
    // The set drops duplicates: 2 * 40 draws must leave 80 entries, and one shared number would
    // leave 79.
    EXPECT_EQ(all.size(), 2 * kPerSession);
    EXPECT_FALSE(all.contains(QString()));
}

}  // namespace
