// The provision windows as the command opens them: the percentage windows
// with their single row, the base the user overwrites and the refusals of
// the booking; the aging window with its intervals, edited balances and
// the claim given back before the voucher question; printing.
#include "exchange_baddebt/windows/frmAge2.h"
#include "exchange_baddebt/windows/frmBpre.h"
#include "platform/db/Db.h"
#include "platform/print/PrintControl.h"
#include "platform/session/Messages.h"
#include "platform/suite/SysInfo.h"
#include "shell/windows/Forms.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/tavoMod.h"
#include "support/LoginFixture.h"
#include "support/ModalScript.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolBar>

namespace arap::test {
namespace {

// Drives the provision command against a test database and checks what it shows, asks and writes.
// A test fills invoices, ledger rows or intervals, sets the method and the parameter row through
// method(), then runs the command, which brings up frmBpre for methods 1 and 2 or the modal
// frmAge2 for method 3. Buttons are pressed by calling the toolbar handler with a key, and results
// are read from the grid, the message sink, the claim table and Ar_BadPara. Answers to questions
// and modal windows must be planned beforehand, because they are used while the button or command
// call is still running.
Money m(const char* text)
{
    // A text that does not parse marks the test as failed but does not stop it; the caller goes on
    // with a default Money.
    const std::optional<Money> v = Money::parse(QString::fromLatin1(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Money());
}

// Holds what the tests share: the scripted runner for modal windows, the invoice counter and the
// helpers that write the tables. The window registry and the modal runner are set up anew for each
// test.
class ProvisionWindowsTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        loginAs(QStringLiteral("jt"), QStringLiteral("刘洋"), {QStringLiteral("AR1020601"), QStringLiteral("AR050601"), QStringLiteral("AR0402")});
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterProvisionWindows(*g.gWindows);
    }
    void TearDown() override
    {
        // A percentage window left open by a test goes first, while the session and database it
        // was opened on still stand. With no such window bpre() gives null and the delete does
        // nothing.
        delete bpre();
        // Fails the test if a planned answer was not used, which is how a question that was never
        // asked is noticed.
        sink().verifyPlanUsed();
        m_modals->verifyPlanUsed();
        LoginFixture::TearDown();
    }

