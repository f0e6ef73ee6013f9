// arapctl as administrators run it: account sets, users, passwords from
// standard input only, rights, and the demo company; the desktop where it
// is run as a program (a missing system database, stopping signals).
#include "platform/bank/BankExport.h"
#include "platform/db/Db.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/mail/SmtpSubmit.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "settings/IntervalList.h"
#include "support/LoginEnv.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// An Outcome keeps code at -1 when the program never started, so a comparison with 0, 1 or 2 then
// fails.
struct Outcome {
    int code = -1;
    QString out;
};

// Runs the program as a child, hands it input as its whole standard input, and returns the exit
// code with everything it printed. With the default input the child meets the end of its input at
// once.
Outcome arapctl(const QStringList& args, const QByteArray& input = QByteArray(),
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    // This replaces the child's whole environment, so callers that want an extra variable copy the
    // system environment and add to it.
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ARAPCTL_PATH), args);
    if (!p.waitForStarted()) return {};
    p.write(input);
    // The channel closes once the buffered input is written. Without this a child that reads
    // standard input to its end would wait until the time limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // Standard output comes first, then standard error, so a check that a secret is absent covers
    // both streams. A test that must tell them apart has to run its own QProcess.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Reads the stored hash straight from the table. In Qt a null QString equals an empty one, so
// callers may compare the result with QString() to mean "no password set".
QString hashOf(Db& sys, const QString& user)
{
    return sys.scalar(QStringLiteral("SELECT cPassHash FROM UA_User WHERE cUser_Id = ?"), {user}).toString();
}

