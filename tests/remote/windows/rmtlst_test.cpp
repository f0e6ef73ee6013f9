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
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

const QByteArray kKey = QByteArray(32, '\x5a');
// Looked for to show that it does not appear when OK has nothing to do or the window is simply
// closed.
const QString kNotProvided = QStringLiteral("此功能暂未提供。");
// The answer expected when the bill of the current row is not in the company's table.
const QString kGone = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");

// The output's set-up refuses its second call.
class RefusingList : public frmRmtLst {
public:
    // Counts the refused call too, so 2 means that one step passed and the next one stopped the
    // output.
    int calls = 0;

protected:
    int ColumnSetUp(int step) override
    {
        ++calls;
        // A result other than zero refuses the step. The 7 is there to be recognised again in the
        // message that PrnSet shows.
        return step == 1 ? 7 : frmRmtLst::ColumnSetUp(step);
    }
};

// Plays the receiving side: the company database is site 1 and the mails come from site 2.
// receive() carries a file through both components and opens the list window on it; the send-list
// tests build the window themselves and need no mail.
class RemoteListTest : public DemoSessionFixture {
protected:
    void start(const QString& sysId)
    {
        loginSupervisor(sysId);
        // The local company takes the receiver's number, so that a file marked with site 2 counts
        // as coming from elsewhere.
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
        // The tables are made from the current session and carry its settings. A setting changed
        // in the company database afterwards therefore differs from the file, which the
        // failed-import test makes use of.
        CreateExchangeTables(s, *file);
        file->exec(QStringLiteral("UPDATE AccInformation SET cValue = '2' WHERE cName = 'RemoteID'"));
        for (size_t i = 0; i < cents.size(); ++i) {
            // A single bill stays a receipt; from two bills on the last one becomes a payment.
            // {10000, 250050, -3000} gives receipts R1 and R2 and the payment R3.
            const bool last = i + 1 == cents.size() && cents.size() > 1;
            // These bills carry no period and no partner code, which is enough for the list but
            // not for an import. The item name stands without an item code, so the list must leave
            // that column empty.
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
        // The file has to be complete before EndNewMail, which closes the mail and sends it off.
        // fill is captured by reference; that holds because the connection is removed before this
        // function returns.
        QObject::connect(&sender, &MailComponent::AfterNewMail, &sender, [&](const QString& file) {
            fill(file);
            sender.EndNewMail(false);
        });
        EXPECT_TRUE(sender.NewMail(QStringLiteral("1"), QStringLiteral("收款单"))) << sender.lastError().toStdString();
        QObject::disconnect(&sender, &MailComponent::AfterNewMail, nullptr, nullptr);
        // Guarded, because the window can close and delete itself while it loads, as with a
        // damaged file. The function then returns null. A caller may pass its own window to test a
        // derived class.
        QPointer<frmRmtLst> list = window ? window : new frmRmtLst;
        list->setAttribute(Qt::WA_DeleteOnClose, true);
        // With list as the context object the connection ends together with the window. File,
        // direction and mail component are set before Form_Load, which sets the window up for
        // receiving; FillGrid then reads the bills.
        QObject::connect(&receiver, &MailComponent::OnGetFrom, list, [&, list](const QString& file) {
            list->cDBName = file;
            list->bImport = true;
            list->farMail = &receiver;
            list->Form_Load();
            list->FillGrid();
        });
        const QList<MailEntry> rows = receiver.rows();
        // Outgoing entries and mails that are already dealt with are passed over; the first
        // incoming one still waiting is taken.
        auto waiting = std::find_if(rows.begin(), rows.end(), [](const MailEntry& e) { return !e.sent && e.state == MailState::Waiting; });
        EXPECT_NE(waiting, rows.end());
        // Receive calls the handler above before it returns, so the list is filled by now. A
        // missing mail is reported by the check before, and the end iterator is not read.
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
    // Tells the two outcomes of a mail apart once receiver is no longer busy: 1 means it was given
    // up and can be received again, 0 that it counts as received.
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
        // In the list these are 100.00, 2,500.50 and -30.00, together 2,570.50. Here the payment
        // is already negative in the file and keeps its sign.
        QPointer<frmRmtLst> w = receiveBills({10000, 250050, -3000});
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("远程应用"));
        EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("待接收单据列表"));
        EXPECT_EQ(w->property("HelpContextID").toInt(), side == QLatin1String("AR") ? 34012001 : 35012001);
        EXPECT_EQ(w->ZORVGrid1().text(0, 4), side == QLatin1String("AR") ? QStringLiteral("客户") : QStringLiteral("供应商"));
        EXPECT_EQ(w->button(QStringLiteral("TB_InOut"))->text(), QStringLiteral("导入"));
        // While receiving there are no buttons for marking or unmarking the whole list or for
        // opening a bill; these belong to the send list.
        for (const char* hidden : {"TB_All", "TB_None", "TB_Vouch"}) EXPECT_FALSE(w->button(QLatin1String(hidden))->isVisible()) << hidden;
        // The mail list stays hidden as long as the remote window works on a mail; the tests on
        // closing check that it comes back.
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
        // Row 0 is the header, row 4 the totals behind three bills, and column 3 is not the mark
        // column. None of the three clicks may change a mark or iNum.
        for (auto [row, col] : {std::pair{0, 0}, std::pair{4, 0}, std::pair{1, 3}}) w->ClickCell(row, col);
        EXPECT_EQ(column(*w, 0), QStringList({"选择标志", "Y", "", "Y", "合计"}));
        EXPECT_EQ(w->iNum, 2);
        // The model counts the header as row 0 as well, so this is the background of a header
        // cell.
        EXPECT_EQ(w->gridView()->model()->data(w->gridView()->model()->index(0, 5), Qt::BackgroundRole).value<QColor>(),
                  QColor(Qt::white));
    }

    QTemporaryDir root;
    MailComponent sender;
    MailComponent receiver;
};

