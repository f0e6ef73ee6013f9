#pragma once
// Logins in tests: a system database and an account database on the
// backend under test, account set "001" of the year registered (calendar
// months, receivables and payables started on the first day), users with
// passwords and rights, and logins made on it.
//
//   test::LoginEnv env;                        // or LoginEnv(2025, true): the demo company
//   env.addUser("u1", "张三", {"AR102"});       // password: env.password("u1")
//   auto login = env.login("u1");              // a logged-in Login, or null with the reason in lastError()
//   InstallLogin(g, login);                    // the session objects (shell/LoginSession.h)
#include "platform/suite/Login.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QStringList>
#include <memory>

namespace arap::test {

class LoginEnv {
public:
    explicit LoginEnv(int year = 2025, bool demoCompany = false);

    QString systemUrl() const { return m_system->url(); }
    QString accountUrl() const { return m_account->url(); }
    Db& sys() { return *m_sys; }
    // Another connection to the account database.
    std::unique_ptr<Db> account() const { return m_account->connect(); }
    const QString accId = QStringLiteral("001");
    int year() const { return m_year; }

    // A user allowed into the account set, with the password password(id).
    void addUser(const QString& id, const QString& name, const QStringList& rights = {}, bool supervisor = false);
    static QString password(const QString& id) { return QStringLiteral("pw-") + id; }

    // A new login of the user; the date defaults to the year's 15 March.
    // Null when it is refused; the refusal is in lastError().
    std::shared_ptr<Login> login(const QString& id, const QString& sysId = QStringLiteral("AR"),
                                 const QDate& date = QDate(), const QString& machine = QString());
    QString lastError() const { return m_lastError; }
    int lastErrorNumber() const { return m_lastErrorNo; }

private:
    int m_year;
    std::unique_ptr<TestDatabase> m_system;
    std::unique_ptr<TestDatabase> m_account;
    std::unique_ptr<Db> m_sys;
    QString m_lastError;
    int m_lastErrorNo = 0;
};

}  // namespace arap::test
