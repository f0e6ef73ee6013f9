#pragma once
// The mail component of the remote transfer (farMail): created once by the
// remote-transfer command, given the machine's text, the system id, this
// site and the mailbox root, started, and from then on showing its mail
// list. A new mail asks for its attachment (AfterNewMail) and is delivered
// when the main window ends it (EndNewMail); a received mail hands over its
// attachment (OnGetFrom) and counts as received once ended (EndGetFrom).
// The list window is installed by the desktop; without one the component
// works the same, unseen (tests drive it so).
#include "platform/mail/MailMessage.h"
#include "platform/mail/Mailbox.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace arap {

class MailComponent;
class MessageSink;

// What the component asks of its list window.
class IMailListView {
public:
    virtual ~IMailListView() = default;
    virtual void showList() = 0;
    virtual void hideList() = 0;
    // Rows and buttons again (a mail went out, came in or was ended).
    virtual void refresh() = 0;
    // The component goes: the window goes with it.
    virtual void release() = 0;
};

using MailListViewFactory = std::function<IMailListView*(MailComponent&)>;

class MailComponent : public QObject {
    Q_OBJECT
public:
    explicit MailComponent(QObject* parent = nullptr);
    ~MailComponent() override;

    // The list window every component shows (the desktop installs it).
    static void InstallListView(MailListViewFactory factory);

    // The set-up calls, in the order the main window makes them.
    void SetMachineInfo(const QString& text);
    void SetSysID(const QString& sysId);
    // This site (RemoteID), the mailbox root, the company's shared key, the
    // folder of temporary files (empty: a private one of its own) and where
    // the list's messages go.
    void SetSite(const QString& site) { m_site = site; }
    void SetRoot(const QString& root) { m_root = root; }
    void SetKey(const QByteArray& key) { m_key = key; }
    // The mail server deliveries go through (none: the shared folder).
    void SetRelay(std::optional<SmtpRelay> relay) { m_relay = std::move(relay); }
    void SetTempDir(const QString& dir) { m_tempDir = dir; }
    void SetMessages(std::shared_ptr<MessageSink> sink) { m_messages = std::move(sink); }
    // The list window went before the component.
    void DetachView(IMailListView* view)
    {
        if (m_view == view) m_view = nullptr;
    }
    void Start();
    void OpenMailList();

    QString machineInfo() const { return m_machine; }
    QString sysId() const { return m_sysId; }
    QString site() const { return m_site; }
    bool started() const { return m_started; }
    bool mailListShown() const { return m_listShown; }
    bool mailListHidden() const { return m_hidden; }
    const std::shared_ptr<MessageSink>& messages() const { return m_messages; }

    // The list window hides while a remote window works on an attachment,
    // and shows again when it closes.
    void HideMailList();
    void ShowMailList();

    // The mail list closes: the main window may unload again. Refused
    // (false) while an attachment is out.
    bool CloseMailList();

    // What the list shows.
    QList<MailEntry> rows() const;
    QStringList otherSites() const;
    // True while an attachment is out (AfterNewMail or OnGetFrom raised and
    // not yet ended).
    bool busy() const { return m_pending != Pending::None; }
    // The mail whose attachment is out (OnGetFrom raised, not yet ended).
    std::optional<MailOrigin> receivedOrigin() const
    {
        return m_pending == Pending::Get ? std::optional<MailOrigin>(m_origin) : std::nullopt;
    }
    // The last refusal of NewMail, Receive or a delivery.
    QString lastError() const { return m_error; }

    // A new mail to the site: an empty file in the temporary folder is
    // handed out with AfterNewMail. False with lastError when refused.
    bool NewMail(const QString& toSite, const QString& subject);
    // Reads a waiting mail; its attachment is handed out with OnGetFrom.
    // A refused mail is marked damaged; false with the reason in lastError.
    bool Receive(const MailEntry& entry);
    // The outcome of the attachment handed out (true: given up).
    void EndGetFrom(bool cancel);
    void EndNewMail(bool cancel);

signals:
    // A new mail carries a transfer file.
    void AfterNewMail(const QString& cFileName);
    // A transfer file was fetched.
    void OnGetFrom(const QString& cFileName);
    void UnloadMailList();

private:
    enum class Pending { None, New, Get };
    std::optional<Mailbox> mailbox() const;
    QString tempFile(const QString& prefix);
    bool refuse(const QString& why);
    void refresh();

    QString m_machine;
    QString m_sysId;
    QString m_site;
    QString m_root;
    QByteArray m_key;
    std::optional<SmtpRelay> m_relay;
    QString m_tempDir;
    std::unique_ptr<QTemporaryDir> m_ownTemp;
    std::shared_ptr<MessageSink> m_messages;
    bool m_started = false;
    bool m_listShown = false;
    bool m_hidden = false;
    IMailListView* m_view = nullptr;

    Pending m_pending = Pending::None;
    QString m_file;       // the attachment handed out
    MailEntry m_entry;    // the mail being received
    MailOrigin m_origin;  // and where it came from
    QString m_toSite;     // the mail being written
    QString m_subject;
    QString m_leftover;   // a received file, kept until the list shows again
    QString m_error;
};

// The default key file: "remote-mail.key" in the data folder.
QString DefaultMailKeyFile(const QString& dataDir);
// The key file's bytes, or empty when it is missing or not a key.
QByteArray ReadMailKey(const QString& path);

}  // namespace arap
