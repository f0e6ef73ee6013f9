// The verification conditions on the demo company: the conditions built as
// terms, the refusals in their order, leaving fields, the bill lists, the
// automatic run with its report, the hand-over to the verification window
// from the commands and from a card, and the claim of manual verification.
#include "HxWindowKit.h"
#include "support/MessageShot.h"

#include "platform/db/Money.h"
#include "shell/GridSheet.h"
#include "shell/windows/frmNoImport.h"
#include "shell/windows/frmRmtMsg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace arap::test {
namespace {

class HxConditionsTest : public HxWindowTest {
protected:
    void TearDown() override
    {
        m_window.reset();
        HxWindowTest::TearDown();
    }

    FrmHxTJ& conditions(bool automatic, int cancelMode = 1, bool sameCurrency = true)
    {
        m_window = std::make_unique<FrmHxTJ>();
        m_window->IsAuto = automatic;
        m_window->CancelMode = cancelMode;
        m_window->bSameHx = sameCurrency;
        m_window->Start();
        return *m_window;
    }

    QDate loginDate() const { return g.gSysInfo->LoginDate(); }
    QString loginText() const { return loginDate().toString("yyyy-MM-dd"); }

    // The dialog's text fields by their Part names ("txtNote1", "txtCode2_1").
    static void type(FrmHxTJ& w, const char* field, const QString& text)
    {
        auto* box = w.findChild<QLineEdit*>(QLatin1String(field));
        ASSERT_TRUE(box) << field;
        box->setText(text);
    }

    // Only the messages, each with its icon.
    QStringList messages() const
    {
        QStringList out;
        for (const ShownMessage& m : const_cast<HxConditionsTest*>(this)->sink().shown())
            out << m.prompt + "/" + QString::number(m.flags & 0xF0);
        return out;
    }