// One story in fixed order: the account set, the user and the password made first are what the
// grants, the approval, the login and the ticket further down rely on. The exit codes expected
// here are 0 for done, 1 for a refused request such as an unknown user, and 2 for a command line
// of the wrong shape, such as a surplus argument or a side XX.
TEST(Arapctl, AdministersAccountSetsUsersAndRights)
{
    test::TestDatabase system(SchemaKind::System);
    test::TestDatabase account(SchemaKind::Account);
    const QString sys = system.url();
    // Stays open for the whole test and reads what the child processes have written to the same
    // system database.
    auto db = system.connect();

    // The account set is pointed at a database the test already holds, so that account.connect()
    // below can look at what the verbs change in it.
    Outcome r = arapctl({QStringLiteral("create-account-set"), sys, QStringLiteral("007"), QStringLiteral("2025"),
                     QStringLiteral("--name"), QStringLiteral("分公司"), QStringLiteral("--company"),
                     QStringLiteral("测试公司"), QStringLiteral("--db"), account.url(), QStringLiteral("--start"),
                     QStringLiteral("2025-01-01")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    r = arapctl({QStringLiteral("add-user"), sys, QStringLiteral("wang"), QStringLiteral("--name"), QStringLiteral("王会计")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    // A new user has no password until set-password is run.
    EXPECT_EQ(hashOf(*db, QStringLiteral("wang")), QString());

    // The password comes from standard input, never from the command line.
    const QString secret = QStringLiteral("correct horse battery");
    // A password given as a further argument is a usage error, and the stored hash must still be
    // empty afterwards.
    r = arapctl({QStringLiteral("set-password"), sys, QStringLiteral("wang"), secret});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(hashOf(*db, QStringLiteral("wang")), QString());
    r = arapctl({QStringLiteral("set-password"), sys, QStringLiteral("wang")});
    EXPECT_EQ(r.code, 1);  // nothing on standard input
    // The newline ends the line and is no part of the password: the login further down succeeds
    // with secret alone.
    r = arapctl({QStringLiteral("set-password"), sys, QStringLiteral("wang")}, secret.toUtf8() + "\n");
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(secret));
    // Only the prefix of the hash is compared, because an argon2id hash carries a random salt and
    // differs from run to run.
    const QString hash = hashOf(*db, QStringLiteral("wang"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(hash.contains(secret));
    EXPECT_EQ(arapctl({QStringLiteral("set-password"), sys, QStringLiteral("nobody")}, "x\n").code, 1);

    // Several rights can be granted in one call. The login below checks what they amount to.
    r = arapctl({QStringLiteral("grant"), sys, QStringLiteral("wang"), QStringLiteral("007"), QStringLiteral("AR102"),
                 QStringLiteral("AR1050301")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    // An identifier that is no known right is refused.
    EXPECT_EQ(arapctl({QStringLiteral("grant"), sys, QStringLiteral("wang"), QStringLiteral("007"), QStringLiteral("AR9X")}).code, 1);
    r = arapctl({QStringLiteral("grant-data"), sys, QStringLiteral("wang"), QStringLiteral("007"), QStringLiteral("department"),
                 QStringLiteral("03"), QStringLiteral("--read-only")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    // The --read-only option ends up as bWrite = 0 on the row of department 03.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT bWrite FROM arap_DataRight WHERE cUser_Id = 'wang' AND cAuthID = '03'")).toInt(), 0);
    // A customer the account set does not have is refused.
    EXPECT_EQ(arapctl({QStringLiteral("grant-data"), sys, QStringLiteral("wang"), QStringLiteral("007"),
                       QStringLiteral("customer"), QStringLiteral("C001")}).code,
              1);

    // The approvers of a side's payments, in order; unknown users are
    // refused, no users turn approval off.
    r = arapctl({QStringLiteral("approval"), sys, QStringLiteral("007"), QStringLiteral("AP"), QStringLiteral("wang"),
                 QStringLiteral("nobody")});
    // One unknown name refuses the whole call, although wang before it exists.
    EXPECT_EQ(r.code, 1);
    // The side may be typed in lower case; the row is stored under 'AP', as the query below shows.
    r = arapctl({QStringLiteral("approval"), sys, QStringLiteral("007"), QStringLiteral("ap"), QStringLiteral("wang")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    {
        auto acc = account.connect();
        // The first user named becomes step 1. One approver makes one row in the whole table, so
        // nothing is left over from the refused call either.
        EXPECT_EQ(acc->scalar(QStringLiteral("SELECT cUser FROM arap_ApprovalFlow WHERE cFlag = 'AP' AND cBillKind = '10' "
                                             "AND iStep = 1")).toString(),
                  "wang");
        EXPECT_EQ(acc->scalar(QStringLiteral("SELECT COUNT(*) FROM arap_ApprovalFlow")).toInt(), 1);
        // The same verb with no user after the side removes the row again, and the count over the
        // whole table drops from 1 to 0.
        r = arapctl({QStringLiteral("approval"), sys, QStringLiteral("007"), QStringLiteral("AP")});
        ASSERT_EQ(r.code, 0) << r.out.toStdString();
        EXPECT_EQ(acc->scalar(QStringLiteral("SELECT COUNT(*) FROM arap_ApprovalFlow")).toInt(), 0);
    }
    EXPECT_EQ(arapctl({QStringLiteral("approval"), sys, QStringLiteral("007"), QStringLiteral("XX")}).code, 2);

    // The bank's confirmation of an exported payment, by side and number.
    {
        auto acc = account.connect();
        // Stands in for a payment that has been exported: bToBank is set and bSure is left out, so
        // the confirmation still has to come.
        acc->insertRow(QStringLiteral("Ap_CloseBill"), {{QStringLiteral("cFlag"), QStringLiteral("AP")},
                                                        {QStringLiteral("cVouchType"), QStringLiteral("49")},
                                                        {QStringLiteral("cVouchID"), QStringLiteral("FK9")},
                                                        {QStringLiteral("bToBank"), 1}});
        // Returns the whole Outcome, so that a caller can check the code alone or show the output
        // as well.
        const auto confirm = [&](const char* side, const char* number) {
            return arapctl({QStringLiteral("bank-confirm"), sys, QStringLiteral("007"), QLatin1String(side), QLatin1String(number)});
        };
        // This refusal must leave the row untouched, or the confirmation from the right side just
        // below would fail as a repeat.
        EXPECT_EQ(confirm("AR", "FK9").code, 1) << "not a payment of that side";
        r = confirm("ap", "FK9");
        ASSERT_EQ(r.code, 0) << r.out.toStdString();
        // A confirmation is recorded as bSure = 1 on the payment's own row.
        EXPECT_EQ(acc->scalar(QStringLiteral("SELECT bSure FROM Ap_CloseBill WHERE cVouchID = 'FK9'")).toInt(), 1);
        EXPECT_EQ(confirm("AP", "FK9").code, 1) << "confirmed once";
        EXPECT_EQ(confirm("XX", "FK9").code, 2);
    }

    // Logs in within the test process, against the same system database. It succeeds only if the
    // account set, the user and the password hash written by the separate runs fit together.
    Login login(sys);
    ASSERT_TRUE(login.LogInWith(QStringLiteral("AR"), {QStringLiteral("007"), 2025, QStringLiteral("wang"), secret,
                                                       QDate(2025, 6, 1)}))
        << login.LastErrorText().toStdString();
    // AR0509 was not named in the grant, yet it follows from the two rights that were, AR102 and
    // AR1050301. AR0808 does not follow from them, so it shows that a grant does not open
    // everything.
    EXPECT_TRUE(login.HasRight(QStringLiteral("AR0509")));
    EXPECT_FALSE(login.HasRight(QStringLiteral("AR0808")));
    EXPECT_EQ(arapctl({QStringLiteral("create-account-set"), sys, QStringLiteral("007"), QStringLiteral("2025"),
                       QStringLiteral("--db"), account.url()}).code,
              1);  // exists
    // An account set number with a semicolon in it is refused as a bad value, with code 1.
    EXPECT_EQ(arapctl({QStringLiteral("create-account-set"), sys, QStringLiteral("0;7"), QStringLiteral("2025")}).code, 1);

    // A ticket starts one desktop without a password, once.
    r = arapctl({QStringLiteral("ticket"), sys, QStringLiteral("007"), QStringLiteral("2025"), QStringLiteral("wang"),
                 QStringLiteral("--date"), QStringLiteral("2025-06-02")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    // The ticket is taken to be all the verb prints, apart from surrounding white space, so any
    // extra message on either stream would spoil it.
    const QString ticket = r.out.trimmed();
    EXPECT_FALSE(ticket.isEmpty());
    // The printed ticket must not be found in the table: the column holds a hash of it, and the
    // ticket itself is shown just once, in the output.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM arap_LoginTicket WHERE cTicketHash = ?"), {ticket}).toInt(), 0);
    // Both logins go through this one call with the same arguments, including the date the ticket
    // was issued for, so the second is refused because the first has used the ticket up.
    const auto portal = [&](Login& l) {
        return l.LogIn(QStringLiteral("AR"), QStringLiteral("007"), QStringLiteral("2025"), QStringLiteral("wang"),
                       QStringLiteral("2025-06-02"), ticket, QString(), QString());
    };
    Login byTicket(sys);
    EXPECT_TRUE(portal(byTicket)) << byTicket.LastErrorText().toStdString();
    // The first session is ended before the second attempt, so that the refusal does not hang on a
    // session still open.
    byTicket.LogOut();
    Login again(sys);
    EXPECT_FALSE(portal(again));
    EXPECT_EQ(arapctl({QStringLiteral("ticket"), sys, QStringLiteral("007"), QStringLiteral("2025"),
                       QStringLiteral("nobody")}).code,
              1);
}

// The test run's setting for cheap password hashes is no setting of
// arapctl: with it in the environment, passwords are still hashed at the
// interactive cost.
TEST(Arapctl, PasswordsKeepTheirCostWhateverTheEnvironmentSays)
{
    test::TestDatabase system(SchemaKind::System);
    auto db = system.connect();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable is put into the child's environment only; the test process keeps its own.
    env.insert(QStringLiteral("ARAP_TEST_HASH_COST"), QStringLiteral("minimum"));
    ASSERT_EQ(arapctl({QStringLiteral("add-user"), system.url(), QStringLiteral("wang")}, {}, env).code, 0);
    const Outcome r = arapctl({QStringLiteral("set-password"), system.url(), QStringLiteral("wang")}, "pw-of-wang\n", env);
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    const QString hash = hashOf(*db, QStringLiteral("wang"));
    // In the encoded hash m counts KiB, so 65536 is 64 MiB of memory, and t=2 means two passes. A
    // lower cost would show up here as different numbers.
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,"))) << hash.toStdString();
}

// Builds the demo for a past year, logs in as both of its users, and inspects the account database
// through the connection of the first login. It then adds settlements through the verb and ends by
// showing that the demo cannot be built twice.
TEST(Arapctl, DemoBuildsTheCompanyAndItsUsers)
{
    test::TestDatabase system(SchemaKind::System);
    // The year is fixed because later literals depend on it, such as the settlement date
    // 2024-05-06 and the contract HT2024-YS-001.
    const int year = 2024;
    QString sys = system.url();
    if (test::usingPostgres()) {
        // The demo's account database sits on the same server under a fixed name.
        auto admin = Db::open(qEnvironmentVariable("ARAP_TEST_PG_URL"));
        // For 2024 the name is arap_001_2024. Dropping it first clears what an interrupted run may
        // have left, and FORCE ends connections still open to it.
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS arap_001_%1 WITH (FORCE)").arg(year));
    }
    // The first input line becomes the supervisor's password and the second the ordinary user's;
    // the two logins below depend on that order.
    Outcome r = arapctl({QStringLiteral("demo"), sys, QStringLiteral("--year"), QString::number(year)}, "first pass\nsecond pass\n");
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("lixy"))) << r.out.toStdString();
    // Both passwords contain "pass", so one check covers both. It also means that the verb's
    // output cannot use any word with "pass" in it.
    EXPECT_FALSE(r.out.contains(QStringLiteral("pass")));

    Login user(sys);
    ASSERT_TRUE(user.LogInWith(QStringLiteral("AR"), {demo::kAccId, year, demo::kUser, QStringLiteral("second pass"),
                                                      QDate(year, 9, 1)}))
        << user.LastErrorText().toStdString();
    // Init reads the account set's settings through the login. With a start on 1 January, the
    // login date of 1 September falls in period 9.
    SysInfo info;
    ASSERT_TRUE(info.Init(user));
    EXPECT_EQ(info.StartDate(), QDate(year, 1, 1));
    EXPECT_EQ(info.LocalCurrency(), QStringLiteral("人民币"));
    EXPECT_EQ(info.LoginPeriod(), 9);
    Login boss(sys);
    EXPECT_TRUE(boss.LogInWith(QStringLiteral("AP"), {demo::kAccId, year, demo::kSupervisor, QStringLiteral("first pass"),
                                                      QDate(year, 9, 1)}));
    EXPECT_TRUE(boss.IsSupervisor());

    // Belongs to the AR login and serves nearly all the queries below, so that login is ended only
    // after the last of them.
    const auto acc = user.accountDb();
    // Every demo receipt and payment names one of the company's own banks
    // with its account, so the payments can go to the bank.
    EXPECT_GT(acc->scalar(QStringLiteral("SELECT count(*) FROM Ap_CloseBill WHERE cFlag = 'AP'")).toInt(), 0);
    // Counts the rows that match no bank and account pair, so zero is the good result. There is no
    // filter on cFlag, so receipts and payments are both covered; a null bStartFlag counts as 0,
    // and rows where it is set are left out.
    EXPECT_EQ(acc->scalar(QStringLiteral("SELECT count(*) FROM Ap_CloseBill c WHERE COALESCE(c.bStartFlag, 0) = 0 AND NOT EXISTS "
                                         "(SELECT 1 FROM Bank b WHERE b.cBName = c.cNatBank AND b.cBAccount = c.cNatBankAccount)"))
                  .toInt(),
              0);
    // The unaudited demo payment goes to the bank as 网上银行 exports it:
    // both banks and accounts, the payee and the amount pass the checks.
    {
        // These are filled in by the call below. Being declared before the session, they are
        // destroyed after it.
        std::shared_ptr<Db> conn;
        std::shared_ptr<SysInfo> apInfo;
        QString why;
        // Uses the supervisor's login, which was made for AP, because the payments are on that
        // side.
        const std::optional<Session> ap = ServiceSessionOfLogin(boss, conn, apInfo, why);
        ASSERT_TRUE(ap) << why.toStdString();
        const RecordSet open = conn->query(QStringLiteral("SELECT iID, cVouchID FROM Ap_CloseBill WHERE cFlag = 'AP' AND cVouchType = '49' "
                                                          "AND COALESCE(bStartFlag, 0) = 0 AND cCheckMan IS NULL"));
        // Without at least one open payment the loop below would pass without testing anything.
        ASSERT_GT(open.recordCount(), 0);
        for (int i = 0; i < open.recordCount(); ++i) {
            const BankExportOutcome out = ExportPayment(*ap, open.at(i, 0).toInt64());
            EXPECT_TRUE(out.ok) << open.at(i, 1).toString().toStdString() << ": " << out.reason.toStdString();
        }
    }
    // Both sides have aging intervals, worded as the interval editor words
    // them, ends rising and the last one open, so the aging analyses run.
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        const RecordSet ages = acc->query(
            QStringLiteral("SELECT iCount, cDays FROM Ap_BillAge WHERE cFlag = ? ORDER BY cNum"), {side});
        // Three rows are the least that give a first, a middle and an open interval.
        ASSERT_GE(ages.recordCount(), 3);
        const IntervalList words(IntervalKind::Aging);
        const int last = ages.recordCount() - 1;
        // An end of 0 marks the open interval, which has no upper limit.
        EXPECT_EQ(ages.at(last, 0).toInt(), 0);
        // Each wording depends on the row's own end and the one before. With ends 30, 60, 0 the
        // rows must read FirstText("30"), MiddleText("30", "60") and OpenText("60").
        for (int i = 0; i < ages.recordCount(); ++i) {
            const QString end = ages.at(i, 0).toString();
            const QString before = i > 0 ? ages.at(i - 1, 0).toString() : QString();
            // The last row is left out of the rising check, since its 0 is a mark and not a day
            // count.
            if (i > 0 && i < last) EXPECT_GT(ages.at(i, 0).toInt(), ages.at(i - 1, 0).toInt());
            EXPECT_EQ(ages.at(i, 1).toString(), i == 0 ? words.FirstText(end)
                                                       : i == last ? words.OpenText(before) : words.MiddleText(before, end));
        }
    }
    // The demo's contract settlements, openings imported, and one more through the verb.
    EXPECT_EQ(acc->scalar(QStringLiteral("SELECT count(*) FROM CM_Balance")).toInt(), 8);
    EXPECT_EQ(acc->scalar(QStringLiteral("SELECT count(*) FROM CM_Balance WHERE intPre = 1 AND cAdmin IS NOT NULL")).toInt(), 3);
    // Holds what all the calls share: the demo account set, the date and the customer. The amounts
    // and the options come last, in more.
    const auto settle = [&](const QString& side, const QString& number, const QStringList& more) {
        return arapctl(QStringList{QStringLiteral("add-settlement"), sys, demo::kAccId, side, number,
                                   QStringLiteral("2024-05-06"), QStringLiteral("C002")} + more);
    };
    // Each amount is one line of the settlement. Written as "-20/-140" it gives the original and
    // the local amount apart; written alone, as "120.50", it stands for both.
    r = settle(QStringLiteral("AR"), QStringLiteral("JS0009"),
               {QStringLiteral("120.50"), QStringLiteral("-20/-140"), QStringLiteral("--contract"), QStringLiteral("HT2024-YS-001")});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    // Sorted by original amount, the -20 line comes first with its local amount of -140, and the
    // 120.50 line second with a local amount of 120.50.
    const RecordSet lines = acc->query(QStringLiteral("SELECT bd_c, iMoney, iNatMoney FROM CM_Balances WHERE cBalanceID = 'JS0009' "
                                                      "ORDER BY iMoney"));
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.at(0, QStringLiteral("bd_c")).toInt(), 0);
    EXPECT_EQ(lines.at(0, QStringLiteral("iNatMoney")).toMoney(), Money::fromWhole(-140));
    EXPECT_EQ(lines.at(1, QStringLiteral("iNatMoney")).toMoney(), *Money::parse(QStringLiteral("120.50")));
    r = settle(QStringLiteral("AR"), QStringLiteral("JS0009"), {QStringLiteral("1")});
    EXPECT_EQ(r.code, 1) << "the number is taken";
    r = settle(QStringLiteral("XX"), QStringLiteral("JS0010"), {QStringLiteral("1")});
    EXPECT_EQ(r.code, 2);
    // An amount has at most two parts, so a third one is a usage error and not a refused value.
    r = settle(QStringLiteral("AP"), QStringLiteral("JS0010"), {QStringLiteral("1/2/3")});
    EXPECT_EQ(r.code, 2);
    // Values no settlement may carry: refused with the field's caption, nothing stored.
    const struct {
        // The arguments put after the customer: an amount, then any options.
        QStringList more;
        // A part of the expected message, held as UTF-8 bytes and therefore converted with
        // fromUtf8 before the comparison.
        const char* says;
    } hostile[] = {
        {{QStringLiteral("900000000000000")}, "原币金额超出金额范围"},
        {{QStringLiteral("1/922337203685477.58")}, "本币金额超出金额范围"},
        {{QStringLiteral("1"), QStringLiteral("--digest"), QString(10000, QLatin1Char('x'))}, "摘要不能超过60个字节"},
        {{QStringLiteral("1"), QStringLiteral("--department"), QStringLiteral("ZZ")}, "部门[ZZ]不存在"},
        {{QStringLiteral("1"), QStringLiteral("--currency"), QStringLiteral("金币"), QStringLiteral("--rate"), QStringLiteral("2")},
         "币种[金币]不存在"},
    };
    // All the cases use the number JS0011, so the single count after the loop shows that none of
    // them left a row behind.
    for (const auto& h : hostile) {
        r = settle(QStringLiteral("AR"), QStringLiteral("JS0011"), h.more);
        EXPECT_EQ(r.code, 1) << h.says;
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(h.says))) << r.out.toStdString();
    }
    EXPECT_EQ(acc->scalar(QStringLiteral("SELECT count(*) FROM CM_Balance WHERE cBalanceID = 'JS0011'")).toInt(), 0);

    // A second run on the same system database is refused, and the message has to say why.
    r = arapctl({QStringLiteral("demo"), sys, QStringLiteral("--year"), QString::number(year)}, "x\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("already exists")));
    // Both sessions end before the database under them is dropped. The connection in acc is still
    // held at that point, which FORCE deals with on PostgreSQL.
    user.LogOut();
    boss.LogOut();
    if (test::usingPostgres()) {
        auto admin = Db::open(qEnvironmentVariable("ARAP_TEST_PG_URL"));
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS arap_001_%1 WITH (FORCE)").arg(year));
    }
}

}  // namespace

namespace {

// Keeps the owner, group and other bits only. QFileInfo also reports what the current user may do,
// in separate flags, and with those left in, an exact comparison with the constants below would
// fail.
QFile::Permissions modeOf(const QString& path)
{
    return QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                             | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                             | QFile::ExeOther);
}

// The same as mode 0600.
constexpr QFile::Permissions kFileMode = QFile::ReadOwner | QFile::WriteOwner;
// The same as mode 0700; a directory needs the execute bit for its owner to enter it.
constexpr QFile::Permissions kDirMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Runs each verb against a path whose directory does not exist either, and checks that neither the
// file nor the directory appears.
TEST(Arapctl, AMissingDatabaseIsRefusedAndNotCreated)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nowhere/system.db"));
    // One verb to try: name labels a failure in the trace, args is the full command line, and says
    // is the message expected in front of the path.
    struct Case {
        const char* name;
        QStringList args;
        QString says;
    };
    // Shared by every case but the last, where the missing file is an account database and the
    // wording differs.
    const QString sys = QStringLiteral("系统数据库不存在：");
    const QList<Case> cases = {
        {"add-user", {QStringLiteral("add-user"), missing, QStringLiteral("wang")}, sys},
        {"set-password", {QStringLiteral("set-password"), missing, QStringLiteral("wang")}, sys},
        {"grant", {QStringLiteral("grant"), missing, QStringLiteral("wang"), QStringLiteral("001"), QStringLiteral("AR102")}, sys},
        {"grant-data",
         {QStringLiteral("grant-data"), missing, QStringLiteral("wang"), QStringLiteral("001"), QStringLiteral("customer"),
          QStringLiteral("C001")},
         sys},
        {"ticket", {QStringLiteral("ticket"), missing, QStringLiteral("001"), QStringLiteral("2025"), QStringLiteral("wang")}, sys},
        {"migrate system", {QStringLiteral("migrate"), QStringLiteral("system"), missing}, sys},
        {"migrate account", {QStringLiteral("migrate"), QStringLiteral("account"), missing},
         QStringLiteral("账套数据库不存在：")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every verb gets a usable password line, so that set-password cannot fail merely for want
        // of input.
        const Outcome r = arapctl(c.args, "long enough secret\n");
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.out.contains(c.says + QDir::toNativeSeparators(missing))) << r.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(missing).absolutePath()));
    }

    // An account set whose file went missing is not made again empty.
    test::TestDatabase system(SchemaKind::System);
    // The rest deletes a database file, which exists only with SQLite.
    if (test::usingPostgres()) return;
    const QString account = dir.filePath(QStringLiteral("acc.db"));
    // The file does not exist yet, so here the verb has to create the account database itself.
    ASSERT_EQ(arapctl({QStringLiteral("create-account-set"), system.url(), QStringLiteral("009"), QStringLiteral("2025"),
                       QStringLiteral("--db"), account})
                  .code,
              0);
    // Also proves that the file had been created, since removing a file that is not there fails.
    ASSERT_TRUE(QFile::remove(account));
    // The user wang was not added to this system database, and the answer must still name the
    // missing account database.
    const Outcome r = arapctl({QStringLiteral("grant-data"), system.url(), QStringLiteral("wang"), QStringLiteral("009"),
                               QStringLiteral("customer"), QStringLiteral("C001")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("账套数据库不存在："))) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(account));
}

TEST(Arapctl, TheDesktopRefusesAMissingSystemDatabaseToo)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nowhere/system.db"));
    QProcess desk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the desktop run on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    desk.setProcessEnvironment(env);
    desk.start(QStringLiteral(ARAP_DESK_PATH), {QStringLiteral("--data"), dir.filePath(QStringLiteral("data")),
                                                 QStringLiteral("--db"), missing});
    // The desktop has to end by itself, without waiting for anyone to answer a message. A program
    // that could not be started fails here as well.
    ASSERT_TRUE(desk.waitForFinished(60000));
    EXPECT_NE(desk.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(desk.readAllStandardError())
                    .contains(QStringLiteral("系统数据库不存在：") + QDir::toNativeSeparators(missing)));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(missing).absolutePath()));
}

