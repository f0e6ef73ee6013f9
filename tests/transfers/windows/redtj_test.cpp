// The red-letter offset conditions on the demo company: both roads' fields,
// the lists by direction, the conditions built as terms, each refusal with
// its text, icon and focus, the claim taken again at each confirmation,
// the hand-over to the manual window and Cancel while it is open.
#include "platform/db/Money.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"
#include "transfers/windows/FrmRed.h"
#include "transfers/windows/FrmRedTJ.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

// Drives FrmRedTJ on a demo login and checks the fields it offers, the red and blue terms it
// builds, the messages it raises and the function claim it holds. Each test logs in, gets a
// started window from the fixture's conditions(), sets the fields directly and calls CmdOK,
// CheckConditions, LeaveField or CmdCancel itself instead of clicking. Messages pile up in sink(),
// so a test clears it just before the step it wants to read. The login, the registry, the modal
// runner and the automatic-run hook are shared state, which the fixture sets before and puts back
// after a test.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace arap::test {
namespace {

using Op = ReferCondition::Op;

class RedConditionsWindowTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first; the modal runner and the registry are then put into the
        // global g, so windows opened by the test go through these fresh ones.
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterRedOffsetWindows(*g.gWindows);
    }
    void TearDown() override
    {
        // The hook is static and the tests' lambdas capture their locals by reference. Those
        // locals are gone by now, so the hook is emptied before anything else happens.
        FrmRedTJ::setAutoRedOffset({});
        m_window.reset();
        // The manual window does not belong to m_window and can still be open after a confirmed
        // hand-over, so it is found by its object name and deleted here, before the login is torn
        // down.
        for (QWidget* w : Forms())
            if (w->objectName() == kRedWindow) delete w;
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // Only one conditions window is kept: a new call destroys the window of the call before, so a
    // reference returned earlier must not be used afterwards. IsAuto and CancelMode are set before
    // Start(), so that Start() already sees them.
    FrmRedTJ& conditions(bool automatic, int cancelMode = 0)
    {
        m_window = std::make_unique<FrmRedTJ>();
        m_window->IsAuto = automatic;
        m_window->CancelMode = cancelMode;
        m_window->Start();
        return *m_window;
    }

    QDate loginDate() const { return g.gSysInfo->LoginDate(); }
    // The claim's name carries the side, so AR and AP are claimed apart. AR is the default because
    // the tests that look at claims log in to AR.
    QString claim(Side side = Side::AR) const { return sideText(side) + kRedClaimSuffix; }

    // Gives each message as "text/icon". The mask 0xF0 keeps the icon bits and drops the low ones:
    // flags of 65 (0x41) would give 64, so the buttons of a message play no part in the
    // comparison.
    QStringList messages()
    {
        QStringList out;
        for (const ShownMessage& m : sink().shown()) out << m.prompt + "/" + QString::number(m.flags & 0xF0);
        return out;
    }

    static QStringList items(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }

    std::shared_ptr<ScriptedModal> m_modals;
    std::unique_ptr<FrmRedTJ> m_window;
};

// Builds the expected filter through ReferFilter's own methods, so expected and actual values are
// stored the same way. Like passes a one-column list, In and NotIn read the value as a string
// list, and an operator without a case of its own ends as Equal.
ReferFilter terms(std::initializer_list<std::tuple<const char*, Op, QVariant>> list)
{
    ReferFilter f;
    for (const auto& [column, op, value] : list) {
        switch (op) {
        case Op::AtLeast: f.andAtLeast(QLatin1String(column), value); break;
        case Op::AtMost: f.andAtMost(QLatin1String(column), value); break;
        case Op::Like: f.andLike({QLatin1String(column)}, value.toString()); break;
        case Op::In: f.andIn(QLatin1String(column), value.toStringList()); break;
        case Op::NotIn: f.andNotIn(QLatin1String(column), value.toStringList()); break;
        default: f.andEqual(QLatin1String(column), value); break;
        }
    }
    return f;
}

