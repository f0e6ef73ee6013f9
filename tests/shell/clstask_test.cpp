// clsTask's message behaviour over the login's claims, and the session
// objects a login installs.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/ZzPub.h"
#include "platform/suite/CmdLink.h"
#include "platform/suite/DbHelper.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/CancelNo.h"
#include "shell/Globals.h"
#include "shell/LoginSession.h"
#include "shell/clsTask.h"
#include "support/LoginEnv.h"
#include "support/ScriptedSink.h"

#include <deque>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// A login whose claim answers come from a script: refuse the test, refuse
// the take, or fail with a database error.
class ScriptedLogin : public Login {
public:
    // The base class gets an in-memory address; the tests use only the scripted claims and the
    // error state kept by Login.
    ScriptedLogin() : Login(QStringLiteral("sqlite::memory:")) {}
    enum class Answer { Grant, Refuse, Throw };
    // Answers are used up from the front, one for each claim. Once the script is empty, every
    // further claim is granted.
    std::deque<Answer> answers;
    QStringList calls;

    bool FunctionClaim(const QString& name, int mode, int) override
    {
        // Recorded before the answer is worked out, so refused and failing claims appear in the
        // list too.
        calls << QStringLiteral("%1:%2").arg(name).arg(mode);
        // The front is read before it is removed, and only if there is one, since front() on an
        // empty deque is undefined.
        const Answer a = answers.empty() ? Answer::Grant : answers.front();
        if (!answers.empty()) answers.pop_front();
        if (a == Answer::Throw) throw DbError(QStringLiteral("INSERT ..."), QStringLiteral("disk I/O error"), QStringLiteral("10"));
        // fail() records number and text in the login, and clsTask shows or hands back that text.
        if (a == Answer::Refuse) return fail(loginerr::ClaimConflict, QStringLiteral("refused: ") + name);
        return true;
    }
};

class ClsTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sink = std::make_shared<test::ScriptedSink>();
        // The sink replaces real message boxes, so a test can count them and read their text.
        g.messageSink = sink;
        scope = std::make_unique<GlobalsScope>(g);
    }
    void TearDown() override { sink->verifyPlanUsed(); }

    // The order of the members matters: scope refers to g and is declared last, so it is destroyed
    // first, while g still exists.
    Globals g;
    std::shared_ptr<test::ScriptedSink> sink;
    std::unique_ptr<GlobalsScope> scope;
};

TEST_F(ClsTaskTest, RefusalsAreShownOrHandedBackAsThePartSays)
{
    using A = ScriptedLogin::Answer;
    struct Case {
        const char* name;
        std::deque<A> answers;
        bool show;
        bool withMessage;
        bool result;
        int boxes;           // information boxes shown
        bool messageFilled;  // the argument received the text
        bool errorCleared;
    };
    // TaskBegin first tests a claim and then takes it. A refused test gives a box unless show is
    // false, even with a message argument, and clears the login's error. A refused take prefers
    // the argument over the box when show is true, and leaves the error in the login for the
    // caller. With show false, neither box nor argument is used.
    const Case cases[] = {
        {"granted", {A::Grant, A::Grant}, true, true, true, 0, false, true},
        {"test refused, shown", {A::Refuse}, true, false, false, 1, false, true},
        {"test refused, shown although a message argument is given", {A::Refuse}, true, true, false, 1, false, true},
        {"test refused quietly", {A::Refuse}, false, true, false, 0, false, true},
        {"take refused, shown", {A::Grant, A::Refuse}, true, false, false, 1, false, false},
        {"take refused into the argument", {A::Grant, A::Refuse}, true, true, false, 0, true, false},
        {"take refused quietly", {A::Grant, A::Refuse}, false, true, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new login for each row, because the call list and the last error would otherwise carry
        // over.
        ScriptedLogin login;
        login.answers = c.answers;
        // The sink is shared by all rows, so it is emptied to make the box count belong to this
        // one.
        sink->clear();
        // A marker rather than an empty text, so that clearing the argument would be noticed as
        // well.
        QString message = QStringLiteral("untouched");
        clsTask task(&login);
        EXPECT_EQ(task.TaskBegin(QStringLiteral("AR0509"), c.withMessage ? &message : nullptr, c.show), c.result);
        EXPECT_EQ(int(sink->shown().size()), c.boxes);
        for (const auto& box : sink->shown()) {
            EXPECT_EQ(box.flags, mb::Information);
            EXPECT_EQ(box.prompt, QStringLiteral("refused: AR0509"));
        }
        EXPECT_EQ(message, c.messageFilled ? QStringLiteral("refused: AR0509") : QStringLiteral("untouched"));
        EXPECT_EQ(login.LastErrorNumber() == 0, c.errorCleared);
        // The test comes first and a refused test takes nothing.
        EXPECT_EQ(login.calls.first(), QStringLiteral("AR0509:1"));
        // A refused test ends the attempt after one call; otherwise the take follows as the
        // second. The login works on its own copy of the script, so c.answers still holds the
        // first answer here.
        EXPECT_EQ(login.calls.size(), c.answers.front() == A::Refuse ? 1 : 2);
    }
}

TEST_F(ClsTaskTest, RunTimeErrorsShowTheExceptionTextInAPlainErrorBox)
{
    ScriptedLogin login;
    clsTask task(&login);
    login.answers = {ScriptedLogin::Answer::Throw};
    EXPECT_FALSE(task.TaskBegin(QStringLiteral("AR0509")));
    // Each call uses up one answer, so the script is filled again before TaskEnd.
    login.answers = {ScriptedLogin::Answer::Throw};
    EXPECT_FALSE(task.TaskEnd(QStringLiteral("AR0509")));
    ASSERT_EQ(sink->shown().size(), 2u);
    // Only the middle argument of the DbError appears in the brackets; neither the SQL statement
    // nor the error code is shown.
    EXPECT_EQ(sink->shown()[0].prompt, QStringLiteral("功能申请出现异常，原因为[disk I/O error]"));
    EXPECT_EQ(sink->shown()[1].prompt, QStringLiteral("功能释放出现异常，原因为[disk I/O error]"));
    for (const auto& box : sink->shown()) {
        EXPECT_TRUE(box.plain);
        EXPECT_EQ(box.flags, mb::Critical);
        EXPECT_EQ(box.caption, g.appTitle);
    }
    // Without a login at all, the same box.
    clsTask noLogin;
    // A clsTask built without a login uses the session's, and g has none here. That must end in
    // the error box and a false result, not in an exception for the caller.
    EXPECT_FALSE(noLogin.TaskBegin(QStringLiteral("AR0509")));
    EXPECT_TRUE(sink->shown().back().prompt.startsWith(QStringLiteral("功能申请出现异常")));
}

class SessionTest : public ClsTaskTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since InstallLogin below works on the globals it has
        // prepared.
        ClsTaskTest::SetUp();
        env.addUser(QStringLiteral("wang"), QStringLiteral("王会计"), {QStringLiteral("AR102"), QStringLiteral("AR105")});
        env.addUser(QStringLiteral("li"), QStringLiteral("李会计"), {QStringLiteral("AR102"), QStringLiteral("AR105")});
        auto login = env.login(QStringLiteral("wang"), QStringLiteral("AR"), QDate(), QStringLiteral("PC-WANG"));
        // A failed ASSERT in SetUp keeps the test body from running, so the tests may use g.gLogin
        // without checking it again.
        ASSERT_TRUE(login);
        QString reason;
        ASSERT_TRUE(InstallLogin(g, login, &reason)) << reason.toStdString();
    }

    test::LoginEnv env;
};

