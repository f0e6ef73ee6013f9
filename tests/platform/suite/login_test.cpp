// Logging in: refusals, the stored password, the interactive dialog, portal
// tickets, re-register, account information and the session's heartbeat.
#include "platform/db/Db.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/Login.h"
#include "platform/suite/SessionStore.h"
#include "support/LoginEnv.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// Answers the dialog from a script; records the refusal texts it was shown.
class ScriptedPrompt : public ILoginPrompt {
public:
    // One scripted reply. With ok false the dialog counts as dismissed and the other members are
    // ignored. A date left at its default is invalid, and the login date already in the fields
    // then stays as it was.
    struct Answer {
        bool ok = true;
        QString user;
        QString password;
        QDate date;
    };
    // Consumed from the front, one answer per opening of the dialog. An empty queue counts as a
    // cancel, so a prompt without answers is the shortest way to script a user who gives up.
    std::deque<Answer> answers;
    // Gets one entry per opening, empty texts included, so its size tells how many times the
    // dialog was shown.
    QStringList shownErrors;
    QList<AccountSetChoice> lastChoices;

    // Records the text and the choices before looking at the script, so an opening that ends in a
    // cancel is counted too. On false the fields are left untouched.
    bool ask(const QList<AccountSetChoice>& choices, LoginFields& fields, const QString& errorText) override
    {
        shownErrors << errorText;
        lastChoices = choices;
        if (answers.empty()) return false;
        // A copy, because pop_front destroys the front element and a reference to it would dangle
        // in the lines below.
        const Answer a = answers.front();
        answers.pop_front();
        if (!a.ok) return false;
        fields.userId = a.user;
        fields.password = a.password;
        if (a.date.isValid()) fields.loginDate = a.date;
        return true;
    }
};

// GoogleTest builds a new fixture object for every test, so the users, sessions and tickets one
// test makes through env do not depend on another test having run first.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ordinary user of these tests. The next one, boss, is added with the last argument
        // true, which makes it the supervisor that the session test expects from IsSupervisor.
        env.addUser(QStringLiteral("zhang"), QStringLiteral("张三"));
        env.addUser(QStringLiteral("boss"), QStringLiteral("老板"), {}, true);
    }

    // Counts rows in the system database instead of asking a Login, so a test can show that a
    // refusal left no session behind or that LogOut really removed the row.
    int sessionsOf(const QString& user)
    {
        return env.sys().scalar(QStringLiteral("SELECT count(*) FROM arap_Session WHERE cUser_Id = ?"), {user}).toInt();
    }

    test::LoginEnv env;
};