    // Chooses the provision method (1 receivables, 2 sales, 3 aging) and leaves one parameter row
    // that has not been booked. Call it before the command runs. The rate is a fraction, 0.05 for
    // five per cent, and a null QVariant stores no rate.
    void method(int style, const QVariant& rate, const char* remain)
    {
        db().exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = 'AR' AND cName = 'BadAccStyle'"),
                  {QString::number(style)});
        // The setting was changed behind the session's back by plain SQL, so the system
        // information has to be read again before the command looks at it.
        g.gSysInfo->Refresh();
        // Deleting before inserting keeps the table at one row and drops a booking date left by an
        // earlier case, which would make the command refuse to open.
        db().exec(QStringLiteral("DELETE FROM Ar_BadPara"));
        db().insertRow(QStringLiteral("Ar_BadPara"), {{QStringLiteral("iJtStyle"), style},
                                                      {QStringLiteral("nJtRate"), rate},
                                                      {QStringLiteral("iRemainAmount"), m(remain)},
                                                      {QStringLiteral("cCancelNo"), QStringLiteral("HZ0000000003")},
                                                      {QStringLiteral("cProcStyle"), QStringLiteral("9F")}});
    }
    // Adds a receivable entry registered `back` days before 2025-03-15, the date the bookings
    // carry. A negative value lies in the future: -3 gives 2025-03-18. The period stays 3 whatever
    // the date.
    void ledger(int back, const char* debit, const char* credit = "0")
    {
        db().insertRow(QStringLiteral("Ap_Detail"), {{QStringLiteral("cFlag"), QStringLiteral("AR")},
                                                     {QStringLiteral("iPeriod"), 3},
                                                     {QStringLiteral("dRegDate"), dateText(QDate(2025, 3, 15).addDays(-back))},
                                                     {QStringLiteral("iDAmount"), m(debit)},
                                                     {QStringLiteral("iCAmount"), m(credit)},
                                                     {QStringLiteral("iFlag"), 0}});
    }
    // Adds a verified sales invoice with one line that carries the amount. The counter makes the
    // numbers S1, S2 and so on, so several invoices in one test stay apart.
    void salesInvoice(const char* amount)
    {
        const QString no = QStringLiteral("S%1").arg(++m_invoices);
        db().insertRow(QStringLiteral("SaleBillVouch"), {{QStringLiteral("cSBVCode"), no},
                                                         {QStringLiteral("cVouchType"), QStringLiteral("26")},
                                                         {QStringLiteral("bFirst"), 0},
                                                         {QStringLiteral("cVerifier"), QStringLiteral("审核人")}});
        // The line refers to its invoice by SBVID, which the insert above does not supply, so it
        // is looked up by the invoice number.
        const QVariant id = db().scalar(QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?"), {no});
        db().insertRow(QStringLiteral("SaleBillVouchs"), {{QStringLiteral("SBVID"), id}, {QStringLiteral("iNatMoney"), m(amount)}});
    }
    // Adds one aging interval. The rate is in whole per cent here, 10 for ten per cent, unlike the
    // fraction in Ar_BadPara. A bound of 0 marks the open interval at the end.
    void interval(const char* num, int bound, const char* days, double rate)
    {
        db().insertRow(QStringLiteral("Ar_BadAge"), {{QStringLiteral("cNum"), QString::fromLatin1(num)},
                                                     {QStringLiteral("iCount"), bound},
                                                     {QStringLiteral("cDays"), QString::fromUtf8(days)},
                                                     {QStringLiteral("iRate"), rate}});
    }

    // A closed modeless window goes at the next turn of the event loop.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Null when no percentage window is open, which the tests also use to show that the command
    // refused.
    frmBpre* bpre() { return qobject_cast<frmBpre*>(FindForm(QStringLiteral("frmBpre"))); }
    // The command, which opens the percentage window.
    frmBpre& openBpre()
    {
        OpenBadDebtProvision();
        frmBpre* w = bpre();
        // A command that refuses says why in a message, so the prompts are printed when no window
        // came up.
        EXPECT_NE(w, nullptr) << sink().prompts().join(u';').toStdString();
        return *w;
    }
    // Reads the whole data row, so a comparison checks the number of columns too: three for the
    // sales method, five for the receivables method.
    QStringList row(const frmBpre& w)
    {
        QStringList out;
        for (int c = 0; c < w.grid().Cols(); ++c) out << w.cell(c);
        return out;
    }
    // Types into the base cell and leaves it.
    void typeBase(frmBpre& w, const QString& text)
    {
        SuperGrid& grid = w.grid();
        grid.setCurrentCell(1, 0);
        ASSERT_TRUE(grid.StartEdit());
        // The editor is still open on return. The caller ends it with EndEdit(), whose result
        // tells whether the base was accepted.
        grid.setEditText(text);
    }
    bool claimHeld()
    {
        // Asks the claim table itself and not the window, so the answer is what another session
        // would find.
        return !env->sys().query(QStringLiteral("SELECT 1 FROM arap_Claim WHERE cClaim = 'AR050601'")).isEmpty();
    }
    // Fields by position: 0 the booking date, empty while nothing is booked, 1 the booked amount,
    // 2 the reserve.
    RecordSet para() { return db().query(QStringLiteral("SELECT dJtDate, iJtAmount, iRemainAmount FROM Ar_BadPara")); }
    // Runs the command on the aging method; `use` works the window while it is shown.
    void runAge(const std::function<void(frmAge2&)>& use)
    {
        // The plan must stand before the command runs, because the command does not return until
        // the modal window is done. `use` is captured by reference, which holds since the handler
        // runs inside that call.
        m_modals->expect(QStringLiteral("frmAge2"), [&](QWidget& w) {
            use(static_cast<frmAge2&>(w));
            return 0;
        });
        OpenBadDebtProvision();
    }
    // Gives each interval as days, rate, balance and provision. Row 0 is the header and column 0
    // is hidden, so both are left out.
    static QStringList ageRows(const frmAge2& w)
    {
        QStringList out;
        const SuperGrid& g = w.grid();
        for (int r = 1; r < g.Rows(); ++r)
            out << QStringList{g.TextMatrix(r, 1), g.TextMatrix(r, 2), g.TextMatrix(r, 3), g.TextMatrix(r, 4)}.join(u'|');
        return out;
    }

    std::shared_ptr<ScriptedModal> m_modals;
    int m_invoices = 0;
};

// Sales come to 1,000 + 150 = 1,150 and receivables to 2,500 - 100 = 2,400. The receivables method
// books the provision less the reserve, so 2,400 at 5% is 120, and a reserve of 20 leaves 100 to
// book. A reserve of 150 leaves -30, which is booked as well; only a difference of zero is
// refused.
TEST_F(ProvisionWindowsTest, ThePercentageRowByMethodRateAndReserve)
{
    struct Case {
        const char* name;
        int method;
        QVariant rate;
        const char* remain;
        QStringList cells;
        const char* refusal;  // of 确认; none: booked
        const char* remainAfter;
    };
    // A null rate is shown as 100%, so the provision equals the whole base.
    const QVariant none;
    const Case cases[] = {
        {"sales without a rate", 2, none, "0", {"1,150.00", "100%", "1,150.00"}, nullptr, "1150"},
        {"sales at five per cent", 2, 0.05, "0", {"1,150.00", "5.000%", "57.50"}, nullptr, "57.50"},
        {"receivables, reserve short", 1, 0.05, "20", {"2,400.00", "5.000%", "120.00", "20.00", "100.00"}, nullptr, "120"},
        {"receivables, reserve equal", 1, 0.05, "120", {"2,400.00", "5.000%", "120.00", "120.00", "0.00"},
         "坏账计提金额不能等于0", "120"},
        {"receivables, reserve above", 1, 0.05, "150", {"2,400.00", "5.000%", "120.00", "150.00", "-30.00"}, nullptr, "120"},
    };
    salesInvoice("1000");
    salesInvoice("150");
    ledger(10, "2500");
    ledger(5, "0", "100");
    // Invoices and ledger rows stay for all cases; just the method and the parameter row change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        method(c.method, c.rate, c.remain);
        frmBpre& w = openBpre();
        ASSERT_TRUE(claimHeld());
        EXPECT_EQ(w.windowTitle(), c.method == 1 ? QStringLiteral("应收账款百分比法") : QStringLiteral("销售收入百分比法"));
        EXPECT_EQ(row(w), c.cells);
        EXPECT_EQ(w.grid().sheet().text(0, 0), c.method == 1 ? QStringLiteral("应收账款总额") : QStringLiteral("销售总额"));
        // Only the base can be edited.
        EXPECT_FALSE(w.grid().isReadOnly(1, 0));
        EXPECT_TRUE(w.grid().isReadOnly(1, 2));
        // Becomes null once the window is deleted. After settle() the reference `w` must not be
        // used on the booked path or the refused one.
        QPointer<frmBpre> alive(&w);
        if (c.refusal) {
            w.Toolbar1_ButtonClick(QStringLiteral("jz"));
            EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(sink().shown().back().flags, mb::Exclamation);
            EXPECT_TRUE(alive);
            EXPECT_TRUE(para().field(0).toString().isEmpty());
            w.Toolbar1_ButtonClick(QStringLiteral("exit"));
        } else {
            sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
            w.Toolbar1_ButtonClick(QStringLiteral("jz"));
            EXPECT_EQ(para().field(0).toString(), QStringLiteral("2025-03-15"));
            // The booked amount is the last column: 4 with the receivables method, 2 with sales.
            // The grouping commas are taken out before parsing, so "1,150.00" becomes "1150.00".
            EXPECT_EQ(para().field(1).toMoney(), m(c.cells.at(c.method == 1 ? 4 : 2).toLatin1().replace(",", "").constData()));
        }
        // After a booking the reserve equals the provision: 20 + 100 and 150 - 30 both give 120.
        // In the refused case it was 120 already and stays so.
        EXPECT_EQ(para().field(2).toMoney(), m(c.remainAfter));
        // Closing only schedules the deletion, so it has to be carried out before the window can
        // be found gone and the next case opens its own.
        settle();
        EXPECT_FALSE(alive);
        EXPECT_FALSE(claimHeld());
        // The next case compares the full list of prompts, so this one's must not remain in it.
        sink().clear();
    }
}

