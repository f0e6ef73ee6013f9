// The note query dialog and the register on the demo company: the dialog's
// field checks and its OK filling the register, the register's count and
// totals, its row rule and buttons, the refusals before an operation
// (stale row, another user's lock, rights), the payables side's layout,
// the print format, and the command end to end through the dispatcher.
#include "notes/windows/NoteRegister.h"
#include "notes/windows/frmPJadd.h"
#include "notes/windows/frmPJsign.h"
#include "notes/windows/frmPjFind.h"
#include "platform/db/Db.h"
#include "platform/print/PrintControl.h"
#include "platform/session/Session.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/SysInfo.h"
#include "posting/NotePosting.h"
#include "shell/CurrentSession.h"
#include "shell/PrnFormat.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

namespace arap::test {
namespace {

class NoteWindowTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterNoteWindows(*g.gWindows);
    }
    void TearDown() override
    {
        if (frmPJsign* r = OpenNoteRegister()) r->close();
        delete m_main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // A bank acceptance of the side, received (and signed) on the day.
    qint64 note(const QString& number, const QString& unit, const char* face, int receivedDay = 1, double rate = 5)
    {
        const QString side = CurrentSession().sysId();
        db().insertRow("Ap_Note", {{"cLink", side + "50" + number}, {"cVouchType", "50"}, {"cVouchID", number},
                                   {"cFlag", side}, {"cDwCode", unit}, {"cBank", "工商银行"}, {"iAmount", money(face)},
                                   {"iRAmount", money(face)}, {"iRate", rate}, {"dSignDate", QDate(kYear, 3, receivedDay)},
                                   {"dReceiptDate", QDate(kYear, 3, receivedDay)}, {"dExpireDate", QDate(kYear, 9, 30)}});
        return db().scalar("SELECT Auto_ID FROM Ap_Note WHERE cLink = ?", {side + "50" + number}).toLongLong();
    }
    static Money money(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

    QString post(const QString& number, const char* code, const char* amount = "0", const char* interest = "0")
    {
        const Session s = CurrentSession();
        clsNoteCL r(s);
        r.cNote = std::make_shared<clsDJ>(s);
        r.cNote->cVouchType = QStringLiteral("50");
        r.cNote->cVouchID = number;
        r.dDate = QDate(kYear, 3, 10);
        r.iJE = money(amount);
        r.iLX = money(interest);
        r.cDwCode = QStringLiteral("V001");
        QString err;
        const QString no = JZ_PJ(s, QString::fromLatin1(code), r, false, err);
        EXPECT_FALSE(no.isEmpty()) << err.toStdString();
        return no;
    }

    // The register through the dialog, its fields set by fill.
    frmPJsign* query(const std::function<void(frmPjFind&)>& fill = {})
    {
        m_modals->expect(QStringLiteral("frmPjFind"), [fill](QWidget& w) {
            auto& d = static_cast<frmPjFind&>(w);
            if (fill) fill(d);
            d.Command7->click();
            return d.result();
        });
        OpenWindow({QStringLiteral("frmPjFind")});
        return OpenNoteRegister();
    }
    static QStringList rows(frmPJsign& r)
    {
        QStringList out;
        NoteRegister& g = r.Register();
        for (int row = 1; row <= g.dataRows(); ++row)
            out << g.text(row, NoteCol::Number) + u'/' + g.text(row, NoteCol::ProcName);
        return out;
    }
    static QString heading(frmPJsign& r)
    {
        return r.lblNum->text() + u' ' + r.lblTotal1->text() + u' ' + r.lblTotal2->text();
    }
    static QString enabled(frmPJsign& r)
    {
        QString out;
        for (const char* key : {"update", "delete", "TX", "BS", "ZC", "JS", "JX"})
            out += r.button(QLatin1String(key))->isEnabled() ? QLatin1Char(key[0]) : QLatin1Char('-');
        return out + u' ' + r.button("BS")->text();
    }

    std::shared_ptr<ScriptedModal> m_modals;
    QPointer<frmMain> m_main;
};

// OK fills the register: a note with three processings lists three rows
// and counts once; the cells' formats; the same row chosen again keeps
// its buttons, refresh runs the rules again.
TEST_F(NoteWindowTest, TheDialogFillsTheRegisterAndCountsANoteOnce)
{
    loginSupervisor();
    note("N1", "C001", "1000", 1);
    post("N1", "9B", "0", "12");
    post("N1", "9B", "0", "8");
    post("N1", "9A", "300");
    note("N2", "C002", "2500.5", 2, 0);
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    EXPECT_EQ(rows(*r), (QStringList{"N1/票据计息", "N1/票据计息", "N1/票据结算", "N2/"}));
    EXPECT_EQ(heading(*r), QStringLiteral("2 张 3,500.50 3,220.50"));
    NoteRegister& g = r->Register();
    EXPECT_EQ(g.text(1, NoteCol::Face), QStringLiteral("1,000.00"));
    EXPECT_EQ(g.text(1, NoteCol::Rate), QStringLiteral("5.00%"));
    EXPECT_EQ(g.text(4, NoteCol::Rate), QString());
    EXPECT_EQ(g.text(1, NoteCol::ReceiptDate), QStringLiteral("2025-03-01"));
    EXPECT_EQ(g.text(1, NoteCol::Interest), QStringLiteral("12.00"));
    EXPECT_EQ(g.text(3, NoteCol::Interest), QString());
    EXPECT_EQ(g.text(3, NoteCol::ProcAmount), QStringLiteral("300.00"));
    EXPECT_EQ(g.text(4, NoteCol::Balance), QStringLiteral("2,500.50"));
    EXPECT_EQ(g.text(0, NoteCol::Unit), QStringLiteral("承兑单位"));
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
    EXPECT_FALSE(FindForm(QStringLiteral("frmPjFind")));

    // The first row is current: processed, so neither changed nor deleted.
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(enabled(*r), QStringLiteral("--TBZJJ 背书"));
    g.setCurrentRow(4);
    EXPECT_EQ(enabled(*r), QStringLiteral("udTBZJ- 背书"));
    db().exec("UPDATE Ap_Note SET bStartFlag = 1 WHERE cVouchID = 'N2'");
    g.setCurrentRow(4);
    EXPECT_EQ(enabled(*r), QStringLiteral("udTBZJ- 背书")) << "the same row keeps what the rule found";
    r->ButtonClick("refresh");
    EXPECT_EQ(g.currentRow(), 4);
    EXPECT_EQ(enabled(*r), QStringLiteral("--TBZJ- 背书"));
    // A caption click sorts by the column as text.
    r->SuperGrid1->pressed(r->SuperGrid1->model()->index(0, NoteCol::Number));
    EXPECT_EQ(rows(*r), (QStringList{"N1/票据计息", "N1/票据计息", "N1/票据结算", "N2/"}));
    r->SuperGrid1->pressed(r->SuperGrid1->model()->index(0, NoteCol::ProcName));
    EXPECT_EQ(rows(*r).first(), QStringLiteral("N2/"));
}

// An empty result: the caption row, "0 张" and zero totals; an operation
// then asks for a note, and its claim goes back.
TEST_F(NoteWindowTest, AnEmptyResult)
{
    loginSupervisor();
    note("N1", "C001", "1000");
    frmPJsign* r = query([](frmPjFind& d) { d.Combo3->setCurrentText(QStringLiteral("计息")); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Register().dataRows(), 0);
    EXPECT_EQ(heading(*r), QStringLiteral("0 张 0.00 0.00"));
    for (const auto& [key, word] : {std::pair{"JS", "结算"}, {"TX", "贴现"}, {"BS", "背书"}}) {
        sink().clear();
        r->ButtonClick(QLatin1String(key));
        EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("请您选择要") + QString::fromUtf8(word) + QStringLiteral("的票据")});
    }
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
}

// Before an operation opens: a row changed since it was listed, another
// user's lock, the note's own lock given back after the window.
TEST_F(NoteWindowTest, StaleRowsAndLocksRefuseTheOperation)
{
    loginSupervisor();
    const qint64 id = note("N1", "C001", "1000");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    db().exec("UPDATE Ap_Note SET Zorvts = Zorvts + 1 WHERE Auto_ID = ?", {id});
    r->ButtonClick("JS");
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("此票据已进行过其他处理,请执行刷新功能后再试。")});
    // A version text that is no number counts as changed too.
    r->ButtonClick("refresh");
    r->Register().setText(1, NoteCol::Version, QStringLiteral("1 OR 1=1"));
    sink().clear();
    r->ButtonClick("JX");
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("此票据已进行过其他处理,请执行刷新功能后再试。")});

    r->ButtonClick("refresh");
    auto other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-OTHER"));
    DocLockSvc locks(other);
    ASSERT_TRUE(locks.lock("50", "结算", "李", "PC-OTHER", {QString::number(id)}));
    sink().clear();
    r->ButtonClick("JS");
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("网络上其他人正在处理此票据,请稍候再试！")});
    ASSERT_TRUE(locks.unlock("50", {QString::number(id)}));

    // Free: the settlement window opens, and is cancelled.
    sink().clear();
    m_modals->expect(QStringLiteral("frmPJsettle"), 0);
    r->ButtonClick("JS");
    EXPECT_EQ(sink().prompts(), QStringList());
    EXPECT_TRUE(locks.lock("50", "结算", "李", "PC-OTHER", {QString::number(id)})) << "the note's lock was given back";
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"}) << "the operation's claim was given back";
}

