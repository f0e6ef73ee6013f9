// The send conditions "远程传输条件" on the demo company: the side's
// defaults, the checks with their texts and focus, abandoning the new mail,
// the send list with its totals under the user's data rights, and the
// whole send through a real pair of mail components: the mail carries the
// ticked bills, which are marked sent; a failed export keeps the list.
#include "platform/db/Db.h"
#include "platform/mail/MailComponent.h"
#include "platform/suite/DemoSystem.h"
#include "remote/windows/frmRemoteTJ.h"
#include "remote/windows/frmRmtLst.h"
#include "shell/windows/Forms.h"
#include "support/DemoSession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// One key for both ends: start() hands these same bytes to the sender and to the receiver.
const QByteArray kKey = QByteArray(32, '\x5a');

// With tickedOnly the unticked entries are left out, so an empty result then means that nothing is
// ticked, not that the list has no entries.
QStringList listTexts(const QListWidget* l, bool tickedOnly = false)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        if (!tickedOnly || l->item(i)->checkState() == Qt::Checked) out << l->item(i)->text();
    return out;
}


// Plays the sending side. The company database is site 2, sender writes the mail, and receiver
// stands in for site 1 to show what arrives. A test calls start() first, then newMail(), which
// leaves the mail open until the conditions window or its list ends it.
class RemoteTJTest : public DemoSessionFixture {
protected:
    // Logs in and prepares both mail components and the bills. With supervisor false the ordinary
    // user logs in, whose data rights leave out partner C011.
    void start(const QString& sysId, bool supervisor = true)
    {
        if (supervisor) loginSupervisor(sysId);
        else loginUser(sysId);
        db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '2' WHERE cName = 'RemoteID'"));
        // Both components get the same root, key and message sink and differ in the site. That is
        // why a mail that sender addresses to "1" turns up in receiver.rows().
        for (auto [m, site] : {std::pair{&sender, "2"}, std::pair{&receiver, "1"}}) {
            m->SetSysID(sysId);
            m->SetRoot(root.path());
            m->SetKey(kKey);
            m->SetSite(QString::fromLatin1(site));
            m->SetMessages(g.messageSink);
            m->Start();
        }
        // Bills of the side: two receipts, a payment, a bill of C011 (outside
        // the ordinary user's rights) and an audited one.
        const QString flag = sysId;
        const bool ap = sysId == QLatin1String("AP");
        // The bill types swap with the side: 48 is the side's own type on AR and 49 on AP. The
        // other type is the one whose amount the list shows as negative.
        const QString own = ap ? QStringLiteral("49") : QStringLiteral("48");
        const QString other = ap ? QStringLiteral("48") : QStringLiteral("49");
        const QString p1 = ap ? QStringLiteral("V001") : QStringLiteral("C001");
        const QString p2 = ap ? QStringLiteral("V002") : QStringLiteral("C011");
        struct B {
            QString type, id, date, partner;
            qint64 cents;
            const char* check;
        };
        // On AR the list should show S1 1,000.00, S2 2,500.50, S3 -300.00 and S4 700.00, together
        // 3,900.50. S3 is stored as positive 30000 cents; its type turns the sign in the list. S5
        // has a checker, so the default conditions leave it out.
        const B bills[] = {{own, "S1", "2025-03-01", p1, 100000, nullptr},  {own, "S2", "2025-03-02", p1, 250050, nullptr},
                           {other, "S3", "2025-03-03", p1, 30000, nullptr}, {own, "S4", "2025-03-04", p2, 70000, nullptr},
                           {own, "S5", "2025-03-05", p1, 1000, "李秀英"}};
        for (const B& b : bills) {
            ColumnValues v{{"cFlag", flag},      {"cVouchType", b.type},           {"cVouchID", b.id},
                           {"dVouchDate", b.date}, {"iPeriod", 3},                 {"cDwCode", b.partner},
                           {"cDeptCode", "0301"}, {"cPerson", "004"},              {"cSSCode", "201"},
                           {"cexch_name", "人民币"}, {"iExchRate", 1.0},            {"iAmount", Money::fromCents(b.cents)},
                           {"iAmount_f", Money::fromCents(b.cents)}, {"iRAmount_f", Money::fromCents(b.cents)},
                           {"cOperator", "李秀英"}, {"cDigest", "远程"}};
            // S1 to S4 get no cCheckMan at all and so count as not audited; S5 alone gets one.
            if (b.check) v.emplace_back(QStringLiteral("cCheckMan"), QString::fromUtf8(b.check));
            db().insertRow("Ap_CloseBill", v);
            // The line row hangs on its header by iID, which is not set in the insert above, so it
            // is read back by the bill number.
            const QVariant id = db().scalar("SELECT iID FROM Ap_CloseBill WHERE cVouchID = ?", {b.id});
            db().insertRow("Ap_CloseBills", {{"iID", id.toLongLong()}, {"cCusVen", b.partner}, {"iType", 0}, {"bPrePay", 0},
                                             {"iAmt", Money::fromCents(b.cents)}, {"iAmt_f", Money::fromCents(b.cents)}});
        }
    }
    // Windows go first: they hold pointers to the mail components and work on the session that the
    // base TearDown ends.
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parentWidget()) w->deleteLater();
        // deleteLater only posts an event, and no event loop is running here, so the deletions are
        // carried out by hand before the session goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DemoSessionFixture::TearDown();
    }

    // A new mail from site 2 to site 1: the conditions window on its file.
    frmRemoteTJ* newMail()
    {
        // The path of the new file is known only from this signal, which NewMail emits before it
        // returns. The connection is taken off again below, so that a second newMail() in the same
        // test does not stack another handler.
        QObject::connect(&sender, &MailComponent::AfterNewMail, &sender, [this](const QString& file) { mailFile = file; });
        EXPECT_TRUE(sender.NewMail(QStringLiteral("1"), QStringLiteral("远程传输"))) << sender.lastError().toStdString();
        QObject::disconnect(&sender, &MailComponent::AfterNewMail, nullptr, nullptr);
        auto* w = new frmRemoteTJ;
        // File and mail component are set before Form_Load, in the order a caller of this window
        // has to follow. The window then owns the outcome of the mail: sender stays busy until the
        // window, or the list it opens, ends it.
        w->cDBName = mailFile;
        w->farMail = &sender;
        w->Form_Load();
        w->show();
        return w;
    }
    // Row 0 is the header, so element 0 is the column's title and bill n stands at element n. With
    // bills listed, the last element belongs to the totals row.
    static QStringList column(frmRmtLst& w, int col)
    {
        QStringList out;
        for (int r = 0; r < w.ZORVGrid1().rows(); ++r) out << w.ZORVGrid1().text(r, col);
        return out;
    }

    // Declared before the components, so it is destroyed after them and the directory outlives
    // whatever they still hold in it.
    QTemporaryDir root;
    MailComponent sender;
    MailComponent receiver;
    QString mailFile;
};