// Starts the desktop with a function open, waits until its claim shows in the database, sends the
// signal, and checks both the way it ended and that its rows are gone.
TEST(Arapctl, TheDesktopLogsOffWhenTerminatedOrInterrupted)
{
    test::LoginEnv env;
    env.addUser(QStringLiteral("wang"), QStringLiteral("王会计"), {}, true);
    QTemporaryDir dir;
    QFile pw(dir.filePath(QStringLiteral("pw")));
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    pw.write(test::LoginEnv::password(QStringLiteral("wang")).toUtf8() + "\n");
    // Closing flushes the buffered line, so that the desktop started later finds the password in
    // the file.
    pw.close();
    // The table name is put into the text because a placeholder can stand for a value but not for
    // a table.
    const auto count = [&](const char* table) {
        return env.sys().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt();
    };
    // The second round needs the first to have cleaned up: a claim left behind would end the wait
    // at once, before the new desktop had made its own.
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QProcess desk;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        desk.setProcessEnvironment(pe);
        // Month-end open: its claim excludes everybody else's work on the side.
        desk.start(QStringLiteral(ARAP_DESK_PATH),
                   {QStringLiteral("--data"), dir.filePath(QStringLiteral("data")), QStringLiteral("--db"), env.systemUrl(),
                    QStringLiteral("--account"), env.accId, QStringLiteral("--user"), QStringLiteral("wang"),
                    QStringLiteral("--password-file"), pw.fileName(), QStringLiteral("--date"),
                    QStringLiteral("%1-03-15").arg(env.year()), QStringLiteral("--open"), QStringLiteral("AR1050301")});
        ASSERT_TRUE(desk.waitForStarted(30000));
        // The wait looks every 100 ms and ends when the claim appears, after 60 seconds, or as
        // soon as the desktop has died. The assertion after it then shows what the desktop wrote
        // to standard error.
        QElapsedTimer waited;
        waited.start();
        while (count("arap_Claim") == 0 && waited.elapsed() < 60000 && desk.state() == QProcess::Running) QThread::msleep(100);
        ASSERT_EQ(count("arap_Claim"), 1) << desk.readAllStandardError().toStdString();
        ASSERT_EQ(count("arap_Session"), 1);

        ::kill(static_cast<pid_t>(desk.processId()), sig);
        ASSERT_TRUE(desk.waitForFinished(30000));
        // A process killed outright by a signal is reported as CrashExit, so NormalExit means that
        // the desktop caught the signal and left in order.
        EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit);
        // The shell convention for an end by signal: 143 for SIGTERM (15) and 130 for SIGINT (2).
        EXPECT_EQ(desk.exitCode(), 128 + sig);
        // Gone at once, not after the session time-out.
        EXPECT_EQ(count("arap_Claim"), 0);
        EXPECT_EQ(count("arap_Session"), 0);
    }
}

