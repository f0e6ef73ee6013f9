/*
 * Exercises a login that answers its prompt from fixed values and takes its password from a file.
 * The first test asks the same prompt object twice, and the order matters because the second call
 * carries the refusal of the first answer. The second test writes a small file into a temporary
 * directory, which is deleted when the test ends, and reads it back.
 */
#include "platform/host/ScriptedLogin.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace arap {
namespace {

TEST(ScriptedLogin, AnswersOnceWithTheGivenFieldsAndGivesUpOnARefusal)
{
    ScriptedLoginPrompt prompt(QStringLiteral("001"), 0, QStringLiteral("lixy"), QStringLiteral("secret"),
                               QDate(2026, 3, 31));
    // Year 0 is resolved against this list: set 001 has 2025 and 2026, so 2026 is taken. 2027 is
    // the highest year of all but belongs to 002.
    const QList<AccountSetChoice> choices{{QStringLiteral("001"), 2025, QStringLiteral("演示"), QString()},
                                          {QStringLiteral("001"), 2026, QStringLiteral("演示"), QString()},
                                          {QStringLiteral("002"), 2027, QStringLiteral("其他"), QString()}};
    LoginFields fields;
    ASSERT_TRUE(prompt.ask(choices, fields, QString()));
    EXPECT_EQ(fields.accId, QStringLiteral("001"));
    EXPECT_EQ(fields.year, 2026);  // the account set's newest year
    EXPECT_EQ(fields.userId, QStringLiteral("lixy"));
    EXPECT_EQ(fields.password, QStringLiteral("secret"));
    EXPECT_EQ(fields.loginDate, QDate(2026, 3, 31));

    LoginFields again;
    // Given a refusal text, ask() returns false, keeps the text for lastRefusal() and leaves the
    // password empty.
    EXPECT_FALSE(prompt.ask(choices, again, QStringLiteral("用户名或口令不正确，请重新输入。")));
    EXPECT_EQ(prompt.lastRefusal(), QStringLiteral("用户名或口令不正确，请重新输入。"));
    EXPECT_TRUE(again.password.isEmpty());
}

TEST(ScriptedLogin, ThePasswordIsTheFilesFirstLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pw"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Both characters of the "\r\n" ending must go, while the space inside the password stays.
    f.write("s3cret pass\r\nsecond line\n");
    f.close();
    EXPECT_EQ(ReadPassword(path), QStringLiteral("s3cret pass"));
    QString error;
    // A missing file gives an empty password, and the error text tells why.
    EXPECT_TRUE(ReadPassword(dir.filePath(QStringLiteral("missing")), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
}  // namespace arap
