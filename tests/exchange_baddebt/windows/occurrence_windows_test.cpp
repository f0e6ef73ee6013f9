// The bad-debt occurrence on the demo company: the condition dialog with
// its checks, the customer's lock and the list it fills; the loss list
// with its entries and the booking that lowers the documents and the
// reserve, refused, partial, whole, and the command run again.
#include "exchange_baddebt/windows/frmBlost.h"
#include "exchange_baddebt/windows/frmBoccur.h"
#include "platform/db/Db.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "posting/GeneratedBills.h"
#include "shell/CurrentSession.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/tavoMod.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace arap::test {
namespace {

const QString kClaim = QStringLiteral("AR050602");

class OccurrenceWindowsTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor(QStringLiteral("AR"));
        for (const char* sql : {"DELETE FROM Ap_Detail WHERE cDwCode IN ('C009', 'C008')",
                                "DELETE FROM Ap_Vouch WHERE cDwCode IN ('C009', 'C008')", "DELETE FROM Ar_BadPara"})
            db().exec(QString::fromLatin1(sql));
        db().exec(QStringLiteral("DELETE FROM AccInformation WHERE cSysID = 'AR' AND cName = 'BadAccStyle'"));
        db().insertRow(QStringLiteral("AccInformation"),
                       {{"cSysID", "AR"}, {"cID", "BadAccStyle"}, {"cName", "BadAccStyle"}, {"cValue", "1"}});
        db().insertRow(QStringLiteral("Ar_BadPara"), {{"iJtStyle", 1}, {"iRemainAmount", Money::parse("5000").value()},
                                                      {"cProcStyle", "9F"}, {"cCancelNo", "HZ0000000001"}});
        g.gSysInfo->Refresh();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterOccurrenceWindows(*g.gWindows);
    }
    void TearDown() override
    {
        if (m_list) m_list->close();
        if (m_w) {
            m_w->unload();
            delete m_w;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // An audited other receivable of the customer; its number.
    QString bill(const QString& who, const char* amount, const char* date = "2025-03-01", const char* dept = nullptr,
                 const char* person = nullptr, const char* pay = nullptr)
    {
        const Session s = CurrentSession();
        QList<QPair<QString, QString>> head{{"cVouchType", "R0"}, {"dVouchDate", QLatin1String(date)}, {"cDwCode", who},
                                            {"cexch_name", "人民币"}, {"iExchRate", "1"}, {"bd_c", "True"},
                                            {"iAmount", QLatin1String(amount)}, {"iAmount_f", QLatin1String(amount)},
                                            {"cDigest", "货款"}};
        if (dept) head.append({QStringLiteral("cDeptCode"), QLatin1String(dept)});
        if (person) head.append({QStringLiteral("cPerson"), QLatin1String(person)});
        if (pay) head.append({QStringLiteral("cPayCode"), QLatin1String(pay)});
        GeneratedBill b;
        QString err;
        Transaction t(db());
        EXPECT_TRUE(CreateBillByBO(s, kGeneratedOtherDocument, GeneratedHead(head), QDomDocument(), b, err, "AR"))
            << err.toStdString();
        ApVouchBO bo;
        bo.init(s);
        QString text;
        EXPECT_TRUE(bo.audit(auditCondition(b.cLink, QString(), "R0", b.cVouchID), text)) << text.toStdString();
        t.commit();
        return b.cVouchID;
    }

    frmBoccur& open()
    {
        m_w = new frmBoccur;
        clsTask task;
        EXPECT_TRUE(task.TaskBegin(kClaim));
        m_w->Start(TaskClaim::adopt(kClaim));
        return *m_w;
    }
    // Fills the customer and confirms; the list when one opened.
    frmBlost* find(frmBoccur& w, const QString& customer)
    {
        w.Edit1[0]->setText(customer);
        w.cmdOk_Click();
        m_list = w.list();
        return m_list;
    }
    static QStringList rows(const frmBlost& l)
    {
        QStringList out;
        for (int r = 1; r < l.grid().Rows(); ++r) {
            QStringList cells;
            for (int c = 2; c < 10; ++c) cells << l.cell(r, c);
            out << cells.join(u'|');
        }
        return out;
    }
    static int rowOf(const frmBlost& l, const QString& number)
    {
        for (int r = 1; r < l.grid().Rows(); ++r)
            if (l.cell(r, 3) == number) return r;
        return 0;
    }
    // Types an amount into the entry column of a row; false when refused.
    static bool type(frmBlost& l, int row, const QString& text)
    {
        SuperGrid& g = l.grid();
        g.setCurrentCell(row, 9);
        if (!g.StartEdit()) return false;
        g.setEditText(text);
        return g.EndEdit();
    }
    bool lockedByUs(const QString& code) { return g.gDocLockSvc->holder("90", code).has_value(); }
    Money reserve() { return Money::fromVariant(db().scalar("SELECT iRemainAmount FROM Ar_BadPara")); }
    Money open(const QString& number)
    {
        return Money::fromVariant(db().scalar("SELECT iRAmount_f FROM AR_cancel1 WHERE cVouchID = ? AND cVouchType = 'R0'", {number}));
    }
    void snap(QWidget& w, const char* name, bool resize = true)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        if (resize) w.resize(1100, 480);
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(QLatin1String(name))));
    }

    std::shared_ptr<ScriptedModal> m_modals;
    frmBoccur* m_w = nullptr;
    QPointer<frmBlost> m_list;
};

