#pragma once
// Function claims with the module's message behaviour: TaskBegin tests and
// then takes a claim through the login, TaskEnd releases it.
#include <QString>

namespace arap {

class Login;

class clsTask {
public:
    // The login whose claims are used; the session's gLogin when none.
    explicit clsTask(Login* login = nullptr) : m_login(login) {}

    // True when the claim is held now. A refusal at the test step is shown
    // (information) when show is set, whether or not a message argument is
    // given, and the login's error cleared; a refusal at the take step is
    // shown when show is set and no message argument is given, otherwise
    // put into *message; with show clear nothing is shown and *message is
    // left alone.
    bool TaskBegin(const QString& name, QString* message = nullptr, bool show = true);
    // True when the claim was released; a claim not held gives False
    // without a message.
    bool TaskEnd(const QString& name);

private:
    Login& login() const;
    Login* m_login;
};

}  // namespace arap
