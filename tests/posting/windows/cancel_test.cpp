// The undo windows on the demo company: the command's guard and claim,
// the condition's field and range refusals, and "确认" over marked merges
// (five marked with the third refused; a partner locked by another user on
// the second; nothing marked).
#include "platform/db/Db.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/VouchList.h"
#include "posting/windows/frmCancel.h"
#include "posting/windows/frmCancelTJ.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/MessageShot.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

class CancelWindowTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterPostingWindows(*g.gWindows);
        loginSupervisor();
        db().exec("DELETE FROM Ap_Detail WHERE cProcStyle = 'BZ'");
        const RecordSet c = db().query("SELECT cCusCode FROM Customer ORDER BY cCusCode LIMIT 3");
        for (int i = 0; i < c.recordCount(); ++i) customers << c.at(i, 0).toString();
        ASSERT_EQ(customers.size(), 3);
    }
    void TearDown() override
    {
        if (list) list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    // A merge of one document's balance from the first customer to the
    // partner, as two rows of its own number.
    void merge(int n, const QString& to)
    {
        const QString no = QStringLiteral("BZ%1").arg(n, 4, 10, QLatin1Char('0'));
        const QString doc = QStringLiteral("M%1").arg(n);
        for (const auto& [partner, debit] : {std::pair{customers[0], false}, std::pair{to, true}})
            db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cProcStyle", "BZ"}, {"cCancelNo", no}, {"cVouchType", "R0"},
                                         {"cVouchID", doc}, {"cCoVouchType", "R0"}, {"cCoVouchID", doc}, {"cDwCode", partner},
                                         {debit ? "iDAmount" : "iCAmount", Money::fromWhole(10 * n)}, {"iPeriod", 3},
                                         {"dRegDate", "2025-03-15"}, {"iFlag", 0}});
    }
    int merges() { return db().scalar("SELECT COUNT(DISTINCT cCancelNo) FROM Ap_Detail WHERE cProcStyle = 'BZ'").toInt(); }

    // The list of the merges through the command, the dialog's kind chosen.
    frmCancel& openList()
    {
        m_modals->expect(QStringLiteral("frmCancelTJ"), [](QWidget& window) {
            auto& d = static_cast<frmCancelTJ&>(window);
            d.cmbType->setCurrentText(QStringLiteral("并账"));
            d.cmdOk->click();
            return 1;
        });
        WindowRequest r;
        r.name = QStringLiteral("frmCancelTJ");
        OpenWindow(r);
        list = qobject_cast<frmCancel*>(FindForm(QStringLiteral("frmCancel")));
        EXPECT_TRUE(list);
        return *list;
    }
    QStringList numbers()
    {
        QStringList out;
        const VouchListModel& m = list->Grid().model();
        for (int r = 1; r < m.Rows(); ++r) out << m.text(r, "cCancelNo") + u':' + m.text(r, "cMark");
        return out;
    }

    std::shared_ptr<ScriptedModal> m_modals;
    QPointer<frmCancel> list;
    QStringList customers;
};

// Five marked, the third refused: the others leave the list, the third
// loses its mark and says why; the claim is held until the list closes.
TEST_F(CancelWindowTest, FiveMarkedTheThirdRefused)
{
    for (int n = 1; n <= 5; ++n) merge(n, customers[1]);
    // Another processing on the third listed (the latest first) after it.
    db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cProcStyle", "9P"}, {"cCancelNo", "HX1"}, {"cVouchType", "48"},
                                 {"cVouchID", "S1"}, {"cCoVouchType", "R0"}, {"cCoVouchID", "M3"}, {"cDwCode", customers[1]},
                                 {"iCAmount", Money::fromWhole(5)}, {"iPeriod", 3}, {"dRegDate", "2025-03-15"}, {"iFlag", 0}});
    frmCancel& w = openList();
    EXPECT_EQ(numbers(), (QStringList{"BZ0005:", "BZ0004:", "BZ0003:", "BZ0002:", "BZ0001:"}));
    EXPECT_EQ(w.lblType->text(), QStringLiteral("并账"));
    EXPECT_EQ(w.lblDw->text(), QStringLiteral("全部"));
    EXPECT_EQ(w.Grid().model().text(1, "cTypeName").isEmpty(), false);
    EXPECT_EQ(claimsHeld(), QStringList{"AR0807"});

    w.ButtonClick("All");
    w.ButtonClick("Ok");
    EXPECT_EQ(numbers(), QStringList{"BZ0003:"});
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("并账后已做过其他处理,不能取消!")));
    EXPECT_EQ(merges(), 1);
    // The run ends by saying what it took back, and what it did not.
    ASSERT_FALSE(sink().shown().empty());
    const ShownMessage& report = sink().shown().back();
    EXPECT_EQ(report.flags, mb::Information);
    EXPECT_TRUE(report.prompt.startsWith(QStringLiteral("取消操作完成：已取消 4 项并账处理"))) << report.prompt.toStdString();
    for (const char* no : {"BZ0005", "BZ0004", "BZ0002", "BZ0001"}) EXPECT_TRUE(report.prompt.contains(QLatin1String(no))) << no;
    EXPECT_FALSE(report.prompt.contains(QStringLiteral("BZ0003")));
    EXPECT_TRUE(report.prompt.contains(QStringLiteral("M5"))) << "the documents it touched";
    // BZ0005 moved 50: its amount as the list shows it, not the raw value.
    EXPECT_TRUE(report.prompt.contains(QStringLiteral("50.00"))) << report.prompt.toStdString();
    EXPECT_TRUE(report.prompt.contains(QStringLiteral("未取消 1 项")));
    SnapMessage(report, "undo-report.png");
    // Nothing marked: nothing happens.
    sink().clear();
    w.ButtonClick("Ok");
    EXPECT_EQ(numbers(), QStringList{"BZ0003:"});
    EXPECT_TRUE(sink().shown().empty());
    list->close();
    EXPECT_TRUE(claimsHeld().isEmpty());
}

