// The note operation windows on the demo company, opened from the
// register: settlement and interest posting and writing the register (the
// first processing on the row, the next one adding a row, every row of the
// note with the new balance and version), the refusals of OK in order with
// their flags and fields, a failed posting leaving the register alone,
// and the note's lock given back on every way out.
#include "notes/NoteOperations.h"
#include "notes/windows/NoteOperationFrame.h"
#include "notes/windows/NoteRegister.h"
#include "notes/windows/frmPJadd.h"
#include "notes/windows/frmPJchange.h"
#include "notes/windows/frmPJJX.h"
#include "notes/windows/frmPJsettle.h"
#include "notes/windows/frmPJsign.h"
#include "notes/windows/frmPjFind.h"
#include "notes/windows/frmPJtx.h"
#include "platform/db/Db.h"
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/session/Session.h"
#include "platform/suite/DemoCompany.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "posting/SystemLock.h"
#include "posting/UndoEngine.h"
#include "posting/windows/frmCancel.h"
#include "posting/windows/frmCancelTJ.h"
#include "shell/CurrentSession.h"
#include "shell/Vouchers.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/LedgerInvariants.h"
#include "support/ScriptedModal.h"
#include "vouchers/windows/FrmZDKJ.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace arap::test {
namespace {

// Fixture of the operation tests. Notes are inserted straight into the table, listed through the
// real search window, and processed by pressing the register's buttons while a planned handler
// plays the user inside each window.
class NoteOperationTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterNoteWindows(*g.gWindows);
        // The posting windows are registered too, because the undo test opens frmCancelTJ and from
        // it frmCancel.
        RegisterPostingWindows(*g.gWindows);
    }
    void TearDown() override
    {
        if (frmPJsign* r = OpenNoteRegister()) r->close();
        // Closed windows wait for Qt to delete them; delivering the deferred deletions here
        // removes them before the session they use is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // A bank acceptance of the side signed on day `signDay` of March,
    // received on the 5th.
    qint64 note(const QString& number, const char* face, int signDay = 1, double rate = 3.6)
    {
        // The side is read from the session, so a login has to come first. It chooses the partner
        // as well: C001 on receivables, V001 on payables.
        const QString side = CurrentSession().sysId();
        // The balance iRAmount starts equal to the face, and no processing row exists. The link
        // joins side, kind and number, so N1 on receivables gets "AR50N1", the value processing
        // rows refer to.
        db().insertRow("Ap_Note", {{"cLink", side + "50" + number}, {"cVouchType", "50"}, {"cVouchID", number},
                                   {"cFlag", side}, {"cDwCode", side == QLatin1String("AR") ? "C001" : "V001"},
                                   {"cBank", "工商银行"}, {"iAmount", money(face)}, {"iRAmount", money(face)}, {"iRate", rate},
                                   {"dSignDate", QDate(kYear, 3, signDay)}, {"dReceiptDate", QDate(kYear, 3, 5)},
                                   {"dExpireDate", QDate(kYear, 9, 30)}});
        return db().scalar("SELECT Auto_ID FROM Ap_Note WHERE cLink = ?", {side + "50" + number}).toLongLong();
    }
    // The text must be one that Money can parse, since the result is used directly.
    static Money money(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

    frmPJsign* query()
    {
        // Planned before OpenWindow, which runs the search window to its end; the criteria are
        // left as they stand, so the notes inserted so far are listed.
        m_modals->expect(QStringLiteral("frmPjFind"), [](QWidget& w) {
            auto& d = static_cast<frmPjFind&>(w);
            d.Command7->click();
            return d.result();
        });
        OpenWindow({QStringLiteral("frmPjFind")});
        return OpenNoteRegister();
    }

    // The window of the name through the register's button, handled by f.
    template <typename W>
    void operate(frmPJsign& r, const char* button, const char* window, std::function<void(W&)> f)
    {
        // The cast to W trusts that the window name and the template argument belong together. The
        // handler must finish the window itself through OK, Cancel or close, because operate just
        // passes its result on.
        m_modals->expect(QLatin1String(window), [f](QWidget& w) {
            auto& op = static_cast<W&>(w);
            f(op);
            return op.result();
        });
        r.ButtonClick(QLatin1String(button));
    }

    // The note's lock is free for another user.
    bool lockFree(qint64 id)
    {
        // The second login is made once and reused. A test that needs it earlier may set m_other
        // itself, and the same login then does the probing.
        if (!m_other) m_other = otherLogin(demo::kSupervisor, CurrentSession().sysId(), QStringLiteral("PC-OTHER"));
        DocLockSvc locks(m_other);
        // The lock is tried as another user would take it, then released at once, so asking leaves
        // no lock behind.
        if (!locks.lock("50", "结算", "李", "PC-OTHER", {QString::number(id)})) return false;
        return locks.unlock("50", {QString::number(id)});
    }
    QString version(qint64 id) { return db().scalar("SELECT Zorvts FROM Ap_Note WHERE Auto_ID = ?", {id}).toString(); }
    QString lastPrompt() { return sink().prompts().isEmpty() ? QString() : sink().prompts().last(); }

    std::shared_ptr<ScriptedModal> m_modals;
    // Login of a second user on another machine, empty until a test needs it.
    std::shared_ptr<Login> m_other;
};

// The first settlement is written on the note's own row; the second adds
// a row, makes it current and shows the new balance and version on every
// row of the note; the total follows; No to the voucher still refreshes.
TEST_F(NoteOperationTest, SettleTwiceWritesTheRegister)
{
    loginSupervisor();
    const qint64 id = note("N1", "1000");
    note("N2", "500");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    NoteRegister& g = r->Register();
    ASSERT_EQ(g.dataRows(), 2);
    // 1,000 plus 500, the balances of the two notes.
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("1,500.00"));

    // The answer to the voucher question is planned before the window opens, because the question
    // is asked while the button click is still being handled.
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJsettle>(*r, "JS", "frmPJsettle", [&](frmPJsettle& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("票据结算"));
        EXPECT_EQ(w.txtDate->text(), QStringLiteral("2025/03/15"));
        EXPECT_TRUE(w.txtAmount->text().isEmpty());
        // The operation's claim AR2402 is held beside the register's AR2401 for as long as the
        // window is open.
        EXPECT_EQ(claimsHeld(), (QStringList{"AR2401", "AR2402"}));
        EXPECT_FALSE(lockFree(id)) << "the register holds the note's lock";
        // The balance falls by amount less interest plus fee: 300 - 0 + 10 = 310, leaving 690 of
        // the 1,000.
        w.txtAmount->setText(QStringLiteral("300"));
        w.txtFee->setText(QStringLiteral("10"));
        w.txtAccount->setText(QStringLiteral("100201"));
        w.cmdOK->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("是否立即制单")});
    EXPECT_EQ(sink().shown().back().flags, 36);
    // Still two rows: the note had no processing yet, so its existing row takes the settlement.
    ASSERT_EQ(g.dataRows(), 2);
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.text(1, NoteCol::ProcName), QStringLiteral("结算"));
    EXPECT_EQ(g.text(1, NoteCol::ProcDate), QStringLiteral("2025-03-15"));
    EXPECT_EQ(g.text(1, NoteCol::Balance), QStringLiteral("690.00"));
    EXPECT_EQ(g.text(1, NoteCol::ProcAmount), QStringLiteral("300.00"));
    EXPECT_EQ(g.text(1, NoteCol::Expense), QStringLiteral("10.00"));
    EXPECT_EQ(g.text(1, NoteCol::Interest), QString()) << "a blank interest stays blank";
    EXPECT_FALSE(g.text(1, NoteCol::ProcOperator).isEmpty());
    // The posting raises the note's version in the database, and the row must follow; a stale one
    // would make the next operation on it fail.
    EXPECT_EQ(g.text(1, NoteCol::Version), version(id));
    // 690 for N1 plus the untouched 500 of N2.
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("1,190.00"));
    EXPECT_EQ(db().scalar("SELECT cCode FROM Ap_Note_Sub WHERE cProcStyle = '9A'").toString(), QStringLiteral("100201"));
    EXPECT_TRUE(lockFree(id));
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});

    // At once again, without a refresh: the version on the row is current.
    sink().clear();
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    // The second settlement uses an interest instead of a fee: 100 - 5 = 95, so 690 goes down to
    // 595.
    operate<frmPJsettle>(*r, "JS", "frmPJsettle", [&](frmPJsettle& w) {
        w.txtAmount->setText(QStringLiteral("100"));
        w.txtInterest->setText(QStringLiteral("5"));
        w.cmdOK->click();
    });
    // The note's row is already taken by the first settlement, so the second one is appended after
    // N2 and the rows of one note need not stand together.
    ASSERT_EQ(g.dataRows(), 3);
    EXPECT_EQ(g.currentRow(), 3);
    // Balance and version belong to the note, not to the processing, so the older row 1 has to
    // show the new values as well as the added row 3.
    for (int row : {1, 3}) {
        EXPECT_EQ(g.text(row, NoteCol::Balance), QStringLiteral("595.00")) << row;
        EXPECT_EQ(g.text(row, NoteCol::Version), version(id)) << row;
        EXPECT_EQ(g.text(row, NoteCol::Number), QStringLiteral("N1")) << row;
    }
    EXPECT_EQ(g.text(3, NoteCol::RowNo), QStringLiteral("3"));
    EXPECT_EQ(g.text(3, NoteCol::AutoId), QString::number(id));
    EXPECT_EQ(g.text(3, NoteCol::Face), g.text(1, NoteCol::Face));
    EXPECT_EQ(g.text(3, NoteCol::Interest), QStringLiteral("5.00"));
    EXPECT_EQ(g.text(2, NoteCol::Balance), QStringLiteral("500.00")) << "another note keeps its row";
    // 595 plus 500: a note listed on two rows counts once in the total.
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("1,095.00"));
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT iRAmount FROM Ap_Note WHERE Auto_ID = ?", {id})), money("595"));
}

