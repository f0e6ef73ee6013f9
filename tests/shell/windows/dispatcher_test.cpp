// The command dispatcher: every command id of both sides through the main
// window's m_oMenu_OnCommand on a real login, with the windows it opens
// recorded by name, and the guards in front of them.
#include "DispatcherFixture.h"
#include "arap-desk/ModuleWindows.h"
#include "platform/db/Db.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/suite/SysInfo.h"
#include "shell/FunctionGuards.h"
#include "shell/windows/Forms.h"
#include "shell/windows/RelativeDesktop.h"

#include <QAction>
#include <QDialog>
#include <QSignalSpy>
#include <QTimer>

namespace arap::test::dispatcher {
namespace {

// Each fixture row is dispatched twice on one login per side: row 10301 runs as "AR10301" and then
// as "ar10301". expectRow() judges both alike, so a comparison that depends on case shows up at
// the second run.
TEST_F(DispatcherTest, EveryCommandOfBothSidesOpensItsFirstWindowInAnyCase)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        if (side == QLatin1String("AP")) {
            // The login of the first pass belongs to AR, so the AP pass needs a new session. The
            // main window goes first, while the session it works on still exists. GoogleTest calls
            // TearDown() once more at the end of the test, so the fixture's TearDown() has to bear
            // being run repeatedly.
            delete m_main.data();
            TearDown();
            // Assigning a default Globals drops whatever the AR session left in it, such as its
            // connection, flags and window registry, before open() fills it for AP.
            g = Globals();
        }
        open(side);
        for (const Expect& e : sideRows(side)) {
            for (const bool lower : {false, true}) {
                QString id = side + QLatin1String(e.id);
                if (lower) id = id.toLower();
                SCOPED_TRACE(id.toStdString());
                reset();
                dispatch(id);
                expectRow(e, side);
                // Checked per row, so that a claim left behind is reported at the command that
                // left it and cannot disturb the rows after it.
                EXPECT_EQ(claimsHeld(), 0);
            }
        }
    }
}

// Runs the whole table with the year flag up. Rows marked yearCheck must be refused with the one
// message and open nothing; the others must pass the same expectRow() as in an open year, so the
// guard is tested from both sides.
TEST_F(DispatcherTest, ACarriedForwardYearRefusesDailyWorkOnlyOnBothSides)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        if (side == QLatin1String("AP")) {
            delete m_main.data();
            TearDown();
            g = Globals();
        }
        open(side);
        // Set after open(), because the AP pass has just replaced g and the flag with it.
        g.gYearClosed = true;
        for (const Expect& e : sideRows(side)) {
            const QString id = side + QLatin1String(e.id);
            SCOPED_TRACE(id.toStdString());
            reset();
            dispatch(id);
            if (e.yearCheck) {
                EXPECT_TRUE(opened.empty());
                ASSERT_EQ(sink().shown().size(), 1u);
                EXPECT_EQ(sink().shown().front().prompt, kYearClosed);
                // The mask leaves out the bits outside 0x70, so the check covers the kind of
                // message and not the other flags combined with it.
                EXPECT_EQ(sink().shown().front().flags & 0x70, mb::Information);
            } else {
                expectRow(e, side);
            }
            EXPECT_EQ(claimsHeld(), 0);
        }
    }
}

// The refused commands run nested: the outer dispatch of AR1020101 is still inside ShowModal()
// while the handler below dispatches the whole table again.
TEST_F(DispatcherTest, NoCommandRunsWhileAModalWindowOfTheModuleIsOpen)
{
    open();
    // The document-type chooser is up: every command, of either side, is
    // refused with the one message and opens nothing.
    g.gWindows->add(QStringLiteral("frmTypeSel"), [this](const WindowRequest&) {
        // The object name ties this dialog to the handler planned under "frmTypeSel" below. The
        // dialog can live on the stack because ShowModal() returns only when it is finished.
        QDialog chooser;
        chooser.setObjectName(QStringLiteral("frmTypeSel"));
        return ShowModal(&chooser);
    });
    // Planned before the outer dispatch, which runs it while the chooser counts as open. What it
    // returns becomes the result of the dialog, so Rejected at its end is what lets the outer
    // command finish.
    modals().expect(QStringLiteral("frmTypeSel"), [this](QWidget&) -> int {
        for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
            for (const Expect& e : sideRows(side)) {
                const QString id = side + QLatin1String(e.id);
                SCOPED_TRACE(id.toStdString());
                reset();
                dispatch(id);
                EXPECT_TRUE(opened.empty());
                EXPECT_EQ(sink().prompts(), QStringList{kModalOpen});
            }
        }
        reset();
        // A command that only switches the command tree and opens no window is held back as well.
        dispatch(QStringLiteral("FIXME"));
        EXPECT_EQ(sink().prompts(), QStringList{kModalOpen});
        return int(QDialog::Rejected);
    });
    dispatch(QStringLiteral("AR1020101"));
    // Once it has closed, commands run again.
    reset();
    // This command was refused inside the handler a moment ago. That it opens its window now shows
    // that the modal state ended with the dialog.
    dispatch(QStringLiteral("AR10301"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().name, QStringLiteral("FrmFindFP"));
}