// The documents each processing touched stand in the list, sorted, each
// once, so the user sees what an undo gives back.
TEST_F(CancelWindowTest, EachProcessingShowsTheDocumentsItTouched)
{
    merge(1, customers[1]);
    merge(2, customers[2]);
    db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cProcStyle", "BZ"}, {"cCancelNo", "BZ0002"}, {"cVouchType", "R0"},
                                 {"cVouchID", "A7"}, {"cCoVouchType", "R0"}, {"cCoVouchID", "A7"}, {"cDwCode", customers[2]},
                                 {"iDAmount", Money::fromWhole(3)}, {"iPeriod", 3}, {"dRegDate", "2025-03-15"}, {"iFlag", 0}});
    frmCancel& w = openList();
    const VouchListModel& m = w.Grid().model();
    QStringList shown;
    for (int r = 1; r < m.Rows(); ++r) shown << m.text(r, "cCancelNo") + u' ' + m.text(r, "cVouchID");
    EXPECT_EQ(shown, (QStringList{"BZ0002 A7, M2", "BZ0001 M1"}));
    EXPECT_GT(w.Grid().colWidth(QStringLiteral("cVouchID")), 0);
}

// A partner locked by another user on the second marked row ends the run:
// the first keeps "OK", the rest stay as they were.
TEST_F(CancelWindowTest, LockedPartnerOnTheSecondRowEndsTheRun)
{
    merge(1, customers[1]);
    merge(2, customers[2]);
    merge(3, customers[1]);
    auto other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-OTHER"));
    DocLockSvc locks(other);
    ASSERT_TRUE(locks.lock("90", "结算", "李", "PC-OTHER", {customers[2]}));
    frmCancel& w = openList();
    w.ButtonClick("All");
    w.ButtonClick("Ok");
    EXPECT_EQ(numbers(), (QStringList{"BZ0003:OK", "BZ0002:Y", "BZ0001:Y"}));
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("客户[") + customers[2] + QStringLiteral("]已被锁定！")));
    EXPECT_EQ(merges(), 2);
    // What the run undid before the lock stopped it is still said.
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_TRUE(sink().shown().back().prompt.startsWith(QStringLiteral("取消操作完成：已取消 1 项并账处理")));
    EXPECT_TRUE(sink().shown().back().prompt.contains(QStringLiteral("BZ0003")));
    // Every lock of the run given back; the other user's stays.
    EXPECT_FALSE(locks.holder("90", customers[0]).has_value());
    EXPECT_FALSE(locks.holder("90", customers[1]).has_value());
    EXPECT_TRUE(locks.holder("90", customers[2]).has_value());
}

