/*
 * Moves one mail attachment at a time between a list window, a mailbox on disk and the listeners
 * of its signals. NewMail and Receive create a temporary file, note what is pending and emit its
 * path; the matching EndNewMail or EndGetFrom then delivers the file or marks the mail received,
 * and frees the component for the next one. While an attachment is out, both starters and
 * CloseMailList refuse. The Mailbox is built afresh from the current settings for each operation,
 * so site and root have to be set before Start can create the folders.
 */
#include "platform/mail/MailComponent.h"

#include "platform/db/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace arap {

namespace {

// One factory serves all components. As a function-local static it exists from the first call on,
// whichever code asks first.
MailListViewFactory& viewFactory()
{
    static MailListViewFactory factory;
    return factory;
}

const QString kNoKey = QStringLiteral("未设置远程邮件密钥");

}  // namespace

QString DefaultMailKeyFile(const QString& dataDir) { return QDir(dataDir).filePath(QStringLiteral("remote-mail.key")); }

// The file has to be exactly kMailKeySize raw bytes: a key saved with a trailing newline has 33
// and gives the same empty result as a missing file.
QByteArray ReadMailKey(const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() != kMailKeySize) return {};
    return f.readAll();
}

MailComponent::MailComponent(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("farMail")); }

MailComponent::~MailComponent()
{
    if (!m_file.isEmpty()) QFile::remove(m_file);
    if (!m_leftover.isEmpty()) QFile::remove(m_leftover);
    if (m_view) m_view->release();
}

void MailComponent::InstallListView(MailListViewFactory factory) { viewFactory() = std::move(factory); }

void MailComponent::SetMachineInfo(const QString& text) { m_machine = text; }

void MailComponent::SetSysID(const QString& sysId) { m_sysId = sysId; }

void MailComponent::Start()
{
    m_started = true;
    // Without a valid site and a root there is no mailbox, and no folders are made.
    if (const auto box = mailbox()) box->ensure(&m_error);
}

void MailComponent::OpenMailList()
{
    m_listShown = true;
    m_hidden = false;
    // The window is built once and reused; after DetachView has cleared the pointer, the next
    // opening builds a new one.
    if (!m_view && viewFactory()) m_view = viewFactory()(*this);
    if (m_view) m_view->showList();
}

void MailComponent::HideMailList()
{
    m_hidden = true;
    if (m_view) m_view->hideList();
}

void MailComponent::ShowMailList()
{
    // The remote window has closed: a received file is read by now.
    if (!m_leftover.isEmpty() && m_pending == Pending::None) {
        QFile::remove(m_leftover);
        m_leftover.clear();
    }
    m_hidden = false;
    if (m_view) {
        m_view->refresh();
        m_view->showList();
    }
}

bool MailComponent::CloseMailList()
{
    if (busy()) return false;
    // A second close succeeds without emitting UnloadMailList again.
    if (!m_listShown) return true;
    m_listShown = false;
    if (m_view) m_view->hideList();
    emit UnloadMailList();
    return true;
}

std::optional<Mailbox> MailComponent::mailbox() const
{
    if (!IsSiteId(m_site) || m_root.isEmpty()) return std::nullopt;
    Mailbox box(m_root, m_site, m_sysId, m_key);
    box.setRelay(m_relay);
    return box;
}

QList<MailEntry> MailComponent::rows() const
{
    const auto box = mailbox();
    return box ? box->list() : QList<MailEntry>{};
}

QStringList MailComponent::otherSites() const
{
    const auto box = mailbox();
    return box ? box->otherSites() : QStringList{};
}

bool MailComponent::refuse(const QString& why)
{
    m_error = why;
    return false;
}

void MailComponent::refresh()
{
    if (m_view) m_view->refresh();
}

