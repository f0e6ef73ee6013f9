// The command dispatcher: every command id of both sides through the main
// window's m_oMenu_OnCommand on a real login, with the windows it opens
// recorded by name, and the guards in front of them.
#include "WindowTestFixture.h"
#include "arap-desk/ModuleWindows.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/mail/MailComponent.h"
#include "platform/mail/windows/frmMailList.h"
#include "platform/mail/windows/frmNewMail.h"
#include "platform/modal/ExecModal.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "shell/FunctionGuards.h"
#include "shell/LoginSession.h"
#include "shell/windows/Forms.h"
#include "shell/windows/RelativeDesktop.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/LoginEnv.h"
#include "support/MessageShot.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QAction>
#include <QDialog>
#include <QSignalSpy>
#include <QTimer>

namespace arap::test {
namespace {

const QString kYearClosed = QStringLiteral("本年度数据已结转下年，不能进入此功能。");
const QString kModalOpen = QStringLiteral("有其他未确认的功能,请先确认后再试");
const QString kSetup = QStringLiteral("请您先进行坏账的初始设置");

// What a command is expected to do, written down from the command table of
// the function list, independently of the dispatcher's own table.
struct Expect {
    const char* id;
    const char* window;  // null: a message instead (see message)
    bool modal = true;
    const char* claim = nullptr;  // held while the window opens
    bool yearCheck = false;
    QVariantMap members = {};
    const char* message = nullptr;
};

const QVariantMap kManual{{QStringLiteral("IsAuto"), false}, {QStringLiteral("CancelMode"), 1},
                          {QStringLiteral("bSameHx"), true}};
const QVariantMap kAuto{{QStringLiteral("IsAuto"), true}, {QStringLiteral("CancelMode"), 1},
                        {QStringLiteral("bSameHx"), true}};

// Rows both sides share; "@" stands for the side's system id.
const std::vector<Expect>& commonRows()
{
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

std::vector<Expect> sideRows(const QString& side)
{
    std::vector<Expect> rows = commonRows();
    if (side == QLatin1String("AR")) {
        rows.push_back({"1010203", "CustomerClass.ICustomerClass"});
        rows.push_back({"1010307", "Customer.clsCustomer"});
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

QString claimOf(const Expect& e, const QString& side)
{
    QString c = e.claim ? QString::fromLatin1(e.claim) : QString();
    if (c.startsWith(QLatin1Char('@'))) c = side + c.mid(1);
    return c;
}

struct Opened {
    QString name;
    bool modal = false;
    QVariantMap members;
    QString claim;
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
        if (m_main) {
            m_main->setMailListOpen(false);
            delete m_main.data();
        }
        if (m_sink) {
            m_sink->verifyPlanUsed();
            m_modals->verifyPlanUsed();
        }
        m_scope.reset();
        for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A session of the user on the side with the main window loaded and
    // every first window recorded instead of shown.
    void open(const QString& side = QStringLiteral("AR"), const QString& user = QStringLiteral("boss"),
              const QDate& date = QDate())
    {
        login = env.login(user, side, date);
        ASSERT_TRUE(login) << env.lastError().toStdString();
        QString reason;
        ASSERT_TRUE(InstallLogin(g, login, &reason)) << reason.toStdString();
        g.sysId = side;
        m_sink = std::make_shared<ScriptedSink>();
        m_modals = std::make_shared<ScriptedModal>();
        g.messageSink = m_sink;
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        m_scope = std::make_unique<GlobalsScope>(g);
        for (const QString& side2 : {QStringLiteral("AR"), QStringLiteral("AP")})
            for (const Expect& e : sideRows(side2))
                if (e.window) record(QString::fromLatin1(e.window));
        for (const char* extra : {"frmAge2", "frmQXJZ"}) record(QLatin1String(extra));
        m_main = new frmMain;
        g.gMainForm = m_main.data();
    }

    void record(const QString& name)
    {
        g.gWindows->add(name, [this, name](const WindowRequest& r) {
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
    bool heldHere(const QString& claim)
    {
        return env.sys()
                   .scalar(QStringLiteral("SELECT count(*) FROM arap_Claim WHERE cClaim = ? AND iSession = ?"),
                           {claim, login->SessionId()})
                   .toInt()
            > 0;
    }
    QStringList heldClaims()
    {
        QStringList out;
        const RecordSet rs = env.sys().query(QStringLiteral("SELECT cClaim FROM arap_Claim WHERE iSession = ?"),
                                             {login->SessionId()});
        for (int i = 0; i < rs.recordCount(); ++i) out << rs.at(i, 0).toString();
        return out;
    }
    int claimsHeld()
    {
        return env.sys()
            .scalar(QStringLiteral("SELECT count(*) FROM arap_Claim WHERE iSession = ?"), {login->SessionId()})
            .toInt();
    }
    void clsTaskEnd(const QString& claim) { login->FunctionClaim(claim, kClaimRelease); }

    void dispatch(const QString& id, const QString& cmdLine = QString())
    {
        m_main->m_oMenu_OnCommand(id, QString(), QString(), cmdLine);
    }

    // The command did what the row says: one window (with its members and
    // claim) or one message.
    void expectRow(const Expect& e, const QString& side)
    {
        if (!e.window) {
            ASSERT_TRUE(opened.empty()) << opened.front().name.toStdString();
            ASSERT_EQ(sink().shown().size(), 1u);
            // A refusal may go on with its next step after the message.
            EXPECT_TRUE(sink().shown().front().prompt.startsWith(QString::fromUtf8(e.message)))
                << sink().shown().front().prompt.toStdString();
            if (QString::fromUtf8(e.message).startsWith(QStringLiteral("此项功能未启用")) && side == QLatin1String("AR"))
                SnapMessage(sink().shown().front(), "remote-off-refusal.png");
            return;
        }
        ASSERT_EQ(opened.size(), 1u) << "messages: " << sink().prompts().join(QLatin1Char('|')).toStdString();
        const Opened& o = opened.front();
        EXPECT_EQ(o.name, QString::fromLatin1(e.window));
        EXPECT_EQ(o.modal, e.modal);
        for (auto it = e.members.cbegin(); it != e.members.cend(); ++it)
            EXPECT_EQ(o.members.value(it.key()), it.value()) << it.key().toStdString();
        // The claim was held while the window opened and nothing else was.
        const QString claim = claimOf(e, side);
        EXPECT_EQ(o.held, claim.isEmpty() ? QStringList() : QStringList{claim});
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join(QLatin1Char('|')).toStdString();
    }

    void reset()
    {
        opened.clear();
        sink().clear();
    }

    ScriptedSink& sink() { return *m_sink; }
    ScriptedModal& modals() { return *m_modals; }

    LoginEnv env;
    Globals g;
    std::shared_ptr<Login> login;
    std::vector<Opened> opened;
    QPointer<frmMain> m_main;

private:
    std::shared_ptr<ScriptedSink> m_sink;
    std::shared_ptr<ScriptedModal> m_modals;
    std::unique_ptr<GlobalsScope> m_scope;
};

TEST_F(DispatcherTest, EveryCommandOfBothSidesOpensItsFirstWindowInAnyCase)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        if (side == QLatin1String("AP")) {
            delete m_main.data();
            TearDown();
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
                EXPECT_EQ(claimsHeld(), 0);
            }
        }
    }
}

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
                EXPECT_EQ(sink().shown().front().flags & 0x70, mb::Information);
            } else {
                expectRow(e, side);
            }
            EXPECT_EQ(claimsHeld(), 0);
        }
    }
}

TEST_F(DispatcherTest, NoCommandRunsWhileAModalWindowOfTheModuleIsOpen)
{
    open();
    // The document-type chooser is up: every command, of either side, is
    // refused with the one message and opens nothing.
    g.gWindows->add(QStringLiteral("frmTypeSel"), [this](const WindowRequest&) {
        QDialog chooser;
        chooser.setObjectName(QStringLiteral("frmTypeSel"));
        return ShowModal(&chooser);
    });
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
        dispatch(QStringLiteral("FIXME"));
        EXPECT_EQ(sink().prompts(), QStringList{kModalOpen});
        return int(QDialog::Rejected);
    });
    dispatch(QStringLiteral("AR1020101"));
    // Once it has closed, commands run again.
    reset();
    dispatch(QStringLiteral("AR10301"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().name, QStringLiteral("FrmFindFP"));
}

