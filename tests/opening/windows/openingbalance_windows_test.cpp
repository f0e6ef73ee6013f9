// The opening-balance filter and list on the demo company without
// documents, both sides: the checks of "确认" with their messages and
// focus, the date written back, the refused claim, a second "确认"
// reloading the open list, the empty list's buttons and total, the keys,
// the card each opening row opens (a spy registry), the vanished invoice,
// "增加" with a closed month and a card that refuses to close.
#include "../MonthEndKit.h"

#include "opening/windows/frmBegin.h"
#include "opening/windows/frmbFilter.h"
#include "platform/suite/DemoSystem.h"
#include "shell/LoginSession.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace arap::test {
namespace {

struct Opened {
    QString name;
    QVariantMap members;
    QString claim;
    bool modal = false;
};

// A card that will not close.
class StubbornCard : public QWidget {
public:
    StubbornCard() { setObjectName(QStringLiteral("frmQcVouch")); }
    bool refuse = true;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse) e->ignore();
        else e->accept();
    }
};

class OpeningWindowTest : public MonthEndFixture {
protected:
    void SetUp() override
    {
        MonthEndFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterOpeningBalanceWindows(*g.gWindows);
        for (const char* name : {"frmQcVouch", "frmQcClose", "frmQcNote", "frmQcBill", "frmBillPur", "frmBalance", "frmTypeSel"})
            g.gWindows->add(QLatin1String(name), [this](const WindowRequest& r) {
                opened.push_back({r.name, r.members, r.claim, r.modal});
                ReleaseWindowClaim(r.claim);
                return 1;
            });
    }
    void TearDown() override
    {
        if (frmBegin* l = OpeningList()) l->close();
        UnloadOpeningFilter();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        MonthEndFixture::TearDown();
    }
    void start(const QString& side)
    {
        login(side);
        db().exec("DELETE FROM Ap_Detail");
    }
    // One opening row of the side.
    void opening(const QString& type, const QString& number, qint64 debit, qint64 credit = 0,
                 const QString& unit = QString())
    {
        db().insertRow("Ap_Detail", {{"cFlag", sysId}, {"cVouchType", type}, {"cVouchID", number},
                                     {"cDwCode", unit.isEmpty() ? partner() : unit}, {"iPeriod", 0},
                                     {"dVouchDate", QStringLiteral("2024-12-31")}, {"cCode", QStringLiteral("1122")},
                                     {"iDAmount", Money::fromWhole(debit)}, {"iDAmount_f", Money::fromWhole(debit)},
                                     {"iCAmount", Money::fromWhole(credit)}, {"iCAmount_f", Money::fromWhole(credit)},
                                     {"iFlag", 0}});
    }
    frmbFilter* filter() { return OpeningFilter(); }
    // "确认" with the filter as it stands; the list it opened.
    frmBegin* confirm()
    {
        filter()->Confirm();
        return OpeningList();
    }
    QStringList numbers(frmBegin& l)
    {
        QStringList out;
        for (int r = 1; r <= l.dataRows(); ++r) out << l.sheet().text(r, BeginCol::Number);
        return out;
    }
    std::shared_ptr<ScriptedModal> m_modals;
    std::vector<Opened> opened;
};

// Each check in its order: the message (64), the field in focus, the text
// it leaves; the unit's message by side.
TEST_F(OpeningWindowTest, ChecksShowTheirMessageAndFocus)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        start(side);
        UnloadOpeningFilter();
        frmbFilter* f = filter();
        EXPECT_EQ(f->windowTitle(), QStringLiteral("期初余额--查询"));
        EXPECT_EQ(f->lblDw->text(), side == "AP" ? QStringLiteral("供 应 商") : QStringLiteral("客    户"));
        struct Case {
            QLineEdit* box;
            QString typed;
            QString message;
            QString left;  // the field's text afterwards
        };
        const Case cases[] = {
            {f->txtKm, "9999", "科目非法。", ""},
            {f->txtDwName, "ZZZ", side == "AP" ? "供应商非法。" : "客户非法。", "ZZZ"},
            {f->txtDept, "ZZ", "部门非法。", "ZZ"},
            {f->txtPsn, "ZZ", "业务员非法。", "ZZ"},
            {f->txtItem, "01", "项目非法。", "01"},  // no account: no item class
            {f->txtVouchDate, "2004.13.40", "日期非法。", ""},
            {f->txtVouchDate1, "1700.1.1", "日期非法。", ""},
            {f->txtContractType, "ZZ", "合同类型非法！", ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message.toStdString());
            sink().clear();
            c.box->setText(c.typed);
            EXPECT_EQ(confirm(), nullptr);
            ASSERT_EQ(sink().shown().size(), 1u);
            EXPECT_EQ(sink().shown().back().prompt, c.message);
            EXPECT_EQ(sink().shown().back().flags, 64);
            EXPECT_EQ(f->focusWidget(), c.box);
            EXPECT_EQ(c.box->text(), c.left);
            c.box->clear();
        }
        EXPECT_TRUE(claimsHeld().isEmpty());
        ReleaseLogin(g);
    }
}

