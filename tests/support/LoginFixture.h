#pragma once
// A test logged in on an account set of its own: the system and account
// databases of a LoginEnv (with the demo company when the fixture asks for
// it), the login installed into a fresh Globals, messages going to a
// scripted sink. SetUp logs in "demo" (王会计) without function rights;
// loginAs logs in someone else.
#include "shell/Globals.h"
#include "support/LoginEnv.h"
#include "support/ScriptedSink.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace arap::test {

class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Whether the account set holds the demo company.
    virtual bool demoCompany() const { return false; }

    // Logs in the user (added with the rights when new) on the side and
    // installs the login in place of the previous one.
    void loginAs(const QString& id, const QString& name, const QStringList& rights = {},
                 const QString& sysId = QStringLiteral("AR"), bool supervisor = false);

    Db& db() { return *g.gDb.Conn; }
    ScriptedSink& sink() { return *m_sink; }

    Globals g;
    std::unique_ptr<LoginEnv> env;
    QTemporaryDir dataDir;

private:
    QStringList m_users;
    std::shared_ptr<ScriptedSink> m_sink;
    std::unique_ptr<GlobalsScope> m_scope;
};

}  // namespace arap::test
