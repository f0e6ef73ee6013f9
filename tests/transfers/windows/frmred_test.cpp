// The manual red-letter offset window "红票对冲" on both sides of the demo
// company: the red documents proposed after every refresh, the amount
// entry with its refusals, double-clicks and "分摊", the save's checks,
// refusal and posting with its voucher, the local rounding of a foreign
// offset, the contract line's key by level, the partner lock moved or
// refused, the column settings, the width question at closing; and both
// commands end to end through the dispatcher, undone through "取消操作".
#include "platform/gl/windows/frmPz.h"
#include "platform/modal/ExecModal.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "posting/SystemLock.h"
#include "posting/windows/frmCancel.h"
#include "posting/windows/frmCancelTJ.h"
#include "shell/CurrentSession.h"
#include "shell/Vouchers.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"
#include "support/DemoSession.h"
#include "support/MessageShot.h"
#include "support/ModalScript.h"
#include "support/ScriptedModal.h"
#include "platform/ui/ColSetDialog.h"
#include "transfers/RedConditions.h"
#include "transfers/RedOffset.h"
#include "transfers/windows/FrmRed.h"
#include "transfers/windows/FrmRedTJ.h"
#include "TransferBills.h"
#include "vouchers/VoucherMaking.h"
#include "vouchers/windows/FrmZDKJ.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the global
// namespace beside QString; inside arap::test a failed comparison would not use it. It is inline
// because bz_test.cpp defines the same function and both may be linked into one program.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace arap::test {
namespace {

// Key of the amount column that both grids share; settles(), total() and enter() all go through
// it.
const QString kSettle = QStringLiteral("iSettle");

// Text that cannot be parsed turns into a default Money instead of failing, so a mistyped literal
// shows up as a wrong amount and not as a parse error.
Money money(const char* text) { return Money::parse(QString::fromLatin1(text)).value_or(Money()); }

// Runs each test once per Side. The helpers derive partner codes, lock type and accounts from the
// parameter, so a test body should ask them for a code instead of writing "C009" itself.
class RedWindowTest : public DemoSessionFixture, public ::testing::WithParamInterface<Side> {
protected:
    // The base fixture and the login come first: the database, the options and the lock service
    // used below are reached through that session.
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor(sideText(side()));
        // Tests compare whole grid contents and balances, so the partners they use must start
        // without documents or ledger rows. The codes of both sides are deleted whichever side is
        // running.
        for (const char* sql : {"DELETE FROM Ap_Detail WHERE cDwCode IN ('C009', 'C008', 'C007', 'V009', 'V008', 'V007')",
                                "DELETE FROM Ap_Vouch WHERE cDwCode IN ('C009', 'C008', 'C007', 'V009', 'V008', 'V007')"})
            db().exec(QString::fromLatin1(sql));
        // The fixture keeps its own reference to the runner it installs, so a test can plan
        // further dialogs while windows are already open.
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterRedOffsetWindows(*g.gWindows);
        // Read before a test can call zd(), so that TearDown puts back the account set's own
        // value.
        m_wasZd = g.gSysInfo->RedStrikeNeedZd();
    }
    // Goes backwards through the set-up: options while the session is still there, then the
    // windows, then the dialog plan, and the base fixture last. Closing a window gives back its
    // partner lock, which needs the lock service of that session.
    void TearDown() override
    {
        g.gSysInfo->setOption(QStringLiteral("RedStrikeNeedZd"), m_wasZd ? QStringLiteral("True") : QStringLiteral("False"));
        // Unlike RedStrikeNeedZd this option is not remembered in SetUp; it is set to the fixed
        // value "2" after the contract line test has moved it between "3" and "2".
        g.gSysInfo->setOption(QStringLiteral("ApHXStyle"), QStringLiteral("2"));
        // Searched by name because a window opened through the dispatcher is not held in m_w.
        for (QWidget* w : Forms())
            if (w->objectName() == kRedWindow) w->close();
        // Both are QPointers: if the window has already deleted itself the pointer is null and the
        // delete does nothing.
        delete m_w.data();
        delete m_main.data();
        // No event loop runs between tests, so objects waiting on deleteLater would outlive the
        // session; this call destroys them now, for all receivers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    Side side() const { return GetParam(); }
    bool ap() const { return side() == Side::AP; }
    QString who() const { return ap() ? QStringLiteral("V009") : QStringLiteral("C009"); }
    QString second() const { return ap() ? QStringLiteral("V008") : QStringLiteral("C008"); }
    QString lockType() const { return ap() ? QStringLiteral("91") : QStringLiteral("90"); }
    // A red or blue document of the partner, due on its date.
    QString doc(const char* amount, bool red, const char* date = "2025-03-01", const QString& partner = QString())
    {
        // The last argument is the helper's "normal" flag. A blue document is a debit on
        // receivables and a credit on payables; red turns this round, giving a credit for AR and a
        // debit for AP.
        return AuditedOtherDoc(db(), side(), partner.isEmpty() ? who() : partner, amount, date, !red);
    }
    // A red document on the side's notes account: its offset needs a voucher.
    QString redOnNotes(const char* amount, const QString& partner = QString())
    {
        // The "7" is there just to reach the account parameter behind it: without a local amount
        // the document is in the local currency and its rate is written as 1.
        return AuditedOtherDoc(db(), side(), partner.isEmpty() ? who() : partner, amount, "2025-03-01", false, nullptr,
                               nullptr, "7", ap() ? "2201" : "1121");
    }
    QDate today() const { return g.gSysInfo->LoginDate(); }

    // Builds the red and blue conditions directly, without the filter dialog, from the login date,
    // one partner and one currency.
    RedConditionPair conditionsOf(const QString& partner, const QString& currency = QStringLiteral("人民币")) const
    {
        RedConditionTerms t;
        t.date = today();
        t.partner = partner;
        t.currency = currency;
        return BuildRedConditions(CurrentSession(), t);
    }

    // The window as the conditions leave it, on a partner.
    FrmRed& open(const QString& partner = QString(), const QString& currency = QStringLiteral("人民币"), double rate = 1)
    {
        // A second open() in the same test destroys the first window, so a reference returned
        // earlier must not be used after it. Tests that loop over cases rely on this to start each
        // case with a new window.
        delete m_w.data();
        m_w = new FrmRed;
        // The fields are filled before Filter, which receives just the two conditions; the partner
        // to be locked is taken from cDwCode, as the lock test shows when a refusal sets it back.
        m_w->cDwCode = partner.isEmpty() ? who() : partner;
        m_w->cExchName = currency;
        m_w->iExchRate = rate;
        m_w->dDate = today();
        ShowModeless(m_w);
        const RedConditionPair c = conditionsOf(m_w->cDwCode, currency);
        m_w->Filter(c.red, c.blue);
        return *m_w;
    }

    // Row 0 is the heading and Rows() excludes the totals row: with three documents the loop
    // visits rows 1 to 3, and the totals stand in row 4. An emptied amount reads as "" and not
    // "0.00".
    static QStringList settles(const VouchList& grid)
    {
        QStringList out;
        for (int r = 1; r < grid.model().Rows(); ++r) out << grid.model().displayText(r, kSettle);
        return out;
    }
    static QString total(const VouchList& grid) { return grid.model().displayText(grid.model().TotalsRow(), kSettle); }
    static QStringList numbers(const VouchList& grid)
    {
        QStringList out;
        for (int r = 1; r < grid.model().Rows(); ++r) out << grid.model().text(r, QStringLiteral("cVouchID"));
        return out;
    }
    // Goes through the model's edit path with its checks, so the result tells whether the entry
    // was accepted; a refused entry also leaves a message in the sink.
    static bool enter(VouchList& grid, int row, const QString& text)
    {
        return grid.model().editCell(row, kSettle, text);
    }
    // Tests just that the service names a holder for the code; who that holder is is not compared.
    bool lockedByUs(const QString& code) { return g.gDocLockSvc->holder(lockType(), code).has_value(); }
    // One offset writes several ledger rows under one cCancelNo, hence DISTINCT. The count covers
    // all partners, so tests that expect an exact number rely on the demo data holding no '9N'
    // rows.
    int offsets() { return db().scalar("SELECT COUNT(DISTINCT cCancelNo) FROM Ap_Detail WHERE cProcStyle = '9N'").toInt(); }
    // Joins text and icon as "text/icon". The mask drops the button bits: flags 36, a question
    // with Yes and No, come out as 32.
    QStringList shown()
    {
        QStringList out;
        for (const ShownMessage& m : sink().shown()) out << m.prompt + "/" + QString::number(m.flags & 0xF0);
        return out;
    }
    void zd(bool on) { g.gSysInfo->setOption(QStringLiteral("RedStrikeNeedZd"), on ? QStringLiteral("True") : QStringLiteral("False")); }
    // Does nothing unless ARAP_SCREENSHOT_DIR is set. The window must be shown and its events
    // processed before the grab, or layout and painting would not have caught up with the new
    // size.
    void snap(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w.resize(1180, 640);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + QLatin1String(name)));
    }

    // Guarded pointers, since these windows can be destroyed by Qt before TearDown reaches them.
    QPointer<FrmRed> m_w;
    QPointer<frmMain> m_main;
    std::shared_ptr<ScriptedModal> m_modals;
    bool m_wasZd = false;
};