// A date typed with dots is written back normalised and used so; a
// cleared unit drops its condition though its code is still held.
TEST_F(OpeningWindowTest, DateWrittenBackAndClearedFieldDropsItsCondition)
{
    start("AR");
    frmbFilter* f = filter();
    f->txtVouchDate->setText("2004.1.5");
    f->txtDwName->setText("C001");
    ASSERT_TRUE(f->CheckFields());
    EXPECT_EQ(f->txtVouchDate->text(), QStringLiteral("2004/01/05"));
    EXPECT_EQ(f->heldUnit(), QStringLiteral("C001"));
    EXPECT_EQ(RenderCondition(f->BuildVouchWhere()), QStringLiteral("dVouchDate >='2004-01-05' And cDwCode ='C001'"));
    f->txtDwName->clear();
    f->txtVouchDate->clear();
    EXPECT_EQ(f->heldUnit(), QStringLiteral("C001"));
    EXPECT_EQ(f->BuildVouchWhere().where, QString());

    // The kinds: advances fix the direction by type; notes disable it;
    // the contract settlement picks "60".
    f->CboVouchName->setCurrentText("预收款");
    f->KindChanged();
    f->CboVouchType->setCurrentIndex(1);
    f->TypeChanged();
    EXPECT_FALSE(f->CboDirection->isEnabled());
    EXPECT_EQ(f->CboDirection->currentText(), QStringLiteral("正向"));
    EXPECT_EQ(RenderCondition(f->BuildVouchWhere()), "cVouchType >='48' And cVouchType <='49' And cVouchType ='48'");
    EXPECT_EQ(RenderCondition(f->BuildVouchFilter()), "iAmount_f >0");
    f->CboVouchName->setCurrentText("应收票据");
    f->KindChanged();
    EXPECT_FALSE(f->CboDirection->isEnabled());
    EXPECT_EQ(f->BuildVouchFilter().where, QString());

    // An amount shows "#,##0.00" once left, and reads the same again.
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->txtWbAmount->setFocus();
    f->txtWbAmount->setText("1234.5");
    f->txtWbAmount1->setFocus();
    EXPECT_EQ(f->txtWbAmount->text(), QStringLiteral("1,234.50"));
    EXPECT_EQ(RenderCondition(f->BuildVouchFilter()), "iAmount_f >=1234.5");
    f->txtWbAmount->setFocus();
    f->txtWbAmount1->setFocus();
    EXPECT_EQ(f->txtWbAmount->text(), QStringLiteral("1,234.50"));
    f->hide();
}

// The claim held elsewhere: the dialog stays and no list opens. Then "确认"
// opens the list; a second one reloads the same list under the same claim.
TEST_F(OpeningWindowTest, ClaimRefusedThenListOpenedAndReloaded)
{
    start("AR");
    opening("R0", "D1", 100);
    // Month-end running elsewhere excludes every other function.
    auto other = otherLogin(demo::kSupervisor, "AR", "PC-OTHER");
    ASSERT_TRUE(other->FunctionClaim("AR0509", kClaimTake)) << other->LastErrorText().toStdString();
    filter()->show();
    EXPECT_EQ(confirm(), nullptr);
    EXPECT_EQ(sink().shown().size(), 1u);
    EXPECT_TRUE(filter()->isVisible());
    other.reset();

    frmBegin* l = confirm();
    ASSERT_TRUE(l);
    EXPECT_FALSE(filter()->isVisible());
    EXPECT_TRUE(claimsHeld().contains("AR36"));
    EXPECT_EQ(l->Label1->text(), QStringLiteral("期初余额明细表"));
    EXPECT_EQ(numbers(*l), QStringList{"D1"});
    EXPECT_EQ(l->txtNatSum->text(), QStringLiteral("借 100.00"));

    opening("R0", "D2", 0, 250);
    filter()->txtVouchCode->setText("D1");
    filter()->txtVouchCode1->setText("D1");
    EXPECT_EQ(confirm(), l);
    EXPECT_EQ(numbers(*l), QStringList{"D1"});
    filter()->txtVouchCode->clear();
    filter()->txtVouchCode1->clear();
    EXPECT_EQ(confirm(), l);
    EXPECT_EQ(numbers(*l), (QStringList{"D1", "D2"}));
    EXPECT_EQ(l->txtNatSum->text(), QStringLiteral("贷 150.00"));
    EXPECT_EQ(l->sheet().text(2, BeginCol::Direction), QStringLiteral("贷"));
    EXPECT_TRUE(claimsHeld().contains("AR36"));

    // Closing gives the claim back and unloads the filter.
    EXPECT_TRUE(l->close());
    EXPECT_FALSE(OpeningFilterLoaded());
    EXPECT_FALSE(claimsHeld().contains("AR36"));
}