// A second session takes the claim of a row, the command is tried, and the claim is released
// before the next row. The refusal has to name the holder, so the user knows whom to ask.
TEST_F(DispatcherTest, AClaimHeldByAnotherSessionRefusesTheCommandWithTheHoldersName)
{
    open();
    // The rival works on the same side, but as another user on another machine, so its claims
    // count as foreign to the session under test.
    auto rival = env.login(QStringLiteral("other"), QStringLiteral("AR"), QDate(), QStringLiteral("PC-OTHER"));
    ASSERT_TRUE(rival);
    for (const Expect& e : sideRows(QStringLiteral("AR"))) {
        const QString claim = claimOf(e, QStringLiteral("AR"));
        // Shared claims (the receipt card) admit several sessions; the
        // settings pages are tried quietly one after the other.
        if (claim.isEmpty() || claim == QLatin1String("AR22101") || claim == QLatin1String("AR0401")) continue;
        const QString id = QStringLiteral("AR") + QLatin1String(e.id);
        SCOPED_TRACE(id.toStdString());
        // Asserted, because without the rival's claim in place the command would open its window
        // and the checks below would fail for the wrong reason.
        ASSERT_TRUE(rival->FunctionClaim(claim, kClaimTake)) << rival->LastErrorText().toStdString();
        reset();
        dispatch(id);
        EXPECT_TRUE(opened.empty());
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_TRUE(sink().shown().front().prompt.contains(QStringLiteral("李会计")))
            << sink().shown().front().prompt.toStdString();
        // The rival still holds its claim at this point, so this count covers the session under
        // test alone: a refused command must not keep anything for itself.
        EXPECT_EQ(claimsHeld(), 0);
        // Released before the next row, since a claim such as month-end also shuts out other
        // functions and would blur which claim caused a refusal.
        rival->FunctionClaim(claim, kClaimRelease);
    }
    // Month-end held elsewhere excludes every other function of the side.
    ASSERT_TRUE(rival->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    reset();
    // Receipt entry has a claim that several sessions may share, yet it is refused here, because
    // the rival's month-end claim stands against the whole side.
    dispatch(QStringLiteral("AR1020201"));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(sink().shown().size(), 1u);
}

// The settings command has no single claim of its own: it goes through the claims of its pages and
// opens the window on the first one it gets. Only when none is granted does the user see a
// message, and then just one, not one per page.
TEST_F(DispatcherTest, InitialSettingsOpensThePageOfTheFirstClaimGranted)
{
    struct Case {
        const char* name;
        QStringList rights;
        const char* side;
        bool simpleModel;
        const char* page;  // null: refused
        bool heldElsewhere = false;  // every page's claim held by another session
    };
    // With the right AR0405 alone the window must open on "SetBad". In the simple model AR0301
    // leads to no page, so that user is refused. For AP the right AP0405 has no page behind it
    // either, and the search goes on to AP0404, "SetAlarm".
    const Case cases[] = {
        {"every right", {QStringLiteral("AR10101")}, "AR", false, "ywkm"},
        {"bad debts only", {QStringLiteral("AR0405")}, "AR", false, "SetBad"},
        {"aging only", {QStringLiteral("AR0403")}, "AR", false, "SetZl"},
        {"alarms only", {QStringLiteral("AR0404")}, "AR", false, "SetAlarm"},
        {"document types only", {QStringLiteral("AR0301")}, "AR", false, "SetDj"},
        {"document types, simple model", {QStringLiteral("AR0301")}, "AR", true, nullptr},
        {"every page in use elsewhere", {QStringLiteral("AR10101")}, "AR", false, nullptr, true},
        {"payables have no bad-debt page", {QStringLiteral("AP0405"), QStringLiteral("AP0404")}, "AP", false,
         "SetAlarm"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new user for each case, u1, u2 and so on, keeps the rights given in earlier cases out
        // of the later ones.
        const QString user = QStringLiteral("u%1").arg(++n);
        env.addUser(user, user, c.rights);
        auto acc = env.account();
        // Written for every case with either '1' or '0', so that the simple model of one case does
        // not carry over into the next.
        acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = 'SysAppStyle'"),
                  {c.simpleModel ? QStringLiteral("1") : QStringLiteral("0"), QString::fromLatin1(c.side)});
        // On the first case no window exists yet and there is nothing to take down. From the
        // second on, the previous user's session has to go before open() can log the next one in.
        if (m_main) {
            delete m_main.data();
            TearDown();
            g = Globals();
        }
        open(QLatin1String(c.side), user);
        auto rival = env.login(QStringLiteral("other"), QLatin1String(c.side), QDate(), QStringLiteral("PC-OTHER"));
        if (c.heldElsewhere) {
            // All five page claims are taken, so the user's full rights do not help: whichever
            // page is tried first, its claim is gone.
            for (const char* page : {"0401", "0405", "0403", "0404", "0301"}) {
                ASSERT_TRUE(rival->FunctionClaim(QLatin1String(c.side) + QLatin1String(page), kClaimTake));
            }
        }
        reset();
        dispatch(QLatin1String(c.side) + QStringLiteral("10101"));
        if (!c.page) {
            EXPECT_TRUE(opened.empty());
            // The same text answers a missing right, a page left out by the simple model and pages
            // in use elsewhere.
            EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("您没有执行[初始设置]的权利！")});
            EXPECT_EQ(claimsHeld(), 0);
            continue;
        }
        ASSERT_EQ(opened.size(), 1u);
        // The page travels to the window as the member "NodeClick"; the window name alone would
        // not tell which page was chosen.
        EXPECT_EQ(opened.front().members.value(QStringLiteral("NodeClick")).toString(), QLatin1String(c.page));
        EXPECT_TRUE(opened.front().claimHeld);
        // Claims were tried quietly.
        EXPECT_TRUE(sink().shown().empty());
    }
}