// OK's refusals in their order, each with its flags, its field and the
// window left open; the sign-date check clears the amount.
TEST_F(NoteOperationTest, SettlementRefusals)
{
    loginSupervisor();
    // January is the last closed month, which makes 31 January a refused date and leaves March
    // open.
    g.gSysInfo->setLastClosedPeriod(QStringLiteral("AR"), 1);
    // Signed on the 10th, so 9 March falls before the sign date although it lies after the
    // received date, the 5th.
    const qint64 id = note("N1", "1000", 10);
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    const QString before = version(id);
    operate<frmPJsettle>(*r, "JS", "frmPJsettle", [&](frmPJsettle& w) {
        struct Case {
            const char *date, *amount, *interest, *fee, *account;
            const char* prompt;
            int flags;
            // The field that should have the focus after the refusal; null where the table checks
            // none.
            QWidget* focus;
        };
        // The balance is 1,000 throughout. 1000.01 exceeds it directly, and 990 with a fee of
        // 10.01 exceeds it by the same cent, since the fee is added before comparing. Among the
        // accounts, 1002 is not at the end of its branch, 112201 is receivables-controlled, 220201
        // payables-controlled and 100202 not in the home currency.
        const Case cases[] = {
            {"2024-12-31", "1", "", "", "", "结算日期应在本会计年内", 48, w.txtDate},
            {"2025-01-31", "1", "", "", "", "结算日期所在月已结账，请重新输入日期", 48, w.txtDate},
            {"2025-03-16", "1", "", "", "", "结算日期大于本会计日", 48, w.txtDate},
            {"2025-03-09", "1", "", "", "", "处理日期应大于等于签发日期", 48, w.txtDate},
            {"", "", "", "", "", "请您输入结算金额", 48, w.txtAmount},
            {"", "0", "", "", "", "结算金额应大于0", 48, w.txtAmount},
            {"", "-5", "", "", "", "结算金额应大于0", 48, w.txtAmount},
            {"", "5", "x", "", "", "利息输入不合法", 48, w.txtInterest},
            {"", "5", "-1", "", "", "利息输入不合法", 48, w.txtInterest},
            {"", "5", "", "1,2a", "", "费用输入不合法", 48, w.txtFee},
            {"", "5", "", "", "9999", "科目9999不存在", 48, w.txtAccount},
            {"", "5", "", "", "1002", "结算科目应为末级科目", 48, w.txtAccount},
            {"", "5", "", "", "112201", "结算科目不应是应收受控科目", 48, w.txtAccount},
            {"", "5", "", "", "220201", "结算科目不应是应付受控科目", 48, w.txtAccount},
            {"", "5", "", "", "100202", "结算科目应为本币科目", 48, w.txtAccount},
            {"", "1000.01", "", "", "", "结算金额-利息+费用应小于等于余额1,000.00", 48, nullptr},
            {"", "990", "", "10.01", "", "结算金额-利息+费用应小于等于余额1,000.00", 48, nullptr},
        };
        // One window serves all rows, so each row sets all five fields; whatever the previous
        // refusal left behind is overwritten.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.prompt);
            w.txtDate->setText(QString::fromUtf8(c.date));
            w.txtAmount->setText(QString::fromUtf8(c.amount));
            w.txtInterest->setText(QString::fromUtf8(c.interest));
            w.txtFee->setText(QString::fromUtf8(c.fee));
            w.txtAccount->setText(QString::fromUtf8(c.account));
            sink().clear();
            w.OkClick();
            // An ASSERT in here leaves the handler, not the whole test, because the handler is a
            // function of its own.
            ASSERT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.prompt)});
            EXPECT_EQ(sink().shown().back().flags, c.flags);
            if (c.focus) {
                // focusWidget gives the child that last received setFocus within the window, which
                // works even though the window is not active.
                EXPECT_EQ(w.focusWidget(), c.focus);
            }
            EXPECT_TRUE(w.cmdOK->isEnabled());
            // Result 0 means the window was neither accepted nor rejected: after a refusal the
            // user can correct the field and try again.
            EXPECT_EQ(w.result(), 0);
        }
        EXPECT_EQ(w.txtDate->text(), QStringLiteral("2025/03/15")) << "a blank date takes the login date";
        w.txtDate->setText(QStringLiteral("2025-03-09"));
        // 77 is a recognizable amount; finding 0.00 afterwards shows that the sign-date check
        // emptied the field.
        w.txtAmount->setText(QStringLiteral("77"));
        w.OkClick();
        EXPECT_EQ(w.txtAmount->text(), QStringLiteral("0.00"));
        w.cmdCancel->click();
    });
    // An unchanged version shows that none of the refused attempts wrote to the note.
    EXPECT_EQ(version(id), before);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub").toInt(), 0);
    EXPECT_TRUE(lockFree(id)) << "Cancel gave the lock back";
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
}