// Shared by the AR and AP tests; ap picks the expected texts. The clicks build on one another, so
// the order of the steps matters. It ends with Cancel, which gives up the mail that newMail()
// opened.
void loads(RemoteTJTest& t, frmRemoteTJ* w, bool ap)
{
    {
                EXPECT_EQ(w->windowTitle(), QStringLiteral("远程传输条件"));
        EXPECT_TRUE(w->isModal());
        EXPECT_EQ(w->property("HelpContextID").toInt(), ap ? 35012001 : 34012001);
        EXPECT_EQ(w->lblDw->text(), ap ? QStringLiteral("供 应 商") : QStringLiteral("客    户"));
        EXPECT_EQ(listTexts(w->List1).first(), ap ? QStringLiteral("供应商档案") : QStringLiteral("客户档案"));
        EXPECT_EQ(listTexts(w->List1).size(), 9);
        EXPECT_EQ(listTexts(w->List1).last(), QStringLiteral("地区分类"));
        EXPECT_TRUE(listTexts(w->List1, true).isEmpty());
        EXPECT_EQ(w->cboVouchType->count(), 3);
        EXPECT_EQ(w->cboVouchType->itemText(1), ap ? QStringLiteral("付款单") : QStringLiteral("收款单"));
        // Index -1 means that no type is chosen yet, not even the first entry of the box.
        EXPECT_EQ(w->cboVouchType->currentIndex(), -1);
        EXPECT_EQ(w->cboZDR->itemText(0), QString());
        EXPECT_GT(w->cboZDR->count(), 1);
        EXPECT_TRUE(w->cmdOK->isDefault());
        // A mask holds 1 for the first box of a pair and 2 for its partner. The defaults are 1 in
        // all three pairs, which asks for bills that are not yet audited or sent.
        const SendCondition c = w->BuildCondition();
        EXPECT_EQ(std::tuple(c.auditMask, c.verifyMask, c.sendMask), std::tuple(1, 1, 1));
        // Clearing the ticked box of a pair ticks its partner; ticking both asks for both.
        w->chkNoSend->click();
        EXPECT_TRUE(w->chkSended->isChecked());
        w->chkNoSend->click();
        // The first click moved the tick from chkNoSend to chkSended. This second one ticks
        // chkNoSend again and leaves its partner alone, so the mask is 1 + 2 = 3.
        EXPECT_EQ(w->BuildCondition().sendMask, 3);
        w->ChkNoCheck->click();
        EXPECT_TRUE(w->ChkChecked->isChecked());
        // One click from the default state: the tick passes to ChkChecked and the mask goes from 1
        // to 2. A pair is thus not left with both boxes empty, which would match no bill.
        EXPECT_EQ(w->BuildCondition().auditMask, 2);
        w->cmdAll->click();
        EXPECT_EQ(listTexts(w->List1, true).size(), 9);
        // Even with nine entries ticked the choice names the partner files of the logged-in side
        // alone: customers on AR, vendors on AP.
        const SendChoice all = w->BuildChoice();
        EXPECT_EQ(ap ? all.bVendor : all.bCustomer, true);
        EXPECT_EQ(ap ? all.bCustomer : all.bVendor, false);
        EXPECT_EQ(ap ? all.bCustomerClass : all.bVendorClass, false);
        w->cmdNone->click();
        EXPECT_TRUE(listTexts(w->List1, true).isEmpty());
        w->cmdCancel->click();
    }
    (void)t;
}

