#pragma once
// The interactive login dialog: operator, password, account set and year,
// login date. The login reaches it through ILoginPrompt (QtLoginPrompt).
#include "platform/suite/Login.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arap {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);

    // Fills the dialog: the account sets offered, the fields as last
    // entered (the password never comes back) and the last refusal.
    void setup(const QList<AccountSetChoice>& choices, const LoginFields& fields, const QString& errorText);
    // What the user entered.
    LoginFields fields() const;

private:
    void confirm();

    QLineEdit* m_user;
    QLineEdit* m_password;
    QComboBox* m_account;
    QDateEdit* m_date;
    QLabel* m_error;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QList<AccountSetChoice> m_choices;
};

// The desktop's ILoginPrompt: a modal LoginDialog per attempt.
class QtLoginPrompt : public ILoginPrompt {
public:
    // Runs the dialog and returns its result; exec() unless a test puts a
    // runner of its own in place.
    using Runner = std::function<int(LoginDialog&)>;
    explicit QtLoginPrompt(QWidget* parent = nullptr, Runner runner = {});
    bool ask(const QList<AccountSetChoice>& choices, LoginFields& fields, const QString& errorText) override;

private:
    QWidget* m_parent;
    Runner m_runner;
};

}  // namespace arap