// The two roads' fields, the lists by direction on both sides.
TEST_F(RedConditionsWindowTest, FieldsAndListsByRoadAndSide)
{
    for (Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(sideText(side).toStdString());
        loginSupervisor(sideText(side));
        const bool ap = side == Side::AP;
        {
            // The inner block ends this reference before the next conditions() call destroys its
            // window. isHidden() reads the field's own state, whereas isVisible() would also
            // depend on the window being shown.
            FrmRedTJ& w = conditions(true);
            EXPECT_FALSE(w.txtDwCode2->isHidden());
            EXPECT_TRUE(w.txtAmount_f1[0]->isHidden());
            EXPECT_TRUE(w.txtAmount_f2[1]->isHidden());
            EXPECT_TRUE(w.lblAmount[0]->isHidden());
        }
        FrmRedTJ& w = conditions(false);
        EXPECT_TRUE(w.txtDwCode2->isHidden());
        EXPECT_FALSE(w.txtAmount_f1[0]->isHidden());
        EXPECT_EQ(w.lblDw->text(), ap ? "供应商" : "客户");
        EXPECT_EQ(w.property("HelpContextID").toLongLong(), ap ? 35005003 : 34006003);
        EXPECT_EQ(w.txtDate->text(), loginDate().toString("yyyy-MM-dd"));
        // The side's own direction stands first, so it is the one at index 0: debit for AR, credit
        // for AP.
        EXPECT_EQ(items(w.CboDirection), ap ? QStringList({"贷方", "借方"}) : QStringList({"借方", "贷方"}));
        const QStringList docs = ap ? QStringList{"", "采购发票", "应付单", "合同结算单"} : QStringList{"", "销售发票", "应收单", "合同结算单"};
        EXPECT_EQ(items(w.CboVouchName[0]), docs);
        EXPECT_EQ(items(w.CboVouchName[1]), docs);
        EXPECT_EQ(items(w.CboVouchType[0]), QStringList{"全部"});
        EXPECT_FALSE(w.CboVouchType[0]->isEnabled());
        // The local currency first, rate 1 and locked.
        EXPECT_EQ(w.CboExchName->currentText(), g.gSysInfo->LocalCurrency());
        EXPECT_EQ(w.TxtRate->text(), "1");
        EXPECT_FALSE(w.TxtRate->isEnabled());

        w.CboVouchName[0]->setCurrentIndex(1);
        const QStringList invoices = items(w.CboVouchType[0]);
        // The counts include the leading "全部": for AR it and the four types 26 to 29 make 5, for
        // AP nine types make 10.
        ASSERT_EQ(invoices.size(), ap ? 10 : 5);
        EXPECT_EQ(invoices.first(), "全部");
        EXPECT_TRUE(invoices.at(1).startsWith(ap ? "01 " : "26 ")) << invoices.at(1).toStdString();
        EXPECT_TRUE(w.CboVouchType[0]->isEnabled());
        // Index 2 is the side's own document, as index 0 is blank and 1 the invoice. The loop
        // starts at 1 to pass over "全部", which has no type code.
        w.CboVouchName[1]->setCurrentIndex(2);
        for (int i = 1; i < w.CboVouchType[1]->count(); ++i)
            EXPECT_TRUE(w.CboVouchType[1]->itemText(i).startsWith(ap ? "P" : "R")) << w.CboVouchType[1]->itemText(i).toStdString();

        // Receipts and payments: one entry each, the type lists left as they were.
        w.CboDirection->setCurrentIndex(1);
        EXPECT_EQ(items(w.CboVouchName[0]), QStringList{ap ? "收款单" : "付款单"});
        EXPECT_EQ(items(w.CboVouchName[1]), QStringList{ap ? "付款单" : "收款单"});
        // Refilling the kinds leaves nothing chosen, which is why the type list still shows the
        // invoices. Choosing the single entry then moves the index from -1 to 0, a real change,
        // and only that reduces the types to "全部".
        EXPECT_EQ(w.CboVouchName[0]->currentIndex(), -1);
        EXPECT_EQ(items(w.CboVouchType[0]), invoices);
        w.CboVouchName[0]->setCurrentIndex(0);
        EXPECT_EQ(items(w.CboVouchType[0]), QStringList{"全部"});
        EXPECT_FALSE(w.CboVouchType[0]->isEnabled());

        // CancelMode 1: an empty currency first.
        FrmRedTJ& m = conditions(false, 1);
        EXPECT_EQ(m.CboExchName->itemText(0), "");
    }
}