TEST_F(RemoteTJTest, LoadsTheFieldsListsAndDefaultsOnAR)
{
    start(QStringLiteral("AR"));
    loads(*this, newMail(), false);
}

TEST_F(RemoteTJTest, LoadsTheFieldsListsAndDefaultsOnAP)
{
    start(QStringLiteral("AP"));
    loads(*this, newMail(), true);
}

// First a full set of good input is typed and must pass. Then one field at a time is spoilt, so
// each message can be tied to its field.
TEST_F(RemoteTJTest, EachCheckTellsItsTextAndPutsTheFocusOnItsField)
{
    start(QStringLiteral("AR"));
    // A guarded pointer, since the window may delete itself when it closes; it then reads as null
    // instead of dangling.
    QPointer<frmRemoteTJ> w = newMail();
    QApplication::setActiveWindow(w);
    // Names instead of codes, and a date with dots and a one-digit month and day: CheckInput has
    // to accept these forms and turn them into codes and a full date.
    w->txtDwCode->setText(QStringLiteral("上海东方机电设备有限公司"));
    w->txtVouchDate1->setText(QStringLiteral("2025.3.1"));
    w->txtDep->setText(QStringLiteral("销售一部"));
    w->txtSSCode->setText(QStringLiteral("现金支票"));
    w->txtPsn->setText(QStringLiteral("刘洋"));
    ASSERT_TRUE(w->CheckInput());
    // Codes are written back.
    EXPECT_EQ(w->txtDwCode->text(), QStringLiteral("C001"));
    EXPECT_EQ(w->txtVouchDate1->text(), QStringLiteral("2025/03/01"));
    EXPECT_EQ(w->BuildCondition().date1, QDate(2025, 3, 1));
    EXPECT_EQ(w->txtDep->text(), QStringLiteral("0301"));
    EXPECT_EQ(w->txtSSCode->text(), QStringLiteral("201"));
    EXPECT_EQ(w->txtPsn->text(), QStringLiteral("004"));

    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* message;
    };
    // The bad values fail in different ways: names that match nothing, a day that February does
    // not have, a letter behind the digits, and two decimal points. Date and amount are tried on
    // one box of their pair each.
    const Case cases[] = {
        {w->txtDwCode, "没有这个客户", "客户非法！"}, {w->txtVouchDate2, "2025.2.30", "日期非法！"},
        {w->txtJE1, "12x", "金额不合法！"},          {w->txtYE2, "1..2", "金额不合法！"},
        {w->txtDep, "nowhere", "部门非法！"},        {w->txtSSCode, "无此方式", "结算方式非法！"},
        {w->txtPsn, "nobody", "业务员非法！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The messages of the case before are dropped, so the count of one below belongs to this
        // check alone.
        sink().clear();
        const QString before = c.box->text();
        c.box->setText(QString::fromUtf8(c.typed));
        EXPECT_FALSE(w->CheckInput());
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown()[0].prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(sink().shown()[0].flags, mb::Information);
        EXPECT_EQ(w->focusWidget(), c.box);
        // The good value goes back in. Otherwise this field would still be wrong in the next case,
        // and its message could come instead of the expected one.
        c.box->setText(before);
    }
    // A failing check keeps the window and hands nothing over.
    w->txtPsn->setText(QStringLiteral("nobody"));
    // OK runs the same checks. On failure there is no list window and the mail stays open, so the
    // user can correct the field and press OK again.
    w->cmdOK->click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->listWindow());
    EXPECT_TRUE(sender.busy());
}

