// The interactive login dialog and the login running it.
#include "platform/host/LoginDialog.h"
#include "platform/suite/Login.h"
#include "support/LoginEnv.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// Finds a child of the dialog by object name and C++ type. A failed lookup records the name but
// does not end the test, so null still goes back to the caller. The widget stays owned by the
// dialog.
template <typename T>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(LoginDialog, ShowsTheChoicesAndTheLastRefusal)
{
    LoginDialog dialog;
    // The second choice has an empty third field, so its label falls back to the fourth: "[002]分公司
    // 2024年". The first has both filled and shows the third.
    const QList<AccountSetChoice> choices{{QStringLiteral("001"), 2025, QStringLiteral("演示账套"), QStringLiteral("恒远")},
                                          {QStringLiteral("002"), 2024, QString(), QStringLiteral("分公司")}};
    // Set number and year together match the second choice, which is why index 1 is expected
    // below. The password is filled so that the empty password box proves something.
    LoginFields last{QStringLiteral("002"), 2024, QStringLiteral("wang"), QStringLiteral("secret"), QDate(2024, 8, 1)};
    dialog.setup(choices, last, QStringLiteral("用户名或口令不正确，请重新输入。"));
    auto* account = child<QComboBox>(dialog, "cboAccount");
    ASSERT_EQ(account->count(), 2);
    EXPECT_EQ(account->itemText(0), QStringLiteral("[001]演示账套 2025年"));
    EXPECT_EQ(account->itemText(1), QStringLiteral("[002]分公司 2024年"));
    EXPECT_EQ(account->currentIndex(), 1);
    EXPECT_EQ(child<QLineEdit>(dialog, "txtUser")->text(), QStringLiteral("wang"));
    EXPECT_TRUE(child<QLineEdit>(dialog, "txtPassword")->text().isEmpty());  // never shown again
    EXPECT_EQ(child<QLineEdit>(dialog, "txtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QDateEdit>(dialog, "dtpDate")->date(), QDate(2024, 8, 1));
    auto* error = child<QLabel>(dialog, "lblError");
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), QStringLiteral("用户名或口令不正确，请重新输入。"));

    // Without an operator the dialog stays.
    child<QLineEdit>(dialog, "txtUser")->clear();
    // The dialog is not run with exec(); click() calls the handler directly, so result() and the
    // error label can be read on the next line.
    child<QPushButton>(dialog, "cmdOK")->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(error->text(), QStringLiteral("请输入操作员。"));

    // The spaces around the operator are expected to be gone from fields().
    child<QLineEdit>(dialog, "txtUser")->setText(QStringLiteral(" li "));
    child<QLineEdit>(dialog, "txtPassword")->setText(QStringLiteral("pw"));
    // Moves off the preselected entry, so 001 and 2025 must come from the current selection and
    // not from the fields passed to setup().
    account->setCurrentIndex(0);
    child<QPushButton>(dialog, "cmdOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const LoginFields f = dialog.fields();
    EXPECT_EQ(f.userId, QStringLiteral("li"));
    EXPECT_EQ(f.password, QStringLiteral("pw"));
    EXPECT_EQ(f.accId, QStringLiteral("001"));
    EXPECT_EQ(f.year, 2025);
}

TEST(LoginDialog, LoginRunsTheDialogUntilTheEntryIsRight)
{
    test::LoginEnv env;
    env.addUser(QStringLiteral("zhang"), QStringLiteral("张三"));
    QStringList errorsShown;
    // One password for each opening of the dialog: the first is refused, the second is the one the
    // environment gives this user.
    QStringList passwords{QStringLiteral("wrong"), test::LoginEnv::password(QStringLiteral("zhang"))};
    // The callback takes the place of a person at the dialog: it fills the boxes, clicks and
    // returns the result. It captures the local lists by reference, so they must outlive the
    // login. The error label is read before the click, while it still shows what this opening was
    // given.
    auto prompt = std::make_shared<QtLoginPrompt>(nullptr, [&](LoginDialog& d) {
        errorsShown << child<QLabel>(d, "lblError")->text();
        child<QLineEdit>(d, "txtUser")->setText(QStringLiteral("zhang"));
        child<QLineEdit>(d, "txtPassword")->setText(passwords.takeFirst());
        child<QDateEdit>(d, "dtpDate")->setDate(QDate(env.year(), 2, 3));
        child<QPushButton>(d, "cmdOK")->click();
        return d.result();
    });
    Login login(env.systemUrl());
    login.setPrompt(prompt);
    ASSERT_TRUE(login.LogIn(QStringLiteral("AR"), {}, {}, {}, {}, {}, {}, {})) << login.LastErrorText().toStdString();
    EXPECT_EQ(login.UserId(), QStringLiteral("zhang"));
    EXPECT_EQ(login.LoginDate(), QDate(env.year(), 2, 3));
    // Two openings: the first without a message, the second with the refusal of the wrong
    // password.
    ASSERT_EQ(errorsShown.size(), 2);
    EXPECT_TRUE(errorsShown[0].isEmpty());
    EXPECT_EQ(errorsShown[1], QStringLiteral("用户名或口令不正确，请重新输入。"));

    // Cancelling ends the login with its own error number, which sets it apart from a refused
    // password.
    auto cancel = std::make_shared<QtLoginPrompt>(nullptr, [](LoginDialog& d) {
        child<QPushButton>(d, "cmdCancel")->click();
        return d.result();
    });
    Login cancelled(env.systemUrl());
    cancelled.setPrompt(cancel);
    EXPECT_FALSE(cancelled.LogIn(QStringLiteral("AR"), {}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(cancelled.LastErrorNumber(), loginerr::Cancelled);
}

}  // namespace
