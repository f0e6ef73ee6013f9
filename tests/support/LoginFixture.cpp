/*
 * Gives a test a logged-in Globals: SetUp has the databases, sink and scope in place before the
 * first login, and TearDown releases the login before the scope and databases go.
 */
#include "support/LoginFixture.h"

#include "shell/LoginSession.h"

namespace arap::test {

void LoginFixture::SetUp()
{
    env = std::make_unique<LoginEnv>(2025, demoCompany());
    g.dataDir = dataDir.path();
    m_sink = std::make_shared<ScriptedSink>();
    g.messageSink = m_sink;
    m_scope = std::make_unique<GlobalsScope>(g);
    loginAs(QStringLiteral("demo"), QStringLiteral("王会计"));
}

void LoginFixture::TearDown()
{
    // The sink is still null when building the LoginEnv threw in SetUp.
    if (m_sink) m_sink->verifyPlanUsed();
    ReleaseLogin(g);
    m_scope.reset();
    env.reset();
}

void LoginFixture::loginAs(const QString& id, const QString& name, const QStringList& rights, const QString& sysId,
                           bool supervisor)
{
    // Name, rights and supervisor count only on the first call for an id; later calls just log in
    // again.
    if (!m_users.contains(id)) {
        env->addUser(id, name, rights, supervisor);
        m_users.append(id);
    }
    ReleaseLogin(g);
    auto login = env->login(id, sysId);
    ASSERT_TRUE(login) << env->lastError().toStdString();
    QString reason;
    ASSERT_TRUE(InstallLogin(g, login, &reason)) << reason.toStdString();
}

}  // namespace arap::test