TEST_F(RemoteListTest, AReceivedFileListsItsBillsMarkedWithTheirTotalsOnAR) { listsBills(QStringLiteral("AR")); }

TEST_F(RemoteListTest, AReceivedFileListsItsBillsMarkedWithTheirTotalsOnAP) { listsBills(QStringLiteral("AP")); }

// An empty file is not an error: the window opens and stays until the user leaves it.
TEST_F(RemoteListTest, AFileWithoutBillsShowsTheHeaderOnlyAndOkDoesNothing)
{
    start(QStringLiteral("AR"));
    QPointer<frmRmtLst> w = receiveBills({});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ZORVGrid1().rows(), 1);
    // No bills gives -1, which keeps this case apart from the 0 of a list whose marks have all
    // been taken away.
    EXPECT_EQ(w->iNum, -1);
    EXPECT_FALSE(okEnabled(*w));
    // ButtonClick is called directly and so gets past the disabled button; the handler itself must
    // do nothing.
    w->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    EXPECT_TRUE(w && w->isVisible());
    EXPECT_FALSE(sink().sawPrompt(kNotProvided));
}

// Works on a send list without a mail behind it, since marks, iNum and the state of OK concern the
// window alone.
TEST_F(RemoteListTest, MarksWhileSendingKeepOkEnabledExactlyWhileOneIsMarked)
{
    start(QStringLiteral("AR"));
    auto* w = new frmRmtLst;
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->cDBName = root.filePath(QStringLiteral("out.db"));
    // Turns the window round to sending: another title, 导出 instead of 导入 on the same button, and
    // the buttons for marking the whole list visible. It has to be set before Form_Load, which
    // reads it.
    w->bImport = false;
    w->Form_Load();
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("待发送单据列表"));
    EXPECT_EQ(w->button(QStringLiteral("TB_InOut"))->text(), QStringLiteral("导出"));
    EXPECT_TRUE(w->button(QStringLiteral("TB_None"))->isVisible());
    // The send conditions fill the rows as the list shows them.
    for (const char* no : {"S1", "S2", "S3"}) w->ZORVGrid1().addItem(QStringLiteral("Y\t收款单\t%1").arg(QLatin1String(no)));
    w->ZORVGrid1().addItem(QStringLiteral("合计"));
    // The rows were added past the window's own filling, so the count has to be set to match the
    // three marks. Later clicks count up and down from it.
    w->iNum = 3;

    w->ButtonClick(QStringLiteral("TB_None"));
    EXPECT_EQ(w->iNum, 0);
    EXPECT_FALSE(okEnabled(*w));
    // From no mark at all, rows 1 and 3 bring the count to 2 and enable OK; the same clicks again
    // bring it back to 0 and disable it.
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
    // Marking the whole list leaves the totals row alone, whose first cell holds its title and not
    // a mark.
    EXPECT_EQ(column(*w, 0), QStringList({"选择标志", "Y", "Y", "Y", "合计"}));
    w->close();
}

// Closing without OK must end the mail exactly as given up: receiver is free, the mail waits for
// another try and the mail list is back.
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