// While a refused text stands in the editor, the buttons act on nothing, and leaving the window is
// blocked with them. An empty text and a negative number are refused alike.
TEST_F(ProvisionWindowsTest, ARefusedBaseBlocksEveryButtonUntilMended)
{
    ledger(10, "2000");
    method(1, 0.05, "40");
    frmBpre& w = openBpre();
    QPointer<frmBpre> alive(&w);
    for (const char* typed : {"", "-5"}) {
        SCOPED_TRACE(typed);
        typeBase(w, QString::fromLatin1(typed));
        ASSERT_FALSE(w.grid().EndEdit());
        EXPECT_EQ(w.Label1->text(), QStringLiteral("失败"));
        // Each button says it again and does nothing more, 退出 too.
        for (const char* key : {"jz", "exit", "print"}) w.Toolbar1_ButtonClick(QString::fromLatin1(key));
        // Four times the same message: once from EndEdit() and once from each of the three
        // buttons.
        EXPECT_EQ(sink().prompts(), QStringList(4, QStringLiteral("总额应大于等于0")));
        EXPECT_TRUE(alive);
        EXPECT_TRUE(para().field(0).toString().isEmpty());
        // Drops the refused text so that the next round starts from a cell that is not being
        // edited.
        w.grid().CancelEdit();
        sink().clear();
    }
    // An accepted base recomputes the provision and the amount to book.
    typeBase(w, QStringLiteral("3000"));
    ASSERT_TRUE(w.grid().EndEdit());
    EXPECT_EQ(w.Label1->text(), QStringLiteral("成功"));
    EXPECT_EQ(row(w), (QStringList{"3,000.00", "5.000%", "150.00", "40.00", "110.00"}));
    sink().expect(QStringLiteral("是否立即制单"), mb::IdNo);
    w.Toolbar1_ButtonClick(QStringLiteral("jz"));
    EXPECT_EQ(para().field(1).toMoney(), m("110"));
    EXPECT_EQ(para().field(2).toMoney(), m("150"));
}

