#pragma once
// The desktop's login without a dialog, for scripts: the fields come from
// the command line and the password from a file or standard input. A
// refused attempt is reported on standard error and ends the login.
#include "platform/suite/Login.h"

#include <QString>

namespace arap {

class ScriptedLoginPrompt : public ILoginPrompt {
public:
    // year 0: the newest year of the account set; an invalid date: today.
    ScriptedLoginPrompt(QString accId, int year, QString userId, QString password, QDate loginDate);
    ~ScriptedLoginPrompt() override;
    bool ask(const QList<AccountSetChoice>& choices, LoginFields& fields, const QString& errorText) override;
    // The refusal of the last attempt.
    const QString& lastRefusal() const { return m_refusal; }

private:
    LoginFields m_fields;
    bool m_asked = false;
    QString m_refusal;
};

// Reads the password: the first line of the file, or of standard input when
// the file name is empty or "-". Trailing line breaks are dropped.
QString ReadPassword(const QString& file, QString* error = nullptr);

}  // namespace arap