TEST(Arapctl, HelpUnknownVerbsAndShortPasswords)
{
    for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("help")}) {
        SCOPED_TRACE(help.toStdString());
        // Run directly and not through arapctl(), which joins the two streams: requested help
        // belongs on standard output, with standard error left empty.
        QProcess p;
        p.start(QStringLiteral(ARAPCTL_PATH), {help});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(p.readAllStandardOutput().contains("usage: arapctl"));
        EXPECT_TRUE(p.readAllStandardError().isEmpty());
    }
    const Outcome unknown = arapctl({QStringLiteral("frobnicate"), QStringLiteral("x")});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.out.contains(QStringLiteral("unknown verb 'frobnicate'"))) << unknown.out.toStdString();

    test::TestDatabase system(SchemaKind::System);
    ASSERT_EQ(arapctl({QStringLiteral("add-user"), system.url(), QStringLiteral("wang")}).code, 0);
    auto db = system.connect();
    struct Case {
        const char* password;
        bool stored;
    };
    // The limit lies at eight characters: "short12" has seven and is refused, "exactly8" has eight
    // and is accepted. The empty case sends a bare newline.
    for (const Case c : {Case{"short12", false}, Case{"", false}, Case{"exactly8", true}}) {
        SCOPED_TRACE(c.password);
        // Clears the hash before each case, so that what is found afterwards can only come from
        // this run.
        db->exec(QStringLiteral("UPDATE UA_User SET cPassHash = '' WHERE cUser_Id = 'wang'"));
        const Outcome r = arapctl({QStringLiteral("set-password"), system.url(), QStringLiteral("wang")},
                                  QByteArray(c.password) + "\n");
        // The exit code and the stored hash must tell the same story: a refusal leaves the hash
        // empty.
        EXPECT_EQ(r.code == 0, c.stored) << r.out.toStdString();
        EXPECT_EQ(!hashOf(*db, QStringLiteral("wang")).isEmpty(), c.stored);
    }
}