TEST_F(SessionTest, InstallLoginFillsTheSessionObjects)
{
    // ASSERT rather than EXPECT, because the lines below dereference these pointers.
    ASSERT_TRUE(g.gLogin && g.gSysInfo && g.gPubSvc && g.gZzPub && g.gCmdLink && g.gDb.Conn && g.gDb.DbHelper);
    EXPECT_EQ(g.userId, QStringLiteral("wang"));
    EXPECT_EQ(g.userName, QStringLiteral("王会计"));
    EXPECT_EQ(g.machineName, QStringLiteral("PC-WANG"));
    EXPECT_EQ(g.sysId, QStringLiteral("AR"));
    EXPECT_EQ(g.appTitle, QStringLiteral("应收款管理"));
    // One account connection for the session.
    EXPECT_EQ(g.gDb.Conn.get(), g.gLogin->accountDb().get());
    EXPECT_EQ(g.gDb.DbHelper->Connection().get(), g.gDb.Conn.get());
    EXPECT_EQ(g.gZzPub->DateToPeriod(QDate(env.year(), 9, 9)), 9);
    EXPECT_EQ(g.gSysInfo->OperatorName(), QStringLiteral("王会计"));
    // Processing numbers follow the session's side and options.
    EXPECT_FALSE(GetCancelNo(QStringLiteral("HX")).isEmpty());

    ReleaseLogin(g);
    // Releasing must empty the globals and also remove the login's row from the system database,
    // which the count of 0 confirms.
    EXPECT_FALSE(g.gLogin);
    EXPECT_FALSE(g.gDb.Conn);
    EXPECT_EQ(env.sys().scalar(QStringLiteral("SELECT count(*) FROM arap_Session")).toInt(), 0);
}

TEST_F(SessionTest, AnotherSessionsMonthEndIsRefusedWithItsHolder)
{
    auto other = env.login(QStringLiteral("li"), QStringLiteral("AR"), QDate(), QStringLiteral("PC-LI"));
    ASSERT_TRUE(other);
    // The clsTask is a temporary and gone after this line, yet the claim stays: it belongs to the
    // login, not to the task object.
    ASSERT_TRUE(clsTask(other.get()).TaskBegin(QStringLiteral("AR0509")));

    clsTask task;  // the session's own login
    EXPECT_FALSE(task.TaskBegin(QStringLiteral("AR0509")));
    ASSERT_EQ(sink->shown().size(), 1u);
    // Only the beginning is compared; it names the function, the holder and the machine.
    EXPECT_TRUE(sink->shown()[0].prompt.startsWith(QStringLiteral("[月末结账]正被用户[李会计]在机器[PC-LI]上使用（")))
        << sink->shown()[0].prompt.toStdString();
    // The refusal was shown to the user, so it must not remain in the login as a pending error.
    EXPECT_EQ(g.gLogin->LastErrorNumber(), 0);

    // Quietly, as the initial-settings command probes its claims.
    EXPECT_FALSE(task.TaskBegin(QStringLiteral("AR0509"), nullptr, false));
    EXPECT_EQ(sink->shown().size(), 1u);

    EXPECT_FALSE(task.TaskEnd(QStringLiteral("AR0509")));  // not held: no message
    EXPECT_EQ(sink->shown().size(), 1u);
    // The same claim succeeds as soon as its holder lets go, so the earlier refusals left nothing
    // behind that blocks this session.
    EXPECT_TRUE(clsTask(other.get()).TaskEnd(QStringLiteral("AR0509")));
    EXPECT_TRUE(task.TaskBegin(QStringLiteral("AR0509")));
    EXPECT_TRUE(task.TaskEnd(QStringLiteral("AR0509")));
}

}  // namespace