TEST_F(DispatcherTest, AClaimHeldByAnotherSessionRefusesTheCommandWithTheHoldersName)
{
    open();
    auto rival = env.login(QStringLiteral("other"), QStringLiteral("AR"), QDate(), QStringLiteral("PC-OTHER"));
    ASSERT_TRUE(rival);
    for (const Expect& e : sideRows(QStringLiteral("AR"))) {
        const QString claim = claimOf(e, QStringLiteral("AR"));
        // Shared claims (the receipt card) admit several sessions; the
        // settings pages are tried quietly one after the other.
        if (claim.isEmpty() || claim == QLatin1String("AR22101") || claim == QLatin1String("AR0401")) continue;
        const QString id = QStringLiteral("AR") + QLatin1String(e.id);
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(rival->FunctionClaim(claim, kClaimTake)) << rival->LastErrorText().toStdString();
        reset();
        dispatch(id);
        EXPECT_TRUE(opened.empty());
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_TRUE(sink().shown().front().prompt.contains(QStringLiteral("李会计")))
            << sink().shown().front().prompt.toStdString();
        EXPECT_EQ(claimsHeld(), 0);
        rival->FunctionClaim(claim, kClaimRelease);
    }
    // Month-end held elsewhere excludes every other function of the side.
    ASSERT_TRUE(rival->FunctionClaim(QStringLiteral("AR0509"), kClaimTake));
    reset();
    dispatch(QStringLiteral("AR1020201"));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(sink().shown().size(), 1u);
}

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
        const QString user = QStringLiteral("u%1").arg(++n);
        env.addUser(user, user, c.rights);
        auto acc = env.account();
        acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = ? AND cName = 'SysAppStyle'"),
                  {c.simpleModel ? QStringLiteral("1") : QStringLiteral("0"), QString::fromLatin1(c.side)});
        if (m_main) {
            delete m_main.data();
            TearDown();
            g = Globals();
        }
        open(QLatin1String(c.side), user);
        auto rival = env.login(QStringLiteral("other"), QLatin1String(c.side), QDate(), QStringLiteral("PC-OTHER"));
        if (c.heldElsewhere) {
            for (const char* page : {"0401", "0405", "0403", "0404", "0301"}) {
                ASSERT_TRUE(rival->FunctionClaim(QLatin1String(c.side) + QLatin1String(page), kClaimTake));
            }
        }
        reset();
        dispatch(QLatin1String(c.side) + QStringLiteral("10101"));
        if (!c.page) {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("您没有执行[初始设置]的权利！")});
            EXPECT_EQ(claimsHeld(), 0);
            continue;
        }
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened.front().members.value(QStringLiteral("NodeClick")).toString(), QLatin1String(c.page));
        EXPECT_TRUE(opened.front().claimHeld);
        // Claims were tried quietly.
        EXPECT_TRUE(sink().shown().empty());
    }
}

