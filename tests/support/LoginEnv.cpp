/*
 * Builds a system and an account database for a test and logs users in on them. The constructor
 * fills both through a callback and keeps the handles; addUser writes through the system
 * connection, while login gives a new Login the system database's url. Both derive the password
 * from the id, so login works for users that addUser has set up.
 */
#include "support/LoginEnv.h"

#include "platform/db/Db.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/DemoCompany.h"

namespace arap::test {

LoginEnv::LoginEnv(int year, bool demoCompany) : m_year(year)
{
    const QString id = accId;
    // The key carries both inputs that change the content: for 2025 the demo set is
    // "login-env-2025-1" and the plain one "login-env-2025-0".
    AccountSetCopy set = TestDatabase::copyAccountSet(
        QStringLiteral("login-env-%1-%2").arg(year).arg(demoCompany ? 1 : 0),
        [&](Db& sys, const QString& systemUrl, const QString& accountUrl) {
            admin::AccountSetSpec spec;
            spec.accId = id;
            spec.year = year;
            spec.name = QStringLiteral("测试账套");
            spec.company = demoCompany ? DemoCompanyName() : QStringLiteral("测试公司");
            spec.dbUrl = accountUrl;
            spec.startDate = QDate(year, 1, 1);
            if (demoCompany) spec.fill = [year](Db& account) { BuildDemoAccountData(account, year); };
            admin::createAccountSet(sys, systemUrl, spec);
        });
    m_system = std::move(set.system);
    m_account = std::move(set.account);
    m_sys = std::move(set.sys);
}

void LoginEnv::addUser(const QString& id, const QString& name, const QStringList& rights, bool supervisor)
{
    admin::addUser(*m_sys, id, name, supervisor);
    admin::setPassword(*m_sys, id, password(id));
    admin::allowAccountSet(*m_sys, id, accId);
    for (const QString& r : rights) admin::grantRight(*m_sys, id, accId, r);
}

std::shared_ptr<Login> LoginEnv::login(const QString& id, const QString& sysId, const QDate& date,
                                       const QString& machine)
{
    auto l = std::make_shared<Login>(m_system->url());
    l->setMachineName(machine.isEmpty() ? QStringLiteral("PC-") + id : machine);
    LoginFields f;
    f.accId = accId;
    f.year = m_year;
    f.userId = id;
    f.password = password(id);
    f.loginDate = date.isValid() ? date : QDate(m_year, 3, 15);
    if (!l->LogInWith(sysId, f)) {
        // A successful login leaves these two as they were, so they describe the latest refusal,
        // not the latest call.
        m_lastError = l->LastErrorText();
        m_lastErrorNo = l->LastErrorNumber();
        return nullptr;
    }
    return l;
}

}  // namespace arap::test
