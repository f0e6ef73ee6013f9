// The commands of bad debts through the dispatcher: the guards of the
// provision, of the period and of the payables side, and the window that
// is open already.
#include "DispatcherFixture.h"
#include "platform/suite/SysInfo.h"
#include "shell/windows/Forms.h"

namespace arap::test::dispatcher {
namespace {

// Walks the provision command through its refusals and its two windows by changing the method in
// AccInformation and the parameters in Ar_BadPara and Ar_BadAge between dispatches.
TEST_F(DispatcherTest, BadDebtProvisionGuardsByMethodPeriodAndSetUp)
{
    open();
    auto acc = env.account();
    // The method is written straight to the table, so g.gSysInfo has to be refreshed before the
    // next dispatch or it could still hold the previous case's method.
    const auto method = [&](int m) {
        acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = 'AR' AND cName = 'BadAccStyle'"),
                  {QString::number(m)});
        g.gSysInfo->Refresh();
    };
    struct Case {
        // Either window or message is set and the other is null; a null window means the dispatch
        // must be refused.
        const char* name;
        int method;
        std::function<void()> prepare;
        const char* window;
        const char* message;
    };
    // The order matters, because each case keeps the tables as the earlier ones left them. Method
    // 2 is first refused, opens frmBpre once iJtStyle is 2, and is refused again once dJtDate lies
    // in 2025. The first aging case clears that date, so the year's provision no longer stops it
    // and the missing interval does.
    const Case cases[] = {
        {"direct write-off cannot provide", 4, [] {}, nullptr, "直接转销法不能计提坏账。"},
        {"parameters of another method", 2, [] {}, nullptr, "请您先进行坏账的初始设置\n请在 设置 ▸ 初始设置 ▸ 坏账准备设置 中"},
        {"percentage of sales", 2,
         [&] { acc->exec(QStringLiteral("UPDATE Ar_BadPara SET iJtStyle = 2")); }, "frmBpre", nullptr},
        {"already provided this year", 2,
         [&] { acc->exec(QStringLiteral("UPDATE Ar_BadPara SET dJtDate = '2025-02-28'")); }, nullptr,
         "本年度已计提过坏账"},
        {"aging without intervals", 3,
         [&] { acc->exec(QStringLiteral("UPDATE Ar_BadPara SET iJtStyle = 3, dJtDate = NULL")); }, nullptr,
         "请您先进行坏账的初始设置\n请在 设置 ▸ 初始设置 ▸ 坏账准备设置 中"},
        {"aging", 3,
         [&] {
             // This one interval is all that differs from the case before: the same method 3 and
             // iJtStyle 3 now open frmAge2 instead of being refused.
             acc->insertRow(QStringLiteral("Ar_BadAge"), {{QStringLiteral("cNum"), QStringLiteral("01")},
                                                          {QStringLiteral("iCount"), 30},
                                                          {QStringLiteral("cDays"), QStringLiteral("1-30")},
                                                          {QStringLiteral("iRate"), 1.0}});
         },
         "frmAge2", nullptr},
        {"no parameters at all", 1, [&] { acc->exec(QStringLiteral("DELETE FROM Ar_BadPara")); }, nullptr,
         "请您先进行坏账的初始设置\n请在 设置 ▸ 初始设置 ▸ 坏账准备设置 中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        method(c.method);
        reset();
        dispatch(QStringLiteral("AR1020601"));
        if (c.window) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened.front().name, QLatin1String(c.window));
            EXPECT_TRUE(opened.front().claimHeld);
            // Of the two windows expected here, frmAge2 must be modal and frmBpre must not.
            EXPECT_EQ(opened.front().modal, QLatin1String(c.window) == QLatin1String("frmAge2"));
            if (c.method == 2) {
                // Three columns, one for each caption in the header string below.
                EXPECT_EQ(opened.front().members.value(QStringLiteral("GridCols")).toInt(), 3);
                EXPECT_EQ(opened.front().members.value(QStringLiteral("GridHeader")).toString(),
                          QStringLiteral("^   销售总额   |^   计提比率   |^   坏账准备   "));
            }
        } else {
            EXPECT_TRUE(opened.empty());
            ASSERT_EQ(sink().prompts().size(), 1);
            // Only the beginning is compared, so a table entry may stop before the end of the text
            // shown.
            EXPECT_TRUE(sink().prompts().front().startsWith(QString::fromUtf8(c.message))) << sink().prompts().front().toStdString();
            if (c.method == 1) SnapMessage(sink().shown().front(), "baddebt-setup-refusal.png");
        }
        // Nothing stays claimed, the aging case without intervals included.
        EXPECT_EQ(claimsHeld(), 0);
    }
}