// Exactly the balance settles the note to 0; leaving the fields normalizes
// the date and the amount, an invalid date is refused where it stands.
TEST_F(NoteOperationTest, SettleTheWholeBalanceAndFieldLeaving)
{
    loginSupervisor();
    const qint64 id = note("N1", "1000");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJsettle>(*r, "JS", "frmPJsettle", [&](frmPJsettle& w) {
        // Stops and missing zeros are accepted on leaving; the box then shows 2025/03/02.
        w.txtDate->setText(QStringLiteral("2025.3.2"));
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(w.txtDate, &out);
        EXPECT_EQ(w.txtDate->text(), QStringLiteral("2025/03/02"));
        // 30 February has the form of a date but does not exist, so it must be refused and the
        // focus brought back.
        w.txtDate->setText(QStringLiteral("2025-02-30"));
        QCoreApplication::sendEvent(w.txtDate, &out);
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("结算日期非法")});
        EXPECT_EQ(w.focusWidget(), w.txtDate);
        w.txtDate->setText(QStringLiteral("2025-03-02"));
        w.txtAmount->setText(QStringLiteral("1,000"));
        QCoreApplication::sendEvent(w.txtAmount, &out);
        // The settlement's amount loses its separator when left, unlike the transfer out and the
        // discount, whose amounts are shown with one.
        EXPECT_EQ(w.txtAmount->text(), QStringLiteral("1000.00"));
        // The message about the invalid date is dropped, so that the prompts recorded from here on
        // belong to OK.
        sink().clear();
        w.cmdOK->click();
    });
    // The limit is inclusive: an amount equal to the balance of 1,000 passes and leaves zero.
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT iRAmount FROM Ap_Note WHERE Auto_ID = ?", {id})), Money());
    EXPECT_EQ(r->Register().text(1, NoteCol::Balance), QStringLiteral("0.00"));
    EXPECT_EQ(r->Register().text(1, NoteCol::ProcDate), QStringLiteral("2025-03-02"));
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("0.00"));
}

// A posting that fails (another user holds the system lock) says why and
// closes; the register row, its version and the total stay, and the
// note's lock goes back.
TEST_F(NoteOperationTest, AFailedPostingLeavesTheRegister)
{
    loginSupervisor();
    const qint64 id = note("N1", "1000");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    NoteRegister& g = r->Register();
    // The version is taken from the row before the attempt, then compared with both the row and
    // the database afterwards.
    const QString rowVersion = g.text(1, NoteCol::Version);
    m_other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-OTHER"));
    // A copy of the session with the other login makes the system lock belong to that user, while
    // the test's own session stays as it was.
    Session holder = CurrentSession();
    holder.login = m_other;
    // The lock is kept in a pointer so that it can be released at a chosen point, after the failed
    // posting and before the rest of the test.
    auto held = std::make_unique<SystemLock>(holder);
    ASSERT_TRUE(held->held());
    operate<frmPJsettle>(*r, "JS", "frmPJsettle", [&](frmPJsettle& w) {
        w.txtAmount->setText(QStringLiteral("400"));
        w.cmdOK->click();
        // After a failed posting the window closes as rejected; it does not stay open as it does
        // after a refused field.
        EXPECT_EQ(w.result(), QDialog::Rejected);
    });
    held.reset();
    ASSERT_EQ(sink().prompts().size(), 1);
    EXPECT_TRUE(sink().prompts()[0].startsWith(QStringLiteral("记账失败!\n"))) << sink().prompts()[0].toStdString();
    // The fixed beginning, line break included, is 6 characters long, so a longer text means that
    // a reason was added.
    EXPECT_GT(sink().prompts()[0].size(), 6) << "the reason follows";
    EXPECT_EQ(sink().shown()[0].flags, 0);
    // No row is added and row 1 keeps its blank processing and its balance: the register is
    // written only after a posting has succeeded.
    EXPECT_EQ(g.dataRows(), 1);
    EXPECT_EQ(g.text(1, NoteCol::ProcName), QString());
    EXPECT_EQ(g.text(1, NoteCol::Balance), QStringLiteral("1,000.00"));
    EXPECT_EQ(g.text(1, NoteCol::Version), rowVersion);
    EXPECT_EQ(version(id), rowVersion);
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("1,000.00"));
    EXPECT_TRUE(lockFree(id));
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});

    // The close box gives the lock back too.
    operate<frmPJsettle>(*r, "JS", "frmPJsettle", [&](frmPJsettle& w) {
        EXPECT_FALSE(lockFree(id));
        w.close();
        EXPECT_TRUE(lockFree(id)) << "the window's own release";
    });
    EXPECT_TRUE(lockFree(id));
}

