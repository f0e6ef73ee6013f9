// The remote transfer's commands through the dispatcher: the mail component
// made once, and the remote mail list.
#include "DispatcherFixture.h"
#include "platform/mail/MailComponent.h"
#include "platform/mail/windows/frmMailList.h"
#include "platform/mail/windows/frmNewMail.h"
#include "platform/modal/ExecModal.h"

#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QDialog>

namespace arap::test::dispatcher {
namespace {

TEST_F(DispatcherTest, RemoteTransferCreatesTheMailComponentOnceAndHoldsOffLogOff)
{
    {
        auto acc = env.account();
        acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = '01' WHERE cSysID = 'AR' AND cName = 'RemoteID'"));
    }
    QTemporaryDir data;
    g.dataDir = data.path();
    g.settingsDir = data.filePath(QStringLiteral("settings"));
    open();
    dispatch(QStringLiteral("AR10501"));
    ASSERT_TRUE(m_main->farMail);
    EXPECT_EQ(m_main->farMail->site(), QStringLiteral("01"));
    QPointer<MailComponent> mail = m_main->farMail;
    EXPECT_TRUE(m_main->mailListOpen());
    EXPECT_EQ(mail->sysId(), QStringLiteral("AR"));
    EXPECT_FALSE(mail->machineInfo().isEmpty());
    EXPECT_TRUE(mail->started());
    dispatch(QStringLiteral("AR10501"));
    EXPECT_EQ(m_main->farMail, mail.data());
    EXPECT_EQ(m_main->findChildren<MailComponent*>().size(), 1);
    EXPECT_TRUE(sink().shown().empty());

    // Log-off is refused while the mail list is open ...
    EXPECT_FALSE(m_main->close());
    ASSERT_TRUE(m_main);
    // ... and allowed once the component reports its list closed.
    mail->CloseMailList();
    EXPECT_FALSE(m_main->mailListOpen());
    EXPECT_EQ(m_main->farMail, nullptr);
}

TEST_F(DispatcherTest, TheRemoteMailListEndsEveryMailNoRemoteWindowTakes)
{
    {
        auto acc = env.account();
        acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = '01' WHERE cSysID = 'AR' AND cName = 'RemoteID'"));
    }
    QTemporaryDir data;
    g.dataDir = data.path();
    g.settingsDir = data.filePath(QStringLiteral("settings"));
    const QByteArray key(32, '\x42');
    {
        QFile f(DefaultMailKeyFile(data.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(key);
    }
    // Site 02 has sent a file to 01.
    const QString root = Mailbox::defaultRoot(data.path());
    QFile exchange(data.filePath(QStringLiteral("exchange.db")));
    ASSERT_TRUE(exchange.open(QIODevice::WriteOnly));
    exchange.write("bills");
    exchange.close();
    ASSERT_TRUE(Mailbox(root, QStringLiteral("02"), QStringLiteral("AR"), key).deliver(QStringLiteral("01"), QStringLiteral("三月"), exchange.fileName()));

    InstallMailListWindow();
    QString typedSite;
    ModalHandlerScope answer([&](QDialog& d) {
        qobject_cast<frmNewMail*>(&d)->cboSite->setCurrentText(typedSite);
        return int(QDialog::Accepted);
    });
    open();
    dispatch(QStringLiteral("AR10501"));
    frmMailList* list = m_main->findChild<frmMailList*>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->windowTitle(), QStringLiteral("远程邮件"));
    ASSERT_EQ(list->tblInbox->rowCount(), 1);
    EXPECT_EQ(list->tblInbox->item(0, 2)->text(), QStringLiteral("三月"));

    // A bad site is refused; a good one raises AfterNewMail with an empty
    // file, which nobody takes here: the mail is ended, nothing delivered.
    typedSite = QStringLiteral("x");
    list->cmdNew->click();
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("对方站点不合法")});
    sink().clear();
    QString handed;
    bool emptyFile = false;
    // Looked at before the main window's handler runs.
    MailComponent* mail = m_main->farMail;
    QObject::disconnect(mail, &MailComponent::AfterNewMail, m_main, &frmMain::farMail_AfterNewMail);
    QObject::connect(mail, &MailComponent::AfterNewMail, list, [&](const QString& f) {
        handed = f;
        emptyFile = QFileInfo(f).isFile() && QFileInfo(f).size() == 0;
    });
    QObject::connect(mail, &MailComponent::AfterNewMail, m_main, &frmMain::farMail_AfterNewMail);
    typedSite = QStringLiteral("02");
    list->cmdNew->click();
    EXPECT_TRUE(emptyFile);
    EXPECT_FALSE(QFileInfo::exists(handed));
    EXPECT_FALSE(m_main->farMail->busy());
    EXPECT_EQ(list->tblSent->rowCount(), 0);
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("此功能暂未提供。")});
    sink().clear();

    // The received mail too is ended and keeps waiting.
    list->tblInbox->selectRow(0);
    list->cmdGet->click();
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("此功能暂未提供。")});
    EXPECT_FALSE(m_main->farMail->busy());
    EXPECT_EQ(list->tblInbox->item(0, 0)->text(), QStringLiteral("未接收"));
    EXPECT_TRUE(list->cmdExit->isEnabled());

    // Log-off waits for "退出".
    EXPECT_FALSE(m_main->close());
    list->cmdExit->click();
    EXPECT_FALSE(m_main->mailListOpen());
    EXPECT_EQ(m_main->farMail, nullptr);
}

}  // namespace
}  // namespace arap::test::dispatcher
