/*
 * Answers the login prompt from values fixed beforehand, without a user. ask fills in the fields
 * on its first call; a second call means the attempt was refused, so it keeps and prints the
 * refusal and gives up. ReadPassword stands apart and supplies a password from a file or standard
 * input.
 */
#include "platform/host/ScriptedLogin.h"

#include "platform/suite/Secrets.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace arap {

ScriptedLoginPrompt::ScriptedLoginPrompt(QString accId, int year, QString userId, QString password, QDate loginDate)
{
    m_fields.accId = std::move(accId);
    m_fields.year = year;
    m_fields.userId = std::move(userId);
    m_fields.password = std::move(password);
    m_fields.loginDate = loginDate.isValid() ? loginDate : QDate::currentDate();
}

// Covers a prompt that is destroyed before ask has handed the password over.
ScriptedLoginPrompt::~ScriptedLoginPrompt() { secrets::wipe(m_fields.password); }

bool ScriptedLoginPrompt::ask(const QList<AccountSetChoice>& choices, LoginFields& fields, const QString& errorText)
{
    if (m_asked) {
        // No one to correct the entries: the first refusal ends the login.
        m_refusal = errorText;
        if (!errorText.isEmpty()) std::fprintf(stderr, "arap-desk: %s\n", qPrintable(errorText));
        return false;
    }
    m_asked = true;
    fields.accId = m_fields.accId;
    fields.userId = m_fields.userId;
    fields.loginDate = m_fields.loginDate;
    fields.year = m_fields.year;
    // Starting from 0, the highest year of the matching set wins: 2022, 2024, 2023 give 2024.
    // Without a matching set the year stays 0.
    if (fields.year == 0) {
        for (const AccountSetChoice& c : choices)
            if (c.accId == fields.accId && c.year > fields.year) fields.year = c.year;
    }
    fields.password = m_fields.password;
    // Later calls return at m_asked, so the password is not needed here again.
    secrets::wipe(m_fields.password);
    return true;
}

QString ReadPassword(const QString& file, QString* error)
{
    QFile f;
    bool ok = false;
    if (file.isEmpty() || file == QLatin1String("-")) {
        ok = f.open(stdin, QIODevice::ReadOnly);
    } else {
        f.setFileName(file);
        ok = f.open(QIODevice::ReadOnly);
    }
    if (!ok) {
        // Written on failure only; an empty first line also returns an empty text, so the error
        // tells the two apart.
        if (error) *error = f.errorString();
        return QString();
    }
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return line;
}

}  // namespace arap