// Takes one window through three presses of OK: refused by another session's claim, failed on
// differing settings, and run to its end. The first two must leave the window, its file and the
// mail ready for the next press.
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
    EXPECT_FALSE(sink().sawPrompt(QStringLiteral("不能导入")));
    // No import has run, so closing the window at this point would still give the mail up.
    EXPECT_FALSE(w->bOk);
    ASSERT_TRUE(other->FunctionClaim(QStringLiteral("AR010302"), kClaimRelease));

    // The settings differ: the import answers False with its message; the
    // window, its file and the hidden mail list stay, the claim is given back.
    const QVariant depLevel = db().scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = 'cDepLevel'"));
    // The file was written before this change and holds the former level, so the comparison at the
    // start of the import fails.
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '9' WHERE cSysID = 'AA' AND cName = 'cDepLevel'"));
    sink().clear();
    w->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    ASSERT_TRUE(w);
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_TRUE(sink().shown().front().prompt.endsWith(QStringLiteral("不一致，不能导入！")));
    EXPECT_EQ(sink().shown().front().flags, mb::Information);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->fileOpen());
    EXPECT_FALSE(w->cDBName.isEmpty());
    EXPECT_TRUE(receiver.busy());
    EXPECT_TRUE(receiver.mailListHidden());
    // A failed run must not keep the claim, or the next press and other sessions would find the
    // function taken.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR010302")));

    // A second OK runs again: both bills carry no period and are refused;
    // the result window counts them and ">>" lists them with the reason.
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = 'AA' AND cName = 'cDepLevel'"), {depLevel});
    // The dialogs are modal and would block the test, so their answers are planned before OK is
    // pressed. The click on cmdFailed inside the first answer opens the second dialog, which is
    // why they are expected in this order.
    ModalScript dialogs;
    QStringList refused;
    // Starting at -1 shows a handler that never ran; a 0 would look like a real count of no
    // successes.
    int counts[3] = {-1, -1, -1};
    dialogs.expect(QStringLiteral("frmRmtMsg"), [&](QDialog& d) {
        auto& msg = static_cast<frmRmtMsg&>(d);
        counts[0] = msg.selectedCount();
        counts[1] = msg.succeededCount();
        counts[2] = msg.failedCount();
        msg.findChild<QPushButton*>(QStringLiteral("cmdFailed"))->click();
        return 1;
    });
    dialogs.expect(QStringLiteral("frmNoImport"), [&](QDialog& d) {
        GridSheet& grid = static_cast<frmNoImport&>(d).ZORVGrid1();
        // Starts at row 1 to skip the header and joins the reason in column 0 with the bill number
        // in column 2.
        for (int r = 1; r < grid.rows(); ++r) refused << grid.text(r, 0) + u':' + grid.text(r, 2);
        return 1;
    });
    sink().clear();
    w->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs.verifyPlanUsed();
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(refused, QStringList({"会计月份不合法:R1", "会计月份不合法:R2"}));
    EXPECT_FALSE(w);
    EXPECT_FALSE(receiver.busy());
    // The mail counts as received although both bills were refused: what matters is that the
    // import ran to its end, not how many bills it wrote.
    EXPECT_EQ(waitingMails(), 0);  // received
    EXPECT_FALSE(receiver.mailListHidden());
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR010302")));
}

// A received bill of a local customer is imported, an unmarked one is left
// alone: the result window counts the marks of this run only.
TEST_F(RemoteListTest, AnImportWritesTheReceivedBillAndCountsTheMarks)
{
    start(QStringLiteral("AR"));
    const Session s = CurrentSession();
    // Some customer that exists in the company, so that the test does not depend on a certain
    // code.
    const QString customer = db().scalar(QStringLiteral("SELECT min(cCusCode) FROM Customer")).toString();
    const QDate date = s.loginDate;
    const int period = s.calendar.periodOf(date);
    // The bill must fall into a period that is still open; the test has no sense if the login date
    // lies in a closed one.
    ASSERT_GT(period, s.lastClosedPeriod);
    QPointer<frmRmtLst> w = receive([&](const QString& p) {
        writeFile(p, {12345, 500, 700});
        auto file = Db::open(QStringLiteral("sqlite:") + p);
        // R1 alone gets a partner, a date and a matching period, and the code that writeFile put
        // in is cleared. R2 and R3 stay as written and could not be imported.
        file->exec(QStringLiteral("UPDATE Ap_CloseBill SET cDwCode = ?, dVouchDate = ?, iPeriod = ?, cCode = NULL WHERE cVouchID = 'R1'"),
                   {customer, date.toString(Qt::ISODate), period});
        // The line belongs to R1 through iID 1, the number writeFile gives the first bill, and its
        // amount equals that of the header, 123.45.
        file->insertRow(QStringLiteral("Ap_CloseBills"), {{"iID", 1}, {"ID", 1}, {"iType", 0}, {"bPrePay", 0}, {"cCusVen", customer},
                                                          {"iAmt_f", Money::fromCents(12345)}, {"iAmt", Money::fromCents(12345)}});
    });
    ASSERT_TRUE(w);
    w->ClickCell(3, 0);  // R3 not marked
    EXPECT_EQ(w->iNum, 2);

    ModalScript dialogs;
    int counts[3] = {-1, -1, -1};
    dialogs.expect(QStringLiteral("frmRmtMsg"), [&](QDialog& d) {
        auto& msg = static_cast<frmRmtMsg&>(d);
        counts[0] = msg.selectedCount();
        counts[1] = msg.succeededCount();
        counts[2] = msg.failedCount();
        return 1;
    });
    w->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    dialogs.verifyPlanUsed();
    // R1 and R2 are marked: 1 imported + 1 refused = 2. R3 appears in none of the three counts.
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 1);
    RecordSet bill = db().query(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE cFlag = 'AR' AND cVouchID = 'R1'"));
    ASSERT_FALSE(bill.eof());
    // These values are not in the file but set by the import: the bill is flagged as received, and
    // its open amount starts at the full 123.45.
    EXPECT_EQ(bill[QStringLiteral("bReceived")].toInt(), 1);
    EXPECT_EQ(bill[QStringLiteral("cSrcFlag")].toString(), QStringLiteral("A"));
    EXPECT_EQ(bill[QStringLiteral("iRAmount")].toMoney(), Money::fromCents(12345));
    // Neither the refused R2 nor the unmarked R3 may leave a received bill behind.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Ap_CloseBill WHERE cVouchID IN ('R2', 'R3') AND cFlag = 'AR' "
                                         "AND bReceived = 1"))
                  .toInt(),
              0);
}