// Feeds a table of bad entries to LogInWith. Each must fail with its own error number, with a text
// that names the cause, and without leaving a session row.
TEST_F(LoginTest, RefusalsSayWhatIsWrong)
{
    // This user gets a password and the account set before being disabled. The disabled flag is
    // then the one thing left that can stop the login.
    admin::addUser(env.sys(), QStringLiteral("off"), QStringLiteral("停用者"), false);
    admin::setPassword(env.sys(), QStringLiteral("off"), test::LoginEnv::password(QStringLiteral("off")));
    admin::allowAccountSet(env.sys(), QStringLiteral("off"), env.accId);
    admin::setDisabled(env.sys(), QStringLiteral("off"), true);
    // This user has a valid password but no allowAccountSet call, so the refusal has to come from
    // the missing permission on the account set.
    admin::addUser(env.sys(), QStringLiteral("other"), QStringLiteral("外人"), false);
    admin::setPassword(env.sys(), QStringLiteral("other"), test::LoginEnv::password(QStringLiteral("other")));

    // A password of "*" means the user's right password, filled in by the loop below. The expected
    // text is a fragment, compared with contains and not as a whole.
    struct Case {
        const char* name;
        QString user;
        QString password;
        int year;
        QDate date;
        int error;
        QString textContains;
    };
    const int y = env.year();
    // The first three rows share one number and one text, so the answer does not reveal whether a
    // user exists. The two date rows lie one day outside the year: 31 December of y - 1 and 1
    // January of y + 1. The last row takes both year and date from y + 1, so the date fits the
    // year and only the absent account set year is left to refuse.
    const Case cases[] = {
        {"wrong password", QStringLiteral("zhang"), QStringLiteral("nope"), y, QDate(y, 3, 1), loginerr::BadCredentials,
         QStringLiteral("用户名或口令不正确")},
        {"unknown user answers alike", QStringLiteral("ghost"), QStringLiteral("nope"), y, QDate(y, 3, 1),
         loginerr::BadCredentials, QStringLiteral("用户名或口令不正确")},
        {"empty password", QStringLiteral("zhang"), QStringLiteral(""), y, QDate(y, 3, 1), loginerr::BadCredentials,
         QStringLiteral("用户名或口令不正确")},
        {"disabled user", QStringLiteral("off"), QStringLiteral("*"), y, QDate(y, 3, 1), loginerr::UserDisabled,
         QStringLiteral("用户[off]已被停用")},
        {"account set not allowed", QStringLiteral("other"), QStringLiteral("*"), y, QDate(y, 3, 1), loginerr::AccountSetDenied,
         QStringLiteral("用户[other]无权进入账套[001]")},
        {"date before the year", QStringLiteral("zhang"), QStringLiteral("*"), y, QDate(y - 1, 12, 31), loginerr::DateOutsideYear,
         QStringLiteral("登录日期[%1-12-31]不在账套[001]的[%2]会计年度内").arg(y - 1).arg(y)},
        {"date after the year", QStringLiteral("zhang"), QStringLiteral("*"), y, QDate(y + 1, 1, 1), loginerr::DateOutsideYear,
         QStringLiteral("不在账套[001]的[%1]会计年度内").arg(y)},
        {"year without account set", QStringLiteral("zhang"), QStringLiteral("*"), y + 1, QDate(y + 1, 3, 1),
         loginerr::NoAccountSet, QStringLiteral("账套[001]没有[%1]年度").arg(y + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Login for each row, so an error number or text cannot be left over from the row
        // before.
        Login login(env.systemUrl());
        LoginFields f{env.accId, c.year, c.user,
                      c.password == QLatin1String("*") ? test::LoginEnv::password(c.user) : c.password, c.date};
        EXPECT_FALSE(login.LogInWith(QStringLiteral("AR"), f));
        EXPECT_FALSE(login.isLoggedIn());
        EXPECT_EQ(login.LastErrorNumber(), c.error);
        EXPECT_TRUE(login.LastErrorText().contains(c.textContains)) << login.LastErrorText().toStdString();
        EXPECT_EQ(sessionsOf(c.user), 0);
    }
}

// Checks the stored form first and the behaviour after: the hash has the argon2id prefix, the
// plain password is in no column, equal passwords give unequal hashes, and a changed password
// shuts out the former one.
TEST_F(LoginTest, StoresOnlyAnArgon2idHashOfThePassword)
{
    const QString hash =
        env.sys().scalar(QStringLiteral("SELECT cPassHash FROM UA_User WHERE cUser_Id = ?"), {QStringLiteral("zhang")})
            .toString();
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
    RecordSet row = env.sys().query(QStringLiteral("SELECT * FROM UA_User WHERE cUser_Id = ?"), {QStringLiteral("zhang")});
    // Looks through every column of the row and not just cPassHash, so a plain copy kept in some
    // other column would be found as well.
    for (int i = 0; i < row.fieldCount(); ++i)
        EXPECT_FALSE(row.field(i).toString().contains(test::LoginEnv::password(QStringLiteral("zhang"))));

    // Two users with the same password get different hashes (own salt).
    admin::setPassword(env.sys(), QStringLiteral("boss"), test::LoginEnv::password(QStringLiteral("zhang")));
    // Both users now have the password zhang had when hash was read. With an unsalted hash the two
    // values would be equal, and equal rows would show who shares a password.
    EXPECT_NE(env.sys().scalar(QStringLiteral("SELECT cPassHash FROM UA_User WHERE cUser_Id = 'boss'")).toString(), hash);

    // A new password replaces the old one.
    admin::setPassword(env.sys(), QStringLiteral("zhang"), QStringLiteral("second secret"));
    Login login(env.systemUrl());
    // Still the first password, which must fail after the change. The same fields are then tried
    // with the new one, so the password is the only difference between the refusal and the
    // success.
    LoginFields f{env.accId, env.year(), QStringLiteral("zhang"), test::LoginEnv::password(QStringLiteral("zhang")),
                  QDate(env.year(), 2, 1)};
    EXPECT_FALSE(login.LogInWith(QStringLiteral("AR"), f));
    f.password = QStringLiteral("second secret");
    EXPECT_TRUE(login.LogInWith(QStringLiteral("AR"), f)) << login.LastErrorText().toStdString();
}

// Qt may call a message handler from any thread, so access to g_log goes through this mutex.
QMutex g_logMutex;
QStringList g_log;
// Has the signature of QtMessageHandler and is a free function because Qt takes a plain function
// pointer. That is also why the list it fills is a global.
void collect(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    QMutexLocker lock(&g_logMutex);
    g_log << msg;
}

// Collects what is logged during a good login, a refused login and a password change, then
// searches each line for the password.
TEST_F(LoginTest, NoPasswordReachesTheLog)
{
    const QString secret = test::LoginEnv::password(QStringLiteral("zhang"));
    // The handler is global to the process. The former one is kept and put back after the block,
    // or later tests would go on writing into g_log.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    // Switches on all message levels of the arap categories, debug included, so that detailed
    // lines are searched too and not dropped by the default filter.
    QLoggingCategory::setFilterRules(QStringLiteral("arap.*=true"));
    {
        // The block ends the lifetime of both local logins while the collector is still installed,
        // so lines written when they go out of scope are caught as well.
        auto ok = env.login(QStringLiteral("zhang"));
        Login bad(env.systemUrl());
        // The wrong password is the right one with an x appended. A log line that printed the
        // rejected entry would therefore contain secret and fail the check below.
        bad.LogInWith(QStringLiteral("AR"), {env.accId, env.year(), QStringLiteral("zhang"), secret + QStringLiteral("x"),
                                             QDate(env.year(), 2, 1)});
        admin::setPassword(env.sys(), QStringLiteral("zhang"), secret);
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QMutexLocker lock(&g_logMutex);
    // Guards the loop below, which would pass without checking anything if no line had been
    // collected.
    EXPECT_FALSE(g_log.isEmpty());  // the login is logged, without its password
    for (const QString& line : g_log) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

// Follows a login from the values on the Login object to its row in arap_Session, then through
// LogOut, which must remove the row. The second login checks that the supervisor flag and the
// subsystem name depend on the user and the side.
TEST_F(LoginTest, SuccessfulLoginRecordsTheSessionAndTheUsersValues)
{
    auto login = env.login(QStringLiteral("zhang"), QStringLiteral("AR"), QDate(env.year(), 5, 20), QStringLiteral("PC-7"));
    ASSERT_TRUE(login) << env.lastError().toStdString();
    EXPECT_EQ(login->UserId(), QStringLiteral("zhang"));
    EXPECT_EQ(login->UserName(), QStringLiteral("张三"));
    EXPECT_FALSE(login->IsSupervisor());
    EXPECT_EQ(login->YearText(), QString::number(env.year()));
    EXPECT_EQ(login->LoginDate(), QDate(env.year(), 5, 20));
    EXPECT_EQ(login->SubSysName(), QStringLiteral("应收"));
    EXPECT_FALSE(login->AccountConnectString().isEmpty());
    // The tag is built from the session number, so session 12 gives WS12. The row must carry the
    // same text, as checked below.
    EXPECT_EQ(login->WorkStationTag(), QStringLiteral("WS%1").arg(login->SessionId()));
    RecordSet s = env.sys().query(QStringLiteral("SELECT * FROM arap_Session WHERE iSession = ?"), {login->SessionId()});
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(s[QStringLiteral("cMachine")].toString(), QStringLiteral("PC-7"));
    EXPECT_EQ(s[QStringLiteral("cSysID")].toString(), QStringLiteral("AR"));
    EXPECT_EQ(s[QStringLiteral("cWorkStation")].toString(), login->WorkStationTag());

    login->LogOut();
    EXPECT_FALSE(login->isLoggedIn());
    EXPECT_EQ(sessionsOf(QStringLiteral("zhang")), 0);

    auto ap = env.login(QStringLiteral("boss"), QStringLiteral("AP"));
    ASSERT_TRUE(ap);
    EXPECT_TRUE(ap->IsSupervisor());
    EXPECT_EQ(ap->SubSysName(), QStringLiteral("应付"));
}

// Drives LogIn without any handed-over fields, which makes it ask the prompt. Each refusal is
// passed to the next opening, up to three openings.
TEST_F(LoginTest, DialogShowsEachRefusalUntilTheEntryIsRightOrCancelled)
{
    auto prompt = std::make_shared<ScriptedPrompt>();
    const QString right = test::LoginEnv::password(QStringLiteral("zhang"));
    const QDate inYear(env.year(), 4, 1);
    // The first entry fails on the password, the second on a date in the following year, and the
    // third is right. Three openings are expected, with the error texts empty, credentials and
    // date in that order.
    prompt->answers = {{true, QStringLiteral("zhang"), QStringLiteral("typo"), inYear},
                       {true, QStringLiteral("zhang"), right, QDate(env.year() + 1, 1, 2)},
                       {true, QStringLiteral("zhang"), right, inYear}};
    Login login(env.systemUrl());
    login.setPrompt(prompt);
    ASSERT_TRUE(login.LogIn(QStringLiteral("AR"), {}, {}, {}, {}, {}, {}, {})) << login.LastErrorText().toStdString();
    ASSERT_EQ(prompt->shownErrors.size(), 3);
    EXPECT_TRUE(prompt->shownErrors[0].isEmpty());
    EXPECT_TRUE(prompt->shownErrors[1].contains(QStringLiteral("用户名或口令不正确")));
    EXPECT_TRUE(prompt->shownErrors[2].contains(QStringLiteral("会计年度内")));
    ASSERT_EQ(prompt->lastChoices.size(), 1);
    EXPECT_EQ(prompt->lastChoices.first().accId, env.accId);
    EXPECT_EQ(login.LoginDate(), inYear);

    // Cancelled: error 100.
    Login cancelled(env.systemUrl());
    // This prompt has no answers, so its first call returns false and the login must end as
    // cancelled and not as a refused entry.
    cancelled.setPrompt(std::make_shared<ScriptedPrompt>());
    EXPECT_FALSE(cancelled.LogIn(QStringLiteral("AR"), {}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(cancelled.LastErrorNumber(), loginerr::Cancelled);

    // Three wrong entries end the login with the last refusal.
    auto stubborn = std::make_shared<ScriptedPrompt>();
    // Five answers are queued although three are expected to be used. If the limit failed, the
    // script would go on and shownErrors would exceed three, instead of the run ending early as a
    // cancel.
    for (int i = 0; i < 5; ++i) stubborn->answers.push_back({true, QStringLiteral("zhang"), QStringLiteral("typo"), inYear});
    Login failing(env.systemUrl());
    failing.setPrompt(stubborn);
    EXPECT_FALSE(failing.LogIn(QStringLiteral("AR"), {}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(failing.LastErrorNumber(), loginerr::BadCredentials);
    EXPECT_EQ(stubborn->shownErrors.size(), 3);

    // Without a dialog there is no interactive login.
    Login headless(env.systemUrl());
    EXPECT_FALSE(headless.LogIn(QStringLiteral("AR"), {}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(headless.LastErrorNumber(), loginerr::NoDialog);
}

// Re-registering runs LogIn on an object that is already logged in. The former session may be
// given up only once the new entry has succeeded, so a cancel has to leave session and claim as
// they were.
TEST_F(LoginTest, CancelledReRegisterKeepsTheSessionAndItsClaims)
{
    auto login = env.login(QStringLiteral("boss"));
    ASSERT_TRUE(login);
    const qint64 session = login->SessionId();
    // Takes a claim tied to the session, so the count in arap_Claim shows below whether the
    // session's claims survive the cancel and go with the successful change.
    ASSERT_TRUE(login->FunctionClaim(QStringLiteral("AR0808"), kClaimTake));
    login->setPrompt(std::make_shared<ScriptedPrompt>());
    EXPECT_FALSE(login->LogIn(QStringLiteral("AR"), {}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(login->LastErrorNumber(), loginerr::Cancelled);
    EXPECT_TRUE(login->isLoggedIn());
    EXPECT_EQ(login->SessionId(), session);
    EXPECT_EQ(env.sys().scalar(QStringLiteral("SELECT count(*) FROM arap_Claim WHERE iSession = ?"), {session}).toInt(), 1);

    // A successful re-register ends the former session with its claims.
    auto prompt = std::make_shared<ScriptedPrompt>();
    // Logs in as another user, so the changed UserId and the missing session rows of boss both
    // show that the former login was replaced and not added to.
    prompt->answers = {{true, QStringLiteral("zhang"), test::LoginEnv::password(QStringLiteral("zhang")), QDate(env.year(), 6, 1)}};
    login->setPrompt(prompt);
    ASSERT_TRUE(login->LogIn(QStringLiteral("AR"), {}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(login->UserId(), QStringLiteral("zhang"));
    EXPECT_NE(login->SessionId(), session);
    EXPECT_EQ(env.sys().scalar(QStringLiteral("SELECT count(*) FROM arap_Claim WHERE iSession = ?"), {session}).toInt(), 0);
    EXPECT_EQ(sessionsOf(QStringLiteral("boss")), 0);
}

// A ticket stands in for the password when another program starts a login. It is bound to the user
// and the date of the issuing session, works once and expires.
TEST_F(LoginTest, PortalTicketLogsInOnceAndOnlyForWhomItWasIssued)
{
    auto desk = env.login(QStringLiteral("zhang"), QStringLiteral("AR"), QDate(env.year(), 7, 1));
    ASSERT_TRUE(desk);
    const QString ticket = desk->IssueTicket();
    ASSERT_EQ(ticket.size(), 64);
    // Searching the hash column for the ticket itself must find nothing: what is stored there is
    // not the text handed out.
    EXPECT_EQ(env.sys().scalar(QStringLiteral("SELECT count(*) FROM arap_LoginTicket WHERE cTicketHash = ?"), {ticket}).toInt(), 0);

    const QString year = QString::number(env.year());
    // Has to be the same day as the desk's login date, 1 July, because the ticket is refused for
    // another date.
    const QString date = QStringLiteral("%1-07-01").arg(year);
    struct Case {
        const char* name;
        QString acc, yearText, user, dateText;
        int error;
    };
    // Wrong fields do not spend the ticket...
    const Case wrong[] = {
        {"another user", env.accId, year, QStringLiteral("boss"), date, loginerr::BadTicket},
        {"another date", env.accId, year, QStringLiteral("zhang"), QStringLiteral("%1-07-02").arg(year), loginerr::BadTicket},
        {"missing year", env.accId, QString(), QStringLiteral("zhang"), date, loginerr::BadPortalText},
    };
    // All these attempts use the one ticket issued above. That it still works afterwards shows
    // that a refused attempt does not use it up.
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.name);
        Login portal(env.systemUrl());
        EXPECT_FALSE(portal.LogIn(QStringLiteral("AR"), c.acc, c.yearText, c.user, c.dateText, ticket, {}, {}));
        EXPECT_EQ(portal.LastErrorNumber(), c.error);
    }
    // ...the right ones log in, once.
    Login portal(env.systemUrl());
    ASSERT_TRUE(portal.LogIn(QStringLiteral("AR"), env.accId, year, QStringLiteral("zhang"), date, ticket,
                             QStringLiteral("gl-start"), {}))
        << portal.LastErrorText().toStdString();
    EXPECT_EQ(portal.UserId(), QStringLiteral("zhang"));
    EXPECT_EQ(portal.LoginDate(), QDate(env.year(), 7, 1));
    EXPECT_EQ(portal.GLStartText(), QStringLiteral("gl-start"));
    Login again(env.systemUrl());
    EXPECT_FALSE(again.LogIn(QStringLiteral("AR"), env.accId, year, QStringLiteral("zhang"), date, ticket, {}, {}));
    EXPECT_EQ(again.LastErrorNumber(), loginerr::BadTicket);

    // An expired ticket is refused.
    const QString late = desk->IssueTicket();
    // Touches only tickets not marked as used. The fields of the next attempt are right and the
    // ticket is fresh, so its expiry is the only reason left for the refusal.
    env.sys().exec(QStringLiteral("UPDATE arap_LoginTicket SET dExpires = '2000-01-01 00:00:00' WHERE bUsed = 0"));
    Login expired(env.systemUrl());
    EXPECT_FALSE(expired.LogIn(QStringLiteral("AR"), env.accId, year, QStringLiteral("zhang"), date, late, {}, {}));
    EXPECT_EQ(expired.LastErrorNumber(), loginerr::BadTicket);
}

// GetAccInfo takes a number that selects the item and a QVariant that carries the value out or,
// for 202, in. Unknown numbers and values out of range must give false.
TEST_F(LoginTest, AccountInformationAndYearState)
{
    auto login = env.login(QStringLiteral("zhang"));
    ASSERT_TRUE(login);
    QVariant v;
    ASSERT_TRUE(login->GetAccInfo(105, v));
    EXPECT_EQ(v.toString(), QStringLiteral("测试公司"));

    ASSERT_TRUE(login->GetAccInfo(120, v));
    const QVariantList list = v.toList();
    // The reply to 120 is nested: a count first, then a list of rows, each a string list with the
    // account set's name in second place.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toInt(), 1);
    EXPECT_EQ(list[1].toList().first().toStringList().value(1), QStringLiteral("测试账套"));

    QVariant start;
    ASSERT_TRUE(login->GetAccInfo(200, start));
    EXPECT_EQ(start.toDate(), QDate(env.year(), 1, 1));

    // Here the QVariant is input. Month 4 must arrive in iMaxCloseMonth for this account set, year
    // and side; month 13 is refused below.
    QVariant month(4);
    ASSERT_TRUE(login->GetAccInfo(202, month));
    EXPECT_EQ(env.sys().scalar(QStringLiteral("SELECT iMaxCloseMonth FROM arap_SysState WHERE cAcc_Id = ? AND iYear = ? "
                                              "AND cSysID = 'AR'"),
                               {env.accId, env.year()})
                  .toInt(),
              4);
    QVariant bad(13);
    EXPECT_FALSE(login->GetAccInfo(202, bad));
    QVariant unknown;
    EXPECT_FALSE(login->GetAccInfo(999, unknown));

    // Starts as true so that the false expected below proves the method wrote its result and did
    // not just leave the variable alone.
    bool carried = true;
    ASSERT_TRUE(login->YearCarriedForward(QStringLiteral("AR"), env.year(), carried));
    EXPECT_FALSE(carried);
    // Sets the flag for AR alone. AP must still answer false afterwards, which shows that the
    // state is kept per side.
    env.sys().exec(QStringLiteral("UPDATE arap_SysState SET bCarriedForward = 1 WHERE cSysID = 'AR'"));
    ASSERT_TRUE(login->YearCarriedForward(QStringLiteral("AR"), env.year(), carried));
    EXPECT_TRUE(carried);
    ASSERT_TRUE(login->YearCarriedForward(QStringLiteral("AP"), env.year(), carried));
    EXPECT_FALSE(carried);
}

// The switches come first from the account options and are then replaced by the text handed to
// SetDataRightSwitches.
TEST_F(LoginTest, DataRightSwitchesFollowTheOptionsAndTheHandedText)
{
    auto acc = env.account();
    // Changed before the login, so the new session starts with the option already on.
    acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = 'True' WHERE cSysID = 'AR' AND cName = 'CustAuthCtrl'"));
    auto login = env.login(QStringLiteral("zhang"));
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->DataRightsOn(QStringLiteral("Customer")));
    EXPECT_FALSE(login->DataRightsOn(QStringLiteral("Vendor")));
    EXPECT_FALSE(login->DataRightsOn(QStringLiteral("Department")));
    // The names are written in lower case here and asked for with a capital, so the match must
    // ignore case. Customer goes from on to off and Department from off to on.
    login->SetDataRightSwitches(QStringLiteral("customer=False,department=True"));
    EXPECT_FALSE(login->DataRightsOn(QStringLiteral("Customer")));
    EXPECT_TRUE(login->DataRightsOn(QStringLiteral("Department")));
}

// A stale session survives as long as nobody has swept it. Once it is swept, the next heartbeat
// opens a new session, and its false result tells the caller that the former one is gone.
TEST_F(LoginTest, HeartbeatKeepsTheSessionAndADeadOneStartsOver)
{
    auto login = env.login(QStringLiteral("zhang"));
    ASSERT_TRUE(login);
    const qint64 first = login->SessionId();
    env.sys().exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = '2000-01-01 00:00:00' WHERE iSession = ?"), {first});
    // Not yet swept: the heartbeat revives it.
    EXPECT_TRUE(login->Heartbeat());
    // Compares text, which works because dates written year first sort in time order. The
    // backdated value starts with 2000 and so sorts below 2001.
    EXPECT_GT(env.sys().scalar(QStringLiteral("SELECT dLastSeen FROM arap_Session WHERE iSession = ?"), {first}).toString(),
              QStringLiteral("2001"));

    env.sys().exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = '2000-01-01 00:00:00' WHERE iSession = ?"), {first});
    // The result is the number of sessions released. Exactly one is expected, the session
    // backdated on the line above.
    EXPECT_EQ(sessions::releaseDeadSessions(env.sys()), 1);
    // False does not mean logged out: the object stays logged in under a new session number, so a
    // caller that kept the old number must read it again.
    EXPECT_FALSE(login->Heartbeat());
    EXPECT_TRUE(login->isLoggedIn());
    EXPECT_NE(login->SessionId(), first);
    EXPECT_TRUE(sessions::isAlive(env.sys(), login->SessionId()));
    EXPECT_EQ(login->HeartbeatIntervalSeconds(), sessions::kDefaultHeartbeatSeconds);
}

// The allowed dates must come from arap_Period and not from the calendar year. A date in the
// previous December is accepted and one in the year's own late December is refused.
TEST_F(LoginTest, AccountSetOnACustomCalendarChecksTheDateAgainstIt)
{
    // A year running from 26 December to 25 December.
    auto acc = env.account();
    acc->exec(QStringLiteral("DELETE FROM arap_Period"));
    const int y = env.year();
    for (int p = 1; p <= 12; ++p) {
        // Period 1 runs from 26 December of y - 1 to 25 January, and period 12 from 26 November to
        // 25 December of y. So 27 December of y - 1 falls in period 1, while 27 December of y lies
        // two days past the end.
        const QDate begin = QDate(y - 1, 12, 26).addMonths(p - 1);
        acc->insertRow(QStringLiteral("arap_Period"), {{QStringLiteral("iPeriod"), p},
                                                       {QStringLiteral("dBegin"), begin},
                                                       {QStringLiteral("dEnd"), begin.addMonths(1).addDays(-1)}});
    }
    EXPECT_TRUE(env.login(QStringLiteral("zhang"), QStringLiteral("AR"), QDate(y - 1, 12, 27)));
    EXPECT_FALSE(env.login(QStringLiteral("zhang"), QStringLiteral("AR"), QDate(y, 12, 27)));
    EXPECT_EQ(env.lastErrorNumber(), loginerr::DateOutsideYear);
}

}  // namespace
