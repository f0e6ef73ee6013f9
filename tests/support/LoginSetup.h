#pragma once
// A system database holding account set "001" of 2026 on a fresh account
// database, with users to log in as; each login becomes a module session
// of its own (Globals with the login's objects installed and a scripted
// message sink), so one test can play several work stations.
#include "shell/Globals.h"
#include "support/ScriptedSink.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <memory>

namespace arap {
class Login;
}

namespace arap::test {

struct ModuleSession {
    Globals g;
    std::shared_ptr<Login> login;
    std::shared_ptr<ScriptedSink> sink;
};

class LoginSetup {
public:
    static constexpr int kYear = 2026;
    static inline const QString kAccId = QStringLiteral("001");

    LoginSetup();
    ~LoginSetup();

    void addUser(const QString& userId, const QString& userName, bool supervisor = false);
    // Logs the user in on the side from the machine and installs the login
    // into a session of its own; throws when the login fails.
    std::unique_ptr<ModuleSession> open(const QString& userId, const QString& sysId = QStringLiteral("AR"),
                                        const QString& machine = QStringLiteral("PC-01"));

    Db& system() { return *m_sysDb; }
    Db& account() { return *m_accDb; }
    const QString& systemUrl() const { return m_system->url(); }

private:
    std::unique_ptr<TestDatabase> m_system;
    std::unique_ptr<TestDatabase> m_account;
    std::unique_ptr<Db> m_sysDb;
    std::unique_ptr<Db> m_accDb;
};

}  // namespace arap::test