// Rights work in both directions along the function tree. The clerk's AR10201 covers AR1020101
// beneath it, and AR0403, one of the settings pages, is enough to open AR10101 above it.
TEST_F(DispatcherTest, ACommandNeedsARightOnItAboveItOrBelowIt)
{
    env.addUser(QStringLiteral("clerk"), QStringLiteral("刘洋"), {QStringLiteral("AR10201"), QStringLiteral("AR0403")});
    open(QStringLiteral("AR"), QStringLiteral("clerk"));
    struct Case {
        const char* id;
        const char* window;  // null: refused
        const char* function;
    };
    // AR10210 passes with no right at all because the function list does not know it. AP1020101
    // has the same digits as a granted AR command and is still refused, since rights belong to one
    // side.
    const Case cases[] = {
        {"AR1020101", "frmTypeSel", nullptr},           // below the granted group
        {"AR10101", "frmKmset", nullptr},               // a page below it is granted
        {"AR1010307", nullptr, "客户档案"},             // master data: not granted
        {"AR10301", nullptr, "发票查询"},
        {"AR10210", "frmVouchTJ", nullptr},             // outside the function list
        {"AP1020101", nullptr, "应付单据录入"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        reset();
        dispatch(QLatin1String(c.id));
        if (c.window) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened.front().name, QLatin1String(c.window));
            EXPECT_TRUE(sink().shown().empty());
        } else {
            EXPECT_TRUE(opened.empty());
            // fromUtf8 is needed here, as the function names are Chinese literals held in a plain
            // char pointer; QLatin1String would garble them. The other fields are plain ASCII.
            EXPECT_EQ(sink().prompts(),
                      QStringList{QStringLiteral("您没有[%1]的权限，不能执行此项功能。").arg(QString::fromUtf8(c.function))});
        }
        EXPECT_EQ(claimsHeld(), 0);
    }
}