// Opening: the login date, the local currency with the rate off, the kind
// empty with "全部" off, the short height and the buttons hidden; the
// currency and kind lists; "辅助条件" switching the height.
TEST_F(OccurrenceWindowsTest, OpeningCurrencyKindsAndHeight)
{
    frmBoccur& w = open();
    EXPECT_EQ(w.windowTitle(), "坏账发生");
    EXPECT_EQ(w.property("HelpContextID").toLongLong(), 34005002);
    EXPECT_EQ(w.Edit1[1]->text(), "2025/03/15");
    EXPECT_EQ(w.Combo1->currentText(), CurrentSession().localCurrency);
    EXPECT_FALSE(w.edtRate->isEnabled());
    EXPECT_TRUE(w.edtRate->text().isEmpty());
    EXPECT_EQ(w.Combo2->currentText(), "全部");
    EXPECT_FALSE(w.Combo2->isEnabled());
    EXPECT_EQ(w.heightTwips(), 2295);
    EXPECT_FALSE(w.cmdCust->isVisibleTo(&w));
    w.cmdSuper_Click();
    EXPECT_EQ(w.heightTwips(), 4335);
    EXPECT_TRUE(w.Frame2->isVisibleTo(&w));
    w.Edit1[0]->setText("C009");
    snap(w, "bad-debt-occurrence-dialog.png", false);
    w.hide();
    w.Edit1[0]->clear();
    w.cmdSuper_Click();
    EXPECT_EQ(w.heightTwips(), 2295);

    const int usd = w.Combo1->findText("美元");
    ASSERT_GE(usd, 0);
    w.Combo1->setCurrentIndex(usd);
    w.Combo1_Click();
    EXPECT_TRUE(w.edtRate->isEnabled());
    EXPECT_FALSE(w.edtRate->text().isEmpty()) << "the demo keeps dollar rates";
    w.Combo1->setCurrentIndex(0);
    w.Combo1_Click();
    EXPECT_FALSE(w.edtRate->isEnabled());
    EXPECT_TRUE(w.edtRate->text().isEmpty());

    w.CboVouchName->setCurrentIndex(w.CboVouchName->findText("销售发票"));
    w.CboVouchName_Click();
    EXPECT_TRUE(w.Combo2->isEnabled());
    EXPECT_EQ(w.Combo2->itemText(0), "全部");
    EXPECT_GE(w.Combo2->count(), 2);
    w.CboVouchName->setCurrentIndex(w.CboVouchName->findText("合同结算单"));
    w.CboVouchName_Click();
    EXPECT_EQ(w.Combo2->count(), 1);
    EXPECT_TRUE(w.Combo2->isEnabled());
}