// The endorse button reads "退票" on a note endorsed against payables and
// "背书" again on another row; the button opens the return window.
TEST_F(NoteWindowTest, ReturnCaptionFollowsTheRow)
{
    loginSupervisor();
    note("E1", "C001", "1000", 1);
    const QString no = post("E1", "9E");
    // The payables side's row the offset leaves under the endorsement's number.
    db().insertRow("Ap_Detail", {{"cFlag", "AP"}, {"cProcStyle", "9E"}, {"cCancelNo", no}, {"cVouchType", "P0"},
                                 {"cVouchID", "X1"}, {"cDwCode", "V001"}, {"iPeriod", 3}, {"iFlag", 0}});
    note("E2", "C001", "1000", 2);
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    EXPECT_EQ(rows(*r), (QStringList{"E1/票据背书", "E2/"}));
    EXPECT_EQ(enabled(*r), QStringLiteral("---B--- 退票"));
    EXPECT_EQ(r->Register().text(1, NoteCol::Endorsee), db().scalar("SELECT cVenName FROM Vendor WHERE cVenCode = 'V001'").toString());
    r->Register().setCurrentRow(2);
    EXPECT_EQ(enabled(*r), QStringLiteral("udTBZJJ 背书"));
    r->Register().setCurrentRow(1);
    EXPECT_EQ(r->button("BS")->text(), QStringLiteral("退票"));
    m_modals->expect(QStringLiteral("frmPJTP"), 0);
    r->ButtonClick("BS");
    EXPECT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join(u'|').toStdString();
}

