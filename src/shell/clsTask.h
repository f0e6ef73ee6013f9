#pragma once
// Function claims with the module's message behaviour: TaskBegin tests and
// then takes a claim through the login, TaskEnd releases it.
#include <QString>
#include <utility>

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

// A claim held for as long as the guard lives: taken with TaskBegin's
// messages, or adopted from an opener that took it, and given back by
// TaskEnd when the guard ends or is released, on every path. Nothing is
// given back once the session's login is gone.
class TaskClaim {
public:
    TaskClaim() = default;
    ~TaskClaim() { release(); }
    TaskClaim(TaskClaim&& other) noexcept : m_name(std::exchange(other.m_name, QString())) {}
    TaskClaim& operator=(TaskClaim&& other) noexcept;
    TaskClaim(const TaskClaim&) = delete;
    TaskClaim& operator=(const TaskClaim&) = delete;

    // Not held when TaskBegin refused (it has said why).
    static TaskClaim take(const QString& name);
    // A claim already held under the name ("" holds nothing).
    static TaskClaim adopt(const QString& name);

    bool held() const { return !m_name.isEmpty(); }
    void release();
    // Hands the claim on to a window that gives it back itself.
    QString handOver() { return std::exchange(m_name, QString()); }

private:
    QString m_name;
};

}  // namespace arap