// The demo of this year works in its own month: the months before today's
// are closed on both sides, so the defaults that start from the first
// month not closed (the aging's end date) fall in this month.
TEST(Arapctl, TheDemoOfThisYearHasItsEarlierMonthsClosed)
{
    test::TestDatabase system(SchemaKind::System);
    const QDate today = QDate::currentDate();
    const int year = today.year();
    if (test::usingPostgres()) {
        auto admin = Db::open(qEnvironmentVariable("ARAP_TEST_PG_URL"));
        // The name depends on the current year here, so it is cleared separately from the one for
        // 2024.
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS arap_001_%1 WITH (FORCE)").arg(year));
    }
    // Without --year the demo is built for the current year, which the logins below take for
    // granted.
    const Outcome r = arapctl({QStringLiteral("demo"), system.url()}, "first pass\nsecond pass\n");
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("not closed"))) << r.out.toStdString();
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        Login boss(system.url());
        ASSERT_TRUE(boss.LogInWith(side, {demo::kAccId, year, demo::kSupervisor, QStringLiteral("first pass"), today}))
            << boss.LastErrorText().toStdString();
        SysInfo info;
        ASSERT_TRUE(info.Init(boss));
        // In March the last closed period is 2; in January it is 0, because no earlier month of
        // the year exists to be closed.
        EXPECT_EQ(info.LastClosedPeriod(), today.month() - 1) << side.toStdString();
    }
    if (test::usingPostgres()) {
        auto admin = Db::open(qEnvironmentVariable("ARAP_TEST_PG_URL"));
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS arap_001_%1 WITH (FORCE)").arg(year));
    }
}

