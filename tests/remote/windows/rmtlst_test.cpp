// The remote list window "远程应用" on received exchange files handed over
// by a real pair of mail components: the list and its totals, marks and the
// OK button's state, the close road's claims and the mail component's
// outcome, a damaged file, and the output refused by its column set-up.
#include "platform/db/Db.h"
#include "platform/mail/MailComponent.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "remote/ExchangeFile.h"
#include "remote/windows/frmRmtLst.h"
#include "shell/CurrentSession.h"
#include "support/DemoSession.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

const QByteArray kKey = QByteArray(32, '\x5a');
const QString kNotProvided = QStringLiteral("此功能暂未提供。");

// The output's set-up refuses its second call.
class RefusingList : public frmRmtLst {
public:
    int calls = 0;

protected:
    int ColumnSetUp(int step) override
    {
        ++calls;
        return step == 1 ? 7 : frmRmtLst::ColumnSetUp(step);
    }
};

class RemoteListTest : public DemoSessionFixture {
protected:
    void start(const QString& sysId)
    {
        loginSupervisor(sysId);
        db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '1' WHERE cName = 'RemoteID'"));
        for (auto [m, site] : {std::pair{&sender, "2"}, std::pair{&receiver, "1"}}) {
            m->SetSysID(sysId);
            m->SetRoot(root.path());
            m->SetKey(kKey);
            m->SetSite(QString::fromLatin1(site));
            m->SetMessages(g.messageSink);
            m->Start();
        }
    }
    void TearDown() override
    {
        // Windows without a parent only: a drop-down menu is a top-level
        // widget too, and deleted before its window it leaves the window's
        // tool button pointing at it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parentWidget()) w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DemoSessionFixture::TearDown();
    }

    // An exchange file of the side from site "2" with bills of the amounts
    // (cents); receipts, the last one a payment.
    void writeFile(const QString& path, const std::vector<qint64>& cents)
    {
        const Session s = CurrentSession();
        auto file = Db::open(QStringLiteral("sqlite:") + path);
        CreateExchangeTables(s, *file);
        file->exec(QStringLiteral("UPDATE AccInformation SET cValue = '2' WHERE cName = 'RemoteID'"));
        for (size_t i = 0; i < cents.size(); ++i) {
            const bool last = i + 1 == cents.size() && cents.size() > 1;
            file->insertRow(QStringLiteral("Ap_CloseBill"),
                            {{"cVouchType", last ? "49" : "48"},
                             {"cVouchID", QStringLiteral("R%1").arg(i + 1)},
                             {"dVouchDate", "2025-03-05"},
                             {"cDwName", "华东机电"},
                             {"cexch_name", "人民币"},
                             {"iExchRate", 1.0},
                             {"cFlag", s.sysId()},
                             {"iid", int(i + 1)},
                             {"cCode", "1122"},
                             {"cItemName", "不显示"},
                             {"iAmount", Money::fromCents(cents[i])},
                             {"iAmount_f", Money::fromCents(cents[i])}});
        }
    }

    // A mail from "2" whose attachment `fill` writes, received by "1": the
    // list window opens on it as the main window opens it.
    frmRmtLst* receive(const std::function<void(const QString& path)>& fill, frmRmtLst* window = nullptr)
    {
        QObject::connect(&sender, &MailComponent::AfterNewMail, &sender, [&](const QString& file) {
            fill(file);
            sender.EndNewMail(false);
        });
        EXPECT_TRUE(sender.NewMail(QStringLiteral("1"), QStringLiteral("收款单"))) << sender.lastError().toStdString();
        QObject::disconnect(&sender, &MailComponent::AfterNewMail, nullptr, nullptr);
        QPointer<frmRmtLst> list = window ? window : new frmRmtLst;
        list->setAttribute(Qt::WA_DeleteOnClose, true);
        QObject::connect(&receiver, &MailComponent::OnGetFrom, list, [&, list](const QString& file) {
            list->cDBName = file;
            list->bImport = true;
            list->farMail = &receiver;
            list->Form_Load();
            list->FillGrid();
        });
        const QList<MailEntry> rows = receiver.rows();
        auto waiting = std::find_if(rows.begin(), rows.end(), [](const MailEntry& e) { return !e.sent && e.state == MailState::Waiting; });
        EXPECT_NE(waiting, rows.end());
        if (waiting != rows.end()) EXPECT_TRUE(receiver.Receive(*waiting)) << receiver.lastError().toStdString();
        QApplication::processEvents();
        return list.data();
    }
    frmRmtLst* receiveBills(const std::vector<qint64>& cents)
    {
        return receive([&](const QString& p) { writeFile(p, cents); });
    }