// Three ways out of the window with one result: the mail is ended, its file is deleted, no list
// window opens and nothing reaches the other site.
TEST_F(RemoteTJTest, CancelEscAndTheCloseBoxAbandonTheNewMail)
{
    start(QStringLiteral("AR"));
    const std::function<void(frmRemoteTJ&)> ways[] = {
        [](frmRemoteTJ& w) { w.cmdCancel->click(); },
        [](frmRemoteTJ& w) {
            // The key event goes straight to the window and is handled before sendEvent returns; a
            // real key press would depend on which widget has the focus.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &esc);
        },
        [](frmRemoteTJ& w) { w.close(); },
    };
    for (const auto& way : ways) {
        // Each way needs its own mail, because the one before has ended the last. newMail() also
        // puts the new path into mailFile, which is checked below.
        QPointer<frmRemoteTJ> w = newMail();
        ASSERT_TRUE(sender.busy());
        way(*w);
        QApplication::processEvents();
        // processEvents does not carry out deferred deletions, so they are sent separately.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Either end is accepted here: the window is deleted, or it still exists but is hidden.
        EXPECT_FALSE(w && w->isVisible());
        EXPECT_FALSE(sender.busy());
        EXPECT_FALSE(QFile::exists(mailFile));
        EXPECT_FALSE(FindForm(QStringLiteral("frmRmtLst")));
    }
    EXPECT_TRUE(receiver.rows().isEmpty());  // nothing delivered
}