TEST(Arapctl, WhatItCreatesIsPrivateWhateverTheUmask)
{
    if (test::usingPostgres()) GTEST_SKIP() << "files are SQLite's";
    QTemporaryDir dir;
    // A mask of 022 would normally give files 0644 and directories 0755, so the private modes
    // checked below must be set by the program itself. The mask belongs to the whole process and
    // is inherited by the children.
    const mode_t old = umask(022);
    // Neither new nor data exists yet, so the program has to make two levels of directory, and
    // both must be private.
    const QString data = dir.filePath(QStringLiteral("new/data"));
    const QString sys = data + QStringLiteral("/system.db");
    const Outcome made = arapctl({QStringLiteral("create-system"), sys});
    const Outcome demo = arapctl({QStringLiteral("demo"), sys, QStringLiteral("--year"), QStringLiteral("2024")},
                                 "first pass phrase\nsecond pass phrase\n");
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would pass the changed mask on to later tests.
    umask(old);
    ASSERT_EQ(made.code, 0) << made.out.toStdString();
    ASSERT_EQ(demo.code, 0) << demo.out.toStdString();
    // Checked by hand because the walk below starts inside data and does not visit data or its
    // parent.
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("new"))), kDirMode);
    EXPECT_EQ(modeOf(data), kDirMode);
    int files = 0;
    for (QDirIterator it(data, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(modeOf(path), it.fileInfo().isDir() ? kDirMode : kFileMode);
        ++files;
    }
    // Also keeps the test from passing when the walk finds nothing.
    EXPECT_GE(files, 2);  // the system and the demo's account database at least
}

}  // namespace