QString MailComponent::tempFile(const QString& prefix)
{
    QString dir = m_tempDir;
    if (dir.isEmpty()) {
        if (!m_ownTemp) m_ownTemp = std::make_unique<QTemporaryDir>();
        if (!m_ownTemp->isValid()) return {};
        dir = m_ownTemp->path();
    }
    if (!MakePrivateDir(dir)) return {};
    for (int i = 0; i < 8; ++i) {
        const QString path = QDir(dir).filePath(
            prefix + QString::number(QRandomGenerator::system()->generate64(), 16) + QStringLiteral(".db"));
        // A name already in use is passed over, so two attachments do not share a file; after
        // eight failed tries the caller gets an empty path.
        if (QFileInfo::exists(path)) continue;
        if (CreatePrivateFile(path)) return path;
    }
    return {};
}

bool MailComponent::NewMail(const QString& toSite, const QString& subject)
{
    m_error.clear();
    if (busy()) return refuse(QStringLiteral("上一封邮件尚未处理完毕"));
    const QString to = toSite.trimmed();
    if (!IsSiteId(to) || to == m_site) return refuse(QStringLiteral("对方站点不合法"));
    const auto box = mailbox();
    if (!box) return refuse(QStringLiteral("此项功能未启用！"));
    if (m_key.size() != kMailKeySize) return refuse(kNoKey);
    const QString file = tempFile(QStringLiteral("send-"));
    if (file.isEmpty()) return refuse(QStringLiteral("无法建立临时文件"));
    // The state is complete before the signal goes out, so a listener may call EndNewMail from
    // inside AfterNewMail.
    m_pending = Pending::New;
    m_file = file;
    m_toSite = to;
    m_subject = subject.trimmed().isEmpty() ? QStringLiteral("远程传输") : subject.trimmed();
    refresh();
    emit AfterNewMail(file);
    return true;
}

void MailComponent::EndNewMail(bool cancel)
{
    if (m_pending != Pending::New) return;
    if (!cancel) {
        const auto box = mailbox();
        QString why;
        if (!box || !box->deliver(m_toSite, m_subject, m_file, &why)) m_error = why;
    }
    // The file goes after success, cancel and failed delivery alike; another try starts with a new
    // NewMail.
    QFile::remove(m_file);
    m_file.clear();
    m_pending = Pending::None;
    refresh();
}

bool MailComponent::Receive(const MailEntry& entry)
{
    m_error.clear();
    if (busy()) return refuse(QStringLiteral("上一封邮件尚未处理完毕"));
    // Turned down without a reason: lastError stays empty.
    if (entry.sent || entry.state != MailState::Waiting) return false;
    const auto box = mailbox();
    if (!box) return refuse(QStringLiteral("此项功能未启用！"));
    // Without the key every mail would look forged: nothing is marked.
    if (m_key.size() != kMailKeySize) return refuse(kNoKey);
    QString reason;
    const auto mail = box->read(entry, &reason);
    if (!mail) {
        // A failed read may have moved the mail to the damaged ones, so the rows are fetched again
        // before the refusal.
        refresh();
        return refuse(reason);
    }
    const QString file = tempFile(QStringLiteral("recv-"));
    QFile out(file);
    if (file.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(mail->attachment) != mail->attachment.size()
        || !out.flush()) {
        out.close();
        if (!file.isEmpty()) QFile::remove(file);
        // Nothing is pending yet and the mail still waits in the inbox, so Receive can be tried
        // again.
        return refuse(QStringLiteral("无法建立临时文件"));
    }
    out.close();
    // The file of an earlier mail is read by now.
    if (!m_leftover.isEmpty()) {
        QFile::remove(m_leftover);
        m_leftover.clear();
    }
    m_pending = Pending::Get;
    m_file = file;
    m_entry = entry;
    m_origin = MailOrigin{mail->fromSite, mail->date.isValid() ? mail->date.toUTC() : QDateTime(), mail->messageId};
    refresh();
    emit OnGetFrom(file);
    return true;
}

void MailComponent::EndGetFrom(bool cancel)
{
    if (m_pending != Pending::Get) return;
    if (!cancel) {
        // Only now does the mail leave the waiting ones; after a cancel it stays there and can be
        // received again.
        if (const auto box = mailbox()) box->markReceived(m_entry);
    }
    // The result window still reads the file: it goes when the list shows
    // again.
    m_leftover = m_file;
    m_file.clear();
    m_pending = Pending::None;
    refresh();
}

}  // namespace arap
