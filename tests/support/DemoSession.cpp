/*
 * Builds the fixture's environment and moves logins in and out of it. SetUp copies an account set,
 * points the globals at a temporary directory and a scripted sink and opens their scope; loginAs
 * then swaps the installed login, and TearDown takes it all down before the databases go.
 * otherLogin makes the logins, whether they are installed afterwards or not.
 */
#include "support/DemoSession.h"

#include "platform/contract/ContractSettlements.h"
#include "platform/db/Db.h"
#include "platform/docsvc/batch/DemoDocuments.h"
#include "platform/suite/DemoCompany.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "shell/LoginSession.h"

namespace arap::test {

namespace {

// Used both to create the users and to log them in, so the two agree.
QString passwordOf(const QString& userId) { return QStringLiteral("pw-") + userId; }

}  // namespace

void DemoSessionFixture::SetUp()
{
    const bool arapctl = asArapctl;
    const bool documents = withDocuments || arapctl;
    // Each content variant asks for its set under its own name; asArapctl wins over withDocuments
    // and brings the documents with it.
    AccountSetCopy set = TestDatabase::copyAccountSet(
        QString::fromLatin1(arapctl ? "demo-arapctl-%1" : documents ? "demo-documents-%1" : "demo-session-%1").arg(kYear),
        [documents, arapctl](Db& sys, const QString& systemUrl, const QString& accountUrl) {
            demo::BuildDemoSystem(sys, systemUrl, kYear, passwordOf(demo::kSupervisor), passwordOf(demo::kUser),
                                  accountUrl);
            if (arapctl) {
                // This connection closes at the end of the block, before AddDemoDocuments starts
                // on the same account set.
                const std::unique_ptr<Db> account = Db::openExisting(accountUrl, SchemaKind::Account);
                AddDemoSettlements(*account, kYear);
                AddDemoAccountSettings(*account);
            }
            if (documents)
                AddDemoDocuments(systemUrl, demo::kAccId, kYear, demo::kSupervisor, passwordOf(demo::kSupervisor),
                                 QDate(kYear, 3, 15));
        });
    system = std::move(set.system);
    account = std::move(set.account);
    g.dataDir = dataDir.path();
    // The user's settings file of each test its own: tests run side by side.
    g.settingsDir = dataDir.path();
    m_sink = std::make_shared<ScriptedSink>();
    g.messageSink = m_sink;
    m_scope = std::make_unique<GlobalsScope>(g);
}

QStringList DemoSessionFixture::claimsHeld()
{
    QStringList out;
    RecordSet rs = g.gLogin->systemDb()->query(
        QStringLiteral("SELECT cClaim FROM arap_Claim WHERE iSession = ? ORDER BY cClaim"), {g.gLogin->SessionId()});
    for (; !rs.eof(); rs.moveNext()) out << rs[QStringLiteral("cClaim")].toString();
    return out;
}

void DemoSessionFixture::TearDown()
{
    // The sink is null when SetUp stopped before creating it. The login is released and the scope
    // closed while the databases still exist.
    if (m_sink) m_sink->verifyPlanUsed();
    ReleaseLogin(g);
    m_scope.reset();
    account.reset();
    system.reset();
}

std::shared_ptr<Login> DemoSessionFixture::otherLogin(const QString& userId, const QString& sysId, const QString& machine)
{
    auto login = std::make_shared<Login>(system->url());
    login->setMachineName(machine);
    LoginFields f;
    f.accId = demo::kAccId;
    f.year = kYear;
    f.userId = userId;
    f.password = passwordOf(userId);
    f.loginDate = QDate(kYear, 3, 15);
    // EXPECT, since ASSERT cannot be used in a function that returns a value: a refused login is
    // returned too, and loginAs checks isLoggedIn() itself.
    EXPECT_TRUE(login->LogInWith(sysId, f)) << login->LastErrorText().toStdString();
    return login;
}

void DemoSessionFixture::loginAs(const QString& userId, const QString& sysId)
{
    ReleaseLogin(g);
    auto login = otherLogin(userId, sysId, QStringLiteral("PC-TEST"));
    // This login's refusal, not an earlier failure of the test.
    ASSERT_TRUE(login->isLoggedIn());
    QString reason;
    ASSERT_TRUE(InstallLogin(g, login, &reason)) << reason.toStdString();
}

void DemoSessionFixture::loginSupervisor(const QString& sysId) { loginAs(demo::kSupervisor, sysId); }

void DemoSessionFixture::loginUser(const QString& sysId) { loginAs(demo::kUser, sysId); }

}  // namespace arap::test