    static QStringList column(frmRmtLst& w, int col)
    {
        QStringList out;
        for (int r = 0; r < w.ZORVGrid1().rows(); ++r) out << w.ZORVGrid1().text(r, col);
        return out;
    }
    static bool okEnabled(frmRmtLst& w) { return w.button(QStringLiteral("TB_InOut"))->isEnabled(); }
    int waitingMails()
    {
        int n = 0;
        for (const MailEntry& e : receiver.rows())
            if (!e.sent && e.state == MailState::Waiting) ++n;
        return n;
    }

    // A received file of three bills on the side: listed, marked, totalled.
    void listsBills(const QString& side)
    {
        start(side);
        QPointer<frmRmtLst> w = receiveBills({10000, 250050, -3000});
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("远程应用"));
        EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("待接收单据列表"));
        EXPECT_EQ(w->property("HelpContextID").toInt(), side == QLatin1String("AR") ? 34012001 : 35012001);
        EXPECT_EQ(w->ZORVGrid1().text(0, 4), side == QLatin1String("AR") ? QStringLiteral("客户") : QStringLiteral("供应商"));
        EXPECT_EQ(w->button(QStringLiteral("TB_InOut"))->text(), QStringLiteral("导入"));
        for (const char* hidden : {"TB_All", "TB_None", "TB_Vouch"}) EXPECT_FALSE(w->button(QLatin1String(hidden))->isVisible()) << hidden;
        EXPECT_TRUE(receiver.mailListHidden());

        EXPECT_EQ(column(*w, 0), QStringList({"选择标志", "Y", "Y", "Y", "合计"}));
        EXPECT_EQ(column(*w, 1), QStringList({"单据类型", "收款单", "收款单", "付款单", ""}));
        EXPECT_EQ(column(*w, 8)[1], QStringLiteral("1.00000000"));
        EXPECT_EQ(column(*w, 9), QStringList({"原币金额", "100.00", "2,500.50", "-30.00", "2,570.50"}));
        EXPECT_EQ(column(*w, 10).last(), QStringLiteral("2,570.50"));
        EXPECT_EQ(column(*w, 13)[1], QString());  // an item only with an item code
        EXPECT_EQ(w->iNum, 3);
        EXPECT_TRUE(okEnabled(*w));
        EXPECT_TRUE(w->statusLabel()->text().isEmpty());

        // Marks: the header and the totals row never change.
        w->ClickCell(2, 0);
        EXPECT_EQ(w->iNum, 2);
        for (auto [row, col] : {std::pair{0, 0}, std::pair{4, 0}, std::pair{1, 3}}) w->ClickCell(row, col);
        EXPECT_EQ(column(*w, 0), QStringList({"选择标志", "Y", "", "Y", "合计"}));
        EXPECT_EQ(w->iNum, 2);
        EXPECT_EQ(w->gridView()->model()->data(w->gridView()->model()->index(0, 5), Qt::BackgroundRole).value<QColor>(),
                  QColor(Qt::white));
    }

    QTemporaryDir root;
    MailComponent sender;
    MailComponent receiver;
};

TEST_F(RemoteListTest, AReceivedFileListsItsBillsMarkedWithTheirTotalsOnAR) { listsBills(QStringLiteral("AR")); }

TEST_F(RemoteListTest, AReceivedFileListsItsBillsMarkedWithTheirTotalsOnAP) { listsBills(QStringLiteral("AP")); }

TEST_F(RemoteListTest, AFileWithoutBillsShowsTheHeaderOnlyAndOkDoesNothing)
{
    start(QStringLiteral("AR"));
    QPointer<frmRmtLst> w = receiveBills({});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ZORVGrid1().rows(), 1);
    EXPECT_EQ(w->iNum, -1);
    EXPECT_FALSE(okEnabled(*w));
    w->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    EXPECT_TRUE(w && w->isVisible());
    EXPECT_FALSE(sink().sawPrompt(kNotProvided));
}