// The leave checks and the checks of 确定, in order, each with its text
// and icon; a reversed range only warns.
TEST_F(OccurrenceWindowsTest, ChecksOfTheFieldsAndOfConfirm)
{
    db().exec("UPDATE GL_mend SET bFlag_AR = 1 WHERE iPeriod = 1");
    g.gSysInfo->Refresh();
    g.gSysInfo->setLastClosedPeriod("AR", 1);
    frmBoccur& w = open();
    struct Leave {
        QLineEdit* box;
        const char* text;
        const char* refusal;  // none: accepted
        const char* shown;    // the field afterwards
    };
    const Leave leaves[] = {
        {w.Edit1[0], "X999", "客户X999不存在", "X999"},
        {w.Edit1[0], "C009", nullptr, "C009"},
        {w.Edit1[1], "2025/13/01", "日期非法", nullptr},
        {w.Edit1[1], "2024/12/31", "发生日期应在本会计年内", nullptr},
        {w.Edit1[1], "2025/01/20", "发生日期所在月已结账，请重新输入日期", nullptr},
        {w.Edit1[1], "2025/03/16", "发生日期大于本会计日", nullptr},
        {w.Edit1[1], "2025.03.14", nullptr, "2025/03/14"},
        {w.Edit1[2], "99", "部门99不存在", "99"},
        {w.Edit1[2], "03", "部门应为末级部门", "销售部"},
        {w.Edit1[2], "0301", nullptr, "销售一部"},
        {w.Edit1[3], "999", "业务员999不存在", "999"},
        {w.Edit1[3], "004", nullptr, "刘洋"},
        {w.txtYe1, "1234.5", nullptr, "1,234.50"},
        {w.txtDate1, "2025/02/30", "日期非法", nullptr},
    };
    for (const Leave& l : leaves) {
        SCOPED_TRACE(l.text);
        sink().clear();
        l.box->setText(QString::fromUtf8(l.text));
        const bool ok = w.LeaveField(l.box, nullptr);
        EXPECT_EQ(ok, l.refusal == nullptr);
        EXPECT_EQ(sink().prompts(), l.refusal ? QStringList{QString::fromUtf8(l.refusal)} : QStringList{});
        if (l.refusal) {
            EXPECT_EQ(sink().shown().back().flags, 64);
        }
        if (l.shown) {
            EXPECT_EQ(l.box->text(), QString::fromUtf8(l.shown));
        }
    }
    // Leaving toward 取消 checks nothing.
    sink().clear();
    w.Edit1[0]->setText("X999");
    EXPECT_TRUE(w.LeaveField(w.Edit1[0], w.cmdCancel));
    EXPECT_TRUE(sink().prompts().isEmpty());

    // A foreign currency needs a rate.
    w.Combo1->setCurrentIndex(w.Combo1->findText("美元"));
    w.Combo1_Click();
    w.edtRate->setText("0");
    sink().clear();
    EXPECT_FALSE(w.LeaveField(w.edtRate, nullptr));
    EXPECT_EQ(sink().prompts(), QStringList{"请您输入汇率"});

    // A reversed range warns in a box of its own and does not block.
    w.txtDate1->setText("2025/03/10");
    w.txtDate2->setText("2025/03/01");
    sink().clear();
    EXPECT_TRUE(w.LeaveField(w.txtDate2, nullptr));
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().back().caption, "提示");
    EXPECT_EQ(sink().shown().back().flags, 64);

    // 确定's head checks in order.
    w.Edit1[1]->setText("2025/03/14");
    w.Edit1[0]->clear();
    w.Edit1[2]->clear();
    w.Edit1[3]->clear();
    sink().clear();
    w.cmdOk_Click();
    w.Edit1[0]->setText("C009");
    w.cmdOk_Click();
    w.edtRate->setText("7.1");
    w.Edit1[0]->setText("X999");
    w.cmdOk_Click();
    w.Edit1[0]->setText("C009");
    w.Edit1[2]->setText("03");
    w.cmdOk_Click();
    EXPECT_EQ(sink().prompts(), (QStringList{"请您输入客户名称", "请您输入汇率", "客户X999不存在", "部门应为末级部门"}));
    EXPECT_EQ(w.list(), nullptr);
    EXPECT_FALSE(lockedByUs("C009")) << "nothing is locked before the checks pass";
    // The reversed range finds nothing, and the list still opens.
    w.Edit1[2]->clear();
    sink().clear();
    frmBlost* l = find(w, "C009");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->grid().Rows(), 1);
}