// The conditions as terms: the automatic defaults, AR "贷方", a department
// typed by name, and typed values kept as typed.
TEST_F(RedConditionsWindowTest, ConditionsAreBuiltAsTerms)
{
    loginSupervisor("AR");
    const QVariant d = loginDate();
    const QVariant rmb = g.gSysInfo->LocalCurrency();
    // The types of receipts and payments. The default direction keeps them out with NotIn, while
    // "贷方" asks for exactly one of them on each side.
    const QStringList bills{"48", "49"};
    int hooked = 0;
    FrmRedTJ::setAutoRedOffset([&](FrmRedTJ&) { ++hooked; });

    FrmRedTJ& a = conditions(true);
    a.show();
    a.CmdOK();
    EXPECT_EQ(hooked, 1);
    // Blank fields add no term, and the untouched date gives the upper bound at the login date.
    // Red and blue differ in cSign alone: "F" for red, "Z" for blue.
    EXPECT_EQ(a.RedCondition(), terms({{"dVouchDate", Op::AtMost, d}, {"cExch_Name", Op::Equal, rmb},
                                       {"cVouchType", Op::NotIn, bills}, {"cSign", Op::Equal, "F"}}));
    EXPECT_EQ(a.BlueCondition(), terms({{"dVouchDate", Op::AtMost, d}, {"cExch_Name", Op::Equal, rmb},
                                        {"cVouchType", Op::NotIn, bills}, {"cSign", Op::Equal, "Z"}}));
    EXPECT_TRUE(a.isVisible()) << "the automatic road stays open";

    FrmRedTJ& c = conditions(true);
    // Index 1 is "贷方" for AR. Only the red kind is chosen below, yet the blue condition still gets
    // its type 48, since that direction leaves one kind per side.
    c.CboDirection->setCurrentIndex(1);
    c.CboVouchName[0]->setCurrentIndex(0);
    // The department's name is looked up from code "01" and typed in its place, so CmdOK has to
    // turn it back into the code before it builds the term.
    c.txtDep1->setText(g.gPubSvc->CodeName(PubSvc::Archive::Department, "01", PubSvc::kCodeToName));
    // A quote and a column name inside the value must arrive unchanged as plain data. Index 1 is
    // the blue side, so the term appears in BlueCondition only.
    c.txtVouchID1[1]->setText("O'Neil cVouchID");
    c.txtDwCode1->setText("C001");
    c.txtDwCode2->setText("C002");
    c.CmdOK();
    // On the automatic road the two partner fields make a range, AtLeast "C001" and AtMost "C002".
    // Partner and department go into both conditions, whereas on the manual road below one partner
    // becomes an Equal term.
    EXPECT_EQ(c.RedCondition(), terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::AtLeast, "C001"},
                                       {"cDwCode", Op::AtMost, "C002"}, {"cDeptCode", Op::AtLeast, "01"},
                                       {"cExch_Name", Op::Equal, rmb}, {"cVouchType", Op::Equal, "49"}}));
    EXPECT_EQ(c.BlueCondition(), terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::AtLeast, "C001"},
                                        {"cDwCode", Op::AtMost, "C002"}, {"cDeptCode", Op::AtLeast, "01"},
                                        {"cExch_Name", Op::Equal, rmb}, {"cVouchID", Op::AtLeast, "O'Neil cVouchID"},
                                        {"cVouchType", Op::Equal, "48"}}));
    EXPECT_EQ(c.txtDep1->text(), "01") << "the name became its code";

    // Manual: one partner, amounts as bound amounts, a kind and a type.
    FrmRedTJ& m = conditions(false);
    m.txtDwCode1->setText("C001");
    // The grouping comma must be gone from the bound value: the term is compared with the Money
    // value 1000.50, not with the typed text.
    m.txtAmount_f1[0]->setText("1,000.50");
    m.CboVouchName[0]->setCurrentIndex(1);
    m.CboVouchName[1]->setCurrentIndex(2);
    m.CboVouchType[1]->setCurrentIndex(1);
    // An entry is the type code, a blank and then its name; section() keeps what stands before the
    // first blank, so an entry starting with "26 " would give "26".
    const QString type = m.CboVouchType[1]->currentText().section(' ', 0, 0);
    sink().clear();
    m.CmdOK();
    // The red kind is the invoice with its type left at "全部", so the term lists all four invoice
    // types. The general terms on bills and sign stay beside it.
    EXPECT_EQ(m.RedCondition(), terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::Equal, "C001"},
                                       {"cExch_Name", Op::Equal, rmb},
                                       {"iAmount_f", Op::AtLeast, Money::parse("1000.50", QLocale::c())->toVariant()},
                                       {"cVouchType", Op::NotIn, bills}, {"cSign", Op::Equal, "F"},
                                       {"cVouchType", Op::In, QStringList{"26", "27", "28", "29"}}}));
    // The blue kind is index 2, whose types share the prefix R, hence Like "R%". The chosen type
    // adds an Equal term to it and does not replace it. The amount was entered at index 0 and is
    // missing here.
    EXPECT_EQ(m.BlueCondition(), terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::Equal, "C001"},
                                        {"cExch_Name", Op::Equal, rmb}, {"cVouchType", Op::NotIn, bills},
                                        {"cSign", Op::Equal, "Z"}, {"cVouchType", Op::Like, "R%"},
                                        {"cVouchType", Op::Equal, type}}));
    EXPECT_TRUE(m.OK());
    EXPECT_TRUE(m.isHidden());
    EXPECT_EQ(messages(), QStringList()) << "handed to the manual window";
    // The cast also proves that the registry opened a real FrmRed and not just some window of that
    // name. It must hold the partner both as its value and as its lock.
    const auto* red = qobject_cast<FrmRed*>(FindForm(kRedWindow));
    ASSERT_TRUE(red);
    EXPECT_EQ(red->cDwCode, "C001");
    EXPECT_EQ(red->sLockDw(), "C001");
}