TEST_F(DispatcherTest, CancelClosingOpensOnlyAfterAMonthWasClosed)
{
    open();
    // GetAccInfo with 202 is the call that SetMaxCloseMonth() names in its failure text. Here it
    // serves to record month 2 as closed, without going through a month-end.
    QVariant month = 2;
    ASSERT_TRUE(login->GetAccInfo(202, month));
    // The value was set through the login, so the session's SysInfo is refreshed before the
    // dispatcher asks it for the last closed month.
    g.gSysInfo->Refresh();
    reset();
    dispatch(QStringLiteral("AR1050302"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().name, QStringLiteral("frmQXJZ"));
    EXPECT_TRUE(opened.front().modal);
    EXPECT_EQ(opened.front().claim, QStringLiteral("AR0806"));
    EXPECT_TRUE(opened.front().claimHeld);
}

// Traces the month counter: with a start in April and nothing closed, the first call gives 4, the
// start month itself, and the second gives 5. The login date in June plays no part in the result.
TEST_F(DispatcherTest, SetMaxCloseMonthRecordsTheNextMonthFromTheFirstPeriodOn)
{
    {
        auto acc = env.account();
        SetSystemStartDate(*acc, QStringLiteral("AR"), QDate(2025, 4, 1));
    }
    open(QStringLiteral("AR"), QStringLiteral("boss"), QDate(2025, 6, 15));
    // Nothing closed yet: the first month closed is the start period.
    ASSERT_TRUE(SetMaxCloseMonth());
    EXPECT_EQ(g.gSysInfo->LastClosedPeriod(), 4);
    ASSERT_TRUE(SetMaxCloseMonth());
    EXPECT_EQ(g.gSysInfo->LastClosedPeriod(), 5);
    EXPECT_TRUE(sink().shown().empty());

    // A logged-out login makes GetAccInfo fail, which is the easiest way into the error branch:
    // the function returns False and shows the text itself, so a caller need not report it again.
    login->LogOut();
    EXPECT_FALSE(SetMaxCloseMonth());
    EXPECT_EQ(sink().prompts(),
              QStringList{QStringLiteral(
                  "设置最大结账月失败,错误原因为[Login对象的GetAccInfo(202,vValue)方法返回False。]")});
}

// The fields of the line are separated by a TAB. "FromFunction=X\t1024" yields the text "1024",
// not a number, and with fewer than two fields LinkID stays an invalid QVariant instead of an
// empty string.
TEST_F(DispatcherTest, ReceiptEntryTakesTheKeyFromTheSecondFieldOfTheCommandLine)
{
    open();
    struct Case {
        const char* name;
        QString line;
        QVariant link;
    };
    const Case cases[] = {
        {"no command line", QString(), QVariant()},
        {"one field", QStringLiteral("FromFunction=X"), QVariant()},
        {"two fields", QStringLiteral("FromFunction=X\t1024"), QVariant(QStringLiteral("1024"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        dispatch(QStringLiteral("AR1020201"), c.line);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened.front().members.value(QStringLiteral("LinkID")), c.link);
        // Taking out the key does not use up the line: the window still receives it whole.
        EXPECT_EQ(opened.front().cmdLine, c.line);
    }
}

TEST_F(DispatcherTest, ReconciliationNeedsTheGeneralLedgerStarted)
{
    {
        auto acc = env.account();
        // A null date stands for a ledger that has not been started. It is written before open(),
        // so the session begins with it.
        SetSystemStartDate(*acc, QStringLiteral("GL"), QDate());
    }
    open();
    reset();
    dispatch(QStringLiteral("AR1040205"));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("总账系统尚未启用，不能执行此功能！")});
}

// The dispatcher stops the timer for a command and starts it again at the end when gPortal is set.
// A command that leaves early skips that restart, and the steps below go through which refusals do
// so.
TEST_F(DispatcherTest, InAPortalStartTheTimerRunsAgainUnlessTheCommandStoppedEarly)
{
    open();
    g.gPortal = true;
    // Started by hand, so that an inactive timer after a command proves the command stopped it.
    m_main->Timer1->start();
    dispatch(QStringLiteral("AR10301"));
    EXPECT_TRUE(m_main->Timer1->isActive());
    EXPECT_TRUE(m_main->windowState() & Qt::WindowMaximized);

    g.gYearClosed = true;
    reset();
    dispatch(QStringLiteral("AR1020101"));
    EXPECT_FALSE(m_main->Timer1->isActive());
    g.gYearClosed = false;

    // A refused claim of month-end leaves it stopped too; other refusals do not.
    auto rival = env.login(QStringLiteral("other"), QStringLiteral("AR"), QDate(), QStringLiteral("PC-OTHER"));
    ASSERT_TRUE(rival->FunctionClaim(QStringLiteral("AR0507"), kClaimTake));
    // The year refusal has left the timer off, so it is started again; otherwise the next check
    // could not tell a timer left running from one started again.
    m_main->Timer1->start();
    reset();
    dispatch(QStringLiteral("AR10207"));
    EXPECT_TRUE(m_main->Timer1->isActive());
    rival->FunctionClaim(QStringLiteral("AR0507"), kClaimRelease);
    ASSERT_TRUE(rival->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    reset();
    dispatch(QStringLiteral("AR1050301"));
    EXPECT_EQ(sink().shown().size(), 1u);
    EXPECT_FALSE(m_main->Timer1->isActive());

    // Outside a portal start the timer stays off.
    g.gPortal = false;
    // Month-end is released first, so the last command runs to its normal end. The timer is
    // already off here, and the check is that such an end does not start it without gPortal.
    rival->FunctionClaim(QStringLiteral("AR0509"), kClaimRelease);
    dispatch(QStringLiteral("AR10301"));
    EXPECT_FALSE(m_main->Timer1->isActive());
}

TEST_F(DispatcherTest, FixMeAndCloseMeSwitchTheCommandTreeAndItsMenuItem)
{
    open();
    // Created before the first dispatch, because a spy records only the signals sent after it
    // exists.
    QSignalSpy shown(m_main.data(), &frmMain::commandTreeShown);
    QAction* item = m_main->action(QStringLiteral("mnuTree"));
    ASSERT_TRUE(IsTreeShown());
    dispatch(QStringLiteral("fixme"));
    EXPECT_FALSE(IsTreeShown());
    EXPECT_FALSE(item->isChecked());
    // The item loses its check mark but stays enabled; otherwise the menu could not bring the tree
    // back.
    EXPECT_TRUE(item->isEnabled());
    dispatch(QStringLiteral("CLOSEME"));
    EXPECT_TRUE(IsTreeShown());
    EXPECT_TRUE(item->isChecked());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_FALSE(shown.at(0).at(0).toBool());
    EXPECT_TRUE(shown.at(1).at(0).toBool());
    // The menu item does the same.
    item->trigger();
    EXPECT_FALSE(IsTreeShown());
    EXPECT_FALSE(shown.last().at(0).toBool());
}

// Goes from an empty registry to the real windows. The claim comes before the window is looked up,
// so a window that is not registered must give the claim back, just as a cancelled dialog does,
// while an open card keeps it.
TEST_F(DispatcherTest, AFunctionNotYetProvidedSaysSoAfterItsClaimAndGivesTheClaimBack)
{
    open();
    // A command whose window nobody registered.
    g.gWindows = std::make_shared<WindowRegistry>();
    for (const char* id : {"AR1040304"}) {
        SCOPED_TRACE(id);
        reset();
        dispatch(QLatin1String(id));
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("此功能暂未提供。"));
        EXPECT_TRUE(sink().shown().front().plain);
        EXPECT_EQ(claimsHeld(), 0);
    }
    // From here on the real module windows answer, and the same AR1040304 that was not provided
    // above shows its dialog at the end.
    RegisterModuleWindows(*g.gWindows);
    // The receipt entry opens its card, which holds the claim until it closes.
    reset();
    dispatch(QStringLiteral("AR1020201"));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    QWidget* receipts = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("frmCloseLr") && t->isVisible()) receipts = t;
    ASSERT_TRUE(receipts);
    // The card is modeless, so dispatch() has returned while the claim is still held; its life is
    // tied to the window, not to the command.
    EXPECT_EQ(claimsHeld(), 1);
    receipts->close();
    // Closing may leave work in the event queue, so it is run before the claims are counted.
    QApplication::processEvents();
    EXPECT_EQ(claimsHeld(), 0);
    // The year refusal comes before it.
    g.gYearClosed = true;
    reset();
    dispatch(QStringLiteral("AR10207"));
    EXPECT_EQ(sink().prompts(), QStringList{kYearClosed});
    g.gYearClosed = false;
    // The archive editors are there.
    modals().expect(QStringLiteral("frmArchiveCustomer"), int(QDialog::Rejected));
    reset();
    dispatch(QStringLiteral("AR1010307"));
    EXPECT_TRUE(sink().shown().empty());
    EXPECT_EQ(modals().shown(), QStringList{QStringLiteral("frmArchiveCustomer")});
    // The bill design opens the card templates, the bill set-up the
    // numbering rules; each one's claim ends with it.
    for (const auto& [id, window] : {std::pair{"AR10104", "frmBillDesign"}, std::pair{"AR10108", "frmNumberRule"}}) {
        SCOPED_TRACE(id);
        reset();
        modals().expect(QLatin1String(window), int(QDialog::Rejected));
        dispatch(QLatin1String(id));
        EXPECT_TRUE(sink().shown().empty());
        EXPECT_EQ(modals().shown().last(), QLatin1String(window));
        EXPECT_EQ(claimsHeld(), 0);
    }
    // The forecast shows its condition dialog; cancelled, its claim is back.
    reset();
    modals().expect(QStringLiteral("frmSkyc"), int(QDialog::Rejected));
    dispatch(QStringLiteral("AR1040304"));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(modals().shown().last(), QStringLiteral("frmSkyc"));
    EXPECT_EQ(claimsHeld(), 0);
}