// Interest: the suggestion at opening and after each date left (a typed
// interest replaced), the note-date check on the interest field's focus,
// OK's refusals; the accrual raises every row of the note and leaves the
// version current, so a settlement follows without a refresh.
TEST_F(NoteOperationTest, AccrueThenSettleWithoutRefresh)
{
    loginSupervisor();
    // The note has the helper's default rate of 3.6 percent and is signed on 1 March, which the
    // interest figures below rest on.
    const qint64 id = note("N1", "100000");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    NoteRegister& g = r->Register();
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJJX>(*r, "JX", "frmPJJX", [&](frmPJJX& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("票据计息"));
        // 100,000 at 3.6 percent over 14 days of a 360-day year: 3,600 x 14 / 360 = 140.
        EXPECT_EQ(w.txtInterest->text(), QStringLiteral("140.00")) << "14 days from the sign date";
        QFocusEvent out(QEvent::FocusOut);
        QFocusEvent in(QEvent::FocusIn);
        // 55 stands for an interest typed by hand. Leaving the date recalculates it for 1 to 11
        // March, 10 days: 3,600 x 10 / 360 = 100.
        w.txtInterest->setText(QStringLiteral("55"));
        w.txtDate->setText(QStringLiteral("2025-3-11"));
        QCoreApplication::sendEvent(w.txtDate, &out);
        EXPECT_EQ(w.txtDate->text(), QStringLiteral("2025/03/11"));
        EXPECT_EQ(w.txtInterest->text(), QStringLiteral("100.00"));
        // Before the received date (the 5th): refused when the interest
        // field takes the focus, the interest cleared.
        w.txtDate->setText(QStringLiteral("2025-03-04"));
        QCoreApplication::sendEvent(w.txtDate, &out);
        // Leaving the date says nothing about 4 March; the comparison with the received date comes
        // when the interest field takes the focus, hence the second event.
        QCoreApplication::sendEvent(w.txtInterest, &in);
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("处理日期应大于等于收到日期")});
        EXPECT_EQ(sink().shown().back().flags, 48);
        EXPECT_EQ(w.txtInterest->text(), QStringLiteral("0.00"));
        EXPECT_EQ(w.focusWidget(), w.txtDate);
        // An invalid date is cleared when left; OK's check says so with 16.
        w.txtDate->setText(QStringLiteral("2025-02-30"));
        QCoreApplication::sendEvent(w.txtDate, &out);
        EXPECT_EQ(w.txtDate->text(), QString());
        sink().clear();
        // OK checks the date already when it receives the focus, before any click, so the focus
        // event alone must bring the message.
        QCoreApplication::sendEvent(w.cmdOK, &in);
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("计息日期输入不合法")});
        EXPECT_EQ(sink().shown().back().flags, 16);
        // A real click gives the button the focus and then fires. The click following a refused
        // focus must do nothing, or the user would see the message twice; the count of one prompt
        // shows this.
        w.OkClick();
        EXPECT_EQ(sink().prompts().size(), 1) << "the click that brought OK the focus does not post";
        struct Case {
            const char *date, *interest, *prompt;
            QWidget* focus;
        };
        // The dates are tested ahead of the interest. A missing interest, one of zero or below,
        // and one that is no number get three different messages.
        const Case cases[] = {
            {"2024-12-01", "10", "计息日期应在本会计年内", w.txtDate},
            {"2025-03-16", "10", "计息日期大于本会计日", w.txtDate},
            {"2025-03-10", "", "请您输入利息", w.txtInterest},
            {"2025-03-10", "0", "计息金额应大于0", w.txtInterest},
            {"2025-03-10", "-3", "计息金额应大于0", w.txtInterest},
            {"2025-03-10", "1a", "利息输入不合法", w.txtInterest},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.prompt);
            w.txtDate->setText(QString::fromUtf8(c.date));
            w.txtInterest->setText(QString::fromUtf8(c.interest));
            sink().clear();
            // OkClick is called without a focus event before it, so in these rows the messages
            // come from the click's own checks.
            w.OkClick();
            EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.prompt)});
            EXPECT_EQ(w.focusWidget(), c.focus);
        }
        w.txtDate->setText(QStringLiteral("2025-03-11"));
        // The interest typed differs from any suggestion, and its separator has to be read:
        // 100,000 + 1,100 = 101,100.
        w.txtInterest->setText(QStringLiteral("1,100"));
        sink().clear();
        w.OkClick();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    EXPECT_EQ(g.text(1, NoteCol::ProcName), QStringLiteral("计息"));
    EXPECT_EQ(g.text(1, NoteCol::Interest), QStringLiteral("1,100.00"));
    // An accrual moves no amount, so the cell for the processed amount stays blank.
    EXPECT_EQ(g.text(1, NoteCol::ProcAmount), QString());
    EXPECT_EQ(g.text(1, NoteCol::Balance), QStringLiteral("101,100.00"));
    EXPECT_EQ(g.text(1, NoteCol::Version), version(id));
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("101,100.00"));

    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJsettle>(*r, "JS", "frmPJsettle", [&](frmPJsettle& w) {
        // The whole raised balance is settled. This succeeds only if the accrual left the new
        // balance and the new version on the row.
        w.txtAmount->setText(QStringLiteral("101100"));
        w.cmdOK->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    ASSERT_EQ(g.dataRows(), 2);
    // Row 1 is the accrual and row 2 the settlement, yet both show the note's balance of zero.
    EXPECT_EQ(g.text(1, NoteCol::Balance), QStringLiteral("0.00"));
    EXPECT_EQ(g.text(2, NoteCol::Balance), QStringLiteral("0.00"));
    EXPECT_EQ(g.text(2, NoteCol::ProcName), QStringLiteral("结算"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub").toInt(), 2);
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("0.00"));
}

// The payables side: the interest's own date is the sign date; the
// settlement refuses a payables-controlled account.
TEST_F(NoteOperationTest, PayablesSide)
{
    loginSupervisor(QStringLiteral("AP"));
    // Signed on the 8th but received on the 5th, so the two dates give different answers for a
    // processing on the 7th.
    note("P1", "1000", 8);
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    operate<frmPJJX>(*r, "JX", "frmPJJX", [&](frmPJJX& w) {
        EXPECT_EQ(w.property("HelpContextID").toLongLong(), 35004001);
        // 7 March is after the received date and before the sign date. The refusal therefore shows
        // which of the two the payables side compares with.
        w.txtDate->setText(QStringLiteral("2025-03-07"));
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(w.txtInterest, &in);
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("处理日期应大于等于签发日期")});
        // Cancelling gives the note's lock back, without which the settlement that follows could
        // not be opened on the same note.
        w.cmdCancel->click();
    });
    sink().clear();
    operate<frmPJsettle>(*r, "JS", "frmPJsettle", [&](frmPJsettle& w) {
        w.txtAmount->setText(QStringLiteral("10"));
        w.txtAccount->setText(QStringLiteral("220201"));
        w.OkClick();
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("结算科目不应是应付受控科目")});
        w.cmdCancel->click();
    });
    // Both windows were cancelled, so neither may have left a processing row.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub").toInt(), 0);
}