    std::unique_ptr<FrmHxTJ> m_window;
};

ReferFilter terms(std::initializer_list<std::tuple<const char*, ReferCondition::Op, QVariant>> list)
{
    ReferFilter f;
    for (const auto& [column, op, value] : list) {
        switch (op) {
        case ReferCondition::Op::AtLeast: f.andAtLeast(QLatin1String(column), value); break;
        case ReferCondition::Op::AtMost: f.andAtMost(QLatin1String(column), value); break;
        case ReferCondition::Op::EqualOrNull: f.andEqualOrNull(QLatin1String(column), value); break;
        case ReferCondition::Op::Like: f.andLike({QLatin1String(column)}, value.toString()); break;
        case ReferCondition::Op::In: f.andIn(QLatin1String(column), value.toStringList()); break;
        default: f.andEqual(QLatin1String(column), value); break;
        }
    }
    return f;
}

using Op = ReferCondition::Op;

// Each case: the entries, then both conditions and the kept ranges as
// terms in their order.
TEST_F(HxConditionsTest, ConditionsAreBuiltAsTermsInTheirOrder)
{
    login(Side::AR);
    const QVariant d = loginDate();
    const QVariant rmb = kRmb;
    const Money hundred = Money::parse("100", QLocale::c()).value();
    const Money grouped = Money::parse("1234.5", QLocale::c()).value();
    struct Case {
        const char* name;
        bool automatic;
        std::function<void(FrmHxTJ&)> enter;
        ReferFilter jsd, dj, settleAmount, billAmount, billCode;
    };
    const std::vector<Case> cases{
        {"manual: one partner term", false, [](FrmHxTJ& w) { w.txtDwCode1->setText("C001"); },
         terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::Equal, "C001"}, {"cExch_Name", Op::Equal, rmb},
                {"cVouchType", Op::Equal, "48"}}),
         terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::Equal, "C001"}, {"cExch_Name", Op::Equal, rmb},
                {"cSign", Op::EqualOrNull, "Z"}}),
         {}, {}, {}},
        {"automatic, due dates, the opposite type: two range terms, red bills, payments", true,
         [&](FrmHxTJ& w) {
             w.txtDwCode1->setText("C001");
             w.txtDwCode2->setText("C004");
             w.OptEdate->setChecked(true);
             w.txtEDate->setText("2025-03-31");
             w.CboType->setCurrentIndex(1);
         },
         terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::AtLeast, "C001"}, {"cDwCode", Op::AtMost, "C004"},
                {"cExch_Name", Op::Equal, rmb}, {"cVouchType", Op::Equal, "49"}}),
         terms({{"cAccountPDate", Op::AtMost, QDate(2025, 3, 31)}, {"cDwCode", Op::AtLeast, "C001"},
                {"cDwCode", Op::AtMost, "C004"}, {"cExch_Name", Op::Equal, rmb}, {"cSign", Op::EqualOrNull, "F"}}),
         {}, {}, {}},
        {"automatic keeps the amount ranges and the bill account range out", true,
         [&](FrmHxTJ& w) {
             w.txtAmount_f1[0]->setText("100");
             w.txtAmount_f2[1]->setText("1,234.50");
             w.txtCode2[1]->setText("112201");
         },
         terms({{"dVouchDate", Op::AtMost, d}, {"cExch_Name", Op::Equal, rmb}, {"cVouchType", Op::Equal, "48"}}),
         terms({{"dVouchDate", Op::AtMost, d}, {"cExch_Name", Op::Equal, rmb}, {"cSign", Op::EqualOrNull, "Z"}}),
         terms({{"iAmount_f", Op::AtLeast, hundred.toVariant()}}), terms({{"iAmount_f", Op::AtMost, grouped.toVariant()}}),
         terms({{"cCode", Op::AtMost, "112201"}})},
        {"manual: the ranges in the conditions, an account range with only \"to\"", false,
         [&](FrmHxTJ& w) {
             w.txtDwCode1->setText("C001");
             w.txtVouchID1[0]->setText("0005");
             w.txtVouchDate2[1]->setText("2025-3-10");
             w.txtAmount_f1[1]->setText("100");
             w.txtCode2[1]->setText("112201");
             w.txtCode1[2]->setText("112201");
         },
         terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::Equal, "C001"}, {"cExch_Name", Op::Equal, rmb},
                {"cVouchID", Op::AtLeast, "0005"}, {"cCCode", Op::AtLeast, "112201"}, {"cVouchType", Op::Equal, "48"}}),
         terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::Equal, "C001"}, {"cExch_Name", Op::Equal, rmb},
                {"dVouchDate", Op::AtMost, QDate(2025, 3, 10)}, {"iAmount_f", Op::AtLeast, hundred.toVariant()},
                {"cCode", Op::AtMost, "112201"}, {"cSign", Op::EqualOrNull, "Z"}}),
         {}, {}, {}},
        {"apostrophes and % as typed; order and contract copied to the bills", false,
         [&](FrmHxTJ& w) {
             w.txtDwCode1->setText("C001");
             w.txtNote1->setText("N'1%");
             w.txtBank->setText("O'Brien");
             w.txtOrderNo1->setText("SO'1");
             w.LeaveField(w.txtOrderNo1, w.txtContractID1);
             w.txtContractID1->setText("HT%' OR '1'='1");
             w.LeaveField(w.txtContractID1, nullptr);
         },
         terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::Equal, "C001"}, {"cExch_Name", Op::Equal, rmb},
                {"cVouchType", Op::Equal, "48"}, {"cNoteNo", Op::AtLeast, "N'1%"}, {"cBank", Op::Equal, "O'Brien"},
                {"cOrderNo", Op::Equal, "SO'1"}, {"cContractID", Op::Equal, "HT%' OR '1'='1"}}),
         terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::Equal, "C001"}, {"cExch_Name", Op::Equal, rmb},
                {"cSign", Op::EqualOrNull, "Z"}, {"cOrderNo", Op::Equal, "SO'1"},
                {"cContractID", Op::Equal, "HT%' OR '1'='1"}}),
         {}, {}, {}},
        {"bill names and types, no prepayments, a settlement style", false,
         [&](FrmHxTJ& w) {
             w.txtDwCode1->setText("C001");
             w.CboVouchName->setCurrentIndex(1);  // 销售发票, 全部
             w.ChkPrePay->setChecked(false);
             w.txtSSCode->setText("2");
         },
         terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::Equal, "C001"}, {"cExch_Name", Op::Equal, rmb},
                {"cVouchType", Op::Equal, "48"}, {"cSSCode", Op::Equal, "2"}, {"bPrePay", Op::Equal, 0}}),
         terms({{"dVouchDate", Op::AtMost, d}, {"cDwCode", Op::Equal, "C001"}, {"cExch_Name", Op::Equal, rmb},
                {"cSign", Op::EqualOrNull, "Z"}, {"cVouchType", Op::Like, "2%"}}),
         {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrmHxTJ& w = conditions(c.automatic);
        c.enter(w);
        sink().clear();
        ASSERT_TRUE(w.CheckConditions()) << messages().join(" | ").toStdString();
        ASSERT_TRUE(w.BuildConditions());
        EXPECT_EQ(w.JsdCondition(), c.jsd) << w.JsdCondition().toText().toStdString();
        EXPECT_EQ(w.DjCondition(), c.dj) << w.DjCondition().toText().toStdString();
        EXPECT_EQ(w.settleAmountRange(), c.settleAmount) << w.settleAmountRange().toText().toStdString();
        EXPECT_EQ(w.billAmountRange(), c.billAmount);
        EXPECT_EQ(w.billAccountRange(), c.billCode) << w.billAccountRange().toText().toStdString();
    }

    // A chosen type replaces the name's term; the other documents come
    // from the side's types.
    FrmHxTJ& w = conditions(false);
    w.txtDwCode1->setText("C001");
    w.CboVouchName->setCurrentIndex(1);
    w.CboVouchType->setCurrentIndex(w.CboVouchType->findText("27", Qt::MatchStartsWith));
    ASSERT_TRUE(w.CheckConditions());
    ASSERT_TRUE(w.BuildConditions());
    EXPECT_EQ(w.DjCondition().conditions().last().value.toString(), "27");
    EXPECT_EQ(w.DjCondition().conditions().last().op, Op::Equal);
}