TEST_F(DispatcherTest, ACommandNeedsARightOnItAboveItOrBelowIt)
{
    env.addUser(QStringLiteral("clerk"), QStringLiteral("刘洋"), {QStringLiteral("AR10201"), QStringLiteral("AR0403")});
    open(QStringLiteral("AR"), QStringLiteral("clerk"));
    struct Case {
        const char* id;
        const char* window;  // null: refused
        const char* function;
    };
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
            EXPECT_EQ(sink().prompts(),
                      QStringList{QStringLiteral("您没有[%1]的权限，不能执行此项功能。").arg(QString::fromUtf8(c.function))});
        }
        EXPECT_EQ(claimsHeld(), 0);
    }
}

TEST_F(DispatcherTest, BadDebtProvisionGuardsByMethodPeriodAndSetUp)
{
    open();
    auto acc = env.account();
    const auto method = [&](int m) {
        acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = 'AR' AND cName = 'BadAccStyle'"),
                  {QString::number(m)});
        g.gSysInfo->Refresh();
    };
    struct Case {
        const char* name;
        int method;
        std::function<void()> prepare;
        const char* window;
        const char* message;
    };
    const Case cases[] = {
        {"direct write-off cannot provide", 4, [] {}, nullptr, "直接转销法不能计提坏账。"},
        {"parameters of another method", 2, [] {}, nullptr, "请您先进行坏账的初始设置\n请在 设置 ▸ 初始设置 ▸ 坏账准备设置 中"},
        {"percentage of sales", 2,
         [&] { acc->exec(QStringLiteral("UPDATE Ar_BadPara SET iJtStyle = 2")); }, "frmBpre", nullptr},
        {"already provided this year", 2,
         [&] { acc->exec(QStringLiteral("UPDATE Ar_BadPara SET dJtDate = '2025-02-28'")); }, nullptr,
         "本年度已计提过坏账"},
        {"aging without intervals", 3,
         [&] { acc->exec(QStringLiteral("UPDATE Ar_BadPara SET iJtStyle = 3, dJtDate = NULL")); }, nullptr,
         "请您先进行坏账的初始设置\n请在 设置 ▸ 初始设置 ▸ 坏账准备设置 中"},
        {"aging", 3,
         [&] {
             acc->insertRow(QStringLiteral("Ar_BadAge"), {{QStringLiteral("cNum"), QStringLiteral("01")},
                                                          {QStringLiteral("iCount"), 30},
                                                          {QStringLiteral("cDays"), QStringLiteral("1-30")},
                                                          {QStringLiteral("iRate"), 1.0}});
         },
         "frmAge2", nullptr},
        {"no parameters at all", 1, [&] { acc->exec(QStringLiteral("DELETE FROM Ar_BadPara")); }, nullptr,
         "请您先进行坏账的初始设置\n请在 设置 ▸ 初始设置 ▸ 坏账准备设置 中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        method(c.method);
        reset();
        dispatch(QStringLiteral("AR1020601"));
        if (c.window) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened.front().name, QLatin1String(c.window));
            EXPECT_TRUE(opened.front().claimHeld);
            EXPECT_EQ(opened.front().modal, QLatin1String(c.window) == QLatin1String("frmAge2"));
            if (c.method == 2) {
                EXPECT_EQ(opened.front().members.value(QStringLiteral("GridCols")).toInt(), 3);
                EXPECT_EQ(opened.front().members.value(QStringLiteral("GridHeader")).toString(),
                          QStringLiteral("^   销售总额   |^   计提比率   |^   坏账准备   "));
            }
        } else {
            EXPECT_TRUE(opened.empty());
            ASSERT_EQ(sink().prompts().size(), 1);
            EXPECT_TRUE(sink().prompts().front().startsWith(QString::fromUtf8(c.message))) << sink().prompts().front().toStdString();
            if (c.method == 1) SnapMessage(sink().shown().front(), "baddebt-setup-refusal.png");
        }
        // Nothing stays claimed, the aging case without intervals included.
        EXPECT_EQ(claimsHeld(), 0);
    }
}