// The empty list: nothing to print, delete or open, and "0.00"; its keys
// act only through enabled buttons.
TEST_F(OpeningWindowTest, EmptyListButtonsAndKeys)
{
    for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
        SCOPED_TRACE(side.toStdString());
        start(side);
        frmBegin* l = confirm();
        ASSERT_TRUE(l);
        EXPECT_EQ(l->dataRows(), 0);
        EXPECT_EQ(l->txtNatSum->text(), QStringLiteral("0.00"));
        EXPECT_EQ(l->sheet().text(0, BeginCol::Unit), side == "AP" ? QStringLiteral("供应商") : QStringLiteral("客户"));
        for (const char* key : {"Print", "Preview", "Output", "Delete", "Vouch"})
            EXPECT_FALSE(l->button(key)->isEnabled()) << key;
        EXPECT_TRUE(l->button("Add")->isEnabled());

        // F5 adds: the type chooser in opening mode, modally.
        QTest::keyClick(l, Qt::Key_F5);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].name, "frmTypeSel");
        EXPECT_TRUE(opened[0].modal);
        EXPECT_EQ(opened[0].members.value("bFirst"), true);
        EXPECT_EQ(opened[0].members.value("names").toStringList(),
                  side == "AP" ? QStringList({"采购发票", "应付单", "预付款", "应付票据"})
                               : QStringList({"销售发票", "应收单", "预收款", "应收票据"}));
        opened.clear();
        // F3 shows the filter; P without Ctrl and Delete do nothing.
        m_modals->expect("frmbFilter", 0);
        QTest::keyClick(l, Qt::Key_F3);
        sink().clear();
        QTest::keyClick(l, Qt::Key_P);
        QTest::keyClick(l, Qt::Key_Delete);
        EXPECT_TRUE(sink().shown().empty());

        // A closed first month: "增加" disabled, F5 silent; the button
        // itself refuses with the warning.
        closedThrough(1);
        l->SetToolbarState();
        EXPECT_FALSE(l->button("Add")->isEnabled());
        QTest::keyClick(l, Qt::Key_F5);
        EXPECT_TRUE(opened.empty());
        l->ShowTypeSel();
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown().back().prompt, "    系统第一个月份已经结账，\r\r不能对期初余额进行增删改!");
        EXPECT_EQ(sink().shown().back().flags, 48);
        EXPECT_TRUE(opened.empty());
        closedThrough(0);
        l->close();
        ReleaseLogin(g);
    }
}

// Each opening row opens its card with its members; an invoice no longer
// stored says so and opens with key 0.
TEST_F(OpeningWindowTest, RowsOpenTheirCards)
{
    start("AR");
    db().insertRow("SaleBillVouch", {{"cVouchType", "27"}, {"cSBVCode", "S27"}, {"bReturnFlag", 1}, {"cCusCode", "C001"},
                                     {"dDate", "2024-12-31"}});
    const qint64 sbvid = db().scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = 'S27'").toLongLong();
    ASSERT_GT(sbvid, 0);
    struct Case {
        QString type, number, window;
        QVariantMap members;
        bool missing;
    };
    const Case cases[] = {
        {"R0", "D1", "frmQcVouch", {{"sCardNum", "AR04"}, {"cVouchType", "R0"}, {"LinkID", "R0D1"}}, false},
        {"48", "S1", "frmQcClose", {{"sCardNum", "AR_R"}, {"cVouchType", "48"}, {"cVouchID", "S1"}}, false},
        {"49", "S2", "frmQcClose", {{"sCardNum", "AR_P"}, {"cVouchType", "49"}, {"cVouchID", "S2"}}, false},
        {"50", "N1", "frmQcNote",
         {{"sCardNum", "AR03"}, {"cVouchType", "50"}, {"cVouchID", "N1"}, {"LinkID", "AR50N1"}}, false},
        {"27", "S27", "frmQcBill",
         {{"iVoucherState", 0}, {"cVouchType", "27"}, {"sCardNum", "BS01"}, {"VoucherType", 3},
          {"LinkID", QString::number(sbvid)}, {"bDir", false}},
         false},
        {"26", "GONE", "frmQcBill",
         {{"iVoucherState", 0}, {"cVouchType", "26"}, {"sCardNum", "BS02"}, {"VoucherType", 0}, {"LinkID", "0"}, {"bDir", true}},
         true},
        {"60", "JS1", "frmBalance", {{"bFirst", true}, {"cVouchID", "JS1"}}, false},
    };
    for (const Case& c : cases) opening(c.type, c.number, 10);
    frmBegin* l = confirm();
    ASSERT_TRUE(l);
    ASSERT_EQ(l->dataRows(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type.toStdString());
        opened.clear();
        sink().clear();
        l->setCurrentRow(i + 1);
        l->ButtonClick("vouch");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].name, c.window);
        EXPECT_EQ(opened[0].members, c.members);
        EXPECT_FALSE(opened[0].modal);
        EXPECT_EQ(opened[0].claim, c.type == "60" ? QStringLiteral("AR21101") : QString());
        EXPECT_EQ(sink().prompts(),
                  c.missing ? QStringList{"可能其他人已经将当前单据删除，请执行刷新功能后再试。"} : QStringList{});
        if (c.missing) {
            EXPECT_EQ(sink().shown().back().flags, 64);
        }
    }
}