// The lists of the bill page: rebuilt by the settlement type and the name.
TEST_F(HxConditionsTest, BillListsFollowTheTypeAndTheName)
{
    login(Side::AR);
    FrmHxTJ& w = conditions(false);
    const auto entries = [](const QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    };
    EXPECT_EQ(entries(w.CboType), QStringList({"收款单", "付款单"}));
    EXPECT_EQ(entries(w.CboVouchName), QStringList({"", "销售发票", "应收单", "付款单", "合同结算单"}));
    EXPECT_EQ(w.CboVouchName->currentIndex(), -1);
    EXPECT_FALSE(w.CboVouchType->isEnabled());
    w.CboType->setCurrentIndex(1);
    EXPECT_EQ(w.CboVouchName->itemText(3), "收款单");
    w.CboVouchName->setCurrentIndex(1);
    QStringList codes;
    for (const QString& e : entries(w.CboVouchType)) codes << e.section(' ', 0, 0);
    EXPECT_EQ(codes, QStringList({"全部", "26", "27", "28", "29"}));
    EXPECT_EQ(w.CboVouchType->itemText(2), "27 普通发票");
    w.CboVouchName->setCurrentIndex(2);
    ASSERT_GT(w.CboVouchType->count(), 1);
    for (int i = 1; i < w.CboVouchType->count(); ++i) EXPECT_TRUE(w.CboVouchType->itemText(i).startsWith('R'));
    w.CboVouchName->setCurrentIndex(4);
    EXPECT_EQ(entries(w.CboVouchType), QStringList{"全部"});
    w.CboVouchName->setCurrentIndex(0);
    EXPECT_FALSE(w.CboVouchType->isEnabled());

    // The payables side: its captions and purchase invoices.
    m_window.reset();
    login(Side::AP);
    FrmHxTJ& p = conditions(true);
    EXPECT_EQ(p.lblDw->text(), "供应商");
    EXPECT_EQ(p.ChkPrePay->text(), "包含预付款");
    EXPECT_EQ(p.property("HelpContextID").toLongLong(), 99300018);
    EXPECT_FALSE(p.txtDwCode2->isHidden()) << "automatic: the partner range";
    p.CboVouchName->setCurrentIndex(1);
    codes.clear();
    for (const QString& e : entries(p.CboVouchType)) codes << e.section(' ', 0, 0);
    EXPECT_EQ(codes, QStringList({"全部", "01", "02", "03", "04", "05", "06", "11", "12", "13"}));
}