// A greyed "修改"/"删除" says why, in the heading and on the button: an
// opening note, a note with a processing; a plain note says nothing. A
// closed login month greys "增加" too and names the way out.
TEST_F(NoteWindowTest, GreyedButtonsSayWhy)
{
    loginSupervisor();
    note("W1", "C001", "1000", 1);
    post("W1", "9A", "100");
    note("W2", "C001", "1000", 2);
    note("W3", "C001", "1000", 3);
    db().exec("UPDATE Ap_Note SET bStartFlag = 1 WHERE cVouchID = 'W3'");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Register().dataRows(), 3);
    struct Case {
        int row;
        const char* why;  // nullptr: nothing to say
    };
    for (const Case& c : {Case{1, "已做过结算、计息等处理"}, Case{2, nullptr}, Case{3, "期初票据"}}) {
        SCOPED_TRACE(c.row);
        r->Register().setCurrentRow(c.row);
        EXPECT_EQ(r->button("update")->isEnabled(), c.why == nullptr);
        if (!c.why) {
            EXPECT_TRUE(r->lblWhy->text().isEmpty()) << r->lblWhy->text().toStdString();
            EXPECT_EQ(r->button("update")->toolTip(), QStringLiteral("修改"));
            continue;
        }
        EXPECT_TRUE(r->lblWhy->text().contains(QString::fromUtf8(c.why))) << r->lblWhy->text().toStdString();
        EXPECT_TRUE(r->button("delete")->toolTip().startsWith(QStringLiteral("删除：")) &&
                    r->button("delete")->toolTip().contains(QString::fromUtf8(c.why)))
            << r->button("delete")->toolTip().toStdString();
    }
    EXPECT_TRUE(r->button("add")->isEnabled());
    r->Register().setCurrentRow(1);
    if (const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR"); !dir.isEmpty()) {
        r->resize(1280, 800);
        r->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(r->grab().save(dir + QStringLiteral("/note-register-why-greyed.png")));
    }
    r->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    g.gSysInfo->setLastClosedPeriod("AR", 3);
    r = query();
    ASSERT_TRUE(r);
    r->Register().setCurrentRow(2);
    EXPECT_FALSE(r->button("add")->isEnabled());
    EXPECT_FALSE(r->button("update")->isEnabled());
    EXPECT_TRUE(r->lblWhy->text().contains(QStringLiteral("已结账"))) << r->lblWhy->text().toStdString();
    EXPECT_TRUE(r->button("add")->toolTip().contains(QStringLiteral("请以未结账月份的日期登录")));
}