TEST_F(RemoteListTest, MarksWhileSendingKeepOkEnabledExactlyWhileOneIsMarked)
{
    start(QStringLiteral("AR"));
    auto* w = new frmRmtLst;
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->cDBName = root.filePath(QStringLiteral("out.db"));
    w->bImport = false;
    w->Form_Load();
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("待发送单据列表"));
    EXPECT_EQ(w->button(QStringLiteral("TB_InOut"))->text(), QStringLiteral("导出"));
    EXPECT_TRUE(w->button(QStringLiteral("TB_None"))->isVisible());
    // The send conditions fill the rows as the list shows them.
    for (const char* no : {"S1", "S2", "S3"}) w->ZORVGrid1().addItem(QStringLiteral("Y\t收款单\t%1").arg(QLatin1String(no)));
    w->ZORVGrid1().addItem(QStringLiteral("合计"));
    w->iNum = 3;

    w->ButtonClick(QStringLiteral("TB_None"));
    EXPECT_EQ(w->iNum, 0);
    EXPECT_FALSE(okEnabled(*w));
    w->ClickCell(1, 0);
    w->ClickCell(3, 0);
    EXPECT_EQ(w->iNum, 2);
    EXPECT_TRUE(okEnabled(*w));
    w->ClickCell(1, 0);
    w->ClickCell(3, 0);
    EXPECT_EQ(w->iNum, 0);
    EXPECT_FALSE(okEnabled(*w));
    w->ButtonClick(QStringLiteral("TB_All"));
    EXPECT_EQ(w->iNum, 3);
    EXPECT_EQ(column(*w, 0), QStringList({"选择标志", "Y", "Y", "Y", "合计"}));
    w->close();
}

TEST_F(RemoteListTest, TheCloseBoxWhileReceivingGivesTheMailUpOnceAndShowsTheList)
{
    start(QStringLiteral("AR"));
    QPointer<frmRmtLst> w = receiveBills({10000});
    ASSERT_TRUE(w);
    ASSERT_TRUE(receiver.busy());
    w->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_FALSE(receiver.busy());          // ended
    EXPECT_EQ(waitingMails(), 1);           // given up, not received
    EXPECT_FALSE(receiver.mailListHidden());
    EXPECT_FALSE(sink().sawPrompt(kNotProvided));  // no import ran
}

TEST_F(RemoteListTest, OkTakesTheClaimAndAFailedImportKeepsTheWindowAndTheFile)
{
    start(QStringLiteral("AR"));
    QPointer<frmRmtLst> w = receiveBills({10000, 20000});
    ASSERT_TRUE(w);

    // Another session imports: the claim is refused and nothing runs.
    auto other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-2"));
    ASSERT_TRUE(other->FunctionClaim(QStringLiteral("AR010302"), kClaimTake)) << other->LastErrorText().toStdString();
    w->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(sink().sawPrompt(kNotProvided));
    EXPECT_FALSE(w->bOk);
    ASSERT_TRUE(other->FunctionClaim(QStringLiteral("AR010302"), kClaimRelease));

    // The import answers False: the window, its file and the hidden mail
    // list stay, the claim is given back.
    sink().clear();
    w->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    ASSERT_TRUE(w);
    EXPECT_TRUE(sink().sawPrompt(kNotProvided));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->fileOpen());
    EXPECT_FALSE(w->cDBName.isEmpty());
    EXPECT_TRUE(receiver.busy());
    EXPECT_TRUE(receiver.mailListHidden());
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR010302")));

    // "退出" gives the mail up.
    w->ButtonClick(QStringLiteral("TB_Exit"));
    QApplication::processEvents();
    EXPECT_FALSE(receiver.busy());
    EXPECT_EQ(waitingMails(), 1);
}

TEST_F(RemoteListTest, ADamagedFileIsToldAndGivenUp)
{
    start(QStringLiteral("AR"));
    QPointer<frmRmtLst> w = receive([](const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not an exchange file");
    });
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("接收未成功,原因是[交换文件已损坏]")));
    const auto& shown = sink().shown();
    auto told = std::find_if(shown.begin(), shown.end(), [](const ShownMessage& m) { return m.prompt.contains(QStringLiteral("接收未成功")); });
    ASSERT_NE(told, shown.end());
    EXPECT_EQ(told->flags, mb::Information);
    EXPECT_FALSE(w);
    EXPECT_FALSE(receiver.busy());
    EXPECT_EQ(waitingMails(), 1);
    EXPECT_FALSE(receiver.mailListHidden());
}

TEST_F(RemoteListTest, OutputRefusedByItsColumnSetUpPrintsNothing)
{
    start(QStringLiteral("AR"));
    auto* list = new RefusingList;
    QPointer<frmRmtLst> w = receive([&](const QString& p) { writeFile(p, {10000}); }, list);
    ASSERT_TRUE(w);
    sink().clear();
    w->PrnSet(3);
    EXPECT_EQ(list->calls, 2);  // stopped at the refusal
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("7"));
    EXPECT_EQ(sink().shown().front().flags, mb::SystemModal);
}

}  // namespace
}  // namespace arap::test