// After every refresh the red documents are proposed in full and the blue
// side is empty; "全消" and "全选" touch the red side only; "分摊" spreads
// the red total over the blue documents by due date.
TEST_P(RedWindowTest, RedProposedAndTheTotalAllocated)
{
    // One red total of 300 against blue balances of 100, 250 and 80, so the spread has to fill one
    // document, split the next and leave the last one empty.
    doc("300", true);
    // Entered out of the order of their due dates.
    const QString b3 = doc("80", false, "2025-03-04");
    // Entry order is b3, b1, b2, while due dates run b1, b2, b3. A grid listed by order of entry
    // would put b3 first and fail the check below.
    const QString b1 = doc("100", false, "2025-03-02");
    const QString b2 = doc("250", false, "2025-03-03");
    for (const auto& [number, due] : {std::pair{b1, "2025-04-10"}, std::pair{b2, "2025-04-20"}, std::pair{b3, "2025-04-30"}})
        db().exec("UPDATE Ap_Vouch SET cAccountPDate = ? WHERE cVouchID = ? AND cDwCode = ?", {QString::fromLatin1(due), number, who()});
    FrmRed& w = open();
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(w.sLockDw(), who());
    EXPECT_TRUE(lockedByUs(who()));
    EXPECT_EQ(settles(w.GridRed()), QStringList{"300.00"});
    EXPECT_EQ(total(w.GridRed()), "300.00");
    EXPECT_EQ(numbers(w.GridBlue()), (QStringList{b1, b2, b3})) << "by due date";
    EXPECT_EQ(settles(w.GridBlue()), (QStringList{"", "", ""}));
    EXPECT_EQ(total(w.GridBlue()), "");
    EXPECT_EQ(w.GridBlue().model().displayText(w.GridBlue().model().TotalsRow(), "iRAmount_f"), "430.00");

    // The 300 goes down the list: b1 takes its full 100, b2 takes the remaining 200 of its 250,
    // and b3 gets nothing.
    w.ToolbarCommand("fentan");
    EXPECT_EQ(settles(w.GridBlue()), (QStringList{"100.00", "200.00", ""}));
    EXPECT_EQ(total(w.GridBlue()), "300.00");
    snap(w, ap() ? "red-offset-ap.png" : "red-offset-ar.png");
    w.ToolbarCommand("none");
    EXPECT_EQ(settles(w.GridRed()), QStringList{""});
    EXPECT_EQ(total(w.GridRed()), "");
    EXPECT_EQ(settles(w.GridBlue()), (QStringList{"100.00", "200.00", ""})) << "the blue side is not touched";
    // With the red total at nothing, spreading does not leave the earlier 100 and 200 in place but
    // empties them.
    w.ToolbarCommand("fentan");
    EXPECT_EQ(settles(w.GridBlue()), (QStringList{"", "", ""})) << "nothing to spread";
    w.ToolbarCommand("all");
    EXPECT_EQ(settles(w.GridRed()), QStringList{"300.00"});

    // Typing 120 and spreading it gives the refresh something to discard: afterwards red is back
    // at its full 300 and blue is empty.
    ASSERT_TRUE(enter(w.GridRed(), 1, "120"));
    w.ToolbarCommand("fentan");
    w.ToolbarCommand("Refresh");
    EXPECT_EQ(settles(w.GridRed()), QStringList{"300.00"});
    EXPECT_EQ(settles(w.GridBlue()), (QStringList{"", "", ""}));
}

