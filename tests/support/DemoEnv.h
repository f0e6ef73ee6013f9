/*
 * Hands a test its own copy of a prepared account set and logs users into it. The public
 * constructor asks TestDatabase for the copy by name and passes the function that builds it; the
 * private constructor takes the result apart into its owners, and login() opens sessions against
 * the system database's url.
 */
#pragma once
// The demo company as arapctl makes it, on the backend under test, with
// logins of its users by the public-service route (Login, no Globals).
#include "platform/db/Db.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

namespace arap::test {

constexpr int kDemoYear = 2025;
inline const QString kDemoPassword = QStringLiteral("a long passphrase");

class DemoEnv {
public:
    DemoEnv() : DemoEnv(TestDatabase::copyAccountSet(
                    QStringLiteral("demo-env-%1").arg(kDemoYear), [](Db& sys, const QString& systemUrl, const QString& accountUrl) {
                        demo::BuildDemoSystem(sys, systemUrl, kDemoYear, kDemoPassword,
                                              kDemoPassword + QStringLiteral("!"), accountUrl);
                    }))
    {
    }

    std::shared_ptr<Login> login(const QString& user, const QString& sysId = QStringLiteral("AR"))
    {
        auto l = std::make_shared<Login>(system.url());
        // Must agree with the two passwords passed to BuildDemoSystem: the supervisor has the
        // plain one, other users the one ending in an exclamation mark.
        const QString pw = user == demo::kSupervisor ? kDemoPassword : kDemoPassword + QStringLiteral("!");
        if (!l->LogInWith(sysId, {demo::kAccId, kDemoYear, user, pw, QDate(kDemoYear, 6, 30)})) {
            ADD_FAILURE() << l->LastErrorText().toStdString();
            return nullptr;
        }
        return l;
    }

private:
    // The initialisers run in declaration order, so both owners are filled before the references
    // bind to what they own, and sys, declared last, is destroyed first.
    explicit DemoEnv(AccountSetCopy set)
        : m_system(std::move(set.system)), m_account(std::move(set.account)), system(*m_system), account(*m_account),
          sys(std::move(set.sys))
    {
    }
    std::unique_ptr<TestDatabase> m_system;
    std::unique_ptr<TestDatabase> m_account;

public:
    TestDatabase& system;
    TestDatabase& account;
    std::unique_ptr<Db> sys;
};

}  // namespace arap::test