// Zero is an accepted base, yet it gives a provision of zero, and the booking refuses that. The
// check on the base and the check on the amount are separate rules.
TEST_F(ProvisionWindowsTest, SalesWithoutInvoicesOrABaseOfZeroBookNothing)
{
    method(2, 0.05, "0");
    frmBpre& w = openBpre();
    EXPECT_EQ(row(w), (QStringList{"0.00", "5.000%", "0.00"}));
    w.Toolbar1_ButtonClick(QStringLiteral("jz"));
    typeBase(w, QStringLiteral("0"));
    ASSERT_TRUE(w.grid().EndEdit());
    w.Toolbar1_ButtonClick(QStringLiteral("jz"));
    // A base cleared is told at the booking in its own words too.
    w.grid().setTextMatrix(1, 0, QString());
    w.Toolbar1_ButtonClick(QStringLiteral("jz"));
    // One message for each press: the base of zero as loaded, the typed zero, and the emptied
    // cell. Emptying it through the grid passes by the editor's own check, so the booking has to
    // notice it.
    EXPECT_EQ(sink().prompts(),
              (QStringList{"坏账计提金额不能等于0", "坏账计提金额不能等于0", "请您输入销售总额"}));
    EXPECT_TRUE(para().field(0).toString().isEmpty());
    w.close();
}

TEST_F(ProvisionWindowsTest, ABookingRefusedByTheRowKeepsTheWindowAndOffersNoVoucher)
{
    salesInvoice("100");
    method(2, 0.1, "0");
    struct Case {
        const char* name;
        // Changes the parameter row while the window is already open, as another session could.
        std::function<void()> meanwhile;
        const char* message;
    };
    const Case cases[] = {
        {"the row removed", [&] { db().exec(QStringLiteral("DELETE FROM Ar_BadPara")); }, "坏账计提参数表为空,记账失败"},
        {"booked by another session",
         [&] { db().exec(QStringLiteral("UPDATE Ar_BadPara SET dJtDate = '2025-03-01'")); },
         "本年度已计提过坏账"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back a fresh row, since the case before may have deleted or dated it.
        method(2, 0.1, "0");
        frmBpre& w = openBpre();
        QPointer<frmBpre> alive(&w);
        // Must come after the window has opened: with a booking date already in the row, the
        // command itself would refuse.
        c.meanwhile();
        w.Toolbar1_ButtonClick(QStringLiteral("jz"));
        // Comparing the whole list also proves that no voucher question followed the refusal.
        EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(sink().shown().back().flags, mb::Exclamation);
        EXPECT_TRUE(alive);
        // The refusal leaves the window open, so the test closes it and lets it be deleted before
        // the next case opens another.
        w.close();
        settle();
        sink().clear();
    }
}

TEST_F(ProvisionWindowsTest, TheVoucherIsOfferedAndTheNextRunIsRefusedUntilUndone)
{
    salesInvoice("100");
    method(2, 0.1, "0");
    frmBpre& w = openBpre();
    QPointer<frmBpre> alive(&w);
    bool heldWhileAsked = false;
    // The callback runs while the question is being asked. The percentage window still holds its
    // claim at that moment, whereas the aging window has given it back by then.
    sink().expect(QStringLiteral("是否立即制单"), mb::IdYes, [&] { heldWhileAsked = claimHeld(); });
    w.Toolbar1_ButtonClick(QStringLiteral("jz"));
    EXPECT_TRUE(heldWhileAsked);
    settle();
    EXPECT_FALSE(alive);
    EXPECT_EQ(sink().shown().front().flags, mb::Question | mb::YesNo);
    // The voucher request reached voucher making (no editor in tests).
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("此功能暂未提供。"))) << sink().prompts().join(u';').toStdString();
    sink().clear();
    // The first run wrote a booking date into the row, so the second run stops with a message and
    // opens nothing.
    OpenBadDebtProvision();
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("本年度已计提过坏账")});
    EXPECT_EQ(bpre(), nullptr);
}