// Transfer out: its defaults and type list, the split on leaving the
// amount, OK's refusals in order; the not-yet-due question's Cancel closes
// unposted; then the document of the first type is made and audited and
// the register shows the note at 0.
TEST_F(NoteOperationTest, TransferOut)
{
    loginSupervisor();
    const qint64 id = note("N1", "1000");
    note("N2", "500");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    NoteRegister& g = r->Register();
    // Leaving the amount is part of filling in, because that is when the split is made: 1,200
    // against a balance of 1,000 gives 200 interest and no fee. The account is the
    // receivables-controlled one that the document needs.
    const auto fill = [](frmPJchange& w) {
        w.txtAmount->setText(QStringLiteral("1,200"));
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(w.txtAmount, &out);
        w.txtAccount->setText(QStringLiteral("112201"));
    };
    // The note is due on 30 September and the login date is 15 March, so the window has to ask;
    // Cancel is planned for the first attempt.
    sink().expect(QStringLiteral("此票据未到期,要转出吗"), mb::IdCancel);
    operate<frmPJchange>(*r, "ZC", "frmPJchange", [&](frmPJchange& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("票据转出"));
        EXPECT_EQ(w.lblAccount->text(), QStringLiteral("应收单科目"));
        // The window starts with the whole balance as the amount, so there is nothing to split and
        // interest and fee are zero.
        EXPECT_EQ(w.txtAmount->text(), QStringLiteral("1,000.00"));
        EXPECT_EQ(w.txtInterest->text(), QStringLiteral("0.00"));
        EXPECT_EQ(w.txtFee->text(), QStringLiteral("0.00"));
        EXPECT_EQ(w.txtDate->text(), QStringLiteral("2025-03-15"));
        ASSERT_EQ(w.cboType->count(), 2);
        EXPECT_EQ(w.cboType->itemText(0), QString());
        EXPECT_EQ(w.cboType->itemText(1), QStringLiteral("应收单"));
        // The list has a blank entry and one type, but neither is chosen at the start.
        EXPECT_EQ(w.cboType->currentIndex(), -1);
        // The split: more than the balance is interest, less a fee.
        QFocusEvent out(QEvent::FocusOut);
        w.txtAmount->setText(QStringLiteral("800"));
        QCoreApplication::sendEvent(w.txtAmount, &out);
        // 1,000 - 800 = 200 falls short of the balance and becomes the fee.
        EXPECT_EQ(w.txtAmount->text() + u'/' + w.txtInterest->text() + u'/' + w.txtFee->text(), QStringLiteral("800.00/0.00/200.00"));
        struct Case {
            const char *amount, *interest, *date, *account, *prompt;
            QWidget* focus;
        };
        // 4 March is refused by the received date, the 5th; the sign date, the 1st, would have
        // allowed it. The accounts are the reverse of the settlement's: here a
        // receivables-controlled one is required, and 220201 and 100201 fail for that reason.
        const Case cases[] = {
            {"0", "0", "2025-03-15", "", "请您输入转出金额", w.txtAmount},
            {"-5", "0", "2025-03-15", "", "请您输入转出金额", w.txtAmount},
            {"5", "-1", "2025-03-15", "", "利息输入不合法", w.txtInterest},
            {"5", "0", "2025-03-16", "", "转出日期大于本会计日", w.txtDate},
            {"5", "0", "2025-03-04", "", "转出日期应大于等于收到日期", w.txtDate},
            {"5", "0", "2025-03-15", "1122", "应收单科目应为末级科目", w.txtAccount},
            {"5", "0", "2025-03-15", "220201", "应收单科目应为应收受控科目", w.txtAccount},
            {"5", "0", "2025-03-15", "100201", "应收单科目应为应收受控科目", w.txtAccount},
            {"5", "0", "2025-03-15", "112202", "应收单科目应为本币科目", w.txtAccount},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.prompt);
            w.txtAmount->setText(QString::fromUtf8(c.amount));
            w.txtInterest->setText(QString::fromUtf8(c.interest));
            // The fee is reset because the split above left 200 in it. Setting texts does not run
            // the split, so the amounts of the table stand as given.
            w.txtFee->setText(QStringLiteral("0"));
            w.txtDate->setText(QString::fromUtf8(c.date));
            w.txtAccount->setText(QString::fromUtf8(c.account));
            sink().clear();
            w.OkClick();
            EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.prompt)});
            EXPECT_EQ(w.focusWidget(), c.focus);
        }
        // The date is already that of the last row; it is set again so that the valid attempt does
        // not depend on how the table ends.
        w.txtDate->setText(QStringLiteral("2025-03-15"));
        fill(w);
        sink().clear();
        w.OkClick();
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("此票据未到期,要转出吗")});
        EXPECT_EQ(sink().shown().back().flags, 33);
        // Cancel at the question closes the window as rejected and does not return the user to the
        // fields.
        EXPECT_EQ(w.result(), QDialog::Rejected);
    });
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub").toInt(), 0);
    EXPECT_EQ(g.text(1, NoteCol::ProcName), QString());
    EXPECT_TRUE(lockFree(id));

    sink().clear();
    // Two questions are planned in the order they come: first whether to transfer a note that is
    // not due, then, after the posting, whether to make the voucher.
    sink().expect(QStringLiteral("此票据未到期,要转出吗"), mb::IdOk);
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJchange>(*r, "ZC", "frmPJchange", [&](frmPJchange& w) {
        fill(w);
        EXPECT_EQ(w.txtInterest->text(), QStringLiteral("200.00"));
        w.cmdOK->click();
        // Still unchosen up to this point; OK picks entry 1, the first real type after the blank
        // one.
        EXPECT_EQ(w.cboType->currentIndex(), 1) << "no type chosen: the first";
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    const RecordSet doc = db().query("SELECT cVouchType, cVouchID, iAmount, cCheckMan FROM Ap_Vouch WHERE cFlag = 'AR'");
    ASSERT_EQ(doc.recordCount(), 1);
    EXPECT_EQ(doc["cVouchType"].toString(), QStringLiteral("R0"));
    // The document carries the amount transferred, 1,200, which is the balance of 1,000 and the
    // interest of 200.
    EXPECT_EQ(doc["iAmount"].toMoney(), money("1200"));
    EXPECT_FALSE(doc["cCheckMan"].toString().isEmpty()) << "made audited";
    // The processing row keeps the number of the document it created, the link by which the two
    // can be found from each other.
    EXPECT_EQ(db().scalar("SELECT cCoVouchID FROM Ap_Note_Sub WHERE cProcStyle = '9C'").toString(), doc["cVouchID"].toString());
    EXPECT_EQ(g.text(1, NoteCol::ProcName), QStringLiteral("转出"));
    EXPECT_EQ(g.text(1, NoteCol::Balance), QStringLiteral("0.00"));
    // The transfer out writes its date with slashes, whereas settlement and discount write theirs
    // with dashes.
    EXPECT_EQ(g.text(1, NoteCol::ProcDate), QStringLiteral("2025/03/15"));
    EXPECT_EQ(g.text(1, NoteCol::Interest), QStringLiteral("200.00"));
    EXPECT_EQ(g.text(1, NoteCol::Expense), QStringLiteral("0.00"));
    EXPECT_EQ(g.text(1, NoteCol::ProcAmount), QStringLiteral("1,200.00"));
    // 1,200 was transferred but the total falls by 1,000, from 1,500 to 500, because the interest
    // of 200 was never part of the balance.
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("500.00")) << "the note's whole balance leaves the total";
}