// Covers three properties of the key file: its size and mode, that a second run on the same path
// changes nothing, and that another path gets different bytes.
TEST(Arapctl, RemoteKeyWritesAPrivateKeyAndNeverOverwritesOne)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("remote-mail.key"));
    EXPECT_EQ(arapctl({QStringLiteral("remote-key"), key}).code, 0);
    QFile f(key);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    // Closed so that it can be opened again below, which reads the file from its beginning.
    f.close();
    EXPECT_EQ(first.size(), 32);
    // The word struct is needed because a function of the same name hides the type.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(key).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const Outcome again = arapctl({QStringLiteral("remote-key"), key});
    EXPECT_EQ(again.code, 1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The exit code alone would not show it: the old key must still be there byte for byte.
    EXPECT_EQ(f.readAll(), first);
    f.close();

    // A second key is another key.
    const QString other = dir.filePath(QStringLiteral("other.key"));
    EXPECT_EQ(arapctl({QStringLiteral("remote-key"), other}).code, 0);
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    // Equal contents would mean that the key is a constant and not generated anew each time.
    EXPECT_NE(o.readAll(), first);
}

TEST(Arapctl, SmtpPasswordIsReadFromStandardInputIntoAPrivateFileNeverOverwritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("remote-smtp.secret"));
    // Nothing on standard input writes nothing.
    EXPECT_EQ(arapctl({QStringLiteral("smtp-password"), file}).code, 1);
    EXPECT_FALSE(QFileInfo::exists(file));

    const Outcome r = arapctl({QStringLiteral("smtp-password"), file}, "s3cret pass\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.out.contains("s3cret"));
    // Read back through the mail code's own reader: the space inside the password is kept and the
    // newline that ended the input is gone.
    EXPECT_EQ(arap::ReadSmtpPassword(file), QStringLiteral("s3cret pass"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The input is usable this time, so the refusal comes from the file being there already, and
    // the first password must still be read back.
    EXPECT_EQ(arapctl({QStringLiteral("smtp-password"), file}, "other\n").code, 1);
    EXPECT_EQ(arap::ReadSmtpPassword(file), QStringLiteral("s3cret pass"));
}