// The list: names shown, codes used; due dates by the payment term; a
// customer typed by name; no document or a due-date range excluding all
// gives the header alone with the customer still locked.
TEST_F(OccurrenceWindowsTest, TheListAndItsFilters)
{
    const QString d1 = bill("C009", "1200", "2025-03-01", "0301", "004", "03");
    const QString d2 = bill("C009", "300", "2025-03-05");
    bill("C009", "80", "2025-03-02", "0302");
    frmBoccur& w = open();
    w.Edit1[2]->setText("0301");
    ASSERT_TRUE(w.LeaveField(w.Edit1[2], nullptr));
    w.Edit1[3]->setText("004");
    ASSERT_TRUE(w.LeaveField(w.Edit1[3], nullptr));
    const QString name = db().scalar("SELECT cCusName FROM Customer WHERE cCusCode = 'C009'").toString();
    frmBlost* l = find(w, name);
    ASSERT_NE(l, nullptr) << sink().prompts().join(u';').toStdString();
    EXPECT_TRUE(lockedByUs("C009"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(l->windowTitle(), "发生坏账损失");
    const QString typeName = l->cell(1, 2);
    EXPECT_EQ(rows(*l), (QStringList{typeName + "|" + d1 + "|2025-03-01|2025-03-31|1,200.00|销售一部|刘洋|",
                                     "合  计||||1,200.00|||0.00"}));

    // Without department and person, with a due-date range only d2 meets.
    w.Edit1[2]->clear();
    w.Edit1[3]->clear();
    w.txtDqr1->setText("2025/03/05");
    w.txtDqr2->setText("2025/03/06");
    w.cmdOk_Click();
    EXPECT_EQ(rows(*l), (QStringList{typeName + "|" + d2 + "|2025-03-05|2025-03-05|300.00|||", "合  计||||300.00|||0.00"}));
    w.txtDqr1->setText("2026/01/01");
    w.txtDqr2->clear();
    w.cmdOk_Click();
    EXPECT_EQ(l->grid().Rows(), 1) << "the due dates excluded all";
    w.txtDqr1->clear();

    // Another customer without documents: header only, that one locked.
    w.Edit1[0]->setText("C008");
    w.cmdOk_Click();
    EXPECT_EQ(l->grid().Rows(), 1);
    EXPECT_TRUE(lockedByUs("C008"));
    EXPECT_FALSE(lockedByUs("C009"));
    EXPECT_EQ(w.lockedCustomer(), "C008");
}

// 查询 with a customer another user holds: refused, the field gets the
// locked customer back and the list keeps its rows. The command run again
// only brings the dialog forward. Closing the list lets the lock and the
// claim go.
TEST_F(OccurrenceWindowsTest, LockCommandAgainAndClosing)
{
    const QString d = bill("C009", "500");
    auto other = otherLogin(demo::kUser, "AR", QStringLiteral("PC-2"));
    DocLockSvc theirs(other);
    ASSERT_TRUE(theirs.lock("90", "坏账", "别人", "PC-2", {QStringLiteral("C008")}));
    frmBoccur& w = open();
    frmBlost* l = find(w, "C009");
    ASSERT_NE(l, nullptr);
    m_modals->expect(QStringLiteral("frmBoccur"), [&](QWidget&) {
        w.Edit1[0]->setText("C008");
        w.cmdOk_Click();
        return 0;
    });
    l->Toolbar1_ButtonClick("find");
    EXPECT_EQ(sink().prompts(), QStringList{"C008被其他用户锁定"});
    EXPECT_EQ(w.Edit1[0]->text(), "C009");
    EXPECT_TRUE(rowOf(*l, d));
    EXPECT_TRUE(lockedByUs("C009"));

    // The command again: the hidden dialog is found, nothing else opens.
    sink().clear();
    OpenBadDebtOccurrence();
    EXPECT_TRUE(sink().prompts().isEmpty());
    EXPECT_EQ(FindForm("frmBoccur"), &w);

    QPointer<frmBoccur> dialog(&w);
    m_w = nullptr;  // the list takes the dialog with it
    l->Toolbar1_ButtonClick("cancel");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(lockedByUs("C009"));
    EXPECT_FALSE(claimsHeld().contains(kClaim));
}

// The command: the guard claims "AR050602" and shows the dialog modally;
// its 确定 hides it and opens the list; the dialog stays loaded and is
// found again by the next run of the command, which opens nothing new.
// 取消 without a list unloads the dialog and gives the claim back.
TEST_F(OccurrenceWindowsTest, TheCommandOpensTheDialogAndTheList)
{
    bill("C009", "500");
    m_modals->expect(QStringLiteral("frmBoccur"), [&](QWidget& d) {
        auto& w = static_cast<frmBoccur&>(d);
        EXPECT_TRUE(claimsHeld().contains(kClaim));
        w.cmdCancel_Click();
        return 0;
    });
    OpenBadDebtOccurrence();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindForm("frmBoccur"), nullptr);
    EXPECT_FALSE(claimsHeld().contains(kClaim));

    m_modals->expect(QStringLiteral("frmBoccur"), [&](QWidget& d) {
        auto& w = static_cast<frmBoccur&>(d);
        w.Edit1[0]->setText("C009");
        w.cmdOk_Click();
        return 0;
    });
    OpenBadDebtOccurrence();
    auto* w = qobject_cast<frmBoccur*>(FindForm("frmBoccur"));
    ASSERT_NE(w, nullptr);
    m_list = w->list();
    ASSERT_NE(m_list, nullptr);
    EXPECT_EQ(m_list->grid().Rows(), 3);
    EXPECT_TRUE(claimsHeld().contains(kClaim));
    OpenBadDebtOccurrence();  // no modal planned: nothing opens
    EXPECT_EQ(m_modals->shown().size(), 2u);
    m_list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindForm("frmBoccur"), nullptr);
    EXPECT_FALSE(claimsHeld().contains(kClaim));
    EXPECT_FALSE(lockedByUs("C009"));
}

