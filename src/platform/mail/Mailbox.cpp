/*
 * Stores mail as files in Maildir-like folders, an inbox and a sent box for each site under one
 * root. deliver composes a message, hands it to the relay or writes it into the receiver's
 * inbox/new, and then files a copy under the sender's sent/cur. A mail's state is its place and
 * name: it waits in inbox/new, and being received or found damaged renames it into inbox/cur with
 * a flag that list reads back. No index is kept, so moving or renaming a file changes what the
 * list shows.
 */
#include "platform/mail/Mailbox.h"

#include "platform/db/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <unistd.h>

namespace arap {

namespace {

constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
// The list reads this much of each mail for its headers.
constexpr qint64 kHeadBytes = 64 * 1024;
// A mail above this cannot carry an attachment we read (base64 and headers).
constexpr qint64 kMaxMailBytes = kMaxAttachment / 3 * 4 + kMaxAttachment / 3 * 4 / 76 * 2 + 1024 * 1024;

const QStringList kMaildir{QStringLiteral("tmp"), QStringLiteral("new"), QStringLiteral("cur")};

// Seconds, process id and 64 random bits keep names from several machines apart in a shared
// folder. The name has no colon, because moveToCur cuts at the first one.
QString uniqueName()
{
    const quint64 r = QRandomGenerator::system()->generate64();
    return QStringLiteral("%1.P%2R%3.arap")
        .arg(QDateTime::currentSecsSinceEpoch())
        .arg(QCoreApplication::applicationPid())
        .arg(r, 16, 16, QLatin1Char('0'));
}

// Writes the bytes under tmp/ and renames the file into its final folder.
bool writeMaildir(const QString& tmpDir, const QString& finalDir, const QString& name, const QByteArray& bytes,
                  QString* error)
{
    // The list looks only into new and cur, so a half-written mail under tmp is not seen.
    const QString temp = QDir(tmpDir).filePath(name);
    QFile f(temp);
    auto fail = [&](const QString& why) {
        f.close();
        QFile::remove(temp);
        if (error) *error = why;
        return false;
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile)) return fail(f.errorString());
    // flush hands Qt's buffer to the system and fsync then puts it on disk; the order matters,
    // since fsync cannot see bytes Qt still holds. Both come before the rename, so that a crash
    // does not leave an incomplete mail under its final name.
    if (f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0) return fail(f.errorString());
    f.close();
    f.setPermissions(kPrivateFile);
    if (!QFile::rename(temp, QDir(finalDir).filePath(name))) return fail(QStringLiteral("无法写入邮件 ") + name);
    return true;
}

void addEntries(QList<MailEntry>& out, const QString& dir, bool sent, MailState state)
{
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& fi : files) {
        MailEntry e;
        e.sent = sent;
        e.state = state;
        if (state == MailState::Received) {
            // In "a.arap:2,T" the mark is found at 6 and the flags start at 9: the T makes the
            // entry damaged, while an S leaves it received.
            const qsizetype info = fi.fileName().lastIndexOf(QLatin1String(":2,"));
            if (info >= 0 && fi.fileName().mid(info + 3).contains(QLatin1Char('T'))) e.state = MailState::Damaged;
        }
        e.size = fi.size();
        e.path = fi.absoluteFilePath();
        QFile f(e.path);
        MailSummary s;
        // A file that cannot be opened still gets its row, with empty peer and subject and the
        // file's own time as date.
        if (f.open(QIODevice::ReadOnly)) s = PeekMail(f.read(kHeadBytes));
        e.peer = sent ? s.toSite : s.fromSite;
        e.subject = s.subject;
        e.date = s.date.isValid() ? s.date.toLocalTime() : fi.lastModified();
        out.append(e);
    }
}

}  // namespace

QString MailStateText(MailState state)
{
    switch (state) {
    case MailState::Waiting: return QStringLiteral("未接收");
    case MailState::Received: return QStringLiteral("已接收");
    case MailState::Damaged: return QStringLiteral("已损坏");
    case MailState::Sent: return QStringLiteral("已发送");
    }
    return {};
}

Mailbox::Mailbox(QString root, QString site, QString side, QByteArray key)
    : m_root(std::move(root)), m_site(std::move(site)), m_side(std::move(side)), m_key(std::move(key))
{
}

QString Mailbox::defaultRoot(const QString& dataDir) { return QDir(dataDir).filePath(QStringLiteral("remote-mail")); }

QString Mailbox::siteDir(const QString& site) const { return QDir(m_root).filePath(site); }

bool Mailbox::ensureSite(const QString& site, QString* error) const
{
    // Checked before a path is built, so only one or two digits become a folder name under the
    // root.
    if (!IsSiteId(site)) {
        if (error) *error = QStringLiteral("对方站点不合法");
        return false;
    }
    for (const char* box : {"inbox", "sent"})
        for (const QString& sub : kMaildir) {
            const QString dir = QDir(siteDir(site)).filePath(QLatin1String(box) + QLatin1Char('/') + sub);
            if (!MakePrivateDir(dir)) {
                if (error) *error = QStringLiteral("无法建立邮件目录 ") + dir;
                return false;
            }
        }
    return true;
}

bool Mailbox::ensure(QString* error) const { return ensureSite(m_site, error); }