// The payables side: no endorser, endorsement amount or received date in
// the dialog, its own statuses; the register hides its columns and the
// discount and endorse buttons and heads the unit "收票单位".
TEST_F(NoteWindowTest, PayablesSideLayout)
{
    loginSupervisor(QStringLiteral("AP"));
    note("P1", "V001", "800");
    QStringList statuses;
    frmPJsign* r = query([&](frmPjFind& d) {
        EXPECT_EQ(d.lblUnit->text(), QStringLiteral("收票单位"));
        EXPECT_TRUE(d.Edit2->isHidden());
        EXPECT_TRUE(d.Edit8->isHidden());
        EXPECT_TRUE(d.edtDate1->isHidden());
        EXPECT_FALSE(d.edtProcDate1->isHidden());
        for (int i = 0; i < d.Combo3->count(); ++i) statuses << d.Combo3->itemText(i);
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(statuses, (QStringList{"", "转出", "结算", "计息", "未处理"}));
    EXPECT_EQ(rows(*r), QStringList{"P1/"});
    for (int c : {1, 6, 7, 17, 18, 19, 24, 25}) EXPECT_TRUE(r->SuperGrid1->isColumnHidden(c)) << c;
    for (int c : {2, 3, 4, 8, 10, 23}) EXPECT_FALSE(r->SuperGrid1->isColumnHidden(c)) << c;
    EXPECT_EQ(r->Register().text(0, NoteCol::Unit), QStringLiteral("收票单位"));
    EXPECT_FALSE(r->button("TX")->isVisible());
    EXPECT_FALSE(r->button("BS")->isVisible());
    EXPECT_TRUE(r->button("JS")->isEnabled());
    EXPECT_EQ(claimsHeld(), QStringList{"AP2401"});
}

// The dialog's fields: names for codes, refusals with the focus kept,
// dates and amounts normalised, "未处理" clearing fee and interest, the
// bank list refusing punctuation, the department checked at OK.
TEST_F(NoteWindowTest, DialogFieldChecks)
{
    loginSupervisor();
    frmPjFind d;
    d.Start();
    const QString name = db().scalar("SELECT cCusName FROM Customer WHERE cCusCode = 'C001'").toString();
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;    // the text afterwards
        const char* message;  // null: none
    };
    const Case cases[] = {
        {d.Edit1, "ZZZ9", "ZZZ9", "单位非法"},
        {d.Edit1, "C001", nullptr, nullptr},
        {d.Edit2, "nobody", "nobody", "背书单位非法"},
        {d.Edit20, "9999", "9999", "部门非法"},
        {d.Edit21, "nobody", "nobody", "业务员非法"},
        {d.Edit10, "2025.3.1", "2025/03/01", nullptr},
        {d.Edit13, "2025-02-30", "2025-02-30", "非法日期"},
        {d.Edit6, "1234.5", "1234.50", nullptr},
        {d.Edit17, "12a", "12a", "金额非法"},
        {d.Edit14, "5.125", "5.125", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        sink().clear();
        c.box->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(d.LeaveField(c.box, nullptr), c.message == nullptr);
        EXPECT_EQ(c.box->text(), c.shown ? QString::fromUtf8(c.shown) : name);
        EXPECT_EQ(sink().prompts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        if (c.message) c.box->clear();
    }
    NoteQueryCondition c;
    ASSERT_TRUE(d.BuildCondition(c));
    EXPECT_EQ(c.unit, QStringLiteral("C001")) << "the name turned back into its code";
    EXPECT_EQ(c.signFrom, QDate(2025, 3, 1));
    EXPECT_EQ(c.faceFrom, money("1234.50"));
    EXPECT_EQ(c.rateFrom, 5.125);

    d.Edit16->setText(QStringLiteral("3"));
    d.Combo3->setCurrentText(QStringLiteral("未处理"));
    EXPECT_TRUE(d.Edit16->text().isEmpty());
    EXPECT_FALSE(d.Edit16->isEnabled());
    d.Combo3->setCurrentText(QStringLiteral("结算"));
    EXPECT_TRUE(d.Edit16->isEnabled());

    QLineEdit* bank = d.Combo2->lineEdit();
    bank->setText(QStringLiteral("工行"));
    for (const QString& key : {QStringLiteral("'"), QStringLiteral("*"), QStringLiteral("|"), QStringLiteral("("), QStringLiteral("A")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(bank, &press);
    }
    EXPECT_EQ(bank->text(), QStringLiteral("工行(A"));

    // A department with sub-departments is refused at OK.
    const QString parent = db().scalar("SELECT cDepCode FROM Department WHERE bDepEnd = 0 ORDER BY cDepCode LIMIT 1").toString();
    ASSERT_FALSE(parent.isEmpty());
    d.Edit20->setText(parent);
    sink().clear();
    d.OkClick();
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("部门应为末级部门")});
    EXPECT_FALSE(OpenNoteRegister());
    EXPECT_TRUE(claimsHeld().isEmpty());
}

// A user limited to some customers sees only their notes.
TEST_F(NoteWindowTest, DataRightsLimitTheRows)
{
    loginUser();
    note("R1", "C001", "100", 1);
    note("R2", "C011", "200", 2);
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    EXPECT_EQ(rows(*r), QStringList{"R1/"});
}

// The print format changed in the print control is stored under the
// operator's key and read back as it was, apostrophes included.
TEST_F(NoteWindowTest, PrintFormatStoredAndReadBack)
{
    loginSupervisor();
    note("N1", "C001", "100");
    frmPJsign* r = query();
    ASSERT_TRUE(r);
    const QString key = QStringLiteral("AR_PJSign_") + CurrentSession().operatorId;
    emit r->printControl().formatChanged(QStringLiteral("<Title t='O''Neil'/>"), QStringLiteral("<Cols w=\"1\"/>"));
    EXPECT_EQ(LoadPrnFormat(key), QStringLiteral("<Title t='O''Neil'/><Cols w=\"1\"/>"));
    emit r->printControl().formatChanged(QStringLiteral("<B/>"), QString());
    EXPECT_EQ(LoadPrnFormat(key), QStringLiteral("<B/>"));
}

// The command through the dispatcher: the dialog, OK, the register lists
// the posted notes; "查询" from the open register replaces its rows under
// the same claim; closing gives the claim back.
TEST_F(NoteWindowTest, CommandEndToEnd)
{
    loginSupervisor();
    note("D1", "C001", "1000", 1);
    post("D1", "9A", "400");
    note("D2", "C002", "500", 2);
    m_main = new frmMain;
    g.gMainForm = m_main.data();
    m_modals->expect(QStringLiteral("frmPjFind"), [](QWidget& w) {
        static_cast<frmPjFind&>(w).Command7->click();
        return 1;
    });
    m_main->m_oMenu_OnCommand(QStringLiteral("AR10204"), QString(), QString(), QString());
    frmPJsign* r = OpenNoteRegister();
    ASSERT_TRUE(r);
    EXPECT_EQ(rows(*r), (QStringList{"D1/票据结算", "D2/"}));
    EXPECT_EQ(heading(*r), QStringLiteral("2 张 1,500.00 1,100.00"));
    m_modals->expect(QStringLiteral("frmPjFind"), [](QWidget& w) {
        auto& d = static_cast<frmPjFind&>(w);
        d.Combo3->setCurrentText(QStringLiteral("未处理"));
        d.Command7->click();
        return 1;
    });
    r->ButtonClick("find");
    EXPECT_EQ(OpenNoteRegister(), r) << "one register";
    EXPECT_EQ(rows(*r), QStringList{"D2/"});
    EXPECT_EQ(r->cTypePj, QStringLiteral("未处理"));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(claimsHeld(), QStringList{"AR2401"});
    r->close();
    EXPECT_TRUE(claimsHeld().isEmpty());
}

}  // namespace
}  // namespace arap::test