// Each refusal in its order, with its text and icon; the one that refuses
// stops the others.
TEST_F(HxConditionsTest, EachRefusalWithItsTextAndIcon)
{
    login(Side::AR);
    struct Case {
        const char* name;
        std::function<void(FrmHxTJ&)> enter;
        QString message;
    };
    const std::vector<Case> cases{
        {"no date", [](FrmHxTJ& w) { w.txtDate->setText("2025-02-30"); }, "核销日期不合法/48"},
        {"outside the year", [](FrmHxTJ& w) { w.txtDate->setText("2024-12-31"); }, "核销日期应在本会计年内/48"},
        {"due-date mode checks the write-off date too",
         [](FrmHxTJ& w) {
             w.OptEdate->setChecked(true);
             w.txtDate->setText("abc");
         },
         "核销日期不合法/48"},
        {"due-date mode, the due date", [](FrmHxTJ& w) {
             w.OptEdate->setChecked(true);
             w.txtEDate->setText("2026-01-01");
         },
         "核销日期应在本会计年内/48"},
        {"a partner not found", [](FrmHxTJ& w) { w.txtDwCode1->setText("NOBODY"); }, "客户非法！/64"},
        {"a department not found", [](FrmHxTJ& w) { w.txtDep2->setText("99"); }, "部门非法！/64"},
        {"a person not found", [](FrmHxTJ& w) { w.txtPsn1->setText("999"); }, "业务员非法！/64"},
        {"no currency", [](FrmHxTJ& w) { w.CboExchName->setCurrentIndex(-1); }, "币种必须输入！/64"},
        {"a range date", [](FrmHxTJ& w) { w.txtVouchDate1[0]->setText("2025-13-01"); }, "日期非法！/64"},
        {"a range amount", [](FrmHxTJ& w) { w.txtAmount_f2[1]->setText("12a"); }, "金额不合法！/64"},
        {"an account not found", [](FrmHxTJ& w) { w.txtCode1[1]->setText("9999"); }, "科目9999不存在/48"},
        {"not the last level", [](FrmHxTJ& w) { w.txtCode2[1]->setText("1122"); }, "科目应为末级科目/48"},
        {"a bill account not controlled", [](FrmHxTJ& w) { w.txtCode1[1]->setText("100201"); }, "科目应是应收受控科目/48"},
        {"a settlement account controlled", [](FrmHxTJ& w) { w.txtCode2[0]->setText("112201"); },
         "结算科目不应是受控科目/48"},
        {"a controlled range account not controlled", [](FrmHxTJ& w) { w.txtCode2[2]->setText("1001"); },
         "科目应是应收受控科目/48"},
        {"an item without a class", [](FrmHxTJ& w) { w.TxtItem[1]->setText("01"); }, "项目大类必须输入！/16"},
        {"the first refusal stops the rest",
         [](FrmHxTJ& w) {
             w.txtDep1->setText("99");
             w.txtAmount_f1[0]->setText("x");
         },
         "部门非法！/64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrmHxTJ& w = conditions(false);
        c.enter(w);
        sink().clear();
        EXPECT_FALSE(w.CheckConditions());
        EXPECT_EQ(messages(), QStringList{c.message});
    }

    // A refused account is cleared; a date before the start, a closed month.
    {
        FrmHxTJ& w = conditions(false);
        w.txtCode1[1]->setText("9999");
        sink().clear();
        EXPECT_FALSE(w.CheckConditions());
        EXPECT_TRUE(w.txtCode1[1]->text().isEmpty());
    }
    g.gSysInfo->setStartDate("AR", QDate(2025, 3, 10));
    {
        FrmHxTJ& w = conditions(false);
        w.txtDate->setText("2025-02-28");
        sink().clear();
        EXPECT_FALSE(w.CheckConditions());
        EXPECT_EQ(messages(), QStringList{"核销日期应大于等于系统启用日期2025-03-01/48"});
    }
    g.gSysInfo->setLastClosedPeriod("AR", 3);
    {
        FrmHxTJ& w = conditions(false);
        sink().clear();
        EXPECT_FALSE(w.CheckConditions());
        EXPECT_EQ(messages(), QStringList{"核销日期所在月已结账，请重新输入日期/48"});
    }
    g.gSysInfo->setLastClosedPeriod("AR", 0);

    // Manual confirmation without a partner; a blank date takes the login date.
    FrmHxTJ& w = conditions(false);
    w.txtDate->clear();
    sink().clear();
    w.CmdOK();
    EXPECT_EQ(messages(), QStringList{"客户必须输入！/64"});
    EXPECT_EQ(w.txtDate->text(), loginText());
    EXPECT_FALSE(claimsHeld().contains(claim())) << "refused before the claim";
}

// Leaving a field checks it, except toward its own button or "取 消".
TEST_F(HxConditionsTest, LeavingFieldsTowardOwnButtonChecksNothing)
{
    login(Side::AR);
    FrmHxTJ& w = conditions(true);
    w.txtDwCode2->setText("NOBODY");
    sink().clear();
    w.LeaveField(w.txtDwCode2, w.cmdDw2);
    w.LeaveField(w.txtDwCode2, w.cmdCancel);
    EXPECT_TRUE(sink().shown().empty());
    EXPECT_EQ(w.txtDwCode2->text(), "NOBODY");
    w.LeaveField(w.txtDwCode2, w.txtDep1);
    EXPECT_EQ(messages(), QStringList{"单位非法/64"});

    // Found: the code stands in the field.
    w.txtDwCode1->setText("东方机电");
    sink().clear();
    w.LeaveField(w.txtDwCode1, w.txtDep1);
    EXPECT_EQ(w.txtDwCode1->text(), "C001");
    w.txtDep1->setText("99");
    w.LeaveField(w.txtDep1, w.txtDep2);
    w.txtPsn1->setText("999");
    w.LeaveField(w.txtPsn1, w.cmdPsn1);
    w.LeaveField(w.txtPsn1, w.txtPsn2);
    EXPECT_EQ(messages(), QStringList({"部门非法/64", "业务员非法/64"}));

    // An item copied to the other side when that one is empty.
    w.TxtItem[0]->setText("01");
    w.LeaveField(w.TxtItem[0], nullptr);
    EXPECT_EQ(w.TxtItem[1]->text(), "01");
    w.TxtItem[0]->setText("02");
    w.LeaveField(w.TxtItem[0], nullptr);
    EXPECT_EQ(w.TxtItem[1]->text(), "01");
}

// The automatic run: a partner held elsewhere is listed, the other posted;
// the report; confirmed again, nothing is left and the claim stays held
// until the window closes.
TEST_F(HxConditionsTest, AutomaticRunReportsEachPartnerAndRunsAgain)
{
    login(Side::AR);
    bill(partner(), "300");
    bill(second(), "250");
    settlement({{0, partner(), "200"}, {0, second(), "250"}});
    auto other = otherLogin(demo::kUser, QStringLiteral("AR"), QStringLiteral("PC-2"));
    DocLockSvc theirs(other);
    ASSERT_TRUE(theirs.lock(lockType(), "结算", "别人", "PC-2", {second()}));
    const int before = ledgerRows();

    FrmHxTJ& w = conditions(true);
    w.txtDwCode1->setText(second());
    w.txtDwCode2->setText(partner());
    QStringList report;
    m_modals->expect(QStringLiteral("frmNoImport"), [&](QWidget& d) {
        auto& r = static_cast<frmNoImport&>(d);
        EXPECT_EQ(r.windowTitle(), "自动核销报告");
        GridSheet& grid = r.ZORVGrid1();
        EXPECT_EQ(grid.text(0, 2), "核销金额");
        for (int i = 1; i < grid.rows(); ++i) report << grid.text(i, 0) + "|" + grid.text(i, 2);
        EXPECT_TRUE(w.ProgressBar1->isHidden() || !w.ProgressBar1->isVisible());
        return 0;
    });
    sink().clear();
    w.CmdOK();
    EXPECT_EQ(report, QStringList({second() + "|被其他用户锁定", partner() + "|200.00"}));
    EXPECT_TRUE(sink().shown().empty()) << messages().join(" | ").toStdString();
    EXPECT_GT(ledgerRows(), before);
    EXPECT_TRUE(claimsHeld().contains(claim()));
    EXPECT_TRUE(w.ProgressBar1->isHidden());
    EXPECT_TRUE(w.cmdOK->isEnabled());
    EXPECT_FALSE(lockedByUs(partner())) << "the last lock let go";

    // Again: the claim kept, nothing to settle for the free partner.
    ASSERT_TRUE(theirs.unlock(lockType(), {second()}));
    w.txtDwCode1->setText(partner());
    const int after = ledgerRows();
    sink().clear();
    w.CmdOK();
    // The refusal names the range it looked at.
    ASSERT_EQ(sink().shown().size(), 1u) << messages().join(" | ").toStdString();
    const QString said = sink().shown().front().prompt;
    EXPECT_EQ(sink().shown().front().flags & 0xF0, 16);
    EXPECT_TRUE(said.startsWith(QStringLiteral("没有可以结算的单据！\n查找范围："))) << said.toStdString();
    EXPECT_TRUE(said.contains(partner() + QStringLiteral(" 至 "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("核销日期 ") + w.txtDate->text().trimmed())) << said.toStdString();
    SnapMessage(sink().shown().front(), "autohx-nothing-range.png");
    EXPECT_EQ(ledgerRows(), after);
    EXPECT_EQ(claimsHeld().count(claim()), 1);
    w.CmdCancel();
    EXPECT_FALSE(claimsHeld().contains(claim()));
}

// The commands' road by hand: the conditions hand both to the verification
// window, which takes over the claim; its "过滤" shows them again preset,
// and closing it closes them.
TEST_F(HxConditionsTest, ManualConfirmationHandsOverToTheVerificationWindow)
{
    login(Side::AR);
    const QString b1 = bill(partner(), "300");
    const QString b2 = bill(partner(), "400");
    settlement({{0, partner(), "500"}});
    QPointer<FrmHxTJ> shown;
    m_modals->expect(QStringLiteral("FrmHxTJ"), [&](QWidget& d) {
        auto& c = static_cast<FrmHxTJ&>(d);
        shown = &c;
        EXPECT_TRUE(c.txtDwCode2->isHidden());
        c.txtDwCode1->setText(partner());
        c.txtAmount_f1[1]->setText("350");
        c.CmdOK();
        EXPECT_TRUE(c.OK());
        EXPECT_TRUE(c.isHidden());
        return 1;
    });
    WindowRequest r;
    r.name = QStringLiteral("FrmHxTJ");
    r.members = {{"IsAuto", false}, {"CancelMode", 1}, {"bSameHx", true}};
    EXPECT_EQ(OpenWindow(r), 1);
    FrmHx* w = window();
    ASSERT_TRUE(w);
    ASSERT_TRUE(shown) << "kept for the window's 过滤";
    EXPECT_EQ(w->cDwCode, partner());
    EXPECT_EQ(w->cRPFlag, "48");
    EXPECT_EQ(w->CancelMode, 1);
    EXPECT_EQ(w->dHxDate, loginDate());
    EXPECT_EQ(w->settleFilter(), shown->JsdCondition());
    EXPECT_EQ(w->billFilter(), shown->DjCondition());
    EXPECT_EQ(w->GridJsd().model().Rows(), 2);
    EXPECT_EQ(w->GridVouch().model().Rows(), 2) << "only the bill of 400";
    EXPECT_TRUE(rowOf(w->GridVouch(), b2));
    EXPECT_FALSE(rowOf(w->GridVouch(), b1));
    EXPECT_TRUE(claimsHeld().contains(claim()));

    // "过滤": the same conditions, preset; confirmed, the claim is kept
    // (held by the window) and both grids read again.
    m_modals->expect(QStringLiteral("FrmHxTJ"), [&](QWidget& d) {
        auto& c = static_cast<FrmHxTJ&>(d);
        EXPECT_EQ(&c, shown.data());
        EXPECT_EQ(c.txtDwCode1->text(), partner());
        EXPECT_TRUE(c.SSTab1->isTabEnabled(0));
        c.txtAmount_f1[1]->clear();
        c.CmdOK();
        return 1;
    });
    sink().clear();
    w->ButtonClick("filter");
    EXPECT_TRUE(sink().shown().empty()) << messages().join(" | ").toStdString();
    EXPECT_EQ(w->GridVouch().model().Rows(), 3);
    EXPECT_EQ(claimsHeld().count(claim()), 1);

    w->close();
    // The window goes, then the conditions it takes along.
    for (int i = 0; i < 2; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shown) << "closed with the verification window";
    EXPECT_FALSE(claimsHeld().contains(claim()));
}

// The card's road: the window on the card's receipt, then the conditions
// preset with the first two pages unavailable. Cancelled, no bills are
// read; confirmed, the bills under the conditions. Different currencies:
// no currency term unless a bill currency is chosen.
TEST_F(HxConditionsTest, CardRoadPresetsTheConditionsOfTheBills)
{
    login(Side::AR);
    bill(partner(), "300");
    bill(partner(), "100", kUsd, "7");
    settlement({{0, partner(), "500"}});
    FrmHx* w = openFromCard(true, [&](QWidget& d) {
        auto& c = static_cast<FrmHxTJ&>(d);
        EXPECT_EQ(c.txtDwCode1->text(), partner());
        EXPECT_EQ(c.CboType->currentIndex(), 0);
        EXPECT_EQ(c.CboExchName->currentText(), kRmb);
        EXPECT_EQ(c.txtDate->text(), loginText());
        EXPECT_FALSE(c.SSTab1->isTabEnabled(0));
        EXPECT_FALSE(c.SSTab1->isTabEnabled(1));
        EXPECT_TRUE(c.SSTab1->isTabEnabled(2));
        EXPECT_TRUE(c.CboExchName2->isHidden());
        c.CmdCancel();
        EXPECT_TRUE(c.isHidden()) << "hidden with the window open";
        return 0;
    });
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GridJsd().model().Rows(), 2);
    EXPECT_EQ(w->GridVouch().model().Rows(), 1) << "cancelled: no bills";
    EXPECT_TRUE(claimsHeld().contains(claim()));

    m_modals->expect(QStringLiteral("FrmHxTJ"), [&](QWidget& d) {
        static_cast<FrmHxTJ&>(d).CmdOK();
        return 1;
    });
    w->ButtonClick("filter");
    EXPECT_EQ(w->GridVouch().model().Rows(), 2) << "the local bill only";
    EXPECT_EQ(w->CancelMode, 0);
    EXPECT_EQ(w->GridJsd().model().Rows(), 2) << "the settlement side stays the card's";
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Different currencies: the blank currency, the bill currency list.
    ReferFilter withoutCurrency;
    ReferFilter withUsd;
    openFromCard(false, [&](QWidget& d) {
        auto& c = static_cast<FrmHxTJ&>(d);
        EXPECT_EQ(c.CboExchName->currentText(), " ");
        EXPECT_FALSE(c.CboExchName2->isHidden());
        EXPECT_TRUE(c.CheckConditions());
        EXPECT_TRUE(c.BuildConditions());
        withoutCurrency = c.DjCondition();
        c.CboExchName2->setCurrentIndex(c.CboExchName2->findText(kUsd));
        EXPECT_TRUE(c.BuildConditions());
        withUsd = c.DjCondition();
        c.CmdCancel();
        return 0;
    });
    for (const ReferCondition& t : withoutCurrency.conditions())
        EXPECT_NE(t.columns, QStringList{"cExch_Name"}) << withoutCurrency.toText().toStdString();
    ASSERT_FALSE(withUsd.conditions().isEmpty());
    EXPECT_EQ(withUsd.conditions().last().columns, QStringList{"cExch_Name"});
    EXPECT_EQ(withUsd.conditions().last().value.toString(), kUsd);
}

// A failing read while the conditions are checked or built is said, with
// the error icon, and nothing goes on.
TEST_F(HxConditionsTest, AFailedReadOfTheConditionsIsShown)
{
    login(Side::AR);
    FrmHxTJ& w = conditions(true);
    w.txtPsn1->setText("004");
    db().exec("ALTER TABLE Person RENAME TO Person_gone");
    sink().clear();
    w.CmdOK();
    db().exec("ALTER TABLE Person_gone RENAME TO Person");
    ASSERT_EQ(sink().shown().size(), 1u) << messages().join(" | ").toStdString();
    EXPECT_EQ(sink().shown().front().flags & 0xF0, mb::Critical);
    EXPECT_TRUE(sink().shown().front().prompt.startsWith("核销条件")) << sink().shown().front().prompt.toStdString();
    EXPECT_FALSE(claimsHeld().contains(claim()));
    EXPECT_TRUE(w.cmdOK->isEnabled());
}

// Pictures for the documentation, taken only when asked for: the three
// pages, the report of an automatic run and the verification window the
// conditions opened.
TEST_F(HxConditionsTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "ARAP_SCREENSHOT_DIR not set";
    const auto save = [&dir](QWidget& window, const char* name) {
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QDir(dir).filePath(QLatin1String(name))));
    };
    login(Side::AR);
    bill(partner(), "300");
    bill(second(), "250");
    bill(partner(), "120");
    settlement({{0, partner(), "350"}, {0, second(), "200"}});
    FrmHxTJ& w = conditions(true);
    w.txtDwCode1->setText(second());
    w.txtDwCode2->setText(partner());
    for (int page = 0; page < 3; ++page) {
        w.SSTab1->setCurrentIndex(page);
        if (page == 2) w.CboVouchName->setCurrentIndex(1);
        const QByteArray name = "verification-conditions-" + QByteArray::number(page + 1) + ".png";
        save(w, name.constData());
    }
    w.SSTab1->setCurrentIndex(0);
    w.CboVouchName->setCurrentIndex(0);
    m_modals->expect(QStringLiteral("frmNoImport"), [&](QWidget& d) {
        d.resize(720, 300);
        save(d, "verification-auto-report.png");
        return 0;
    });
    w.CmdOK();
    w.CmdCancel();

    bill(partner(), "500");
    settlement({{0, partner(), "180"}});
    m_modals->expect(QStringLiteral("FrmHxTJ"), [&](QWidget& d) {
        auto& c = static_cast<FrmHxTJ&>(d);
        c.txtDwCode1->setText(partner());
        save(c, "verification-conditions-manual.png");
        c.CmdOK();
        return 1;
    });
    WindowRequest r;
    r.name = QStringLiteral("FrmHxTJ");
    r.members = {{"IsAuto", false}, {"CancelMode", 1}, {"bSameHx", true}};
    OpenWindow(r);
    if (FrmHx* hx = window()) snap(*hx, "verification-manual-from-conditions.png");
}

}  // namespace
}  // namespace arap::test