// Follows one mail from the conditions to the receiver: the list, the unticking of one bill, the
// export, the marks in the company's own table and finally the contents of the received file.
TEST_F(RemoteTJTest, OkListsTheBillsWithTotalsAndTheExportSendsExactlyTheTickedOnes)
{
    start(QStringLiteral("AR"));
    QPointer<frmRemoteTJ> w = newMail();
    // Two entries are ticked so that the flags of the list window can be told apart: bCustomer and
    // bDepartment must be set, the others clear.
    w->List1->item(0)->setCheckState(Qt::Checked);  // 客户档案
    w->List1->item(2)->setCheckState(Qt::Checked);  // 部门档案
    w->cmdOK->click();
    QApplication::processEvents();
    // The list is reached through the conditions window. w may already be null at this point,
    // hence the test before the call.
    QPointer<frmRmtLst> list = w ? w->listWindow() : nullptr;
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->bCustomer && list->bDepartment);
    EXPECT_FALSE(list->bVendor || list->bCustomerClass || list->bPerson || list->bImport);
    // S5 is missing because it is audited, and the four listed bills start out marked.
    EXPECT_EQ(column(*list, 0), QStringList({"选择标志", "Y", "Y", "Y", "Y", "合计"}));
    EXPECT_EQ(column(*list, 2), QStringList({"单据编号", "S1", "S2", "S3", "S4", ""}));
    EXPECT_EQ(column(*list, 1)[3], QStringLiteral("付款单"));
    EXPECT_EQ(column(*list, 4)[1], QStringLiteral("上海东方机电设备有限公司"));
    EXPECT_EQ(column(*list, 8)[1], QStringLiteral("1.00000000"));
    // The payment S3 is subtracted: 1,000.00 + 2,500.50 - 300.00 + 700.00 = 3,900.50.
    EXPECT_EQ(column(*list, 9), QStringList({"原币金额", "1,000.00", "2,500.50", "-300.00", "700.00", "3,900.50"}));
    EXPECT_EQ(column(*list, 10).last(), QStringLiteral("3,900.50"));
    EXPECT_EQ(column(*list, 14)[1], QStringLiteral("销售一部"));
    // iNum counts the marked bills, without the header and the totals row.
    EXPECT_EQ(list->iNum, 4);
    EXPECT_TRUE(list->button(QStringLiteral("TB_InOut"))->isEnabled());
    EXPECT_TRUE(list->statusLabel()->text().isEmpty());

    // Untick S2; "导出" writes S1, S3 and S4 and the mail goes out.
    list->ClickCell(2, 0);
    list->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A successful export closes and deletes the list window and ends the mail, so both the
    // guarded pointer and busy() have to be clear.
    EXPECT_FALSE(list);
    EXPECT_FALSE(sender.busy());
    QStringList sentIds;
    for (RecordSet rs = db().query("SELECT cVouchID FROM Ap_CloseBill WHERE bSend = 1 ORDER BY cVouchID"); !rs.eof(); rs.moveNext())
        sentIds << rs.field(0).toString();
    // S2 was listed but not marked, so it stays unsent and can go with a later mail.
    EXPECT_EQ(sentIds, QStringList({"S1", "S3", "S4"}));
    // The right to run the function is claimed for the time of the work and must be given back, or
    // other sessions would stay shut out.
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR010301")));

    // The mail carries exactly those bills with their partners and departments.
    QStringList carried, customers, departments;
    // Runs inside Receive() below, while the received file is open to the handler. The names are
    // collected here, and the checks follow once the mail has been ended.
    QObject::connect(&receiver, &MailComponent::OnGetFrom, &receiver, [&](const QString& file) {
        auto f = Db::open(QStringLiteral("sqlite:") + file);
        for (RecordSet rs = f->query("SELECT cVouchID FROM Ap_CloseBill ORDER BY cVouchID"); !rs.eof(); rs.moveNext())
            carried << rs.field(0).toString();
        for (RecordSet rs = f->query("SELECT cCusCode FROM Customer ORDER BY cCusCode"); !rs.eof(); rs.moveNext())
            customers << rs.field(0).toString();
        for (RecordSet rs = f->query("SELECT cDepCode FROM Department ORDER BY cDepCode"); !rs.eof(); rs.moveNext())
            departments << rs.field(0).toString();
        // The database handle is let go before EndGetFrom tells the component that the handler has
        // finished with the file.
        f.reset();
        receiver.EndGetFrom(true);
    });
    const QList<MailEntry> rows = receiver.rows();
    ASSERT_EQ(rows.size(), 1);
    ASSERT_TRUE(receiver.Receive(rows.front())) << receiver.lastError().toStdString();
    EXPECT_EQ(carried, QStringList({"S1", "S3", "S4"}));
    // C001 comes with S1 and S3, C011 with S4. Presence is what is checked; further customers in
    // the file would not fail the test.
    EXPECT_TRUE(customers.contains(QStringLiteral("C001")) && customers.contains(QStringLiteral("C011")));
    // The bills name department 0301 alone. Its parent 03 has to travel too, so that the receiver
    // gets the whole branch.
    EXPECT_TRUE(departments.contains(QStringLiteral("03")) && departments.contains(QStringLiteral("0301")));
}

// S4 belongs to C011, which the ordinary user may not see. It is missing from the rows and from
// the sum: 1,000.00 + 2,500.50 - 300.00 = 3,200.50.
TEST_F(RemoteTJTest, ABillOutsideTheUsersRightsIsNotListed)
{
    start(QStringLiteral("AR"), false);
    QPointer<frmRemoteTJ> w = newMail();
    w->cmdOK->click();
    QApplication::processEvents();
    QPointer<frmRmtLst> list = w ? w->listWindow() : nullptr;
    ASSERT_TRUE(list);
    EXPECT_EQ(column(*list, 2), QStringList({"单据编号", "S1", "S2", "S3", ""}));
    EXPECT_EQ(column(*list, 9).last(), QStringLiteral("3,200.50"));
}