// The payables side's transfer out: its labels, a receivables-controlled
// account refused, the sign date as the note's own date; a note already
// due posts without asking.
TEST_F(NoteOperationTest, TransferOutPayables)
{
    loginSupervisor(QStringLiteral("AP"));
    const qint64 id = note("P1", "1000", 8);
    // The due date is moved to the login date itself. A note due on that day already counts as
    // due, so the question is not planned.
    db().exec("UPDATE Ap_Note SET dExpireDate = ? WHERE Auto_ID = ?", {QDate(kYear, 3, 15), id});
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJchange>(*r, "ZC", "frmPJchange", [&](frmPJchange& w) {
        EXPECT_EQ(w.lblAccount->text(), QStringLiteral("应付单科目"));
        EXPECT_EQ(w.lblType->text(), QStringLiteral("应付单类型"));
        EXPECT_EQ(w.cboType->itemText(1), QStringLiteral("应付单"));
        // The receivables account that the other side requires is refused here.
        w.txtAccount->setText(QStringLiteral("112201"));
        w.OkClick();
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("应付单科目应为应付受控科目")});
        w.txtAccount->setText(QStringLiteral("220201"));
        // Between the received date, the 5th, and the sign date, the 8th: on payables the sign
        // date decides.
        w.txtDate->setText(QStringLiteral("2025-03-07"));
        sink().clear();
        w.OkClick();
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("转出日期应大于等于签发日期")});
        // The sign date itself is allowed, as the rule is on or after.
        w.txtDate->setText(QStringLiteral("2025-03-08"));
        sink().clear();
        w.cmdOK->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    // The voucher question is the one prompt of the posting; a question about the due date would
    // show up in this list.
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("是否立即制单")});
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT iAmount FROM Ap_Vouch WHERE cFlag = 'AP'")), money("1000"));
    EXPECT_EQ(r->Register().text(1, NoteCol::Balance), QStringLiteral("0.00"));
}

// Discount: the bank list and its key filter, the net from the rate
// (maturity value with the note's own interest, discount days from the
// login date), clearing the rate, a net typed by hand split against the
// balance, OK's refusals; then "9D" with bank, rate and account, and
// every cell of the register's row.
TEST_F(NoteOperationTest, Discount)
{
    loginSupervisor();
    const QDate login(kYear, 3, 15);
    const qint64 id = note("D1", "100000");
    // The note is signed 130 days before the login date and due 50 days after it, a term of 180
    // days with 50 left to discount.
    db().exec("UPDATE Ap_Note SET dSignDate = ?, dReceiptDate = ?, dExpireDate = ? WHERE Auto_ID = ?",
              {login.addDays(50 - 180), login.addDays(50 - 180), login.addDays(50), id});
    // The bank names are read in the same plain order in which the window is expected to list
    // them, with the first one preselected.
    const QStringList banks = [&] {
        QStringList out;
        const RecordSet rs = db().query("SELECT cBName FROM Bank");
        for (int r = 0; r < rs.recordCount(); ++r) out << rs.at(r, 0).toString();
        return out;
    }();
    ASSERT_FALSE(banks.isEmpty());
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    NoteRegister& g = r->Register();
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJtx>(*r, "TX", "frmPJtx", [&](frmPJtx& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("票据贴现"));
        EXPECT_EQ(w.cboBank->count(), banks.size());
        EXPECT_EQ(w.cboBank->currentText(), banks.first());
        EXPECT_EQ(w.txtNet->text(), QStringLiteral("100,000.00"));
        EXPECT_EQ(w.txtInterest->text() + u'/' + w.txtFee->text(), QStringLiteral("0.00/0.00"));
        QFocusEvent out(QEvent::FocusOut);
        // Typing and leaving in one step, since the discount window recalculates when a field is
        // left and not while text is entered.
        const auto leave = [&](QLineEdit* e, const char* text) {
            e->setText(QString::fromUtf8(text));
            QCoreApplication::sendEvent(e, &out);
        };
        // Net, interest and fee in one text, so that a check of one field also shows that the
        // other two are right.
        const auto fields = [&] { return w.txtNet->text() + u'/' + w.txtInterest->text() + u'/' + w.txtFee->text(); };
        leave(w.txtRate, "7.20");
        EXPECT_EQ(w.txtRate->text(), QStringLiteral("7.2"));
        // At maturity the note is worth 100,000 plus 3.6 percent for 180 days, 101,800. The
        // discount at 7.2 percent for 50 days is 101,800 x 0.072 x 50 / 360 = 1,018. The net is
        // 100,782, which is 782 above the balance and becomes interest.
        EXPECT_EQ(fields(), QStringLiteral("100,782.00/782.00/0.00"));
        // A rate of zero counts as no rate: the box is emptied and the net returns to the balance.
        leave(w.txtRate, "0");
        EXPECT_EQ(w.txtRate->text(), QString());
        EXPECT_EQ(fields(), QStringLiteral("100,000.00/782.00/0.00")) << "interest and fee stay";
        // A net entered by hand is split against the balance: 100,000 - 99,000 = 1,000 goes to the
        // fee and the interest left from before is reset.
        leave(w.txtNet, "99000");
        EXPECT_EQ(fields(), QStringLiteral("99,000.00/0.00/1,000.00"));
        leave(w.txtNet, "100000");
        EXPECT_EQ(fields(), QStringLiteral("100,000.00/0.00/0.00"));

        // The bank's keys: 30 bytes take nothing more but Backspace;
        // punctuation is refused below that.
        QLineEdit* bank = w.cboBank->lineEdit();
        // The keys go to the line edit inside the combo box, where typing arrives.
        const auto type = [&](Qt::Key key, const QString& text) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(bank, &press);
        };
        // Starting at 29 bytes separates the two rules: # is refused although there is room for
        // it, B fills the last place, and C is refused for length alone.
        w.cboBank->setEditText(QString(29, u'A'));
        type(Qt::Key_NumberSign, QStringLiteral("#"));
        EXPECT_EQ(w.cboBank->currentText().size(), 29);
        type(Qt::Key_B, QStringLiteral("B"));
        EXPECT_EQ(w.cboBank->currentText().size(), 30);
        type(Qt::Key_C, QStringLiteral("C"));
        EXPECT_EQ(w.cboBank->currentText().size(), 30);
        type(Qt::Key_Backspace, QString());
        EXPECT_EQ(w.cboBank->currentText().size(), 29);

        struct Case {
            const char *bank, *date, *net, *fee, *account, *prompt;
            QWidget* focus;
        };
        // A bank of one space counts as missing. A net left blank and a net of zero get different
        // messages, and the accounts fail for the same four reasons as in a settlement, with
        // wording of their own.
        const Case cases[] = {
            {" ", "", "100", "0", "", "请您输入贴现银行", w.cboBank},
            {"招商银行", "2025-03-16", "100", "0", "", "贴现日期大于本会计日", w.txtDate},
            {"招商银行", "", "", "0", "", "请您输入贴现净额", w.txtNet},
            {"招商银行", "", "0", "0", "", "贴现净额应大于0", w.txtNet},
            {"招商银行", "", "100", "x", "", "费用输入不合法", w.txtFee},
            {"招商银行", "", "100", "0", "1002", "本科目应为末级科目", w.txtAccount},
            {"招商银行", "", "100", "0", "112201", "本科目不应是应收受控类型", w.txtAccount},
            {"招商银行", "", "100", "0", "220201", "本科目不应是应付受控类型", w.txtAccount},
            {"招商银行", "", "100", "0", "100202", "本科目应为本币科目", w.txtAccount},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.prompt);
            // A row with a blank date leaves the date check satisfied, so the refusal can come
            // from the later field it is meant to test.
            w.cboBank->setEditText(QString::fromUtf8(c.bank));
            w.txtDate->setText(QString::fromUtf8(c.date));
            w.txtNet->setText(QString::fromUtf8(c.net));
            w.txtFee->setText(QString::fromUtf8(c.fee));
            w.txtAccount->setText(QString::fromUtf8(c.account));
            sink().clear();
            w.OkClick();
            EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.prompt)});
            EXPECT_EQ(sink().shown().back().flags, 48);
            EXPECT_EQ(w.focusWidget(), c.focus);
        }
        w.txtAccount->setText(QStringLiteral("100201"));
        // The table left a net of 100 and a fee of 0. Leaving the rate calculates them afresh, so
        // the posting uses 100,782 and 782.
        leave(w.txtRate, "7.2");
        sink().clear();
        w.cmdOK->click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    });
    const RecordSet h = db().query("SELECT cProcStyle, cBank, iDisctIntrest, cCoVouchType, cCoVouchID, iIntrest, cCode FROM Ap_Note_Sub");
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h["cProcStyle"].toString(), QStringLiteral("9D"));
    EXPECT_EQ(h["cBank"].toString(), QStringLiteral("招商银行"));
    EXPECT_DOUBLE_EQ(h["iDisctIntrest"].toDouble(), 7.2);
    // For a discount this column holds the account, where a transfer out keeps the number of its
    // document.
    EXPECT_EQ(h["cCoVouchID"].toString(), QStringLiteral("100201"));
    EXPECT_EQ(h["iIntrest"].toMoney(), money("782"));
    // 100,000 + 782 interest - 100,782 net leaves zero.
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT iRAmount FROM Ap_Note WHERE Auto_ID = ?", {id})), Money());
    EXPECT_EQ(g.text(1, NoteCol::ProcName), QStringLiteral("贴现"));
    EXPECT_EQ(g.text(1, NoteCol::ProcDate), QStringLiteral("2025-03-15"));
    EXPECT_EQ(g.text(1, NoteCol::DiscountBank), QStringLiteral("招商银行"));
    EXPECT_EQ(g.text(1, NoteCol::DiscountRate), QStringLiteral("7.2%"));
    EXPECT_EQ(g.text(1, NoteCol::Interest), QStringLiteral("782.00"));
    EXPECT_EQ(g.text(1, NoteCol::Expense), QStringLiteral("0.00"));
    // The processed amount is the net received, interest included, not the face of the note.
    EXPECT_EQ(g.text(1, NoteCol::ProcAmount), QStringLiteral("100,782.00"));
    EXPECT_EQ(g.text(1, NoteCol::Balance), QStringLiteral("0.00"));
    EXPECT_EQ(r->lblTotal2->text(), QStringLiteral("0.00"));
}