// Typing and double-clicks, in order: each step's message (flags 48) and
// the amounts of both sides after it.
TEST_P(RedWindowTest, EntriesAndDoubleClicks)
{
    doc("300", true);
    doc("100", false, "2025-03-02");
    doc("250", false, "2025-03-03");
    doc("80", false, "2025-03-04");
    FrmRed& w = open();
    enum Act { RedType, BlueType, RedClick, BlueClick };
    // One entry or double-click with the state expected after it. An empty message also means that
    // the edit must be accepted; text is not read for the click steps.
    struct Step {
        const char* name;
        Act act;
        int row;
        const char* text;
        const char* message;  // "" none
        QStringList red, blue;
    };
    // The steps build on one another, so adding, removing or moving one changes what the later
    // ones start from. Blue rows 1 to 3 hold 100, 250 and 80. With red at 200, a click on row 3
    // takes its balance of 80, and the next click on row 2 takes the rest, 200 - 80 = 120, though
    // its balance is 250.
    const Step steps[] = {
        {"a negative red amount", RedType, 1, "-5", "本次结算金额不能为负数，请重新输入。", {"300.00"}, {"", "", ""}},
        {"a red amount above its balance", RedType, 1, "300.01", "本次结算金额不能大于余额，请重新输入。", {"300.00"}, {"", "", ""}},
        {"0 empties", RedType, 1, "0", "", {""}, {"", "", ""}},
        {"a red amount", RedType, 1, "200", "", {"200.00"}, {"", "", ""}},
        {"above the document's balance", BlueType, 1, "150", "本次结算金额不能大于单据余额，请重新输入。", {"200.00"}, {"", "", ""}},
        {"above the red rest though the balance allows", BlueType, 2, "240", "结算单金额不足，请重新输入。", {"200.00"},
         {"", "", ""}},
        {"a negative blue amount", BlueType, 2, "-1", "本次结算金额不能为负数，请重新输入。", {"200.00"}, {"", "", ""}},
        {"the red rest", BlueType, 2, "2,00", "", {"200.00"}, {"", "200.00", ""}},
        {"nothing left of the red total", BlueClick, 1, "", "", {"200.00"}, {"", "200.00", ""}},
        {"an amount present is emptied", BlueClick, 2, "", "", {"200.00"}, {"", "", ""}},
        {"the balance when smaller than the rest", BlueClick, 3, "", "", {"200.00"}, {"", "", "80.00"}},
        {"the rest when smaller than the balance", BlueClick, 2, "", "", {"200.00"}, {"", "120.00", "80.00"}},
        {"a red amount emptied", RedClick, 1, "", "", {""}, {"", "120.00", "80.00"}},
        {"a red balance taken", RedClick, 1, "", "", {"300.00"}, {"", "120.00", "80.00"}},
        {"the red total below the blue one", RedType, 1, "100", "", {"100.00"}, {"", "120.00", "80.00"}},
        {"a rest below 0 fills nothing", BlueClick, 1, "", "", {"100.00"}, {"", "120.00", "80.00"}},
        {"the totals row is no document", BlueClick, 4, "", "", {"100.00"}, {"", "120.00", "80.00"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Cleared per step, so that shown() compares this step's message and no earlier one.
        sink().clear();
        switch (s.act) {
        case RedType: EXPECT_EQ(enter(w.GridRed(), s.row, s.text), !*s.message); break;
        case BlueType: EXPECT_EQ(enter(w.GridBlue(), s.row, s.text), !*s.message); break;
        case RedClick: w.DoubleClickRed(s.row); break;
        case BlueClick: w.DoubleClickBlue(s.row); break;
        }
        EXPECT_EQ(shown(), *s.message ? QStringList{QString::fromUtf8(s.message) + "/48"} : QStringList());
        EXPECT_EQ(settles(w.GridRed()), s.red);
        EXPECT_EQ(settles(w.GridBlue()), s.blue);
    }
    EXPECT_EQ(total(w.GridBlue()), "200.00");
    // Red stands at 100 and blue at 120 + 80, so the rest is 100 - 200 = -100. It is reported as a
    // negative amount, not cut off at 0, and the double-click is what declines to fill from it.
    EXPECT_EQ(w.RestForBlue(1), money("-100"));
}

// "保存": nothing on the blue side, then unequal totals refuse (16); a
// posting refused by the system lock shows its reason and keeps the
// amounts; posted, the voucher is offered (RedStrikeNeedZd) and the
// editor opens on it, the grids show what is still open, red proposed.
TEST_P(RedWindowTest, SavedAfterItsChecks)
{
    // The voucher question needs both this option and an offset between different accounts, which
    // is why the red document is put on the notes account.
    zd(true);
    const QString r1 = redOnNotes("300");
    const QString b1 = doc("100", false, "2025-03-02");
    const QString b2 = doc("250", false, "2025-03-03");
    FrmRed& w = open();
    w.ToolbarCommand("save");
    // 100 blue against the proposed 300 red gets past the check for an empty blue side and meets
    // the one for unequal totals.
    ASSERT_TRUE(enter(w.GridBlue(), 1, "100"));
    w.ToolbarCommand("save");
    EXPECT_EQ(shown(), (QStringList{"尚未红冲任何单据,不能保存！/16", "红票本次对冲金额不等于蓝票本次对冲金额,不能保存！/16"}));
    EXPECT_EQ(offsets(), 0);

    w.ToolbarCommand("fentan");
    {
        // A second login on another machine takes the system lock, so the save passes its own
        // checks and is refused at the posting. The lock is tied to this block: it must be gone
        // before the successful save further down.
        const auto other = otherLogin(demo::kUser, sideText(side()), QStringLiteral("PC-2"));
        Session holder = CurrentSession();
        holder.login = other;
        SystemLock held(holder);
        ASSERT_TRUE(held.held());
        sink().clear();
        w.ToolbarCommand("save");
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown()[0].flags & 0xF0, 16);
        // The wording of the lock's reason is left open here; the test requires just that some
        // reason is given.
        EXPECT_FALSE(sink().shown()[0].prompt.isEmpty());
        EXPECT_EQ(offsets(), 0);
        EXPECT_EQ(settles(w.GridBlue()), (QStringList{"100.00", "200.00"})) << "the amounts stay";
    }

    // Installs the desktop host and keeps the one before it. It is put back before the first
    // ASSERT after the save, because a failing ASSERT leaves the test at once and would otherwise
    // carry this host into later tests.
    const auto previous = InstallVoucherMakingHost([] { return MakeDesktopVoucherHost(); });
    sink().clear();
    sink().expect("是否立即制单", mb::IdYes);
    QStringList modals;
    int lines = 0;
    // Answers dialogs in place of a user. The voucher's lines are counted here because the editor
    // is gone once the handler has returned.
    const ModalHandlerScope editor([&](QDialog& window) {
        modals << window.objectName();
        if (auto* pz = qobject_cast<frmPz*>(&window)) lines = int(pz->current().lines.size());
        return int(QDialog::Rejected);
    });
    w.ToolbarCommand("save");
    InstallVoucherMakingHost(previous);
    // The editor was rejected, yet the offset is counted: posting it does not depend on the
    // voucher being kept.
    EXPECT_EQ(offsets(), 1) << sink().prompts().join('|').toStdString();
    // One box: what was offset, then the voucher question.
    ASSERT_EQ(sink().prompts().size(), 1);
    const QString said = sink().prompts().front();
    const QString number = db().scalar("SELECT MAX(cCancelNo) FROM Ap_Detail WHERE cProcStyle = '9N'").toString();
    for (const QString& part : {QStringLiteral("红票对冲已保存"), number, r1, b1, b2, QStringLiteral("300.00")})
        EXPECT_TRUE(said.contains(part)) << part.toStdString() << " in " << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("是否立即制单")));
    if (!ap()) SnapMessage(sink().shown().front(), "red-offset-save-report.png");
    EXPECT_EQ(modals, QStringList{"frmPz"});
    EXPECT_GE(lines, 2);
    EXPECT_EQ(numbers(w.GridRed()), QStringList());
    // b1 was settled in full and leaves the list; b2 stays with 250 - 200 = 50 open.
    EXPECT_EQ(numbers(w.GridBlue()), QStringList{b2});
    EXPECT_EQ(w.GridBlue().model().displayText(1, "iRAmount_f"), "50.00");
    EXPECT_TRUE(lockedByUs(who()));
    snap(w, ap() ? "red-offset-saved-ap.png" : "red-offset-saved-ar.png");
}

