#pragma once
// A test on the demo company with a real login: the system database with
// account set "001" of the demo year, its supervisor and the ordinary user
// whose customer and department data rights are limited (DemoSystem.h),
// and a login of either installed as the session (Globals, messages to a
// scripted sink).
#include "shell/Globals.h"
#include "support/ScriptedSink.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace arap::test {

class DemoSessionFixture : public ::testing::Test {
protected:
    static constexpr int kYear = 2025;

    void SetUp() override;
    void TearDown() override;
    // Set before SetUp: the account set also holds the demo documents
    // (the opening balances of every family and the trial month's).
    bool withDocuments = false;
    // Set before SetUp: the account set as `arapctl demo` makes it, in its
    // order (settlements and the account settings, then the documents).
    bool asArapctl = false;

    // Logs the user in on the side and installs the login; fails the test
    // when either is refused.
    void loginAs(const QString& userId, const QString& sysId = QStringLiteral("AR"));
    void loginSupervisor(const QString& sysId = QStringLiteral("AR"));
    void loginUser(const QString& sysId = QStringLiteral("AR"));

    // Another session of the user on the same account set, from another
    // machine, not installed (it holds its own claims); fails the test
    // when refused.
    std::shared_ptr<Login> otherLogin(const QString& userId, const QString& sysId, const QString& machine);

    Db& db() { return *g.gDb.Conn; }
    // The claims the installed login's session holds, in name order.
    QStringList claimsHeld();
    ScriptedSink& sink() { return *m_sink; }

    Globals g;
    std::unique_ptr<TestDatabase> system;
    std::unique_ptr<TestDatabase> account;
    QTemporaryDir dataDir;

private:
    std::shared_ptr<ScriptedSink> m_sink;
    std::unique_ptr<GlobalsScope> m_scope;
};

}  // namespace arap::test