// Settings are read again at the start of a command, not only at login. The test saves a document
// under the old option, changes the option from outside, runs an unrelated command and then
// audits, to see the new option decide the posting date.
TEST_F(DispatcherTest, AnOptionAnotherUserSavedCountsFromTheNextCommand)
{
    env.account()->exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES "
                                       "('C001', '华东机电', '华东', 1)"));
    open();
    // A document of 2 March; the login date is 15 March.
    ApVouchBO bo;
    std::shared_ptr<Db> conn = g.gDb.Conn;
    std::shared_ptr<SysInfo> info = g.gSysInfo;
    QString err;
    ASSERT_TRUE(bo.init(*g.gLogin, conn, info, err)) << err.toStdString();
    QDomDocument head, body;
    int vtId = 0;
    ASSERT_TRUE(bo.load(loadCondition(0, QString(), true, QStringLiteral("R0"), 0), head, body, vtId, err));
    ASSERT_TRUE(bo.fieldChange(headCell(QStringLiteral("cDwCode"), QStringLiteral("C001")), head, body, err)) << err.toStdString();
    // The date differs from the login date on purpose: with equal dates the posting date would not
    // show which of the two was used.
    ASSERT_TRUE(bo.fieldChange(headCell(QStringLiteral("dVouchDate"), QStringLiteral("2025-03-02")), head, body, err))
        << err.toStdString();
    ASSERT_TRUE(bo.fieldChange(headCell(QStringLiteral("iAmount_f"), QStringLiteral("500")), head, body, err)) << err.toStdString();
    {
        Transaction t(*conn);
        ASSERT_TRUE(bo.save(head, body, err, true)) << err.toStdString();
        t.commit();
    }
    const QString link = conn->scalar(QStringLiteral("SELECT cLink FROM Ap_Vouch")).toString();

    // Another user posts on the login date from now on, with customer rights.
    env.account()->exec(QStringLiteral("UPDATE AccInformation SET cValue = CASE cName WHEN 'RegDateRefer' THEN '1' ELSE 'True' END "
                                       "WHERE cSysID = 'AR' AND cName IN ('RegDateRefer', 'CustAuthCtrl')"));
    // The change went in over another connection, and the running session still works with its old
    // values. This guards the later checks, which would prove nothing if the options had been on
    // already.
    EXPECT_EQ(SessionOf(g).regDateRefer, 0);
    EXPECT_FALSE(login->DataRightsOn(QStringLiteral("Customer")));
    dispatch(QStringLiteral("AR10301"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(SessionOf(g).regDateRefer, 1);
    EXPECT_TRUE(login->DataRightsOn(QStringLiteral("Customer")));

    // The card this command opens audits on the new basis.
    ApVouchBO card;
    ASSERT_TRUE(card.init(*g.gLogin, conn, info, err)) << err.toStdString();
    QString text;
    {
        Transaction t(*conn);
        // Read after the save, so audit() gets the version the stored row has now.
        const QString version = conn->scalar(QStringLiteral("SELECT Zorvts FROM Ap_Vouch WHERE cLink = ?"), {link}).toString();
        ASSERT_TRUE(card.audit(auditCondition(link, version, QStringLiteral("R0"), conn->scalar(QStringLiteral("SELECT cVouchID FROM Ap_Vouch")).toString()), text))
            << text.toStdString();
        t.commit();
    }
    // Posted on the login date, 15 March. Under the old setting the entry would have carried the
    // document's own date, 2 March.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT dRegDate FROM Ap_Detail WHERE cFlag = 'AR' AND cVouchType = 'R0'")).toDate(),
              QDate(2025, 3, 15));
}

}  // namespace
}  // namespace arap::test::dispatcher