TEST_F(DispatcherTest, APeriodBeforeTheStartOrAlreadyClosedRefusesTheBadDebtFunctions)
{
    {
        auto acc = env.account();
        SetSystemStartDate(*acc, QStringLiteral("AR"), QDate(2025, 5, 1));
    }
    open(QStringLiteral("AR"), QStringLiteral("boss"), QDate(2025, 3, 15));
    for (const char* id : {"AR1020601", "AR1020602", "AR1020603"}) {
        SCOPED_TRACE(id);
        reset();
        dispatch(QLatin1String(id));
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("系统登录在启用日期之前，不能执行此项功能！")});
    }
    // The query checks no period.
    reset();
    dispatch(QStringLiteral("AR1020604"));
    EXPECT_EQ(opened.size(), 1u);

    // A login in a closed month.
    delete m_main.data();
    TearDown();
    g = Globals();
    {
        auto acc = env.account();
        SetSystemStartDate(*acc, QStringLiteral("AR"), QDate(2025, 1, 1));
    }
    open(QStringLiteral("AR"), QStringLiteral("boss"), QDate(2025, 2, 10));
    QVariant month = 2;
    ASSERT_TRUE(login->GetAccInfo(202, month));
    g.gSysInfo->Refresh();
    for (const char* id : {"AR1020601", "AR1020602", "AR1020603"}) {
        SCOPED_TRACE(id);
        reset();
        dispatch(QLatin1String(id));
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("系统登录月份已经结账，不能执行此项功能！")});
    }
    EXPECT_EQ(claimsHeld(), 0);
}