// The local amounts of the offset lines: in a foreign currency each line's
// conversion at the offset's rate, the first line of each side carrying
// what its lines miss of the conversion of the side's total; in the local
// currency the amounts as they are.
TEST_P(RedWindowTest, LocalRoundingOnTheFirstLineOfAForeignOffset)
{
    struct Case {
        const char* name;
        bool usd;
        QStringList red, blue;  // local amounts of the lines
    };
    // At 6.5 a red line of 1.01 converts to 6.565, rounded to 6.57. Two of them make 13.14, but
    // the side's total of 2.02 converts to 13.13, so the first line gives up 0.01 and becomes
    // 6.56. The single blue line already equals its total.
    const Case cases[] = {
        {"foreign at 6.5", true, {"6.56", "6.57"}, {"13.13"}},
        {"local", false, {"1.01", "1.01"}, {"2.02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec("DELETE FROM Ap_Detail WHERE cDwCode IN ('C009', 'V009')");
        db().exec("DELETE FROM Ap_Vouch WHERE cDwCode IN ('C009', 'V009')");
        // A local amount is what makes the helper write a document in 美元. 7.07 is 1.01 at the
        // document's rate of 7, deliberately unlike the offset's 6.5, so a line that carried over
        // the document's own local amount would be noticed.
        const char* local = c.usd ? "7.07" : nullptr;
        AuditedOtherDoc(db(), side(), who(), "1.01", "2025-03-01", false, nullptr, local);
        AuditedOtherDoc(db(), side(), who(), "1.01", "2025-03-02", false, nullptr, local);
        AuditedOtherDoc(db(), side(), who(), "2.02", "2025-03-03", true, nullptr, c.usd ? "14.14" : nullptr);
        FrmRed& w = c.usd ? open(who(), QStringLiteral("美元"), 6.5) : open();
        ASSERT_EQ(settles(w.GridRed()), (QStringList{"1.01", "1.01"})) << sink().prompts().join('|').toStdString();
        // Puts the red total of 2.02 on the one blue document, so that both sides have a line to
        // collect.
        w.Allocate();
        clsHpdc h;
        ASSERT_TRUE(w.CollectSettle(h));
        // clsDJList counts its items from 1.
        const auto locals = [](clsDJList& list) {
            QStringList out;
            for (int i = 1; i <= list.count(); ++i) out << list.item(i)->iAmount.toString(2);
            return out;
        };
        EXPECT_EQ(locals(h.CRedVouchs()), c.red);
        EXPECT_EQ(locals(h.CBlueVouchs()), c.blue);
        EXPECT_EQ(h.iExchRate, c.usd ? 6.5 : 1);
        EXPECT_EQ(h.dDate, today());
    }
}

// A contract settlement line ("60") is keyed by its BalancesGUID when the
// side verifies by line, by its ID otherwise; other documents always by ID
// with their product.
TEST_P(RedWindowTest, AContractLineKeyedByLevel)
{
    struct Case {
        const char* level;
        QString contractId;
        QVariant guid;
        qint64 contractLine;
    };
    // At level "3" the line travels by GUID and its iInvID stays 0; at level "2" it travels by the
    // number 7 and the GUID stays empty. One of the two keys is filled, not both.
    const Case cases[] = {{"3", "G-0001", QStringLiteral("G-0001"), 0}, {"2", "7", QVariant(), 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Set before the window is opened and the rows are loaded, since the ID column is filled
        // according to the level at loading.
        g.gSysInfo->setOption(QStringLiteral("ApHXStyle"), QLatin1String(c.level));
        // A partner without documents leaves both grids empty, so what they show afterwards comes
        // from the record set loaded by hand.
        FrmRed& w = open(QStringLiteral("NOBODY"));
        const QStringList fields{"cVouchType", "cVouchID", "ID", "BalancesGUID", "cDwCode", "cExch_Name", "iRAmount_f", "cInvCode"};
        const QList<QVariantList> rows{
            {QStringLiteral("60"), QStringLiteral("HT01"), 7, QStringLiteral("G-0001"), who(), QStringLiteral("人民币"),
             money("10").toVariant(), QStringLiteral("I9")},
            {QStringLiteral("26"), QStringLiteral("XS01"), 8, QVariant(), who(), QStringLiteral("人民币"),
             money("10").toVariant(), QStringLiteral("I1")}};
        const RecordSet rs(fields, rows);
        w.LoadGrid(w.GridRed(), rs);
        EXPECT_EQ(w.GridRed().model().text(1, "ID"), c.contractId);
        EXPECT_EQ(w.GridRed().model().text(2, "ID"), "8");
        // Fills the settle amounts of both rows so that they are collected. CollectSettle succeeds
        // with an empty blue side; comparing the two totals is left to the save.
        w.SelectAllRed();
        clsHpdc h;
        ASSERT_TRUE(w.CollectSettle(h));
        ASSERT_EQ(h.CRedVouchs().count(), 2);
        const clsDJ& contract = *h.CRedVouchs().item(1);
        EXPECT_EQ(contract.GUID.toString(), c.guid.toString());
        EXPECT_EQ(contract.iInvID, c.contractLine);
        // The row was loaded with product "I9", but a contract line drops it, whereas the invoice
        // below keeps its "I1".
        EXPECT_EQ(contract.cInvCode, QString());
        const clsDJ& invoice = *h.CRedVouchs().item(2);
        EXPECT_EQ(invoice.iInvID, 8);
        EXPECT_EQ(invoice.cInvCode, "I1");
    }
}

// The lock: a partner locked elsewhere is refused (64) and the window stays
// on the partner it holds with its grids; "过滤" with another partner moves
// the lock; closing releases it.
TEST_P(RedWindowTest, TheLockRefusedOrMoved)
{
    const QString mine = doc("50", true);
    doc("60", false);
    const QString theirs = doc("30", true, "2025-03-01", second());
    FrmRed& w = open();
    // An amount typed by hand would be lost by a reload, so it shows whether the refused filter
    // left the grids alone.
    ASSERT_TRUE(enter(w.GridBlue(), 1, "50"));
    auto login2 = otherLogin(demo::kUser, sideText(side()), QStringLiteral("PC-2"));
    {
        DocLockSvc elsewhere(login2);
        ASSERT_TRUE(elsewhere.lock(lockType(), "转账", "别人", "PC-2", {second()}));
        const RedConditionPair c = conditionsOf(second());
        // Asks for the second partner while the other login holds him. Filter has to set cDwCode
        // back to the partner still locked, or a later save or refresh would work on a partner
        // without a lock.
        w.cDwCode = second();
        w.Filter(c.red, c.blue);
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_TRUE(sink().shown()[0].prompt.endsWith("被其他用户锁定")) << sink().shown()[0].prompt.toStdString();
        EXPECT_EQ(sink().shown()[0].flags & 0xF0, 64);
        EXPECT_EQ(w.sLockDw(), who());
        EXPECT_EQ(w.cDwCode, who());
        EXPECT_EQ(numbers(w.GridRed()), QStringList{mine});
        EXPECT_EQ(settles(w.GridBlue()), QStringList{"50.00"}) << "the amounts stay";
        EXPECT_TRUE(lockedByUs(who()));
        // Reads with the conditions of the partner held, not with those just refused.
        w.ToolbarCommand("refresh");
        EXPECT_EQ(numbers(w.GridRed()), QStringList{mine}) << "the refresh stays on the partner held";
        // Given back before the filter command below, which this time must be able to take the
        // same partner.
        elsewhere.unlock(lockType(), {second()});
    }
    sink().clear();
    // Planned before the command is sent, because the dialog runs inside ToolbarCommand and is
    // already over when that call returns.
    m_modals->expect(QStringLiteral("FrmRedTJ"), [&](QWidget& d) {
        auto& tj = static_cast<FrmRedTJ&>(d);
        tj.txtDwCode1->setText(second());
        tj.CmdOK();
        return 1;
    });
    w.ToolbarCommand("filter");
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(w.sLockDw(), second());
    EXPECT_TRUE(lockedByUs(second()));
    EXPECT_FALSE(lockedByUs(who()));
    EXPECT_EQ(numbers(w.GridRed()), QStringList{theirs});
    EXPECT_EQ(numbers(w.GridBlue()), QStringList());
    EXPECT_TRUE(claimsHeld().contains(sideText(side()) + kRedClaimSuffix));
    w.close();
    EXPECT_FALSE(lockedByUs(second()));
    EXPECT_FALSE(claimsHeld().contains(sideText(side()) + kRedClaimSuffix));
}

// The column settings: confirmed with a change, the grid is laid out and
// read again without proposed amounts and without a new lock; the other
// grid keeps its amounts. Unchanged, nothing is read again.
TEST_P(RedWindowTest, ColumnSettingsReloadWithoutProposals)
{
    doc("40", true);
    doc("70", false);
    FrmRed& w = open();
    w.ToolbarCommand("fentan");
    ModalScript dialogs;
    // Unticks one column and confirms. The item's index in editedItems() is taken as the table's
    // row, and the tick box sits in column 0.
    const auto hideDigest = [](QDialog& d) {
        auto& dlg = static_cast<ColSetDialog&>(d);
        QTableWidget* grid = dlg.grid();
        for (int row = 0; row < grid->rowCount(); ++row)
            if (dlg.editedItems().at(row).FieldName == QStringLiteral("cDigest")) grid->item(row, 0)->setCheckState(Qt::Unchecked);
        dlg.accept();
        return int(QDialog::Accepted);
    };
    dialogs.expect(QStringLiteral("ColSetDialog"), hideDigest);
    w.ToolbarCommand("lm");
    // A plain refresh would propose 40.00 here; the reload after a change of columns leaves the
    // amount empty.
    EXPECT_EQ(settles(w.GridRed()), QStringList{""});
    EXPECT_EQ(w.GridRed().colWidth("cDigest"), 0);
    EXPECT_EQ(settles(w.GridBlue()), QStringList{"40.00"});
    // A cancelled dialog counts as unchanged, so the amounts spread earlier survive it.
    dialogs.expect(QStringLiteral("ColSetDialog"), [](QDialog&) { return int(QDialog::Rejected); });
    w.ToolbarCommand("bluelm");
    EXPECT_EQ(settles(w.GridBlue()), QStringList{"40.00"});
    dialogs.expect(QStringLiteral("ColSetDialog"), hideDigest);
    w.ToolbarCommand("bluelm");
    EXPECT_EQ(settles(w.GridBlue()), QStringList{""});
    EXPECT_EQ(numbers(w.GridBlue()).size(), 1);
    EXPECT_EQ(w.sLockDw(), who());
    dialogs.verifyPlanUsed();
}

// Closing asks "是否保存列宽？" only when a shown column's width moved by
// more than 10 twips from the layout's. The grid sizes in pixels of 15
// twips: a layout width it cannot show exactly, or a move of 10 twips,
// does not ask; one pixel more does. Yes keeps the width for the next
// window.
TEST_P(RedWindowTest, TheWidthQuestionAtClosing)
{
    struct Case {
        int by;  // twips from the layout's width
        bool asks;
    };
    // The case that asks comes last: its Yes changes the kept width, and a case after it would
    // start from another layout.
    for (const Case& c : {Case{0, false}, Case{10, false}, Case{15, true}}) {
        SCOPED_TRACE(c.by);
        FrmRed& w = open();
        const int layout = w.redLayout().Cols().Item(QStringLiteral("cVouchID"))->Width;
        // Guards the first two cases. A width such as 1000 twips is 66 pixels and 10 twips over,
        // so the grid cannot show it exactly; were it a multiple of 15, an untouched grid would
        // match the layout and the case would prove nothing.
        ASSERT_EQ(layout % 15, 10) << "a width the pixels round";
        w.GridRed().setColWidth("cVouchID", layout + c.by);
        sink().clear();
        if (c.asks) sink().expect("是否保存列宽？", mb::IdYes);
        w.close();
        EXPECT_EQ(shown(), c.asks ? QStringList{"是否保存列宽？/32"} : QStringList());
        if (c.asks) {
            FrmRed& again = open();
            // The tolerance is one pixel, as the kept width may have passed through the grid's
            // rounding.
            EXPECT_NEAR(again.redLayout().Cols().Item(QStringLiteral("cVouchID"))->Width, layout + c.by, 15);
            EXPECT_NEAR(again.GridRed().colWidth("cVouchID"), layout + c.by, 15);
        }
    }
}

// Both commands through the dispatcher: "手工对冲" hands the conditions to
// the window, which saves an offset and offers its voucher; "自动对冲"
// posts the other partner and shows its report; "取消操作" undoes both and
// the ledger and documents are as before.
TEST_P(RedWindowTest, CommandsEndToEnd)
{
    // The first partner has 90 red against 120 blue, so no red is left after the manual offset.
    // The second has 35 against 20 and 30, which the automatic run fills as 20 and 15.
    redOnNotes("90");
    doc("120", false);
    redOnNotes("35", second());
    doc("20", false, "2025-03-02", second());
    doc("30", false, "2025-03-03", second());
    // Flattens the ledger rows and the open balances of the partners into one string, so a single
    // comparison shows whether the undo removed the offset's rows and restored each balance. The
    // fixed sort order keeps two readings comparable.
    const auto state = [&] {
        QString out;
        for (const char* sql : {"SELECT cCoVouchID, iDAmount, iCAmount, cProcStyle FROM Ap_Detail WHERE cDwCode IN "
                                "('C009', 'C008', 'V009', 'V008') ORDER BY Auto_ID",
                                "SELECT cVouchID, iRAmount, iRAmount_f FROM Ap_Vouch WHERE cDwCode IN "
                                "('C009', 'C008', 'V009', 'V008') ORDER BY cVouchID"}) {
            const RecordSet rs = db().query(QString::fromLatin1(sql));
            for (const QVariantList& row : rs.rows())
                for (const QVariant& v : row) out += v.toString() + u'|';
        }
        return out;
    };
    const QString before = state();
    zd(true);
    // The dispatcher is reached through the main window; TearDown deletes it through m_main.
    m_main = new frmMain;
    g.gMainForm = m_main.data();
    const QString sys = sideText(side());

    // By hand.
    m_modals->expect(QStringLiteral("FrmRedTJ"), [&](QWidget& d) {
        auto& tj = static_cast<FrmRedTJ&>(d);
        tj.txtDwCode1->setText(who());
        tj.CmdOK();
        return 1;
    });
    m_main->m_oMenu_OnCommand(sys + QStringLiteral("102050401"), QString(), QString(), QString());
    // The dispatcher creates this window, so it is looked up by name and m_w stays null throughout
    // the test.
    auto* red = qobject_cast<FrmRed*>(FindForm(kRedWindow));
    ASSERT_TRUE(red) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(red->sLockDw(), who());
    EXPECT_TRUE(claimsHeld().contains(sys + kRedClaimSuffix));
    red->ToolbarCommand("fentan");
    const auto previous = InstallVoucherMakingHost([] { return MakeDesktopVoucherHost(); });
    QStringList editors;
    {
        // Limited to this block: from here on no handler stands ready for a voucher editor, and
        // the automatic run below answers No.
        const ModalHandlerScope editor([&](QDialog& window) {
            editors << window.objectName();
            return int(QDialog::Rejected);
        });
        sink().expect("是否立即制单", mb::IdYes);
        red->ToolbarCommand("save");
    }
    EXPECT_EQ(editors, QStringList{"frmPz"});
    EXPECT_EQ(offsets(), 1);
    red->close();
    // Carries out a deletion that closing the window may have put off, before the claim and the
    // lock are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimsHeld().contains(sys + kRedClaimSuffix));
    EXPECT_FALSE(lockedByUs(who()));

    // Automatically, over both partners: the first has nothing red left.
    QStringList report;
    QString caption, heading;
    // The dialog stays open after a run, so the script looks at the progress bar and then closes
    // it with CmdCancel.
    m_modals->expect(QStringLiteral("FrmRedTJ"), [&](QWidget& d) {
        auto& tj = static_cast<FrmRedTJ&>(d);
        tj.txtDwCode1->setText(second());
        tj.txtDwCode2->setText(who());
        tj.CmdOK();
        EXPECT_FALSE(tj.ProgressBar1->isVisible());
        tj.CmdCancel();
        return 0;
    });
    // Planned after the filter dialog because the report opens from within its CmdOK.
    m_modals->expect(QStringLiteral("frmNoImport"), [&](QWidget& d) {
        auto& r = static_cast<frmNoImport&>(d);
        caption = r.windowTitle();
        GridSheet& grid = r.ZORVGrid1();
        heading = grid.text(0, 2);
        for (int i = 1; i < grid.rows(); ++i) report << grid.text(i, 0) + "|" + grid.text(i, 2);
        snap(r, ap() ? "red-auto-report-ap.png" : "red-auto-report-ar.png");
        return 0;
    });
    sink().expect("是否立即制单", mb::IdNo);
    m_main->m_oMenu_OnCommand(sys + QStringLiteral("102050402"), QString(), QString(), QString());
    InstallVoucherMakingHost(previous);
    EXPECT_EQ(caption, "自动红冲报告");
    EXPECT_EQ(heading, "红冲金额或错误原因");
    // The range covers both partners, but the first has just 120 - 90 = 30 blue left and nothing
    // red, so he gets no line in the report.
    EXPECT_EQ(report, QStringList{second() + "|35.00"});
    // The second offset is posted although the voucher question was answered No.
    EXPECT_EQ(offsets(), 2);
    EXPECT_FALSE(lockedByUs(second()));

    // Nothing left: the message alone, no report.
    sink().clear();
    m_modals->expect(QStringLiteral("FrmRedTJ"), [&](QWidget& d) {
        auto& tj = static_cast<FrmRedTJ&>(d);
        tj.CmdOK();
        tj.CmdCancel();
        return 0;
    });
    m_main->m_oMenu_OnCommand(sys + QStringLiteral("102050402"), QString(), QString(), QString());
    EXPECT_EQ(shown(), QStringList{"没有可以结算的单据！/16"});

    // Undone through "取消操作".
    RegisterPostingWindows(*g.gWindows);
    m_modals->expect(QStringLiteral("frmCancelTJ"), [](QWidget& window) {
        auto& d = static_cast<frmCancelTJ&>(window);
        d.cmbType->setCurrentText(QStringLiteral("转账"));
        d.cmdOk->click();
        return 1;
    });
    m_main->m_oMenu_OnCommand(sys + QStringLiteral("10502"), QString(), QString(), QString());
    auto* list = qobject_cast<frmCancel*>(FindForm(QStringLiteral("frmCancel")));
    ASSERT_TRUE(list) << sink().prompts().join('|').toStdString();
    // Three rows are the heading and the two offsets, the manual one and the automatic one.
    EXPECT_EQ(list->Grid().model().Rows(), 3);
    list->ButtonClick("All");
    list->ButtonClick("Ok");
    list->close();
    EXPECT_EQ(offsets(), 0) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(state(), before);
}

// The automatic road over three partners with RedStrikeNeedZd on: one
// question after the last partner, and one voucher-making run on the three
// requests of batch "1" (one voucher); the progress hidden after the run.
TEST_P(RedWindowTest, AutomaticRunMakesOneVoucherBatch)
{
    zd(true);
    const QString third = ap() ? QStringLiteral("V007") : QStringLiteral("C007");
    for (const QString& p : {third, second(), who()}) {
        redOnNotes("25", p);
        doc("40", false, "2025-03-02", p);
    }
    // Stands in for the desktop host and notes, per run, how many batches were waiting. It empties
    // the request table afterwards, so a second run would count its own requests and not the first
    // run's again.
    class CountingHost : public VoucherMakingHost {
    public:
        // The list belongs to the test, since a host made by the factory may be gone before the
        // result is read.
        explicit CountingHost(QList<int>* runs) : m_runs(runs) {}
        void runEditorHost(const Session& s) override
        {
            *m_runs << s.db->scalar(QStringLiteral("SELECT COUNT(DISTINCT coutno_id) FROM arap_VouchWb")).toInt();
            s.db->exec(QStringLiteral("DELETE FROM arap_VouchWb"));
        }

    private:
        QList<int>* m_runs;
    };
    QList<int> runs;
    const auto previous = InstallVoucherMakingHost([&runs] { return std::make_unique<CountingHost>(&runs); });
    QStringList report;
    m_modals->expect(QStringLiteral("frmNoImport"), [&](QWidget& d) {
        GridSheet& grid = static_cast<frmNoImport&>(d).ZORVGrid1();
        for (int i = 1; i < grid.rows(); ++i) report << grid.text(i, 0) + "|" + grid.text(i, 2);
        // Checked inside the report's handler, because after the run the order of vouchers and
        // report could no longer be told.
        EXPECT_EQ(runs, QList<int>{1}) << "the vouchers are made before the report";
        return 0;
    });
    sink().expect("是否立即制单", mb::IdYes);
    FrmRedTJ tj;
    // The dialog is driven directly instead of through the dispatcher, so the automatic mode has
    // to be chosen here, before Start.
    tj.IsAuto = true;
    tj.Start();
    tj.txtDwCode1->setText(third);
    tj.txtDwCode2->setText(who());
    tj.CmdOK();
    InstallVoucherMakingHost(previous);
    EXPECT_EQ(sink().prompts(), QStringList{"是否立即制单"});
    EXPECT_EQ(runs, QList<int>{1});
    // The report follows the partner codes, 007 to 009; in each case the red 25 fits within the
    // blue 40.
    EXPECT_EQ(report, (QStringList{third + "|25.00", second() + "|25.00", who() + "|25.00"}));
    EXPECT_EQ(offsets(), 3);
    // isHidden() reads the bar's own state and, unlike isVisible(), does not depend on the dialog
    // being on screen.
    EXPECT_TRUE(tj.ProgressBar1->isHidden());
    for (const QString& p : {third, second(), who()}) EXPECT_FALSE(lockedByUs(p)) << p.toStdString();
}

// Named instances read as ".../AR" and ".../AP" in the test output, where GoogleTest would
// otherwise number them 0 and 1.
INSTANTIATE_TEST_SUITE_P(BothSides, RedWindowTest, ::testing::Values(Side::AR, Side::AP),
                         [](const auto& info) { return info.param == Side::AP ? std::string("AP") : std::string("AR"); });

}  // namespace
}  // namespace arap::test
