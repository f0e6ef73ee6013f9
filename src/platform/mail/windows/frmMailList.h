#pragma once
// The mail component's own list ("远程邮件"): the inbox and the sent mails,
// newest first, with "新邮件", "接收", "刷新" and "退出". One per mail
// component, modeless; it goes when the component goes.
#include "platform/mail/MailComponent.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace arap {

class frmMailList : public QWidget, public IMailListView {
    Q_OBJECT
public:
    explicit frmMailList(MailComponent& mail, QWidget* parent = nullptr);
    ~frmMailList() override;

    void showList() override;
    void hideList() override;
    void refresh() override;
    void release() override;

    // "新邮件": asks the site and subject, then hands the mail to the component.
    void cmdNew_Click();
    // "接收" or a double click on a waiting mail of the inbox.
    void cmdGet_Click();

    QTabWidget* tabs = nullptr;
    QTableWidget* tblInbox = nullptr;
    QTableWidget* tblSent = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdGet = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdExit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void tell(const QString& text);
    void fill(QTableWidget* table, const QList<MailEntry>& rows);

    QPointer<MailComponent> m_mail;
    QList<MailEntry> m_inbox;
};

// Every mail component from now on shows this window.
void InstallMailListWindow();

}  // namespace arap