// Booking: nothing chosen is refused; a failed posting leaves grid and
// reserve; a partial write-off keeps the row lower, a whole one removes it
// and the last one takes the total row with it; 全选 over a row someone
// lowered meanwhile is refused by the posting, not half booked.
TEST_F(OccurrenceWindowsTest, Booking)
{
    const QString a = bill("C009", "1000");
    const QString b = bill("C009", "250", "2025-03-02");
    frmBoccur& w = open();
    frmBlost* l = find(w, "C009");
    ASSERT_NE(l, nullptr);
    const int ra = rowOf(*l, a);
    const int rb = rowOf(*l, b);
    ASSERT_TRUE(ra && rb);
    l->Grid_DblClick(rb, 3);
    snap(*l, "bad-debt-occurrence-list.png");
    l->Toolbar1_ButtonClick("none");

    l->Toolbar1_ButtonClick("ok");
    EXPECT_EQ(sink().prompts(), QStringList{"请您先选择坏账发生的单据"});
    EXPECT_EQ(sink().shown().back().flags, 64);

    // Entries: refused above the balance or not above 0, totals follow.
    sink().clear();
    EXPECT_FALSE(type(*l, ra, "1000.01"));
    l->grid().CancelEdit();
    EXPECT_FALSE(type(*l, ra, "0"));
    EXPECT_EQ(sink().prompts(), (QStringList{"本次发生坏账金额应小于等于余额", "本次发生坏账金额应大于0"}));
    EXPECT_EQ(sink().shown().back().flags, 48);
    l->grid().CancelEdit();
    EXPECT_TRUE(type(*l, ra, "400"));
    EXPECT_EQ(l->cell(3, 9), "400.00");

    // The posting refused (the document renumbered by someone): grid and reserve stay.
    db().exec("UPDATE Ap_Vouch SET cVouchID = cVouchID || 'X' WHERE cVouchID = ? AND cVouchType = 'R0'", {a});
    sink().clear();
    l->Toolbar1_ButtonClick("ok");
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().back().flags, 16);
    EXPECT_EQ(l->cell(ra, 9), "400.00");
    EXPECT_EQ(reserve(), Money::parse("5000").value());
    db().exec("UPDATE Ap_Vouch SET cVouchID = ? WHERE cVouchID = ? AND cVouchType = 'R0'", {a, a + "X"});

    // Partial: the row stays lower, the reserve falls, blank rows are not booked.
    sink().clear();
    sink().expect("是否立即制单", mb::IdNo);
    l->Toolbar1_ButtonClick("ok");
    EXPECT_EQ(sink().prompts(), QStringList{"是否立即制单"});
    EXPECT_EQ(open(a), Money::parse("600").value());
    EXPECT_EQ(open(b), Money::parse("250").value());
    EXPECT_EQ(reserve(), Money::parse("4600").value());
    EXPECT_EQ(l->cell(ra, 6), "600.00");
    EXPECT_EQ(l->cell(ra, 9), "");
    EXPECT_EQ(l->cell(3, 6), "850.00");
    EXPECT_EQ(l->cell(3, 9), "");

    // Whole: double click on b removes it; then 全选 books the rest and the total row goes.
    l->Grid_DblClick(rb, 3);
    EXPECT_EQ(l->cell(rb, 9), "250.00");
    sink().expect("是否立即制单", mb::IdNo);
    l->Toolbar1_ButtonClick("ok");
    EXPECT_EQ(l->grid().Rows(), 3);
    EXPECT_EQ(rowOf(*l, b), 0);
    l->Toolbar1_ButtonClick("all");
    EXPECT_EQ(l->cell(2, 9), "600.00");
    sink().expect("是否立即制单", mb::IdNo);
    l->Toolbar1_ButtonClick("ok");
    EXPECT_EQ(l->grid().Rows(), 1) << "no document left, no total row";
    snap(*l, "bad-debt-occurrence-list-after.png");
    EXPECT_EQ(reserve(), Money::parse("3750").value());
    EXPECT_TRUE(open(a).isZero());
    EXPECT_TRUE(lockedByUs("C009"));
}

}  // namespace
}  // namespace arap::test