QStringList Mailbox::otherSites() const
{
    QStringList sites;
    // Only sites whose folder already exists under the root are found, in order of name.
    for (const QString& d : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        if (IsSiteId(d) && d != m_site) sites << d;
    return sites;
}

QList<MailEntry> Mailbox::list() const
{
    QList<MailEntry> out;
    const QDir site(siteDir(m_site));
    addEntries(out, site.filePath(QStringLiteral("inbox/new")), false, MailState::Waiting);
    addEntries(out, site.filePath(QStringLiteral("inbox/cur")), false, MailState::Received);
    addEntries(out, site.filePath(QStringLiteral("sent/new")), true, MailState::Sent);
    addEntries(out, site.filePath(QStringLiteral("sent/cur")), true, MailState::Sent);
    // Newest first. Entries with the same date keep the order they were added in: waiting, then
    // received or damaged, then sent.
    std::stable_sort(out.begin(), out.end(), [](const MailEntry& a, const MailEntry& b) { return a.date > b.date; });
    return out;
}

bool Mailbox::deliver(const QString& toSite, const QString& subject, const QString& attachmentFile, QString* error) const
{
    if (!IsSiteId(toSite) || toSite == m_site) {
        if (error) *error = QStringLiteral("对方站点不合法");
        return false;
    }
    // With a relay only this site's own folders are made; the receiver needs an address in the
    // relay's table instead.
    if (!ensure(error) || (!m_relay && !ensureSite(toSite, error))) return false;
    if (m_relay && !m_relay->sites.contains(toSite)) {
        if (error) *error = QStringLiteral("对方站点没有邮件地址");
        return false;
    }
    QFile in(attachmentFile);
    // The size is checked before the file is read into memory, against the same limit the reader
    // applies.
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxAttachment) {
        if (error) *error = QStringLiteral("无法读取传输文件 ") + QFileInfo(attachmentFile).fileName();
        return false;
    }
    MailParts m;
    m.side = m_side;
    m.fromSite = m_site;
    m.toSite = toSite;
    m.subject = subject;
    m.date = QDateTime::currentDateTimeUtc();
    m.attachmentName = m_side + m_site + m.date.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".db");
    m.attachment = in.readAll();
    const QByteArray bytes = ComposeMail(m, m_key);
    const QString name = uniqueName();
    if (m_relay) {
        // A failure returns before the sent copy is written, so the sent box does not list a mail
        // that did not go out.
        if (!SubmitMail(*m_relay, m_relay->sites.value(m_site), m_relay->sites.value(toSite), bytes, error)) return false;
    } else {
        const QDir to(siteDir(toSite));
        if (!writeMaildir(to.filePath(QStringLiteral("inbox/tmp")), to.filePath(QStringLiteral("inbox/new")), name, bytes, error))
            return false;
    }
    const QDir self(siteDir(m_site));
    // The copy is the sender's record only: the mail is out even when it
    // cannot be kept.
    writeMaildir(self.filePath(QStringLiteral("sent/tmp")), self.filePath(QStringLiteral("sent/cur")), name, bytes, nullptr);
    return true;
}

std::optional<MailParts> Mailbox::read(const MailEntry& entry, QString* reason) const
{
    const QFileInfo fi(entry.path);
    const QString newDir = QDir(siteDir(m_site)).filePath(QStringLiteral("inbox/new"));
    // Only a regular file directly in this site's inbox/new is read. Any other entry returns here,
    // before markDamaged, so a file elsewhere is not moved.
    if (entry.sent || QDir::cleanPath(fi.absolutePath()) != QDir::cleanPath(QFileInfo(newDir).absoluteFilePath())
        || !fi.isFile() || fi.isSymLink()) {
        if (reason) *reason = QString::fromUtf16(kMailForeign);
        return std::nullopt;
    }
    std::optional<MailParts> mail;
    QFile f(entry.path);
    if (fi.size() > kMaxMailBytes || !f.open(QIODevice::ReadOnly)) {
        if (reason) *reason = QString::fromUtf16(kMailDamaged);
    } else {
        mail = ReadMail(f.readAll(), m_site, m_side, m_key, reason);
    }
    // Whatever made the reading fail, the mail leaves inbox/new and is listed as damaged, no
    // longer as waiting.
    if (!mail) markDamaged(entry);
    return mail;
}

bool Mailbox::moveToCur(const MailEntry& entry, const char* flags) const
{
    const QFileInfo fi(entry.path);
    const QDir site(siteDir(m_site));
    if (entry.sent || QDir::cleanPath(fi.absolutePath()) != QDir::cleanPath(QFileInfo(site.filePath(QStringLiteral("inbox/new"))).absoluteFilePath()))
        return false;
    QString name = fi.fileName();
    // An older flag suffix is cut off first, so the new name carries one set: "a.arap" with "S"
    // becomes "a.arap:2,S".
    const qsizetype info = name.indexOf(QLatin1Char(':'));
    if (info >= 0) name.truncate(info);
    // QFile::rename does not overwrite, so a name already taken in cur gives false and the mail
    // stays in new.
    return QFile::rename(entry.path, site.filePath(QStringLiteral("inbox/cur/")) + name + QLatin1String(":2,") + QLatin1String(flags));
}

bool Mailbox::markReceived(const MailEntry& entry) const { return moveToCur(entry, "S"); }

bool Mailbox::markDamaged(const MailEntry& entry) const { return moveToCur(entry, "T"); }

}  // namespace arap