TEST_F(RemoteTJTest, NoMatchListsTheHeaderOnlyAndAFailedQueryGivesTheMailUp)
{
    start(QStringLiteral("AR"));
    QPointer<frmRemoteTJ> w = newMail();
    // As the lower bound of the bill number ZZ lies behind S1 to S5, so the query succeeds and
    // finds nothing.
    w->txtVouchID1->setText(QStringLiteral("ZZ"));
    w->cmdOK->click();
    QApplication::processEvents();
    QPointer<frmRmtLst> list = w ? w->listWindow() : nullptr;
    ASSERT_TRUE(list);
    // With no bills there is no totals row either; the header is the single row.
    EXPECT_EQ(list->ZORVGrid1().rows(), 1);
    EXPECT_FALSE(list->button(QStringLiteral("TB_InOut"))->isEnabled());
    // Leaving the list gives the mail up as Cancel does on the conditions window. sender must be
    // free again before the second newMail() below.
    list->ButtonClick(QStringLiteral("TB_Exit"));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sender.busy());

    // Without this view the list's query fails. Unlike an empty result this is an error: it is
    // reported with the conditions window's caption and ends the mail.
    db().exec(QStringLiteral("DROP VIEW Ap_CloseCust_R"));
    sink().clear();
    w = newMail();
    w->cmdOK->click();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].flags, mb::Critical);
    EXPECT_EQ(sink().shown()[0].caption, QStringLiteral("远程传输条件"));
    EXPECT_FALSE(sender.busy());
    EXPECT_FALSE(FindForm(QStringLiteral("frmRmtLst")));
    // Covers both halves of the test: neither the mail left by Exit nor the one with the failed
    // query was delivered.
    EXPECT_TRUE(receiver.rows().isEmpty());
}

// A failed export must be repeatable: the list stays, the mail stays open, no bill is marked, and
// the same window can send the rest afterwards.
TEST_F(RemoteTJTest, AFailedExportIsToldAndKeepsTheListAndNothingSent)
{
    start(QStringLiteral("AR"));
    QPointer<frmRemoteTJ> w = newMail();
    w->cmdOK->click();
    QApplication::processEvents();
    QPointer<frmRmtLst> list = w ? w->listWindow() : nullptr;
    ASSERT_TRUE(list);
    // S2's partner lost its name after the list was filled.
    db().exec(QStringLiteral("UPDATE Customer SET cCusName = '' WHERE cCusCode = 'C011'"));
    // C011 is the partner of S4. That bill is already listed and marked, so the trouble shows up
    // in the export, whose message names S4.
    sink().clear();
    list->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("数据导出未成功,原因是[单据[S4]不存在]"));
    EXPECT_EQ(sink().shown()[0].flags, mb::Information);
    EXPECT_FALSE(list->progressBar()->isVisible());
    // S1 to S3 stand before S4 in the list and are not marked sent either: the export marks the
    // whole selection or nothing.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Ap_CloseBill WHERE bSend = 1").toInt(), 0);
    EXPECT_TRUE(sender.busy());
    // Unticked, the rest goes out on the same file.
    list->ClickCell(4, 0);
    // Row 4 was S4. With its mark gone the second run sends S1, S2 and S3, which gives the count
    // of three, and they arrive as a single mail.
    list->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(list);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Ap_CloseBill WHERE bSend = 1").toInt(), 3);
    EXPECT_EQ(receiver.rows().size(), 1);
}

// The header of S1 is in order; the fault lies in one of its lines. This failure has its own text
// and a plain message box, but leaves the list, the mail and the bSend marks as the other failure
// does.
TEST_F(RemoteTJTest, AFailingLineShowsOnlyThePlainBoxAndNothingIsSent)
{
    start(QStringLiteral("AR"));
    const QVariant s1 = db().scalar("SELECT iID FROM Ap_CloseBill WHERE cVouchID = 'S1'");
    // A second line under S1 whose partner CX is not in the customer table, while the header still
    // names C001.
    db().insertRow("Ap_CloseBills", {{"iID", s1.toLongLong()}, {"cCusVen", "CX"}, {"iType", 0}, {"bPrePay", 0},
                                     {"iAmt", Money::fromCents(100)}, {"iAmt_f", Money::fromCents(100)}});
    QPointer<frmRemoteTJ> w = newMail();
    // Customers are to be sent along, and the message below shows that the lookup in Customer
    // fails on the line's partner.
    w->List1->item(0)->setCheckState(Qt::Checked);
    w->cmdOK->click();
    QApplication::processEvents();
    QPointer<frmRmtLst> list = w ? w->listWindow() : nullptr;
    ASSERT_TRUE(list);
    sink().clear();
    list->ButtonClick(QStringLiteral("TB_InOut"));
    QApplication::processEvents();
    ASSERT_TRUE(list);
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("Customer[CX]不存在---导出子表时出错!"));
    EXPECT_TRUE(sink().shown()[0].plain);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM Ap_CloseBill WHERE bSend = 1").toInt(), 0);
    EXPECT_TRUE(sender.busy());
}

}  // namespace
}  // namespace arap::test