TEST_F(DispatcherTest, AnOpenBadDebtWindowComesToTheFrontInsteadOfASecond)
{
    open();
    QWidget occur;
    occur.setObjectName(QStringLiteral("frmBoccur"));
    RegisterForm(&occur);
    reset();
    dispatch(QStringLiteral("AR1020602"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(sink().shown().empty());

    // Provision: either of its windows open stops it.
    QWidget ages;
    ages.setObjectName(QStringLiteral("frmAge"));
    RegisterForm(&ages);
    dispatch(QStringLiteral("AR1020601"));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(claimsHeld(), 0);
}

TEST_F(DispatcherTest, BadDebtOccurrenceUnderDirectWriteOffNeedsNoParameters)
{
    open();
    auto acc = env.account();
    acc->exec(QStringLiteral("DELETE FROM Ar_BadPara"));
    acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = '4' WHERE cSysID = 'AR' AND cName = 'BadAccStyle'"));
    g.gSysInfo->Refresh();
    reset();
    dispatch(QStringLiteral("AR1020602"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().name, QStringLiteral("frmBoccur"));
    // Recovery without parameters under another method is refused.
    acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = '1' WHERE cSysID = 'AR' AND cName = 'BadAccStyle'"));
    g.gSysInfo->Refresh();
    reset();
    dispatch(QStringLiteral("AR1020603"));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(sink().prompts().size(), 1);
    EXPECT_TRUE(sink().prompts().front().startsWith(kSetup + QStringLiteral("\n请在 设置 ▸ 初始设置 ▸ 坏账准备设置")));
}

TEST_F(DispatcherTest, BadDebtIdsOfThePayablesSideAndUnknownIdsDoNothing)
{
    open();
    for (const char* id : {"AP1020601", "AP1020602", "AP1020603", "AP1020604", "AR10211", "AR99999", " AR10301", "",
                           "SAVEME", "CANCELME"}) {
        SCOPED_TRACE(id);
        reset();
        dispatch(QLatin1String(id));
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(sink().shown().empty());
    }
}

TEST_F(DispatcherTest, CancelClosingOpensOnlyAfterAMonthWasClosed)
{
    open();
    QVariant month = 2;
    ASSERT_TRUE(login->GetAccInfo(202, month));
    g.gSysInfo->Refresh();
    reset();
    dispatch(QStringLiteral("AR1050302"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().name, QStringLiteral("frmQXJZ"));
    EXPECT_TRUE(opened.front().modal);
    EXPECT_EQ(opened.front().claim, QStringLiteral("AR0806"));
    EXPECT_TRUE(opened.front().claimHeld);
}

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

    login->LogOut();
    EXPECT_FALSE(SetMaxCloseMonth());
    EXPECT_EQ(sink().prompts(),
              QStringList{QStringLiteral(
                  "设置最大结账月失败,错误原因为[Login对象的GetAccInfo(202,vValue)方法返回False。]")});
}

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
        EXPECT_EQ(opened.front().cmdLine, c.line);
    }
}

TEST_F(DispatcherTest, ReconciliationNeedsTheGeneralLedgerStarted)
{
    {
        auto acc = env.account();
        SetSystemStartDate(*acc, QStringLiteral("GL"), QDate());
    }
    open();
    reset();
    dispatch(QStringLiteral("AR1040205"));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("总账系统尚未启用，不能执行此功能！")});
}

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

TEST_F(DispatcherTest, InAPortalStartTheTimerRunsAgainUnlessTheCommandStoppedEarly)
{
    open();
    g.gPortal = true;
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
    rival->FunctionClaim(QStringLiteral("AR0509"), kClaimRelease);
    dispatch(QStringLiteral("AR10301"));
    EXPECT_FALSE(m_main->Timer1->isActive());
}

TEST_F(DispatcherTest, FixMeAndCloseMeSwitchTheCommandTreeAndItsMenuItem)
{
    open();
    QSignalSpy shown(m_main.data(), &frmMain::commandTreeShown);
    QAction* item = m_main->action(QStringLiteral("mnuTree"));
    ASSERT_TRUE(IsTreeShown());
    dispatch(QStringLiteral("fixme"));
    EXPECT_FALSE(IsTreeShown());
    EXPECT_FALSE(item->isChecked());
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
    RegisterModuleWindows(*g.gWindows);
    // The receipt entry opens its card, which holds the claim until it closes.
    reset();
    dispatch(QStringLiteral("AR1020201"));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    QWidget* receipts = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("frmCloseLr") && t->isVisible()) receipts = t;
    ASSERT_TRUE(receipts);
    EXPECT_EQ(claimsHeld(), 1);
    receipts->close();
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
        const QString version = conn->scalar(QStringLiteral("SELECT Zorvts FROM Ap_Vouch WHERE cLink = ?"), {link}).toString();
        ASSERT_TRUE(card.audit(auditCondition(link, version, QStringLiteral("R0"), conn->scalar(QStringLiteral("SELECT cVouchID FROM Ap_Vouch")).toString()), text))
            << text.toStdString();
        t.commit();
    }
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT dRegDate FROM Ap_Detail WHERE cFlag = 'AR' AND cVouchType = 'R0'")).toDate(),
              QDate(2025, 3, 15));
}

}  // namespace
}  // namespace arap::test
