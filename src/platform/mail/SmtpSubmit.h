#pragma once
// Submission of a remote mail to a mail server, for offices that share no
// folder: the receiving site's own server delivers it into that site's inbox
// Maildir, where it is read as a mail carried there by hand. STARTTLS is
// required whenever the server offers it, and the password goes only over
// an encrypted connection.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace arap {

struct SmtpRelay {
    QString host;
    quint16 port = 25;
    QString user;                   // empty: no AUTH
    QString password;               // from its private file; never logged or shown
    QString caFile;                 // certificates trusted besides the system's (a private server's)
    QHash<QString, QString> sites;  // site id -> address
    int timeoutMs = 30000;
};

// "host[:port[:user]]" (the setting Options/RemoteSmtp); nothing for an
// empty text, nothing with the reason for a malformed one.
std::optional<SmtpRelay> ParseSmtpSetting(const QString& text, QString* error = nullptr);
// "01=a@example.com;02=b@example.com" (Options/RemoteSites; ';', ',' or
// blanks between pairs). Pairs whose id is no site id or whose address is
// not a plain address are left out.
QHash<QString, QString> ParseSiteAddresses(const QString& text);
// A plain address: local@domain, nothing that could end or add an SMTP
// command.
bool IsMailAddress(const QString& address);

// The password file's text up to its first line break; empty when missing.
QString ReadSmtpPassword(const QString& path);
// The default password file: "remote-smtp.secret" in the data folder.
QString DefaultSmtpPasswordFile(const QString& dataDir);

// Submits the message (CRLF lines) from one address to another. False with
// the reason when the server cannot be reached, refuses, or offers no
// encryption where a password would have to be sent.
bool SubmitMail(const SmtpRelay& relay, const QString& from, const QString& to, const QByteArray& message,
                QString* error = nullptr);

}  // namespace arap