// "单据" of the send list opens the bill of the current row (a receipt that
// is not there says so); the header and totals rows open nothing.
TEST_F(RemoteListTest, TheBillButtonOfTheSendListOpensTheCurrentRowsBill)
{
    start(QStringLiteral("AR"));
    auto* w = new frmRmtLst;
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->cDBName = root.filePath(QStringLiteral("out.db"));
    w->bImport = false;
    w->Form_Load();
    EXPECT_TRUE(w->button(QStringLiteral("TB_Vouch"))->isVisible());
    // A bill number that is not in the company's table: the message about a missing bill then
    // proves that the button looked up this very row.
    w->ZORVGrid1().addItem(QStringLiteral("Y\t收款单\tNOSUCH"));
    w->ZORVGrid1().addItem(QStringLiteral("合计"));
    sink().clear();
    // The header is row 0 and the bill row 1, so row 2 is the totals row. It holds no bill, and
    // the button must stay silent.
    w->gridView()->setCurrentIndex(w->gridView()->model()->index(2, 1));
    w->ButtonClick(QStringLiteral("TB_Vouch"));
    EXPECT_TRUE(sink().shown().empty());
    w->gridView()->setCurrentIndex(w->gridView()->model()->index(1, 1));
    w->ButtonClick(QStringLiteral("TB_Vouch"));
    EXPECT_TRUE(sink().sawPrompt(kGone));
    w->close();
}

// The file is spoilt before the mail goes out, so the mail itself arrives and the failure comes
// when the window opens the database. The window reports it, closes and leaves the mail waiting.
TEST_F(RemoteListTest, ADamagedFileIsToldAndGivenUp)
{
    start(QStringLiteral("AR"));
    QPointer<frmRmtLst> w = receive([](const QString& p) {
        QFile f(p);
        // A failing ASSERT leaves just this lambda, not the test; the missing message below would
        // then show it.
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
    // receive() already hands back null if the window was deleted while loading; the deferred
    // deletion sent above covers the other case.
    EXPECT_FALSE(w);
    EXPECT_FALSE(receiver.busy());
    EXPECT_EQ(waitingMails(), 1);
    EXPECT_FALSE(receiver.mailListHidden());
}

TEST_F(RemoteListTest, OutputRefusedByItsColumnSetUpPrintsNothing)
{
    start(QStringLiteral("AR"));
    auto* list = new RefusingList;
    // The window passed in is treated like one made by receive(): it deletes itself on closing, or
    // TearDown deletes it.
    QPointer<frmRmtLst> w = receive([&](const QString& p) { writeFile(p, {10000}); }, list);
    ASSERT_TRUE(w);
    sink().clear();
    w->PrnSet(3);
    EXPECT_EQ(list->calls, 2);  // stopped at the refusal
    ASSERT_EQ(sink().shown().size(), 1u);
    // The prompt is the refusing step's result as text, shown once; the output does not go on to a
    // further step.
    EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("7"));
    EXPECT_EQ(sink().shown().front().flags, mb::SystemModal);
}

}  // namespace
}  // namespace arap::test
