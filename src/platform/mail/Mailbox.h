#pragma once
// The folder mailbox of the remote transfer. Under the root every site owns
// <root>/<site>/ with two Maildir folders, inbox and sent (tmp/, new/, cur/
// each). A delivery writes the mail into the receiving site's inbox/tmp
// under a unique name, flushes it and renames it into inbox/new, so no
// reader sees half a mail; the sender keeps a copy in sent/cur. The root may
// be a folder the offices share; a mail carried by hand into inbox/new is
// received the same way. Folders are made 0700, files 0600. Offices that
// share no folder give a mail server (setRelay): a delivery is then
// submitted to the receiving site's address, and that site's server puts
// it into the site's inbox.
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSubmit.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

enum class MailState { Waiting, Received, Damaged, Sent };
// "未接收", "已接收", "已损坏", "已发送".
QString MailStateText(MailState state);

struct MailEntry {
    bool sent = false;  // under "已发送", else "收件箱"
    MailState state = MailState::Waiting;
    QString peer;       // the other site
    QString subject;
    QDateTime date;
    qint64 size = 0;
    QString path;       // the mail file (ours, never from mail text)
};

class Mailbox {
public:
    // site: this site's id; side: "AR" / "AP"; key: the company's shared key.
    Mailbox(QString root, QString site, QString side, QByteArray key);

    const QString& root() const { return m_root; }
    const QString& site() const { return m_site; }

    // The default root: "remote-mail" in the data folder.
    static QString defaultRoot(const QString& dataDir);

    // Makes this site's folders. False with the reason when they cannot be
    // made or the site id is no site id.
    bool ensure(QString* error = nullptr) const;
    // The sites with a folder under the root, this one left out.
    QStringList otherSites() const;
    // Both folders, newest first; a mail still in tmp/ is not listed.
    QList<MailEntry> list() const;

    // Deliveries go to the mail server from now on.
    void setRelay(std::optional<SmtpRelay> relay) { m_relay = std::move(relay); }

    // Delivers the file's bytes to the site as one mail with the subject.
    // False with the reason when the file cannot be read or the mail cannot
    // be written (nothing half written stays).
    bool deliver(const QString& toSite, const QString& subject, const QString& attachmentFile,
                 QString* error = nullptr) const;

    // Reads a waiting mail of the inbox. A refused mail is marked damaged
    // and its reason given; nothing else is written.
    std::optional<MailParts> read(const MailEntry& entry, QString* reason) const;
    // A waiting mail moves to cur as received.
    bool markReceived(const MailEntry& entry) const;
    bool markDamaged(const MailEntry& entry) const;

private:
    QString siteDir(const QString& site) const;
    bool ensureSite(const QString& site, QString* error) const;
    bool moveToCur(const MailEntry& entry, const char* flags) const;

    QString m_root;
    QString m_site;
    QString m_side;
    QByteArray m_key;
    std::optional<SmtpRelay> m_relay;
};

}  // namespace arap