// Each refusal with its text, icon and focus; the first stops the rest.
TEST_F(RedConditionsWindowTest, EachRefusalWithItsTextIconAndFocus)
{
    loginSupervisor("AR");
    // One refusal: enter spoils a freshly started window, message is in the form messages()
    // returns, and focus is the object name expected to have the focus afterwards.
    struct Case {
        const char* name;
        std::function<void(FrmRedTJ&)> enter;
        QString message;
        const char* focus;  // "" when the focus must not move
    };
    const QString tomorrow = loginDate().addDays(1).toString("yyyy-MM-dd");
    // Each entry is wrong in one way, such as February 30 or month 13. Fields kept in arrays carry
    // their index in the object name, so txtVouchDate1[1] is "txtVouchDate1_1". The last case
    // spoils two fields; the department is checked before the amount, so its message must be the
    // only one.
    const std::vector<Case> cases{
        {"no date", [](FrmRedTJ& w) { w.txtDate->setText("2025-02-30"); }, "转账日期不合法/48", "txtDate"},
        {"outside the year", [](FrmRedTJ& w) { w.txtDate->setText("2024-12-31"); }, "转账日期应在本会计年内/48", "txtDate"},
        {"after the login date", [&](FrmRedTJ& w) { w.txtDate->setText(tomorrow); }, "转账日期大于本会计日/48", ""},
        {"a partner not found", [](FrmRedTJ& w) { w.txtDwCode1->setText("NOBODY"); }, "客户非法！/64", "txtDwCode1"},
        {"a department not found", [](FrmRedTJ& w) { w.txtDep2->setText("99"); }, "部门非法！/64", "txtDep2"},
        {"a person not found", [](FrmRedTJ& w) { w.txtPsn1->setText("999"); }, "业务员非法！/64", "txtPsn1"},
        {"no currency", [](FrmRedTJ& w) { w.CboExchName->setCurrentIndex(-1); }, "币种必须输入！/64", "CboExchName"},
        {"a range date", [](FrmRedTJ& w) { w.txtVouchDate1[1]->setText("2025-13-01"); }, "日期非法！/64", "txtVouchDate1_1"},
        {"a range amount", [](FrmRedTJ& w) { w.txtAmount_f2[0]->setText("12a"); }, "金额不合法！/64", "txtAmount_f2_0"},
        {"an item without a class", [](FrmRedTJ& w) { w.TxtItem[1]->setText("01"); }, "项目大类必须输入！/16", "cboItemClass_1"},
        {"the first refusal stops the rest",
         [](FrmRedTJ& w) {
             w.txtDep1->setText("99");
             w.txtAmount_f1[0]->setText("x");
         },
         "部门非法！/64", "txtDep1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrmRedTJ& w = conditions(false);
        // A known starting point for the focus: if it is still on cmdOK after the check, the
        // refusal did not move it.
        w.cmdOK->setFocus();
        c.enter(w);
        sink().clear();
        EXPECT_FALSE(w.CheckConditions());
        EXPECT_EQ(messages(), QStringList{c.message});
        // focusWidget() gives the child that last received setFocus within this window, so the
        // result does not depend on the window being active on the desktop.
        QWidget* focus = w.focusWidget();
        // An empty focus string starts with the terminating zero, so *c.focus is false and "cmdOK"
        // is expected instead.
        EXPECT_EQ(focus ? focus->objectName() : QString(), QString::fromLatin1(*c.focus ? c.focus : "cmdOK"));
    }

    // A foreign currency: its rate must be there and above 0.
    const int foreign = [&] {
        // Finds the first entry that is not the local currency, or -1 when there is none. Only the
        // index leaves the lambda, as its window is replaced by the next conditions() call.
        FrmRedTJ& w = conditions(false);
        for (int i = 0; i < w.CboExchName->count(); ++i)
            if (w.CboExchName->itemText(i) != g.gSysInfo->LocalCurrency()) return i;
        return -1;
    }();
    ASSERT_GE(foreign, 0) << "the demo company keeps a foreign currency";
    // An empty rate and a rate of 0 are refused with different texts, so both are tried.
    for (const auto& [rate, message] : {std::pair{"", "汇率必须输入！/64"}, std::pair{"0", "汇率输入大于0！/64"}}) {
        FrmRedTJ& w = conditions(false);
        w.CboExchName->setCurrentIndex(foreign);
        EXPECT_TRUE(w.TxtRate->isEnabled());
        w.TxtRate->setText(QString::fromLatin1(rate));
        sink().clear();
        EXPECT_FALSE(w.CheckConditions());
        EXPECT_EQ(messages(), QStringList{QString::fromUtf8(message)});
    }

    // A class without an item; the class copied to the blank other side.
    {
        FrmRedTJ& w = conditions(false);
        ASSERT_GT(w.cboItemClass[0]->count(), 1);
        w.cboItemClass[0]->setCurrentIndex(1);
        // Called directly with the side that was chosen. Both sides then have a class and no item,
        // yet only one message is expected, as the first refusal ends the check.
        w.ItemClassChosen(0);
        EXPECT_EQ(w.cboItemClass[1]->currentText(), w.cboItemClass[0]->currentText());
        sink().clear();
        EXPECT_FALSE(w.CheckConditions());
        EXPECT_EQ(messages(), QStringList{"项目必须输入！/16"});
    }

    // Manual confirmation without a partner: refused before the claim.
    FrmRedTJ& w = conditions(false);
    // The emptied date is not what gets refused: CmdOK fills it with the login date again, and the
    // missing partner is the only message.
    w.txtDate->clear();
    sink().clear();
    w.CmdOK();
    EXPECT_EQ(messages(), QStringList{"客户必须输入！/64"});
    EXPECT_EQ(w.txtDate->text(), loginDate().toString("yyyy-MM-dd"));
    EXPECT_FALSE(claimsHeld().contains(claim()));
}

// Leaving a field checks it, except toward its own button or "取 消".
TEST_F(RedConditionsWindowTest, LeavingFields)
{
    loginSupervisor("AR");
    FrmRedTJ& w = conditions(true);
    w.txtDwCode2->setText("NOBODY");
    sink().clear();
    // The second argument is the widget the focus moves to. The wrong partner stays in the field
    // for all three calls, so only the destination decides whether it is checked.
    w.LeaveField(w.txtDwCode2, w.cmdDw2);
    w.LeaveField(w.txtDwCode2, w.cmdCancel);
    EXPECT_TRUE(sink().shown().empty());
    w.LeaveField(w.txtDwCode2, w.txtDep1);
    EXPECT_EQ(messages(), QStringList{"单位非法/64"});
    sink().clear();
    w.txtDep1->setText("99");
    w.LeaveField(w.txtDep1, w.txtDep2);
    w.txtPsn1->setText("999");
    w.LeaveField(w.txtPsn1, w.txtPsn2);
    // These texts differ from those at confirmation, which read "部门非法！" and "业务员非法！".
    EXPECT_EQ(messages(), QStringList({"部门非法/64", "业务员非法/64"}));
    w.TxtItem[1]->setText("01");
    // Leaving toward no widget at all still runs the field's handling, and the item is copied to
    // the blank other side, index 0.
    w.LeaveField(w.TxtItem[1], nullptr);
    EXPECT_EQ(w.TxtItem[0]->text(), "01");
}

// The claim: taken at the first confirmation, given back and taken again at
// the next, refused while another user holds it; given back at close.
TEST_F(RedConditionsWindowTest, TheClaimIsTakenAgainAtEachConfirmation)
{
    loginSupervisor("AR");
    int runs = 0;
    FrmRedTJ::setAutoRedOffset([&](FrmRedTJ&) { ++runs; });
    FrmRedTJ& w = conditions(true);
    w.CmdOK();
    EXPECT_EQ(claimsHeld().count(claim()), 1);
    w.CmdOK();
    EXPECT_EQ(runs, 2);
    // Still one claim after two confirmations, so the second did not add to the first, and the run
    // count of 2 shows that the window's own earlier claim did not block it.
    EXPECT_EQ(claimsHeld().count(claim()), 1);
    w.close();
    EXPECT_FALSE(claimsHeld().contains(claim()));

    // Another user holds it: refused with the login's words, nothing run.
    const auto other = otherLogin(demo::kUser, QStringLiteral("AR"), QStringLiteral("PC-2"));
    ASSERT_TRUE(other);
    // The second login must take the claim before the window confirms. w was closed above and gave
    // it back, otherwise this call would itself be refused.
    ASSERT_TRUE(other->FunctionClaim(claim(), kClaimTake)) << other->LastErrorText().toStdString();
    FrmRedTJ& again = conditions(true);
    sink().clear();
    again.CmdOK();
    // Still the 2 runs from before: the refused confirmation did not reach the hook.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(sink().shown().size(), 1u);
}

// Cancel: with a manual window open the conditions only hide; without one
// they close. OK is false after either.
TEST_F(RedConditionsWindowTest, CancelHidesWhileTheManualWindowIsOpen)
{
    loginSupervisor("AR");
    // A plain widget takes the place of FrmRed here. It needs the object name, by which open
    // windows are recognised, and it keeps the partner from the request as a property so that the
    // test can read it.
    g.gWindows->add(kRedWindow, [](const WindowRequest& r) {
        auto* red = new QWidget;
        red->setObjectName(kRedWindow);
        red->setProperty("cDwCode", r.members.value("cDwCode"));
        ShowModeless(red);
        return 1;
    });
    FrmRedTJ& w = conditions(false);
    w.txtDwCode1->setText("C001");
    w.show();
    w.CmdOK();
    EXPECT_TRUE(w.OK());
    EXPECT_TRUE(w.isHidden());
    QWidget* red = nullptr;
    for (QWidget* f : Forms())
        if (f->objectName() == kRedWindow) red = f;
    ASSERT_TRUE(red) << "the manual window opened through the registry";
    EXPECT_EQ(red->property("cDwCode").toString(), "C001");

    // CmdOK has hidden the window, so it is shown again before Cancel; otherwise the hidden state
    // checked below would prove nothing.
    w.show();
    w.CmdCancel();
    EXPECT_FALSE(w.OK());
    EXPECT_TRUE(w.isHidden());
    EXPECT_TRUE(claimsHeld().contains(claim())) << "hidden, not closed";
    // With the manual window gone, the same Cancel takes the other way: it closes the conditions
    // and so gives the claim back.
    delete red;
    w.show();
    w.CmdCancel();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(claimsHeld().contains(claim())) << "closed";
}

// Pictures for the documentation, taken only when asked for.
TEST_F(RedConditionsWindowTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP();
    for (Side side : {Side::AR, Side::AP}) {
        loginSupervisor(sideText(side));
        for (bool automatic : {false, true}) {
            FrmRedTJ& w = conditions(automatic);
            w.show();
            // Lets the pending layout and paint events run before the window is grabbed.
            QApplication::processEvents();
            // Two sides by two roads give four files, with the side in lower case in the name.
            // save() does not create the folder, so a missing one fails the expectation.
            EXPECT_TRUE(w.grab().save(QDir(dir).filePath(
                QStringLiteral("red-conditions-%1-%2.png").arg(sideText(side).toLower(), automatic ? "auto" : "manual"))));
        }
    }
}

}  // namespace
}  // namespace arap::test
