/*
 * Lets one test hold several logged-in sessions on the same account set. The constructor builds
 * the databases and keeps a connection to each; addUser registers a user, and open turns that user
 * into a ModuleSession with its own Globals, Login and sink. Users have to be added before they
 * are opened.
 */
#include "support/LoginSetup.h"

#include "platform/db/Db.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/Login.h"
#include "shell/LoginSession.h"

#include <stdexcept>

namespace arap::test {

namespace {
// Shared by addUser, which sets it, and open, which logs in with it.
const QString kPassword = QStringLiteral("test-only-secret");
}

LoginSetup::LoginSetup()
{
    AccountSetCopy set = TestDatabase::copyAccountSet(
        QStringLiteral("login-setup-%1").arg(kYear), [](Db& sys, const QString& systemUrl, const QString& accountUrl) {
            admin::AccountSetSpec spec;
            spec.accId = kAccId;
            spec.year = kYear;
            spec.name = QStringLiteral("测试账套");
            spec.company = QStringLiteral("测试公司");
            spec.dbUrl = accountUrl;
            spec.startDate = QDate(kYear, 1, 1);
            admin::createAccountSet(sys, systemUrl, spec);
        });
    m_system = std::move(set.system);
    m_account = std::move(set.account);
    m_sysDb = std::move(set.sys);
    m_accDb = m_account->connect();
}

LoginSetup::~LoginSetup() = default;

void LoginSetup::addUser(const QString& userId, const QString& userName, bool supervisor)
{
    admin::addUser(*m_sysDb, userId, userName, supervisor);
    admin::setPassword(*m_sysDb, userId, kPassword);
    admin::allowAccountSet(*m_sysDb, userId, kAccId);
}

std::unique_ptr<ModuleSession> LoginSetup::open(const QString& userId, const QString& sysId, const QString& machine)
{
    auto s = std::make_unique<ModuleSession>();
    s->login = std::make_shared<Login>(m_system->url());
    s->login->setMachineName(machine);
    // A throw here or below destroys the half-built session along with s, so no caller receives
    // one without a login.
    if (!s->login->LogInWith(sysId, {kAccId, kYear, userId, kPassword, QDate(kYear, 3, 1)}))
        throw std::runtime_error(s->login->LastErrorText().toStdString());
    QString reason;
    if (!InstallLogin(s->g, s->login, &reason)) throw std::runtime_error(reason.toStdString());
    // Set after the install, so this sink records nothing of the login itself.
    s->sink = std::make_shared<ScriptedSink>();
    s->g.messageSink = s->sink;
    return s;
}

}  // namespace arap::test
