#pragma once
// The remote transfer's mail: an RFC 5322 message, multipart/mixed with one
// text part and one base64 attachment (the exchange file). Our own headers
// carry the side, the attachment's SHA-256 and a MAC under the company's
// shared key over side, sender, receiver, digest, date and message id, so a
// forged sender or a date moved is caught once mail has left the shared
// folder.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace arap {

// The reasons a mail is refused.
inline constexpr auto kMailDamaged = u"邮件不完整或已损坏";
inline constexpr auto kMailDigest = u"邮件附件校验不符";
inline constexpr auto kMailSender = u"邮件发送方不合法";
inline constexpr auto kMailForeign = u"邮件不是本系统的邮件";

// The largest attachment read.
inline constexpr qint64 kMaxAttachment = qint64(256) * 1024 * 1024;
// The length of the shared key, in bytes.
inline constexpr int kMailKeySize = 32;

struct MailParts {
    QString side;      // "AR" / "AP"
    QString fromSite;  // "01"
    QString toSite;
    QString subject;
    QDateTime date;
    QString messageId;
    // Read: the date and message id are covered by the MAC (mails made
    // before they were carry an unsigned date).
    bool dateSigned = false;
    QString attachmentName;
    QByteArray attachment;
};

// Where a received attachment came from: the sending site, the mail's date
// (UTC; invalid when the mail gave none) and its message id.
struct MailOrigin {
    QString site;
    QDateTime date;
    QString messageId;
};

// A site id: one or two digits.
bool IsSiteId(const QString& id);
// "site-" + id.
QString SiteAddress(const QString& id);

// The whole message, CRLF lines. The key must be kMailKeySize bytes.
QByteArray ComposeMail(const MailParts& mail, const QByteArray& key);

// What the list shows of a mail, from its headers only (no check made).
struct MailSummary {
    QString fromSite;
    QString toSite;
    QString subject;
    QDateTime date;
};
MailSummary PeekMail(const QByteArray& head);

// Reads a mail for the site and side: the parts, or nothing with the reason.
std::optional<MailParts> ReadMail(const QByteArray& raw, const QString& site, const QString& side,
                                  const QByteArray& key, QString* reason);

}  // namespace arap
