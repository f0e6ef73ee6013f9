#pragma once
// The mail component of the remote transfer (farMail), as far as the main
// window uses it: created once by the remote-transfer command, given the
// machine's text and the system id, started, and from then on reporting
// received transfer files and the closing of its mail list. The mailbox
// behind it comes with the remote transfer itself; until then the component
// keeps its set-up and raises its events when told to.
#include <QObject>
#include <QString>

namespace arap {

class MailComponent : public QObject {
    Q_OBJECT
public:
    explicit MailComponent(QObject* parent = nullptr);

    // The set-up calls, in the order the main window makes them.
    void SetMachineInfo(const QString& text);
    void SetSysID(const QString& sysId);
    void Start();
    void OpenMailList();

    QString machineInfo() const { return m_machine; }
    QString sysId() const { return m_sysId; }
    bool started() const { return m_started; }
    bool mailListShown() const { return m_listShown; }

    // The mail list closes: the main window may unload again.
    void CloseMailList();

signals:
    // A new mail carries a transfer file.
    void AfterNewMail(const QString& cFileName);
    // A transfer file was fetched.
    void OnGetFrom(const QString& cFileName);
    void UnloadMailList();

private:
    QString m_machine;
    QString m_sysId;
    bool m_started = false;
    bool m_listShown = false;
};

}  // namespace arap
