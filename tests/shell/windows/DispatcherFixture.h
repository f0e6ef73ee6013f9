/*
 * Supplies expectation tables, a login environment and recorders that stand in for the real
 * windows. SetUp prepares users and account data; a test then calls open, which installs a login
 * in the fixture's Globals, registers a recorder for each expected window name and creates
 * frmMain. dispatch hands a command id to that form, the recorder adds an Opened entry, and
 * expectRow compares the entry, or the message in the sink, with an Expect row. Between two
 * commands reset has to run, because expectRow demands exactly one window or one message.
 */
#pragma once
// The command dispatcher on a real login: what each command of both sides
// is expected to open, and the main window with the windows it opens
// recorded by name.
#include "WindowTestFixture.h"
#include "platform/docsvc/DocXml.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/Login.h"
#include "shell/LoginSession.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/LoginEnv.h"
#include "support/MessageShot.h"

#include <QApplication>

// Names of their own, apart from the other window tests of the program.
namespace arap::test::dispatcher {

// The texts have to match to the character: this one has a full-width comma, the next one an ASCII
// comma.
inline const QString kYearClosed = QStringLiteral("本年度数据已结转下年，不能进入此功能。");
inline const QString kModalOpen = QStringLiteral("有其他未确认的功能,请先确认后再试");
inline const QString kSetup = QStringLiteral("请您先进行坏账的初始设置");

// What a command is expected to do, written down from the command table of
// the function list, independently of the dispatcher's own table.
struct Expect {
    const char* id;
    const char* window;  // null: a message instead (see message)
    // Rows are filled by position, so a new field belongs at the end, and a row with a message
    // spells out everything before it. A row with only an id and a window expects a modal window
    // without a claim.
    bool modal = true;
    const char* claim = nullptr;  // held while the window opens
    bool yearCheck = false;
    // Only the members listed here are compared; the window may be given others as well.
    QVariantMap members = {};
    const char* message = nullptr;
};

// Commands 1020301 and 1020302 open the same window, FrmHxTJ, so only IsAuto in these two sets
// tells them apart.
inline const QVariantMap kManual{{QStringLiteral("IsAuto"), false}, {QStringLiteral("CancelMode"), 1},
                          {QStringLiteral("bSameHx"), true}};
inline const QVariantMap kAuto{{QStringLiteral("IsAuto"), true}, {QStringLiteral("CancelMode"), 1},
                        {QStringLiteral("bSameHx"), true}};

// Rows both sides share; "@" stands for the side's system id.
inline const std::vector<Expect>& commonRows()
{
    // Built once at the first call and handed out by reference. The id is the key, not the window:
    // 10304 and 106 both open frmPZ.
    static const std::vector<Expect> rows = {
        {"10101", "frmKmset", false, "@0401", false, {{QStringLiteral("NodeClick"), QStringLiteral("ywkm")}}},
        {"1010201", "DistrictClass.IDistrictClass"},
        {"1010202", "InvenClass.IInvenClass"},
        {"1010301", "WbSet.clsWbSet", true, "AS028Q"},
        {"1010302", "Depart.IDepart"},
        {"1010303", "Inventory.IIventory"},
        {"1010304", "SettleStyle.ISettleStyle"},
        {"1010305", "PayCondition.IPayCon"},
        {"1010306", "Person.IPerson"},
        {"1010308", "KmSet.clsKMSet", true, "AS027Q"},
        {"10104", "BillDesign.clsBillDesign", true, "AS033", false, {{QStringLiteral("iBillKind"), 1}}},
        {"10105", "UserDef.IUserDef"},
        {"10108", "ZorvBillComponent.clsBillComponent"},
        {"10106", "frmbFilter"},
        {"10107", "frmAccParaSet", true, "@0808"},
        {"1020101", "frmTypeSel", true, nullptr, true, {{QStringLiteral("bFirst"), false}}},
        {"1020102", "frmVouchTJ", true, nullptr, true},
        {"1020103", "frmBalanceQuery", true, nullptr, true},
        {"1020202", "frmCloseTJ", true, nullptr, true},
        {"1020301", "FrmHxTJ", true, nullptr, true, kManual},
        {"1020302", "FrmHxTJ", true, nullptr, true, kAuto},
        {"10204", "frmPjFind"},
        {"1020501", "frmBZ", true, "@050504", true},
        {"1020502", "frmYscys", true, "@050501", true},
        {"1020503", "frmYscyf", true, "@050502", true},
        {"102050401", "FrmRedTJ", true, nullptr, true, {{QStringLiteral("IsAuto"), false}}},
        {"102050402", "FrmRedTJ", true, nullptr, true, {{QStringLiteral("IsAuto"), true}}},
        {"10207", "FrmHdsy", true, "@0507", true},
        {"10208", "frmZdCX", true, nullptr, true},
        {"10502", "frmCancelTJ", true, nullptr, true},
        {"10301", "FrmFindFP"},
        {"10302", "FrmFindDJ"},
        {"10303", "FrmFindJSD"},
        {"10304", "frmPZ"},
        {"106", "frmPZ"},
        {"10305", "frmAlertTJ"},
        {"10306", "frmAlertXyTJ"},
        {"10307", "ShowCancelDetail", false},
        {"10401", "frmTableManager", false},
        {"1040201", "ShowTotalReport", false},
        {"1040202", "ShowBalanceReport", false},
        {"1040203", "ShowDetailReport", false},
        {"1040204", "ShowStatementReport", false},
        {"1040205", "frmDZTJ"},
        {"1040301", "RunAgeAnalysis", false},
        {"1040302", "FrmYSSKFX1", true, nullptr, false, {{QStringLiteral("SCXform"), QStringLiteral("FrmYSSKFX2")}}},
        {"1040303", "FrmYSQKFX1"},
        {"1040304", "frmSkyc"},
        {"1040401", "FrmYETJKH", true, nullptr, false, {{QStringLiteral("SCXform"), QStringLiteral("FrmYEKMMXZ")}}},
        {"1040402", "FrmYETJKH", true, nullptr, false, {{QStringLiteral("SCXform"), QStringLiteral("FrmYEKMCX")}}},
        {"10501", nullptr, false, nullptr, false, {}, "此项功能未启用！\n请在 设置 ▸ 选项 的“常规”页勾选“是否远程使用”，填写两位数字的“远程标志号”"},
        {"1050301", "frmEnd", true, "@0509"},
        {"1050302", nullptr, false, "@0806", false, {}, "本年度没有结账"},
    };
    return rows;
}

// Works on a copy of the shared rows, so the additions for one side never reach the other. An id
// may mean different things on each side: 10210 opens frmVouchTJ for AR but FrmExportData for AP,
// which is why such rows cannot move to commonRows. Anything other than AR gets the AP rows.
inline std::vector<Expect> sideRows(const QString& side)
{
    std::vector<Expect> rows = commonRows();
    if (side == QLatin1String("AR")) {
        rows.push_back({"1010203", "CustomerClass.ICustomerClass"});
        rows.push_back({"1010307", "Customer.clsCustomer"});
        // Both sides open frmCloseLr under this id; the members tell them apart, AR_R with 48 here
        // and AP_P with 49 below.
        rows.push_back({"1020201", "frmCloseLr", false, "@22101", true,
                        {{QStringLiteral("sCardNum"), QStringLiteral("AR_R")},
                         {QStringLiteral("iVoucherState"), 0},
                         {QStringLiteral("cVouchType"), QStringLiteral("48")}}});
        rows.push_back({"10210", "frmVouchTJ", true, nullptr, true});
        rows.push_back({"10209", "FrmExportData", true, nullptr, true});
        rows.push_back({"1020601", "frmBpre", false, "AR050601", true,
                        {{QStringLiteral("Caption"), QStringLiteral("应收账款百分比法")}}});
        rows.push_back({"1020602", "frmBoccur", true, "AR050602", true});
        rows.push_back({"1020603", "frmBback", true, "AR050603", true});
        rows.push_back({"1020604", "frmBfind", false, "AR050604"});
    } else {
        rows.push_back({"1010203", "VendorCls.IVenClass"});
        rows.push_back({"1010307", "Vendor.IVendor"});
        rows.push_back({"1020201", "frmCloseLr", false, "@22101", true,
                        {{QStringLiteral("sCardNum"), QStringLiteral("AP_P")},
                         {QStringLiteral("iVoucherState"), 0},
                         {QStringLiteral("cVouchType"), QStringLiteral("49")}}});
        rows.push_back({"10211", "frmVouchTJ", true, nullptr, true});
        rows.push_back({"10210", "FrmExportData", true, nullptr, true});
        rows.push_back({"10209", "frmFilter", true, nullptr, true});
    }
    return rows;
}

// For the side AP, @0401 becomes AP0401, while a claim without the mark, such as AS028Q, passes
// unchanged. A row without a claim gives an empty string, which expectRow takes to mean that
// nothing may be held.
inline QString claimOf(const Expect& e, const QString& side)
{
    QString c = e.claim ? QString::fromLatin1(e.claim) : QString();
    if (c.startsWith(QLatin1Char('@'))) c = side + c.mid(1);
    return c;
}

// What a recorder saw at the moment a window was requested. It is a copy, so it can still be
// compared after the claim has been given back.
struct Opened {
    QString name;
    bool modal = false;
    QVariantMap members;
    QString claim;
    // Stays false for a request without a claim too, so it says something only when claim is not
    // empty.
    bool claimHeld = false;
    QString cmdLine;
    QStringList held;  // every claim of the session while the window opened
};

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.addUser(QStringLiteral("boss"), QStringLiteral("王主管"), {}, true);
        env.addUser(QStringLiteral("other"), QStringLiteral("李会计"), {}, true);
        auto acc = env.account();
        SetSystemStartDate(*acc, QStringLiteral("GL"), QDate(2025, 1, 1));
        // Bad-debt parameters of the percentage-of-balance method (1, the
        // default method).
        acc->insertRow(QStringLiteral("Ar_BadPara"),
                       {{QStringLiteral("iJtStyle"), 1}, {QStringLiteral("nJtRate"), 0.005}});
    }
    void TearDown() override
    {
        // Null when open stopped early or the form is already gone, so a test that failed halfway
        // can still be torn down.
        if (m_main) {
            m_main->setMailListOpen(false);
            delete m_main.data();
        }
        // open creates the sink and the modal runner together, so one check covers both.
        if (m_sink) {
            m_sink->verifyPlanUsed();
            m_modals->verifyPlanUsed();
        }
        // Released only after the main form is deleted, so the form's destructor still runs with
        // the fixture's Globals in place.
        m_scope.reset();
        // deleteLater only queues the deletion. Sending the deferred deletes right away keeps
        // leftover windows from reaching the next test.
        for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A session of the user on the side with the main window loaded and
    // every first window recorded instead of shown.
    void open(const QString& side = QStringLiteral("AR"), const QString& user = QStringLiteral("boss"),
              const QDate& date = QDate())
    {
        login = env.login(user, side, date);
        // A failed ASSERT returns from open only, not from the test that called it. The main form
        // has not been created at that point.
        ASSERT_TRUE(login) << env.lastError().toStdString();
        QString reason;
        ASSERT_TRUE(InstallLogin(g, login, &reason)) << reason.toStdString();
        g.sysId = side;
        // The scripted sink, the modal runner and the registry are set before frmMain is built, so
        // they are already in place while its constructor runs.
        m_sink = std::make_shared<ScriptedSink>();
        m_modals = std::make_shared<ScriptedModal>();
        g.messageSink = m_sink;
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        m_scope = std::make_unique<GlobalsScope>(g);
        // The names of both sides are registered whatever side is logged in, so a window of the
        // wrong side shows up as a wrong name in the record. Many names repeat, and add is then
        // called again with an equivalent recorder.
        for (const QString& side2 : {QStringLiteral("AR"), QStringLiteral("AP")})
            for (const Expect& e : sideRows(side2))
                if (e.window) record(QString::fromLatin1(e.window));
        // These two windows appear in no table row, so they have to be named separately.
        for (const char* extra : {"frmAge2", "frmQXJZ"}) record(QLatin1String(extra));
        m_main = new frmMain;
        g.gMainForm = m_main.data();
    }

    // Registers a handler that notes the request in opened and shows nothing. It captures the
    // fixture, so it may run only while the fixture is alive.
    void record(const QString& name)
    {
        g.gWindows->add(name, [this, name](const WindowRequest& r) {
            // heldClaims has to run here, before the release below; read later, the list would
            // lack the window's own claim.
            Opened o{name, r.modal, r.members, r.claim, false, r.cmdLine, heldClaims()};
            if (!r.claim.isEmpty()) {
                o.claimHeld = heldHere(r.claim);
                // The window closes at once and gives its claim back.
                clsTaskEnd(r.claim);
            }
            opened.push_back(o);
            return 1;
        });
    }
    // Filters by session as well as by claim, so the same claim held by another login does not
    // count.
    bool heldHere(const QString& claim)
    {
        return env.sys()
                   .scalar(QStringLiteral("SELECT count(*) FROM arap_Claim WHERE cClaim = ? AND iSession = ?"),
                           {claim, login->SessionId()})
                   .toInt()
            > 0;
    }
    // The query sets no order. That does not matter to expectRow, which accepts one claim at most.
    QStringList heldClaims()
    {
        QStringList out;
        const RecordSet rs = env.sys().query(QStringLiteral("SELECT cClaim FROM arap_Claim WHERE iSession = ?"),
                                             {login->SessionId()});
        for (int i = 0; i < rs.recordCount(); ++i) out << rs.at(i, 0).toString();
        return out;
    }
    // Called after dispatch, this no longer counts a claim that the recorder has given back.
    int claimsHeld()
    {
        return env.sys()
            .scalar(QStringLiteral("SELECT count(*) FROM arap_Claim WHERE iSession = ?"), {login->SessionId()})
            .toInt();
    }
    // Does what a real window would do on closing. Without it the claim would still be held at the
    // next command and appear in that command's held list.
    void clsTaskEnd(const QString& claim) { login->FunctionClaim(claim, kClaimRelease); }

    // Enters at the form's menu handler, so no menu has to be clicked. If the window request
    // carries cmdLine on, the recorder keeps it in Opened.
    void dispatch(const QString& id, const QString& cmdLine = QString())
    {
        m_main->m_oMenu_OnCommand(id, QString(), QString(), cmdLine);
    }

    // The command did what the row says: one window (with its members and
    // claim) or one message.
    void expectRow(const Expect& e, const QString& side)
    {
        // A message row ends in this branch, so its claim and members are not compared: for
        // 1050302 only the text counts, not @0806.
        if (!e.window) {
            ASSERT_TRUE(opened.empty()) << opened.front().name.toStdString();
            ASSERT_EQ(sink().shown().size(), 1u);
            // A refusal may go on with its next step after the message.
            EXPECT_TRUE(sink().shown().front().prompt.startsWith(QString::fromUtf8(e.message)))
                << sink().shown().front().prompt.toStdString();
            // The picture is taken on one side only, since the same row is shared by both and a
            // second run would use the same file name.
            if (QString::fromUtf8(e.message).startsWith(QStringLiteral("此项功能未启用")) && side == QLatin1String("AR"))
                SnapMessage(sink().shown().front(), "remote-off-refusal.png");
            return;
        }
        // When no window opened, a refusal is the likely reason, so the failure text lists the
        // messages shown.
        ASSERT_EQ(opened.size(), 1u) << "messages: " << sink().prompts().join(QLatin1Char('|')).toStdString();
        const Opened& o = opened.front();
        EXPECT_EQ(o.name, QString::fromLatin1(e.window));
        EXPECT_EQ(o.modal, e.modal);
        // A member missing from the request reads as an invalid variant and so fails against the
        // expected value.
        for (auto it = e.members.cbegin(); it != e.members.cend(); ++it)
            EXPECT_EQ(o.members.value(it.key()), it.value()) << it.key().toStdString();
        // The claim was held while the window opened and nothing else was.
        const QString claim = claimOf(e, side);
        // Comparing the whole list catches a missing claim as well as an extra one: 10107 on AR
        // must hold exactly AR0808.
        EXPECT_EQ(o.held, claim.isEmpty() ? QStringList() : QStringList{claim});
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    }

    // Clears the records only; the login, the main form and any claim still held carry over to the
    // next command.
    void reset()
    {
        opened.clear();
        sink().clear();
    }

    // Valid only after open has created the sink, and the same goes for modals; neither accessor
    // tests for null.
    ScriptedSink& sink() { return *m_sink; }
    ScriptedModal& modals() { return *m_modals; }

    // Declared first and therefore destroyed last, after the Globals and the login that were made
    // from it.
    LoginEnv env;
    Globals g;
    std::shared_ptr<Login> login;
    std::vector<Opened> opened;
    // Becomes null by itself when the form is destroyed elsewhere, so TearDown cannot delete it
    // twice.
    QPointer<frmMain> m_main;

private:
    std::shared_ptr<ScriptedSink> m_sink;
    std::shared_ptr<ScriptedModal> m_modals;
    std::unique_ptr<GlobalsScope> m_scope;
};

}  // namespace arap::test::dispatcher