// The condition's refusals, each with the focus back in its field.
TEST_F(CancelWindowTest, FieldAndRangeRefusals)
{
    frmCancelTJ d;
    d.Start();
    EXPECT_EQ(d.cmbType->itemText(1), QStringLiteral("坏账处理"));
    struct Case {
        QLineEdit* box;
        QString text;
        QString refusal;
    };
    for (const Case& c : {Case{d.edtDw, "不存在的单位", "单位非法"}, Case{d.edtDept, "99999", "部门非法"},
                          Case{d.edtPsn, "99999", "业务员非法"}, Case{d.edtDate1, "2025/13/45", "日期非法"}}) {
        sink().clear();
        c.box->setText(c.text);
        EXPECT_FALSE(d.LeaveField(c.box, nullptr));
        ASSERT_FALSE(sink().shown().empty()) << c.refusal.toStdString();
        EXPECT_EQ(sink().shown().back().prompt, c.refusal);
        EXPECT_EQ(sink().shown().back().flags, 48);
        c.box->clear();
    }
    UndoListCondition cond;
    d.edtDate1->setText("2025-03-20");
    d.edtDate2->setText("2025-03-01");
    EXPECT_FALSE(d.BuildCondition(cond));
    EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("操作日期范围输入错误"));
    EXPECT_EQ(d.edtDate1->text(), QStringLiteral("2025/03/20"));
    d.edtDate2->clear();
    d.edtAmount1->setText("500");
    d.edtAmount2->setText("20");
    EXPECT_FALSE(d.BuildCondition(cond));
    EXPECT_EQ(sink().shown().back().prompt, QStringLiteral("金额范围输入错误"));
    d.edtAmount2->setText("1,000");
    EXPECT_TRUE(d.BuildCondition(cond));
    EXPECT_EQ(cond.from, QDate(2025, 3, 20));
    EXPECT_EQ(*cond.high, Money::fromWhole(1000));
}

// The guard: a closed login month refuses; "退出" from the command gives
// the claim back.
TEST_F(CancelWindowTest, GuardRefusesAClosedMonthAndExitReleasesTheClaim)
{
    m_modals->expect(QStringLiteral("frmCancelTJ"), [](QWidget& window) {
        static_cast<frmCancelTJ&>(window).cmdExit->click();
        return 0;
    });
    OpenCancelTJ();
    EXPECT_TRUE(claimsHeld().isEmpty());
    EXPECT_EQ(m_modals->shown(), QStringList{"frmCancelTJ"});
    g.gSysInfo->setLastClosedPeriod("AR", 3);
    OpenCancelTJ();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("系统登录月份已经结账，不能执行此项功能！")));
    EXPECT_EQ(m_modals->shown().size(), 1);
}

// The demo's ordinary user (customers of iid 1-10, departments "03"...):
// a merge between customers outside his rights, or booked for a department
// outside them, is not offered to him; the supervisor sees every one.
TEST_F(CancelWindowTest, ALimitedUserIsOfferedWhatHisRightsCover)
{
    const RecordSet out = db().query("SELECT cCusCode FROM Customer WHERE iid > ? ORDER BY cCusCode LIMIT 2",
                                     {demo::kUserCustomers});
    ASSERT_EQ(out.recordCount(), 2);
    const auto mergeOf = [&](int n, const QString& from, const QString& to, const QString& department) {
        const QString no = QStringLiteral("BZ%1").arg(n, 4, 10, QLatin1Char('0'));
        for (const auto& [partner, debit] : {std::pair{from, false}, std::pair{to, true}})
            db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"cProcStyle", "BZ"}, {"cCancelNo", no}, {"cVouchType", "R0"},
                                         {"cVouchID", no}, {"cCoVouchType", "R0"}, {"cCoVouchID", no}, {"cDwCode", partner},
                                         {"cDeptCode", department.isEmpty() ? SqlValue(kNull) : SqlValue(department)},
                                         {debit ? "iDAmount" : "iCAmount", Money::fromWhole(10 * n)}, {"iPeriod", 3},
                                         {"dRegDate", "2025-03-15"}, {"iFlag", 0}});
    };
    mergeOf(1, customers[0], customers[1], QString());
    mergeOf(2, out.at(0, 0).toString(), out.at(1, 0).toString(), QString());
    mergeOf(3, customers[0], customers[2], QStringLiteral("01"));
    mergeOf(4, customers[1], customers[2], QStringLiteral("0301"));

    openList();
    EXPECT_EQ(numbers(), (QStringList{"BZ0004:", "BZ0003:", "BZ0002:", "BZ0001:"}));
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        // The undo's function right, which the demo does not give him.
        const std::unique_ptr<Db> sys = system->connect();
        admin::grantRight(*sys, demo::kUser, demo::kAccId, QStringLiteral("AR105"));
    }
    loginUser();
    openList();
    ASSERT_TRUE(list) << sink().prompts().join(u'|').toStdString();
    EXPECT_EQ(numbers(), (QStringList{"BZ0004:", "BZ0001:"}));
}

}  // namespace
}  // namespace arap::test