// Each of the four operations answered Yes to the voucher: the general
// ledger's editor opens on the processing's entries, the clerk saves, and
// the note's processing rows carry the voucher, the same one on every row
// of a processing (the transfer out's document too).
TEST_F(NoteOperationTest, VouchersMadeThroughTheEditor)
{
    loginSupervisor();
    // The basic accounts a complete voucher needs (notes, fees, interest).
    AddDemoAccountSettings(db());
    // The desktop host lets a Yes to the voucher question reach the ledger's editor. The host in
    // place before is kept and put back at the end, so other tests are not affected.
    const auto previous = InstallVoucherMakingHost([] { return MakeDesktopVoucherHost(); });
    const qint64 settled = note("N1", "1000");
    const qint64 accrued = note("N2", "800");
    const qint64 discounted = note("N3", "600");
    const qint64 moved = note("N4", "400");
    // The notes were inserted without their bills, so the check is compared with its own result
    // from before the operations and not with an empty one.
    const QString baseline = brokenInvariants(db(), InvariantScope::Processings);
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    NoteRegister& g = r->Register();
    // Makes the note's row current for the next button. The search goes by the key and not by a
    // fixed row number, and a note that is not listed is reported as a failure.
    const auto pick = [&](qint64 id) {
        for (int row = 1; row <= g.dataRows(); ++row)
            if (g.text(row, NoteCol::AutoId) == QString::number(id)) return g.setCurrentRow(row);
        ADD_FAILURE() << "no row of note " << id;
    };
    QStringList saved;
    // The handler stands for the clerk at the editor for as long as this object lives. Any window
    // other than the editor is rejected.
    const ModalHandlerScope editor([&](QDialog& window) {
        auto* pz = qobject_cast<frmPz*>(&window);
        if (!pz) return int(QDialog::Rejected);
        // A save adds the number of lines, a refusal the editor's status text, so a failing test
        // can print why the voucher was not accepted.
        saved << (pz->save() ? QString::number(pz->current().lines.size()) : QStringLiteral("refused: ") + pz->statusText());
        return int(QDialog::Accepted);
    });
    pick(settled);
    sink().expect(QStringLiteral("是否立即制单"), mb::IdYes);
    operate<frmPJsettle>(*r, "JS", "frmPJsettle", [&](frmPJsettle& w) {
        // 990 plus the fee of 10 uses up the balance of 1,000 exactly.
        w.txtAmount->setText(QStringLiteral("990"));
        w.txtFee->setText(QStringLiteral("10"));
        w.txtAccount->setText(QStringLiteral("100201"));
        w.cmdOK->click();
    });
    pick(accrued);
    sink().expect(QStringLiteral("是否立即制单"), mb::IdYes);
    // The suggested interest is accepted as it is: 800 x 3.6 percent x 14 / 360 = 1.12.
    operate<frmPJJX>(*r, "JX", "frmPJJX", [&](frmPJJX& w) { w.cmdOK->click(); });
    pick(discounted);
    sink().expect(QStringLiteral("是否立即制单"), mb::IdYes);
    // With no rate entered the net is the balance of 600, so this discount has neither interest
    // nor fee.
    operate<frmPJtx>(*r, "TX", "frmPJtx", [&](frmPJtx& w) {
        w.txtAccount->setText(QStringLiteral("100201"));
        w.cmdOK->click();
    });
    pick(moved);
    sink().expect(QStringLiteral("此票据未到期,要转出吗"), mb::IdOk);
    sink().expect(QStringLiteral("是否立即制单"), mb::IdYes);
    // The amount is left at its default, the whole balance of 400.
    operate<frmPJchange>(*r, "ZC", "frmPJchange", [&](frmPJchange& w) {
        w.txtAccount->setText(QStringLiteral("112201"));
        w.cmdOK->click();
    });
    InstallVoucherMakingHost(previous);

    EXPECT_EQ(saved.size(), 4) << sink().prompts().join(u'|').toStdString();
    EXPECT_FALSE(saved.join(u'|').contains(QStringLiteral("refused"))) << saved.join(u'|').toStdString();
    // The processing rows in the order they were made. The link joins them to their notes, as they
    // do not carry the note's key.
    const RecordSet rows = db().query("SELECT s.cProcStyle, s.cPZID, n.Auto_ID FROM Ap_Note_Sub s JOIN Ap_Note n ON "
                                      "n.cLink = s.cLink ORDER BY s.ID");
    QStringList codes, vouchers;
    for (int i = 0; i < rows.recordCount(); ++i) {
        codes << rows.at(i, 0).toString();
        vouchers << rows.at(i, 1).toString();
    }
    // In the order of the buttons: settlement 9A, interest 9B, discount 9D, transfer out 9C.
    EXPECT_EQ(codes, (QStringList{"9A", "9B", "9D", "9C"}));
    // A blank entry would be a processing whose voucher was saved without being written back to
    // it.
    EXPECT_FALSE(vouchers.contains(QString())) << vouchers.join(u'|').toStdString();
    // Four different numbers in the set mean that no two processings share a voucher.
    EXPECT_EQ(QSet<QString>(vouchers.begin(), vouchers.end()).size(), 4) << "one voucher a processing";
    EXPECT_EQ(brokenInvariants(db(), InvariantScope::Processings), baseline);
}