TEST_F(OpeningWindowTest, PurchaseInvoicesOpenTheirCard)
{
    start("AP");
    db().insertRow("PurBillVouch", {{"cPBVBillType", "02"}, {"cPBVCode", "P02"}, {"bNegative", 1}, {"cVenCode", "V001"},
                                    {"dPBVDate", "2024-12-31"}});
    const qint64 pbvid = db().scalar("SELECT PBVID FROM PurBillVouch WHERE cPBVCode = 'P02'").toLongLong();
    opening("02", "P02", 10);
    opening("01", "P01", 10);
    frmBegin* l = confirm();
    ASSERT_TRUE(l);
    ASSERT_EQ(l->dataRows(), 2);
    l->setCurrentRow(1);
    l->OpenVouch();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].name, "frmBillPur");
    EXPECT_EQ(opened[0].members, (QVariantMap{{"bFirst", true}, {"iVoucherState", 0}, {"cVouchType", "02"}, {"sCardNum", "BP01"},
                                              {"sBillType", "appurp"}, {"LinkID", QString::number(pbvid)},
                                              {"bPositive", false}}));
    l->setCurrentRow(2);
    l->OpenVouch();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].members.value("sCardNum"), "BP02");
    EXPECT_EQ(opened[1].members.value("sBillType"), "appurz");
    EXPECT_EQ(opened[1].members.value("LinkID"), "0");
    EXPECT_TRUE(sink().sawPrompt("可能其他人已经将当前单据删除"));
}

// Item columns only with class and code, person columns only with a
// person; a failing query says why (16) and leaves the header.
TEST_F(OpeningWindowTest, RowCellsAndFailingQuery)
{
    start("AR");
    opening("R0", "I1", 10);
    opening("R0", "I2", 10);
    db().exec("UPDATE Ap_Detail SET cItemCode = '01', cPerson = '0101' WHERE cVouchID = 'I1'");
    db().exec("UPDATE Ap_Detail SET cItem_Class = '00', cItemCode = '01' WHERE cVouchID = 'I2'");
    frmBegin* l = confirm();
    ASSERT_TRUE(l);
    ASSERT_EQ(numbers(*l), (QStringList{"I1", "I2"}));
    for (int c : {BeginCol::ItemClass, BeginCol::ItemCode, BeginCol::Item}) EXPECT_EQ(l->sheet().text(1, c), QString()) << c;
    EXPECT_EQ(l->sheet().text(1, BeginCol::PersonCode), QStringLiteral("0101"));
    EXPECT_EQ(l->sheet().text(2, BeginCol::ItemClass), QStringLiteral("00"));
    EXPECT_EQ(l->sheet().text(2, BeginCol::ItemCode), QStringLiteral("01"));
    EXPECT_EQ(l->sheet().text(2, BeginCol::PersonCode), QString());
    EXPECT_EQ(l->sheet().text(2, BeginCol::Person), QString());

    sink().clear();
    l->cVouchWhere = SqlCondition{QStringLiteral("no_such_column = ?"), {QStringLiteral("x")}};
    l->LoadVData();
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().back().flags, 16);
    EXPECT_EQ(l->dataRows(), 0);
    EXPECT_EQ(l->sheet().text(0, BeginCol::TypeName), QStringLiteral("单据类型"));
    EXPECT_EQ(l->txtNatSum->text(), QStringLiteral("0.00"));
}

// A card that refuses to close keeps the list open with its claim.
TEST_F(OpeningWindowTest, CardRefusingToCloseKeepsTheList)
{
    start("AR");
    frmBegin* l = confirm();
    ASSERT_TRUE(l);
    auto* card = new StubbornCard;
    card->setAttribute(Qt::WA_DeleteOnClose, true);
    ShowModeless(card);
    EXPECT_FALSE(l->close());
    EXPECT_EQ(OpeningList(), l);
    EXPECT_TRUE(claimsHeld().contains("AR36"));
    card->refuse = false;
    EXPECT_TRUE(l->close());
    EXPECT_FALSE(claimsHeld().contains("AR36"));
}

}  // namespace
}  // namespace arap::test