TEST_F(ProvisionWindowsTest, PrintingGoesOutUnderTheOperatorsFormat)
{
    salesInvoice("100");
    method(2, 0.1, "0");
    frmBpre& w = openBpre();
    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("provision.csv"));
    // The file dialog is a QDialog and is answered by this script; the application's own modal
    // windows go through the fixture's runner.
    ModalScript modal;
    modal.expect(QStringLiteral("dlgOutput"), [csv](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(csv);
        return int(QDialog::Accepted);
    });
    w.Toolbar1_ButtonClick(QStringLiteral("out"));
    // Checked before the file is opened, so that a dialog that never appeared is reported as such
    // and not just as a missing file.
    modal.verifyPlanUsed();
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("销售总额"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("100.00"))) << text.toStdString();

    // A format changed in the print control is kept under the operator's key.
    emit w.RTPrn1().formatChanged(QStringLiteral("<a>"), QStringLiteral("</a>"));
    const QString key = QStringLiteral("AR_Bpre_") + g.userId;
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM prn_Format WHERE ModuleID = ?"), {key}).toInt(), 1);

    // Only the header: nothing is printed and nothing is asked.
    w.grid().setRows(1);
    // With the grid cut to its header row, this press must bring up no dialog; none is planned for
    // it.
    w.Toolbar1_ButtonClick(QStringLiteral("out"));
    w.close();
}

// The entry not yet due falls into the first interval, and the credit of 500 at 50 days lowers the
// second to 1,500. The provisions are 10 + 150 + 150 = 310, and less the reserve of 200 that
// leaves 110 to book.
TEST_F(ProvisionWindowsTest, AgingSplitsTheBalanceAndTakesEditedBalances)
{
    interval("01", 30, "0-30", 1);
    interval("02", 60, "31-60", 10);
    interval("03", 0, "61以上", 50);
    ledger(-3, "1000");   // not yet due
    ledger(45, "2000");
    ledger(50, "0", "500");
    ledger(90, "300");
    // No rate in the parameter row: this method takes its rates from the intervals.
    method(3, QVariant(), "200");
    runAge([&](frmAge2& w) {
        EXPECT_TRUE(claimHeld());
        EXPECT_EQ(ageRows(w), (QStringList{"0-30|1.000|1,000.00|10.00", "31-60|10.000|1,500.00|150.00",
                                           "61以上|50.000|300.00|150.00"}));
        EXPECT_EQ(w.grid().sheet().colWidth(0), 0);
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("200.00"));
        EXPECT_EQ(w.Edit2->text(), QStringLiteral("110.00"));
        EXPECT_TRUE(w.Edit2->isReadOnly());
        EXPECT_TRUE(w.grid().isReadOnly(1, 4));
        // Edited balances: a leading zero, a negative, a plain amount.
        const struct {
            int row;
            const char* typed;
            const char* balance;
            const char* provision;
        } edits[] = {{1, "0abc", "0.00", "0.00"}, {2, "-200", "-200.00", "-20.00"}, {3, "1000.5", "1000.50", "500.25"}};
        // Ending an edit recomputes the row's provision: -200 at 10% gives -20.00, and 1,000.50 at
        // 50% gives 500.25. The text "0abc" is not refused but read as zero.
        for (const auto& e : edits) {
            SuperGrid& g = w.grid();
            g.setCurrentCell(e.row, 3);
            ASSERT_TRUE(g.StartEdit());
            g.setEditText(QString::fromLatin1(e.typed));
            ASSERT_TRUE(g.EndEdit());
            EXPECT_EQ(g.TextMatrix(e.row, 3), QString::fromLatin1(e.balance));
            EXPECT_EQ(g.TextMatrix(e.row, 4), QString::fromLatin1(e.provision));
        }
        // The total follows the edits: 0 - 20 + 500.25 = 480.25, less the reserve of 200.
        EXPECT_EQ(w.Edit2->text(), QStringLiteral("280.25"));
        bool releasedFirst = false;
        // By the time the question comes, the window must be closed and its claim free, so
        // answering it holds up no other session.
        sink().expect(QStringLiteral("是否立即制单"), mb::IdNo, [&] { releasedFirst = !claimHeld() && w.closed(); });
        w.Toolbar1_ButtonClick(QStringLiteral("jz"));
        EXPECT_TRUE(releasedFirst);
    });
    EXPECT_EQ(para().field(1).toMoney(), m("280.25"));
    // The new reserve is the sum of the provisions, 200 + 280.25.
    EXPECT_EQ(para().field(2).toMoney(), m("480.25"));
    EXPECT_FALSE(claimHeld());
}