// End to end: a settlement and a transfer out of one note, an accrual and
// a discount of another, through the register, keep the ledger's rules;
// undone in the window "取消操作" (all four marked, the newest first) they
// give back both notes and the created document, and the register
// refreshed shows them as before.
TEST_F(NoteOperationTest, UndoneProcessingsRestoreTheRegister)
{
    loginSupervisor();
    const qint64 id = note("N1", "1000");
    const qint64 other = note("N2", "500");
    // State before the operations; the same text must come back both after the four postings and
    // after they are undone.
    const QString baseline = brokenInvariants(db(), InvariantScope::Processings);
    const int documents = db().scalar("SELECT COUNT(*) FROM Ap_Vouch").toInt();
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    NoteRegister& g = r->Register();
    // Every cell but the version, which the undo raises.
    const auto rowsText = [&] {
        QStringList out;
        for (int row = 1; row <= g.dataRows(); ++row)
            for (int c = 0; c < NoteCol::Version; ++c) out << g.text(row, c);
        return out.join(u'|') + u'|' + r->lblTotal2->text();
    };
    const QString before = rowsText();
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJsettle>(*r, "JS", "frmPJsettle", [&](frmPJsettle& w) {
        w.txtAmount->setText(QStringLiteral("300"));
        // 300 plus the fee of 5 leaves 695, and the transfer out that follows takes that whole
        // remainder by default.
        w.txtFee->setText(QStringLiteral("5"));
        w.cmdOK->click();
    });
    sink().expect(QStringLiteral("此票据未到期,要转出吗"), mb::IdOk);
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJchange>(*r, "ZC", "frmPJchange", [&](frmPJchange& w) {
        w.txtAccount->setText(QStringLiteral("112201"));
        w.cmdOK->click();
    });
    // The transfer added a row and made it current, so the second note's row is found by its key
    // before the accrual.
    int second = 0;
    for (int row = 1; row <= g.dataRows(); ++row)
        if (g.text(row, NoteCol::AutoId) == QString::number(other)) second = row;
    ASSERT_GT(second, 0);
    g.setCurrentRow(second);
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    // Accepts the suggestion for 500 over 14 days, 0.70, which makes the balance 500.70; the
    // discount below then takes all of it.
    operate<frmPJJX>(*r, "JX", "frmPJJX", [&](frmPJJX& w) { w.cmdOK->click(); });
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    operate<frmPJtx>(*r, "TX", "frmPJtx", [&](frmPJtx& w) {
        w.txtAccount->setText(QStringLiteral("100201"));
        w.cmdOK->click();
    });
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub").toInt(), 4) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(brokenInvariants(db(), InvariantScope::Processings), baseline);
    // Of the four operations, the transfer out alone creates a document.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Vouch").toInt(), documents + 1);

    // The criteria window is planned to ask for note processings; accepting it opens the list of
    // what can be undone.
    m_modals->expect(QStringLiteral("frmCancelTJ"), [](QWidget& window) {
        auto& d = static_cast<frmCancelTJ&>(window);
        d.cmbType->setCurrentText(QStringLiteral("票据处理"));
        d.cmdOk->click();
        return 1;
    });
    WindowRequest undo;
    undo.name = QStringLiteral("frmCancelTJ");
    OpenWindow(undo);
    // A guarded pointer becomes null if the list is deleted, so it cannot dangle once the window
    // closes.
    QPointer<frmCancel> list = qobject_cast<frmCancel*>(FindForm(QStringLiteral("frmCancel")));
    ASSERT_TRUE(list);
    // This refers to the model inside the list window and may be used only until the list is
    // closed.
    const VouchListModel& m = list->Grid().model();
    QStringList listed;
    // Row 0 is the heading, so the entries begin at row 1 and a list of one row is an empty one.
    for (int row = 1; row < m.Rows(); ++row) listed << m.text(row, QStringLiteral("cTypeName"));
    // Every code numbers apart: four processings of number 1, each its row.
    EXPECT_EQ(listed, (QStringList{"票据贴现", "票据计息", "票据转出", "票据结算"}));
    sink().clear();
    // All rows are undone in one go. The list's order matters here: the discount goes before the
    // accrual that raised its balance, and the transfer before the settlement that lowered its
    // own.
    list->ButtonClick(QStringLiteral("All"));
    list->ButtonClick(QStringLiteral("Ok"));
    EXPECT_EQ(m.Rows(), 1) << "every row undone leaves the list: " << sink().prompts().join(u'|').toStdString();
    list->close();
    // The list is deleted now, before the database is examined and the register is used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Note_Sub").toInt(), 0);
    // Both the settlement's 305 and the transfer's 695 have come back, and the other note has lost
    // its 0.70 interest again.
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT iRAmount FROM Ap_Note WHERE Auto_ID = ?", {id})), money("1000"));
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT iRAmount FROM Ap_Note WHERE Auto_ID = ?", {other})), money("500"));
    // The document made by the transfer out is gone, which brings the count back to that of the
    // start.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_Vouch").toInt(), documents);
    EXPECT_EQ(brokenInvariants(db(), InvariantScope::Processings), baseline);
    // The undo works on the database, not on the open register, so the four rows stay until it is
    // refreshed; afterwards each note has one row again with its original values.
    r->ButtonClick("refresh");
    EXPECT_EQ(rowsText(), before);
}

}  // namespace
}  // namespace arap::test
