// The mail list window over a real mailbox: the list, its buttons while an
// attachment is out, refusals told through the message sink, and closing.
#include "platform/mail/windows/frmMailList.h"
#include "platform/mail/windows/frmNewMail.h"
#include "platform/modal/ExecModal.h"
#include "support/ScriptedSink.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arap;
using arap::test::ScriptedSink;

namespace {

const QByteArray kKey = QByteArray(32, '\x33');

class MailListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallMailListWindow();
        sink = std::make_shared<ScriptedSink>();
        for (auto* m : {&a, &b}) {
            m->SetSysID(QStringLiteral("AP"));
            m->SetRoot(root.path());
            m->SetKey(kKey);
            m->SetMessages(sink);
        }
        a.SetSite(QStringLiteral("1"));
        b.SetSite(QStringLiteral("2"));
        a.Start();
        b.Start();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The list shown (one component's at a time here).
    static frmMailList* shownList()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<frmMailList*>(w); l && l->isVisible()) return l;
        return nullptr;
    }

    // "新邮件" with the dialog answered.
    void newMail(frmMailList& list, const QString& site, const QString& subject)
    {
        ModalHandlerScope answer([&](QDialog& d) {
            auto& dlg = dynamic_cast<frmNewMail&>(d);
            dlg.cboSite->setCurrentText(site);
            if (!subject.isNull()) dlg.txtSubject->setText(subject);
            return int(QDialog::Accepted);
        });
        list.cmdNew->click();
    }

    QTemporaryDir root;
    std::shared_ptr<ScriptedSink> sink;
    MailComponent a;
    MailComponent b;
};

TEST_F(MailListTest, NewMailAsksTheSiteAndTheListShowsSentAndReceivedMails)
{
    a.OpenMailList();
    frmMailList* list = shownList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("远程邮件"));
    EXPECT_FALSE(list->isModal());
    EXPECT_EQ(list->tabs->tabText(0), QStringLiteral("收件箱"));
    EXPECT_EQ(list->tabs->tabText(1), QStringLiteral("已发送"));

    // A bad site is refused with its text; nothing is asked of the main window.
    QSignalSpy asked(&a, &MailComponent::AfterNewMail);
    newMail(*list, QStringLiteral("abc"), QString());
    EXPECT_EQ(asked.size(), 0);
    ASSERT_EQ(sink->shown().size(), 1u);
    EXPECT_EQ(sink->shown()[0].prompt, QStringLiteral("对方站点不合法"));
    EXPECT_EQ(sink->shown()[0].flags, 64);

    // While the attachment is out every button waits.
    bool busyButtons = true;
    QObject::connect(&a, &MailComponent::AfterNewMail, list, [&](const QString& file) {
        for (QPushButton* btn : {list->cmdNew, list->cmdGet, list->cmdRefresh, list->cmdExit})
            busyButtons = busyButtons && !btn->isEnabled();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("exchange file");
    });
    newMail(*list, QStringLiteral("2"), QString());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(busyButtons);
    EXPECT_FALSE(list->cmdNew->isEnabled());
    a.EndNewMail(false);
    EXPECT_TRUE(list->cmdNew->isEnabled());
    ASSERT_EQ(list->tblSent->rowCount(), 1);
    EXPECT_EQ(list->tblSent->item(0, 0)->text(), QStringLiteral("已发送"));
    EXPECT_EQ(list->tblSent->item(0, 1)->text(), QStringLiteral("2"));
    EXPECT_EQ(list->tblSent->item(0, 2)->text(), QStringLiteral("远程传输"));

    // "退出" closes the list and tells the main window.
    QSignalSpy unloaded(&a, &MailComponent::UnloadMailList);
    list->cmdExit->click();
    EXPECT_EQ(unloaded.size(), 1);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(a.mailListShown());

    // Site 2 lists it, receives it, and a damaged one shows its reason.
    QFile::copy(QDir(root.path()).filePath(QStringLiteral("2/inbox/new/")) +
                    QDir(QDir(root.path()).filePath(QStringLiteral("2/inbox/new"))).entryList(QDir::Files).first(),
                QDir(root.path()).filePath(QStringLiteral("2/inbox/new/9.bad.arap")));
    {
        QFile bad(QDir(root.path()).filePath(QStringLiteral("2/inbox/new/9.bad.arap")));
        ASSERT_TRUE(bad.open(QIODevice::ReadWrite));
        bad.resize(bad.size() / 2);
    }
    sink->clear();
    b.OpenMailList();
    list = shownList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->tblInbox->rowCount(), 2);
    QSignalSpy got(&b, &MailComponent::OnGetFrom);
    for (int r = 0; r < 2; ++r) EXPECT_EQ(list->tblInbox->item(r, 0)->text(), QStringLiteral("未接收"));
    // Receive each in turn: one is handed out, the cut one refused.
    for (int turn = 0; turn < 2; ++turn) {
        for (int r = 0; r < list->tblInbox->rowCount(); ++r)
            if (list->tblInbox->item(r, 0)->text() == QStringLiteral("未接收")) list->tblInbox->selectRow(r);
        list->cmdGet->click();
        if (b.busy()) {
            EXPECT_FALSE(list->cmdGet->isEnabled());
            b.EndGetFrom(false);
        }
    }
    EXPECT_EQ(got.size(), 1);
    EXPECT_EQ(sink->prompts(), QStringList{QStringLiteral("邮件不完整或已损坏")});
    QStringList states;
    for (int r = 0; r < list->tblInbox->rowCount(); ++r) states << list->tblInbox->item(r, 0)->text();
    states.sort();
    EXPECT_EQ(states, (QStringList{QStringLiteral("已损坏"), QStringLiteral("已接收")}));

    // A remote window hides the list while it works and shows it again.
    b.HideMailList();
    EXPECT_FALSE(list->isVisible());
    b.ShowMailList();
    EXPECT_TRUE(list->isVisible());
}

}  // namespace