// One open interval takes the 1,000 at 10%, a provision of 100. A reserve of 100 leaves nothing to
// book, and the window stays for another try. A missing parameter row closes the window instead.
TEST_F(ProvisionWindowsTest, AgingRefusals)
{
    interval("01", 0, "0以上", 10);
    ledger(100, "1000");  // long overdue: the single open interval takes it
    struct Case {
        const char* name;
        const char* remain;
        std::function<void()> meanwhile;
        QStringList messages;
        int flags;
        bool closes;
    };
    const Case cases[] = {
        {"provisions equal to the reserve", "100", [] {}, {"坏账计提金额不能等于0"}, mb::Information, false},
        {"no parameter row", "0", [&] { db().exec(QStringLiteral("DELETE FROM Ar_BadPara")); },
         {"坏账计提参数表为空,记账失败"}, mb::Exclamation, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        method(3, QVariant(), c.remain);
        runAge([&](frmAge2& w) {
            EXPECT_EQ(ageRows(w), QStringList{"0以上|10.000|1,000.00|100.00"});
            c.meanwhile();
            w.Toolbar1_ButtonClick(QStringLiteral("jz"));
            EXPECT_EQ(sink().prompts(), c.messages);
            EXPECT_EQ(sink().shown().back().flags, c.flags);
            EXPECT_EQ(w.closed(), c.closes);
            // The claim lasts as long as the window: held after the first refusal, given back
            // after the second.
            EXPECT_EQ(claimHeld(), !c.closes);
            w.Toolbar1_ButtonClick(QStringLiteral("quit"));
        });
        EXPECT_FALSE(claimHeld());
        sink().clear();
    }

    // Intervals gone after the command looked: the window says so and
    // only help and 退出 act.
    method(3, QVariant(), "0");
    // Needed only for the tool-bar menu further down, which belongs to the main window.
    frmMain main;
    g.gMainForm = &main;
    runAge([&](frmAge2& w) {
        // Deleted after the command has opened the window, since the command itself looks for
        // intervals first. Start() is then run again so that the window meets the empty table.
        db().exec(QStringLiteral("DELETE FROM Ar_BadAge"));
        w.Start(TaskClaim::adopt(QStringLiteral("AR050601")));
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("坏账龄区间尚未设置")});
        for (const char* key : {"print", "preview", "out", "jz"}) EXPECT_FALSE(w.button(QLatin1String(key))->isEnabled()) << key;
        EXPECT_TRUE(w.button(QStringLiteral("quit"))->isEnabled());
        // Calling the handler goes past the disabled button, so the handler has to ignore the key
        // by itself; the number of prompts stays at one.
        w.Toolbar1_ButtonClick(QStringLiteral("jz"));
        EXPECT_EQ(sink().prompts().size(), 1);
        // The right button on the tool bar opens the main window's tool-bar
        // menu, its text option ticked while the buttons show captions.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(4, 4), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w.Toolbar1, &press);
        EXPECT_TRUE(main.MnuTB->isVisible());
        EXPECT_TRUE(main.MnuTB->actions().last()->isChecked());
        main.MnuTB->hide();
        w.Toolbar1_ButtonClick(QStringLiteral("quit"));
    });
    // The main window is a local object, so the global pointer is cleared before it goes out of
    // scope.
    g.gMainForm = nullptr;
    EXPECT_TRUE(para().field(0).toString().isEmpty());
}

}  // namespace
}  // namespace arap::test