// Two logins in one test: 15 March against a start on 1 May is too early, then 10 February against
// a start on 1 January passes that check and meets the closed month instead.
TEST_F(DispatcherTest, APeriodBeforeTheStartOrAlreadyClosedRefusesTheBadDebtFunctions)
{
    {
        auto acc = env.account();
        SetSystemStartDate(*acc, QStringLiteral("AR"), QDate(2025, 5, 1));
    }
    open(QStringLiteral("AR"), QStringLiteral("boss"), QDate(2025, 3, 15));
    for (const char* id : {"AR1020601", "AR1020602", "AR1020603"}) {
        SCOPED_TRACE(id);
        reset();
        dispatch(QLatin1String(id));
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("系统登录在启用日期之前，不能执行此项功能！")});
    }
    // The query checks no period.
    reset();
    dispatch(QStringLiteral("AR1020604"));
    EXPECT_EQ(opened.size(), 1u);

    // A login in a closed month.
    delete m_main.data();
    // Ends the first session by hand so that a second can open on fresh globals. The framework
    // calls TearDown again after the test, for the second session.
    TearDown();
    g = Globals();
    {
        auto acc = env.account();
        SetSystemStartDate(*acc, QStringLiteral("AR"), QDate(2025, 1, 1));
    }
    open(QStringLiteral("AR"), QStringLiteral("boss"), QDate(2025, 2, 10));
    // The month of the second login, 10 February.
    QVariant month = 2;
    ASSERT_TRUE(login->GetAccInfo(202, month));
    g.gSysInfo->Refresh();
    for (const char* id : {"AR1020601", "AR1020602", "AR1020603"}) {
        SCOPED_TRACE(id);
        reset();
        dispatch(QLatin1String(id));
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("系统登录月份已经结账，不能执行此项功能！")});
    }
    EXPECT_EQ(claimsHeld(), 0);
}

TEST_F(DispatcherTest, AnOpenBadDebtWindowComesToTheFrontInsteadOfASecond)
{
    open();
    // A bare widget registered under the window's name is enough to count as the open window. The
    // test checks that no second one opens and nothing is said.
    QWidget occur;
    occur.setObjectName(QStringLiteral("frmBoccur"));
    RegisterForm(&occur);
    reset();
    dispatch(QStringLiteral("AR1020602"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(sink().shown().empty());

    // Provision: either of its windows open stops it.
    QWidget ages;
    ages.setObjectName(QStringLiteral("frmAge"));
    RegisterForm(&ages);
    dispatch(QStringLiteral("AR1020601"));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(claimsHeld(), 0);
}

TEST_F(DispatcherTest, BadDebtOccurrenceUnderDirectWriteOffNeedsNoParameters)
{
    open();
    auto acc = env.account();
    // The parameters stay deleted for both halves: with method 4 the occurrence opens without
    // them, with method 1 the recovery is refused.
    acc->exec(QStringLiteral("DELETE FROM Ar_BadPara"));
    acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = '4' WHERE cSysID = 'AR' AND cName = 'BadAccStyle'"));
    g.gSysInfo->Refresh();
    reset();
    dispatch(QStringLiteral("AR1020602"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().name, QStringLiteral("frmBoccur"));
    // Recovery without parameters under another method is refused.
    acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = '1' WHERE cSysID = 'AR' AND cName = 'BadAccStyle'"));
    g.gSysInfo->Refresh();
    reset();
    dispatch(QStringLiteral("AR1020603"));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(sink().prompts().size(), 1);
    EXPECT_TRUE(sink().prompts().front().startsWith(kSetup + QStringLiteral("\n请在 设置 ▸ 初始设置 ▸ 坏账准备设置")));
}

// Ids without a command on this side are ignored silently, with neither a window nor a prompt. The
// id with a leading space shows that ids are not trimmed before they are matched.
TEST_F(DispatcherTest, BadDebtIdsOfThePayablesSideAndUnknownIdsDoNothing)
{
    open();
    for (const char* id : {"AP1020601", "AP1020602", "AP1020603", "AP1020604", "AR10211", "AR99999", " AR10301", "",
                           "SAVEME", "CANCELME"}) {
        SCOPED_TRACE(id);
        reset();
        dispatch(QLatin1String(id));
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(sink().shown().empty());
    }
}

}  // namespace
}  // namespace arap::test::dispatcher
